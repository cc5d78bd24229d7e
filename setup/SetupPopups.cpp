// The list, time and number popups of the setup frame.
#include "SetupPopups.h"

#include "RemoteSetupDlg.h"
#include "SetupPage.h"
#include "SkinPaint.h"
#include "mediahost.h"

#include "afxres.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{
// The nine ids run row by row from the top left, matching the pieces array in OnEraseBkgnd;
// InitLook adds i to this one, so they must stay consecutive.
constexpr UINT kBmpBorderFirst = 1710; // 1710..1718: corners, edges and centre
constexpr UINT kBmpItemLeft = 1654;    // item box: left cap, middle, right cap
constexpr int kItemHeight = 21;
constexpr UINT kStrHours = 5350;
constexpr UINT kStrMinutes = 5351;
constexpr UINT kStrSeconds = 5341;
constexpr int kListPageItems = SETUP_LIST_LABELS - 1; // a paged list: 30 items and the next-page label

HINSTANCE ResourceModuleOf(CRemoteSetupDlg* pFrame)
{
    return pFrame != nullptr ? pFrame->SkinModule() : AfxGetResourceHandle();
}

CString LoadFrameText(CRemoteSetupDlg* pFrame, UINT nId)
{
    CString s;
    if (pFrame != nullptr && pFrame->m_pMainDlg != nullptr)
        pFrame->m_pMainDlg->LoadResString(s, nId);
    return s;
}
} // namespace

// ---- the common look ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSetupPopupBase, CDialog)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSetupPopupBase::CSetupPopupBase(UINT nIDTemplate, CRemoteSetupDlg* pFrame, CWnd* pPage, int nCode)
    : CDialog(nIDTemplate, pFrame), m_pFrame(pFrame), m_pPage(pPage), m_nCode(nCode)
{
}

CSetupPopupBase::~CSetupPopupBase() = default;

// Call it at the end of OnInitDialog: m_nWidth and m_nContentHeight must be final by then, as the
// window size and the painting in OnEraseBkgnd both come from them.
void CSetupPopupBase::InitLook(const RECT& rcField, int nClickX, int nClickY)
{
    {
        zr::ResourceHandleScope scope(ResourceModuleOf(m_pFrame));
        for (int i = 0; i < 9; ++i)
        {
            // A CBitmap has to give up its old handle before LoadBitmap attaches another, or a
            // second call would leak it.
            m_bmpBorder[i].DeleteObject();
            m_bmpBorder[i].LoadBitmap(kBmpBorderFirst + UINT(i));
        }
        for (int i = 0; i < 3; ++i)
        {
            m_bmpItem[i].DeleteObject();
            m_bmpItem[i].LoadBitmap(kBmpItemLeft + UINT(i));
        }
    }
    // The 10 is the border, 5 pixels above and 5 below; the width already includes its borders.
    // Three items in one column make 63 + 10 = 73 pixels.
    const CRect rc =
        PopupUnderClick(rcField, POINT{nClickX, nClickY}, CSize(m_nWidth, m_nContentHeight + 10));
    MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    SetLayeredOpacity(m_hWnd, 255);
}

// Paints the whole background: the border pieces first, then the item boxes through the virtual
// DrawItems, since the stretched centre piece would cover them. Returning TRUE tells Windows that
// nothing is left to erase.
BOOL CSetupPopupBase::OnEraseBkgnd(CDC* pDC)
{
    const int w = m_nWidth;
    const int h = m_nContentHeight;
    const CRect pieces[9] = {CRect(0, 0, 5, 5),         CRect(5, 0, w - 5, 5),         CRect(w - 5, 0, w, 5),
                             CRect(0, 5, 5, h + 5),     CRect(5, 5, w - 5, h + 5),     CRect(w - 5, 5, w, h + 5),
                             CRect(0, h + 5, 5, h + 10), CRect(5, h + 5, w - 5, h + 10), CRect(w - 5, h + 5, w, h + 10)};
    for (int i = 0; i < 9; ++i)
    {
        const bool bCorner = i == 0 || i == 2 || i == 6 || i == 8;
        DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBorder[i].GetSafeHandle()), pieces[i], bCorner ? FALSE : TRUE,
                   0);
    }
    DrawItems(pDC);
    return TRUE;
}

// Only the middle piece takes up the spare width, so three bitmaps fit boxes of different widths
// without distorting the caps.
void CSetupPopupBase::DrawItemBox(CDC* pDC, const CRect& rc, int nLeftCap, int nRightCap)
{
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpItem[0].GetSafeHandle()),
               CRect(rc.left, rc.top, rc.left + nLeftCap, rc.bottom), FALSE, 0);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpItem[1].GetSafeHandle()),
               CRect(rc.left + nLeftCap, rc.top, rc.right - nRightCap, rc.bottom), TRUE, 0);
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpItem[2].GetSafeHandle()),
               CRect(rc.right - nRightCap, rc.top, rc.right, rc.bottom), FALSE, 0);
}

// The window is gone here, so the object can follow. Without a frame it deletes itself, so it must
// have been allocated with new. With one, the deletion is handed to the frame, because a handler
// such as OnItemClick may still be running on this object.
void CSetupPopupBase::PostNcDestroy()
{
    if (m_pFrame == nullptr)
    {
        delete this;
        return;
    }
    m_pFrame->ForgetWindow(this);
    m_pFrame->DeleteLater(this);
}

// ---- list popup -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRemoteListPopupDlg, CSetupPopupBase)
    ON_CONTROL_RANGE(BN_CLICKED, 790, 790 + SETUP_LIST_LABELS - 1, OnItemClick)
    // A quick second press on the next-page label is one more page (an item's first press closed the list).
    ON_CONTROL_RANGE(STN_DBLCLK, 790, 790 + SETUP_LIST_LABELS - 1, OnItemClick)
    ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

CRemoteListPopupDlg::CRemoteListPopupDlg(CRemoteSetupDlg* pFrame, CWnd* pPage, int nCode,
                                         const SetupPopupRequest& request, int nColumns)
    : CSetupPopupBase(IDD, pFrame, pPage, nCode), m_pRequest(new SetupPopupRequest(request)),
      m_bFourColumns(nColumns != 0)
{
    // szText has only this many entries. The cap must precede the height calculation below, where
    // ShownCount reads nCount.
    m_pRequest->nCount = std::min<DWORD>(m_pRequest->nCount, SETUP_POPUP_MAX_TEXTS);
    for (auto& text : m_pRequest->szText)
        text[SETUP_POPUP_TEXT_SIZE - 1] = '\0';
    m_nWidth = int(std::min<DWORD>(m_pRequest->nWidth, 2000));
    // Fixed for the popup's life. A paged list counts all 31 labels, so the window keeps its size
    // on a short last page: 651 pixels in one column, 8 rows or 168 pixels in four.
    m_nContentHeight = kItemHeight * RowCount(ShownCount(), m_bFourColumns);
}

CRemoteListPopupDlg::~CRemoteListPopupDlg()
{
    delete m_pRequest;
}

int CRemoteListPopupDlg::RowCount(int nShown, BOOL bFourColumns)
{
    return bFourColumns ? (nShown + 3) / 4 : nShown;
}

CRect CRemoteListPopupDlg::ItemBox(int i, int nWidth, BOOL bFourColumns)
{
    if (!bFourColumns)
        return CRect(5, 5 + kItemHeight * i, nWidth - 5, 26 + kItemHeight * i);
    // 13 is the 5 pixel border on both sides plus three 1 pixel gaps. With nWidth = 213, c is 50
    // and the columns start at 5, 56, 107 and 158, the last ending at 208.
    const int c = (nWidth - 13) / 4;
    const int row = i / 4;
    const int col = i % 4;
    return CRect((c + 1) * col + 5, 5 + kItemHeight * row, (c + 1) * col + c + 5, 26 + kItemHeight * row);
}

// Keeps the text inside the box from ItemBox. In four columns it leaves 8 pixels on either side:
// with nWidth = 213, label 5 spans x 64 to 98 in a box from 56 to 106.
CRect CRemoteListPopupDlg::ItemLabel(int i, int nWidth, BOOL bFourColumns)
{
    if (!bFourColumns)
    {
        const int x = nWidth / 4;
        const int y = 9 + kItemHeight * i;
        return CRect(x, y, x + 5 * nWidth / 8, y + 14);
    }
    const int c = (nWidth - 13) / 4;
    const int x = (c + 1) * (i % 4) + 13;
    const int y = 9 + kItemHeight * (i / 4);
    return CRect(x, y, x + c - 16, y + 14);
}

int CRemoteListPopupDlg::ShownCount() const
{
    return Paged() ? SETUP_LIST_LABELS : int(m_pRequest->nCount);
}

// Texts, boxes and clicks all use this mapping, so they agree on what a label stands for. With 70
// items, label 4 on page index 1 is item 34; on page index 2, label 9 is item 69 and label 10
// gives -1.
int CRemoteListPopupDlg::ItemOfLabel(int nLabel) const
{
    if (nLabel < 0 || nLabel >= SETUP_LIST_LABELS)
        return -1;
    if (!Paged())
        return nLabel < int(m_pRequest->nCount) ? nLabel : -1;
    if (nLabel == kListPageItems)
        return -1;
    const int nItem = m_nListPage * kListPageItems + nLabel;
    return nItem < int(m_pRequest->nCount) ? nItem : -1;
}

void CRemoteListPopupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int i = 0; i < SETUP_LIST_LABELS; ++i)
        DDX_Control(pDX, 790 + i, m_stItem[i]);
}

BOOL CRemoteListPopupDlg::OnInitDialog()
{
    // The base call runs DoDataExchange; before it the label objects have no windows to move or
    // fill.
    CDialog::OnInitDialog();
    {
        zr::ResourceHandleScope scope(ResourceModuleOf(m_pFrame));
        for (int i = 0; i < SETUP_LIST_LABELS; ++i)
        {
            CSkinStatic& label = m_stItem[i];
            label.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
            label.SetValueStyle(SETUP_VALUE_COLOR, 0);
            const CRect rc = ItemLabel(i, m_nWidth, m_bFourColumns);
            label.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
        }
    }
    ShowListPage(0);
    InitLook(m_pRequest->rcField, m_pRequest->nClickX, m_pRequest->nClickY);
    return TRUE;
}

// Rounds up over the 30 items a page holds: 32 items give 61 / 30 = 2 pages, and the maximum of
// 100 gives 129 / 30 = 4.
int CRemoteListPopupDlg::PageCount() const
{
    return Paged() ? (int(m_pRequest->nCount) + kListPageItems - 1) / kListPageItems : 1;
}

void CRemoteListPopupDlg::ShowListPage(int nPage)
{
    const int nPages = PageCount();
    // An index outside the pages becomes 0; a click on the next-page label relies on this to go
    // from the last page to the first.
    m_nListPage = nPage >= 0 && nPage < nPages ? nPage : 0;
    for (int i = 0; i < SETUP_LIST_LABELS; ++i)
    {
        CSkinStatic& label = m_stItem[i];
        if (Paged() && i == kListPageItems)
        {
            CString s;
            s.Format(">> %d / %d", m_nListPage + 1, nPages);
            label.SetText(s);
            label.ShowWindow(SW_SHOW);
            continue;
        }
        const int nItem = ItemOfLabel(i);
        label.SetText(nItem >= 0 ? m_pRequest->szText[nItem] : "");
        label.ShowWindow(nItem >= 0 ? SW_SHOW : SW_HIDE);
    }
    // The item boxes are painted by the erase handler, not by the labels, so a page with fewer
    // items needs the whole window redrawn.
    Invalidate();
}

void CRemoteListPopupDlg::DrawItems(CDC* pDC)
{
    for (int i = 0; i < ShownCount(); ++i)
    {
        if (Paged() ? (ItemOfLabel(i) < 0 && i != kListPageItems) : false)
            continue;
        DrawItemBox(pDC, ItemBox(i, m_nWidth, m_bFourColumns), 5, m_bFourColumns ? 6 : 6);
    }
}

void CRemoteListPopupDlg::OnItemClick(UINT nId)
{
    const int nLabel = int(nId) - 790;
    // Tested before ItemOfLabel, which returns -1 for this label and would end the click without
    // effect.
    if (Paged() && nLabel == kListPageItems)
    {
        ShowListPage(m_nListPage + 1);
        return;
    }
    const int nItem = ItemOfLabel(nLabel);
    if (nItem < 0)
        return;
    if (m_pFrame != nullptr)
        m_pFrame->RouteListResult(m_pPage, m_nCode, nItem);
    // Comes after the result is routed: destruction leads to PostNcDestroy, which without a frame
    // deletes this object, so no member may be used afterwards.
    DestroyWindow();
}

BOOL CRemoteListPopupDlg::OnMouseWheel(UINT /*nFlags*/, short zDelta, CPoint /*pt*/)
{
    // Turning the wheel down gives a negative delta, so subtracting moves forward: from page 0, 0
    // - (-1) = 1. The clamp stops at the ends, whereas the next-page label goes round.
    const int nPage = std::clamp(m_nListPage - m_wheel.Add(zDelta), 0, PageCount() - 1);
    if (nPage != m_nListPage)
        ShowListPage(nPage);
    return TRUE;
}

// ---- time popup -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRemoteTimePopupDlg, CSetupPopupBase)
    ON_MESSAGE(WM_SLIDER_DRAG, OnSliderDrag)
END_MESSAGE_MAP()

CRemoteTimePopupDlg::CRemoteTimePopupDlg(CRemoteSetupDlg* pFrame, CWnd* pPage, int nCode,
                                         const TimePopupRequest& request, int nMode)
    : CSetupPopupBase(IDD, pFrame, pPage, nCode), m_request(request), m_byMode(BYTE(nMode)),
      m_nHour(request.nHour), m_nMinute(request.nMinute), m_nSecond(request.nSecond)
{
    m_request.nRows = std::clamp<DWORD>(m_request.nRows, 1, 3);
    m_nWidth = int(std::clamp<DWORD>(m_request.nWidth, 100, 2000));
    m_nContentHeight = kItemHeight * int(m_request.nRows);
}

CRemoteTimePopupDlg::~CRemoteTimePopupDlg() = default;

void CRemoteTimePopupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (int r = 0; r < 3; ++r)
        DDX_Control(pDX, 510 + r, m_slider[r]);
    for (int i = 0; i < 8; ++i)
        DDX_Control(pDX, 790 + i, m_stLabel[i]);
}

BOOL CRemoteTimePopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    const int nRows = int(m_request.nRows);
    const UINT captions[3] = {kStrHours, kStrMinutes, kStrSeconds};
    const int maxima[3] = {23, 59, 59};
    const DWORD values[3] = {m_nHour, m_nMinute, m_nSecond};
    {
        zr::ResourceHandleScope scope(ResourceModuleOf(m_pFrame));
        // All three rows are set up even when fewer are asked for; the others are only hidden, and
        // their values go back to the page as they came in.
        for (int r = 0; r < 3; ++r)
        {
            CSkinStatic& caption = m_stLabel[r];
            caption.SetTextStyle(SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, 0, TRUE, 9, SKIN_FONT_FACE);
            caption.MoveWindow(18, 9 + kItemHeight * r, 44, 14);
            caption.SetText(LoadFrameText(m_pFrame, captions[r]));

            CSkinSlider& slider = m_slider[r];
            slider.SetChannelBitmaps(SETUP_BMP_SLIDER, SETUP_BMP_SLIDER_ACTIVE, FALSE, 0);
            slider.MoveWindow(110, 10 + kItemHeight * r, 190, 9);
            slider.SetDrawFocusRect(TRUE, FALSE);
            slider.SetMargin(0, 0, 0, 0);
            slider.SetRange(0, maxima[r], FALSE);
            slider.SetPos(int(std::min<DWORD>(values[r], DWORD(maxima[r]))));

            CSkinStatic& value = m_stLabel[3 + r];
            value.SetTextStyle(SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, SETUP_VALUE_COLOR, 0, TRUE, 9, SKIN_FONT_FACE);
            value.MoveWindow(313, 9 + kItemHeight * r, 32, 14);
            CString s;
            s.Format("%d", slider.GetPos());
            value.SetText(s);

            const int nShow = r < nRows ? SW_SHOW : SW_HIDE;
            caption.ShowWindow(nShow);
            slider.ShowWindow(nShow);
            value.ShowWindow(nShow);
        }
        m_stLabel[6].ShowWindow(SW_HIDE);
        m_stLabel[7].ShowWindow(SW_HIDE);
    }
    InitLook(m_request.rcField, m_request.nClickX, m_request.nClickY);
    return TRUE;
}

void CRemoteTimePopupDlg::DrawItems(CDC* pDC)
{
    for (int r = 0; r < int(m_request.nRows); ++r)
    {
        const int top = 5 + kItemHeight * r;
        DrawItemBox(pDC, CRect(5, top, 71, top + 21), 5, 6);
        DrawItemBox(pDC, CRect(73, top, m_nWidth - 5, top + 21), 5, 6);
    }
}

LRESULT CRemoteTimePopupDlg::OnSliderDrag(WPARAM wParam, LPARAM lParam)
{
    const int r = int(wParam) - 510;
    if (r < 0 || r >= 3)
        return 0;
    CString s;
    s.Format("%d", int(lParam));
    m_stLabel[3 + r].SetText(s);
    // PostNcDestroy sends these members and not the slider positions, because the slider windows
    // no longer exist by then.
    DWORD* pValue[3] = {&m_nHour, &m_nMinute, &m_nSecond};
    *pValue[r] = DWORD(lParam);
    return 0;
}

void CRemoteTimePopupDlg::PostNcDestroy()
{
    // No confirm button: whatever destroys the popup hands its values over (to a page that still exists).
    if (m_pFrame != nullptr)
        m_pFrame->RouteTimeResult(m_pPage, m_nCode, int(m_nHour), int(m_nMinute), int(m_nSecond));
    // Must come last, as it may delete this object.
    CSetupPopupBase::PostNcDestroy();
}

// ---- number popup ---------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CRemoteNumberPopupDlg, CSetupPopupBase)
    ON_EN_CHANGE(530, OnChange)
    ON_EN_KILLFOCUS(530, OnKillFocus)
END_MESSAGE_MAP()

CRemoteNumberPopupDlg::CRemoteNumberPopupDlg(CRemoteSetupDlg* pFrame, CWnd* pPage, int nCode,
                                             const SetupPopupRequest& request, int nMin, int nMax)
    : CSetupPopupBase(IDD, pFrame, pPage, nCode), m_pRequest(new SetupPopupRequest(request)), m_nMin(nMin),
      m_nMax(nMax), m_nLastAccepted(nMin)
{
    m_pRequest->szText[0][SETUP_POPUP_TEXT_SIZE - 1] = '\0';
    m_nWidth = int(std::clamp<DWORD>(m_pRequest->nWidth, 20, 2000));
    m_nContentHeight = kItemHeight * int(std::clamp<DWORD>(m_pRequest->nCount, 1, 1));
}

CRemoteNumberPopupDlg::~CRemoteNumberPopupDlg()
{
    delete m_pRequest;
}

// Takes leading blanks, one optional sign and the digits up to the first other character: " -7x"
// gives -7. Callers check the range themselves, since 0 may also mean that no digits were found.
int CRemoteNumberPopupDlg::ParseNumber(const CString& strText)
{
    const char* p = strText;
    while (*p == ' ' || *p == '\t')
        ++p;
    bool bNegative = false;
    if (*p == '-' || *p == '+')
        bNegative = *p++ == '-';
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // The cap below keeps v under 2^31 after each digit, so this product cannot overflow and
        // the negated result still fits an int.
        v = v * 10 + (*p - '0');
        if (v > 0x7FFFFFFFLL)
            v = 0x7FFFFFFFLL; // far outside every range: refused all the same
    }
    return int(bNegative ? -v : v);
}

void CRemoteNumberPopupDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 530, m_edit);
}

BOOL CRemoteNumberPopupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_edit.MoveWindow(5, 5, m_nWidth - 10, m_nContentHeight);
    m_edit.SetTextColor(SETUP_VALUE_COLOR);
    // Setting the first text is itself a change: a value inside the range becomes the fallback at once.
    m_bSettingText = TRUE;
    // The edit sends EN_CHANGE during this call, so OnChange runs at once and must find m_edit
    // attached and the flag set.
    m_edit.SetWindowText(m_pRequest->szText[0]);
    m_bSettingText = FALSE;
    m_bUserTyped = FALSE;
    InitLook(m_pRequest->rcField, m_pRequest->nClickX, m_pRequest->nClickY);
    return TRUE;
}

// Writes only when the text differs. This ends the recursion, because SetWindowText raises a
// further change that arrives with equal text, and it leaves the caret alone while accepted digits
// are typed.
void CRemoteNumberPopupDlg::SetEditText(int nValue)
{
    CString s;
    s.Format("%d", nValue);
    CString strNow;
    m_edit.GetWindowText(strNow);
    if (strNow == s)
        return;
    // Restored, not cleared: during OnInitDialog this runs inside a SetWindowText call that has
    // the flag set and still needs it afterwards.
    const BOOL bWas = m_bSettingText;
    m_bSettingText = TRUE;
    m_edit.SetWindowText(s);
    m_edit.SetSel(s.GetLength(), s.GetLength());
    m_bSettingText = bWas;
}

// Puts the last in-range number back whenever the text leaves the range. With 0..99 and 12
// accepted, typing a 3 makes 123, which is refused, and the edit shows 12 again; 007 becomes 7.
void CRemoteNumberPopupDlg::OnChange()
{
    if (m_edit.m_hWnd == nullptr)
        return;
    if (!m_bSettingText)
        m_bUserTyped = TRUE;
    CString strText;
    m_edit.GetWindowText(strText);
    const int v = ParseNumber(strText);
    if (v >= m_nMin && v <= m_nMax)
        m_nLastAccepted = v;
    m_nValue = m_nLastAccepted;
    SetEditText(m_nValue);
}

void CRemoteNumberPopupDlg::OnKillFocus()
{
    // The value goes to the page each time the edit loses the focus after the user typed into it; a popup
    // that was only opened and left changes nothing.
    if (!m_bUserTyped || m_edit.m_hWnd == nullptr)
        return;
    // Cleared before the result is sent, so a further loss of focus without new typing does not
    // send it again.
    m_bUserTyped = FALSE;
    CString strText;
    m_edit.GetWindowText(strText);
    const int v = ParseNumber(strText);
    m_nValue = v >= m_nMin && v <= m_nMax ? v : m_nLastAccepted;
    if (m_pFrame != nullptr)
        m_pFrame->RouteNumberResult(m_pPage, m_nCode, m_nValue);
}
