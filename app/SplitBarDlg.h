// CSplitBarDlg: the split bar of full screen. In full screen the main window's split buttons are out of
// reach; the bar, a thin topmost window centred at the bottom of the monitor, carries Zoom, the nine split
// layouts and ESC. It shows itself 100 ms after it is made and whenever the video window asks, and hides
// itself 4 seconds after it was last shown or the pointer last moved over it, never while the pointer rests
// on it. Its buttons only hand their control id to the video window.
#pragma once

#include "SkinButton.h"
#include "SkinToolTip.h"
#include "videoviewdlg.h"

#define IDD_SPLIT_BAR 107
constexpr int SPLIT_BAR_WIDTH = 399;
constexpr int SPLIT_BAR_HEIGHT = 44;
constexpr UINT IDC_SPLIT_BAR_FIRST = 400; // 400 to 408: split layouts 1, 4, 6, 7, 8, 9, 10, 13, 16
constexpr UINT IDC_SPLIT_BAR_ESC = 409;
constexpr UINT IDC_SPLIT_BAR_ZOOM = 410;

class CSplitBarDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CSplitBarDlg(CVideoViewDlg* pVideoWnd);
    ~CSplitBarDlg() override;

    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // A move of the pointer over the bar or one of its buttons restarts the hide timer.
    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Shown (the hide timer restarted) or hidden.
    void ShowSplitBar(int nShow);
    void EnableZoomButton(int nEnable);
    // The bar, hidden, becomes a topmost popup of the desktop: its bottom on the given bottom edge, centred
    // between left and right, layered with the opacity byte.
    void PlaceSplitBarOnDesktop(int nLeft, int nTop, int nRight, int nBottom, BYTE byOpacity);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg BOOL OnToolTipNeedText(UINT nId, NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnSplitButton(UINT nId);

    CSkinButton m_btnZoom;
    CSkinButton m_btnSplit[9];
    CSkinButton m_btnEsc;
    CBitmap m_bmpPart[3];
    CRect m_rcPart[3];
    CVideoViewDlg* m_pVideoWnd;
    CSkinToolTip m_tip;
    // How long the bar stays after it showed or the pointer last moved over it (tests change it).
    UINT m_nHideMs = 4000;

private:
    bool PointerOverBar() const;
    // The skin: background pieces, the buttons' strips and places, the tooltip.
    void LoadSplitBarSkin();
};
