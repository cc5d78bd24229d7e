// The window DCs: CPaintDC, CClientDC, CWindowDC, and CDC::GetWindow.
#include "afxgdi.h"
#include "afxwnd.h"

CPaintDC::CPaintDC(CWnd* pWnd) : m_ps{}
{
    m_hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    // With a null pWnd or a CWnd that has no window, BeginPaint is skipped, so the destructor has
    // no paint to end.
    if (m_hWnd)
        Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    if (m_hDC)
    {
        // Detach comes first because EndPaint gives up the DC itself, so the object must not still
        // hold the handle afterwards.
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
}

CClientDC::CClientDC(CWnd* pWnd)
{
    m_hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    if (m_hWnd)
        Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWindowDC::CWindowDC(CWnd* pWnd)
{
    m_hWnd = pWnd ? pWnd->m_hWnd : nullptr;
    if (m_hWnd)
        Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    if (m_hDC)
        ::ReleaseDC(m_hWnd, Detach());
}

CWnd* CDC::GetWindow() const
{
    HWND h = ::WindowFromDC(m_hDC);
    return h ? CWnd::FromHandle(h) : nullptr;
}
