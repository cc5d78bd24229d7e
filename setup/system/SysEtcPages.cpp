// The auto delete, smart, ETC and sensor ETC pages.
#include "SysEtcPages.h"

#include "DvrConnection.h"
#include "RemoteSetupDlg.h"
#include "SkinPaint.h"

#include <algorithm>

namespace
{
// Shows and edits four small groups of settings, each on its own page, and writes every accepted
// change into the setup record at once. InitControls builds the controls from the record; slider
// drags, On/Off buttons and popup answers bring changes back through clamps or range checks.
// Opening a page leaves the stored values alone, even those it cannot show exactly. The sensor ETC
// page serves two tabs from the same four text fields, so m_nTab decides which setting an answer
// belongs to.
constexpr UINT kBmpAutoDeleteBack = 1723;
constexpr UINT kBmpOptionBack = 1751;
constexpr UINT kBmpRowStrip = 2360;
constexpr UINT kBmpRowFrame[3] = {2573, 2574, 2575}; // left end, middle, right end
constexpr UINT kBmpSmartSlider = 1697;
constexpr UINT kBmpSmartSliderActive = 1698;
constexpr UINT kBmpWideTab[2] = {2250, 2251};

constexpr UINT kStrNone = 5243;
constexpr UINT kStrDays = 5342;
constexpr UINT kStrMinutes = 5351;
constexpr UINT kStrSmartRows[3] = {5837, 5870, 5391};
constexpr UINT kStrSmartUnit = 5871;
constexpr UINT kStrEtcValue = 6229;
constexpr UINT kStrEtcSwitch = 5835;
constexpr UINT kStrMode = 5492;
constexpr UINT kStrDwell = 6052;
constexpr UINT kStrSensor = 5489;
// The index is the stored timer mode. Entry 1 is the same string as kStrDwell, so in mode 1 the
// second row's caption repeats the name of the mode.
constexpr UINT kStrTimerModes[3] = {6131, 6052, 6132};
constexpr UINT kStrTabs[2] = {6167, 6168};
constexpr UINT kStrPrev = 5583;

// These limits are narrower than the 0..99 that the popup offers; OnNumberResult clamps the answer
// to them.
constexpr int kEtcMin = 1;
constexpr int kEtcMax = 60;
constexpr int kTimerMin = 1;
constexpr int kTimerMax = 999;

// The CBitmap keeps ownership of the handle, which is null while no bitmap is loaded.
HBITMAP Handle(CBitmap& bmp)
{
    return static_cast<HBITMAP>(bmp.GetSafeHandle());
}

// A field without the hover mark (display-only look of the sensor ETC page).
void StylePlainField(CSkinStatic& field, const CRect& rc)
{
    // A control without a window is left alone, as the calls below work on an existing one.
    if (field.m_hWnd == nullptr)
        return;
    field.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
    field.SetValueStyle(SETUP_VALUE_COLOR, 0);
    field.MoveWindow(rc.left, rc.top, rc.Width(), rc.Height());
}
} // namespace

// ---- auto delete ----------------------------------------------------------------------------------------

CSysAutoDeletePage::CSysAutoDeletePage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpAutoDeleteBack;
}

CString CSysAutoDeletePage::DaysText(int nDays) const
{
    // 0 has a text of its own instead of a number with the unit.
    if (nDays <= 0)
        return LoadText(kStrNone);
    CString s;
    s.Format("%d %s", nDays, LoadText(kStrDays));
    return s;
}

void CSysAutoDeletePage::InitControls()
{
    StyleRowSlider(0, CRect(103, 10, 293, 19), SETUP_BMP_SLIDER_ACTIVE, 0, 99);
    StyleCaption(Text(ID_TEXT), CRect(315, 8, 387, 22), CString(), SETUP_VALUE_COLOR);
    Text(ID_TEXT).SetBitmap(0, SETUP_BMP_VALUE_FIELD);
    Text(ID_TEXT).MoveWindow(315, 8, 72, 14);
    // A stored count above 99 shows the slider's end and stays in the record until the slider is moved.
    Slider(0).SetPos(Rec().m_byAutoDeleteDays);
    // Takes the position back from the slider instead of the record, so that text and slider agree
    // when the stored count lies beyond the range.
    SetFieldText(Text(ID_TEXT), DaysText(Slider(0).GetPos()));
}

void CSysAutoDeletePage::OnSliderDrag(int nRow, int nPos)
{
    if (nRow != 0)
        return;
    // The clamp also keeps the count within a byte, so the cast below loses nothing.
    const int nDays = std::clamp(nPos, 0, 99);
    SetFieldText(Text(ID_TEXT), DaysText(nDays));
    Rec().m_byAutoDeleteDays = BYTE(nDays);
}

// ---- smart ----------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSysSmartPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSysSmartPage::CSysSmartPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpOptionBack;
}

CString CSysSmartPage::ValueText(int nValue) const
{
    if (nValue <= 0)
        return LoadText(kStrNone);
    CString s;
    // At least two digits, so 7 reads as "07" before the unit.
    s.Format("%02d %s", nValue, LoadText(kStrSmartUnit));
    return s;
}

BYTE& CSysSmartPage::SwitchByte(int nRow) const
{
    // Byte 1, between the two switches, holds the slider's value, which is why the second switch
    // is byte 2. The result refers to the record itself, so assigning to it stores the value.
    return Rec().m_bySmart[nRow == 0 ? 0 : 2];
}

void CSysSmartPage::InitControls()
{
    // A CBitmap must be empty before it loads another bitmap, so a repeated call frees the earlier
    // one first.
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(kBmpRowStrip);
    for (int k = 0; k < 3; ++k)
        StyleCaption(Text(ID_TEXT + k), CRect(8, 9 + 23 * k, 132, 23 + 23 * k), LoadText(kStrSmartRows[k]));
    for (int r = 0; r < 2; ++r)
    {
        // The switches stand on the first and third lines. The slider has the line between them,
        // whose caption starts at 9 + 23 = 32.
        const int y = r == 0 ? 6 : 52;
        StyleTextButton(RowOn(r), SETUP_BMP_ON, CRect(160, y, 260, y + 17), LoadText(SETUP_STR_ON), 38, FALSE,
                        SETUP_BUTTON_COLORS);
        StyleTextButton(RowOff(r), SETUP_BMP_OFF, CRect(261, y, 361, y + 17), LoadText(SETUP_STR_OFF), 38, FALSE,
                        SETUP_BUTTON_COLORS);
        // Only a stored 1 counts as On. Any other value shows as Off and stays in the record until
        // a button is pressed.
        SetPairState(r, SwitchByte(r) == 1);
    }
    StyleRowSlider(0, CRect(160, 33, 310, 42), kBmpSmartSliderActive, 0, 99);
    Slider(0).SetChannelBitmaps(kBmpSmartSlider, kBmpSmartSliderActive, FALSE, 0);
    Slider(0).MoveWindow(160, 33, 150, 9);
    CSkinStatic& value = Text(ID_TEXT + 3);
    StyleCaption(value, CRect(335, 31, 387, 45), CString(), SETUP_VALUE_COLOR);
    value.SetBitmap(0, SETUP_BMP_VALUE_FIELD);
    value.MoveWindow(335, 31, 52, 14);
    Slider(0).SetPos(Rec().m_bySmart[1]);
    SetFieldText(value, ValueText(Slider(0).GetPos()));
}

BOOL CSysSmartPage::OnEraseBkgnd(CDC* pDC)
{
    // The base paints first, otherwise it would cover the strips. They start at 5, 28 and 51, in
    // the same steps of 23 as the captions, and the TRUE returned tells Windows that the
    // background is done.
    CSetupPage::OnEraseBkgnd(pDC);
    for (int k = 0; k < 3; ++k)
        DrawBitmap(pDC, Handle(m_bmpStrip), CRect(2, 5 + 23 * k, 402, 24 + 23 * k), TRUE, 0);
    return TRUE;
}

void CSysSmartPage::SetSwitch(int nRow, BYTE byValue)
{
    // Has to come before SwitchByte, which takes every row other than 0 as the second switch.
    if (nRow < 0 || nRow > 1)
        return;
    SetPairState(nRow, byValue == 1);
    SwitchByte(nRow) = byValue;
}

void CSysSmartPage::OnRowOn(int nRow)
{
    SetSwitch(nRow, 1);
}

void CSysSmartPage::OnRowOff(int nRow)
{
    SetSwitch(nRow, 0);
}

void CSysSmartPage::OnSliderDrag(int nRow, int nPos)
{
    if (nRow != 0)
        return;
    const int nValue = std::clamp(nPos, 0, 99);
    Rec().m_bySmart[1] = BYTE(nValue);
    SetFieldText(Text(ID_TEXT + 3), ValueText(nValue));
}

// ---- ETC ------------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSysEtcPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSysEtcPage::CSysEtcPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpOptionBack;
    m_bClosePopupsOnClick = TRUE;
}

CString CSysEtcPage::ValueText(int nValue) const
{
    CString s;
    // The clamp is for the text only: a stored 0 reads as 1 here and remains 0 in the record.
    s.Format("%d %s", std::clamp(nValue, kEtcMin, kEtcMax), LoadText(kStrMinutes));
    return s;
}

void CSysEtcPage::InitControls()
{
    for (int i = 0; i < 3; ++i)
    {
        m_bmpFrame[i].DeleteObject();
        m_bmpFrame[i].LoadBitmap(kBmpRowFrame[i]);
    }
    m_switchItems.Clear();
    m_switchItems.Add(LoadText(SETUP_STR_OFF));
    m_switchItems.Add(LoadText(SETUP_STR_ON));
    StyleCaption(Text(790), CRect(6, 9, 111, 23), LoadText(kStrEtcValue));
    StyleCaption(Text(792), CRect(6, 32, 111, 46), LoadText(kStrEtcSwitch));
    StyleValueField(Text(791), CRect(190, 8, 400, 22));
    StyleValueField(Text(793), CRect(190, 31, 400, 45));
    // The stored value is shown held to 1..60; the record keeps it as it is.
    const DWORD dwValue = Rec().m_dwEtcValue;
    // Limited while the value is still unsigned. Cast directly, 4294967295 would become -1 and
    // show as 1 instead of 60.
    SetFieldText(Text(791), ValueText(int(std::min<DWORD>(dwValue, kEtcMax))));
    const BYTE bySwitch = Rec().m_byEtcSwitch;
    // A value without an item shows as Off, and the record is not changed by that.
    SetFieldText(Text(793), m_switchItems.At(bySwitch > 1 ? 0 : bySwitch));
}

BOOL CSysEtcPage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    for (int k = 0; k < 2; ++k)
    {
        const int t = 5 + 23 * k;
        const int b = t + 19;
        // Each row has two frames, one behind the caption and one behind the value. The ends are 4
        // pixels wide and the middle piece covers the rest: for the first frame 2 to 6, 6 to 110
        // and 110 to 114.
        for (auto [left, right] : {std::pair{2, 114}, std::pair{118, 402}})
        {
            DrawBitmap(pDC, Handle(m_bmpFrame[0]), CRect(left, t, left + 4, b), FALSE, 0);
            DrawBitmap(pDC, Handle(m_bmpFrame[1]), CRect(left + 4, t, right - 4, b), TRUE, 0);
            DrawBitmap(pDC, Handle(m_bmpFrame[2]), CRect(right - 4, t, right, b), FALSE, 0);
        }
    }
    return TRUE;
}

void CSysEtcPage::OnTextClick(int nId)
{
    if (nId == 791)
    {
        // The popup opens with the stored value as it is (a stored 0 opens as 0).
        const DWORD dwValue = Rec().m_dwEtcValue;
        // A stored value above 99 opens as 99, the top of the popup's range.
        OpenNumberFor(Text(791), kCodeValue, int(std::min<DWORD>(dwValue, 99)), 0, 99, 100);
    }
    else if (nId == 793)
    {
        OpenListFor(Text(793), kCodeSwitch, m_switchItems.Items(), 160);
    }
}

void CSysEtcPage::OnNumberResult(int nCode, int nValue)
{
    if (nCode != kCodeValue)
        return;
    // The popup can return values the setting does not take: 0 is stored as 1, and 75 as 60.
    const DWORD dwValue = DWORD(std::clamp(nValue, kEtcMin, kEtcMax));
    // Compared after the clamp, so an answer that comes to the stored value leaves field and
    // record untouched. Confirming a stored 0 does change the record, because the clamped 1
    // differs from it.
    if (dwValue == Rec().m_dwEtcValue)
        return;
    SetFieldText(Text(791), ValueText(int(dwValue)));
    Rec().m_dwEtcValue = dwValue;
}

void CSysEtcPage::OnListResult(int nCode, int nIndex)
{
    if (nCode != kCodeSwitch || nIndex < 0 || nIndex >= m_switchItems.Count())
        return;
    // Compared with the raw byte, not with the item shown. A stored 5 appears as Off, and choosing
    // Off then still writes 0.
    if (nIndex == Rec().m_byEtcSwitch)
        return;
    SetFieldText(Text(793), m_switchItems.At(nIndex));
    Rec().m_byEtcSwitch = BYTE(nIndex);
}

// ---- sensor ETC -----------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSysSensorEtcPage, CSetupPage)
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CSysSensorEtcPage::CSysSensorEtcPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpOptionBack;
}

int CSysSensorEtcPage::InputCount() const
{
    CDvrConnection* pConn = Connection();
    // Relay type 2 means 4 inputs; any other type, or no connection, falls back to the channel
    // count. The result sets both the length of the list in OnTextClick and the highest index
    // OnListResult accepts, so the two agree.
    if (pConn != nullptr && pConn->m_nRelayType == 2)
        return 4;
    return m_nChannels;
}

CString CSysSensorEtcPage::TimerText(DWORD dwSeconds) const
{
    CString s;
    s.Format("%u %s", unsigned(dwSeconds), LoadText(SETUP_STR_SECONDS));
    return s;
}

void CSysSensorEtcPage::InitControls()
{
    m_bmpStrip.DeleteObject();
    m_bmpStrip.LoadBitmap(kBmpRowStrip);
    // The tables are emptied before they are filled, because a repeated call would otherwise
    // double the items and OnListResult would accept indexes past the real modes.
    m_tabNames.Clear();
    m_timerModes.Clear();
    m_keyModes.Clear();
    for (UINT id : kStrTabs)
        m_tabNames.Add(LoadText(id));
    for (UINT id : kStrTimerModes)
        m_timerModes.Add(LoadText(id));
    m_keyModes.Add(LoadText(SETUP_STR_OFF));
    m_keyModes.Add(LoadText(SETUP_STR_ON));

    for (int t = 0; t < 2; ++t)
        StyleTextButton(Tab(t), kBmpWideTab[t], CRect(2 + 200 * t, 0, 202 + 200 * t, 24), m_tabNames.At(t), 0, TRUE,
                        SETUP_TAB_COLORS);
    StyleCaption(Text(790), CRect(8, 34, 180, 48), CString());
    StyleCaption(Text(792), CRect(8, 57, 180, 71), CString());
    StylePlainField(Text(791), CRect(190, 33, 390, 47));
    StylePlainField(Text(793), CRect(190, 56, 390, 70));
    StyleBottomButton(ID_PREV, 304, 396, kStrPrev);
    // Copies both values before an edit on this page can change them. OnListResult puts them back
    // when a mode other than 1 is chosen; a copy taken later could hold an edited value.
    m_dwSavedTimer = Rec().m_dwAlarmTimer;
    m_bySavedInput = Rec().m_byKeySwitchInput;
}

void CSysSensorEtcPage::OnPageOpened()
{
    ShowTab(0);
}

BOOL CSysSensorEtcPage::ModeIsOne() const
{
    // Answers for the tab now shown, so m_nTab must be set first. Either setting uses its second
    // value in mode 1 only, and the second strip, the second row and clicks on its field all
    // follow this result.
    return (m_nTab == 0 ? Rec().m_byAlarmTimerMode : Rec().m_byKeySwitchMode) == 1;
}

BOOL CSysSensorEtcPage::OnEraseBkgnd(CDC* pDC)
{
    CSetupPage::OnEraseBkgnd(pDC);
    DrawBitmap(pDC, Handle(m_bmpStrip), CRect(2, 30, 402, 49), TRUE, 0);
    // The second strip comes and goes with the second row, which is why changes of mode or tab end
    // in Invalidate.
    if (ModeIsOne())
        DrawBitmap(pDC, Handle(m_bmpStrip), CRect(2, 53, 402, 72), TRUE, 0);
    return TRUE;
}

void CSysSensorEtcPage::ShowSecondRow()
{
    const BOOL bShow = ModeIsOne();
    // The texts are renewed only when the row is about to appear. An input is stored from 0 and
    // shown from 1, so a stored 3 reads as "4".
    if (bShow)
    {
        SetFieldText(Text(792), LoadText(m_nTab == 0 ? kStrDwell : kStrSensor));
        CString s;
        if (m_nTab == 0)
            s = TimerText(Rec().m_dwAlarmTimer);
        else
            s.Format("%d", int(Rec().m_byKeySwitchInput) + 1);
        SetFieldText(Text(793), s);
    }
    ShowControl(Text(792), bShow);
    ShowControl(Text(793), bShow);
}

void CSysSensorEtcPage::ShowTab(int nTab)
{
    // An open popup must not outlive its tab. Both mode lists use field 791 and code 0, and
    // OnListResult tells them apart by m_nTab alone, so a late answer would go to the wrong
    // setting.
    if (m_pFrame)
        m_pFrame->ClosePopups();
    // All four fields are hidden while their texts change. The first row returns below, the second
    // only if ShowSecondRow finds mode 1.
    for (int id = 790; id <= 793; ++id)
        ShowControl(Text(id), FALSE);
    m_nTab = std::clamp(nTab, 0, 1);
    for (int t = 0; t < 2; ++t)
        Tab(t).SetState(t == m_nTab ? SKIN_SELECTED : SKIN_NORMAL);
    if (m_nTab == 0)
    {
        const BYTE byMode = Rec().m_byAlarmTimerMode;
        SetFieldText(Text(790), LoadText(kStrMode));
        // A mode above 2 has no item, so it shows as the first one without being rewritten.
        SetFieldText(Text(791), m_timerModes.At(byMode <= 2 ? byMode : 0));
    }
    else
    {
        SetFieldText(Text(790), m_tabNames.At(1));
        // A mode above 1 has no item: it shows as Off (as the timer mode does) and stays until chosen.
        const BYTE byMode = Rec().m_byKeySwitchMode;
        SetFieldText(Text(791), m_keyModes.At(byMode <= 1 ? byMode : 0));
    }
    ShowControl(Text(790), TRUE);
    ShowControl(Text(791), TRUE);
    ShowSecondRow();
    Invalidate();
}

void CSysSensorEtcPage::OnTextClick(int nId)
{
    if (nId == 791)
    {
        if (m_nTab == 0)
            OpenListFor(Text(791), 0, m_timerModes.Items(), 200);
        else
            OpenListFor(Text(791), 0, m_keyModes.Items(), 120);
    }
    else if (nId == 793 && ModeIsOne())
    {
        if (m_nTab == 0)
        {
            const DWORD dwTimer = Rec().m_dwAlarmTimer;
            // Cut to the upper limit while unsigned, so that the cast cannot turn a very large
            // stored value negative.
            OpenNumberFor(Text(793), 0, int(std::min<DWORD>(dwTimer, kTimerMax)), kTimerMin, kTimerMax, 100);
        }
        else
        {
            std::vector<CString> inputs;
            for (int i = 1; i <= InputCount(); ++i)
            {
                CString s;
                s.Format("%d", i);
                inputs.push_back(s);
            }
            // Code 1 keeps this answer apart from that of the mode list, which has code 0 on the
            // same tab.
            OpenListFor(Text(793), 1, inputs, 100);
        }
    }
}

void CSysSensorEtcPage::OnListResult(int nCode, int nIndex)
{
    SetupRecord& r = Rec();
    if (m_nTab == 1 && nCode == 0 && nIndex >= 0 && nIndex < m_keyModes.Count())
    {
        SetFieldText(Text(791), m_keyModes.At(nIndex));
        r.m_byKeySwitchMode = BYTE(nIndex);
        // Leaving mode 1 gives up an input chosen on this page and returns to the one the record
        // held when the controls were built.
        if (nIndex != 1)
            r.m_byKeySwitchInput = m_bySavedInput;
        ShowSecondRow();
    }
    else if (m_nTab == 1 && nCode == 1 && nIndex >= 0 && nIndex < InputCount())
    {
        CString s;
        s.Format("%d", nIndex + 1);
        SetFieldText(Text(793), s);
        r.m_byKeySwitchInput = BYTE(nIndex);
    }
    else if (m_nTab == 0 && nCode == 0 && nIndex >= 0 && nIndex < m_timerModes.Count())
    {
        SetFieldText(Text(791), m_timerModes.At(nIndex));
        r.m_byAlarmTimerMode = BYTE(nIndex);
        // The timer is put back in the same way. If it was 10 at the start and became 30 in mode
        // 1, choosing mode 0 or 2 stores 10 again, and a return to mode 1 shows 10.
        if (nIndex != 1)
            r.m_dwAlarmTimer = m_dwSavedTimer;
        ShowSecondRow();
    }
    else
    {
        // An answer that matches neither the current tab nor its lists changes nothing, so no
        // repaint is needed.
        return;
    }
    Invalidate();
}

void CSysSensorEtcPage::OnNumberResult(int nCode, int nValue)
{
    // A number outside 1..999 is dropped rather than clamped as on the ETC page. The tab is
    // checked too, as only the first one has a number to enter.
    if (m_nTab != 0 || nCode != 0 || nValue < kTimerMin || nValue > kTimerMax)
        return;
    Rec().m_dwAlarmTimer = DWORD(nValue);
    SetFieldText(Text(793), TimerText(DWORD(nValue)));
}

void CSysSensorEtcPage::OnBottomButton(int nId)
{
    // Must remain the last step here, since the page is closed by this call and its members should
    // not be used afterwards.
    if (nId == ID_PREV && m_pFrame)
        m_pFrame->OpenRecAlarmPage(0); // closes this page
}
