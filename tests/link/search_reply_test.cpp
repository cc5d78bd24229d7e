// The search replies reach the open search frame: fragments collect in its reply buffer, whole records
// become its lists, refusals and answers without records (also without any payload) free the frame, replies for a closed frame and
// past the buffer's end go nowhere, and the size answer of a download goes to the frame's window.
#include "test_support.h"
#include "AppMessages.h"
#include "DvrConnection.h"

#include "recorder_sim.h"
#include "sim_records.h"

#include "afxwnd.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{

const uint32_t kDay = zrsim::CatalogDayStart(2026, 3, 14);

// The frame's side: a window that records the messages it gets, and the sink the link writes into.
class TestFrame : public CWnd, public CSearchReplySink
{
public:
    std::vector<UINT> messages;
    std::vector<WPARAM> sizes;
    HWND GetReplyWindow() override { return GetSafeHwnd(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_USER || message == WM_CLOSE)
        {
            messages.push_back(message);
            if (message == WM_SEARCH_TRANS_SIZE)
                sizes.push_back(wParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class NoticeWnd : public CWnd
{
public:
    std::vector<LPARAM> notices;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SHOW_NOTICE)
            notices.push_back(lParam);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class SearchReplyTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    TestFrame frame;
    NoticeWnd main;
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        zrsim::CatalogSegment s;
        s.start = kDay + 3600;
        s.end = kDay + 7200;
        s.channels = 0x3;
        config.catalog.Add(s);
        s.start = zrsim::CatalogDayStart(2025, 1, 1);
        s.end = s.start + 10;
        config.catalog.Add(s);
        ASSERT_TRUE(frame.CreateEx(0, nullptr, "frame", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    void TearDown() override
    {
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
        }
        if (sim)
            sim->Stop();
        frame.DestroyWindow();
        main.DestroyWindow();
    }
    void Connect()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        conn = new CDvrConnection(&main, nullptr);
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bHelloAccepted != 0; }));
        conn->SetSearchDlg(&frame);
    }
    // A request as the frame sends it.
    void Send(WORD cmd, const void* p = nullptr, DWORD n = 0)
    {
        frame.m_bBusy = 1;
        conn->SendRequest(cmd, p, n);
    }
    // A request the recorder keeps silent about: the test sends its answer.
    void SendUnanswered(WORD cmd)
    {
        sim->UpdateScript([cmd](zrsim::Script& s) { s.unanswered.insert(cmd); });
        conn->SendRequest(cmd);
    }
    bool Got(UINT message, size_t count = 1)
    {
        return PumpUntil([&] { return (size_t)std::count(frame.messages.begin(), frame.messages.end(), message) >= count; });
    }
};

DayRequest Day(int y, int m, int d)
{
    DayRequest r{};
    StoreBE32(r.m_byYear, (uint32_t)y);
    r.m_byMonth = (BYTE)m;
    r.m_byDay = (BYTE)d;
    return r;
}

} // namespace

TEST_F(SearchReplyTest, MonthAndDayRepliesInFragmentsBecomeTheFramesLists)
{
    config.script.fragmentSize = 100;
    Connect();
    Send(PLAY_INFO_MONTH_REQ);
    ASSERT_TRUE(Got(WM_SEARCH_PLAY_MONTH));
    std::vector<MonthRecord> months;
    ASSERT_TRUE(frame.TakePendingMonths(months));
    ASSERT_EQ(months.size(), 2u); // 752 bytes in 8 fragments
    EXPECT_EQ(LoadBE32(months[1].m_byYear), 2026u);
    EXPECT_EQ(frame.m_nReplyLen, 0u);
    EXPECT_EQ(conn->m_playResume.m_nCachedMonths, 2u);

    DayRequest d = Day(2026, 3, 14);
    Send(TRANS_INFO_DAY_REQ, &d, sizeof d);
    ASSERT_TRUE(Got(WM_SEARCH_TRANS_DAY));
    std::vector<SegmentRecord> segs;
    ASSERT_TRUE(frame.TakePendingSegments(segs));
    EXPECT_EQ(segs.size(), 1u);
    EXPECT_EQ(conn->m_playResume.m_nCachedEvents, 0u) << "backup days keep no resume copy";
}

TEST_F(SearchReplyTest, RefusalsAndEmptyAnswersFreeTheFrame)
{
    config.script.refuse[PLAY_INFO_MONTH_REQ] = 83;
    Connect();
    // Month refused with "no data": the calendar opens over the list held, without a notice.
    Send(PLAY_INFO_MONTH_REQ);
    ASSERT_TRUE(Got(WM_SEARCH_PLAY_MONTH));
    // A day without recordings: the no-data notice, the frame no longer busy.
    DayRequest d = Day(2026, 3, 20);
    Send(PLAY_INFO_DAY_REQ, &d, sizeof d);
    ASSERT_TRUE(PumpUntil([&] { return !main.notices.empty() && frame.m_bBusy == 0; }));
    EXPECT_EQ(main.notices[0], MAKE_NOTICE(NOTICE_NO_DATA, 0));
    // An event reply with no whole record (10 bytes) is no data too: the event list opens empty.
    frame.m_bBusy = 1; // before the reply, which may be handled at once
    SendUnanswered(INTERVAL_INFO_REQ);
    sim->SendMessage(EVENT_INFO_ACK, std::vector<uint8_t>(10, 1));
    ASSERT_TRUE(Got(WM_SEARCH_EVENT_INFO));
    std::vector<SegmentRecord> segs(3);
    ASSERT_TRUE(frame.TakePendingSegments(segs));
    EXPECT_TRUE(segs.empty());
    EXPECT_EQ(frame.m_bBusy, 0);
    EXPECT_EQ(frame.m_nReplyLen, 0u) << "nothing is left to precede the next reply";
    // A refused status request closes the frame.
    SendUnanswered(STATUS_INFO_REQ);
    sim->SendMessage(STATUS_INFO_NACK, {0, 0, 0, 1});
    ASSERT_TRUE(Got(WM_CLOSE));
}

// A recorder that answers a search without records by the answer itself, without a payload: each is the
// recorder's "no data", as its refusal with code 83 is, and the frame is free again.
TEST_F(SearchReplyTest, AnswersWithoutAPayloadAreNoData)
{
    config.catalog = zrsim::RecordingCatalog{};
    config.demoCatalog = false;
    config.script.emptySearchAcked = true;
    Connect();
    // The month flags: the calendar opens over the list held, without a notice.
    Send(PLAY_INFO_MONTH_REQ);
    ASSERT_TRUE(Got(WM_SEARCH_PLAY_MONTH));
    EXPECT_EQ(frame.m_bBusy, 0);
    EXPECT_TRUE(main.notices.empty());
    std::vector<MonthRecord> months;
    EXPECT_FALSE(frame.TakePendingMonths(months));
    // A day: the no-data notice.
    DayRequest d = Day(2026, 3, 14);
    Send(PLAY_INFO_DAY_REQ, &d, sizeof d);
    ASSERT_TRUE(PumpUntil([&] { return !main.notices.empty() && frame.m_bBusy == 0; }));
    EXPECT_EQ(main.notices[0], MAKE_NOTICE(NOTICE_NO_DATA, 0));
    // The event search: the event list opens empty.
    SegmentRecord span{};
    StoreBE32(span.m_byChannelMask, 0xF);
    StoreBE32(span.m_byStart, kDay);
    StoreBE32(span.m_byEnd, kDay + 86400);
    Send(INTERVAL_INFO_REQ, &span, sizeof span);
    ASSERT_TRUE(Got(WM_SEARCH_EVENT_INFO));
    std::vector<SegmentRecord> segs(3);
    ASSERT_TRUE(frame.TakePendingSegments(segs));
    EXPECT_TRUE(segs.empty());
    EXPECT_EQ(frame.m_bBusy, 0);
    EXPECT_NE(conn->m_nSockThreadID.load(), 0u);
}

TEST_F(SearchReplyTest, RepliesPastTheBufferAndForAClosedFrameGoNowhere)
{
    Connect();
    // 2,400,100 bytes of log records: the buffer keeps its 2,400,000 and the message still comes.
    std::vector<uint8_t> big(SEARCH_REPLY_BUFFER_SIZE + 100, 0x5A);
    SendUnanswered(LOG_INFO_REQ);
    sim->SendMessage(LOG_INFO_ACK, big);
    ASSERT_TRUE(Got(WM_SEARCH_LOG_INFO));
    EXPECT_EQ(frame.m_nReplyLen, SEARCH_REPLY_BUFFER_SIZE);
    frame.ClearReplyBuffer();
    frame.messages.clear();

    // Closed frame: a late reply is read and dropped, and the link goes on.
    SendUnanswered(PLAY_INFO_DAY_REQ);
    conn->SetSearchDlg(nullptr);
    sim->SendMessage(PLAY_INFO_DAY_ACK, std::vector<uint8_t>(48, 2));
    Send(PLAY_INFO_MONTH_REQ);
    ASSERT_TRUE(sim->WaitForRequest(PLAY_INFO_MONTH_REQ, 5s));
    PumpUntil([] { return false; }, 200ms);
    EXPECT_TRUE(frame.messages.empty());
    EXPECT_EQ(frame.m_nReplyLen, 0u);
    EXPECT_NE(conn->m_nSockThreadID.load(), 0u);
}

TEST_F(SearchReplyTest, DownloadSizeGoesToTheFramesWindowAndCode87KeepsItsSizes)
{
    Connect();
    SegmentRecord rec{};
    StoreBE32(rec.m_byChannelMask, 0x3);
    StoreBE32(rec.m_byStart, kDay + 3600);
    StoreBE32(rec.m_byEnd, kDay + 3609);
    Send(TRANS_ON_REQ, &rec, sizeof rec);
    ASSERT_TRUE(Got(WM_SEARCH_TRANS_SIZE));
    EXPECT_GT(frame.sizes[0], 0u);
    EXPECT_EQ(frame.m_bBusy, 0);

    sim->UpdateScript(
        [](zrsim::Script& s)
        {
            s.refuse[TRANS_ON_REQ] = 87;
            s.refuseExtra[TRANS_ON_REQ] = {2048, 512};
        });
    Send(TRANS_ON_REQ, &rec, sizeof rec);
    ASSERT_TRUE(PumpUntil([&] { return !main.notices.empty(); }));
    EXPECT_EQ(main.notices[0], MAKE_NOTICE(NOTICE_NACK, 5));
    EXPECT_EQ(conn->m_nTransNeedMB, 2048);
    EXPECT_EQ(conn->m_nTransFreeMB, 512);
    EXPECT_EQ(frame.m_bBusy, 0);
}

// A refusal for want of disk space gives the space needed and the space free in its bytes 4 to 11, also when
// more follows them; one without them leaves the figures of the last.
TEST_F(SearchReplyTest, Code87GivesItsSizesFromItsFirstTwelveBytes)
{
    Connect();
    struct Case
    {
        const char* name;
        std::vector<uint8_t> tail; // behind the code
        int needMB;
        int freeMB;
    };
    const Case cases[] = {
        {"twelve bytes", {0, 0, 0x08, 0, 0, 0, 0x02, 0}, 2048, 512},
        {"twenty bytes", {0, 0, 0x0C, 0, 0, 0, 0x01, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 7}, 3072, 256},
        {"the code alone", {}, 3072, 256},
        {"eight bytes", {0, 0, 0, 9}, 3072, 256},
    };
    sim->UpdateScript([](zrsim::Script& s) { s.unanswered.insert(TRANS_ON_REQ); });
    SegmentRecord rec{};
    StoreBE32(rec.m_byChannelMask, 0x3);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        main.notices.clear();
        Send(TRANS_ON_REQ, &rec, sizeof rec);
        std::vector<uint8_t> refusal = zrsim::BuildNack(87);
        refusal.insert(refusal.end(), c.tail.begin(), c.tail.end());
        ASSERT_TRUE(sim->SendMessage(TRANS_ON_NACK, refusal));
        ASSERT_TRUE(PumpUntil([&] { return !main.notices.empty() && frame.m_bBusy == 0; }));
        EXPECT_EQ(main.notices, std::vector<LPARAM>{MAKE_NOTICE(NOTICE_NACK, 5)});
        EXPECT_EQ(conn->m_nTransNeedMB, c.needMB);
        EXPECT_EQ(conn->m_nTransFreeMB, c.freeMB);
    }
}
