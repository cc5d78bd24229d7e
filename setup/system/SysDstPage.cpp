// The DST page.
#include "SysDstPage.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "RemoteSetupDlg.h"

#include <algorithm>

namespace
{
// Edits the daylight-saving settings directly in the setup record. InitControls fills the name
// tables and places the controls, and OnPageOpened relies on both to show the stored mode; the
// rule fields appear in mode 1 only. A click opens a popup under a numeric code, and its answer
// returns with that code to OnListResult or OnTimeResult, which store the bytes and renew the
// text. The rule is kept both as week and weekday and as a day, so an edit of one form
// recalculates the other for CurrentYear.
constexpr UINT kBmpBack = 1688;
// The caption arrays go together by index: control id, string id and top edge. LayOut walks them
// with one counter, so a new caption needs an entry in each.
constexpr int kCaptions[5] = {790, 791, 792, 793, 794};
constexpr UINT kCaptionText[5] = {5491, 5492, 5420, 5421, 5493};
// Each caption stands level with the first field of the row it names (a pixel below the field's top): the
// mode, the two rule-kind buttons, the start date, the end date and the offset. The start and end times
// take the lines below their dates without a caption of their own.
constexpr int kCaptionY[5] = {9, 32, 55, 101, 147};
// Loops that style, show and hide the fields run through the ids up to kOffset, so these must stay
// consecutive. Within a rule the order is month, week or day, weekday, time; the popup codes are
// calculated from it.
constexpr int kStartMonth = 796;
constexpr int kEndMonth = 800;
constexpr int kStartTime = 799;
constexpr int kEndTime = 803;
constexpr int kOffset = 804;

// The rule bytes.
constexpr int kMonth = 0;
constexpr int kWeek = 1;
constexpr int kWeekday = 2;
// Counted from 0: the 31st is stored as 30, which is also its index in m_days.
constexpr int kDay = 3;
constexpr int kHour = 4;
// Has to follow kHour directly, because OnTimeResult writes both through a pointer to the hour.
constexpr int kMinute = 5;

// Brings a difference of weekdays into 0..6. In C++ the remainder of a negative number is not
// positive, so -5 stays -5 at first and becomes 2 by the addition; the second remainder brings
// sums of 7 or more back into range.
int Mod7(int n)
{
    return ((n % 7) + 7) % 7;
}
} // namespace

time_t (*CSysDstPage::s_pfnNow)() = nullptr;

CSysDstPage::CSysDstPage(CWnd* /*pParent*/) : CSetupPage(IDD, nullptr)
{
    m_nBackgroundId = kBmpBack;
    m_bClosePopupsOnClick = TRUE;
}

// ---- the calendar -----------------------------------------------------------------------------------------

bool CSysDstPage::IsLeapYear(int nYear)
{
    // A year divisible by 100 is a leap year only when 400 divides it too: 2000 is one, 1900 is
    // not.
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

int CSysDstPage::DaysInMonth(int nYear, int nMonth)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Protects the table index; DayItems turns the 0 into an empty list.
    if (nMonth < 0 || nMonth > 11)
        return 0;
    return nMonth == 1 && IsLeapYear(nYear) ? 29 : kDays[nMonth];
}

int CSysDstPage::FirstWeekday(int nYear, int nMonth)
{
    // Counts the days before 1 January of the year, then adds the months passed. For March 2024
    // that is 738885 + 31 + 29 = 738945; one more, divided by 7, leaves 5, a Friday.
    const long y = nYear - 1;
    long nDays = 365 * y + y / 4 - y / 100 + y / 400; // 1 January of year 1 was a Monday
    for (int m = 0; m < nMonth && m < 12; ++m)
        nDays += DaysInMonth(nYear, m);
    return int((nDays + 1) % 7);
}

int CSysDstPage::DayFromWeekRule(int nYear, int nMonth, int nWeek, int nWeekday)
{
    const int w1 = FirstWeekday(nYear, nMonth);
    // The last such weekday is found backwards from the month's end, since a month holds four or
    // five of them. October 2024 starts on a Tuesday (2), so its 31st is a Thursday (4); the last
    // Sunday (0) lies Mod7(4 - 0) = 4 days earlier, on the 27th.
    if (nWeek >= 4)
    {
        const int n = DaysInMonth(nYear, nMonth);
        const int wLast = (w1 + n - 1) % 7;
        return n - Mod7(wLast - nWeekday);
    }
    // Mod7 gives the days from the 1st to the first such weekday, then whole weeks are added.
    // March 2024 starts on a Friday (5), so its second Sunday (week 1, weekday 0) is 7 + 2 + 1 =
    // 10. For weeks 0 to 3 the result is at most 28, a day that exists in every month.
    return 7 * nWeek + Mod7(nWeekday - w1) + 1;
}

// The inverse of DayFromWeekRule, except that the day counts from 0 here and from 1 there.
void CSysDstPage::WeekRuleFromDay(int nYear, int nMonth, int nDay, int* pnWeek, int* pnWeekday)
{
    const int w1 = FirstWeekday(nYear, nMonth);
    *pnWeekday = (w1 + nDay) % 7;
    int nWeek = std::min(nDay / 7, 4);
    // A fourth occurrence is also the last one when a week later falls outside the month, and then
    // it is stored as 4. In a 30-day month day 22 stays in week 3 (22 + 7 = 29), while day 23
    // becomes week 4. The choice matters for other years, in which weeks 3 and 4 can be different
    // days.
    if (nWeek == 3 && nDay + 7 >= DaysInMonth(nYear, nMonth))
        nWeek = 4;
    *pnWeek = nWeek;
}

int CSysDstPage::CurrentYear() const
{
    time_t now = s_pfnNow != nullptr ? s_pfnNow() : time(nullptr);
    // Added before the conversion to local time, so near New Year the offset can change the year
    // returned.
    if (m_pFrame != nullptr)
        now += m_pFrame->m_nTimeDelay;
    struct tm local{};
    localtime_r(&now, &local);
    return local.tm_year + 1900;
}

// ---- opening ----------------------------------------------------------------------------------------------

void CSysDstPage::BuildTables()
{
    // In this table and those below, an item's index is the value stored in the record, so the
    // order of the Add calls must not change. Clearing first keeps a repeated call from adding the
    // names twice.
    m_modeNames.Clear();
    m_modeNames.Add(LoadText(5340));
    for (int k = 1; k < kModeNames; ++k)
        m_modeNames.Add(LoadText(5249 + UINT(k)));
    m_months.Clear();
    for (int m = 0; m < 12; ++m)
        m_months.Add(LoadText(5290 + UINT(m)));
    m_weeks.Clear();
    for (int w = 0; w < 5; ++w)
        m_weeks.Add(LoadText(5305 + UINT(w)));
    m_weekdays.Clear();
    for (int d = 0; d < 7; ++d)
        m_weekdays.Add(LoadText(5313 + UINT(d)));
    m_days.Clear();
    for (int d = 1; d <= 31; ++d)
    {
        CString s;
        s.Format("%d", d);
        m_days.Add(s);
    }
}

void CSysDstPage::LayOut()
{
    for (int k = 0; k < 5; ++k)
    {
        const int y = kCaptionY[k];
        StyleCaption(Text(kCaptions[k]), CRect(8, y, 98, y + 14), LoadText(kCaptionText[k]));
    }
    StyleTextButton(RowOn(0), SETUP_BMP_OFF, CRect(120, 29, 220, 46), LoadText(5498), 0, TRUE,
                    SETUP_BUTTON_COLORS);
    StyleTextButton(RowOff(0), SETUP_BMP_OFF, CRect(240, 29, 340, 46), LoadText(5422), 0, TRUE,
                    SETUP_BUTTON_COLORS);
    // The two rule-kind buttons stay hidden until ShowMode meets mode 1.
    ShowControl(RowOn(0), FALSE);
    ShowControl(RowOff(0), FALSE);
    // The common rectangle is provisional. Mode, times and offset get their places just below; the
    // month, week, day and weekday fields get theirs in ShowByWeek or ShowByDate, because they
    // depend on the form of the rule.
    for (int id = ID_MODE; id <= kOffset; ++id)
        StyleValueField(Text(id), CRect(0, 0, 100, 14));
    Text(ID_MODE).MoveWindow(180, 8, 158, 14);
    Text(kStartTime).MoveWindow(188, 77, 120, 14);
    Text(kEndTime).MoveWindow(188, 123, 120, 14);
    Text(kOffset).MoveWindow(188, 146, 120, 14);
}

void CSysDstPage::InitControls()
{
    BuildTables();
    LayOut();
    ShowTimes();
}

void CSysDstPage::OnPageOpened()
{
    // Only popup answers received from here on count as an edit; the derivation that ShowMode may
    // start does not set the flag.
    m_bEdited = FALSE;
    ShowMode(Rec().m_byDstMode);
    if (m_pFrame != nullptr)
        m_pFrame->ClosePopups();
    RegisterWithLink(m_hWnd);
}

void CSysDstPage::RegisterWithLink(HWND hWnd)
{
    if (CDvrConnection* pConn = Connection())
        pConn->SetLinkWindow(CDvrConnection::LINK_WND_SETUP_DST_PAGE, hWnd);
}

void CSysDstPage::ShowTimes()
{
    // Fills the fields even while they are hidden. Later changes are shown by OnTimeResult itself.
    const SetupRecord& r = Rec();
    auto show = [this](int nId, int nHour, int nMinute)
    {
        CString s;
        s.Format("%02d : %02d", nHour, nMinute);
        SetFieldText(Text(nId), s);
    };
    show(kStartTime, r.m_byDstStart[kHour], r.m_byDstStart[kMinute]);
    show(kEndTime, r.m_byDstEnd[kHour], r.m_byDstEnd[kMinute]);
    show(kOffset, r.m_byDstOffset[0], r.m_byDstOffset[1]);
}

// ---- the mode and the two forms of the own rule -------------------------------------------------------------

void CSysDstPage::ShowMode(int nMode)
{
    SetFieldText(Text(ID_MODE), m_modeNames.At(nMode));
    ShowControl(Text(ID_MODE), TRUE);
    // Other modes have no rule to edit. Their fields disappear, the offset included, but the
    // record keeps the bytes, so a return to mode 1 brings the same rule back.
    if (nMode != 1)
    {
        HideRule();
        return;
    }
    // Any rule kind other than 1 counts as by week, and ShowByWeek then stores 0 for it.
    if (Rec().m_byDstRule == 1)
        ShowByDate();
    else
        ShowByWeek();
}

void CSysDstPage::HideRule()
{
    ShowControl(RowOn(0), FALSE);
    ShowControl(RowOff(0), FALSE);
    for (int id = kStartMonth; id <= kOffset; ++id)
        ShowControl(Text(id), FALSE);
}

BYTE* CSysDstPage::Rule(bool bEnd) const
{
    // Points into the record itself, so whatever a caller writes through it is stored at once.
    return bEnd ? Rec().m_byDstEnd : Rec().m_byDstStart;
}

// By week the day follows from the month, week and weekday; values outside their tables derive nothing.
void CSysDstPage::DeriveDay(bool bEnd)
{
    BYTE* p = Rule(bEnd);
    if (p[kMonth] > 11 || p[kWeek] > 4 || p[kWeekday] > 6)
        return;
    // The calendar counts from 1 and the record from 0: a rule that falls on the 10th is stored as
    // 9.
    p[kDay] = BYTE(DayFromWeekRule(CurrentYear(), p[kMonth], p[kWeek], p[kWeekday]) - 1);
}

// By date the week and weekday follow from the month and day.
void CSysDstPage::DeriveWeek(bool bEnd)
{
    BYTE* p = Rule(bEnd);
    if (p[kMonth] > 11 || p[kDay] > 30)
        return;
    int nWeek = 0;
    int nWeekday = 0;
    WeekRuleFromDay(CurrentYear(), p[kMonth], p[kDay], &nWeek, &nWeekday);
    p[kWeek] = BYTE(nWeek);
    p[kWeekday] = BYTE(nWeekday);
}

void CSysDstPage::ShowRuleFields()
{
    for (int id = kStartMonth; id <= kOffset; ++id)
        ShowControl(Text(id), TRUE);
}

void CSysDstPage::ShowByWeek()
{
    Rec().m_byDstRule = 0;
    // OnTextClick and OnListResult read this flag to know whether the second field of a rule is a
    // week or a day.
    m_bByWeek = TRUE;
    RowOn(0).SetState(SKIN_SELECTED);
    RowOff(0).SetState(SKIN_NORMAL);
    ShowControl(RowOn(0), TRUE);
    ShowControl(RowOff(0), TRUE);
    for (int e = 0; e < 2; ++e)
    {
        const int base = e == 0 ? kStartMonth : kEndMonth;
        const int y = e == 0 ? 54 : 100;
        const int w = e == 0 ? 95 : 90;
        const BYTE* p = Rule(e == 1);
        // By week three fields share the line, at x 100, 200 and 300. ShowByDate places the first
        // two elsewhere, so each switch has to move them again.
        for (int i = 0; i < 3; ++i)
            Text(base + i).MoveWindow(100 + 100 * i, y, w, 14);
        SetFieldText(Text(base), m_months.At(p[kMonth]));
        SetFieldText(Text(base + 1), m_weeks.At(p[kWeek]));
        SetFieldText(Text(base + 2), m_weekdays.At(p[kWeekday]));
        // Keeps the hidden day in step, so that a switch to by date starts from the day this week
        // rule means in the current year.
        DeriveDay(e == 1);
    }
    ShowRuleFields();
}

void CSysDstPage::ShowByDate()
{
    Rec().m_byDstRule = 1;
    m_bByWeek = FALSE;
    RowOn(0).SetState(SKIN_NORMAL);
    RowOff(0).SetState(SKIN_SELECTED);
    ShowControl(RowOn(0), TRUE);
    ShowControl(RowOff(0), TRUE);
    for (int e = 0; e < 2; ++e)
    {
        const int base = e == 0 ? kStartMonth : kEndMonth;
        const int y = e == 0 ? 54 : 100;
        const BYTE* p = Rule(e == 1);
        Text(base).MoveWindow(150, y, 100, 14);
        Text(base + 1).MoveWindow(270, y, 100, 14);
        SetFieldText(Text(base), m_months.At(p[kMonth]));
        SetFieldText(Text(base + 1), m_days.At(p[kDay]));
        DeriveWeek(e == 1);
    }
    // Shows every rule field, so the two weekday fields must be hidden after this call, not before
    // it.
    ShowRuleFields();
    ShowControl(Text(kStartMonth + 2), FALSE);
    ShowControl(Text(kEndMonth + 2), FALSE);
}

// The page uses the On/Off button pair of row 0 for the rule kind: On is by week, Off by date.
void CSysDstPage::OnRowOn(int nRow)
{
    if (nRow != 0)
        return;
    ShowByWeek();
    m_pFrame->ClosePopups();
}

void CSysDstPage::OnRowOff(int nRow)
{
    if (nRow != 0)
        return;
    ShowByDate();
    m_pFrame->ClosePopups();
}

// ---- popups -----------------------------------------------------------------------------------------------

std::vector<CString> CSysDstPage::DayItems(int nMonth) const
{
    std::vector<CString> items = m_days.Items();
    // The table holds 31 days, so this only shortens the copy, for example to 29 items for
    // February in a leap year.
    items.resize(size_t(std::max(0, DaysInMonth(CurrentYear(), nMonth))));
    return items;
}

void CSysDstPage::OnTextClick(int nId)
{
    const SetupRecord& r = Rec();
    const bool bEnd = nId >= kEndMonth && nId <= kEndTime;
    // The code is the distance from the mode field: 797 gives 2 and 801 gives 6. The time popups
    // pass theirs as literals that follow the same count.
    const int nCode = nId - ID_MODE;
    switch (nId)
    {
    case ID_MODE:
    {
        std::vector<CString> items;
        for (const CString& s : m_modeNames.Items())
        {
            // The list ends at the first empty name rather than skipping it: the chosen index is
            // stored as the mode number, and a skipped name would shift those after it.
            if (s.IsEmpty())
                break;
            items.push_back(s);
        }
        OpenListFor(Text(nId), 0, items, 700, 1);
        break;
    }
    case kStartMonth:
    case kEndMonth:
        OpenListFor(Text(nId), nCode, m_months.Items(), 80);
        break;
    case kStartMonth + 1:
    case kEndMonth + 1:
        if (m_bByWeek)
            OpenListFor(Text(nId), nCode, m_weeks.Items(), 110);
        else
            OpenListFor(Text(nId), nCode, DayItems(Rule(bEnd)[kMonth]), 163, 1);
        break;
    case kStartMonth + 2:
    case kEndMonth + 2:
        OpenListFor(Text(nId), nCode, m_weekdays.Items(), 150);
        break;
    case kStartTime:
        OpenTimeFor(Text(nId), 4, 2, r.m_byDstStart[kHour], r.m_byDstStart[kMinute], 0);
        break;
    case kEndTime:
        OpenTimeFor(Text(nId), 8, 2, r.m_byDstEnd[kHour], r.m_byDstEnd[kMinute], 0);
        break;
    case kOffset:
        OpenTimeFor(Text(nId), 9, 2, r.m_byDstOffset[0], r.m_byDstOffset[1], 0);
        break;
    default:
        break;
    }
}

void CSysDstPage::OnListResult(int nCode, int nIndex)
{
    // Code 4 is the start time, whose answer goes to OnTimeResult, as do 8 and 9.
    if (nCode < 0 || nCode > 7 || nCode == 4 || nIndex < 0)
        return;
    m_bEdited = TRUE;
    if (nCode == 0)
    {
        if (nIndex >= m_modeNames.Count())
            return;
        Rec().m_byDstMode = BYTE(nIndex);
        ShowMode(nIndex);
        return;
    }
    const bool bEnd = nCode >= 5;
    // Code 2 leads to field 797 and code 6 to field 801. The same distance from the rule's first
    // code, 0 to 2, selects the byte in the switch.
    const int nField = (bEnd ? kEndMonth : kStartMonth) + (nCode - (bEnd ? 5 : 1));
    BYTE* p = Rule(bEnd);
    switch (nCode - (bEnd ? 5 : 1))
    {
    case 0: // month
        if (nIndex > 11)
            return;
        SetFieldText(Text(nField), m_months.At(nIndex));
        p[kMonth] = BYTE(nIndex);
        // A day the new month lacks becomes that month's last day. With the 31st stored as 30,
        // choosing April (index 3) finds 30 > 29, so 29 is stored and "30" shown. By week this is
        // not needed, as DeriveDay calculates the day anew.
        if (!m_bByWeek && p[kDay] < 31 && p[kDay] > DaysInMonth(CurrentYear(), nIndex) - 1)
        {
            p[kDay] = BYTE(DaysInMonth(CurrentYear(), nIndex) - 1);
            SetFieldText(Text(nField + 1), m_days.At(p[kDay]));
        }
        break;
    case 1: // week, or day by date
        if (m_bByWeek)
        {
            if (nIndex > 4)
                return;
            SetFieldText(Text(nField), m_weeks.At(nIndex));
            p[kWeek] = BYTE(nIndex);
        }
        else
        {
            if (nIndex > 30)
                return;
            SetFieldText(Text(nField), m_days.At(nIndex));
            p[kDay] = BYTE(nIndex);
        }
        break;
    default: // weekday
        if (nIndex > 6)
            return;
        SetFieldText(Text(nField), m_weekdays.At(nIndex));
        p[kWeekday] = BYTE(nIndex);
        break;
    }
    // Comes after the new byte is stored, since the derivation reads the record. By date the
    // weekday is itself a derived value, so its codes 3 and 7 start nothing.
    if (m_bByWeek)
        DeriveDay(bEnd);
    else if (nCode != 3 && nCode != 7)
        DeriveWeek(bEnd);
}

void CSysDstPage::OnTimeResult(int nCode, int nHour, int nMinute, int /*nSecond*/)
{
    // Keeps both numbers within what a byte holds and rejects the whole answer before anything is
    // stored or shown.
    if (nHour < 0 || nHour > 255 || nMinute < 0 || nMinute > 255)
        return;
    m_bEdited = TRUE;
    SetupRecord& r = Rec();
    // Any code other than 4 and 8 is taken as the offset. The pointer goes to the hour byte, and
    // the minute is the byte after it.
    BYTE* p = nCode == 4 ? &r.m_byDstStart[kHour] : nCode == 8 ? &r.m_byDstEnd[kHour] : r.m_byDstOffset;
    const int nField = nCode == 4 ? kStartTime : nCode == 8 ? kEndTime : kOffset;
    CString s;
    s.Format("%02d : %02d", nHour, nMinute);
    SetFieldText(Text(nField), s);
    p[0] = BYTE(nHour);
    p[1] = BYTE(nMinute);
}

// ---- the end and the recorder's clock -----------------------------------------------------------------------

BOOL CSysDstPage::DestroyWindow()
{
    // The steps inside need the window handle, so they run before the base call; a call without a
    // window passes straight on.
    if (m_hWnd != nullptr)
    {
        if (m_pFrame != nullptr && Rec().m_byDstMode == 1 && m_bEdited)
            Rec().m_byDstChanged = 1;
        if (CDvrConnection* pConn = Connection())
        {
            // Withdraws the window only while the link still holds this one, so a window
            // registered since then keeps its place.
            if (pConn->GetLinkWindow(CDvrConnection::LINK_WND_SETUP_DST_PAGE) == m_hWnd)
                RegisterWithLink(nullptr);
        }
    }
    return CSetupPage::DestroyWindow();
}

LRESULT CSysDstPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DVR_TIME)
        m_dwRecorderTime = DWORD(wParam);
    return CSetupPage::WindowProc(message, wParam, lParam);
}
