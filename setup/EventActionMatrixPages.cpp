// The action table of one event kind: the matrix page (four outputs) and the channel page (one output).
#include "EventActionPages.h"

#include "LinkWire.h"
#include "RemoteSetupDlg.h"

namespace
{
constexpr int kCaptionWidth = 50;
constexpr int kTitleId = 810;        // matrix page
constexpr int kHeaderId = 806;       // matrix page: output headers 806..809
constexpr int kChannelHeader = 822;  // channel page
constexpr int kChannelTitle = 823;

CString TitleOf(const CSetupPage& page, int nKind)
{
    CString s;
    s.Format("[ %s - %s ]", static_cast<const char*>(page.LoadText(EVENT_STR_ACTION)),
             static_cast<const char*>(EventKindCaption(page, nKind)));
    return s;
}

// The strips of both pages: the header row and the channel rows, or the header and one row.
void DrawActionStrips(CDC* pDC, CBitmap& bmp, int nStrips)
{
    // Strip 0 lies behind the header, so channel row i sits on strip i + 1.
    for (int k = 0; k < nStrips; ++k)
        DrawEventStrip(pDC, bmp, CRect(2, 4 + CSetupPage::kRowPitch * k, 402, 23 + CSetupPage::kRowPitch * k));
}
} // namespace

// ---- CEventActionMatrixPage -------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEventActionMatrixPage, CSetupPage)
    ON_WM_ERASEBKGND()
    ON_CONTROL_RANGE(BN_CLICKED, CEventActionMatrixPage::ID_TOGGLE,
                     CEventActionMatrixPage::ID_TOGGLE + 3 * CEventActionMatrixPage::TOGGLE_GROUP_STEP + 15,
                     OnToggleClicked)
END_MESSAGE_MAP()

CEventActionMatrixPage::CEventActionMatrixPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = EVENT_BMP_BACK;
}

// Binds the toggles when the dialog loads its controls; the saving pass has nothing to do, as
// clicks write the record directly. Ids absent from the template are skipped because DDX_Control
// fails on a missing control.
void CEventActionMatrixPage::DoDataExchange(CDataExchange* pDX)
{
    CSetupPage::DoDataExchange(pDX);
    if (pDX->m_bSaveAndValidate)
        return;
    for (int g = 0; g < EVENT_RELAYS; ++g)
        for (int i = 0; i < SETUP_CHANNELS; ++i)
            if (::GetDlgItem(m_hWnd, ToggleId(g, i)) != nullptr && m_toggle[g][i].m_hWnd == nullptr)
                DDX_Control(pDX, ToggleId(g, i), m_toggle[g][i]);
}

// Shows the action bytes of kind m_nMode as a grid: one row per channel, one column per output,
// where column g stands for bit g of the channel's byte. Nothing is written to the record.
void CEventActionMatrixPage::InitControls()
{
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(EVENT_BMP_TITLE_STRIP);
    // A whole-recorder kind has a single row without a channel caption, so all captions are hidden
    // and only toggle row 0 is shown.
    const BOOL bWhole = WholeRecorderKind();
    for (int i = 0; i < SETUP_CHANNELS; ++i)
    {
        CSkinStatic& caption = Text(ID_TEXT + i);
        StyleCaption(caption, CRect(10, 32 + kRowPitch * i, 10 + kCaptionWidth, 46 + kRowPitch * i),
                     ChannelCaption(i + 1));
        ShowControl(caption, !bWhole && i < m_nChannels);
    }
    const CString strRelay = LoadText(EVENT_STR_RELAY);
    for (int g = 0; g < EVENT_RELAYS; ++g)
    {
        CString s;
        s.Format("%s%d", static_cast<const char*>(strRelay), g + 1);
        StyleCaption(Text(kHeaderId + g), CRect(88 + 82 * g, 7, 88 + 82 * g + kCaptionWidth, 21), s);
    }
    SetupRecord& rec = Rec();
    for (int g = 0; g < EVENT_RELAYS; ++g)
    {
        for (int i = 0; i < SETUP_CHANNELS; ++i)
        {
            CSkinCheckButton& toggle = m_toggle[g][i];
            StyleRowCheck(toggle, 100 + 82 * g, 29 + kRowPitch * i);
            // A byte of 5 has bits 0 and 2 set and ticks outputs 1 and 3. The pointer may be null,
            // and then the toggle is not ticked.
            const BYTE* pByte = EventActionByte(rec, m_nMode, i);
            if (toggle.m_hWnd != nullptr && pByte != nullptr && (*pByte & (1u << g)) != 0)
                toggle.SendMessage(BM_SETCHECK, BST_CHECKED, 0);
            ShowControl(toggle, bWhole ? i == 0 : i < m_nChannels);
        }
    }
    StyleCaption(Text(kTitleId), CRect(10, 400, 210, 414), TitleOf(*this, m_nMode));
    StyleEventPrev(*this);
}

BOOL CEventActionMatrixPage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    // Two strips are the header and the single row; otherwise there is one for the header and one
    // for each of the SETUP_CHANNELS rows, including rows whose controls are hidden.
    DrawActionStrips(pDC, m_bmpStrip, WholeRecorderKind() ? 2 : SETUP_CHANNELS + 1);
    return TRUE;
}

// Splits the control id into output and channel. An offset of 2 * TOGGLE_GROUP_STEP + 5 is output
// index 2, channel index 5.
void CEventActionMatrixPage::OnToggleClicked(UINT nId)
{
    const int nOffset = int(nId) - ID_TOGGLE;
    const int nChannel = nOffset % TOGGLE_GROUP_STEP;
    // The message range runs across the ids between two groups as well; those give a remainder of
    // SETUP_CHANNELS or more and are dropped.
    if (nOffset < 0 || nChannel >= SETUP_CHANNELS)
        return;
    OnToggle(nOffset / TOGGLE_GROUP_STEP, nChannel);
}

// Copies the toggle's present state into its bit instead of flipping the bit, so the record
// follows what the page shows even if a click is handled twice.
void CEventActionMatrixPage::OnToggle(int nGroup, int nChannel)
{
    if (nGroup < 0 || nGroup >= EVENT_RELAYS)
        return;
    // Only the toggles shown: channels of the recorder, or the one row of kinds 4 and 5.
    if (WholeRecorderKind() ? nChannel != 0 : nChannel >= m_nChannels)
        return;
    BYTE* pByte = EventActionByte(Rec(), m_nMode, nChannel);
    if (pByte == nullptr)
        return;
    // Only this output's bit changes. With a byte of 5 and output index 1 the mask is 2: ticking
    // gives 7, unticking gives 5 again.
    const BYTE byBit = BYTE(1u << nGroup);
    if (m_toggle[nGroup][nChannel].SendMessage(BM_GETCHECK, 0, 0) == BST_CHECKED)
        *pByte = BYTE(*pByte | byBit);
    else
        *pByte = BYTE(*pByte & ~byBit);
}

void CEventActionMatrixPage::OnBottomButton(int nId)
{
    // The third bottom button opens the event action page; no other button has an effect here. The
    // record needs no saving step, as each click has already stored its bit.
    if (nId == ID_BOTTOM + 2)
        m_pFrame->OpenEventActionPage();
}

// ---- CEventActionChannelPage ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEventActionChannelPage, CSetupPage)
    ON_WM_ERASEBKGND()
    // A quick second click on a field is one more toggle.
    ON_CONTROL_RANGE(STN_DBLCLK, CEventActionChannelPage::ID_FIELD, CEventActionChannelPage::ID_FIELD + 15,
                     OnFieldDoubleClicked)
END_MESSAGE_MAP()

CEventActionChannelPage::CEventActionChannelPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = EVENT_BMP_BACK;
}

// Off comes first because the value of bit 0 is used directly as the item index.
void CEventActionChannelPage::LoadItemTexts()
{
    m_items.Clear();
    m_items.Add(LoadText(SETUP_STR_OFF));
    m_items.Add(LoadText(SETUP_STR_ON));
}

// Shows one text field per channel, On or Off from bit 0 of the action byte. The item texts are
// loaded first because the loop looks them up.
void CEventActionChannelPage::InitControls()
{
    LoadItemTexts();
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(EVENT_BMP_TITLE_STRIP);
    const BOOL bWhole = WholeRecorderKind();
    // For a whole-recorder kind the relay caption moves to the left, which frees the space where
    // its one field stands in the same strip.
    const int xHeader = bWhole ? 25 : 190;
    StyleCaption(Text(kChannelHeader), CRect(xHeader, 7, xHeader + kCaptionWidth, 21), LoadText(EVENT_STR_RELAY));
    SetupRecord& rec = Rec();
    for (int i = 0; i < SETUP_CHANNELS; ++i)
    {
        CSkinStatic& caption = Text(ID_TEXT + i);
        StyleCaption(caption, CRect(10, 32 + kRowPitch * i, 10 + kCaptionWidth, 46 + kRowPitch * i),
                     ChannelCaption(i + 1));
        ShowControl(caption, !bWhole && i < m_nChannels);

        CSkinStatic& field = Text(ID_FIELD + i);
        // In the whole-recorder case every field gets the same rectangle; that works because only
        // field 0 is shown.
        const CRect rc = bWhole ? CRect(210, 9, 210 + kCaptionWidth, 23)
                                : CRect(190, 32 + kRowPitch * i, 190 + kCaptionWidth, 46 + kRowPitch * i);
        StyleCaption(field, rc, CString());
        const BYTE* pByte = EventActionByte(rec, m_nMode, i);
        // Only bit 0 counts: a byte of 6 shows as Off, and so does a missing byte.
        SetFieldText(field, m_items.At(pByte != nullptr && (*pByte & 1u) != 0 ? 1 : 0));
        ShowControl(field, bWhole ? i == 0 : i < m_nChannels);
    }
    StyleCaption(Text(kChannelTitle), CRect(10, 400, 210, 414), TitleOf(*this, m_nMode));
    StyleEventPrev(*this);
}

BOOL CEventActionChannelPage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    // One strip is enough for a whole-recorder kind, since header and field share the top row.
    DrawActionStrips(pDC, m_bmpStrip, WholeRecorderKind() ? 1 : SETUP_CHANNELS + 1);
    return TRUE;
}

// Turns a field id into a channel index; clicks on captions or the title fall outside the range
// and are ignored.
void CEventActionChannelPage::OnTextClick(int nId)
{
    const int nIndex = nId - ID_FIELD;
    if (nIndex >= 0 && nIndex < SETUP_CHANNELS)
        OnChannelField(nIndex);
}

// Windows reports the second of two quick clicks as STN_DBLCLK instead of STN_CLICKED. Passing it
// on makes two quick clicks flip the field twice, back to where it began.
void CEventActionChannelPage::OnFieldDoubleClicked(UINT nId)
{
    OnTextClick(int(nId));
}

// Flips the output of one channel in the record, then shows the new state. The first check repeats
// the visibility rule of InitControls, so a hidden field cannot change the record.
void CEventActionChannelPage::OnChannelField(int nIndex)
{
    if (WholeRecorderKind() ? nIndex != 0 : nIndex >= m_nChannels)
        return; // not a field the page shows
    // The pointer leads into the record, so the flip below is stored at once.
    BYTE* pByte = EventActionByte(Rec(), m_nMode, nIndex);
    if (pByte == nullptr)
        return;
    CSkinStatic& field = Text(ID_FIELD + nIndex);
    DebugTrace("m_nMode : %d\n", m_nMode);
    *pByte = BYTE(*pByte ^ 1u);
    // The text is taken from the byte after the flip, which changes bit 0 alone: 6 becomes 7 and
    // shows On, 7 becomes 6 and shows Off. The other bits keep their values.
    SetFieldText(field, m_items.At((*pByte & 1u) != 0 ? 1 : 0));
}

void CEventActionChannelPage::OnBottomButton(int nId)
{
    // Leads back to the same page as the matrix page's button; other bottom buttons are ignored.
    if (nId == ID_BOTTOM + 2)
        m_pFrame->OpenEventActionPage();
}
