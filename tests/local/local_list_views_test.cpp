// The local event list and file list: which sets are taken and in which order, the event segments' running
// numbers per kind across sets, the list texts by date format, and both views over downloads from the
// recorder simulator: newest first, the kind buttons, Play starting the player at the chosen event or set
// (with the video window's event play and play key), the remembered kind and row reopened by the next frame,
// Play again moving the running player, Play without a selection, the no-data notice and the recorder's
// playback keeping Play from acting.
#include "LocalListViews.h"
#include "LocalSetScan.h"

#include "local_view_test_util.h"
#include "test_support.h"

#include "DvrConnection.h"

using namespace localtest;
using namespace std::chrono_literals;

TEST(LocalSetScan, SetsAreTakenByTheirTagAndOrderedByTheirFirstStart)
{
    TempRoot root;
    const uint32_t t = At(2026, 5, 2, 9);
    WriteIndex(root.download() + "late.idx", IndexBytes({{t + 7200, t + 7300, 1}}));
    WriteIndex(root.download() + "early.idx", IndexBytes({{t, t + 100, 2}}));
    WriteIndex(root.download() + "lower.idx", IndexBytes({{t + 3600, t + 3700}}, -1, "zrdvr7400"));
    WriteIndex(root.download() + "other.idx", IndexBytes({{t + 60, t + 70}}, -1, "ZRdvr7500"));
    WriteIndex(root.download() + "empty.idx", std::vector<BYTE>());
    std::vector<BYTE> header = IndexBytes({{t + 10, t + 20}});
    header.resize(FILE_HEADER_SIZE); // a header and nothing more: listed with 0 and 0
    WriteIndex(root.download() + "short.idx", header);
    WriteIndex(root.download() + "notes.txt", IndexBytes({{t, t + 1}}));

    const std::vector<LocalSetSummary> sets = ScanLocalSets(root.download());
    ASSERT_EQ(sets.size(), 4u);
    const char* names[4] = {"short", "early", "lower", "late"};
    const DWORD firsts[4] = {0, t, t + 3600, t + 7200};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(sets[i].name, names[i]);
        EXPECT_EQ(sets[i].tFirst, firsts[i]) << names[i];
    }
    EXPECT_EQ(sets[3].tLast, t + 7300);
    EXPECT_TRUE(ScanLocalSets(root.root() + "/missing/").empty());

    const std::vector<LocalPlayRequest> rows = BuildFileRows(sets);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_STREQ(rows[2].m_szName, "lower");
    EXPECT_EQ(rows[2].m_nListId, 2u);
    EXPECT_EQ(rows[2].m_tStart, t + 3600);
    EXPECT_EQ(rows[2].m_tEnd, t + 3700);
    // Newest first: row 0 of 4 shows id 3.
    EXPECT_EQ(NewestFirst(4, 0), 3);
    EXPECT_EQ(NewestFirst(4, 3), 0);
    EXPECT_EQ(NewestFirst(4, 4), -1);
    EXPECT_EQ(NewestFirst(4, -1), -1);
}

TEST(LocalSetScan, EventsAreNumberedPerKindInTheSetsOrder)
{
    TempRoot root;
    const uint32_t t = At(2026, 5, 2, 9);
    // The later set holds two kind 2 events; the earlier one holds one, which comes first.
    WriteIndex(root.download() + "b.idx", IndexBytes({{t + 100, t + 110, 2},
                                                      {t + 120, t + 130, 0},
                                                      {t + 140, t + 150, 2},
                                                      {t + 160, t + 170, 1},
                                                      {t + 180, t + 190, 3},
                                                      {t + 200, t + 200, 4},
                                                      {t + 210, 0x80000005u, 4},
                                                      {t + 220, t + 230, 4}}));
    WriteIndex(root.download() + "a.idx", IndexBytes({{t + 10, t + 20, 2}}));
    LocalEventTable table;
    CollectLocalEvents(root.download(), ScanLocalSets(root.download()), &table);
    ASSERT_TRUE(table.HasData());
    EXPECT_EQ(table.nKindCount[0], 1u);
    EXPECT_EQ(table.nKindCount[1], 3u);
    EXPECT_EQ(table.nKindCount[2], 1u) << "an empty or post-2038 event is left out";
    EXPECT_EQ(table.names[1], (std::vector<std::string>{"a", "b", "b"}));
    const DWORD starts[3] = {t + 10, t + 100, t + 140};
    for (int n = 0; n < 3; ++n)
    {
        const EventListItem* p = FindLocalEvent(table, 2, n);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_tStart, starts[n]);
        EXPECT_EQ(p->m_dwChannelMask, 0u);
    }
    EXPECT_EQ(FindLocalEvent(table, 2, 3), nullptr);
    EXPECT_EQ(FindLocalEvent(table, 2, -1), nullptr);
    EXPECT_EQ(FindLocalEvent(table, 4, 0)->m_tStart, t + 220);

    // A segment count past what the file holds reads what is there.
    std::vector<BYTE> cut = IndexBytes({{t, t + 5, 1}, {t + 10, t + 15, 1}}, 5000);
    cut.resize(IDX_SLOT_OFFSET + IDX_SLOT_SIZE + 10);
    LocalEventTable one;
    CollectIndexEvents(cut.data(), cut.size(), "cut", &one);
    EXPECT_EQ(one.items.size(), 1u);
}

TEST(LocalSetScan, SetsOfOneFirstStartStandAsTheExchangeSortLeavesThem)
{
    TempRoot root;
    const uint32_t t = At(2026, 5, 2, 9);
    for (const char* name : {"s0", "s1", "s2"})
        WriteIndex(root.download() + name + ".idx", std::vector<BYTE>());
    // The first two sets the folder lists start together, the last one earlier; the sort swaps the earlier
    // one to the front and the first set with it, behind the second. Each holds one event of kind 2.
    const std::vector<std::string> listed = FolderIndexOrder(root.download());
    ASSERT_EQ(listed.size(), 3u);
    WriteIndex(root.download() + listed[0] + ".idx", IndexBytes({{t, t + 10, 2}}));
    WriteIndex(root.download() + listed[1] + ".idx", IndexBytes({{t, t + 20, 2}}));
    WriteIndex(root.download() + listed[2] + ".idx", IndexBytes({{t - 200, t - 190, 2}}));
    ASSERT_EQ(FolderIndexOrder(root.download()), listed) << "rewriting the files changed the folder's order";
    const std::vector<std::string> order = {listed[2], listed[1], listed[0]};

    const std::vector<LocalSetSummary> sets = ScanLocalSets(root.download());
    ASSERT_EQ(sets.size(), 3u);
    // The file list's row ids and the event list's running numbers follow that order.
    const std::vector<LocalPlayRequest> rows = BuildFileRows(sets);
    for (UINT id = 0; id < 3; ++id)
    {
        EXPECT_EQ(sets[id].name, order[id]) << id;
        EXPECT_EQ(rows[id].m_szName, order[id]) << id;
        EXPECT_EQ(rows[id].m_nListId, id);
    }
    LocalEventTable table;
    CollectLocalEvents(root.download(), sets, &table);
    EXPECT_EQ(table.names[1], order);
    ASSERT_NE(FindLocalEvent(table, 2, 1), nullptr);
    EXPECT_EQ(FindLocalEvent(table, 2, 1)->m_tEnd, t + 20);
}

TEST(LocalSetScan, TimesAreWrittenByTheDateFormat)
{
    const uint32_t t = At(2026, 5, 2, 9, 8, 7);
    EXPECT_EQ(LocalRecorderTimeText(t, 0), "2026-05-02 09:08:07");
    EXPECT_EQ(LocalRecorderTimeText(t, 1), "05-02-2026 09:08:07");
    EXPECT_EQ(LocalRecorderTimeText(t, 2), "02-05-2026 09:08:07");
    EXPECT_EQ(LocalRecorderTimeText(t, 3), "");
    EXPECT_EQ(LocalRecorderTimeText(0x80000000u, 0), "1970-01-01 00:00:00");
}

// ---- the views over downloaded sets --------------------------------------------------------------------

namespace
{

constexpr int kFps = 5;
const uint32_t T0 = At(2026, 5, 2, 9);
const uint32_t T1 = T0 + 3600;

// "events": kind 1, 2 and 4 segments of 10 s each; "later": an hour later, continuous recording.
const DownloadedSets& Sets()
{
    static const DownloadedSets sets(kFps,
                                     {Seg(T0, T0 + 9, 0x3, 0x02), Seg(T0 + 12, T0 + 21, 0x3, 0x04),
                                      Seg(T0 + 24, T0 + 33, 0x3, 0x10), Seg(T1, T1 + 9, 0x1, 0x01)},
                                     {{T0, T0 + 33, "events"}, {T1, T1 + 9, "later"}});
    return sets;
}

class LocalListViewTest : public LocalViewTest
{
protected:
    CDvrConnection* conn = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(Sets().ok);
        SetUpRoot(Sets().root.root());
    }
    void TearDown() override
    {
        LocalViewTest::TearDown();
        if (conn != nullptr)
        {
            conn->DestroyWindow();
            delete conn;
        }
    }
    static std::vector<std::string> Column(CListCtrl& list, int nColumn)
    {
        std::vector<std::string> out;
        for (int r = 0; r < list.GetItemCount(); ++r)
            out.push_back((LPCSTR)list.GetItemText(r, nColumn));
        return out;
    }
};

} // namespace

TEST_F(LocalListViewTest, TheEventListPlaysTheChosenEventAndIsReopenedOnItsKindAndRow)
{
    OpenFrame();
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_EVENT);
    CLocalEventListDlg* pList = frame->m_pEventListView;
    ASSERT_NE(pList, nullptr);
    EXPECT_TRUE(main.notices.empty());
    EXPECT_EQ(pList->m_nFilter, 1u) << "the first kind with items";
    EXPECT_EQ(pList->m_btnKind[0].m_nState, SKIN_SELECTED);
    EXPECT_EQ(pList->m_btnKind[1].m_nState, SKIN_NORMAL);
    ASSERT_EQ(pList->m_list.GetItemCount(), 1);
    EXPECT_EQ(Column(pList->m_list, 0)[0], LocalRecorderTimeText(T0, 0));
    EXPECT_NE(pList->m_btnPlay.m_nState, SKIN_DISABLED) << "Play takes no selection too";

    // Kind 2: one event; selecting it enables Play; Play starts the player at its start.
    pList->ChooseKind(2);
    EXPECT_EQ(pList->m_btnKind[1].m_nState, SKIN_SELECTED);
    ASSERT_EQ(pList->m_list.GetItemCount(), 1);
    pList->SelectRow(0);
    EXPECT_EQ(pList->m_nSelected, 0);
    EXPECT_NE(pList->m_btnPlay.m_nState, SKIN_DISABLED);
    pList->OnPlay();
    ASSERT_TRUE(WaitShownBetween(T0 + 12, T0 + 21));
    EXPECT_EQ(video->m_bEventPlay, 1);
    EXPECT_EQ(video->m_nEventKind, 2u);
    EXPECT_EQ(video->m_nEventIndex, 0);
    ASSERT_EQ(video->m_nEventCount, 1u);
    EXPECT_GE(video->m_pEventItems[0]->m_tStart, T0 + 12);
    EXPECT_EQ(video->m_nPlayKey, 2u);
    EXPECT_EQ(main.resume.m_bValid, 1);
    EXPECT_EQ(main.resume.m_nSourceView, LOCAL_RESUME_EVENT_LIST);
    EXPECT_EQ(main.resume.m_nChoice, 2);
    EXPECT_EQ(main.resume.m_nRow, 0);

    // The next frame opens the event list on kind 2 with that row selected.
    CloseFrame();
    OpenFrame();
    pList = frame->m_pEventListView;
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nFilter, 2u);
    EXPECT_EQ(pList->m_nSelected, 0);
    EXPECT_EQ(pList->m_list.GetItemState(0, LVIS_SELECTED | LVIS_FOCUSED), (UINT)(LVIS_SELECTED | LVIS_FOCUSED));

    // Kind 4 while it plays: the same player moves there.
    const unsigned nSerial = main.m_nPlayerSerial.load();
    pList->ChooseKind(4);
    pList->SelectRow(0);
    pList->OnPlay();
    EXPECT_EQ(main.m_nPlayerSerial.load(), nSerial);
    EXPECT_EQ(main.stops, 0);
    ASSERT_TRUE(WaitShownBetween(T0 + 24, T0 + 33));
    EXPECT_EQ(main.resume.m_nChoice, 4);

    // Play without a selection only remembers the list, with the row past its end.
    CloseFrame();
    OpenFrame();
    pList = frame->m_pEventListView;
    ASSERT_NE(pList, nullptr);
    pList->ChooseKind(1);
    EXPECT_EQ(pList->m_nSelected, -1);
    pList->OnPlay();
    EXPECT_EQ(main.resume.m_nChoice, 1);
    EXPECT_EQ(main.resume.m_nRow, 1);
    EXPECT_EQ(main.m_nPlayerSerial.load(), nSerial);
}

TEST_F(LocalListViewTest, PlayWithoutASelectedRowClosesTheFrameAndRemembersTheList)
{
    // The ways a list stands without a selected row: just opened, and after a kind button took the chosen
    // row's kind away. Play is pressed as the operator does; the row remembered is the one past the list's end.
    const struct
    {
        const char* name;
        UINT nEntry;
        int nKindButton; // the event list's kind button pressed after choosing row 0 (-1: none)
        BYTE nSource;
        BYTE nChoice;
        int nRow;
    } cases[] = {
        {"event list", LOCAL_ENTRY_EVENT, -1, LOCAL_RESUME_EVENT_LIST, 1, 1},
        {"event list, another kind", LOCAL_ENTRY_EVENT, 2, LOCAL_RESUME_EVENT_LIST, 4, 1},
        {"file list", LOCAL_ENTRY_FILE_LIST, -1, LOCAL_RESUME_FILE_LIST, 0, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        main.ForgetLocalPlayResume();
        OpenFrame();
        frame->ShowWindow(SW_SHOW); // as its modal run shows it
        frame->m_pSearchMenu->Choose(c.nEntry);
        CLocalListDlg* pList = c.nEntry == LOCAL_ENTRY_EVENT ? static_cast<CLocalListDlg*>(frame->m_pEventListView)
                                                             : frame->m_pFileListView;
        ASSERT_NE(pList, nullptr);
        if (c.nKindButton >= 0)
        {
            pList->SelectRow(0);
            ASSERT_EQ(pList->m_nSelected, 0);
            zrtest::ClickCentre(frame->m_pEventListView->m_btnKind[c.nKindButton]);
            EXPECT_EQ(frame->m_pEventListView->m_nFilter, c.nChoice);
        }
        EXPECT_EQ(pList->m_nSelected, -1);
        EXPECT_NE(pList->m_btnPlay.m_nState, SKIN_DISABLED);
        zrtest::ClickCentre(pList->m_btnPlay);
        EXPECT_TRUE(zrtest::PumpUntil([&] { return !frame->IsWindowVisible(); })) << "the frame stayed open";
        EXPECT_EQ(main.resume.m_bValid, 1);
        EXPECT_EQ(main.resume.m_nSourceView, c.nSource);
        EXPECT_EQ(main.resume.m_nChoice, c.nChoice);
        EXPECT_EQ(main.resume.m_nRow, c.nRow);
        EXPECT_EQ(main.m_pLocalPlayer, nullptr) << "nothing plays";
        CloseFrame();
    }
}

TEST_F(LocalListViewTest, TheFileListShowsTheNewestSetFirstAndPlaysTheChosenSet)
{
    main.m_nDateFormat = 2;
    OpenFrame();
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_FILE_LIST);
    CLocalFileListDlg* pList = frame->m_pFileListView;
    ASSERT_NE(pList, nullptr);
    ASSERT_EQ(pList->m_rows.size(), 2u);
    EXPECT_EQ(Column(pList->m_list, 0), (std::vector<std::string>{"later", "events"}));
    EXPECT_EQ(Column(pList->m_list, 1)[1], LocalRecorderTimeText(pList->m_rows[0].m_tStart, 2));
    EXPECT_EQ(Column(pList->m_list, 2)[0], LocalRecorderTimeText(pList->m_rows[1].m_tEnd, 2));
    EXPECT_GE(pList->m_rows[1].m_tStart, T1);

    pList->SelectRow(1);
    EXPECT_EQ(pList->m_nSelected, 0);
    video->m_bEventPlay = 1;
    pList->OnPlay();
    ASSERT_TRUE(WaitShownBetween(T0, T0 + 9));
    EXPECT_EQ(video->m_bEventPlay, 0);
    EXPECT_EQ(video->m_nPlayKey, 0u);
    EXPECT_EQ(main.resume.m_nSourceView, LOCAL_RESUME_FILE_LIST);
    EXPECT_EQ(main.resume.m_nRow, 1);

    // Reopened on the same row; the other set while it plays moves the same player.
    CloseFrame();
    OpenFrame();
    pList = frame->m_pFileListView;
    ASSERT_NE(pList, nullptr);
    EXPECT_EQ(pList->m_nSelected, 0);
    const unsigned nSerial = main.m_nPlayerSerial.load();
    pList->SelectRow(0);
    pList->OnPlay();
    EXPECT_EQ(main.m_nPlayerSerial.load(), nSerial);
    ASSERT_TRUE(WaitShownBetween(T1, T1 + 9));
    EXPECT_EQ(main.resume.m_nRow, 0);
}

TEST_F(LocalListViewTest, NothingPlaysWhileTheRecorderPlaysBack)
{
    conn = new CDvrConnection(nullptr, nullptr);
    main.m_pConnection = conn;
    conn->m_bHello = 1;
    conn->m_bPlayOn = 1;
    OpenFrame();
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_FILE_LIST);
    CLocalFileListDlg* pList = frame->m_pFileListView;
    ASSERT_NE(pList, nullptr);
    pList->SelectRow(0);
    EXPECT_EQ(pList->m_btnPlay.m_nState, SKIN_DISABLED);
    pList->OnPlay();
    zrtest::PumpUntil([] { return true; });
    EXPECT_EQ(main.resume.m_bValid, 0);
    EXPECT_EQ(frame->m_pFileListView, pList);
    EXPECT_EQ(main.m_pLocalPlayer, nullptr);
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_EVENT);
    ASSERT_NE(frame->m_pEventListView, nullptr);
    frame->m_pEventListView->SelectRow(0);
    frame->m_pEventListView->OnPlay();
    EXPECT_EQ(main.resume.m_bValid, 0);
    main.m_pConnection = nullptr;
}

TEST_F(LocalListViewTest, AnEmptyFolderGivesTheNoDataNoticeAndEmptyLists)
{
    TempRoot empty;
    main.m_strLocation = empty.root().c_str();
    OpenFrame();
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_EVENT);
    ASSERT_NE(frame->m_pEventListView, nullptr);
    EXPECT_EQ(frame->m_pEventListView->m_list.GetItemCount(), 0);
    EXPECT_EQ(frame->m_pEventListView->m_nFilter, 1u);
    frame->m_pSearchMenu->Choose(LOCAL_ENTRY_FILE_LIST);
    ASSERT_NE(frame->m_pFileListView, nullptr);
    EXPECT_EQ(frame->m_pFileListView->m_list.GetItemCount(), 0);
    EXPECT_EQ(main.notices, (std::vector<LPARAM>{MAKE_NOTICE(NOTICE_LOCAL_NO_DATA, 0), MAKE_NOTICE(NOTICE_LOCAL_NO_DATA, 0)}));
}
