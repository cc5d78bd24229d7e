// The parts of a search frame's bookkeeping that both frames keep the same way (SearchFrame.h).
#include "SearchFrame.h"

#include "SearchPickers.h"
#include "SearchView.h"

#include "SkinButton.h"
#include "SkinListCtrl.h"
#include "TimeText.h"
#include "afxlistview.h"
#include "afxres.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include <algorithm>

namespace
{
constexpr COLORREF kViewAreaText = RGB(0, 215, 215);
} // namespace

// ---- the frame window ------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSearchFrameDlg, CDialog)
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

CSearchFrameDlg::CSearchFrameDlg(UINT nIDD, CMainDlgMedia* pMainDlg)
    : CDialog(nIDD, pMainDlg != nullptr ? pMainDlg->GetMainWindow() : nullptr), m_pMainDlg(pMainDlg)
{
}

// Falls back to the current resource module both when there is no main window and when its
// resource module handle is null, so loading always has a module to look in.
HINSTANCE CSearchFrameDlg::Resources() const
{
    return m_pMainDlg != nullptr && m_pMainDlg->m_hResDll != nullptr ? m_pMainDlg->m_hResDll
                                                                      : AfxGetResourceHandle();
}

CDvrConnection* CSearchFrameDlg::Connection() const
{
    return m_pMainDlg != nullptr ? m_pMainDlg->m_pConnection : nullptr;
}

// The filter has to see the message before CDialog does, because the base class turns Enter and
// Escape into the OK and Cancel commands. A message it claims goes no further.
BOOL CSearchFrameDlg::PreTranslateMessage(MSG* pMsg)
{
    if (FilterDialogKeys(pMsg))
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

// Returns a picker with no window yet. CreateInSlot takes ownership: it deletes the object if
// creation fails before a window exists, and otherwise the picker's own destruction ends it.
CSearchListPicker* CSearchFrameDlg::NewListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest,
                                                  int nFirstChoice, BOOL bFourColumns)
{
    return new CSearchListPicker(pView, nFieldId, pRequest, nFirstChoice, bFourColumns);
}

CSearchTimePicker* CSearchFrameDlg::NewTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest)
{
    return new CSearchTimePicker(pView, nFieldId, pRequest);
}

void CSearchFrameDlg::OpenListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                                     BOOL bFourColumns)
{
    // CreateInSlot overwrites the slot without looking at it, so an earlier picker must be gone
    // first. A null request therefore still closes whatever was open.
    ClosePickers();
    if (pRequest != nullptr &&
        CreateInSlot(this, m_pListPicker, NewListPicker(pView, nFieldId, pRequest, nFirstChoice, bFourColumns)))
        m_pListPicker->ShowWindow(SW_SHOW);
}

void CSearchFrameDlg::OpenTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest)
{
    ClosePickers();
    if (pRequest != nullptr && CreateInSlot(this, m_pTimePicker, NewTimePicker(pView, nFieldId, pRequest)))
        m_pTimePicker->ShowWindow(SW_SHOW);
}

// The slots are not cleared here. DestroyWindow runs the picker's PostNcDestroy before it returns,
// and the frame's ForgetChild empties the slot from there, so neither pointer may be used after
// its call.
void CSearchFrameDlg::ClosePickers()
{
    if (m_pListPicker != nullptr)
        m_pListPicker->DestroyWindow();
    if (m_pTimePicker != nullptr)
        m_pTimePicker->DestroyWindow();
}

// Compares addresses only, so a window that is in neither slot changes nothing.
void CSearchFrameDlg::ForgetPicker(CWnd* pGone)
{
    ForgetSlot(m_pListPicker, pGone);
    ForgetSlot(m_pTimePicker, pGone);
}

LRESULT CSearchFrameDlg::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CDialog::OnNcHitTest(point);
    CPoint client = point;
    ScreenToClient(&client);
    // The hit point arrives in screen coordinates while m_rcFrame is in client ones, hence the
    // converted copy. Only a plain client hit is altered; borders and other areas keep the base
    // class's answer.
    if (hit == HTCLIENT && m_rcFrame.PtInRect(client))
    {
        // The frame's own surface drags it; passing over it dismisses the pickers.
        ClosePickers();
        // Windows moves a window that is dragged by its caption, so this answer makes the whole
        // surface a handle without any mouse code.
        return HTCAPTION;
    }
    return hit;
}

void CSearchFrameDlg::LayoutFrameControls(CSkinButton& close, CSkinTextButton& cancel, CSkinTextButton& ok)
{
    {
        zr::ResourceHandleScope scope(Resources());
        // A CBitmap must give up its old handle before it loads another, so a second layout
        // neither leaks nor asserts.
        m_bmpBackground.DeleteObject();
        m_bmpBackground.LoadBitmap(1650);
        close.SetBitmap(1651);
        StyleCaptionedButton(cancel, 2260, 5542);
        StyleCaptionedButton(ok, 2260, 5541);
    }
    close.MoveWindow(580, 12, 26, 26);
    cancel.MoveWindow(501, 516, 97, 22);
    ok.MoveWindow(400, 516, 97, 22);
    ok.ShowWindow(SW_HIDE);
    // The size is set before CenterWindow, which works out the position from the window's current
    // size.
    SetWindowPos(nullptr, 0, 0, 618, 546, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow(m_pMainDlg != nullptr ? m_pMainDlg->GetMainWindow() : nullptr);
}

void CSearchFrameDlg::PaintFrame(CDC* pDC, const CRect& rc, bool bViewText)
{
    if (m_bmpBackground.GetSafeHandle() != nullptr)
        DrawBitmap(pDC, HBITMAP(m_bmpBackground.GetSafeHandle()), rc, TRUE, 0);
    if (!bViewText)
        return;
    CString text;
    {
        zr::ResourceHandleScope scope(Resources());
        text.LoadString(5810);
    }
    LOGFONT lf{};
    CWnd* pFontWnd = m_pMainDlg != nullptr && m_pMainDlg->m_pVideoWnd != nullptr
                         ? static_cast<CWnd*>(m_pMainDlg->m_pVideoWnd)
                         : static_cast<CWnd*>(this);
    CFont font;
    CFont* pOldFont = nullptr;
    // The font is selected before the text is measured, so that the rectangle tested below matches
    // what is drawn. If either step fails, the text uses the font already in the DC and pOldFont
    // stays null.
    if (GetBoldLogFont(pFontWnd, &lf, 11) && font.CreateFontIndirect(&lf))
        pOldFont = pDC->SelectObject(&font);
    pDC->SetTextColor(kViewAreaText);
    pDC->SetBkMode(TRANSPARENT);
    CRect rcView(194, 78, 603, 501);
    // The text shows only while no view covers it: under a view it would be drawn for nobody to read.
    CRect rcText = rcView;
    // DT_CALCRECT draws nothing; it shrinks rcText to the text's size at the view's top left
    // corner. A text of 100 by 14 gives (194, 78, 294, 92), and the shift by (154, 204) to the
    // common centre makes it (348, 282, 448, 296).
    pDC->DrawText(text, &rcText, DT_CALCRECT | DT_SINGLELINE);
    rcText.OffsetRect(rcView.CenterPoint() - rcText.CenterPoint());
    if (!ChildOver(rcText))
        pDC->DrawText(text, &rcView, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The font must leave the DC before the local CFont is destroyed at the end of the function.
    if (pOldFont != nullptr)
        pDC->SelectObject(pOldFont);
}

bool CSearchFrameDlg::ChildOver(const CRect& rc)
{
    // Walks the direct children only. Hidden ones are skipped, and rectangles that merely touch at
    // an edge do not count as overlapping.
    for (CWnd* p = GetWindow(GW_CHILD); p != nullptr; p = p->GetWindow(GW_HWNDNEXT))
    {
        if (!p->IsWindowVisible())
            continue;
        CRect rcChild;
        p->GetWindowRect(&rcChild);
        ScreenToClient(&rcChild);
        if (CRect().IntersectRect(&rcChild, &rc))
            return true;
    }
    return false;
}

// ---- report lists ----------------------------------------------------------------------------------------

CListCtrl* FindReportList(CWnd* pView)
{
    if (pView == nullptr || pView->GetSafeHwnd() == nullptr)
        return nullptr;
    for (HWND h = ::GetWindow(pView->GetSafeHwnd(), GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        // The permanent map knows only windows with a C++ object attached. Any other child yields
        // null, which the cast passes on, and the search continues with the next sibling.
        if (auto* pList = dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(h)))
            return pList;
    }
    return nullptr;
}

void SetupReportList(CWnd* pView, int nColumns, const int* pWidths, int nMaxColumns)
{
    CListCtrl* pList = FindReportList(pView);
    if (pList == nullptr)
        return;
    if (auto* pSkin = dynamic_cast<CSkinListCtrl*>(pList))
        pSkin->m_crText = RGB(60, 60, 120);
    pList->SetExtendedStyle(pList->GetExtendedStyle() | 0x121);
    // At least one column is made even for a count of 0, so pWidths needs one entry or more, and
    // nMaxColumns must be 1 or higher for the clamp to be valid.
    nColumns = std::clamp(nColumns, 1, nMaxColumns);
    for (int i = 0; i < nColumns; ++i)
    {
        pList->InsertColumn(i, "", LVCFMT_LEFT, pWidths[i]);
        pList->SetColumnWidth(i, pWidths[i]);
    }
}

void SetReportText(CWnd* pView, int nColumn, LPCSTR pszText, int nMaxText)
{
    CListCtrl* pList = FindReportList(pView);
    if (pList == nullptr || nColumn < 0)
        return;
    // The cell's buffer is cut between characters: a name from the recorder or a typed description may
    // carry multi-byte characters across the limit.
    char text[256];
    // The limit is held to 0 to 255 and one byte is added for the terminator: 40 gives a size of
    // 41, and 300 gives 256, the whole buffer.
    CopyTextField(text, (size_t)std::clamp(nMaxText, 0, (int)sizeof(text) - 1) + 1, pszText);
    if (nColumn == 0)
    {
        pList->InsertItem(pList->GetItemCount(), text);
        return;
    }
    // Cells go to the newest row, so column 0 must be set first for each row. With an empty list
    // the text is dropped.
    const int nLast = pList->GetItemCount() - 1;
    if (nLast >= 0)
        pList->SetItemText(nLast, nColumn, text);
}
