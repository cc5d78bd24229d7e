// The channel selection views (SearchChannelViews.h).
#include "SearchChannelViews.h"

#include "RemoteSearchDlg.h"

#include "DvrConnection.h"
#include "afxres.h"

namespace
{
// Row c of each column has the id base + c. The On and Off runs start 20 apart, so CHANNEL_ROWS
// may not exceed 20; beyond that OnCommand would take the first Off buttons for On buttons.
constexpr int ID_CHECK = 490;
constexpr int ID_CHANNEL = 790;
constexpr int ID_ON = 550;
constexpr int ID_OFF = 570;
constexpr int ID_ALL_CHECK = 480;
constexpr int ID_CLEAR_ALL = 481;
constexpr COLORREF kChannelText = RGB(90, 90, 120);
} // namespace

void CChannelSelectDlg::DoDataExchange(CDataExchange* pDX)
{
    CSearchViewDlg::DoDataExchange(pDX);
    for (int c = 0; c < CHANNEL_ROWS; ++c)
    {
        DDX_Control(pDX, ID_CHECK + c, m_chkRow[c]);
        DDX_Control(pDX, ID_CHANNEL + c, m_stChannel[c]);
        DDX_Control(pDX, ID_ON + c, m_btnOn[c]);
        DDX_Control(pDX, ID_OFF + c, m_btnOff[c]);
    }
    DDX_Control(pDX, ID_ALL_CHECK, m_btnAllCheck);
    DDX_Control(pDX, ID_CLEAR_ALL, m_btnClearAll);
}

BOOL CChannelSelectDlg::OnInitDialog()
{
    CDvrConnection* pConn = Connection();
    m_nChannelCount = pConn != nullptr ? pConn->m_hello.channel_num : CHANNEL_ROWS;
    // The count comes from the recorder, while the control arrays hold CHANNEL_ROWS entries. The
    // cap keeps every loop that runs to m_nChannelCount inside them.
    if (m_nChannelCount > CHANNEL_ROWS)
        m_nChannelCount = CHANNEL_ROWS;
    CSearchViewDlg::OnInitDialog();
    {
        zr::ResourceHandleScope scope(Resources());
        InitChannelControls();
    }
    return TRUE;
}

void CChannelSelectDlg::InitChannelControls()
{
    const CString strChannel = Text(5152);
    const CString strOn = Text(5344);
    const CString strOff = Text(5340);
    // Every row is set up, then those past the channel count are hidden. Rows are 23 apart, so the
    // check box of row 3 sits at y = 7 + 69 = 76.
    for (int c = 0; c < CHANNEL_ROWS; ++c)
    {
        m_chkRow[c].SetBitmaps(1693, 1692, 1693, 1693, 1693, 1694);
        m_chkRow[c].MoveWindow(6, 7 + 23 * c, 15, 15);
        m_chkRow[c].SetCheck(BST_UNCHECKED);
        CString text;
        text.Format("%s%02d", (LPCSTR)strChannel, c + 1);
        m_stChannel[c].SetTextStyle(kChannelText, kChannelText, 0, 0, TRUE, 9, "Arial Bold");
        m_stChannel[c].SetText(text);
        m_stChannel[c].MoveWindow(28, 9 + 23 * c, 60, 14);
        CSkinTextButton* buttons[2] = {&m_btnOn[c], &m_btnOff[c]};
        const UINT bitmaps[2] = {2136, 2137};
        const CString* texts[2] = {&strOn, &strOff};
        for (int b = 0; b < 2; ++b)
        {
            buttons[b]->SetBitmap(bitmaps[b]);
            // The view's other buttons' captions: the button's own default colours would not read on the
            // On and Off strips.
            for (int i = 0; i < 4; ++i)
                buttons[b]->m_crText[i] = SEARCH_COMMAND_TEXT[i];
            buttons[b]->SetFont(9, 0, 700, "Arial Bold");
            buttons[b]->SetText(38, *texts[b], FALSE);
            buttons[b]->MoveWindow(b == 0 ? 135 : 236, 6 + 23 * c, 100, 17);
        }
        // The state comes from the frame's mask, so a view opened again shows the earlier
        // selection.
        ShowRowState(c);
        const int nShow = c < m_nChannelCount ? SW_SHOW : SW_HIDE;
        m_chkRow[c].ShowWindow(nShow);
        m_stChannel[c].ShowWindow(nShow);
        m_btnOn[c].ShowWindow(nShow);
        m_btnOff[c].ShowWindow(nShow);
    }
    StyleSearchCommandButton(m_btnAllCheck, Resources(), 5640);
    m_btnAllCheck.MoveWindow(2, 396, 97, 22);
    StyleSearchCommandButton(m_btnClearAll, Resources(), 5641);
    m_btnClearAll.MoveWindow(103, 396, 97, 22);
}

// Bit c of the mask is row c, so row 3 is on when the mask has 8 set. Exactly one of the two
// buttons is drawn selected; without a frame it is Off.
void CChannelSelectDlg::ShowRowState(int c)
{
    const bool bOn = m_pSearchDlg != nullptr && (m_pSearchDlg->m_dwChannelMask & (1u << c)) != 0;
    m_btnOn[c].SetState(bOn ? SKIN_SELECTED : SKIN_NORMAL);
    m_btnOff[c].SetState(bOn ? SKIN_NORMAL : SKIN_SELECTED);
}

BOOL CChannelSelectDlg::IsRowChecked(int c)
{
    // A check box that has no window yet counts as unchecked.
    return m_chkRow[c].GetSafeHwnd() != nullptr && m_chkRow[c].SendMessage(BM_GETCHECK, 0, 0) == 1;
}

// A click on a checked row switches all checked rows, a click on an unchecked row only itself.
// With rows 0, 2 and 5 checked, On in row 2 sets bits 0x25; On in row 3 sets just 0x08.
void CChannelSelectDlg::SwitchRows(int c, bool bOn)
{
    if (m_nChannelCount < 1 || m_pSearchDlg == nullptr || c < 0 || c >= CHANNEL_ROWS)
        return;
    const BOOL bGroup = IsRowChecked(c);
    for (int v = 0; v < m_nChannelCount; ++v)
    {
        if (v != c && !(bGroup && IsRowChecked(v)))
            continue;
        // The frame's mask is changed at once; there is no confirming step, and closing the view
        // does not undo it.
        if (bOn)
            m_pSearchDlg->m_dwChannelMask |= 1u << v;
        else
            m_pSearchDlg->m_dwChannelMask &= ~(1u << v);
        ShowRowState(v);
    }
}

void CChannelSelectDlg::SetChannelOn(int c)
{
    SwitchRows(c, true);
}

void CChannelSelectDlg::SetChannelOff(int c)
{
    SwitchRows(c, false);
}

// Only ticks the rows in use, to form the group for the next On or Off click. The channel mask
// does not change.
void CChannelSelectDlg::OnAllCheck()
{
    for (int c = 0; c < m_nChannelCount; ++c)
        m_chkRow[c].SendMessage(BM_SETCHECK, 1, 0);
}

// Dissolves the group without switching any channel off.
void CChannelSelectDlg::OnClearAll()
{
    for (int c = 0; c < m_nChannelCount; ++c)
        m_chkRow[c].SendMessage(BM_SETCHECK, 0, 0);
}

BOOL CChannelSelectDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    // Other notifications from the same controls must not switch channels, so they go straight to
    // the base class, as do clicks on ids this view does not know.
    if (HIWORD(wParam) != BN_CLICKED)
        return CSearchViewDlg::OnCommand(wParam, lParam);
    if (id >= ID_ON && id < ID_ON + CHANNEL_ROWS)
        SetChannelOn(id - ID_ON);
    else if (id >= ID_OFF && id < ID_OFF + CHANNEL_ROWS)
        SetChannelOff(id - ID_OFF);
    else if (id == ID_ALL_CHECK)
        OnAllCheck();
    else if (id == ID_CLEAR_ALL)
        OnClearAll();
    else
        return CSearchViewDlg::OnCommand(wParam, lParam);
    return TRUE;
}
