// The line reader of the branding file, kept apart from the main dialog so that it can be fuzzed alone.

#include "ClientFiles.h"

#include <cstring>

BOOL CClientInfoReader::Feed(const BYTE* pData, size_t nLength)
{
    for (size_t i = 0; i < nLength && m_nLines < 5; ++i)
    {
        const BYTE b = pData[i];
        if (b == '\n')
        {
            continue;
        }
        if (b == '\r')
        {
            Finish();
            continue;
        }
        if (m_bEnded)
        {
            continue;
        }
        if (b == 0)
        {
            m_bEnded = true;
        }
        else if (m_nFill <= PRODUCT_TEXT_MAX)
        {
            // One byte beyond the limit is kept so that the cut can tell whether it falls inside a character.
            m_szLine[m_nFill++] = char(b);
        }
        else
        {
            m_bEnded = true;
        }
    }
    return m_nLines < 5;
}

void CClientInfoReader::Finish()
{
    if (m_nLines >= 5)
    {
        return;
    }
    const size_t n = Utf8CutLength(m_szLine, m_nFill, PRODUCT_TEXT_MAX);
    m_strLine[m_nLines++] = CString(m_szLine, int(n));
    memset(m_szLine, 0, sizeof(m_szLine));
    m_nFill = 0;
    m_bEnded = false;
}

