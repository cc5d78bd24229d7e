// The tooltip control of the main window, the split bar and the search and local frames: a tooltip that
// watches its tools' mouse input itself.
#pragma once

#include "SkinPaint.h"

class CSkinToolTip : public CToolTipCtrl
{
    DECLARE_MESSAGE_MAP()

public:
    CSkinToolTip() = default;
    ~CSkinToolTip() override;

    // Registers pWnd as a tool identified by its window (watched by the tooltip, so the owner relays
    // nothing). TOOLINFO.hwnd is pWnd's parent, which receives TTN_NEEDTEXT when lpszText is
    // LPSTR_TEXTCALLBACK.
    BOOL AddWindowTool(CWnd* pWnd, LPCTSTR lpszText);
};
