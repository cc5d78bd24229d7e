// The day time-bar views over the simulator's catalogue, reached through the calendar: the bars of
// exactly the day's segments per channel (kinds, channels, midnight, short segments, times the calendar
// cannot place), zoom, zoom out, pan, cursor and span by mouse messages and keys, Play's request and the
// frame's end, Calculate's request of the span and Prev.
#include "search_view_fixture.h"

#include "SearchCalendarViews.h"
#include "SearchChannelViews.h"
#include "SearchDayViews.h"
#include "SearchEventViews.h"
#include "SearchPickers.h"

#include "afxmodule.h"
#include "wheel_cases.h"

#include <filesystem>

using namespace scaltest;

namespace
{

const uint32_t kDay = zrsim::CatalogDayStart(2026, 3, 14);
constexpr COLORREF kHighlight = RGB(0xCD, 0xEF, 0xF6);
// The fill colours of the kind bitmaps 1763-1768.
constexpr COLORREF kKindColour[6] = {RGB(0x3C, 0xB4, 0x5A), RGB(0xE8, 0xA3, 0x3A), RGB(0xE0, 0x3C, 0x32),
                                     RGB(0x3A, 0x6E, 0xA5), RGB(0x8E, 0x5B, 0xC8), RGB(0x00, 0xA8, 0xC0)};

class LocalPlayerOwner : public CSearchOwner
{
public:
    bool bRunning = false;
    DWORD nFreeMB = 100000;
    bool IsLocalPlayerRunning() override { return bRunning; }
    BOOL GetSaveDriveSpace(DWORD* pFreeMB, DWORD* pTotalMB) override
    {
        *pFreeMB = nFreeMB;
        *pTotalMB = 200000;
        return TRUE;
    }
};

class DayViewTest : public SearchViewTest
{
protected:
    LocalPlayerOwner owner;

    void SetUp() override
    {
        SearchViewTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadResourceModule());
    }

    // Connects, opens the menu's calendar and clicks day 14 of March 2026: the day view of its reply.
    CSearchDayDlg* OpenDay(bool bBackup = false)
    {
        Connect();
        frame = std::make_unique<CRemoteSearchDlg>(&main, SOCKET(conn->m_hSocket), 255, &owner);
        conn->SetSearchDlg(frame.get());
        if (!frame->Create(IDD_REMOTE_SEARCH, nullptr))
            return nullptr;
        frame->ShowWindow(SW_SHOW);
        if (bBackup)
        {
            frame->OnBackupButton();
            frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_CALENDAR);
        }
        else
            frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_CALENDAR);
        CSearchCalendarDlg* pCal = nullptr;
        PumpUntil([&] {
            pCal = bBackup ? (CSearchCalendarDlg*)frame->m_pBackupCalendarView
                           : (CSearchCalendarDlg*)frame->m_pPlayCalendarView;
            return pCal != nullptr;
        });
        if (pCal == nullptr)
            return nullptr;
        if (pCal->m_nYear != 2026 || pCal->m_nMonth != 2)
            pCal->OnListPicked(0, 26);
        pCal->OnDayButton(13);
        CSearchDayDlg* pDay = nullptr;
        PumpUntil([&] {
            pDay = bBackup ? (CSearchDayDlg*)frame->m_pBackupDayView : (CSearchDayDlg*)frame->m_pPlayDayView;
            return pDay != nullptr;
        });
        return pDay;
    }

    static COLORREF PixelAt(CSearchDayDlg* pView, int x, int y)
    {
        pView->UpdateWindow();
        CClientDC dc(pView);
        return dc.GetPixel(x, y) & 0xFFFFFF;
    }
    // The middle line of channel row c.
    static int RowY(int c) { return 80 + 18 * c; }

    static void Press(CWnd* pWnd, UINT nDown, UINT nUp, int x, int y)
    {
        pWnd->SendMessage(nDown, nDown == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(x, y));
        pWnd->SendMessage(nUp, 0, MAKELPARAM(x, y));
    }
    static void ClickAt(CWnd* pWnd, int x, int y = 200) { Press(pWnd, WM_LBUTTONDOWN, WM_LBUTTONUP, x, y); }
    static void Drag(CWnd* pWnd, int x0, int x1, int y = 200)
    {
        pWnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x0, y));
        pWnd->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x0 + x1) / 2, y));
        pWnd->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x1, y));
        pWnd->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x1, y));
    }
    static void ZoomOut(CWnd* pWnd) { pWnd->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(200, 200)); }
    static void Wheel(CWnd* pWnd, short delta)
    {
        pWnd->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)delta), MAKELPARAM(400, 300));
    }
    static void Key(CWnd* pWnd, WPARAM vk)
    {
        MSG msg{pWnd->GetSafeHwnd(), WM_KEYDOWN, vk, 0, 0, {}};
        pWnd->PreTranslateMessage(&msg);
    }
    static std::string Label(CWnd& label)
    {
        CString text;
        label.GetWindowText(text);
        return (LPCSTR)text;
    }
    static std::vector<std::string> Scale(CSearchDayDlg* pView)
    {
        std::vector<std::string> out;
        for (CSkinStatic& s : pView->m_stScale)
            out.push_back(Label(s));
        return out;
    }
    static void ExpectWindow(CSearchDayDlg* pView, int nStart, int nEnd, int nPerPixel)
    {
        EXPECT_EQ(pView->m_nViewStart, nStart);
        EXPECT_EQ(pView->m_nViewEnd, nEnd);
        EXPECT_EQ(pView->m_nSecPerPixel, nPerPixel);
    }
};

} // namespace

TEST_F(DayViewTest, BarsShowExactlyTheDaysSegmentsPerChannelInTheKindOfTheirHighestBit)
{
    Record(kDay + 3600, kDay + 7199, 0x5, 0x01);             // channels 1 and 3, continuous, columns 12-22
    Record(kDay - 3600, kDay + 1800, 0x2, 0x12);             // from the day before; bits 1 and 4: kind 4
    Record(kDay + 82800, kDay + 86400 + 3600, 0x8, 0x04);    // into the next day: to the right edge
    Record(kDay + 43200, kDay + 43230, 0x1, 0x20);           // 30 seconds: one column
    Record(kDay + 21600, kDay + 25200, 0x10, 0x01);          // channel 5: not in the frame's channels
    Record(kDay + 54000, kDay + 57600, 0x1, 0x40);           // bit 6 only: no kind
    Record(kDay + 64800, kDay + 65100, 0x4, 0x08);           // two segments of row 3 one empty column apart
    Record(kDay + 65400, kDay + 66000, 0x4, 0x08);
    CSearchDayDlg* pView = OpenDay();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(frame->m_nSegRecs, 8u);
    EXPECT_EQ(frame->m_dwChannelMask, 0xFu);
    EXPECT_EQ(Scale(pView), (std::vector<std::string>{"0", "6", "12", "18"}));
    EXPECT_EQ(Label(pView->m_stDate), "2026 - 03 - 14");
    EXPECT_EQ(Label(pView->m_stTime), "00 : 00 : 00");

    struct Probe
    {
        int row;
        int x;
        int kind; // -1: no bar (the highlight shows)
    } probes[] = {
        {0, 126, 0},  {0, 135, 0},  {0, 140, -1}, {2, 130, 0},  {1, 130, -1}, {3, 130, -1}, // channels 1, 3
        {1, 114, 4},  {1, 117, 4},  {1, 121, -1},                                         // from the day before
        {3, 389, 2},  {3, 399, 2},  {3, 388, -1}, {3, 400, -1},                                         // to the day's end
        {4, 200, -1},                                                                     // channel 5
        {0, 300, -1}, {0, 305, -1},                                                       // bit 6 only
        {2, 329, 3},  {2, 330, 3},  {2, 332, 3},  {2, 333, -1},                          // touching
    };
    for (const Probe& p : probes)
    {
        SCOPED_TRACE("row " + std::to_string(p.row) + " x " + std::to_string(p.x));
        EXPECT_EQ(PixelAt(pView, p.x, RowY(p.row)), p.kind < 0 ? kHighlight : kKindColour[p.kind]);
    }
    // The short segment shows one column.
    EXPECT_NE(PixelAt(pView, 257, RowY(0)), kHighlight);
    EXPECT_EQ(PixelAt(pView, 259, RowY(0)), kHighlight);

    // Another channel selection hides the rows it leaves out.
    frame->m_dwChannelMask = 0x2;
    pView->InvalidateBars();
    EXPECT_EQ(PixelAt(pView, 130, RowY(0)), kHighlight);
    EXPECT_EQ(PixelAt(pView, 115, RowY(1)), kKindColour[4]);

    // Times of 0x80000000 or later are skipped, whatever else the record says.
    SegmentRecord bad[2] = {};
    StoreBE32(bad[0].m_byChannelMask, 0xFFFF);
    bad[0].m_byKinds[0] = 0x01;
    StoreBE32(bad[0].m_byStart, 0x80000000u);
    StoreBE32(bad[0].m_byEnd, kDay + 7200);
    bad[1] = bad[0];
    StoreBE32(bad[1].m_byStart, kDay);
    StoreBE32(bad[1].m_byEnd, 0xFFFFFFFFu);
    frame->SetSegmentList(bad, 2);
    frame->m_dwChannelMask = 0xF;
    pView->InvalidateBars();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(PixelAt(pView, 130, RowY(c)), kHighlight) << c;
}

TEST_F(DayViewTest, ClicksKeysAndThePickerMoveTheCursor)
{
    Record(kDay + 3600, kDay + 7200);
    auto* pView = static_cast<CPlayDayDlg*>(OpenDay());
    ASSERT_NE(pView, nullptr);
    // The rightmost column with the whole day shown is the day's end, which the arrows keep.
    ClickAt(pView, 401);
    EXPECT_EQ(Label(pView->m_stTime), "24 : 00 : 00");
    Key(pView, VK_RIGHT);
    EXPECT_EQ(pView->CursorTime(), 86400);
    Key(pView, VK_LEFT);
    EXPECT_EQ(Label(pView->m_stTime), "23 : 55 : 00");
    // A press outside the bar area moves nothing.
    ClickAt(pView, 60);
    EXPECT_EQ(pView->CursorTime(), 86100);
    ClickAt(pView, 113 + 12);
    EXPECT_EQ(Label(pView->m_stTime), "01 : 00 : 00");
    EXPECT_EQ(PixelAt(pView, 130, RowY(0)), kKindColour[0]);
    EXPECT_NE(PixelAt(pView, 120, RowY(5)), kHighlight) << "nothing highlighted before the cursor";
    EXPECT_EQ(PixelAt(pView, 140, RowY(5)), kHighlight);
    ClickAt(pView, 113);
    Key(pView, VK_LEFT);
    EXPECT_EQ(pView->CursorTime(), 0);

    // The time label opens the time picker with the cursor; the picked time comes back.
    pView->SendMessage(WM_COMMAND, MAKEWPARAM(816, STN_CLICKED), (LPARAM)pView->m_stTime.GetSafeHwnd());
    ASSERT_NE(frame->m_pTimePicker, nullptr);
    EXPECT_EQ(frame->m_pTimePicker->m_request.m_nRows, 3u);
    EXPECT_EQ(frame->m_pTimePicker->m_request.m_nWidth, 358u);
    frame->OnTimePicked(pView, 1, 7, 8, 9);
    EXPECT_EQ(Label(pView->m_stTime), "07 : 08 : 09");
    // A press in the view closes the picker.
    ClickAt(pView, 20, 20);
    EXPECT_TRUE(PumpUntil([&] { return frame->m_pTimePicker == nullptr; }, 2s));
}

TEST_F(DayViewTest, DragZoomsZoomOutWidensAndTheWheelPans)
{
    Record(kDay + 3600, kDay + 7200);
    CSearchDayDlg* pView = OpenDay();
    ASSERT_NE(pView, nullptr);
    // Columns 100 to 102 of the whole day: 600 seconds at 2 per column.
    Drag(pView, 213, 215);
    ExpectWindow(pView, 30000, 30600, 2);
    EXPECT_EQ(pView->m_nDragLeft, -1);
    EXPECT_EQ(pView->m_nDragAnchor, -1);
    EXPECT_EQ(Scale(pView), (std::vector<std::string>{"8:20", "8:22:24", "8:24:48", "8:27:12"}));
    ZoomOut(pView);
    ExpectWindow(pView, 29700, 30900, 4);
    Wheel(pView, 120);
    ExpectWindow(pView, 29704, 30904, 4);
    Wheel(pView, -120);
    Wheel(pView, -120);
    ExpectWindow(pView, 29696, 30896, 4);
    for (int i = 0; i < 10; ++i)
        ZoomOut(pView);
    ExpectWindow(pView, 0, 86400, 300);
    EXPECT_EQ(Scale(pView), (std::vector<std::string>{"0", "6", "12", "18"}));

    // One column leftwards: a 288-second window that keeps the dragged end.
    Drag(pView, 215, 214);
    ExpectWindow(pView, 30312, 30600, 1);
    // A 288-second window is not zoomed further; the rectangle goes.
    Drag(pView, 150, 300);
    ExpectWindow(pView, 30312, 30600, 1);
    EXPECT_EQ(pView->m_nDragLeft, -1);
    // Zoom out of the day's last 288 seconds, and the wheel against the day's ends.
    ZoomOut(pView);
    ExpectWindow(pView, 30168, 30744, 2);
    for (int i = 0; i < 10; ++i)
        ZoomOut(pView);
    ExpectWindow(pView, 0, 86400, 300);
    Drag(pView, 401, 400);
    ExpectWindow(pView, 86112, 86400, 1);
    Wheel(pView, 120);
    ExpectWindow(pView, 86112, 86400, 1);
    ZoomOut(pView);
    ExpectWindow(pView, 85824, 86400, 2);
    // A bar drawn in the zoomed window: 01:00 lies left of it.
    EXPECT_EQ(PixelAt(pView, 200, RowY(0)), PixelAt(pView, 200, RowY(5)));
}

// A column a whole notch, whatever parts the wheel sends them in.
TEST_F(DayViewTest, TheWheelPansAColumnAWholeNotch)
{
    Record(kDay + 3600, kDay + 7200);
    CSearchDayDlg* pView = OpenDay();
    ASSERT_NE(pView, nullptr);
    Drag(pView, 213, 215);
    ExpectWindow(pView, 30000, 30600, 2);
    for (const zrtest::WheelCase& c : zrtest::WheelCases())
    {
        SCOPED_TRACE(zrtest::Text(c));
        pView->m_wheel = zr::WheelNotches();
        const int nStart = pView->m_nViewStart;
        for (short delta : c.deltas)
            Wheel(pView, delta);
        ExpectWindow(pView, nStart + 2 * c.nNotches, nStart + 600 + 2 * c.nNotches, 2);
    }
}

TEST_F(DayViewTest, PlaySendsTheCursorTimeAndChannelsRemembersTheDayAndClosesTheFrame)
{
    Record(kDay + 3600, kDay + 7200, 0x7);
    auto* pView = static_cast<CPlayDayDlg*>(OpenDay());
    ASSERT_NE(pView, nullptr);
    frame->m_dwChannelMask = 0x5;
    ClickAt(pView, 113 + 13); // 01:05:00

    // While a local playback runs, Play sends nothing and the frame stays.
    owner.bRunning = true;
    Click(pView->m_btnPlay);
    EXPECT_EQ(frame->m_nEndResult, -1);
    EXPECT_EQ(frame->m_pPlayDayView, pView);
    owner.bRunning = false;

    Click(pView->m_btnPlay);
    ASSERT_TRUE(sim->WaitForRequest(PLAY_ON_REQ, 5s));
    EXPECT_EQ(Requests(PLAY_ON_REQ), 1) << "nothing went out while the local playback ran";
    UserTime at{2026, 2, 13, 1, 5, 0};
    const DWORD tExpected = main.GetUsertimeToTime_t(&at);
    const auto payload = sim->RequestsOf(PLAY_ON_REQ)[0].payload;
    ASSERT_EQ(payload.size(), sizeof(SegmentRecord));
    SegmentRecord rec;
    std::memcpy(&rec, payload.data(), sizeof rec);
    EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0x5u);
    EXPECT_EQ(rec.m_byKinds[0], 0);
    EXPECT_EQ(LoadBE32(rec.m_byStart), tExpected);
    EXPECT_EQ(LoadBE32(rec.m_byEnd), 0u);
    EXPECT_EQ(LoadBE32(rec.m_byRef1), 0u);

    const PlayResume& resume = conn->m_playResume;
    EXPECT_EQ(resume.m_bValid, 1);
    EXPECT_EQ(resume.m_nSourceView, 2);
    EXPECT_EQ(resume.m_tStart, tExpected);
    EXPECT_EQ(resume.m_dwChannelMask, 0x5u);
    EXPECT_EQ(resume.m_nResumeEvents, 1u);
    ASSERT_NE(resume.m_pResumeEvents, nullptr);
    EXPECT_EQ(LoadBE32(resume.m_pResumeEvents[0].m_byStart), kDay + 3600);
    EXPECT_EQ(resume.m_nResumeMonths, 1u);
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult == IDOK; }));

    // The next frame reopens this day with the cursor where the playback started.
    CloseFrame();
    OpenFrame();
    ASSERT_NE(frame->m_pPlayDayView, nullptr);
    EXPECT_EQ(frame->m_pPlayDayView->CursorTime(), (int)(tExpected % 86400));
}

TEST_F(DayViewTest, PrevShowsTheCalendarAgain)
{
    Record(kDay + 3600, kDay + 7200);
    CSearchDayDlg* pView = OpenDay();
    ASSERT_NE(pView, nullptr);
    Click(pView->m_btnPrev);
    ASSERT_NE(frame->m_pPlayCalendarView, nullptr);
    EXPECT_EQ(frame->m_pPlayDayView, nullptr);
    EXPECT_EQ(frame->m_pPlayCalendarView->m_nYear, 2026);
    EXPECT_FALSE(frame->IsBusy());
}

TEST_F(DayViewTest, TheBackupSpanFollowsItsModeRefusesAnEndBeforeItsStartAndCalculateSendsIt)
{
    Record(kDay + 3600, kDay + 7200, 0x3);
    auto* pView = static_cast<CBackupDayDlg*>(OpenDay(true));
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Label(pView->m_stTime), "00 : 00 : 00");
    EXPECT_EQ(Label(pView->m_stEndTime), "23 : 59 : 59");
    EXPECT_EQ(pView->m_chkStart.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(pView->m_btnCalculate.m_bEnabled);
    EXPECT_FALSE(pView->m_btnBackup.m_bEnabled);

    // The rightmost column in start mode: 23:55:00, left of the end's column.
    ClickAt(pView, 400);
    EXPECT_EQ(Label(pView->m_stTime), "23 : 55 : 00");
    ClickAt(pView, 113);
    // End mode by its box; the end at 10:00:00.
    Click(pView->m_chkEnd);
    EXPECT_EQ(pView->m_nRangeMode, CBackupDayDlg::RANGE_MODE_END);
    EXPECT_EQ(pView->m_chkStart.GetCheck(), BST_UNCHECKED);
    ClickAt(pView, 113 + 120);
    EXPECT_EQ(Label(pView->m_stEndTime), "10 : 00 : 00");
    // Start mode: a click right of the end's column and a step past the end are refused.
    Click(pView->m_chkStart);
    ClickAt(pView, 113 + 121);
    EXPECT_EQ(pView->StartTime(), 0);
    ClickAt(pView, 113 + 119);
    EXPECT_EQ(pView->StartTime(), 35700);
    Key(pView, VK_RIGHT);
    EXPECT_EQ(pView->StartTime(), 36000);
    Key(pView, VK_RIGHT);
    EXPECT_EQ(pView->StartTime(), 36000);
    // A picked start equal to the current one, or after the end, changes nothing.
    frame->OnTimePicked(pView, 1, 10, 0, 0);
    frame->OnTimePicked(pView, 1, 11, 0, 0);
    EXPECT_EQ(pView->StartTime(), 36000);
    frame->OnTimePicked(pView, 1, 1, 0, 0);
    EXPECT_EQ(Label(pView->m_stTime), "01 : 00 : 00");
    // The end's label opens the picker and switches to end mode.
    pView->SendMessage(WM_COMMAND, MAKEWPARAM(818, STN_CLICKED), (LPARAM)pView->m_stEndTime.GetSafeHwnd());
    ASSERT_NE(frame->m_pTimePicker, nullptr);
    EXPECT_EQ(pView->m_nRangeMode, CBackupDayDlg::RANGE_MODE_END);
    EXPECT_EQ(frame->m_pTimePicker->m_request.m_nHour, 10u);
    frame->ClosePickers();
    // The highlight covers the span only.
    const COLORREF crBack = PixelAt(pView, 106, 200);
    EXPECT_NE(crBack, kHighlight);
    EXPECT_EQ(PixelAt(pView, 113 + 5, RowY(6)), crBack);
    EXPECT_EQ(PixelAt(pView, 113 + 50, RowY(6)), kHighlight);
    EXPECT_EQ(PixelAt(pView, 113 + 130, RowY(6)), crBack);

    // Calculate: the span of that day on the frame's channels, every kind; the frame waits for the size.
    frame->m_dwChannelMask = 0x3;
    Click(pView->m_btnCalculate);
    EXPECT_TRUE(frame->IsBusy());
    EXPECT_FALSE(pView->m_btnCalculate.m_bEnabled);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_ON_REQ, 5s));
    SegmentRecord rec;
    const auto payload = sim->RequestsOf(TRANS_ON_REQ)[0].payload;
    ASSERT_EQ(payload.size(), sizeof rec);
    std::memcpy(&rec, payload.data(), sizeof rec);
    UserTime start{2026, 2, 13, 1, 0, 0}, end{2026, 2, 13, 10, 0, 0};
    EXPECT_EQ(LoadBE32(rec.m_byStart), main.GetUsertimeToTime_t(&start));
    EXPECT_EQ(LoadBE32(rec.m_byEnd), main.GetUsertimeToTime_t(&end));
    EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0x3u);
    EXPECT_EQ(rec.m_byKinds[0], 0x3F);
    // The recorder's size reaches the view and frees the frame.
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsBusy(); }));
    EXPECT_GT(pView->m_nTransSizeKB, 0u);
    EXPECT_FALSE(Label(pView->m_stSize).empty());
    EXPECT_TRUE(pView->m_btnBackup.m_bEnabled);
    EXPECT_FALSE(pView->m_btnCalculate.m_bEnabled);
    // A drive that would keep less than 100 MB: the disk-full notice, Backup stays off.
    owner.nFreeMB = 50;
    pView->OnTransSize(2048);
    EXPECT_EQ(main.Notices(MAKE_NOTICE(NOTICE_DISK_FULL, 0)), 1);
    EXPECT_EQ(conn->m_nTransNeedMB.load(), 2);
    EXPECT_EQ(conn->m_nTransFreeMB.load(), -50);
    EXPECT_EQ(frame->m_nSpareMB, 48);
    EXPECT_TRUE(Label(pView->m_stSize).empty());
    EXPECT_FALSE(pView->m_btnBackup.m_bEnabled);
    EXPECT_TRUE(pView->m_btnCalculate.m_bEnabled);
    // A change of the span after a size asks for Calculate again.
    owner.nFreeMB = 100000;
    pView->OnTransSize(700);
    EXPECT_EQ(Label(pView->m_stSize), "700 KByte");
    EXPECT_TRUE(pView->m_btnBackup.m_bEnabled);
    Key(pView, VK_LEFT);
    EXPECT_TRUE(Label(pView->m_stSize).empty());
    EXPECT_FALSE(pView->m_btnBackup.m_bEnabled);
    EXPECT_TRUE(pView->m_btnCalculate.m_bEnabled);
    // While the frame is busy, presses and Prev do nothing; the keys still work.
    frame->SetBusy(TRUE);
    ClickAt(pView, 113 + 200);
    EXPECT_EQ(pView->EndTime(), 35700);
    Click(pView->m_btnPrev);
    EXPECT_EQ(frame->m_pBackupDayView, pView);
    Key(pView, VK_LEFT);
    EXPECT_EQ(pView->EndTime(), 35400);
    frame->SetBusy(FALSE);
    // Prev now shows the backup calendar, created anew.
    Click(pView->m_btnPrev);
    EXPECT_NE(frame->m_pBackupCalendarView, nullptr);
    EXPECT_EQ(frame->m_pBackupDayView, nullptr);
}

// The captions of every view of the Search and Backup menus stand level with the fields they name: the day
// views, the date and time views, the event search, the calendars and the channel views.
TEST_F(DayViewTest, CaptionsStandBesideTheirFields)
{
    Record(kDay + 3600, kDay + 7200);
    using Pairs = std::vector<std::pair<int, int>>;
    const Pairs span = {{791, 796}, {792, 799}, {794, 800}, {795, 803}};
    const Pairs calendar = {{790, 799}, {791, 890}};
    Pairs channels;
    for (int c = 0; c < config.channels; ++c)
    {
        channels.emplace_back(790 + c, 490 + c);
        channels.emplace_back(790 + c, 550 + c);
    }
    auto check = [](CWnd* pView, const Pairs& pairs, const char* what)
    {
        ASSERT_NE(pView, nullptr) << what;
        for (auto [caption, field] : pairs)
            EXPECT_EQ(zrtest::CaptionLevelFault(*pView, caption, field), "") << what;
    };
    for (bool bBackup : {false, true})
    {
        SCOPED_TRACE(bBackup ? "Backup" : "Search");
        CSearchDayDlg* pDay = OpenDay(bBackup);
        if (bBackup)
            check(pDay, {{790, 490}, {790, 815}, {790, 816}, {791, 491}, {791, 817}, {791, 818}}, "day view");
        else
            check(pDay, {{790, 815}, {791, 816}}, "day view");
        CSearchMenuDlg* pMenu = bBackup ? static_cast<CSearchMenuDlg*>(frame->m_pBackupMenu)
                                        : static_cast<CSearchMenuDlg*>(frame->m_pSearchMenu);
        ASSERT_NE(pMenu, nullptr);
        pMenu->Choose(CRemoteSearchMenu::ENTRY_DATE_TIME);
        if (bBackup)
            check(frame->m_pBackupDateTimeView, span, "date and time view");
        else
            check(frame->m_pPlayDateTimeView, {{790, 792}, {791, 795}}, "date and time view");
        if (!bBackup)
        {
            pMenu->Choose(CRemoteSearchMenu::ENTRY_EVENT);
            check(frame->m_pEventSearchView, span, "event search");
        }
        pMenu->Choose(CRemoteSearchMenu::ENTRY_CHANNEL);
        check(bBackup ? static_cast<CWnd*>(frame->m_pBackupChannelView) : frame->m_pPlayChannelView, channels,
              "channel view");
        pMenu->Choose(CRemoteSearchMenu::ENTRY_CALENDAR);
        auto calendarView = [&]() -> CWnd*
        { return bBackup ? static_cast<CWnd*>(frame->m_pBackupCalendarView) : frame->m_pPlayCalendarView; };
        PumpUntil([&] { return calendarView() != nullptr; });
        check(calendarView(), calendar, "calendar");
        EndConnection();
    }
}
