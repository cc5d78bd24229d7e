// The page base: life cycle, key filter, standard controls, looks, the group rule and the popup requests.
#include "SetupPage.h"

#include "RemoteSetupDlg.h"
#include "SkinPaint.h"
#include "mediahost.h"

#include "afxres.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

// Each return value picks who sees the message next: FALSE sends it on to normal dispatch, TRUE
// ends it here. It must run before the dialog manager, which would turn Enter into IDOK and Escape
// into IDCANCEL.
BOOL FilterDialogKeys(CDialog* pDialog, MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE))
        return FALSE;
    // Swallowing the key press here keeps DefWindowProc from turning Alt+F4 into a close command.
    if (pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4)
        return TRUE;
    // The qualified call skips virtual dispatch. A plain call would re-enter the page's own
    // PreTranslateMessage, which calls this function, and recurse without end.
    return pDialog->CDialog::PreTranslateMessage(pMsg);
}

namespace
{
// Copies a text into a popup request's item (at most size - 1 bytes, never half a character).
void CopyItemText(char* pDest, size_t nSize, const CString& strText)
{
    // Needs nSize of at least 1, since the last byte is kept for the terminator. Example: a
    // 10-byte text and nSize 8 give n = 7; if byte 7 is a UTF-8 continuation byte and byte 6 its
    // lead byte, the loop steps back to n = 6 and the whole character is dropped.
    size_t n = std::min(size_t(strText.GetLength()), nSize - 1);
    const char* p = strText;
    while (n > 0 && n < size_t(strText.GetLength()) && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80)
        --n; // the cut falls inside a character: cut before it
    std::memcpy(pDest, p, n);
    pDest[n] = '\0';
}
// Compares without regard to case, as Windows does with class names, so "BUTTON" fits "Button".
bool SameClassName(const char* a, const char* b)
{
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
    {
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    }
    // At least one text has ended here; they are equal only if both have, so a mere prefix does
    // not match.
    return *a == *b;
}
} // namespace

// The range entries hand over the control id, and the handlers subtract the range's base to get a
// row or index. BN_CLICKED also serves the static labels, because STN_CLICKED has the same value,
// 0.
BEGIN_MESSAGE_MAP(CSetupPage, CDialog)
    ON_WM_ERASEBKGND()
    ON_WM_CLOSE()
    ON_WM_LBUTTONDOWN()
    ON_MESSAGE(WM_SLIDER_DRAG, OnSliderDragMessage)
    ON_CONTROL_RANGE(BN_CLICKED, CSetupPage::ID_TAB, CSetupPage::ID_TAB + 3, OnTabClicked)
    ON_CONTROL_RANGE(BN_CLICKED, CSetupPage::ID_BOTTOM, CSetupPage::ID_BOTTOM + 9, OnBottomClicked)
    // Owner-drawn buttons report a quick second press as a double click: on the bottom buttons (Prev, Next,
    // All Check...) it is one more press.
    ON_CONTROL_RANGE(BN_DOUBLECLICKED, CSetupPage::ID_BOTTOM, CSetupPage::ID_BOTTOM + 9, OnBottomClicked)
    ON_CONTROL_RANGE(BN_CLICKED, CSetupPage::ID_CHECK, CSetupPage::ID_CHECK + 15, OnCheckClicked)
    ON_CONTROL_RANGE(BN_CLICKED, CSetupPage::ID_ON, CSetupPage::ID_ON + 15, OnOnClicked)
    ON_CONTROL_RANGE(BN_CLICKED, CSetupPage::ID_OFF, CSetupPage::ID_OFF + 15, OnOffClicked)
    ON_CONTROL_RANGE(BN_CLICKED, CSetupPage::ID_TEXT, CSetupPage::ID_TEXT_LAST, OnTextClicked)
    ON_CONTROL_RANGE(BN_CLICKED, CSetupPage::ID_RADIO, CSetupPage::ID_RADIO + 15, OnRadioClicked)
END_MESSAGE_MAP()

CSetupPage::CSetupPage(UINT nIDTemplate, CWnd* pParent) : CDialog(nIDTemplate, pParent) {}

CSetupPage::~CSetupPage() = default;

BOOL CSetupPage::Create(CRemoteSetupDlg* pFrame)
{
    // Must be set before the window is created: CDialog::Create runs OnInitDialog before it
    // returns, and that already reads the channel count and the skin module through the frame.
    m_pFrame = pFrame;
    return CDialog::Create(m_nIDTemplate, pFrame);
}

BOOL CSetupPage::PreTranslateMessage(MSG* pMsg)
{
    return FilterDialogKeys(this, pMsg);
}

// ---- what the page reaches ------------------------------------------------------------------------------

SetupRecord& CSetupPage::Rec() const
{
    // Precondition: the page has a frame and the frame has a record. Unlike the accessors below,
    // this one has no fallback to return. The reference is to the frame's own record, so a write
    // through it changes what OK will send.
    return *m_pFrame->m_pRecord;
}

CMainDlgMedia* CSetupPage::Main() const
{
    return m_pFrame ? m_pFrame->m_pMainDlg : nullptr;
}

CDvrConnection* CSetupPage::Connection() const
{
    return m_pFrame ? m_pFrame->Connection() : nullptr;
}

CSetupOwner* CSetupPage::Owner() const
{
    return m_pFrame ? m_pFrame->Owner() : nullptr;
}

BOOL CSetupPage::VersionAtLeast(BYTE byMajor, BYTE byMinor) const
{
    return m_pFrame && m_pFrame->IsVersionAtLeast(byMajor, byMinor);
}

// With a main window the text comes through its LoadResString; without one it comes from the
// current resource module, so a page can still open under a frame that has no main window.
CString CSetupPage::LoadText(UINT nStringId) const
{
    CString s;
    if (CMainDlgMedia* pMain = Main())
        pMain->LoadResString(s, nStringId);
    else
        s.LoadString(nStringId);
    return s;
}

HINSTANCE CSetupPage::SkinModule() const
{
    return m_pFrame ? m_pFrame->SkinModule() : AfxGetResourceHandle();
}

// The number is padded to two digits and used as passed, so a caller with a zero-based row adds 1:
// row 2 is passed as 3 and ends in "03".
CString CSetupPage::ChannelCaption(int nChannel) const
{
    CString s;
    s.Format("%s%02d", LoadText(SETUP_STR_CHANNEL), nChannel);
    return s;
}

// ---- life cycle -----------------------------------------------------------------------------------------

void CSetupPage::BindIfPresent(CDataExchange* pDX, int nId, CWnd& control, const char* pszClass)
{
    HWND h = ::GetDlgItem(m_hWnd, nId);
    // A template without this control leaves the member without a window, which the Style helpers
    // test for. A member that already has a window is skipped, so a repeated data exchange does
    // not subclass it twice.
    if (h == nullptr || control.m_hWnd != nullptr)
        return;
    char szClass[32] = {};
    ::GetClassName(h, szClass, sizeof szClass);
    // An id that a template uses for another kind of control stays unbound here, leaving it free
    // for the derived page to bind.
    if (SameClassName(szClass, pszClass))
        DDX_Control(pDX, nId, control);
}

void CSetupPage::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Binding happens only on the loading pass. The saving pass has nothing to do, as pages write
    // the record from their handlers.
    if (pDX->m_bSaveAndValidate)
        return;
    for (int i = 0; i < 4; ++i)
        BindIfPresent(pDX, ID_TAB + i, m_btnTab[i], "Button");
    for (int i = 0; i < 10; ++i)
        BindIfPresent(pDX, ID_BOTTOM + i, m_btnBottom[i], "Button");
    for (int k = 0; k < kRows; ++k)
    {
        BindIfPresent(pDX, ID_CHECK + k, m_chkRow[k], "Button");
        BindIfPresent(pDX, ID_SLIDER + k, m_slider[k], "Static");
        BindIfPresent(pDX, ID_ON + k, m_btnOn[k], "Button");
        BindIfPresent(pDX, ID_OFF + k, m_btnOff[k], "Button");
        BindIfPresent(pDX, ID_RADIO + k, m_radio[k], "Button");
    }
    for (int id = ID_TEXT; id <= ID_TEXT_LAST; ++id)
        BindIfPresent(pDX, id, Text(id), "Static");
}

BOOL CSetupPage::OnInitDialog()
{
    // The base call runs DoDataExchange, so the standard controls are bound before InitControls
    // styles them.
    CDialog::OnInitDialog();
    m_nChannels = m_pFrame ? m_pFrame->ChannelCount() : SETUP_CHANNELS;
    {
        // The block limits the scope object's life: the skin module is current for the loads only,
        // and the previous resource handle is back before the page is moved and OnPageOpened runs.
        zr::ResourceHandleScope scope(SkinModule());
        LoadBackground();
        InitControls();
    }
    // Only a child page is placed at frame coordinates. A page made from a popup template keeps
    // its own place and size, since the same numbers would mean screen coordinates there.
    if (GetStyle() & WS_CHILD)
        MoveWindow(kPageX, kPageY, kPageWidth, kPageHeight);
    OnPageOpened();
    return TRUE;
}

void CSetupPage::LoadBackground()
{
    // The old bitmap has to go first, because a CBitmap that still holds a handle cannot take a
    // new one. With a background id of 0 the page is left without a bitmap; m_rcBack is not
    // touched here.
    m_bmpBack.DeleteObject();
    if (m_nBackgroundId != 0)
        m_bmpBack.LoadBitmap(m_nBackgroundId);
}

void CSetupPage::PostNcDestroy()
{
    // Without a frame there is nobody to hand the object to, so it frees itself; this requires a
    // page created with new. No member may be touched after the delete.
    if (m_pFrame == nullptr)
    {
        delete this;
        return;
    }
    // The frame's pointer is cleared before the object is queued for deletion, so the frame cannot
    // reach a page whose window is gone. Deletion is put off because a handler of this page may
    // still be on the call stack, for instance a button click that opened another page.
    m_pFrame->ForgetWindow(this);
    m_pFrame->DeleteLater(this);
}

// ---- messages -------------------------------------------------------------------------------------------

BOOL CSetupPage::OnEraseBkgnd(CDC* pDC)
{
    // Returning TRUE tells Windows the background is done, so the class brush does not paint over
    // the bitmap.
    DrawBitmap(pDC, static_cast<HBITMAP>(m_bmpBack.GetSafeHandle()), m_rcBack, TRUE, 0);
    return TRUE;
}

void CSetupPage::OnClose()
{
    // The page is modeless, so it has to be destroyed: CDialog's own handling ends in EndDialog,
    // which would only hide it. DestroyWindow leads on to PostNcDestroy, which gives up the
    // object.
    DestroyWindow();
}

// Clicks on labels without SS_NOTIFY arrive here too, since such statics are transparent to the
// mouse.
void CSetupPage::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bClosePopupsOnClick && m_pFrame)
        m_pFrame->ClosePopups();
    CDialog::OnLButtonDown(nFlags, point);
}

LRESULT CSetupPage::OnSliderDragMessage(WPARAM wParam, LPARAM /*lParam*/)
{
    // wParam carries the slider's control id: 512 - 510 gives row 2. The position is read from the
    // slider itself and not from the message. The check is against kRows and not the channel
    // count, so a page that writes the record must still apply that limit.
    const int nRow = int(wParam) - ID_SLIDER;
    if (nRow >= 0 && nRow < kRows)
        OnSliderDrag(nRow, Slider(nRow).m_nPos);
    return 0;
}

void CSetupPage::OnTabClicked(UINT nId)
{
    OnTab(int(nId) - ID_TAB);
}

void CSetupPage::OnBottomClicked(UINT nId)
{
    OnBottomButton(int(nId));
}

void CSetupPage::OnCheckClicked(UINT nId)
{
    OnRowCheck(int(nId) - ID_CHECK);
}

void CSetupPage::OnOnClicked(UINT nId)
{
    OnRowOn(int(nId) - ID_ON);
}

void CSetupPage::OnOffClicked(UINT nId)
{
    OnRowOff(int(nId) - ID_OFF);
}

void CSetupPage::OnTextClicked(UINT nId)
{
    OnTextClick(int(nId));
}

void CSetupPage::OnRadioClicked(UINT nId)
{
    OnRadio(int(nId) - ID_RADIO);
}

// A page that overrides this for its other bottom buttons must call the base for ids 480 and 481,
// or handle them itself, to keep All Check and Return All working.
void CSetupPage::OnBottomButton(int nId)
{
    if (nId == ID_BOTTOM)
        OnAllCheck();
    else if (nId == ID_BOTTOM + 1)
        OnReturnAll();
}

// Changes only the boxes, not the record. SetRowChecked ignores rows without a box, so pages whose
// template has none need no override.
void CSetupPage::OnAllCheck()
{
    for (int k = 0; k < m_nChannels; ++k)
        SetRowChecked(k, TRUE);
}

void CSetupPage::OnReturnAll()
{
    for (int k = 0; k < m_nChannels; ++k)
        SetRowChecked(k, FALSE);
}

// ---- looks ----------------------------------------------------------------------------------------------

void CSetupPage::StyleTextButton(CSkinTextButton& button, UINT nBitmap, const CRect& rc, const CString& strText,
                                 int nIndent, BOOL bCenter, const COLORREF colours[4], int nPoints)
{
    if (button.m_hWnd == nullptr)
        return;
    // Restores the previous resource handle when the function returns. The guard above comes first
    // so that an unbound button costs no load.
    zr::ResourceHandleScope scope(SkinModule());
    button.SetBitmap(nBitmap);
    button.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    button.SetFont(nPoints, 0, 700, SKIN_FONT_FACE);
    for (int i = 0; i < 4; ++i)
        button.m_crText[i] = colours[i];
    button.SetText(nIndent, strText, bCenter);
}

void CSetupPage::StyleBottomButton(int nId, int x, int y, UINT nStringId)
{
    // The rectangle matches the 97 x 22 bitmap. Unlike StyleTab, this also shows the button, so a
    // template can keep its unused bottom buttons hidden.
    StyleTextButton(Bottom(nId), SETUP_BMP_BOTTOM_BUTTON, CRect(x, y, x + 97, y + 22), LoadText(nStringId), 0,
                    TRUE, SETUP_BUTTON_COLORS);
    ShowControl(Bottom(nId), TRUE);
}

void CSetupPage::StyleTab(int n, UINT nBitmap, const CRect& rc, UINT nStringId)
{
    StyleTextButton(Tab(n), nBitmap, rc, LoadText(nStringId), 0, TRUE, SETUP_TAB_COLORS);
}

void CSetupPage::StyleCaption(CSkinStatic& label, const CRect& rc, const CString& strText, COLORREF crText)
{
    if (label.m_hWnd == nullptr)
        return;
    label.SetTextStyle(crText, crText, crText, 0, TRUE, 9, SKIN_FONT_FACE);
    label.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    label.SetText(strText);
}

void CSetupPage::StyleValueField(CSkinStatic& field, const CRect& rc)
{
    if (field.m_hWnd == nullptr)
        return;
    zr::ResourceHandleScope scope(SkinModule());
    field.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
    field.SetValueStyle(SETUP_VALUE_COLOR, 1);
    field.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
}

void CSetupPage::StyleRowCheck(CSkinCheckButton& box, int x, int y)
{
    if (box.m_hWnd == nullptr)
        return;
    zr::ResourceHandleScope scope(SkinModule());
    box.SetBitmaps(SETUP_BMP_CHECK_NORMAL, SETUP_BMP_CHECK_CHECKED, SETUP_BMP_CHECK_NORMAL, SETUP_BMP_CHECK_NORMAL,
                   SETUP_BMP_CHECK_NORMAL, SETUP_BMP_CHECK_MASK, 0, 0, 0);
    box.MoveWindow(x, y, 15, 15);
    // Styling also clears the box, so calling this again on an open page drops that row from the
    // group.
    box.SendMessage(BM_SETCHECK, BST_UNCHECKED, 0);
}

void CSetupPage::StyleRadio(CSkinCheckButton& radio, const CRect& rc)
{
    if (radio.m_hWnd == nullptr)
        return;
    zr::ResourceHandleScope scope(SkinModule());
    radio.SetBitmaps(SETUP_BMP_RADIO_NORMAL, SETUP_BMP_RADIO_CHECKED, SETUP_BMP_RADIO_NORMAL,
                     SETUP_BMP_RADIO_NORMAL, SETUP_BMP_RADIO_NORMAL, SETUP_BMP_RADIO_MASK, 0, 0, 0);
    radio.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
}

void CSetupPage::StyleOnOffPair(int nRow, int y)
{
    // Both halves are 100 pixels wide with one free pixel between them: On covers x 135 to 234 and
    // Off starts at 236. The text is indented by 38 instead of centred.
    StyleTextButton(RowOn(nRow), SETUP_BMP_ON, CRect(135, y, 235, y + 17), LoadText(SETUP_STR_ON), 38, FALSE,
                    SETUP_BUTTON_COLORS);
    StyleTextButton(RowOff(nRow), SETUP_BMP_OFF, CRect(236, y, 336, y + 17), LoadText(SETUP_STR_OFF), 38, FALSE,
                    SETUP_BUTTON_COLORS);
}

void CSetupPage::StyleRowSlider(int nRow, const CRect& rc, UINT nActive, int nMin, int nMax)
{
    // nRow is not range-checked, so it must be 0 to kRows - 1. Only the range is set here; the
    // caller sets the position.
    CSkinSlider& slider = Slider(nRow);
    if (slider.m_hWnd == nullptr)
        return;
    zr::ResourceHandleScope scope(SkinModule());
    slider.SetChannelBitmaps(SETUP_BMP_SLIDER, nActive, FALSE, 0);
    slider.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
    slider.SetMargin(0, 0, 0, 0);
    slider.SetDrawFocusRect(TRUE, FALSE);
    slider.SetRange(nMin, nMax, FALSE);
}

// Exactly one of the two is shown selected. Every nonzero bOn counts as On, so a caller that
// accepts only a stored 1 has to compare before the call.
void CSetupPage::SetPairState(int nRow, BOOL bOn)
{
    RowOn(nRow).SetState(bOn ? SKIN_SELECTED : SKIN_NORMAL);
    RowOff(nRow).SetState(bOn ? SKIN_NORMAL : SKIN_SELECTED);
}

void CSetupPage::SetFieldText(CSkinStatic& field, const CString& strText)
{
    if (field.m_hWnd == nullptr)
        return;
    // IsWindowVisible would also be false while the parent is hidden, and a field filled during
    // page opening would then stay hidden. A field that was hidden before keeps its new text but
    // is not shown.
    const BOOL bVisible = (field.GetStyle() & WS_VISIBLE) != 0; // its own flag: the page may not be shown yet
    field.ShowWindow(SW_HIDE);
    field.SetText(strText);
    if (bVisible)
        field.ShowWindow(SW_SHOW);
}

void CSetupPage::ShowControl(CWnd& control, BOOL bShow)
{
    if (control.m_hWnd != nullptr)
        control.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
}

// ---- rows and the group rule ----------------------------------------------------------------------------

BOOL CSetupPage::IsRowChecked(int nRow) const
{
    // A row out of range or without a box counts as unchecked, so on pages without boxes an edit
    // affects its own row only.
    if (nRow < 0 || nRow >= kRows || m_chkRow[nRow].m_hWnd == nullptr)
        return FALSE;
    return m_chkRow[nRow].SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void CSetupPage::SetRowChecked(int nRow, BOOL bChecked)
{
    if (nRow >= 0 && nRow < kRows && m_chkRow[nRow].m_hWnd != nullptr)
        m_chkRow[nRow].SendMessage(BM_SETCHECK, bChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void CSetupPage::ForEachAffectedRow(int nRow, const std::function<void(int)>& fn)
{
    if (nRow < 0 || nRow >= m_nChannels)
        return;
    // The edited row's box decides whether the group takes part. Example with boxes 2, 5 and 7
    // checked: an edit in row 5 calls fn for 2, 5 and 7, while an edit in row 3 calls it for 3
    // alone. It is read once, before fn can change anything.
    const BOOL bGroup = IsRowChecked(nRow);
    for (int k = 0; k < m_nChannels && k < kRows; ++k)
    {
        if (k == nRow || (bGroup && IsRowChecked(k)))
            fn(k);
    }
}

// ---- popups ---------------------------------------------------------------------------------------------

void CSetupPage::OpenListFor(CSkinStatic& field, int nCode, const std::vector<CString>& items, int nWidth,
                             int nColumns)
{
    // An empty field marks a row that has nothing to edit, so a click on it opens nothing.
    if (m_pFrame == nullptr || field.m_hWnd == nullptr || field.GetWindowTextLength() == 0 || items.empty())
        return;
    auto request = std::make_unique<SetupPopupRequest>();
    std::memset(request.get(), 0, sizeof(SetupPopupRequest));
    // Items beyond the request's capacity are dropped from the end, so the indexes of the
    // remaining ones still match the caller's list.
    const size_t nCount = std::min(items.size(), size_t(SETUP_POPUP_MAX_TEXTS));
    request->nCount = DWORD(nCount);
    for (size_t i = 0; i < nCount; ++i)
        CopyItemText(request->szText[i], SETUP_POPUP_TEXT_SIZE, items[i]);
    field.GetWindowRect(&request->rcField);
    request->nClickX = field.m_ptClick.x;
    request->nClickY = field.m_ptClick.y;
    request->nWidth = DWORD(nWidth);
    // The request is freed when this function returns, so the popup cannot rely on the pointer
    // afterwards.
    m_pFrame->OpenListPopup(this, nCode, request.get(), nColumns);
}

void CSetupPage::OpenNumberFor(CSkinStatic& field, int nCode, int nValue, int nMin, int nMax, int nWidth)
{
    if (m_pFrame == nullptr || field.m_hWnd == nullptr || field.GetWindowTextLength() == 0)
        return;
    auto request = std::make_unique<SetupPopupRequest>();
    std::memset(request.get(), 0, sizeof(SetupPopupRequest));
    request->nCount = 1;
    // A number popup uses a single text, the current value in decimal. nValue is not clamped to
    // nMin and nMax here.
    std::snprintf(request->szText[0], SETUP_POPUP_TEXT_SIZE, "%d", nValue);
    field.GetWindowRect(&request->rcField);
    request->nClickX = field.m_ptClick.x;
    request->nClickY = field.m_ptClick.y;
    request->nWidth = DWORD(nWidth);
    m_pFrame->OpenNumberPopup(this, nCode, request.get(), nMin, nMax);
}

void CSetupPage::OpenTimeFor(CSkinStatic& field, int nCode, int nRows, int nHour, int nMinute, int nSecond,
                             int nWidth)
{
    if (m_pFrame == nullptr || field.m_hWnd == nullptr || field.GetWindowTextLength() == 0)
        return;
    TimePopupRequest request{};
    request.nRows = DWORD(nRows);
    request.nHour = DWORD(nHour);
    request.nMinute = DWORD(nMinute);
    request.nSecond = DWORD(nSecond);
    field.GetWindowRect(&request.rcField);
    request.nClickX = field.m_ptClick.x;
    request.nClickY = field.m_ptClick.y;
    request.nWidth = DWORD(nWidth);
    m_pFrame->OpenTimePopup(this, nCode, &request, 1);
}

// ---- caption + value rows -------------------------------------------------------------------------------

void CSetupListRows::Layout(int xCaption, int wCaption, int xField, int wField, int yFirst, int nPitch)
{
    // Rows are placed by their order in the table. With yFirst 40 and pitch 23, row 2 has y = 86:
    // its field spans 86 to 100 and its caption 87 to 101, both 14 pixels high. A caption id of 0
    // means the row has no caption of its own.
    for (size_t k = 0; k < m_rows.size(); ++k)
    {
        const SetupListRow& row = m_rows[k];
        const int y = yFirst + nPitch * int(k);
        if (row.nCaptionId != 0)
            m_pPage->StyleCaption(m_pPage->Text(row.nCaptionId), CRect(xCaption, y + 1, xCaption + wCaption, y + 15),
                                  row.strCaption);
        m_pPage->StyleValueField(m_pPage->Text(row.nFieldId), CRect(xField, y, xField + wField, y + 14));
    }
}

// The row's show function wins over the list. A number row without one gets an empty text, and
// since OpenNumberFor refuses an empty field, such a row could not be edited: number rows need
// show.
CString CSetupListRows::TextOf(const SetupListRow& row, int nValue) const
{
    if (row.show)
        return row.show(nValue);
    return row.pItems ? row.pItems->At(nValue) : CString();
}

void CSetupListRows::Fill()
{
    for (const SetupListRow& row : m_rows)
        CSetupPage::SetFieldText(m_pPage->Text(row.nFieldId), TextOf(row, row.get()));
}

BOOL CSetupListRows::OnFieldClick(int nFieldId)
{
    for (const SetupListRow& row : m_rows)
    {
        // The first row with this field id answers, so field ids have to be unique in the table.
        if (row.nFieldId != nFieldId)
            continue;
        CSkinStatic& field = m_pPage->Text(nFieldId);
        if (row.pItems != nullptr)
            m_pPage->OpenListFor(field, row.nCode, row.pItems->Items(), row.nItemWidth);
        else
            m_pPage->OpenNumberFor(field, row.nCode, row.get(), row.nMin, row.nMax, row.nItemWidth);
        // TRUE means the id belongs to a row, even if the popup was not opened because the field
        // is empty.
        return TRUE;
    }
    return FALSE;
}

const SetupListRow* CSetupListRows::RowOfCode(int nCode) const
{
    for (const SetupListRow& row : m_rows)
        if (row.nCode == nCode)
            return &row;
    return nullptr;
}

// Takes a popup's answer back by its code, so codes must be unique in the table: RowOfCode returns
// the first match. FALSE lets the page try the code elsewhere.
BOOL CSetupListRows::OnResult(int nCode, int nValue)
{
    const SetupListRow* pRow = RowOfCode(nCode);
    if (pRow == nullptr)
        return FALSE;
    // Only list rows are bounded here: with 5 items, 0 to 4 pass. A number row's value goes to set
    // as it comes, relying on the range given to the popup.
    if (pRow->pItems != nullptr && (nValue < 0 || nValue >= pRow->pItems->Count()))
        return TRUE; // not an item of the list: nothing changes
    // The text is made from the new value and not from get(), so it does not depend on set having
    // run. If set stores something else, the field differs from the record until the next Fill.
    CSetupPage::SetFieldText(m_pPage->Text(pRow->nFieldId), TextOf(*pRow, nValue));
    pRow->set(nValue);
    return TRUE;
}
