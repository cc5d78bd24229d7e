// The event search and the two event lists over the simulator's catalogue: the search's request, the lists
// per kind and per frame channel mask, Play of an event (its request byte for byte, the resume data and the
// list reopened by the next frame), the backup list's Calculate and Backup (kind bit, then every kind), the
// no-selection path, the busy frame, a refused search and bytes left in the reply buffer.
#include "search_view_fixture.h"

#include "SearchEventViews.h"

#include "afxlistview.h"
#include "afxmodule.h"

using namespace scaltest;

namespace
{

const uint32_t kDay = zrsim::CatalogDayStart(2026, 3, 14);

class ViewOwner : public CSearchOwner
{
public:
    DWORD nFreeMB = 100000;
    BOOL GetSaveDriveSpace(DWORD* pFreeMB, DWORD* pTotalMB) override
    {
        *pFreeMB = nFreeMB;
        *pTotalMB = 200000;
        return TRUE;
    }
};

int g_nPrompts = 0;
std::string AnswerName(CWnd*, const char*)
{
    ++g_nPrompts;
    return "event";
}

class EventViewTest : public SearchViewTest
{
protected:
    ViewOwner owner;

    void SetUp() override
    {
        SearchViewTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadResourceModule());
        g_nPrompts = 0;
        CBackupRequests::s_pfnAskName = &AnswerName;
    }
    void TearDown() override
    {
        CBackupRequests::s_pfnAskName = nullptr;
        SearchViewTest::TearDown();
    }

    // Three events of kind 1 (channels 1, 2, 3), two of kind 2 (channels 2 and 16), one of kind 4, and a
    // recording without an event kind.
    void RecordEvents()
    {
        config.channels = 16;
        Record(kDay + 100, kDay + 199, 0x0001, 0x02);
        Record(kDay + 200, kDay + 299, 0x0002, 0x04);
        Record(kDay + 300, kDay + 399, 0x0002, 0x02);
        Record(kDay + 400, kDay + 499, 0x0004, 0x10);
        Record(kDay + 500, kDay + 599, 0x8000, 0x04);
        Record(kDay + 600, kDay + 699, 0x0004, 0x02);
        Record(kDay + 700, kDay + 799, 0x0001, 0x01);
    }

    // Connects and shows the event search view of the Search or the Backup menu.
    CEventSearchDlg* OpenSearch(bool bBackup = false)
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
            frame->m_pBackupMenu->Choose(CRemoteBackupMenu::ENTRY_EVENT);
        }
        else
            frame->m_pSearchMenu->Choose(CRemoteSearchMenu::ENTRY_EVENT);
        return frame->m_pEventSearchView;
    }
    // Searches the whole of 2026 and waits for the list of the open menu.
    CEventListDlg* Search(CEventSearchDlg* pSearch, bool bBackup = false)
    {
        pSearch->SetMoment(0, UserTime{2026, 0, 0, 0, 0, 0});
        pSearch->SetMoment(1, UserTime{2026, 11, 30, 23, 59, 59});
        Click(pSearch->m_btnSearch);
        CEventListDlg* pList = nullptr;
        PumpUntil([&] {
            pList = bBackup ? (CEventListDlg*)frame->m_pBackupEventListView : (CEventListDlg*)frame->m_pPlayEventListView;
            return pList != nullptr;
        });
        return pList;
    }
    static std::string Cell(CEventListDlg* pList, int row, int column)
    {
        return (LPCSTR)pList->m_list.GetItemText(row, column);
    }
    static void SelectRow(CEventListDlg* pList, int row)
    {
        pList->m_list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static std::string Label(CWnd& label)
    {
        CString text;
        label.GetWindowText(text);
        return (LPCSTR)text;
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
    const zrsim::CatalogSegment& Segment(int i) { return config.catalog.Segments()[i]; }
};

} // namespace

TEST_F(EventViewTest, SearchAsksForEveryChannelAndTheListShowsOneKindAtATime)
{
    RecordEvents();
    CEventSearchDlg* pSearch = OpenSearch();
    ASSERT_NE(pSearch, nullptr);
    EXPECT_FALSE(frame->IsBusy());
    frame->m_dwChannelMask = 0x3;
    CEventListDlg* pList = Search(pSearch);
    ASSERT_NE(pList, nullptr);
    const SegmentRecord rec = LastPayload(INTERVAL_INFO_REQ);
    EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0xFFFFu) << "the search asks for every channel";
    EXPECT_EQ(rec.m_byKinds[0], 0x3F);
    UserTime start{2026, 0, 0, 0, 0, 0}, end{2026, 11, 30, 23, 59, 59};
    EXPECT_EQ(LoadBE32(rec.m_byStart), main.GetUsertimeToTime_t(&start));
    EXPECT_EQ(LoadBE32(rec.m_byEnd), main.GetUsertimeToTime_t(&end));
    EXPECT_EQ(frame->m_nSegRecs, 6u);
    EXPECT_FALSE(frame->IsBusy());

    // Channels 1 and 2 only: kind 1 shows its two events there, with the channels column.
    EXPECT_EQ(pList->m_nKindFilter, 1u);
    ASSERT_EQ(pList->m_list.GetItemCount(), 2);
    char text[RECORDER_TIME_TEXT];
    FormatRecorderTime(kDay + 100, text, 0);
    EXPECT_EQ(Cell(pList, 0, 0), text);
    FormatRecorderTime(kDay + 199, text, 0);
    EXPECT_EQ(Cell(pList, 0, 1), text);
    EXPECT_EQ(Cell(pList, 0, 2), "01 ");
    EXPECT_EQ(Cell(pList, 1, 2), "02 ");
    Click(pList->m_btnKind[1]);
    EXPECT_EQ(pList->m_nKindFilter, 2u);
    EXPECT_EQ(pList->m_list.GetItemCount(), 1);
    Click(pList->m_btnKind[2]);
    EXPECT_EQ(pList->m_list.GetItemCount(), 0);

    // Each channel selection of the frame lists the events that share a channel with it.
    struct
    {
        DWORD mask;
        DWORD counts[3];
        UINT firstKind;
    } cases[] = {
        {0xFFFF, {3, 2, 1}, 1}, {0x0004, {1, 0, 1}, 1}, {0x8000, {0, 1, 0}, 2},
        {0x0008, {0, 0, 0}, 1}, {0x0000, {0, 0, 0}, 1}, {0x8004, {1, 1, 1}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        frame->CloseViewsExcept(nullptr);
        frame->m_dwChannelMask = c.mask;
        frame->ShowPlayEventListView();
        CEventListDlg* pView = frame->m_pPlayEventListView;
        ASSERT_NE(pView, nullptr);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pView->m_nKindCount[k], c.counts[k]) << k;
        EXPECT_EQ(pView->m_nKindFilter, c.firstKind);
        EXPECT_EQ(pView->m_list.GetItemCount(), (int)c.counts[EventKindIndex(c.firstKind)]);
    }
}

TEST_F(EventViewTest, PlaySendsTheEventWithItsReferencesAndTheNextFrameReopensTheList)
{
    RecordEvents();
    CEventSearchDlg* pSearch = OpenSearch();
    ASSERT_NE(pSearch, nullptr);
    frame->m_dwChannelMask = 0xFFFF;
    auto* pList = static_cast<CPlayEventListDlg*>(Search(pSearch));
    ASSERT_NE(pList, nullptr);
    // A new search opens the list with its first row selected.
    EXPECT_EQ(pList->m_nSelRow, 0);
    EXPECT_TRUE(pList->m_btnPlay.m_bEnabled);

    Click(pList->m_btnKind[1]);
    SelectRow(pList, 1);
    EXPECT_EQ(pList->m_nSelRow, 1);
    frame->m_dwChannelMask = 0x8003;
    Click(pList->m_btnPlay);
    ASSERT_TRUE(sim->WaitForRequest(PLAY_EVENT_REQ, 5s));
    // The second motion event of the answer (channel 16), kind 2 as bit 2, its references byte for byte.
    const SegmentRecord rec = LastPayload(PLAY_EVENT_REQ);
    uint8_t ref1[4], ref2[4];
    zrsim::RecordingCatalog::EventRefs(Segment(4), ref1, ref2);
    EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0x8003u);
    EXPECT_EQ(rec.m_byKinds[0], 0x04);
    EXPECT_EQ(std::memcmp(rec.m_byRef1, ref1, 4), 0);
    EXPECT_EQ(std::memcmp(rec.m_byRef2, ref2, 4), 0);
    EXPECT_EQ(LoadBE32(rec.m_byStart), kDay + 500);
    EXPECT_EQ(LoadBE32(rec.m_byEnd), kDay + 599);
    EXPECT_EQ(std::memcmp(&conn->m_dwPlayAbsTime[0], ref1, 4), 0);
    EXPECT_EQ(std::memcmp(&conn->m_dwPlayAbsTime[1], ref2, 4), 0);

    const PlayResume& resume = conn->m_playResume;
    EXPECT_EQ(resume.m_bValid, 1);
    EXPECT_EQ(resume.m_nSourceView, 1);
    EXPECT_EQ(resume.m_nEventKind, 1u);
    EXPECT_EQ(resume.m_nEventRow, 1u);
    EXPECT_EQ(resume.m_tStart, kDay + 500);
    EXPECT_EQ(resume.m_dwChannelMask, 0x8003u);
    EXPECT_EQ(resume.m_nResumeEvents, 6u);
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult == IDOK; }));

    // The next frame reopens the list over the same events, on the played kind and row.
    CloseFrame();
    frame = std::make_unique<CRemoteSearchDlg>(&main, SOCKET(conn->m_hSocket), 255, &owner);
    conn->SetSearchDlg(frame.get());
    ASSERT_TRUE(frame->Create(IDD_REMOTE_SEARCH, nullptr));
    ASSERT_NE(frame->m_pPlayEventListView, nullptr);
    EXPECT_EQ(frame->m_pPlayEventListView->m_nKindFilter, 2u);
    EXPECT_EQ(frame->m_pPlayEventListView->m_nSelRow, 1);
    EXPECT_EQ(frame->m_pPlayEventListView->m_list.GetItemCount(), 2);

    // A new search drops what the playback remembered.
    Click(frame->m_pPlayEventListView->m_btnPrev);
    ASSERT_NE(frame->m_pEventSearchView, nullptr);
    EXPECT_EQ(frame->m_pPlayEventListView, nullptr);
    Search(frame->m_pEventSearchView);
    EXPECT_EQ(conn->m_playResume.m_bValid, 0);
    EXPECT_EQ(conn->m_playResume.m_pResumeEvents, nullptr);
}

TEST_F(EventViewTest, BackupListCalculatesTheEventsKindAndDownloadsEveryKindOfItsSpan)
{
    RecordEvents();
    CEventSearchDlg* pSearch = OpenSearch(true);
    ASSERT_NE(pSearch, nullptr);
    frame->m_dwChannelMask = 0xFFFF;
    auto* pList = static_cast<CBackupEventListDlg*>(Search(pSearch, true));
    ASSERT_NE(pList, nullptr);
    EXPECT_FALSE(pList->m_btnCalculate.m_bEnabled);
    EXPECT_FALSE(pList->m_btnBackup.m_bEnabled);

    // No selected row: Calculate sends nothing.
    pList->SendTransOnReq();
    EXPECT_FALSE(frame->IsBusy());

    // Kind 4: its one event. Calculate asks for its span with the kind's bit.
    Click(pList->m_btnKind[2]);
    SelectRow(pList, 0);
    EXPECT_TRUE(pList->m_btnCalculate.m_bEnabled);
    frame->m_dwChannelMask = 0x0005;
    Click(pList->m_btnCalculate);
    EXPECT_TRUE(frame->IsBusy());
    ASSERT_TRUE(sim->WaitForRequest(TRANS_ON_REQ, 5s));
    SegmentRecord rec = LastPayload(TRANS_ON_REQ);
    EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0x5u);
    EXPECT_EQ(rec.m_byKinds[0], 0x10);
    EXPECT_EQ(LoadBE32(rec.m_byRef1), 0u);
    EXPECT_EQ(LoadBE32(rec.m_byStart), kDay + 400);
    EXPECT_EQ(LoadBE32(rec.m_byEnd), kDay + 499);

    ASSERT_TRUE(PumpUntil([&] { return pList->m_nTransSizeKB > 0; }));
    EXPECT_FALSE(frame->IsBusy());
    EXPECT_FALSE(Label(pList->m_stSize).empty());
    EXPECT_TRUE(pList->m_btnBackup.m_bEnabled);
    EXPECT_FALSE(pList->m_btnCalculate.m_bEnabled);

    // While a size is awaited, kind buttons and list clicks do nothing.
    frame->SetBusy(TRUE);
    Click(pList->m_btnKind[0]);
    EXPECT_EQ(pList->m_nKindFilter, 4u);
    pList->m_list.SetItemState(0, 0, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(pList->m_btnBackup.m_bEnabled);
    frame->SetBusy(FALSE);

    // Backup: the name prompt, then the same span with every kind, and the frame's end.
    Click(pList->m_btnBackup);
    ASSERT_TRUE(sim->WaitForRequest(TRANS_DATA_REQ, 5s));
    EXPECT_EQ(g_nPrompts, 1);
    rec = LastPayload(TRANS_DATA_REQ);
    EXPECT_EQ(LoadBE32(rec.m_byChannelMask), 0x5u);
    EXPECT_EQ(rec.m_byKinds[0], 0);
    EXPECT_EQ(LoadBE32(rec.m_byStart), kDay + 400);
    EXPECT_EQ(LoadBE32(rec.m_byEnd), kDay + 499);
    EXPECT_EQ(conn->m_bTransOn.load(), 1);
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult == IDOK; }));
}

TEST_F(EventViewTest, BackupWithoutASelectedEventOnlyClosesTheFrame)
{
    RecordEvents();
    CEventSearchDlg* pSearch = OpenSearch(true);
    ASSERT_NE(pSearch, nullptr);
    frame->m_dwChannelMask = 0xFFFF;
    auto* pList = static_cast<CBackupEventListDlg*>(Search(pSearch, true));
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nSelRow, -1);
    pList->StartBackup();
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult == IDOK; }));
    EXPECT_EQ(g_nPrompts, 0);
    EXPECT_EQ(Requests(TRANS_DATA_REQ), 0);
    EXPECT_EQ(conn->m_bTransOn.load(), 0);
}

TEST_F(EventViewTest, ARefusedSearchOpensTheEmptyListAndOldReplyBytesDoNotShiftTheAnswer)
{
    config.channels = 16;
    CEventSearchDlg* pSearch = OpenSearch();
    ASSERT_NE(pSearch, nullptr);
    // An empty catalogue: the recorder refuses with "no data"; the list opens empty on kind 1.
    CEventListDlg* pList = Search(pSearch);
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nKindFilter, 1u);
    EXPECT_EQ(pList->m_list.GetItemCount(), 0);
    EXPECT_FALSE(frame->IsBusy());
    // Play without a row marks nothing, sends nothing and closes the frame.
    Click(static_cast<CPlayEventListDlg*>(pList)->m_btnPlay);
    EXPECT_TRUE(PumpUntil([&] { return frame->m_nEndResult == IDOK; }));
    EXPECT_EQ(Requests(PLAY_EVENT_REQ), 0);
    CloseFrame();

    // Bytes that an earlier answer left in the buffer do not stand before the events.
    zrsim::CatalogSegment s;
    s.start = kDay + 100;
    s.end = kDay + 199;
    s.channels = 0x1;
    s.kindBits = 0x04;
    sim->Stop();
    config.catalog = zrsim::RecordingCatalog{};
    ASSERT_TRUE(config.catalog.Add(s));
    conn->DestroyWindow();
    delete conn;
    conn = nullptr;
    main.m_pConnection = nullptr;
    pSearch = OpenSearch();
    ASSERT_NE(pSearch, nullptr);
    {
        std::lock_guard<std::mutex> g(frame->m_csReply);
        std::memset(frame->m_pReplyBuf, 0xAB, 7);
        frame->m_nReplyLen = 7;
    }
    pList = Search(pSearch);
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(frame->m_nSegRecs, 1u);
    EXPECT_EQ(pList->m_nKindFilter, 2u);
    EXPECT_EQ(pList->m_list.GetItemCount(), 1);
    EXPECT_EQ(Cell(pList, 0, 2), "01 ");
}
