// The log views over the simulator's log: the all list from a fragmented LOG_INFO reply, the six filtered
// lists by account and recorder, the details of every operation sub-kind with its old and new values (a
// table), the schedule and region views with Old, New and Prev, Play from a log row (its request byte for
// byte, the resume data and the list reopened by the next frame without a request), reselection after
// Prev by the record's number, and long logs (stride above 256, a cut record, more than 2,500 records).
#include "search_view_fixture.h"

#include "SearchLogViews.h"

#include "afxlistview.h"
#include "afxmodule.h"

using namespace scaltest;

namespace
{

// Record number n is stamped 60 * (n - 1) seconds after this time, so record 2 shows 08:01:00 and
// record 43 is asked for at kStart + 60 * 42, which is 08:42:00.
constexpr uint32_t kStart = 1773475200; // the sample log's first time (2026-03-14 08:00)
// The sample log (tools/recorder-sim/sim_log.h): 3 power, 5 record, 23 + 2 operation, 8 client, 5 event,
// one operation-and-event, one without a kind, one event at time -5.
constexpr int kRecords = 3 + 5 + 25 + 8 + 5 + 3;
// Numbers count from 1 in the order of the sum above: power 1 to 3, record 4 to 8, operation 9 to
// 33, client 34 to 41, event 42 to 46, then the mixed record 47, the kindless 48 and the early 49.
// Sub-kind k is therefore number 9 + k. A record put before these shifts the literal numbers used
// in the tests.
constexpr int kFirstOperation = 9; // number of operation sub-kind 0
// The 23 sub-kinds take numbers 9 to 31, so the two further changes follow directly as 32 and 33.
constexpr int kNormalCamera = 32;  // numbers of the two further camera record changes
constexpr int kAlarmCamera = 33;

// Stands in for the owner that supplies live pictures: it draws nothing into the grid and only
// notes the channel asked for, counted from 0, so a test can see which camera was requested and
// how often.
class GrabOwner : public CSearchOwner
{
public:
    std::vector<int> grabs;
    void GrabChannelPicture(CMotionGridView*, int nChannel) override { grabs.push_back(nChannel); }
};

// Runs the real frame and views against the simulator. A test sets config.script first, because
// OpenAll connects with it; then the frame is created, the log button sends the request, and
// messages are pumped until the reply has become a list. Opening another view replaces the current
// one, so a view pointer taken before a button press or a Show call has to be fetched from the
// frame again afterwards.
class LogViewTest : public SearchViewTest
{
protected:
    GrabOwner owner;
    HINSTANCE hRes = nullptr;

    void SetUp() override
    {
        SearchViewTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadResourceModule());
        hRes = main.m_hResDll;
        // 1000 is a multiple of neither 256 nor 300, the strides set in the long log test, so
        // fragments cannot all begin at a record boundary and the reply has to be joined before it
        // is read.
        config.script.fragmentSize = 1000; // records split across fragments
        config.script.log.records = zrsim::SampleLog(kStart);
    }
    // Expected wording is looked up in the same resource module the fixture loads, by text number,
    // so a comparison checks which text was chosen rather than a copy of its wording. S gives the
    // Spaced form, which the list's cells use for labels.
    std::string T(UINT id) const { return CLogTexts(hRes).Text(id); }
    std::string S(UINT id) const { return CLogTexts(hRes).Spaced(id); }

    // The connection is given the frame before its window is created. Kept apart from OpenAll
    // because the play test needs a frame that finds its way back to the event list without
    // OnLogButton.
    void Open()
    {
        frame = std::make_unique<CRemoteSearchDlg>(&main, SOCKET(conn->m_hSocket), 255, &owner);
        conn->SetSearchDlg(frame.get());
        ASSERT_TRUE(frame->Create(IDD_REMOTE_SEARCH, nullptr));
    }
    // Connects as the account in slot nSlot (0 the administrator) and shows the all list.
    CLogAllDlg* OpenAll(int nSlot = 0)
    {
        config.script.accountSlot = nSlot;
        Connect();
        Open();
        frame->OnLogButton();
        // The reply arrives through the message loop, so the view exists only some time after the
        // button call. The result is nullptr on timeout instead of an ASSERT, since gtest's fatal
        // assertions need a function returning void; callers assert on the pointer.
        if (!PumpUntil([&] { return frame->m_pLogAllView != nullptr; }))
            return nullptr;
        return frame->m_pLogAllView;
    }
    static std::string Cell(CLogListDlg* pView, int row, int col)
    {
        // The conversion to std::string compiles only where TCHAR is char. The text is copied
        // before the temporary returned by GetItemText goes away.
        return std::string((LPCTSTR)pView->m_listLog.GetItemText(row, col));
    }
    static std::string Cell(CListCtrl& list, int row, int col)
    {
        return std::string((LPCTSTR)list.GetItemText(row, col));
    }
    // The row of the record numbered nNumber, -1 when the list does not show it.
    int RowOf(CLogListDlg* pView, int nNumber)
    {
        char text[16];
        // Column 0 holds the record's number padded to five digits, so 43 is looked up as "00043".
        // Searching by number keeps the tests independent of the list's order and of the records a
        // filter leaves out.
        std::snprintf(text, sizeof text, "%05d", nNumber);
        for (int r = 0; r < pView->m_listLog.GetItemCount(); ++r)
            if (Cell(pView, r, 0) == text)
                return r;
        return -1;
    }
    static void Select(CListCtrl& list, int row)
    {
        // The mask limits the change to these two state bits. Tests read the button states
        // directly after this call, so they rely on the view handling the selection change before
        // it returns.
        list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    }
    static void Press(CWnd& button)
    {
        // Sends the parent the message a clicked button sends, and returns only when the handler
        // is done. It does not look at whether the button is enabled, so tests check m_nState
        // before pressing. The handler may replace the view that holds the button, which must not
        // be used afterwards.
        button.GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(button.GetDlgCtrlID(), BN_CLICKED),
                                        (LPARAM)button.GetSafeHwnd());
    }
};

} // namespace

TEST_F(LogViewTest, AllListTakesTheFragmentedReplyLastRecordFirst)
{
    CLogAllDlg* pAll = OpenAll();
    ASSERT_NE(pAll, nullptr);
    EXPECT_EQ(Requests(LOG_INFO_REQ), 1);
    EXPECT_FALSE(frame->IsBusy());
    // Frame and connection each keep a count, and both must agree: the connection's copy is what a
    // later frame reopens its list from.
    EXPECT_EQ(frame->m_nLogRecords, (DWORD)kRecords);
    EXPECT_EQ(conn->m_nLogCount, (DWORD)kRecords);
    // Nothing of the joined reply may be left over, or the next one would be appended to old
    // bytes.
    EXPECT_EQ(frame->m_nReplyLen, 0u);
    // The administrator of a new recorder: every record but the archive entry.
    ASSERT_EQ(pAll->m_listLog.GetItemCount(), kRecords - 1);
    EXPECT_EQ(pAll->m_nRowCount, kRecords - 1);
    // The last record sent comes first. Counting back from 49, record 47 is in row 2, while record
    // 2 is in row 46 and not 47, because the archive entry between them has no row.
    EXPECT_EQ(Cell(pAll, 0, 0), "00049");
    // Record 49 lies at time -5; a time before 1970 is shown as the epoch itself.
    EXPECT_EQ(Cell(pAll, 0, 1), "1970-01-01 00:00:00");
    EXPECT_EQ(Cell(pAll, 0, 2), S(5131));
    // Column 4 depends on the kind: an event lists its channels as two digits and a space each, an
    // operation or power row names the account.
    EXPECT_EQ(Cell(pAll, 0, 4), "01 ");
    const int nPowerOff = RowOf(pAll, 2);
    ASSERT_GE(nPowerOff, 0);
    EXPECT_EQ(Cell(pAll, nPowerOff, 1), "2026-03-14 08:01:00");
    EXPECT_EQ(Cell(pAll, nPowerOff, 2), S(5111));
    EXPECT_EQ(Cell(pAll, nPowerOff, 4), "admin");
    // A record without a kind keeps its row in the all list, with the kind and text columns empty.
    const int nNoKind = RowOf(pAll, 48);
    EXPECT_EQ(Cell(pAll, nNoKind, 2), "");
    EXPECT_EQ(Cell(pAll, nNoKind, 3), "");
    const int nBoth = RowOf(pAll, 47); // operation and event: an operation row
    EXPECT_EQ(Cell(pAll, nBoth, 2), S(5121));
    // Number 18 is the archive entry, the one record missing from the count above.
    EXPECT_EQ(RowOf(pAll, kFirstOperation + 9), -1);
    const int nEvent = RowOf(pAll, 42);
    EXPECT_EQ(Cell(pAll, nEvent, 4), "01 16 ");
}

TEST_F(LogViewTest, FilteredListsByAccountAndRecorder)
{
    // Row counts follow from the sample log. Events are 5 plus the mixed record 47 and the early
    // 49, giving 7. Operations are 25 plus record 47 less the archive entry, again 25. Account
    // slot 1 loses 15 of those 26 records, which leaves 11, and sees no record or archive entries.
    struct Case
    {
        int slot;
        void (CRemoteSearchDlg::*open)();
        int rows;
    } cases[] = {
        {0, &CRemoteSearchDlg::ShowLogPowerView, 3},      {0, &CRemoteSearchDlg::ShowLogRecordView, 5},
        {0, &CRemoteSearchDlg::ShowLogClientView, 8},     {0, &CRemoteSearchDlg::ShowLogEventView, 7},
        {0, &CRemoteSearchDlg::ShowLogOperationView, 25}, {0, &CRemoteSearchDlg::ShowLogArchiveView, 1},
        {1, &CRemoteSearchDlg::ShowLogRecordView, 0},     {1, &CRemoteSearchDlg::ShowLogOperationView, 11},
        {1, &CRemoteSearchDlg::ShowLogArchiveView, 0},
    };
    for (int slot : {0, 1})
    {
        CLogAllDlg* pAll = OpenAll(slot);
        ASSERT_NE(pAll, nullptr);
        if (slot == 1)
        {
            // Left out: the record entries; operation sub-kinds 2, 8, 9, 13-22 and two more of 17.
            EXPECT_EQ(pAll->m_listLog.GetItemCount(), kRecords - 5 - 15);
        }
        for (const Case& c : cases)
        {
            if (c.slot != slot)
                continue;
            (frame.get()->*c.open)();
            // Keeps the last pointer that is not null, which finds the right view only because
            // opening one list clears the pointers of the others.
            CLogListDlg* pView = nullptr;
            for (CLogListDlg* p : std::initializer_list<CLogListDlg*>{
                     frame->m_pLogPowerView, frame->m_pLogRecordView, frame->m_pLogClientView, frame->m_pLogEventView,
                     frame->m_pLogOperationView, frame->m_pLogArchiveView})
                pView = p != nullptr ? p : pView;
            ASSERT_NE(pView, nullptr);
            EXPECT_EQ(pView->m_listLog.GetItemCount(), c.rows) << "slot " << slot << " list " << pView->m_nList;
        }
        // Ends this account's session so that OpenAll can connect again with the next slot.
        EndConnection();
    }
}

namespace
{
// One line of the details table: the record to open, the cells expected below its first two rows,
// and whether the region button shows.
struct DetailExpect
{
    int number;
    std::vector<std::pair<std::string, std::string>> rows; // columns 1 and 2 below the header and empty rows
    bool region;
};
} // namespace

TEST_F(LogViewTest, DetailsOfEverySubKindShowOldAndNewValues)
{
    CLogAllDlg* pAll = OpenAll();
    ASSERT_NE(pAll, nullptr);
    const std::string off = T(5340), on = T(5344);
    // Sub-kinds 9, 15 and 20 are absent because they have tests of their own: 9 appears only in
    // the archive list, and 15 and 20 open the schedule view instead of this one. Within a row the
    // first string is the label column and the second the value; an empty label continues the
    // entry above. The alarm camera record repeats a block of four lines under two headings, and
    // only the first line of the first block differs from the rest.
    const std::vector<DetailExpect> table = {
        {kFirstOperation + 4, {{S(5893), S(5660)}, {S(5893), S(6123)}, {S(5894), S(6160)}, {S(5451), S(5730)}}, false},
        {kFirstOperation + 13, {{S(5937), " Door"}, {S(5936), " Front door"}}, false},
        {kFirstOperation + 14,
         {{S(5461), " " + off + " --> " + on},
          {S(5466), " " + T(5932) + " --> " + T(5933)},
          {S(6221) + " / FPS", " " + T(6166) + " --> 15"},
          {S(6175), " CBR --> VBR"}}, false},
        {kFirstOperation + 16,
         {{S(5467), " " + S(5208) + "  ->  " + S(5130)},
          {S(5468), " " + S(5130) + "  ->  " + S(5208)},
          {S(5469), " " + S(5131) + "  ->  " + S(5131)},
          {S(5470), " " + S(5209) + "  ->  " + S(5209)},
          {S(5471), " " + S(5243) + "  ->  " + S(5243)}},
         false},
        {kFirstOperation + 17, {{S(5131), ""}, {S(5684), " " + T(5204) + " --> " + T(5206)}}, true},
        {kFirstOperation + 18,
         {{S(6167), " " + T(6131) + " --> " + T(6052)},
          {"", S(6052) + ": 300 (" + T(5341) + ")"},
          {S(6168), " " + off + " --> " + on},
          {"", S(5489) + ": 3"}}, false},
        {kFirstOperation + 19, {{" Profile 2", " N2 + Al + M "}, {"", " --> " + T(5243)}}, false},
        {kFirstOperation + 22, {{S(5937), " Gate"}, {S(5936), " Yard"}}, false},
        // The recorder reports camera types: resolutions read as sizes.
        {kNormalCamera, {{S(5208) + " 2", ""}, {S(5682), " 960x540 --> 1920x1080"}}, false},
        {kAlarmCamera,
         {{S(5130), ""},
          {S(5935), S(5937)},
          {"", " Cam02 - " + T(5767) + " - 564"},
          {"", " " + off + " - " + T(5760) + " - 000"},
          {"", " " + off + " - " + T(5760) + " - 000"},
          {"", " " + off + " - " + T(5760) + " - 000"},
          {"", S(5936)},
          {"", " " + off + " - " + T(5760) + " - 000"},
          {"", " " + off + " - " + T(5760) + " - 000"},
          {"", " " + off + " - " + T(5760) + " - 000"},
          {"", " " + off + " - " + T(5760) + " - 000"},
          {S(5489), ""},
          {"", S(5492) + ": " + T(5243) + " --> " + T(5710)}}, false},
    };
    for (const DetailExpect& e : table)
    {
        // Opened anew for each record, so no pass depends on where the one before it ended.
        frame->ShowLogOperationView();
        CLogOperationDlg* pOps = frame->m_pLogOperationView;
        ASSERT_NE(pOps, nullptr);
        const int row = RowOf(pOps, e.number);
        ASSERT_GE(row, 0) << e.number;
        Select(pOps->m_listLog, row);
        // Checked first because Press would reach the handler of a disabled button too.
        ASSERT_EQ(pOps->m_btnDetails.m_nState, SKIN_NORMAL) << e.number;
        Press(pOps->m_btnDetails);
        CLogDetailDlg* pDetail = frame->m_pLogDetailView;
        ASSERT_NE(pDetail, nullptr) << e.number;
        EXPECT_EQ(frame->m_pLogOperationView, nullptr);
        CListCtrl& list = pDetail->m_listLog;
        // Row 0 repeats the record's own log row and row 1 is empty, so the details start at row
        // 2.
        ASSERT_EQ(list.GetItemCount(), (int)e.rows.size() + 2) << e.number;
        char number[16];
        std::snprintf(number, sizeof number, "%05d", e.number);
        EXPECT_EQ(Cell(list, 0, 0), number);
        EXPECT_EQ(Cell(list, 0, 4), "admin");
        for (size_t i = 0; i < e.rows.size(); ++i)
        {
            EXPECT_EQ(Cell(list, (int)i + 2, 1), e.rows[i].first) << e.number << " row " << i;
            EXPECT_EQ(Cell(list, (int)i + 2, 2), e.rows[i].second) << e.number << " row " << i;
        }
        // The button exists in every details view and only its visibility differs. The style bit
        // is read because it belongs to the button alone, whereas IsWindowVisible also depends on
        // the parent windows.
        EXPECT_EQ((pDetail->m_btnRegion.GetStyle() & WS_VISIBLE) != 0, e.region) << e.number;
        // Prev leads back to the operation list with the record selected.
        Press(pDetail->m_btnPrev);
        ASSERT_NE(frame->m_pLogOperationView, nullptr);
        // m_nLogRow carries the record's number, not a row or an index. The next check goes from
        // m_nSelRecord, which is an index into the frame's records, back to that number.
        EXPECT_EQ(frame->m_nLogRow, e.number);
        EXPECT_EQ(ReadLogHeader(frame->m_pLogRecords[frame->m_pLogOperationView->m_nSelRecord]).m_nNumber,
                  (DWORD)e.number);
    }
    // Sub-kinds without details leave Details disabled.
    frame->ShowLogOperationView();
    // Nothing is pressed here, so the same view stays open and the selection simply moves from
    // record to record.
    for (int sub : {0, 1, 3, 5, 6, 7, 10, 11, 12})
    {
        CLogOperationDlg* pOps = frame->m_pLogOperationView;
        Select(pOps->m_listLog, RowOf(pOps, kFirstOperation + sub));
        EXPECT_EQ(pOps->m_btnDetails.m_nState, SKIN_DISABLED) << sub;
    }
}

TEST_F(LogViewTest, ArchiveDetailsFromTheArchiveList)
{
    ASSERT_NE(OpenAll(), nullptr);
    frame->ShowLogArchiveView();
    CLogArchiveDlg* pArchive = frame->m_pLogArchiveView;
    ASSERT_NE(pArchive, nullptr);
    ASSERT_EQ(pArchive->m_listLog.GetItemCount(), 1);
    EXPECT_EQ(Cell(pArchive, 0, 2), S(5585));
    Select(pArchive->m_listLog, 0);
    Press(pArchive->m_btnDetails);
    CLogDetailDlg* pDetail = frame->m_pLogDetailView;
    ASSERT_NE(pDetail, nullptr);
    // Tells Prev which list to return to: 2 for the archive list, while details opened from the
    // all list carry 0.
    EXPECT_EQ(pDetail->m_nSource, 2);
    EXPECT_EQ(pDetail->m_nSubKind, 9);
    // The last two rows share one label: the list of numbers goes on in a second row, with 01 and
    // 03 in the first and 16 in the second.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {S(5899), " DVD-R"},
        {S(5492), " AVI"},
        {S(5420), " 2026-03-14 07:00:00"},
        {S(5421), " 2026-03-14 08:00:00"},
        {S(5152), " 01 03"},
        {S(5152), " 16"},
    };
    ASSERT_EQ(pDetail->m_listLog.GetItemCount(), (int)rows.size() + 2);
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ(Cell(pDetail->m_listLog, (int)i + 2, 1), rows[i].first);
        EXPECT_EQ(Cell(pDetail->m_listLog, (int)i + 2, 2), rows[i].second);
    }
    Press(pDetail->m_btnPrev);
    ASSERT_NE(frame->m_pLogArchiveView, nullptr);
    // An index from 0, so record number 18 is found at 17.
    EXPECT_EQ(frame->m_pLogArchiveView->m_nSelRecord, kFirstOperation + 9 - 1);
}

TEST_F(LogViewTest, ScheduleViewsShowOldAndNewWeeksAndReturn)
{
    ASSERT_NE(OpenAll(), nullptr);
    frame->ShowLogOperationView();
    CLogOperationDlg* pOps = frame->m_pLogOperationView;
    // A week of mode numbers: the new one first, values above 8 shown as 8.
    Select(pOps->m_listLog, RowOf(pOps, kFirstOperation + 20));
    Press(pOps->m_btnDetails);
    CLogScheduleDlg* pWeek = frame->m_pLogScheduleView;
    ASSERT_NE(pWeek, nullptr);
    EXPECT_EQ(frame->m_pLogDetailView, nullptr);
    // Set for a week of mode numbers and 0 for an on/off week; m_nState 1 means the new week is on
    // show.
    EXPECT_EQ(pWeek->m_bModes, 1);
    EXPECT_EQ(pWeek->m_nState, 1);
    EXPECT_EQ(pWeek->m_gridSchedule.m_bReadOnly, 1);
    EXPECT_EQ(pWeek->m_btnNew.m_nState, SKIN_SELECTED);
    // m_byShown holds 7 days of 24 hours, so hour h of day d is at h + 24 * d. It holds the values
    // as shown, already limited to 8.
    EXPECT_EQ(pWeek->m_byShown[0], 8);
    EXPECT_EQ(pWeek->m_byShown[1], 0);
    Press(pWeek->m_btnOld);
    EXPECT_EQ(pWeek->m_byShown[0], 1);
    EXPECT_EQ(pWeek->m_byShown[1], 2);
    EXPECT_EQ(pWeek->m_btnOld.m_nState, SKIN_SELECTED);
    // A click on the grid changes nothing.
    Click(pWeek->m_gridSchedule);
    // The cell in the middle of the grid: the middle hour of day 3, the fourth of seven. It was 0
    // in the old week and has to stay so.
    EXPECT_EQ(pWeek->m_byShown[(CScheduleGridView::kHours / 2) + 3 * 24], 0);
    Press(pWeek->m_btnPrev);
    pOps = frame->m_pLogOperationView;
    ASSERT_NE(pOps, nullptr);
    EXPECT_EQ(ReadLogHeader(frame->m_pLogRecords[pOps->m_nSelRecord]).m_nNumber, (DWORD)kFirstOperation + 20);

    // An on/off week.
    Select(pOps->m_listLog, RowOf(pOps, kFirstOperation + 15));
    Press(pOps->m_btnDetails);
    pWeek = frame->m_pLogScheduleView;
    ASSERT_NE(pWeek, nullptr);
    EXPECT_EQ(pWeek->m_bModes, 0);
    // The new week has 24 hours set, and index 24 is the first hour of the second day. The old
    // week has only its very first hour, so the two cannot be mistaken for each other.
    EXPECT_EQ(std::count(pWeek->m_byShown, pWeek->m_byShown + 168, 1), 24);
    EXPECT_EQ(pWeek->m_byShown[24], 1);
    Press(pWeek->m_btnOld);
    EXPECT_EQ(std::count(pWeek->m_byShown, pWeek->m_byShown + 168, 1), 1);
    EXPECT_EQ(pWeek->m_byShown[0], 1);
}

TEST_F(LogViewTest, RegionViewShowsTheAreasOverTheCamerasPicture)
{
    ASSERT_NE(OpenAll(), nullptr);
    frame->ShowLogOperationView();
    CLogOperationDlg* pOps = frame->m_pLogOperationView;
    Select(pOps->m_listLog, RowOf(pOps, kFirstOperation + 17));
    Press(pOps->m_btnDetails);
    CLogDetailDlg* pDetail = frame->m_pLogDetailView;
    ASSERT_NE(pDetail, nullptr);
    // The region view is reached only through this button, so its visibility is checked before it
    // is pressed.
    ASSERT_NE(pDetail->m_btnRegion.GetStyle() & WS_VISIBLE, 0u);
    Press(pDetail->m_btnRegion);
    CLogRegionDlg* pRegion = frame->m_pLogRegionView;
    ASSERT_NE(pRegion, nullptr);
    EXPECT_EQ(pRegion->m_nState, 1);
    EXPECT_EQ(pRegion->m_btnNew.m_nState, SKIN_SELECTED);
    // Compares addresses, not contents: the grid draws from the view's own array, and New and Old
    // merely switch which of the two it points to.
    EXPECT_EQ(pRegion->m_gridRegion.m_pMask, pRegion->m_byNewCells);
    // There are 192 cells in a mask. The new one has 16 set and the old one only cell 0.
    EXPECT_EQ(std::count(pRegion->m_byNewCells, pRegion->m_byNewCells + 192, 1), 16);
    EXPECT_EQ(pRegion->m_gridRegion.m_cells.GetCount(), 192);
    ASSERT_FALSE(owner.grabs.empty());
    EXPECT_EQ(owner.grabs.back(), 2); // camera 3
    // The picture follows the live video while the view is open.
    const size_t nGrabs = owner.grabs.size();
    EXPECT_TRUE(PumpUntil([&] { return owner.grabs.size() > nGrabs; }));
    Press(pRegion->m_btnOld);
    EXPECT_EQ(pRegion->m_gridRegion.m_pMask, pRegion->m_byOldCells);
    EXPECT_EQ(std::count(pRegion->m_byOldCells, pRegion->m_byOldCells + 192, 1), 1);
    EXPECT_EQ(pRegion->m_byOldCells[0], 1);
    EXPECT_EQ(pRegion->m_gridRegion.m_cells.GetCount(), 192);
    // The log's areas are for viewing only, so a click must leave the old mask with its single
    // cell.
    Click(pRegion->m_gridRegion);
    EXPECT_EQ(std::count(pRegion->m_byOldCells, pRegion->m_byOldCells + 192, 1), 1);
    Press(pRegion->m_btnPrev);
    ASSERT_NE(frame->m_pLogDetailView, nullptr);
    // Prev goes back one step, to the details of the same record, not to the operation list.
    EXPECT_EQ(frame->m_pLogDetailView->m_nSubKind, 17);
    EXPECT_EQ(frame->m_pLogRegionView, nullptr);
}

TEST_F(LogViewTest, PlayFromTheEventListAndBackWithoutARequest)
{
    ASSERT_NE(OpenAll(), nullptr);
    // Chosen to differ from the event's own channels, so the test can tell the mask sent in the
    // request from the one kept for the return.
    frame->m_dwChannelMask = 0x000F;
    frame->ShowLogEventView();
    CLogEventDlg* pEvents = frame->m_pLogEventView;
    ASSERT_NE(pEvents, nullptr);
    // Event sub-kind 3 (video loss) gives playback no place; sub-kind 1 does; so does nothing at time -5.
    Select(pEvents->m_listLog, RowOf(pEvents, 45));
    EXPECT_EQ(pEvents->m_btnPlay.m_nState, SKIN_DISABLED);
    Select(pEvents->m_listLog, RowOf(pEvents, 49));
    EXPECT_EQ(pEvents->m_btnPlay.m_nState, SKIN_DISABLED);
    Select(pEvents->m_listLog, RowOf(pEvents, 43));
    ASSERT_EQ(pEvents->m_btnPlay.m_nState, SKIN_NORMAL);
    const int nRows = pEvents->m_listLog.GetItemCount();
    Press(pEvents->m_btnPlay);
    ASSERT_TRUE(sim->WaitForRequest(PLAY_ON_REQ, 5s));
    const zrsim::RequestRecord req = sim->RequestsOf(PLAY_ON_REQ)[0];
    ASSERT_EQ(req.payload.size(), 24u);
    // Six big-endian 32-bit words. The mask 0x8001 has bits 0 and 15 set, for channels 1 and 16 of
    // the event; the start is at byte 16, and the words left at zero are compared as well.
    std::vector<uint8_t> expected(24, 0);
    StoreBE32(&expected[0], 0x8001);
    StoreBE32(&expected[16], kStart + 60 * 42); // mask, kinds 0, references 0, start, end 0
    EXPECT_EQ(req.payload, expected);
    EXPECT_FALSE(req.lastFragment());
    const PlayResume& resume = conn->m_playResume;
    EXPECT_EQ(resume.m_bValid, 1);
    EXPECT_EQ(resume.m_bFromLog, 1);
    EXPECT_EQ(resume.m_byFill, 1);
    EXPECT_EQ(resume.m_nSourceView, 0);
    EXPECT_EQ(resume.m_tStart, kStart + 60 * 42);
    // The resume data keeps the frame's channel selection, not the event's 0x8001, so that the
    // next frame can restore it.
    EXPECT_EQ(resume.m_dwChannelMask, 0x000Fu);
    // Play also ends the frame: the result leaves -1 through the message loop, and only then may
    // the frame be closed and a new one opened.
    ASSERT_TRUE(PumpUntil([&] { return frame->m_nEndResult != -1; }));
    CloseFrame();

    // The next frame opens the event list from the connection's copies.
    Open();
    ASSERT_TRUE(PumpUntil([&] { return frame->m_pLogEventView != nullptr; }));
    EXPECT_EQ(frame->m_pLogEventView->m_listLog.GetItemCount(), nRows);
    // Still the single request from OpenAll, which shows that the reopened list came from what the
    // connection kept.
    EXPECT_EQ(Requests(LOG_INFO_REQ), 1);
}

TEST_F(LogViewTest, PrevFromDetailsAsksAgainAndSelectsTheSameRecord)
{
    CLogAllDlg* pAll = OpenAll();
    ASSERT_NE(pAll, nullptr);
    // Record number 22, found at index 21 until the log grows.
    Select(pAll->m_listLog, RowOf(pAll, kFirstOperation + 13));
    ASSERT_EQ(pAll->m_btnDetails.m_nState, SKIN_NORMAL);
    EXPECT_EQ(pAll->m_btnPlay.m_nState, SKIN_DISABLED);
    Press(pAll->m_btnDetails);
    ASSERT_NE(frame->m_pLogDetailView, nullptr);
    EXPECT_EQ(frame->m_pLogDetailView->m_nSource, 0);
    // The log has grown meanwhile: the record moves to another index.
    sim->UpdateScript([](zrsim::Script& s) {
        s.log.records = zrsim::SampleLog(kStart);
        zrsim::SimLogRecord extra = s.log.records[0];
        s.log.records.insert(s.log.records.begin(), extra);
    });
    Press(frame->m_pLogDetailView->m_btnPrev);
    // Details from the all list fetch the log again, so the list returns only after a reply; Prev
    // to the operation list above needed no pumping.
    ASSERT_TRUE(PumpUntil([&] { return frame->m_pLogAllView != nullptr; }));
    EXPECT_EQ(Requests(LOG_INFO_REQ), 2);
    pAll = frame->m_pLogAllView;
    ASSERT_GE(pAll->m_nSelRecord, 0);
    EXPECT_EQ(pAll->m_nSelRecord, kFirstOperation + 13); // one index further
    EXPECT_EQ(ReadLogHeader(frame->m_pLogRecords[pAll->m_nSelRecord]).m_nNumber, (DWORD)kFirstOperation + 13);
    // The reselected record is also scrolled to the top of the list. With 50 records, 27 are newer
    // than this one, so it is in row 27.
    EXPECT_EQ(pAll->m_listLog.GetTopIndex(), RowOf(pAll, kFirstOperation + 13));
}

TEST_F(LogViewTest, LongRecordsCutRecordsAndLongLogs)
{
    // A stride of 300 keeps all 49 records. Cutting one byte off the reply makes the last record
    // incomplete, and it is dropped, leaving 48. Sixty repeats make 2,940 records, of which 2,500
    // are kept.
    struct Case
    {
        uint32_t stride;
        size_t cut;
        size_t repeat;
        DWORD records;
    } cases[] = {
        {300, 0, 1, (DWORD)kRecords},
        {256, 1, 1, (DWORD)kRecords - 1},
        {256, 0, 60, 2500},
    };
    for (const Case& c : cases)
    {
        // All three are set in each pass, because config keeps the values of the case before.
        config.script.log.stride = c.stride;
        config.script.log.cutBytes = c.cut;
        config.script.log.repeat = c.repeat;
        CLogAllDlg* pAll = OpenAll();
        ASSERT_NE(pAll, nullptr);
        EXPECT_EQ(frame->m_nLogRecords, c.records);
        EXPECT_EQ(conn->m_nLogCount, c.records);
        // The second record is read by the stride of the reply: at 300 it begins at byte 300, and
        // a fixed step of 256 would land inside the first record.
        EXPECT_EQ(LogText(frame->m_pLogRecords[1]), "Power off");
        EndConnection();
    }
}
