#include "DialogLook.h"

namespace
{
constexpr COLORREF kButtonColors[4] = {0xFFFFFF, 0xFFFFFF, 0xFFFF00, 0x9C9C9C};
constexpr const char* kFace = "Arial Bold";
} // namespace

CString LoadLinkText(UINT nId)
{
    CString text;
    text.LoadString(nId);
    return text;
}

void StyleCaptionButton(CSkinTextButton& button, UINT nBitmap, UINT nCaption)
{
    button.SetBitmap(nBitmap);
    for (int i = 0; i < 4; ++i)
    {
        button.m_crText[i] = kButtonColors[i];
    }
    button.SetFont(9, 0, 700, kFace);
    button.SetText(0, LoadLinkText(nCaption), TRUE);
}

void CenterOnMonitor(CWnd* pWnd)
{
    CRect rc;
    pWnd->GetWindowRect(&rc);
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!GetMonitorInfo(MonitorFromWindow(pWnd->m_hWnd, MONITOR_DEFAULTTONEAREST), &mi))
    {
        return;
    }
    const CRect screen(mi.rcMonitor);
    pWnd->SetWindowPos(nullptr, screen.left + (screen.Width() - rc.Width()) / 2,
                       screen.top + (screen.Height() - rc.Height()) / 2, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
