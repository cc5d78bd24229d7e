// The windows that hang on the link without a reply sink of their own (the remote setup frame, its DST page,
// the firmware dialog, the PTZ panels): they register their window handles, and the receive thread and the teardown reach
// them only through those handles (a window that has gone is never
// touched: its handle is cleared with it, and a post to a stale handle is dropped).
#include "DvrConnection.h"

#include "afxplatform.h"

void CDvrConnection::SetLinkWindow(LinkWindow nWindow, HWND hWnd)
{
    if (nWindow >= 0 && nWindow < LINK_WND_COUNT)
    {
        m_hLinkWnd[nWindow] = hWnd;
    }
}

HWND CDvrConnection::GetLinkWindow(LinkWindow nWindow) const
{
    return nWindow >= 0 && nWindow < LINK_WND_COUNT ? m_hLinkWnd[nWindow].load() : nullptr;
}

bool CDvrConnection::PostToLinkWindow(LinkWindow nWindow, UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    const HWND hWnd = GetLinkWindow(nWindow);
    return hWnd != nullptr && ::IsWindow(hWnd) && ::PostMessage(hWnd, nMessage, wParam, lParam);
}

void CDvrConnection::CloseFramesForTeardown()
{
    // The search frame's pop-up goes first on the newer firmware, as the frame's own rules close it.
    if (m_bNewFirmware)
    {
        PostToSearchPopup(WM_CLOSE);
    }
    CloseSearchFrameForTeardown();
    PostToLinkWindow(LINK_WND_SETUP, WM_CLOSE, 0, 0);
}

void CDvrConnection::ClosePtzPanels()
{
    for (LinkWindow nWindow : {LINK_WND_PTZ_PRESET, LINK_WND_PTZ_DOME_MENU, LINK_WND_PTZ_DIRECTION})
    {
        const HWND hWnd = GetLinkWindow(nWindow);
        if (hWnd == nullptr || !::IsWindow(hWnd))
        {
            continue;
        }
        // On the main thread the panel is gone when this returns; another thread never waits for it.
        if (PlatformIsGuiThread())
        {
            ::SendMessage(hWnd, WM_CLOSE, 0, 0);
        }
        else
        {
            ::PostMessage(hWnd, WM_CLOSE, 0, 0);
        }
    }
}

void CDvrConnection::ClosePanelsForTeardown()
{
    PostToLinkWindow(LINK_WND_FIRMWARE, WM_CLOSE, 0, 0);
    ClosePtzPanels();
}
