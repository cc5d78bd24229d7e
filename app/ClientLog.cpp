// The client event log: a ring of 2,500 fixed-size records behind an 8-byte header in Log/zr7400.log below
// the storage root. The file is opened without sharing for each record, so a writer that finds it open
// elsewhere drops its record.

#include "MainDlg.h"

#include <cstring>

CString CMainDlg::GetClientLogPath() const
{
    // The link's and the local player's threads write records too: the root is read under its lock.
    return GetStorageRoot() + "\\Log\\zr7400.log";
}

void CMainDlg::WriteClientLog(DWORD nLength, DWORD nClass, DWORD nCode, DWORD /*nSpare*/, const char* pszUser,
                              const char* pszText)
{
    if (m_bRemovableMedia || !m_bLogDirOk)
    {
        return;
    }
    ClientLogRecord record;
    memset(&record, 0, sizeof(record));
    record.m_nLength = nLength;
    record.m_nClass = nClass;
    record.m_nCode = nCode;
    record.m_tTime = DWORD(AppNow() + 3600LL * m_nUtcOffsetHour + 60LL * m_nUtcOffsetMin + m_nUtcOffsetSec);
    // The callers' buffers are zero-filled to the fields' widths; the last byte stays a terminator anyway.
    if (pszText != nullptr)
    {
        CopyTextField(record.m_szText, sizeof(record.m_szText), pszText, sizeof(record.m_szText));
    }
    if (pszUser != nullptr)
    {
        CopyTextField(record.m_szUser, sizeof(record.m_szUser), pszUser, sizeof(record.m_szUser));
    }
    // The root and the file as one step: the storage root's change copies this file and switches the root
    // under the same lock.
    std::lock_guard<std::mutex> lock(m_csClientLog);
    WriteClientLogFile(GetClientLogPath(), record);
}

void CMainDlg::WriteClientLog(int nClass, int nCode, const char* pszAddress, const char* pszUser)
{
    char szText[128];
    char szUser[32];
    CopyTextField(szText, sizeof(szText), pszAddress);
    CopyTextField(szUser, sizeof(szUser), pszUser);
    WriteClientLog(CLIENT_LOG_RECORD_SIZE, DWORD(nClass), DWORD(nCode), 0, szUser, szText);
}
