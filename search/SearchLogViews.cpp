// The remote log views (SearchLogViews.h): the seven lists, the details of an operation entry and the
// logged schedule and motion area.
#include "SearchLogViews.h"

#include "RemoteSearchDlg.h"
#include "SearchFrameRules.h"
#include "SearchLogDetails.h"
#include "SearchLogPrint.h"
#include "SearchOwner.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "afxlistview.h"
#include "afxres.h"
#include "mediahost.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <thread>

namespace
{
// The dialogs share these button ids with different meanings: 480 is Print in the lists, Region in
// the details and Old in the schedule and region views; 482 is Play in the all and event lists,
// Details in the operation and archive lists and Previous in the views of one record.
constexpr int ID_PRINT = 480;
constexpr int ID_481 = 481;
constexpr int ID_482 = 482;
constexpr int ID_LIST = 914;
constexpr int ID_GRID = 437;
constexpr int ID_DAY = 790;
constexpr UINT BMP_LOG_BACK = 1751;
constexpr UINT BMP_REGION_BACK = 1680;
constexpr UINT BMP_SCHEDULE_BACK = 1673;
constexpr COLORREF LOG_LIST_TEXT_COLOR = RGB(60, 60, 120);

// Where the lists' and views' buttons stand.
constexpr int X_FIRST = 2;
constexpr int X_SECOND = 103;
constexpr int X_MIDDLE = 205;
constexpr int X_LAST = 304;
constexpr int Y_BUTTON = 396;

struct LogListSpec
{
    const char* pszDocName;
    UINT nTitle;
};
// By LOG_LIST_*: the print job's document name and page title.
constexpr LogListSpec kListSpecs[7] = {
    {"Remote Log All", 5520},       {"Remote Log Power", 5524}, {"Remote Log Record", 5525},
    {"Remote Log Operation", 5523}, {"Remote Log Client", 5521}, {"Remote Log Event", 5522},
    {"Remote Log Archive", 5526},
};

// The caller owns the new[] block, which FreeBlocks releases. A null source gives a block of
// zeros, not a null pointer.
BYTE* NewBlock(const BYTE* pFrom)
{
    BYTE* p = new BYTE[REMOTE_LOG_BLOCK_SIZE];
    if (pFrom != nullptr)
        std::memcpy(p, pFrom, REMOTE_LOG_BLOCK_SIZE);
    else
        std::memset(p, 0, REMOTE_LOG_BLOCK_SIZE);
    return p;
}

void FreeBlocks(BYTE** ppBlocks, DWORD& nCount)
{
    // Walks all slots instead of the first nCount, so slots beyond the count must hold null or an
    // owned block.
    for (int i = 0; i < MAX_REMOTE_LOG_RECORDS; ++i)
    {
        delete[] ppBlocks[i];
        ppBlocks[i] = nullptr;
    }
    nCount = 0;
}

// The frame's list becomes a copy of the connection's.
void CopyConnectionRecords(CRemoteSearchDlg* pFrame, CDvrConnection* pConn)
{
    // The blocks are copied one by one because the frame and the connection free their lists
    // independently; shared pointers would be deleted twice.
    FreeBlocks(pFrame->m_pLogRecords, pFrame->m_nLogRecords);
    const DWORD nCount = std::min<DWORD>(pConn->m_nLogCount, MAX_REMOTE_LOG_RECORDS);
    for (DWORD i = 0; i < nCount; ++i)
        pFrame->m_pLogRecords[i] = NewBlock(pConn->m_pLogRecords[i]);
    pFrame->m_nLogRecords = nCount;
}

bool IsSelecting(const NMLISTVIEW* pItem)
{
    // Both states must arrive in one change; a row that loses the selection, or gets the focus
    // alone, does not count as selected.
    return pItem->uChanged == LVIF_STATE && pItem->uNewState == (LVIS_SELECTED | LVIS_FOCUSED);
}
} // namespace

// ---- the lists -------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLogListDlg, CSearchViewDlg)
ON_NOTIFY(LVN_ITEMCHANGED, ID_LIST, OnLogItemChanged)
END_MESSAGE_MAP()

CLogListDlg::CLogListDlg(UINT nIDD, int nList, int nDetailsId, int nPlayId)
    : CSearchViewDlg(nIDD, BMP_LOG_BACK), m_nList(nList), m_nDetailsId(nDetailsId), m_nPlayId(nPlayId)
{
}

// The last two arguments are the ids of the Details and Play buttons; 0 means that the list has no
// such button, and the set-up code then leaves m_btnDetails or m_btnPlay alone.
CLogAllDlg::CLogAllDlg() : CLogListDlg(IDD_LOG_ALL, LOG_LIST_ALL, ID_481, ID_482) {}
CLogPowerDlg::CLogPowerDlg() : CLogListDlg(IDD_LOG_POWER, LOG_LIST_POWER, 0, 0) {}
CLogRecordDlg::CLogRecordDlg() : CLogListDlg(IDD_LOG_RECORD, LOG_LIST_RECORD, 0, 0) {}
CLogOperationDlg::CLogOperationDlg() : CLogListDlg(IDD_LOG_OPERATION, LOG_LIST_OPERATION, ID_482, 0) {}
CLogClientDlg::CLogClientDlg() : CLogListDlg(IDD_LOG_CLIENT, LOG_LIST_CLIENT, 0, 0) {}
CLogEventDlg::CLogEventDlg() : CLogListDlg(IDD_LOG_EVENT, LOG_LIST_EVENT, 0, ID_482) {}
CLogArchiveDlg::CLogArchiveDlg() : CLogListDlg(IDD_LOG_ARCHIVE, LOG_LIST_ARCHIVE, ID_482, 0) {}

void CLogListDlg::DoDataExchange(CDataExchange* pDX)
{
    CSearchViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LIST, m_listLog);
    DDX_Control(pDX, ID_PRINT, m_btnPrint);
    if (m_nDetailsId != 0)
        DDX_Control(pDX, m_nDetailsId, m_btnDetails);
    if (m_nPlayId != 0)
        DDX_Control(pDX, m_nPlayId, m_btnPlay);
}

BOOL CLogListDlg::OnInitDialog()
{
    CSearchViewDlg::OnInitDialog();
    // The order matters: FillLogList reads the records that TakeRecords brings into the frame, and
    // ReselectLogRow searches the rows that FillLogList has made.
    TakeRecords();
    InitLogViewControls();
    FillLogList();
    if (m_nList == LOG_LIST_ALL || m_nList == LOG_LIST_OPERATION || m_nList == LOG_LIST_ARCHIVE)
        ReselectLogRow();
    return TRUE;
}

void CLogListDlg::InitLogViewControls()
{
    zr::ResourceHandleScope scope(Resources());
    m_listLog.SetStyle(5, LOG_LIST_TEXT_COLOR, TRUE, 9, "Arial Bold");
    m_listLog.MoveWindow(2, 2, 399, 389);
    StyleSearchCommandButton(m_btnPrint, Resources(), 5604);
    m_btnPrint.MoveWindow(X_FIRST, Y_BUTTON, 97, 22);
    if (m_nDetailsId != 0)
    {
        StyleSearchCommandButton(m_btnDetails, Resources(), 5892);
        m_btnDetails.MoveWindow(m_nList == LOG_LIST_ALL ? X_MIDDLE : X_LAST, Y_BUTTON, 97, 22);
        // Stays off until OnRowChange sees a row that has details.
        m_btnDetails.Enable(FALSE);
    }
    if (m_nPlayId != 0)
    {
        StyleSearchCommandButton(m_btnPlay, Resources(), 5563);
        m_btnPlay.MoveWindow(X_LAST, Y_BUTTON, 97, 22);
        m_btnPlay.Enable(FALSE);
    }
}

const BYTE* CLogListDlg::Record(int i) const
{
    // Gives null for an index outside the list, including the -1 of no selection, so callers test
    // the pointer instead of the index. The block remains the frame's.
    if (m_pSearchDlg == nullptr || i < 0 || i >= (int)m_pSearchDlg->m_nLogRecords || i >= MAX_REMOTE_LOG_RECORDS)
        return nullptr;
    return m_pSearchDlg->m_pLogRecords[i];
}

LogAccess CLogListDlg::Access() const
{
    LogAccess access;
    if (CDvrConnection* pConn = Connection())
    {
        access.bConnected = true;
        access.bNewFirmware = pConn->m_bNewFirmware == 1;
        access.bAdmin = pConn->m_nAccountIdx.load() == 0;
    }
    return access;
}

void CLogListDlg::FillLogList()
{
    m_nRowCount = 0;
    if (m_pSearchDlg == nullptr)
        return;
    m_pSearchDlg->SetupLogListColumns(this, 5, 50, 150, 120, 70, 336);
    std::vector<const BYTE*> blocks;
    // Null slots go in as well, so that an index into blocks is also the index into the frame's
    // list.
    for (DWORD i = 0; i < m_pSearchDlg->m_nLogRecords && i < (DWORD)MAX_REMOTE_LOG_RECORDS; ++i)
        blocks.push_back(m_pSearchDlg->m_pLogRecords[i]);
    const LogAccess access = Access();
    const CLogTexts texts(Resources());
    const DWORD nFormat = Main() != nullptr ? Main()->m_nDateFormat.load() : 0;
    for (int nRecord : BuildLogRows(m_nList, blocks, access))
    {
        int nKind = LOG_KIND_NONE;
        // BuildLogRows gives indexes alone, so the rule is asked again for the kind the columns
        // are written as.
        LogListTakes(m_nList, ReadLogHeader(blocks[(size_t)nRecord]), access, &nKind);
        const LogRowTexts row =
            BuildLogRow(blocks[(size_t)nRecord], nKind, m_nList == LOG_LIST_ARCHIVE, nFormat, texts);
        for (int c = 0; c < 5; ++c)
            m_pSearchDlg->SetLogListText(this, c, row[(size_t)c].c_str());
        // Row r of the control and m_nRowRecord[r] must stay in step: selection and printing find
        // the record of a row through this table.
        m_nRowRecord[m_nRowCount++] = nRecord;
    }
}

void CLogListDlg::ReselectLogRow()
{
    // m_nLogRow holds a record's running number, set by ReturnToList, and not a row; -1 asks for
    // no selection.
    if (m_pSearchDlg == nullptr || m_pSearchDlg->m_nLogRow == -1)
        return;
    const int nCount = std::min<int>((int)m_pSearchDlg->m_nLogRecords, MAX_REMOTE_LOG_RECORDS);
    int nRecord = -1;
    for (int i = nCount - 1; i >= 0 && nRecord < 0; --i)
        if (Record(i) != nullptr && (int)ReadLogHeader(Record(i)).m_nNumber == m_pSearchDlg->m_nLogRow)
            nRecord = i;
    if (nRecord < 0)
        return;
    int nRow = -1;
    // Rows run from the last record backwards and hidden records pull later rows up, so record i
    // stands at row nCount - 1 - i or above. With 10 records, record 7 is at row 2 at the latest,
    // and at row 1 if record 9 is hidden.
    for (int r = std::min(nCount - 1 - nRecord, m_nRowCount - 1); r >= 0 && nRow < 0; --r)
        if (m_nRowRecord[r] == nRecord)
            nRow = r;
    if (nRow < 0)
        return;
    // Sets both states at once, as IsSelecting requires, so the change that the control reports
    // also updates the buttons for this row.
    m_listLog.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // The row comes to the top: seen from the list's end first, the list scrolls back only as far as it.
    m_listLog.EnsureVisible(m_listLog.GetItemCount() - 1, FALSE);
    m_listLog.EnsureVisible(nRow, FALSE);
}

BOOL CLogListDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The tests against 0 below keep a list without a Details or Play button from matching a
    // command id of 0.
    const int id = LOWORD(wParam);
    if (HIWORD(wParam) != BN_CLICKED)
        return CSearchViewDlg::OnCommand(wParam, lParam);
    if (id == ID_PRINT)
        PrintLog();
    else if (id != 0 && id == m_nDetailsId)
        OnLogDetails(); // replaces this view: nothing of it is touched after
    else if (id != 0 && id == m_nPlayId)
        PlayLogRecord(); // ends the frame
    else
        return CSearchViewDlg::OnCommand(wParam, lParam);
    return TRUE;
}

void CLogListDlg::OnLogItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    *pResult = 0;
    const auto* pItem = reinterpret_cast<const NMLISTVIEW*>(pNMHDR);
    OnRowChange(pItem->iItem, IsSelecting(pItem));
}

// Empty by default; the lists with a Details or Play button override it.
void CLogListDlg::OnRowChange(int /*nRow*/, bool /*bSelecting*/) {}

bool CLogListDlg::LocalPlaybackRuns() const
{
    // Two places can hold a running player, the Main() object and the frame's owner, and either
    // one blocks playback from the log.
    if (Main() != nullptr && Main()->m_pLocalPlayer != nullptr)
        return true;
    return m_pSearchDlg != nullptr && m_pSearchDlg->m_pOwner != nullptr && m_pSearchDlg->m_pOwner->IsLocalPlayerRunning();
}

void CLogListDlg::EnablePlayFor(const RemoteLogRecord& rec)
{
    // An event whose lowest sub-kind bit is 3 or 4 leaves the button off.
    const int nSub = LowestLogBit(rec.m_dwSubKind, 0, 4);
    // A record without a time of its own (negative) gives playback no place to start.
    const bool bPlayable = nSub <= 2 && rec.m_tTime >= 0 && !LocalPlaybackRuns();
    m_btnPlay.Enable(bPlayable ? TRUE : FALSE);
}

void CLogAllDlg::OnRowChange(int nRow, bool bSelecting)
{
    // A deselection is ignored, so the last selected record and its buttons stay in force; the
    // event list clears them instead.
    if (!bSelecting || nRow < 0 || nRow >= m_nRowCount)
        return;
    m_nSelRecord = m_nRowRecord[nRow];
    const RemoteLogRecord rec = ReadLogHeader(Record(m_nSelRecord));
    const int nKind = LogKindIndex(rec.m_dwKind);
    if (nKind == LOG_KIND_OPERATION)
    {
        const int nSub = OperationSubKind(rec.m_dwSubKind);
        // m_nDetailSubKind changes only together with an enabled Details button, so OnLogDetails
        // finds the value of the selected record in it.
        const bool bDetails = nSub == 4 || nSub == 9 || nSub >= 13;
        if (bDetails)
            m_nDetailSubKind = nSub;
        m_btnDetails.Enable(bDetails ? TRUE : FALSE);
        m_btnPlay.Enable(FALSE);
        return;
    }
    m_btnDetails.Enable(FALSE);
    if (nKind == LOG_KIND_EVENT)
        EnablePlayFor(rec);
    else
        m_btnPlay.Enable(FALSE);
}

void CLogOperationDlg::OnRowChange(int nRow, bool bSelecting)
{
    if (!bSelecting || nRow < 0 || nRow >= m_nRowCount)
        return;
    m_nSelRecord = m_nRowRecord[nRow];
    const RemoteLogRecord rec = ReadLogHeader(Record(m_nSelRecord));
    const int nSub = OperationSubKind(rec.m_dwSubKind);
    // The list takes a record by its operation bit, but details also need that to be the lowest
    // kind bit: kind 0x05 can be listed here with the button off.
    const bool bDetails =
        LogKindIndex(rec.m_dwKind) == LOG_KIND_OPERATION && (nSub == 4 || nSub == 9 || nSub >= 13);
    if (bDetails)
        m_nDetailSubKind = nSub;
    m_btnDetails.Enable(bDetails ? TRUE : FALSE);
}

void CLogEventDlg::OnRowChange(int nRow, bool bSelecting)
{
    if (!bSelecting || nRow < 0 || nRow >= m_nRowCount)
    {
        // With -1 Record gives null, so PlayLogRecord has nothing to start.
        m_nSelRecord = -1;
        m_btnPlay.Enable(FALSE);
        return;
    }
    m_nSelRecord = m_nRowRecord[nRow];
    const RemoteLogRecord rec = ReadLogHeader(Record(m_nSelRecord));
    if (LogKindIndex(rec.m_dwKind) == LOG_KIND_EVENT)
        EnablePlayFor(rec);
}

void CLogArchiveDlg::OnRowChange(int nRow, bool bSelecting)
{
    if (!bSelecting || nRow < 0 || nRow >= m_nRowCount)
        return;
    m_nSelRecord = m_nRowRecord[nRow];
    const RemoteLogRecord rec = ReadLogHeader(Record(m_nSelRecord));
    // Bit 9 must be the lowest of bits 0 to 17, while LogListTakes accepts it next to lower ones;
    // an entry with bits 4 and 9 is listed but has no details here.
    const bool bDetails = LogKindIndex(rec.m_dwKind) == LOG_KIND_OPERATION && LowestLogBit(rec.m_dwSubKind, 0, 17) == 9;
    if (bDetails)
        m_nDetailSubKind = 9;
    m_btnDetails.Enable(bDetails ? TRUE : FALSE);
}

void CLogListDlg::OnLogDetails()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr || Record(m_nSelRecord) == nullptr)
        return;
    // Taken into locals because the Show calls below replace this view.
    const int nSource = DetailSource();
    const int nRecord = m_nSelRecord;
    const int nSubKind = m_nDetailSubKind;
    // Source 2 is the archive list, whose entries go to the detail rows without the schedule test.
    if (nSource == 2)
    {
        pFrame->ShowLogDetailView(2, nRecord, nSubKind);
        return;
    }
    const RemoteLogRecord rec = ReadLogHeader(Record(nRecord));
    const int nKind = std::max(LogKindIndex(rec.m_dwKind), 0);
    const int nSub = std::max(LowestLogBit(rec.m_dwSubKind, 0, 31), 0);
    // Sub-kinds 20 and 15 are logged weeks and open as a grid: 1 selects the 84-byte weeks of mode
    // numbers, 0 the 21-byte weeks of on/off bits.
    if (nKind == LOG_KIND_OPERATION && nSub == 20)
        pFrame->ShowLogScheduleView(nSource, nRecord, 1);
    else if (nKind == LOG_KIND_OPERATION && nSub == 15)
        pFrame->ShowLogScheduleView(nSource, nRecord, 0);
    else
        pFrame->ShowLogDetailView(nSource, nRecord, nSubKind);
}

void CLogListDlg::PlayLogRecord()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    const BYTE* pBlock = Record(m_nSelRecord);
    // Tested again at the click, since a player may have started after the button was enabled.
    if (pFrame == nullptr || pBlock == nullptr || LocalPlaybackRuns())
        return;
    const RemoteLogRecord rec = ReadLogHeader(pBlock);
    if (rec.m_tTime < 0)
        return;
    SegmentRecord seg{};
    // The request carries its numbers big-endian. Its channels come from the event's own mask,
    // while the resume note below keeps the frame's mask.
    StoreBE32(seg.m_byChannelMask, rec.m_dwChannel);
    StoreBE32(seg.m_byStart, (DWORD)rec.m_tTime);
    if (CDvrConnection* pConn = Connection())
    {
        std::lock_guard<std::mutex> lock(pConn->m_csSearch);
        PlayResume& resume = pConn->m_playResume;
        // Cleared before the new values go in, all under one lock, so that a reader holding
        // m_csSearch sees no mix of two plays.
        ClearPlayResumeHead(resume);
        // This flag later makes ParseLogRecords take the connection's records again instead of
        // parsing a reply.
        resume.m_bValid = 1;
        resume.m_bFromLog = 1;
        resume.m_byFill = m_nList == LOG_LIST_EVENT ? 1 : 0; // the log view to reopen
        resume.m_tStart = (DWORD)rec.m_tTime;
        resume.m_dwChannelMask = pFrame->m_dwChannelMask;
    }
    pFrame->SendPlayRequest(PLAY_ON_REQ, seg);
    std::this_thread::yield();
    if (Main() != nullptr && Main()->GetMainWindow() != nullptr && Main()->GetMainWindow()->GetSafeHwnd() != nullptr)
        Main()->GetMainWindow()->Invalidate(TRUE);
}

const char* CLogListDlg::DocumentName() const
{
    // The clamp holds an odd list number inside the seven entries.
    return kListSpecs[std::clamp(m_nList, 0, 6)].pszDocName;
}

UINT CLogListDlg::TitleText() const
{
    return kListSpecs[std::clamp(m_nList, 0, 6)].nTitle;
}

void CLogListDlg::PrintLog()
{
    const CLogTexts texts(Resources());
    const LogAccess access = Access();
    const DWORD nFormat = Main() != nullptr ? Main()->m_nDateFormat.load() : 0;
    // Each row again by the list's rule: a record that fails it now is passed over, yet counts on its page.
    auto row = [this, &texts, access, nFormat](int r, LogRowTexts& out) {
        // The printer counts rows of the list, which m_nRowRecord turns into records.
        const BYTE* pBlock = r >= 0 && r < m_nRowCount ? Record(m_nRowRecord[r]) : nullptr;
        int nKind = LOG_KIND_NONE;
        if (pBlock == nullptr || !LogListTakes(m_nList, ReadLogHeader(pBlock), access, &nKind))
            return false;
        out = BuildLogRow(pBlock, nKind, m_nList == LOG_LIST_ARCHIVE, nFormat, texts);
        // BuildLogRow puts a blank in front of the archive text; on paper it goes without.
        if (m_nList == LOG_LIST_ARCHIVE)
            out[2] = texts.Text(5585);
        return true;
    };
    // The row source refers to texts and to this view, which both outlive the printer, as the job
    // ends inside PrintLog.
    CLogPrinter printer(REMOTE_LOG_PRINT_LAYOUT, DocumentName(), texts.Text(TitleText()), m_nRowCount, row);
    printer.PrintLog();
}

// ---- taking the records in ---------------------------------------------------------------------------------

void CLogAllDlg::ParseLogRecords()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    // The old list goes first, so without a connection the frame ends up with no records.
    FreeBlocks(pFrame->m_pLogRecords, pFrame->m_nLogRecords);
    CDvrConnection* pConn = Connection();
    bool bResume = false;
    if (pConn != nullptr)
    {
        std::lock_guard<std::mutex> lock(pConn->m_csSearch);
        bResume = pConn->m_playResume.m_bValid == 1;
    }
    if (pConn != nullptr && bResume)
    {
        // A valid resume note means that the log was left for playback, so the records come from
        // the copy on the connection and not from a reply.
        CopyConnectionRecords(pFrame, pConn);
    }
    else if (pConn != nullptr)
    {
        std::vector<LogBlock> blocks;
        {
            std::lock_guard<std::mutex> lock(pFrame->m_csReply);
            // The blocks are copies, so the reply buffer needs its lock no longer than the parsing
            // takes.
            blocks = ParseLogReply(pFrame->m_pReplyBuf, pFrame->m_nReplyLen);
        }
        FreeBlocks(pConn->m_pLogRecords, pConn->m_nLogCount);
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            // Two separate copies, as both lists are freed on their own; the connection's one is
            // what CopyConnectionRecords reads on a resume and for the event list. ParseLogReply
            // gives at most MAX_REMOTE_LOG_RECORDS blocks, the same bound that FreeBlocks uses for
            // both arrays.
            pFrame->m_pLogRecords[i] = NewBlock(blocks[i].data());
            pConn->m_pLogRecords[i] = NewBlock(blocks[i].data());
        }
        pFrame->m_nLogRecords = (DWORD)blocks.size();
        pConn->m_nLogCount = (DWORD)blocks.size();
    }
    // Done with or without a connection, so that one reply is not parsed a second time.
    pFrame->ClearReplyBuffer();
}

void CLogEventDlg::TakeRecords()
{
    // The event list works from the connection's copy instead of a reply; without a connection the
    // frame's records stay as they are.
    if (m_pSearchDlg != nullptr && Connection() != nullptr)
        CopyConnectionRecords(m_pSearchDlg, Connection());
}

// ---- views of one record -------------------------------------------------------------------------------

const BYTE* CLogRecordViewDlg::RecordBlock() const
{
    // Returned when the record is not there, so callers can decode the result without a null test;
    // it reads as number 0 without a kind.
    static const BYTE kZero[REMOTE_LOG_BLOCK_SIZE] = {};
    if (m_pSearchDlg == nullptr || m_nRecord < 0 || m_nRecord >= (int)m_pSearchDlg->m_nLogRecords ||
        m_nRecord >= MAX_REMOTE_LOG_RECORDS || m_pSearchDlg->m_pLogRecords[m_nRecord] == nullptr)
        return kZero;
    return m_pSearchDlg->m_pLogRecords[m_nRecord];
}

void CLogRecordViewDlg::ReturnToList()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    // The running number is kept rather than the index, as the index may point to another record
    // once the log is fetched anew; ReselectLogRow looks the number up.
    pFrame->m_nLogRow = (int)ReadLogHeader(RecordBlock()).m_nNumber;
    switch (m_nSource)
    {
    // The way back to the all list is a new log request to the recorder; the operation and archive
    // lists are shown directly.
    case 0:
        pFrame->SetBusy(TRUE);
        pFrame->SendLogInfoReq();
        break;
    case 1:
        pFrame->ShowLogOperationView();
        break;
    case 2:
        pFrame->ShowLogArchiveView();
        break;
    default:
        break;
    }
}

void CLogRecordViewDlg::StyleButton(CSkinTextButton& button, UINT nTextId, int x)
{
    StyleSearchCommandButton(button, Resources(), nTextId);
    button.MoveWindow(x, Y_BUTTON, 97, 22);
}

// ---- details -----------------------------------------------------------------------------------------------

CLogDetailDlg::CLogDetailDlg(int nSource, int nRecord, int nSubKind)
    : CLogRecordViewDlg(IDD_LOG_DETAIL, BMP_LOG_BACK, nSource, nRecord, nSubKind), m_nSubKind(nSubKind)
{
}

void CLogDetailDlg::DoDataExchange(CDataExchange* pDX)
{
    CLogRecordViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_LIST, m_listLog);
    DDX_Control(pDX, ID_PRINT, m_btnRegion);
    DDX_Control(pDX, ID_482, m_btnPrev);
}

BOOL CLogDetailDlg::OnInitDialog()
{
    CLogRecordViewDlg::OnInitDialog();
    {
        zr::ResourceHandleScope scope(Resources());
        m_listLog.SetStyle(5, LOG_LIST_TEXT_COLOR, TRUE, 9, "Arial Bold");
        m_listLog.MoveWindow(2, 2, 399, 389);
        StyleButton(m_btnRegion, 5685, X_MIDDLE);
        StyleButton(m_btnPrev, 5583, X_LAST);
        // Hidden until ShowLogDetail has decoded the record and found a changed motion area.
        m_btnRegion.Show(FALSE);
    }
    ShowLogDetail();
    return TRUE;
}

void CLogDetailDlg::ShowLogDetail()
{
    CRemoteSearchDlg* pFrame = m_pSearchDlg;
    if (pFrame == nullptr)
        return;
    // Names of sub-kind 22 run to 32 UTF-16 units in 64 bytes, hence the wider third column.
    if (m_nSubKind == 22)
        pFrame->SetupLogListColumns(this, 5, 50, 150, 360, 70, 336);
    else
        pFrame->SetupLogListColumns(this, 5, 50, 250, 200, 70, 336);
    const CLogTexts texts(Resources());
    // The decoder keeps a reference to texts, so texts must be declared before it and live as
    // long.
    CLogDetailDecoder decoder(RecordBlock(), Main() != nullptr ? Main()->m_nDateFormat.load() : 0, pFrame->m_bCamTypeOn == 1,
                              texts);
    decoder.ShowLogDetail(m_nSubKind);
    for (const LogRowTexts& row : decoder.m_rows)
        for (int c = 0; c < 5; ++c)
            pFrame->SetLogListText(this, c, row[(size_t)c].c_str());
    // m_bRegion has its final value only after the decoder has run.
    m_btnRegion.Show(decoder.m_bRegion ? TRUE : FALSE);
}

void CLogDetailDlg::OnRegion()
{
    // The sub-kind goes along so that the region view's OnPrev can open these details again.
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ShowLogRegionView(m_nSource, m_nRecord, m_nSubKind);
}

BOOL CLogDetailDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == ID_PRINT)
        OnRegion();
    else if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) == ID_482)
        OnPrev();
    else
        return CLogRecordViewDlg::OnCommand(wParam, lParam);
    return TRUE;
}

// ---- the old and new values of a record ------------------------------------------------------------------

void CLogOldNewDlg::ExchangeOldNewButtons(CDataExchange* pDX)
{
    // The schedule and region views call this from their own DoDataExchange, since they go
    // straight to CLogRecordViewDlg's exchange.
    DDX_Control(pDX, ID_PRINT, m_btnOld);
    DDX_Control(pDX, ID_481, m_btnNew);
    DDX_Control(pDX, ID_482, m_btnPrev);
}

void CLogOldNewDlg::StyleOldNewButtons()
{
    StyleButton(m_btnOld, 5937, X_FIRST);
    StyleButton(m_btnNew, 5936, X_SECOND);
    StyleButton(m_btnPrev, 5583, X_LAST);
}

void CLogOldNewDlg::MarkStateButtons(int nState)
{
    // State 0 is the old value and 1 the new one, here and in ShowState.
    m_btnOld.SetState(nState == 0 ? SKIN_SELECTED : SKIN_NORMAL);
    m_btnNew.SetState(nState == 1 ? SKIN_SELECTED : SKIN_NORMAL);
}

BOOL CLogOldNewDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return CLogRecordViewDlg::OnCommand(wParam, lParam);
    switch (LOWORD(wParam))
    {
    case ID_PRINT:
        OnOld();
        return TRUE;
    case ID_481:
        OnNew();
        return TRUE;
    case ID_482:
        OnPrev(); // replaces this view: nothing of it is touched after
        return TRUE;
    default:
        return CLogRecordViewDlg::OnCommand(wParam, lParam);
    }
}

// ---- the logged schedule ---------------------------------------------------------------------------------

CLogScheduleDlg::CLogScheduleDlg(int nSource, int nRecord, int nMode)
    : CLogOldNewDlg(IDD_LOG_SCHEDULE, BMP_SCHEDULE_BACK, nSource, nRecord, nMode),
      m_bModes(nMode == 1 ? 1 : 0)
{
}

void CLogScheduleDlg::DoDataExchange(CDataExchange* pDX)
{
    CLogRecordViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_GRID, m_gridSchedule);
    ExchangeOldNewButtons(pDX);
    // The seven labels need consecutive ids, 790 to 796.
    for (int d = 0; d < 7; ++d)
        DDX_Control(pDX, ID_DAY + d, m_lblDay[d]);
}

BOOL CLogScheduleDlg::OnInitDialog()
{
    CLogRecordViewDlg::OnInitDialog();
    // Has to come first: it unpacks both weeks, and SetupScheduleGrid copies the new one.
    InitScheduleControls();
    // Without a connection the grid gets no cells; ShowState tests m_pSchedule before it sets a
    // cell.
    if (Connection() != nullptr)
        SetupScheduleGrid(m_bModes == 1 ? 1 : 0);
    OnNew();
    return TRUE;
}

void CLogScheduleDlg::InitScheduleControls()
{
    {
        zr::ResourceHandleScope scope(Resources());
        for (int d = 0; d < 7; ++d)
        {
            // Sunday too: red does not read on the view's light background.
            const COLORREF cr = RGB(90, 90, 120);
            // Day d's label lies over its column: for d = 2 it runs from 156 to 202, and the grid
            // column from 153 to 203.
            m_lblDay[d].MoveWindow(56 + 50 * d, 14, 46, 14);
            m_lblDay[d].SetTextStyle(cr, cr, cr, 0, TRUE, 9, "Arial Bold");
            m_lblDay[d].SetText(Text(5426 + (UINT)d));
        }
        StyleOldNewButtons();
    }
    const BYTE* pBlock = RecordBlock();
    if (m_bModes == 1)
    {
        // Either form covers 168 hours: 84 bytes of two hours each or 21 bytes of eight. The old
        // mode week ends at 40 + 84 = 124, just where the new one starts.
        UnpackModeWeek(pBlock, logvalue::MODES_OLD, m_byOld);
        UnpackModeWeek(pBlock, logvalue::MODES_NEW, m_byNew);
    }
    else
    {
        UnpackOnOffWeek(pBlock, logvalue::ONOFF_OLD, m_byOld);
        UnpackOnOffWeek(pBlock, logvalue::ONOFF_NEW, m_byNew);
    }
}

void CLogScheduleDlg::SetupScheduleGrid(int nMode)
{
    m_gridSchedule.MoveWindow(53, 30, 350, 360);
    m_gridSchedule.LoadBitmaps(Resources(), nMode);
    // The grid is given a buffer of its own, so whatever it writes there stays out of m_byOld and
    // m_byNew.
    std::memcpy(m_byShown, m_byNew, sizeof m_byShown);
    m_gridSchedule.m_pSchedule = m_byShown;
    m_gridSchedule.m_bReadOnly = 1;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 7; ++c)
            m_gridSchedule.AddCell(50 * c, 15 * r, 50 * c + 50, 15 * r + 15);
}

void CLogScheduleDlg::ShowState(int nState)
{
    BYTE* pWeek = nState == 0 ? m_byOld : m_byNew;
    // A nibble can hold up to 15, so mode values are cut to 8, in place; a second pass over the
    // same week changes nothing.
    const BYTE byMax = m_bModes == 1 ? 8 : 1;
    for (int r = 0; r < 24; ++r)
        for (int c = 0; c < 7; ++c)
        {
            // The week is stored day by day, while the grid has a row per hour: day 2, hour 10 is
            // byte 58 and the cell at x 100, y 150.
            BYTE& v = pWeek[c * 24 + r];
            v = std::min(v, byMax);
            if (m_gridSchedule.m_pSchedule != nullptr)
                m_gridSchedule.SetCellValue(50 * c, 15 * r, 50 * c + 50, 15 * r + 15, v);
        }
    m_nState = nState;
    MarkStateButtons(nState);
    Invalidate(TRUE);
}

// ---- the logged motion area ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CLogRegionDlg, CLogRecordViewDlg)
ON_WM_TIMER()
ON_WM_CLOSE()
END_MESSAGE_MAP()

CLogRegionDlg::CLogRegionDlg(int nSource, int nRecord, int nSubKind)
    : CLogOldNewDlg(IDD_LOG_REGION, BMP_REGION_BACK, nSource, nRecord, nSubKind)
{
}

void CLogRegionDlg::DoDataExchange(CDataExchange* pDX)
{
    CLogRecordViewDlg::DoDataExchange(pDX);
    DDX_Control(pDX, ID_GRID, m_gridRegion);
    ExchangeOldNewButtons(pDX);
}

BOOL CLogRegionDlg::OnInitDialog()
{
    CLogRecordViewDlg::OnInitDialog();
    InitRegionControls();
    // Unpacks both cell sets, which must be there before OnNew builds the grid from one of them.
    InitRegionGrid();
    OnNew();
    SetTimer(TIMER_GRID_REFRESH, 100, nullptr);
    return TRUE;
}

void CLogRegionDlg::InitRegionControls()
{
    zr::ResourceHandleScope scope(Resources());
    StyleOldNewButtons();
}

void CLogRegionDlg::InitRegionGrid()
{
    // 16 columns of 23 and 12 rows of 24 make 368 by 288, the area that BuildRegionCells tiles.
    m_gridRegion.MoveWindow(19, 72, LOG_REGION_COLS * 23, LOG_REGION_ROWS * 24);
    m_gridRegion.LoadBitmaps(Resources());
    m_gridRegion.m_bReadOnly = 1;
    const BYTE* pBlock = RecordBlock();
    UnpackRegionCells(pBlock, logvalue::REGION_OLD, m_byOldCells);
    UnpackRegionCells(pBlock, logvalue::REGION_NEW, m_byNewCells);
}

void CLogRegionDlg::ShowState(int nState)
{
    // Set first, because BuildRegionCells and ApplyRegionState pick the old or the new cells by
    // it.
    m_nState = nState;
    BuildRegionCells();
    MarkStateButtons(nState);
}

void CLogRegionDlg::BuildRegionCells()
{
    // One set of cells per press: the old set goes first.
    m_gridRegion.RemoveAllCells();
    // The grid gets a pointer to the member array, not a copy, so the array must live as long as
    // the grid uses it.
    m_gridRegion.m_pMask = m_nState == 0 ? m_byOldCells : m_byNewCells;
    for (int r = 0; r < LOG_REGION_ROWS; ++r)
        for (int c = 0; c < LOG_REGION_COLS; ++c)
            m_gridRegion.AddCell(23 * c, 24 * r, 23 * c + 23, 24 * r + 24);
    // The 0 goes into the grid's m_nChannel; the channel of the picture comes from RegionChannel
    // instead.
    ApplyRegionState(0);
}

int CLogRegionDlg::RegionChannel() const
{
    const DWORD dwCamera = ReadLogHeader(RecordBlock()).m_dwChannel;
    // The log counts cameras from 1: camera 5 is channel 4. A number outside 1 to 16 falls back to
    // channel 0.
    return m_nRecord >= 0 && dwCamera >= 1 && dwCamera <= 16 ? (int)dwCamera - 1 : 0;
}

void CLogRegionDlg::GrabPicture()
{
    if (m_pSearchDlg != nullptr && m_pSearchDlg->m_pOwner != nullptr)
        m_pSearchDlg->m_pOwner->GrabChannelPicture(&m_gridRegion, RegionChannel());
}

void CLogRegionDlg::ApplyRegionState(int nChannel)
{
    GrabPicture();
    BYTE* pShown = m_nState == 0 ? m_byOldCells : m_byNewCells;
    m_gridRegion.m_pMask = pShown;
    m_gridRegion.m_nChannel = nChannel;
    for (int r = 0; r < LOG_REGION_ROWS; ++r)
        for (int c = 0; c < LOG_REGION_COLS; ++c)
        {
            // Each cell is either selected or cleared, so nothing depends on its earlier state.
            // Row 2, column 3 is byte 2 * 16 + 3 = 35 and the cell from (69, 48) to (92, 72).
            if (pShown[r * LOG_REGION_COLS + c] == 1)
                m_gridRegion.SelectCell(23 * c, 24 * r, 23 * c + 23, 24 * r + 24);
            else
                m_gridRegion.ClearCell(23 * c, 24 * r, 23 * c + 23, 24 * r + 24);
        }
}

void CLogRegionDlg::OnPrev()
{
    // Goes back to the details, not to the list as ReturnToList does, with the sub-kind in
    // m_nValue.
    if (m_pSearchDlg != nullptr)
        m_pSearchDlg->ShowLogDetailView(m_nSource, m_nRecord, m_nValue);
}

void CLogRegionDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Fetches a fresh picture at the timer's 100 ms pace. Invalidate(FALSE) skips erasing the
    // background, which would flicker at that rate.
    GrabPicture();
    Invalidate(FALSE);
    CLogRecordViewDlg::OnTimer(nIDEvent);
}

void CLogRegionDlg::OnClose()
{
    // Stopped before the window goes, so that no refresh is due for a view being destroyed.
    KillTimer(TIMER_GRID_REFRESH);
    DestroyWindow();
}
