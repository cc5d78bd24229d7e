// The setup frame's three popups: a list of choices, time sliders and a number entry. A page never opens one
// itself: it fills a request and asks its frame (CRemoteSetupDlg::OpenListPopup, OpenTimePopup,
// OpenNumberPopup), which keeps at most one popup open and routes the result back to the page that asked, by
// comparing it with its page pointers, through the page's OnListResult / OnTimeResult / OnNumberResult. A
// result for a page that has closed meanwhile is dropped.
//
// The popups are top-level windows owned by the frame (never children of the page), placed in screen
// coordinates centred under the click, layered with opacity 255. They keep the dialog's own key handling:
// Enter and Escape hide the list and number popups (the frame destroys them later).
//
// Control ids (for tests and scripted input):
//   list popup (IDD 189):   item labels 790..820 (item i of the page shown is label 790 + i)
//   time popup (IDD 190):   sliders 510..512 (hour, minute, second), captions 790..792, values 793..795
//   number popup (IDD 1025): edit 530
#pragma once

#include "SkinEdit.h"
#include "SkinSlider.h"
#include "SkinStatic.h"

class CRemoteSetupDlg;

constexpr int SETUP_POPUP_MAX_TEXTS = 100;
constexpr int SETUP_POPUP_TEXT_SIZE = 260;
constexpr int SETUP_LIST_LABELS = 31; // the list popup's item labels

// What a page hands over for the list and the number popup (zeroed first). The popup keeps its own copy.
struct SetupPopupRequest
{
    DWORD nCount;                                            // list items (1..100) or text lines (1)
    char szText[SETUP_POPUP_MAX_TEXTS][SETUP_POPUP_TEXT_SIZE]; // NUL-terminated item texts
    RECT rcField;                                            // the clicked field, screen coordinates
    int nClickX;                                             // the click inside the field (client coordinates)
    int nClickY;
    DWORD nWidth; // popup width in pixels
};

// What a page hands over for the time popup.
struct TimePopupRequest
{
    DWORD nRows; // 2 (hour, minute) or 3 (hour, minute, second)
    DWORD nHour;
    DWORD nMinute;
    DWORD nSecond;
    RECT rcField;
    int nClickX;
    int nClickY;
    DWORD nWidth; // 358 on every page that uses it
};

// The common look: the nine-piece border and the item boxes.
class CSetupPopupBase : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    CSetupPopupBase(UINT nIDTemplate, CRemoteSetupDlg* pFrame, CWnd* pPage, int nCode);
    ~CSetupPopupBase() override;

    CRemoteSetupDlg* m_pFrame;
    CWnd* m_pPage; // the page that asked; compared, never called through
    int m_nCode;
    int m_nWidth = 100;
    int m_nContentHeight = 21;

protected:
    // Loads the border and item bitmaps from the resource module, sizes and places the window, layers it.
    void InitLook(const RECT& rcField, int nClickX, int nClickY);
    // The item boxes painted under the labels: pieces left cap, stretched middle, right cap.
    void DrawItemBox(CDC* pDC, const CRect& rc, int nLeftCap, int nRightCap);
    virtual void DrawItems(CDC* /*pDC*/) {}
    void PostNcDestroy() override;

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    CBitmap m_bmpBorder[9];
    CBitmap m_bmpItem[3];
};

// The list popup: one or four columns of at most 31 item labels. Longer lists are shown a page at a time:
// 30 items and, in the last label, the way to the next page.
class CRemoteListPopupDlg : public CSetupPopupBase
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 189
    };
    CRemoteListPopupDlg(CRemoteSetupDlg* pFrame, CWnd* pPage, int nCode, const SetupPopupRequest& request,
                        int nColumns);
    ~CRemoteListPopupDlg() override;

    // The layout of a request (also used by tests): rows, content height, and the box and label of item i.
    static int RowCount(int nShown, BOOL bFourColumns);
    static CRect ItemBox(int i, int nWidth, BOOL bFourColumns);
    static CRect ItemLabel(int i, int nWidth, BOOL bFourColumns);

    // The item behind label i (-1 for the next-page label and for labels beyond the items).
    int ItemOfLabel(int nLabel) const;
    int ShownCount() const;
    void ShowListPage(int nPage);

    SetupPopupRequest* m_pRequest; // the popup's own copy
    BOOL m_bFourColumns;
    int m_nListPage = 0;
    CSkinStatic m_stItem[SETUP_LIST_LABELS];
    zr::WheelNotches m_wheel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void DrawItems(CDC* pDC) override;
    afx_msg void OnItemClick(UINT nId);
    // The wheel turns the pages of a long list, a page a whole notch: down to the next, up to the one before
    // (it stops at either end).
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

    BOOL Paged() const { return m_pRequest->nCount > DWORD(SETUP_LIST_LABELS); }
    int PageCount() const;
};

// The time popup (mode 1): two or three rows of a caption and a slider; it has no confirm button and hands
// its values to the page whenever it is destroyed.
class CRemoteTimePopupDlg : public CSetupPopupBase
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 190
    };
    CRemoteTimePopupDlg(CRemoteSetupDlg* pFrame, CWnd* pPage, int nCode, const TimePopupRequest& request,
                        int nMode);
    ~CRemoteTimePopupDlg() override;

    TimePopupRequest m_request;
    BYTE m_byMode;
    CSkinSlider m_slider[3];
    CSkinStatic m_stLabel[8]; // 790..797
    DWORD m_nHour;
    DWORD m_nMinute;
    DWORD m_nSecond;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void DrawItems(CDC* pDC) override;
    void PostNcDestroy() override;
    afx_msg LRESULT OnSliderDrag(WPARAM wParam, LPARAM lParam);
};

// The number popup: one edit whose text stays a number within the range while the user types; it hands the
// value to the page each time the edit loses the focus after the user has typed.
class CRemoteNumberPopupDlg : public CSetupPopupBase
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = 1025
    };
    CRemoteNumberPopupDlg(CRemoteSetupDlg* pFrame, CWnd* pPage, int nCode, const SetupPopupRequest& request,
                          int nMin, int nMax);
    ~CRemoteNumberPopupDlg() override;

    // The signed number of a text ("not a number" counts as 0).
    static int ParseNumber(const CString& strText);

    SetupPopupRequest* m_pRequest;
    int m_nMin;
    int m_nMax;
    int m_nValue = 0;
    int m_nLastAccepted;
    BOOL m_bUserTyped = FALSE;
    BOOL m_bSettingText = FALSE;
    CIdEdit m_edit;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg void OnChange();
    afx_msg void OnKillFocus();
    void SetEditText(int nValue);
};
