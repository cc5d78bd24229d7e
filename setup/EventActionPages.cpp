// The event action page and its durations / modes sub-page.
#include "EventActionPages.h"

#include "RemoteSetupDlg.h"

namespace
{
// Shows the action rows of the Event menu and edits the relay outputs in the setup record. A click
// on a value field arrives in OnTextClick, which opens either another page or a list popup. The
// popup's choice comes back through OnListResult with the code it was opened with, is checked, and
// goes straight into the record and the field. The durations and modes page serves two tables with
// one set of controls, so m_nMode must be set before the controls are filled, as its Create does.
// The relay type read in InitControls decides how many outputs both pages offer.
constexpr int kActionRows = 9;
constexpr int kRowDurations = 6;
constexpr int kRowOutput = 7;
constexpr int kRowModes = 8;
constexpr int kOutputField = CSetupPage::ID_TEXT + 2 * kRowOutput + 1; // 805
} // namespace

// ---- CEventActionPage -------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEventActionPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CEventActionPage::CEventActionPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = EVENT_BMP_BACK;
}

// An item's position is the value stored in m_byEventRelay: 0 is off, 1 to 4 are the relays.
// Reordering the items would change what stored records mean.
void CEventActionPage::LoadItemTexts()
{
    m_outputs.Clear();
    m_outputs.Add(LoadText(SETUP_STR_OFF));
    for (int o = 1; o <= EVENT_RELAYS; ++o)
    {
        CString s;
        s.Format("%s %d", LoadText(EVENT_STR_RELAY), o);
        m_outputs.Add(s);
    }
    m_oneOutput.Clear();
    m_oneOutput.Add(LoadText(SETUP_STR_OFF));
    m_oneOutput.Add(LoadText(SETUP_STR_ON));
}

// With one output every non-zero value reads as On, so a stored 3 shows On. With four outputs 3
// shows relay 3, and 7 shows a blank.
CString CEventActionPage::OutputText(int nValue) const
{
    if (OneOutput())
        return m_oneOutput.At(nValue == 0 ? 0 : 1);
    return EventItemText(m_outputs, nValue);
}

void CEventActionPage::InitControls()
{
    // Must come before the rows are filled, because OutputText picks its item list by the relay
    // type.
    m_nRelayType = EventRelayType(*this);
    LoadItemTexts();
    // LoadBitmap needs an empty CBitmap, so a handle left from an earlier initialisation is
    // released first.
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(EVENT_BMP_ROW_STRIP);
    for (int r = 0; r < kActionRows; ++r)
    {
        CString strCaption;
        if (r < EVENT_KINDS)
            strCaption = EventKindCaption(*this, r);
        else
            strCaption = LoadText(r == kRowDurations ? EVENT_STR_DURATION
                                  : r == kRowOutput  ? EVENT_STR_EVENT_RELAY
                                                     : EVENT_STR_RELAY_MODE);
        StyleCaption(Text(ID_TEXT + 2 * r), CRect(14, 9 + kRowPitch * r, 144, 23 + kRowPitch * r), strCaption);
        CSkinStatic& field = Text(ID_TEXT + 2 * r + 1);
        StyleValueField(field, CRect(225, 8 + kRowPitch * r, 325, 22 + kRowPitch * r));
        SetFieldText(field, r == kRowOutput ? OutputText(Rec().m_byEventRelay) : LoadText(EVENT_STR_SET));
    }
}

BOOL CEventActionPage::OnEraseBkgnd(CDC* pDC)
{
    // The base goes first; the strips are drawn over its background and would be covered in the
    // other order.
    CSetupPage::OnEraseBkgnd(pDC);
    for (int r = 0; r < kActionRows; ++r)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 5 + kRowPitch * r, 402, 24 + kRowPitch * r));
    return TRUE;
}

void CEventActionPage::OnTextClick(int nId)
{
    // Value fields sit at odd offsets: id 805 gives 15, hence row 7, the output row, while 804
    // gives 14 and is its caption. Id 809 would give row 9 and is refused.
    const int nOffset = nId - ID_TEXT;
    if (nOffset < 0 || nOffset % 2 == 0 || nOffset / 2 >= kActionRows)
        return; // a caption
    const int nRow = nOffset / 2;
    if (nRow == kRowOutput)
        OnOutputField();
    else
        OnActionRow(nRow);
}

void CEventActionPage::OnActionRow(int nRow)
{
    if (nRow < EVENT_KINDS)
    {
        // One output needs a single on/off choice per channel; several need a grid of outputs by
        // channels.
        if (OneOutput())
            m_pFrame->OpenEventActionChannelPage(nRow);
        else
            m_pFrame->OpenEventActionMatrixPage(nRow);
    }
    else if (nRow == kRowDurations)
        m_pFrame->OpenEventActionEtcPage(CEventActionEtcPage::MODE_DURATION);
    else if (nRow == kRowModes)
        m_pFrame->OpenEventActionEtcPage(CEventActionEtcPage::MODE_RELAY_MODE);
}

void CEventActionPage::OnOutputField()
{
    OpenListFor(Text(kOutputField), CODE_OUTPUT, OutputItems().Items(), 160);
}

void CEventActionPage::OnListResult(int nCode, int nIndex)
{
    // The upper bound follows the relay type: two items with one output, five with four.
    if (nCode != CODE_OUTPUT || nIndex < 0 || nIndex >= OutputItems().Count())
        return;
    Rec().m_byEventRelay = BYTE(nIndex);
    SetFieldText(Text(kOutputField), OutputText(nIndex));
}

// ---- CEventActionEtcPage ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CEventActionEtcPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CEventActionEtcPage::CEventActionEtcPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = EVENT_BMP_BACK;
}

// Durations keep the order of kEventDurationSeconds, so that DurationFromIndex can turn a chosen
// row back into seconds. Modes are stored by position: 0 schedule, 1 off, 2 on.
void CEventActionEtcPage::LoadItemTexts()
{
    const CString strUnit = LoadText(SETUP_STR_SECONDS);
    m_durations.Clear();
    for (int seconds : kEventDurationSeconds)
    {
        CString s;
        s.Format("%d %s", seconds, static_cast<const char*>(strUnit));
        m_durations.Add(s);
    }
    m_modes.Clear();
    m_modes.Add(LoadText(EVENT_STR_SCHEDULE));
    m_modes.Add(LoadText(SETUP_STR_OFF));
    m_modes.Add(LoadText(SETUP_STR_ON));
}

// nOutput counts from 0. A duration is printed from the stored byte, not looked up, so a value
// missing from the list, such as 7, still shows as 7 with its unit. A mode of 3 or more shows a
// blank.
CString CEventActionEtcPage::ValueText(int nOutput) const
{
    const SetupRecord& rec = Rec();
    if (m_nMode == MODE_DURATION)
    {
        CString s;
        s.Format("%d %s", int(rec.m_byRelayDuration[nOutput]), static_cast<const char*>(LoadText(SETUP_STR_SECONDS)));
        return s;
    }
    return EventItemText(m_modes, rec.m_byRelayMode[nOutput]);
}

void CEventActionEtcPage::InitControls()
{
    // OutputCount depends on this value, and the captions and visibility below depend on
    // OutputCount.
    m_nRelayType = EventRelayType(*this);
    LoadItemTexts();
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(EVENT_BMP_ROW_STRIP);
    m_bmpTitle.DeleteObject();
    m_bmpTitle.LoadBitmap(EVENT_BMP_TITLE_STRIP);

    CString strTitle;
    strTitle.Format("%s - %s", static_cast<const char*>(LoadText(EVENT_STR_ACTION)),
                    static_cast<const char*>(LoadText(m_nMode == MODE_DURATION ? EVENT_STR_DURATION : EVENT_STR_RELAY_MODE)));
    StyleCaption(Text(ID_TEXT), CRect(100, 5, 300, 19), strTitle);
    const BOOL bOne = OutputCount() == 1;
    // All four pairs are set up even with one output, so that the surplus ones are explicitly
    // hidden. Output 2 (k = 1) uses caption 793 and field 794.
    for (int k = 0; k < EVENT_RELAYS; ++k)
    {
        CString strCaption;
        if (bOne)
            strCaption = LoadText(EVENT_STR_RELAY);
        else
            strCaption.Format("%s%d", static_cast<const char*>(LoadText(EVENT_STR_RELAY)), k + 1);
        CSkinStatic& caption = Text(ID_TEXT + 1 + 2 * k);
        CSkinStatic& field = Text(ID_TEXT + 2 + 2 * k);
        StyleCaption(caption, CRect(25, 34 + kRowPitch * k, 75, 48 + kRowPitch * k), strCaption);
        StyleValueField(field, CRect(235, 33 + kRowPitch * k, 375, 47 + kRowPitch * k));
        SetFieldText(field, ValueText(k));
        ShowControl(caption, k < OutputCount());
        ShowControl(field, k < OutputCount());
    }
    StyleEventPrev(*this);
}

BOOL CEventActionEtcPage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    DrawEventStrip(pDC, m_bmpTitle, CRect(2, 2, 402, 21));
    for (int k = 0; k < OutputCount(); ++k)
        DrawEventStrip(pDC, m_bmpStrip, CRect(2, 30 + kRowPitch * k, 402, 49 + kRowPitch * k));
    return TRUE;
}

void CEventActionEtcPage::OnTextClick(int nId)
{
    const int nOffset = nId - ID_TEXT; // fields 792, 794, 796, 798: codes 3, 5, 7, 9
    // A click on field 794 has offset 4 and becomes code 5; OnValueField turns that into output 2
    // and back into field 794.
    if (nOffset >= 2 && nOffset <= 2 * EVENT_RELAYS && nOffset % 2 == 0)
        OnValueField(nOffset + 1);
}

void CEventActionEtcPage::OnValueField(int nCode)
{
    const int nOutput = nCode / 2; // 1..4
    // Counts from 1 here, unlike the record arrays; outputs the recorder lacks open no list.
    if (nOutput < 1 || nOutput > OutputCount())
        return;
    const CSetupItems& items = m_nMode == MODE_DURATION ? m_durations : m_modes;
    OpenListFor(Text(ID_TEXT + 1 + nCode - 2), nCode, items.Items(), 140);
}

void CEventActionEtcPage::OnListResult(int nCode, int nIndex)
{
    // Takes the odd codes that OnTextClick hands out. Code 5 gives k = 1, the zero-based index of
    // output 2.
    if (nCode < 3 || nCode > 9 || nCode % 2 == 0)
        return;
    const int k = nCode / 2 - 1;
    if (k >= OutputCount())
        return;
    SetupRecord& rec = Rec();
    if (m_nMode == MODE_DURATION)
    {
        if (nIndex < 0 || nIndex >= m_durations.Count())
            return;
        // The list row is not the stored value here: row 2 is stored as 30 seconds. The longest
        // entry, 240, still fits the byte.
        rec.m_byRelayDuration[k] = BYTE(DurationFromIndex(nIndex));
        SetFieldText(Text(ID_TEXT + 2 + 2 * k), m_durations.At(nIndex));
    }
    else
    {
        if (nIndex < 0 || nIndex >= m_modes.Count())
            return;
        // A mode, unlike a duration, is stored as its row number.
        rec.m_byRelayMode[k] = BYTE(nIndex);
        SetFieldText(Text(ID_TEXT + 2 + 2 * k), m_modes.At(nIndex));
    }
}

void CEventActionEtcPage::OnBottomButton(int nId)
{
    if (nId == ID_BOTTOM + 2)
        m_pFrame->OpenEventActionPage();
}
