// CBitmap::LoadBitmap: bitmaps of the current resource module.
#include "afxgdi.h"
#include "afxres.h"

BOOL CBitmap::LoadBitmap(UINT nIDResource)
{
    return LoadBitmap(MAKEINTRESOURCE(nIDResource));
}

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName)
{
    HBITMAP h = ::LoadBitmap(AfxGetResourceHandle(), lpszResourceName);
    if (!h)
        return FALSE;
    // Attach overwrites m_hObject without freeing it, so the former bitmap goes first; a failed
    // load has already returned and keeps it.
    if (m_hObject)
        DeleteObject();
    return Attach(h);
}
