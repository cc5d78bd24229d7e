// CString::LoadString lives apart from the rest of CString: only it depends on the resource module.
#include "afxres.h"
#include "afxstr.h"

BOOL CString::LoadString(UINT nID)
{
    // The whole text without a buffer limit, so a long entry is never cut.
    std::string text;
    zr::LoadResourceString(AfxGetResourceHandle(), nID, text);
    m_str.swap(text);
    return !m_str.empty();
}
