// The date and time views over the simulator's catalogue: the date fields in the order of each date format
// and the list each one opens, the day held inside a picked month, Play from a typed moment inside and
// outside the recorded range (its request and what the recorder answers), the backup span's refused picks
// (including a day clamp that would put the end before the start), its size and download requests, and a
// span marked on the playback sub toolbar.
#include "search_view_fixture.h"

#include "SearchDateTimeViews.h"
#include "SearchPickers.h"

#include "afxmodule.h"

#include <array>
#include <functional>

using namespace scaltest;

namespace
{

const uint32_t kDay = zrsim::CatalogDayStart(2026, 3, 14);

class ViewOwner : public CSearchOwner
{
public:
    BOOL GetSaveDriveSpace(DWORD* pFreeMB, DWORD* pTotalMB) override
    {
        *pFreeMB = 100000;
        *pTotalMB = 200000;
        return TRUE;
    }
};

std::string AnswerName(CWnd*, const char*)
{
    return "span";
}

class DateTimeViewTest : public SearchViewTest
{
protected:
    ViewOwner owner;

    void SetUp() override
    {
        SearchViewTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadResourceModule());
        CBackupRequests::s_pfnAskName = &AnswerName;
    }
    void TearDown() override
    {
        CBackupRequests::s_pfnAskName = nullptr;
        SearchViewTest::TearDown();
    }

    // A frame with the owner (bSection: opened for a marked span), then the Search or Backup menu.
    void OpenWithOwner(bool bBackup, bool bSection = false, DWORD tStart = 0, DWORD tEnd = 0)
    {
        if (conn == nullptr)
            Connect();
        frame = std::make_unique<CRemoteSearchDlg>(&main, SOCKET(conn->m_hSocket), 255, &owner);
        conn->SetSearchDlg(frame.get());
        if (bSection)
        {
            frame->m_bOpenBackup = 1;
            frame->m_tSectionStart = tStart;
            frame->m_tSectionEnd = tEnd;
        }
        ASSERT_TRUE(frame->Create(IDD_REMOTE_SEARCH, nullptr));
        frame->ShowWindow(SW_SHOW);
        if (bBackup && !bSection)
            frame->OnBackupButton();
    }
    CPlayDateTimeDlg* OpenPlay()
    {
        OpenWithOwner(false);
        if (frame->m_pSearchMenu == nullptr)
            return nullptr;
        frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_DATE_TIME);
        return frame->m_pPlayDateTimeView;
    }
    CBackupDateTimeDlg* OpenBackup()
    {
        OpenWithOwner(true);
        return frame->m_pBackupDateTimeView;
    }
    static std::string Label(CWnd& label)
    {
        CString text;
        label.GetWindowText(text);
        return (LPCSTR)text;
    }
    static std::vector<std::string> Labels(CSkinStatic* p, int n)
    {
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i)
            out.push_back(Label(p[i]));
        return out;
    }
    static void ClickField(CWnd* pView, CWnd& field)
    {
        pView->SendMessage(WM_COMMAND, MAKEWPARAM(field.GetDlgCtrlID(), BN_CLICKED), (LPARAM)field.GetSafeHwnd());
    }
    SegmentRecord LastPayload(WORD command)
    {
        SegmentRecord rec{};
        const auto requests = sim->RequestsOf(command);
        if (requests.empty() || requests.back().payload.size() != sizeof rec)
            ADD_FAILURE() << "no request of " << command;
        else
            std::memcpy(&rec, requests.back().payload.data(), sizeof rec);
        return rec;
    }
};

} // namespace

TEST_F(DateTimeViewTest, DateFieldsFollowTheDateFormatAndOpenTheirLists)
{
    SetClock(2028, 3, 31);
    struct
    {
        DWORD format;
        std::vector<std::string> texts;
        DWORD count, width;
        BOOL fourColumns;
        int monthField;
    } cases[] = {
        {0, {"2028.", "03.", "31."}, 38, 210, TRUE, 1},
        {1, {"03.", "31.", "2028."}, 12, 50, FALSE, 0},
        {2, {"31.", "03.", "2028."}, 31, 180, TRUE, 1},
    };
    Connect();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.format);
        main.m_nDateFormat = c.format;
        CPlayDateTimeDlg* pView = OpenPlay();
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(Labels(pView->m_stDate, 3), c.texts);
        EXPECT_EQ(Label(pView->m_stTime), "00 : 00 : 00");
        ClickField(pView, pView->m_stDate[0]);
        ASSERT_NE(frame->m_pListPicker, nullptr);
        EXPECT_EQ(frame->m_pListPicker->m_pRequest->m_nCount, c.count);
        EXPECT_EQ(frame->m_pListPicker->m_pRequest->m_nWidth, c.width);
        EXPECT_EQ(frame->m_pListPicker->m_bFourColumns, c.fourColumns);
        frame->ClosePickers();
        // 31 March to February of a leap year: the 29th.
        frame->OnListPicked(pView, c.monthField, 1);
        EXPECT_EQ(pView->m_nMonth, 1u);
        EXPECT_EQ(pView->m_nDay, 28u);
        const int nDayField = c.format == 0 ? 2 : c.format == 1 ? 1 : 0;
        EXPECT_EQ(Label(pView->m_stDate[nDayField]), "29.");
        // The day list now offers February's days.
        ClickField(pView, pView->m_stDate[nDayField]);
        ASSERT_NE(frame->m_pListPicker, nullptr);
        EXPECT_EQ(frame->m_pListPicker->m_pRequest->m_nCount, 29u);
        frame->ClosePickers();
        CloseFrame();
    }
}

TEST_F(DateTimeViewTest, PlayFromATypedMomentInsideAndOutsideTheRecordings)
{
    Record(kDay + 43200, kDay + 46800, 0x3);
    Connect();
    struct
    {
        int month, day, hour; // month and day from 0
        bool recorded;
    } cases[] = {{11, 0, 12, false}, {2, 13, 12, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.month);
        const size_t nBefore = sim->RequestsOf(PLAY_ON_REQ).size();
        CPlayDateTimeDlg* pView = OpenPlay();
        ASSERT_NE(pView, nullptr);
        frame->OnListPicked(pView, 0, 26); // 2026
        frame->OnListPicked(pView, 1, c.month);
        frame->OnListPicked(pView, 2, c.day);
        frame->OnTimePicked(pView, 0, c.hour, 30, 5);
        EXPECT_EQ(Label(pView->m_stTime), "12 : 30 : 05");
        frame->m_dwChannelMask = 0x2;
        Click(pView->m_btnPlay);
        ASSERT_TRUE(PumpUntil([&] { return sim->RequestsOf(PLAY_ON_REQ).size() > nBefore; }));
        const SegmentRecord rec = LastPayload(PLAY_ON_REQ);
        UserTime at{2026, (DWORD)c.month, (DWORD)c.day, (DWORD)c.hour, 30, 5};
        const DWORD t = main.GetUsertimeToTime_t(&at);
        EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0x2u);
        EXPECT_EQ(rec.m_byKinds[0], 0x3F);
        EXPECT_EQ(LoadBE32(rec.m_byStart), t);
        EXPECT_EQ(LoadBE32(rec.m_byEnd), 0u);
        EXPECT_EQ(LoadBE32(rec.m_byRef1), 0u);
        EXPECT_EQ(conn->m_playResume.m_bValid, 1);
        EXPECT_EQ(conn->m_playResume.m_nSourceView, 0);
        EXPECT_EQ(conn->m_playResume.m_tStart, t);
        EXPECT_EQ(conn->m_playResume.m_dwChannelMask, 0x2u);
        EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult == IDOK; }));
        // The recorder answers: a moment after every recording is refused, one inside plays.
        EXPECT_TRUE(PumpUntil([&] { return conn->m_bPlayReqPending == 0; }));
        if (c.recorded)
            EXPECT_TRUE(sim->WaitForRequest(PLAY_DATA_REQ, 5s));
        else
            EXPECT_EQ(conn->m_bPlayOn.load(), 0);
        CloseFrame();
    }
}

TEST_F(DateTimeViewTest, TheBackupSpanRefusesPicksThatEndBeforeItStarts)
{
    SetClock(2026, 6, 15);
    CBackupDateTimeDlg* pView = OpenBackup();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(Labels(pView->m_stDate[0], 3), (std::vector<std::string>{"2026.", "06.", "15."}));
    EXPECT_EQ(Labels(pView->m_stDate[1], 3), (std::vector<std::string>{"2026.", "06.", "15."}));
    EXPECT_EQ(Label(pView->m_stTime[0]), "00 : 00 : 00");
    EXPECT_EQ(Label(pView->m_stTime[1]), "23 : 59 : 59");
    EXPECT_TRUE(pView->m_btnCalculate.m_bEnabled);
    EXPECT_FALSE(pView->m_btnBackup.m_bEnabled);

    // An end year before the start's is refused; the field keeps its text.
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 0, 25);
    EXPECT_EQ(Label(pView->m_stDate[1][0]), "2026.");
    EXPECT_EQ(pView->m_nYear[1], 2026u);
    // The end's month so that its day is held inside it: the end's day field changes, not the start's.
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 1, 11);
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 2, 30);
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 1, 10);
    EXPECT_EQ(Labels(pView->m_stDate[1], 3), (std::vector<std::string>{"2026.", "11.", "30."}));
    EXPECT_EQ(Label(pView->m_stDate[0][2]), "15.");
    // An end time at or before the start on the same day is refused.
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 1, 5);
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 2, 14);
    frame->OnTimePicked(pView, SPAN_FIELD_START_TIME, 10, 0, 0);
    frame->OnTimePicked(pView, SPAN_FIELD_END_TIME, 10, 0, 0);
    EXPECT_EQ(Label(pView->m_stTime[1]), "23 : 59 : 59");
    frame->OnTimePicked(pView, SPAN_FIELD_END_TIME, 10, 0, 1);
    EXPECT_EQ(Label(pView->m_stTime[1]), "10 : 00 : 01");

    // Start 29 February 10:00:00, end 31 March 09:00:00 of a leap year: the end's month to February would
    // clamp the end to 29 February 09:00:00, before the start; the pick is refused.
    pView->SetMoment(0, UserTime{2028, 1, 28, 10, 0, 0});
    pView->SetMoment(1, UserTime{2028, 2, 30, 9, 0, 0});
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 1, 1);
    EXPECT_EQ(pView->m_nMonth[1], 2u);
    EXPECT_EQ(pView->m_nDay[1], 30u);
    EXPECT_EQ(Labels(pView->m_stDate[1], 3), (std::vector<std::string>{"2028.", "03.", "31."}));
    // With an end time after the start's, the same pick is accepted and clamped.
    pView->SetMoment(1, UserTime{2028, 2, 30, 11, 0, 0});
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 1, 1);
    EXPECT_EQ(Labels(pView->m_stDate[1], 3), (std::vector<std::string>{"2028.", "02.", "29."}));

    // Every pick asks for Calculate again.
    pView->OnTransSize(700);
    EXPECT_TRUE(pView->m_btnBackup.m_bEnabled);
    frame->OnListPicked(pView, SPAN_FIELD_END_DATE + 0, 10); // refused
    EXPECT_TRUE(Label(pView->m_stSize).empty());
    EXPECT_FALSE(pView->m_btnBackup.m_bEnabled);
    EXPECT_TRUE(pView->m_btnCalculate.m_bEnabled);
    // While the frame is busy the fields open no picker.
    frame->SetBusy(TRUE);
    ClickField(pView, pView->m_stDate[0][0]);
    ClickField(pView, pView->m_stTime[0]);
    EXPECT_EQ(frame->m_pListPicker, nullptr);
    EXPECT_EQ(frame->m_pTimePicker, nullptr);
    frame->SetBusy(FALSE);
    ClickField(pView, pView->m_stTime[1]);
    ASSERT_NE(frame->m_pTimePicker, nullptr);
    EXPECT_EQ(frame->m_pTimePicker->m_request.m_nHour, 11u);
}

TEST_F(DateTimeViewTest, CalculateAndBackupCarryTheTypedSpanInsideAndOutsideTheRecordings)
{
    Record(kDay + 43200, kDay + 46800, 0x3);
    CBackupDateTimeDlg* pView = OpenBackup();
    ASSERT_NE(pView, nullptr);
    frame->m_dwChannelMask = 0x1;
    struct
    {
        int month, day;
        bool recorded;
    } cases[] = {{10, 0, false}, {2, 13, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.month);
        pView->SetMoment(0, UserTime{2026, (DWORD)c.month, (DWORD)c.day, 0, 0, 0});
        pView->SetMoment(1, UserTime{2026, (DWORD)c.month, (DWORD)c.day, 23, 59, 59});
        const size_t nBefore = sim->RequestsOf(TRANS_ON_REQ).size();
        pView->m_stSize.SetText("");
        Click(pView->m_btnCalculate);
        EXPECT_FALSE(pView->m_btnCalculate.m_bEnabled);
        // The size answer shows in the label, "0 KByte" included.
        ASSERT_TRUE(PumpUntil([&] { return sim->RequestsOf(TRANS_ON_REQ).size() > nBefore && !Label(pView->m_stSize).empty(); }));
        const SegmentRecord rec = LastPayload(TRANS_ON_REQ);
        UserTime s{2026, (DWORD)c.month, (DWORD)c.day, 0, 0, 0}, e{2026, (DWORD)c.month, (DWORD)c.day, 23, 59, 59};
        EXPECT_EQ(LoadBE32(rec.m_byStart), main.GetUsertimeToTime_t(&s));
        EXPECT_EQ(LoadBE32(rec.m_byEnd), main.GetUsertimeToTime_t(&e));
        EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0x1u);
        EXPECT_EQ(rec.m_byKinds[0], 0x3F);
        if (c.recorded)
        {
            EXPECT_GT(pView->m_nTransSizeKB, 0u);
            EXPECT_TRUE(pView->m_btnBackup.m_bEnabled);
            EXPECT_FALSE(pView->m_btnCalculate.m_bEnabled);
        }
        else
        {
            EXPECT_EQ(pView->m_nTransSizeKB, 0u);
            EXPECT_EQ(Label(pView->m_stSize), "0 KByte");
            EXPECT_FALSE(pView->m_btnBackup.m_bEnabled);
            EXPECT_TRUE(pView->m_btnCalculate.m_bEnabled);
        }
    }
    const SegmentRecord sized = LastPayload(TRANS_ON_REQ);
    Click(pView->m_btnBackup);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_DATA_REQ, 5s));
    const SegmentRecord rec = LastPayload(TRANS_DATA_REQ);
    EXPECT_EQ(std::memcmp(&rec, &sized, sizeof rec), 0) << "the download asks for the span it sized";
    EXPECT_EQ(conn->m_bTransOn.load(), 1);
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult == IDOK; }));
}

TEST_F(DateTimeViewTest, AMarkedSpanFillsTheFieldsAsTheRecordersClockShowsIt)
{
    struct
    {
        DWORD start, end;
        std::vector<std::string> startDate, endDate;
        std::string startTime, endTime;
    } cases[] = {
        {kDay + 3605, kDay + 7200, {"2026.", "03.", "14."}, {"2026.", "03.", "14."}, "01 : 00 : 05", "02 : 00 : 00"},
        // Beyond the years the fields offer: the year is held at 2037.
        {zrsim::CatalogDayStart(2037, 12, 31) + 60, 0x7FFFFFF0u, {"2037.", "12.", "31."}, {"2037.", "01.", "19."},
         "00 : 01 : 00", "03 : 13 : 52"},
    };
    Connect();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        OpenWithOwner(true, true, c.start, c.end);
        CBackupDateTimeDlg* pView = frame->m_pBackupDateTimeView;
        ASSERT_NE(pView, nullptr);
        EXPECT_EQ(Labels(pView->m_stDate[0], 3), c.startDate);
        EXPECT_EQ(Labels(pView->m_stDate[1], 3), c.endDate);
        EXPECT_EQ(Label(pView->m_stTime[0]), c.startTime);
        EXPECT_EQ(Label(pView->m_stTime[1]), c.endTime);
        CloseFrame();
    }
}

TEST_F(DateTimeViewTest, AWithdrawnRightClosesTheNamePromptBeforeTheFrameAndNoDownloadStarts)
{
    Record(kDay + 43200, kDay + 46800, 0x3);
    CBackupDateTimeDlg* pView = OpenBackup();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(conn->m_bNewFirmware, 1);
    frame->m_dwChannelMask = 0x1;
    pView->SetMoment(0, UserTime{2026, 2, 13, 0, 0, 0});
    pView->SetMoment(1, UserTime{2026, 2, 13, 23, 59, 59});
    Click(pView->m_btnCalculate);
    ASSERT_TRUE(PumpUntil([&] { return pView->m_btnBackup.m_bEnabled != FALSE; }));

    // The real prompt: while it runs it is the frame's pop-up, and the recorder withdraws search and backup.
    CBackupRequests::s_pfnAskName = nullptr;
    zrtest::StepWnd stepWnd;
    ASSERT_TRUE(stepWnd.CreateEx(0, nullptr, "step", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND hPrompt = nullptr;
    stepWnd.step = [&]
    {
        hPrompt = frame->GetPopupWindow();
        if (hPrompt == nullptr)
            ::PostMessage(::GetActiveWindow(), WM_CLOSE, 0, 0); // unknown to the frame: end it here
        std::array<uint8_t, 9> rights;
        rights.fill(1);
        rights[RIGHT_ROW_SEARCH] = 0;
        rights[RIGHT_ROW_BACKUP] = 0;
        EXPECT_TRUE(sim->SendRightChange(rights));
    };
    stepWnd.PostMessage(zrtest::StepWnd::WM_STEP, 0, 0);
    Click(pView->m_btnBackup); // returns when the prompt has closed
    ASSERT_NE(hPrompt, nullptr) << "the prompt was the frame's pop-up";
    EXPECT_FALSE(::IsWindow(hPrompt));
    EXPECT_EQ(frame->GetPopupWindow(), nullptr);
    // The frame closes after it, and nothing is downloaded.
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult != -1 || frame->GetSafeHwnd() == nullptr; }));
    EXPECT_TRUE(sim->RequestsOf(TRANS_DATA_REQ).empty());
    EXPECT_EQ(conn->m_bTransOn.load(), 0);
    stepWnd.DestroyWindow();
}
