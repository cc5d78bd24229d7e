// The date and time views (SearchDateTimeViews.h): the shared date fields, Play from a typed moment and the
// backup of a typed span.
#include "SearchDateTimeViews.h"

#include "RemoteSearchDlg.h"
#include "SearchFrameRules.h"
#include "SearchOwner.h"
#include "SearchPickers.h"

#include "DvrConnection.h"
#include "afxres.h"
#include "mediahost.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace
{
constexpr COLORREF kCaptionText = RGB(90, 90, 120);
constexpr COLORREF kValueText = RGB(60, 60, 120);
constexpr int ID_LABEL = 790;
constexpr int ID_CALCULATE = 480;
constexpr int ID_COMMAND = 482; // Play, Backup, Search
// The play view's fields.
constexpr int ID_PLAY_DATE = 792;
constexpr int ID_PLAY_TIME = 795;
// The span's fields.
constexpr int ID_SPAN_DATE[2] = {796, 800};
constexpr int ID_SPAN_TIME[2] = {799, 803};
constexpr int ID_SIZE = 804;
// The left edges stand 75 pixels apart and each date field is 70 wide, which leaves a gap of 5
// pixels between neighbours. The play view and the span view place their date fields from this one
// table.
constexpr int kDateX[3] = {140, 215, 290};

// Both the play request and the download requests take their times from here, so a typed moment is
// converted in the same way for each. The main window's own conversion is preferred; the free
// function serves only when there is no main window.
DWORD RecorderTimeOf(CMainDlgMedia* pMain, const UserTime& t)
{
    return pMain != nullptr ? pMain->GetUsertimeToTime_t(&t) : UsertimeToTime_t(&t, 0, 0, 0);
}

// Stores a picked index in part ePart of a moment; FALSE for an index outside the part's choices.
BOOL SetDatePart(UserTime& t, DatePart ePart, int nIndex)
{
    // The index is a row of the picker's list. A year row counts from the first calendar year, so
    // with a list that starts at 2000 row 24 becomes 2024. Months and days are kept zero-based, so
    // their row is stored unchanged: row 2 is March.
    switch (ePart)
    {
    case DATE_PART_YEAR:
        if (nIndex < 0 || nIndex >= DATE_YEAR_CHOICES)
            return FALSE;
        t.m_nYear = (DWORD)(CALENDAR_FIRST_YEAR + nIndex);
        return TRUE;
    case DATE_PART_MONTH:
        if (nIndex < 0 || nIndex >= 12)
            return FALSE;
        t.m_nMonth = (DWORD)nIndex;
        return TRUE;
    // Whatever is neither year nor month counts as the day. The limit is 31 in whatever month, so
    // callers hold the day inside its month afterwards.
    default:
        if (nIndex < 0 || nIndex >= 31)
            return FALSE;
        t.m_nDay = (DWORD)nIndex;
        return TRUE;
    }
}
} // namespace

// ---- the shared date fields --------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDateTimeViewDlg, CFrameViewDlg)
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL CDateTimeViewDlg::OnInitDialog()
{
    CFrameViewDlg::OnInitDialog();
    // OpenDatePicker copies its list texts from these choices, so they have to be filled before a
    // field can be clicked.
    BuildDateChoices(&m_choices);
    return TRUE;
}

DWORD CDateTimeViewDlg::DateFormat() const
{
    // Without a main window the format is 0. DateFieldPart turns this value into the part that
    // each of the three field positions shows.
    return Main() != nullptr ? Main()->m_nDateFormat.load() : 0;
}

// The year is printed as stored, while month and day are stored from 0 and get 1 added: year 2024,
// month 2, day 4 give "2024.", "03." and "05.".
CString CDateTimeViewDlg::DateFieldText(DatePart ePart, const UserTime& t)
{
    CString text;
    if (ePart == DATE_PART_YEAR)
        text.Format("%04d.", (int)t.m_nYear);
    else
        text.Format("%02d.", (int)(ePart == DATE_PART_MONTH ? t.m_nMonth : t.m_nDay) + 1);
    return text;
}

CString CDateTimeViewDlg::TimeFieldText(DWORD nHour, DWORD nMinute, DWORD nSecond)
{
    CString text;
    text.Format("%02d : %02d : %02d", (int)nHour, (int)nMinute, (int)nSecond);
    return text;
}

// A field that has no window yet is skipped and the text is not kept for later. A value set before
// the dialog exists therefore has to be shown again from OnInitDialog.
void CDateTimeViewDlg::Rewrite(CSkinStatic& field, const CString& text)
{
    if (field.GetSafeHwnd() == nullptr)
        return;
    field.ShowWindow(SW_HIDE);
    field.SetText(text);
    field.ShowWindow(SW_SHOW);
}

// A view without a frame counts as not busy.
bool CDateTimeViewDlg::Busy() const
{
    return m_pFrame != nullptr && m_pFrame->IsBusy();
}

void CDateTimeViewDlg::ClosePickers()
{
    if (m_pFrame != nullptr)
        m_pFrame->ClosePickers();
}

void CDateTimeViewDlg::OnMouseMove(UINT nFlags, CPoint point)
{
    ClosePickers();
    CFrameViewDlg::OnMouseMove(nFlags, point);
}

// An empty date field opens nothing. nFieldId comes back in OnListPicked together with the chosen
// row, which is how the view knows the field the answer belongs to.
void CDateTimeViewDlg::OpenDatePicker(CSkinStatic& field, int nFieldId, DatePart ePart, const UserTime& t)
{
    if (m_pFrame == nullptr || field.GetWindowTextLength() == 0)
        return;
    // The request is freed when this function returns, so its pointer is good only for the
    // duration of the OpenListPicker call.
    auto request = std::make_unique<ListPickerRequest>();
    std::memset(request.get(), 0, sizeof(ListPickerRequest));
    BOOL bFourColumns = TRUE;
    if (ePart == DATE_PART_YEAR)
    {
        request->m_nCount = DATE_YEAR_CHOICES;
        for (int i = 0; i < DATE_YEAR_CHOICES; ++i)
            std::memcpy(request->m_szItems[i], m_choices.m_szYearChoices[i], DATE_CHOICE_TEXT);
        request->m_nWidth = 210;
    }
    else if (ePart == DATE_PART_MONTH)
    {
        request->m_nCount = 12;
        for (int i = 0; i < 12; ++i)
            std::memcpy(request->m_szItems[i], m_choices.m_szMonthChoices[i], DATE_CHOICE_TEXT);
        request->m_nWidth = 50;
        bFourColumns = FALSE;
    }
    else
    {
        // 31 is the value that stands if GetDaysInMonth leaves the count alone. The month goes in
        // zero-based, as it is stored. A list cut to the month means that a day row is always a
        // day the field's month has.
        int nDays = 31;
        GetDaysInMonth((int)t.m_nYear, (int)t.m_nMonth, &nDays);
        request->m_nCount = (DWORD)nDays;
        for (int i = 0; i < nDays; ++i)
            std::memcpy(request->m_szItems[i], m_choices.m_szDayChoices[i], DATE_CHOICE_TEXT);
        request->m_nWidth = 180;
    }
    CRect rc;
    // GetWindowRect gives screen coordinates, so the picker receives the field's place on the
    // screen and not its place in the view.
    field.GetWindowRect(&rc);
    request->m_rcField = rc;
    request->m_ptClick = field.m_ptClick;
    m_pFrame->OpenListPicker(this, nFieldId, request.get(), 0, bFourColumns);
}

void CDateTimeViewDlg::OpenTimePicker(CSkinStatic& field, int nFieldId, const UserTime& t)
{
    if (m_pFrame == nullptr)
        return;
    // The moment's hour, minute and second travel with the request as its starting values. Like
    // the list request, this one lives only until the function returns.
    TimePickerRequest request{};
    request.m_nRows = 3;
    request.m_nHour = t.m_nHour;
    request.m_nMinute = t.m_nMinute;
    request.m_nSecond = t.m_nSecond;
    CRect rc;
    field.GetWindowRect(&rc);
    request.m_rcField = rc;
    request.m_ptClick = field.m_ptClick;
    request.m_nWidth = 358;
    m_pFrame->OpenTimePicker(this, nFieldId, &request);
}

void CDateTimeViewDlg::StyleCaption(CSkinStatic& label, const CString& text, int x, int y, int w)
{
    label.SetTextStyle(kCaptionText, kCaptionText, 0, 0, TRUE, 9, "Arial Bold");
    label.SetText(text);
    label.MoveWindow(x, y, w, 14);
}

void CDateTimeViewDlg::StyleField(CSkinStatic& field, int x, int y, int w)
{
    field.SetBitmap(0, 1700);
    field.SetValueStyle(kValueText, 1);
    field.MoveWindow(x, y, w, 14);
}

// ---- Play from a typed moment ----------------------------------------------------------------------------

CPlayDateTimeDlg::CPlayDateTimeDlg() : TFrameWindow(IDD_PLAY_DATE_TIME, 1749)
{
    // The date is read once, when the view is constructed. The time members keep their initial 0,
    // so the view proposes today at 00:00:00.
    const UserTime today = TodayAt(0, 0, 0);
    m_nYear = today.m_nYear;
    m_nMonth = today.m_nMonth;
    m_nDay = today.m_nDay;
}

void CPlayDateTimeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDateTimeViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LABEL, m_stLabel[0]);
    DDX_Control(pDX, ID_LABEL + 1, m_stLabel[1]);
    for (int i = 0; i < 3; ++i)
        DDX_Control(pDX, ID_PLAY_DATE + i, m_stDate[i]);
    DDX_Control(pDX, ID_PLAY_TIME, m_stTime);
    DDX_Control(pDX, ID_COMMAND, m_btnPlay);
}

BOOL CPlayDateTimeDlg::OnInitDialog()
{
    CDateTimeViewDlg::OnInitDialog();
    zr::ResourceHandleScope scope(Resources());
    StyleCaption(m_stLabel[0], Text(5422), 15, 9, 70);
    StyleCaption(m_stLabel[1], Text(5423), 15, 32, 70);
    for (int i = 0; i < 3; ++i)
        StyleField(m_stDate[i], kDateX[i], 8, 70);
    StyleField(m_stTime, 180, 31, 190);
    m_stTime.SetText(TimeFieldText(m_nHour, m_nMinute, m_nSecond));
    ShowDateFields();
    StyleSearchCommandButton(m_btnPlay, Resources(), 5563);
    m_btnPlay.MoveWindow(304, 396, 97, 22);
    // This is the state at opening only. Local playback can start while the view is open, which is
    // why SendPlayOnReq tests it again.
    if (LocalPlaybackRuns())
        m_btnPlay.Enable(FALSE);
    return TRUE;
}

// All three fields are rewritten even when one part was picked, because a new month or year can
// also move the day.
void CPlayDateTimeDlg::ShowDateFields()
{
    const UserTime t = Moment();
    for (int i = 0; i < 3; ++i)
        Rewrite(m_stDate[i], DateFieldText(DateFieldPart(DateFormat(), i), t));
}

BOOL CPlayDateTimeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the control id and the high word the notification code. A clicked
    // label sends STN_CLICKED, which has the same value 0 as BN_CLICKED, so one test serves the
    // labels and the button.
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED && id >= ID_PLAY_DATE && id < ID_PLAY_DATE + 3)
        OnDateFieldClick(id - ID_PLAY_DATE);
    else if (code == BN_CLICKED && id == ID_PLAY_TIME)
        OnTimeFieldClick();
    else if (code == BN_CLICKED && id == ID_COMMAND)
        SendPlayOnReq(); // may end the frame: nothing of the view is touched after
    else
        return CDateTimeViewDlg::OnCommand(wParam, lParam);
    return TRUE;
}

// The position, 0 to 2 from the left, doubles as the field id. OnListPicked turns it back into a
// date part with the same DateFieldPart call.
void CPlayDateTimeDlg::OnDateFieldClick(int nPos)
{
    OpenDatePicker(m_stDate[nPos], nPos, DateFieldPart(DateFormat(), nPos), Moment());
}

void CPlayDateTimeDlg::OnTimeFieldClick()
{
    OpenTimePicker(m_stTime, 0, Moment());
}

// The pick is applied to a copy, and the members change only when the row is valid. With 31
// January 2023 (month 0, day 30) shown, picking row 1 makes it February, and the clamp brings the
// day to 27, shown as "28.".
void CPlayDateTimeDlg::OnListPicked(int nFieldId, int nIndex)
{
    if (nFieldId < 0 || nFieldId > 2)
        return;
    UserTime t = Moment();
    if (!SetDatePart(t, DateFieldPart(DateFormat(), nFieldId), nIndex))
        return;
    ClampDayToMonth(t);
    m_nYear = t.m_nYear;
    m_nMonth = t.m_nMonth;
    m_nDay = t.m_nDay;
    ShowDateFields();
}

// A single moment has no order to keep, so the picked time is stored without a test. The view has
// one time field, so the field id carries no information here.
void CPlayDateTimeDlg::OnTimePicked(int /*nFieldId*/, int nHour, int nMinute, int nSecond)
{
    m_nHour = (DWORD)nHour;
    m_nMinute = (DWORD)nMinute;
    m_nSecond = (DWORD)nSecond;
    Rewrite(m_stTime, TimeFieldText(m_nHour, m_nMinute, m_nSecond));
}

// Either sign is enough: a local player held by the main window, or one reported by the owner of
// the search frame. A missing pointer on the way counts as no playback.
bool CPlayDateTimeDlg::LocalPlaybackRuns() const
{
    if (Main() != nullptr && Main()->m_pLocalPlayer != nullptr)
        return true;
    return m_pSearchDlg != nullptr && m_pSearchDlg->m_pOwner != nullptr && m_pSearchDlg->m_pOwner->IsLocalPlayerRunning();
}

void CPlayDateTimeDlg::SendPlayOnReq()
{
    ClosePickers();
    if (m_pSearchDlg == nullptr || LocalPlaybackRuns())
        return;
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    const DWORD tStart = RecorderTimeOf(Main(), Moment());
    // The record starts as zeros and its end is not filled in, so the request names only a start.
    // The mask has bit c for channel c + 1: 0x5 stands for channels 1 and 3.
    SegmentRecord rec{};
    StoreBE32(rec.m_byChannelMask, pFrame->m_dwChannelMask);
    rec.m_byKinds[0] = 0x3F;
    StoreBE32(rec.m_byStart, tStart);
    // Recorded before the request leaves: a refusal that comes at once forgets it again.
    RecordResume(tStart);
    pFrame->SendPlayRequest(PLAY_ON_REQ, rec);
    if (Main() != nullptr && Main()->GetMainWindow() != nullptr && Main()->GetMainWindow()->GetSafeHwnd() != nullptr)
        Main()->GetMainWindow()->Invalidate(TRUE);
}

// The caller must have checked m_pSearchDlg, which is read below without a test. Without a
// connection there is nowhere to keep the resume data, and nothing is recorded.
void CPlayDateTimeDlg::RecordResume(DWORD tStart)
{
    CDvrConnection* pConn = Connection();
    if (pConn == nullptr)
        return;
    {
        // The link replaces the cached lists on its receive thread under this lock; the resume copies of
        // the lists stay as they are.
        std::lock_guard<std::mutex> lock(pConn->m_csSearch);
        PlayResume& resume = pConn->m_playResume;
        // Clearing has to come first, since the fields set below would otherwise be lost. Both
        // happen under one lock, so another holder of the lock does not meet a half-written entry.
        ClearPlayResumeHead(resume);
        resume.m_bValid = 1;
        resume.m_bFromLog = 0;
        resume.m_nSourceView = 0;
        resume.m_tStart = tStart;
        resume.m_dwChannelMask = m_pSearchDlg->m_dwChannelMask;
    }
}

// ---- a start and an end ----------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDateSpanDlg, CDateTimeViewDlg)
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CDateSpanDlg::CDateSpanDlg(UINT nIDD, UINT nBackground) : TFrameWindow(nIDD, nBackground)
{
    // The span starts as the whole of today, 00:00:00 to 23:59:59, so it already satisfies the
    // rule that the start lies before the end.
    SetMoment(0, TodayAt(0, 0, 0));
    SetMoment(1, TodayAt(23, 59, 59));
}

UserTime CDateSpanDlg::Moment(int i) const
{
    return {m_nYear[i], m_nMonth[i], m_nDay[i], m_nHour[i], m_nMinute[i], m_nSecond[i]};
}

// Stores the moment without checking it against the other end. The pick handlers test the span
// afterwards and put the old moment back if it fails.
void CDateSpanDlg::SetMoment(int i, const UserTime& t)
{
    m_nYear[i] = t.m_nYear;
    m_nMonth[i] = t.m_nMonth;
    m_nDay[i] = t.m_nDay;
    m_nHour[i] = t.m_nHour;
    m_nMinute[i] = t.m_nMinute;
    m_nSecond[i] = t.m_nSecond;
}

BOOL CDateSpanDlg::IsRangeValid() const
{
    return IsSpanValid(Moment(0), Moment(1));
}

// Only the members change here, not the labels. It therefore has to run before
// CDateSpanDlg::OnInitDialog, which writes the fields from the members.
void CDateSpanDlg::SetSpanFromRecorderTimes(DWORD tStart, DWORD tEnd)
{
    const DWORD times[2] = {tStart, tEnd};
    for (int i = 0; i < 2; ++i)
    {
        // A time the recorder's clock cannot show as a date (0x80000000 or later) keeps today's field.
        UserTime t = Moment(i);
        GetTime_tToUsertime((LONG)times[i], &t);
        // The year is brought into range before the day is clamped, because the length of February
        // depends on the year.
        t.m_nYear = (DWORD)ClampDateYear((int)t.m_nYear);
        ClampDayToMonth(t);
        SetMoment(i, t);
    }
}

void CDateSpanDlg::DoDataExchange(CDataExchange* pDX)
{
    CDateTimeViewDlg::DoDataExchange(pDX);
    for (int i = 0; i < 6; ++i)
        DDX_Control(pDX, ID_LABEL + i, m_stLabel[i]);
    for (int i = 0; i < 2; ++i)
    {
        for (int p = 0; p < 3; ++p)
            DDX_Control(pDX, ID_SPAN_DATE[i] + p, m_stDate[i][p]);
        DDX_Control(pDX, ID_SPAN_TIME[i], m_stTime[i]);
    }
}

BOOL CDateSpanDlg::OnInitDialog()
{
    // The base call comes first: Rewrite skips labels that are not yet attached to their windows,
    // and the pickers need the choices the base builds.
    CDateTimeViewDlg::OnInitDialog();
    zr::ResourceHandleScope scope(Resources());
    // The captions come in two groups of three, a heading followed by the date and the time
    // caption. The end's group lies 71 pixels below the start's, and the date and time captions
    // share their text ids.
    static const UINT kLabelText[6] = {5420, 5422, 5423, 5421, 5422, 5423};
    static const int kLabelY[6] = {9, 32, 55, 80, 103, 126};
    for (int i = 0; i < 6; ++i)
        StyleCaption(m_stLabel[i], Text(kLabelText[i]), 15, kLabelY[i], 70);
    static const int kDateY[2] = {30, 103};
    static const int kTimeY[2] = {53, 126};
    for (int i = 0; i < 2; ++i)
    {
        for (int p = 0; p < 3; ++p)
            StyleField(m_stDate[i][p], kDateX[p], kDateY[i], 70);
        StyleField(m_stTime[i], 180, kTimeY[i], 190);
        ShowDateFields(i);
        ShowTimeField(i);
    }
    return TRUE;
}

BOOL CDateSpanDlg::OnEraseBkgnd(CDC* pDC)
{
    // The base's result is dropped and TRUE returned, which tells Windows that the background is
    // done.
    CDateTimeViewDlg::OnEraseBkgnd(pDC);
    for (int i = 0; i < 2; ++i)
        if (m_stTime[i].GetSafeHwnd() != nullptr)
            m_stTime[i].SetText(TimeFieldText(m_nHour[i], m_nMinute[i], m_nSecond[i]));
    return TRUE;
}

void CDateSpanDlg::ShowDateFields(int i)
{
    const UserTime t = Moment(i);
    for (int p = 0; p < 3; ++p)
        Rewrite(m_stDate[i][p], DateFieldText(DateFieldPart(DateFormat(), p), t));
}

void CDateSpanDlg::ShowTimeField(int i)
{
    Rewrite(m_stTime[i], TimeFieldText(m_nHour[i], m_nMinute[i], m_nSecond[i]));
}

BOOL CDateSpanDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (code == BN_CLICKED)
    {
        for (int i = 0; i < 2; ++i)
        {
            if (id >= ID_SPAN_DATE[i] && id < ID_SPAN_DATE[i] + 3)
            {
                // The control id becomes a span field id. Control 801, for instance, is in the
                // end's group, so 4 + 801 - 800 gives field 5, the end's middle date field.
                OnDateFieldClick((i == 0 ? SPAN_FIELD_START_DATE : SPAN_FIELD_END_DATE) + id - ID_SPAN_DATE[i]);
                return TRUE;
            }
            if (id == ID_SPAN_TIME[i])
            {
                OnTimeFieldClick(i == 0 ? SPAN_FIELD_START_TIME : SPAN_FIELD_END_TIME);
                return TRUE;
            }
        }
    }
    // Commands that are not field clicks go to the derived view first, and reach the base class
    // only when that view does not claim them.
    if (OnViewCommand(id, code))
        return TRUE;
    return CDateTimeViewDlg::OnCommand(wParam, lParam);
}

void CDateSpanDlg::OnDateFieldClick(int nFieldId)
{
    if (Busy())
        return;
    // Ids from 4 up belong to the end. A time field's id passed here is refused by the test on p:
    // 3 gives 3 - 0 and 7 gives 7 - 4, both past the last position.
    const int i = nFieldId >= SPAN_FIELD_END_DATE ? 1 : 0;
    const int p = nFieldId - (i == 0 ? SPAN_FIELD_START_DATE : SPAN_FIELD_END_DATE);
    if (p < 0 || p > 2)
        return;
    OpenDatePicker(m_stDate[i][p], nFieldId, DateFieldPart(DateFormat(), p), Moment(i));
}

void CDateSpanDlg::OnTimeFieldClick(int nFieldId)
{
    if (Busy())
        return;
    // Any id other than the start time's is taken as the end's.
    const int i = nFieldId == SPAN_FIELD_START_TIME ? 0 : 1;
    OpenTimePicker(m_stTime[i], nFieldId, Moment(i));
}

void CDateSpanDlg::OnListPicked(int nFieldId, int nIndex)
{
    const int i = nFieldId >= SPAN_FIELD_END_DATE ? 1 : 0;
    const int p = nFieldId - (i == 0 ? SPAN_FIELD_START_DATE : SPAN_FIELD_END_DATE);
    if (p < 0 || p > 2)
        return;
    const UserTime old = Moment(i);
    UserTime t = old;
    if (!SetDatePart(t, DateFieldPart(DateFormat(), p), nIndex))
        return;
    // IsRangeValid reads the members, so the pick has to be stored before it can be tested. With a
    // start of 28 February 2023 12:00 and an end of 31 March 10:00, picking February for the end
    // passes as typed, becomes 28 February 10:00 by the clamp, fails the second test, and the old
    // end returns.
    SetMoment(i, t);
    // The pick must keep the start before the end, with the day as typed and again once it is held inside
    // its month (31 March to February can put the end before the start only after the clamp).
    if (IsRangeValid())
    {
        ClampDayToMonth(t);
        SetMoment(i, t);
    }
    if (!IsRangeValid())
        SetMoment(i, old);
    ShowDateFields(i);
    SpanChanged();
}

void CDateSpanDlg::OnTimePicked(int nFieldId, int nHour, int nMinute, int nSecond)
{
    const int i = nFieldId == SPAN_FIELD_START_TIME ? 0 : 1;
    // A time pick leaves the date alone, so no clamp is needed. Equal moments are refused as well:
    // with a start at 10:00:00, an end of 10:00:00 on the same day falls back to the old time.
    const UserTime old = Moment(i);
    UserTime t = old;
    t.m_nHour = (DWORD)nHour;
    t.m_nMinute = (DWORD)nMinute;
    t.m_nSecond = (DWORD)nSecond;
    SetMoment(i, t);
    if (!IsRangeValid())
        SetMoment(i, old);
    ShowTimeField(i);
    SpanChanged();
}

// ---- the backup of a typed span --------------------------------------------------------------------------

CBackupDateTimeDlg::CBackupDateTimeDlg()
    : CDateSpanDlg(IDD_BACKUP_DATE_TIME, 1758), CBackupRequests(this, m_pSearchDlg, m_stSize, m_btnCalculate, m_btnBackup)
{
}

void CBackupDateTimeDlg::DoDataExchange(CDataExchange* pDX)
{
    CDateSpanDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_SIZE, m_stSize);
    DDX_Control(pDX, ID_CALCULATE, m_btnCalculate);
    DDX_Control(pDX, ID_COMMAND, m_btnBackup);
}

BOOL CBackupDateTimeDlg::OnInitDialog()
{
    // Opened for a span marked on the playback sub toolbar: that span, as the recorder's clock shows it.
    if (m_pSearchDlg != nullptr && m_pSearchDlg->m_bOpenBackup == 1)
        SetSpanFromRecorderTimes(m_pSearchDlg->m_tSectionStart, m_pSearchDlg->m_tSectionEnd);
    // The base writes the date and time labels from the members, so a marked span has to be in
    // place before this call.
    CDateSpanDlg::OnInitDialog();
    zr::ResourceHandleScope scope(Resources());
    m_stSize.SetBitmap(0, 1700);
    m_stSize.SetTextStyle(kValueText, kValueText, 0, 0, TRUE, 9, "Arial Bold");
    m_stSize.MoveWindow(103, 400, 97, 14);
    m_stSize.SetText("");
    StyleSearchCommandButton(m_btnCalculate, Resources(), 5582);
    m_btnCalculate.MoveWindow(2, 396, 97, 22);
    StyleSearchCommandButton(m_btnBackup, Resources(), 5585);
    m_btnBackup.MoveWindow(304, 396, 97, 22);
    // Backup is unavailable when the view opens, as no size has been worked out for the span yet.
    m_btnBackup.Enable(FALSE);
    return TRUE;
}

// A size calculated earlier belongs to the earlier span, so it is dropped. This also happens after
// a refused pick, because the pick handlers call here either way.
void CBackupDateTimeDlg::SpanChanged()
{
    ResetTransSize();
}

BOOL CBackupDateTimeDlg::OnViewCommand(int nId, int nCode)
{
    // The size label opens no picker; a click on it only closes one that is open. The click counts
    // as handled even while the frame is busy.
    if (nId == ID_SIZE && nCode == BN_CLICKED)
    {
        if (!Busy())
            ClosePickers();
    }
    else if (nId == ID_CALCULATE && nCode == BN_CLICKED)
        SendTransOnReq();
    else if (nId == ID_COMMAND && nCode == BN_CLICKED)
        StartBackup(); // may end the frame: nothing of the view is touched after
    else
        return FALSE;
    return TRUE;
}

// Only the start, the end, the mask and the first kinds byte are written, so the caller has to
// pass a zeroed record. Without a frame the mask is 0, which names no channel.
void CBackupDateTimeDlg::BuildTransPayload(SegmentRecord* pRecord)
{
    StoreBE32(pRecord->m_byStart, RecorderTimeOf(Main(), Moment(0)));
    StoreBE32(pRecord->m_byEnd, RecorderTimeOf(Main(), Moment(1)));
    StoreBE32(pRecord->m_byChannelMask, m_pSearchDlg != nullptr ? m_pSearchDlg->m_dwChannelMask : 0);
    pRecord->m_byKinds[0] = 0x3F;
}

void CBackupDateTimeDlg::SendTransOnReq()
{
    ClosePickers();
    SegmentRecord rec{};
    BuildTransPayload(&rec);
    SendSizeRequest(rec);
}

// The payload is built afresh from the fields, in the same way as for the size request, so both
// describe the span and channel mask as they stand at the click.
void CBackupDateTimeDlg::StartBackup()
{
    ClosePickers();
    SegmentRecord rec{};
    BuildTransPayload(&rec);
    RunBackup(rec, 50);
}

void CBackupDateTimeDlg::OnTransSize(DWORD nSizeKB)
{
    ShowTransSize(nSizeKB);
}
