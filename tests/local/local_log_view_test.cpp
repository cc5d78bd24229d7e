// The client's own event log in the local search frame: the ring turned into records oldest first (before
// and after its wrap), damaged logs listing nothing or what is sound, the row texts by class, code and date
// format, the print's pages and rows (printed through the printer seam into a PDF file that is read back),
// and the log and information views in the frame: newest first, the
// buffer emptied, the table rebuilt at each opening, the version row.
#include "LocalLogPrint.h"
#include "LocalLogRows.h"
#include "LocalViews.h"

#include "local_view_test_util.h"

#include "pdf_test_util.h"

#include "afxprint.h"

#include <cstring>

using namespace localtest;

namespace
{

struct LogRecordSpec
{
    DWORD nClass = 1;
    DWORD nCode = 1;
    DWORD tTime = 0;
    std::string text;
    std::string user;
};

void Put32(std::vector<BYTE>& bytes, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (size_t)i] = (BYTE)(v >> (8 * i));
}

// A log file as the client writes it: the header, then nSlots records, record s from spec(s).
std::vector<BYTE> LogBytes(DWORD bWrapped, DWORD nNext, DWORD nSlots, const std::function<LogRecordSpec(DWORD)>& spec,
                           DWORD nLength = LOCAL_LOG_RECORD_SIZE)
{
    std::vector<BYTE> bytes(LOCAL_LOG_HEADER_SIZE + (size_t)nSlots * LOCAL_LOG_RECORD_SIZE, 0);
    Put32(bytes, 0, bWrapped);
    Put32(bytes, 4, nNext);
    for (DWORD s = 0; s < nSlots; ++s)
    {
        const size_t at = LOCAL_LOG_HEADER_SIZE + (size_t)s * LOCAL_LOG_RECORD_SIZE;
        const LogRecordSpec r = spec(s);
        Put32(bytes, at, s);
        Put32(bytes, at + 4, nLength);
        Put32(bytes, at + 8, r.nClass);
        Put32(bytes, at + 12, r.nCode);
        Put32(bytes, at + 16, r.tTime);
        std::memcpy(&bytes[at + 24], r.text.data(), std::min<size_t>(r.text.size(), 128));
        std::memcpy(&bytes[at + 152], r.user.data(), std::min<size_t>(r.user.size(), 32));
    }
    return bytes;
}

LogRecordSpec BySlot(DWORD s)
{
    LogRecordSpec r;
    r.tTime = 1000 + s;
    return r;
}

// The slot of each table entry (its index field), oldest first; the copies are freed.
std::vector<DWORD> TableSlots(const std::vector<BYTE>& bytes)
{
    std::vector<BYTE*> table(LOCAL_LOG_SLOTS, nullptr);
    const int n = BuildLocalLogTable(bytes.data(), (DWORD)bytes.size(), table.data(), (int)table.size());
    std::vector<DWORD> slots;
    for (int i = 0; i < n; ++i)
    {
        DWORD s = 0;
        std::memcpy(&s, table[(size_t)i], 4);
        slots.push_back(s);
        delete[] table[(size_t)i];
    }
    return slots;
}

std::string Spaced(UINT nId)
{
    return " #" + std::to_string(nId);
}

} // namespace

TEST(LocalLogRows, TheRingIsReadOldestFirstBeforeAndAfterItsWrap)
{
    EXPECT_EQ(TableSlots(LogBytes(0, 3, 3, BySlot)), (std::vector<DWORD>{0, 1, 2}));

    const std::vector<DWORD> wrapped = TableSlots(LogBytes(1, 10, LOCAL_LOG_SLOTS, BySlot));
    ASSERT_EQ(wrapped.size(), (size_t)LOCAL_LOG_SLOTS);
    EXPECT_EQ(wrapped.front(), 10u);
    EXPECT_EQ(wrapped[LOCAL_LOG_SLOTS - 10 - 1], 2499u);
    EXPECT_EQ(wrapped[LOCAL_LOG_SLOTS - 10], 0u);
    EXPECT_EQ(wrapped.back(), 9u);
    EXPECT_EQ(TableSlots(LogBytes(1, 0, LOCAL_LOG_SLOTS, BySlot)).front(), 0u);

    // A table with less room takes the oldest records it can.
    std::vector<BYTE> three = LogBytes(0, 3, 3, BySlot);
    BYTE* small[2] = {};
    EXPECT_EQ(BuildLocalLogTable(three.data(), (DWORD)three.size(), small, 2), 2);
    delete[] small[0];
    delete[] small[1];
}

TEST(LocalLogRows, DamagedLogsListNothingOrWhatIsSound)
{
    struct Case
    {
        const char* what;
        std::vector<BYTE> bytes;
        std::vector<DWORD> firstSlots; // up to three
        size_t count;
    } cases[] = {
        {"record length 0", LogBytes(0, 2, 2, BySlot, 0), {}, 0},
        {"record length 100", LogBytes(0, 2, 2, BySlot, 100), {}, 0},
        {"wrapped ring, next slot past it", LogBytes(1, 2500, LOCAL_LOG_SLOTS, BySlot), {}, 0},
        {"unknown wrap flag", LogBytes(7, 2, 5, BySlot), {}, 0},
        {"header only", LogBytes(0, 0, 0, BySlot), {}, 0},
        {"unwrapped, next slot past the ring", LogBytes(0, 9000, 2, BySlot), {0, 1}, 2},
        {"a torn last record", [] { auto b = LogBytes(0, 3, 3, BySlot); b.resize(b.size() - 1); return b; }(), {0, 1}, 2},
        {"more records than the ring", LogBytes(0, 0, LOCAL_LOG_SLOTS + 40, BySlot), {0, 1, 2}, LOCAL_LOG_SLOTS},
        {"wrapped but cut short", LogBytes(1, 50, 100, BySlot), {50, 51, 52}, 100},
        {"wrapped, next slot past the cut", LogBytes(1, 150, 100, BySlot), {0, 1, 2}, 100},
    };
    for (const Case& c : cases)
    {
        const std::vector<DWORD> slots = TableSlots(c.bytes);
        EXPECT_EQ(slots.size(), c.count) << c.what;
        for (size_t i = 0; i < c.firstSlots.size() && i < slots.size(); ++i)
            EXPECT_EQ(slots[i], c.firstSlots[i]) << c.what;
    }
    BYTE* table[1] = {};
    EXPECT_EQ(BuildLocalLogTable(nullptr, 500, table, 1), 0);
}

TEST(LocalLogRows, RowTextsFollowTheClassTheCodeAndTheDateFormat)
{
    struct Case
    {
        DWORD nClass, nCode;
        int nClassBits;
        int nColumns;
        std::string event;
        bool connection;
    } cases[] = {
        {1, 1, 4, 5, " #5360", false},
        {1, 2, 4, 5, " #5361", false},
        {1, 0, 4, 5, "", false},          // no code bit: an empty event text
        {1, 4, 4, 5, "", false},          // a code bit the class does not know
        {3, 2, 4, 5, " #5361", false},    // bits 0 and 1: class bit 0
        {2, 1, 4, 5, " #5371", true},
        {2, 2, 4, 5, " #5372", true},
        {2, 6, 4, 5, " #5372", true},     // the lowest code bit the class knows
        {2, 4, 4, 5, " #5373", true},
        {2, 8, 4, 5, "", true},
        {4, 2, 4, 5, " #5366", false},
        {8, 1, 4, 5, " #5004", false},
        {8, 2, 4, 5, " #5368", false},
        {16, 1, 4, 2, "", false},         // no class the list knows: number and time only
        {16, 1, 5, 5, "", false},         // printing knows bit 4, which has no text
        {0, 1, 4, 2, "", false},
    };
    const DWORD t = At(2008, 12, 31, 23, 59, 59);
    for (const Case& c : cases)
    {
        LogRecordSpec spec;
        spec.nClass = c.nClass;
        spec.nCode = c.nCode;
        spec.tTime = t;
        spec.text = "192.168.0.77";
        spec.user = "admin";
        const std::vector<BYTE> bytes = LogBytes(0, 1, 1, [&](DWORD) { return spec; });
        const LocalLogRowTexts row = LocalLogRow(&bytes[LOCAL_LOG_HEADER_SIZE], 41, 0, c.nClassBits, Spaced);
        const std::string what = std::to_string(c.nClass) + "/" + std::to_string(c.nCode);
        EXPECT_EQ(row.nColumns, c.nColumns) << what;
        EXPECT_EQ(row.text[0], "0042") << what;
        EXPECT_EQ(row.text[1], "2008-12-31 23:59:59") << what;
        EXPECT_EQ(row.text[2], c.event) << what;
        EXPECT_EQ(row.text[3], c.connection ? "admin" : "") << what;
        EXPECT_EQ(row.text[4], c.connection ? "192.168.0.77" : "") << what;
    }
    EXPECT_EQ(LocalLogTimeText(t, 2), "31-12-2008 23:59:59");
    EXPECT_EQ(LocalLogTimeText(t, 1), "12-31-2008 23:59:59");
    EXPECT_EQ(LocalLogTimeText(t, 9), "31-12-2008 23:59:59");
    EXPECT_EQ(LocalLogTimeText(0xFFFFFFFFu, 0), "1970-01-01 00:00:00");

    // Texts without zeros end at their fields.
    LogRecordSpec full;
    full.nClass = 2;
    full.text = std::string(200, 'a');
    full.user = std::string(40, 'u');
    const std::vector<BYTE> bytes = LogBytes(0, 1, 1, [&](DWORD) { return full; });
    const LocalLogRowTexts row = LocalLogRow(&bytes[LOCAL_LOG_HEADER_SIZE], 0, 0, 4, Spaced);
    EXPECT_EQ(row.text[3], std::string(32, 'u'));
    EXPECT_EQ(row.text[4], std::string(128, 'a'));

    EXPECT_EQ(LocalLogPrintPages(0), 0);
    EXPECT_EQ(LocalLogPrintPages(33), 1);
    EXPECT_EQ(LocalLogPrintPages(34), 2);
}

// ---- the views in the frame ---------------------------------------------------------------------------

namespace
{

class LocalLogViewTest : public LocalViewTest
{
protected:
    TempRoot root;

    void SetUp() override
    {
        SetUpRoot(root.root());
        std::filesystem::create_directories(root.root() + "/Log");
    }
    void WriteLog(const std::vector<BYTE>& bytes)
    {
        std::ofstream(root.root() + "/Log/zr7400.log", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    CLocalLogDlg* OpenLog()
    {
        if (!frame)
            OpenFrame();
        // The log is read each time its tab opens its menu.
        frame->OnInfoTab();
        frame->OnLogTab();
        return frame->m_pLogView;
    }
    static std::vector<std::string> Row(CListCtrl& list, int nRow)
    {
        std::vector<std::string> out;
        for (int c = 0; c < 5; ++c)
            out.push_back((LPCSTR)list.GetItemText(nRow, c));
        return out;
    }
};

} // namespace

TEST_F(LocalLogViewTest, TheLogIsListedNewestFirstAcrossTheWrapAndReadAgainAtEachOpening)
{
    const DWORD t = At(2026, 1, 2, 3, 4, 5);
    // A wrapped ring whose next slot is 10: the program's start and end, a connection with its user and
    // address, the rest local playback.
    WriteLog(LogBytes(1, 10, LOCAL_LOG_SLOTS,
                      [&](DWORD s)
                      {
                          LogRecordSpec r;
                          r.tTime = t + (s >= 10 ? s - 10 : s + LOCAL_LOG_SLOTS - 10);
                          r.nClass = s == 9 ? 2 : s == 10 ? 1 : 4;
                          r.nCode = 1;
                          if (s == 9)
                          {
                              r.user = "admin";
                              r.text = "10.0.0.5";
                          }
                          return r;
                      }));
    main.m_nDateFormat = 1;
    CLocalLogDlg* pView = OpenLog();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->m_list.GetItemCount(), (int)LOCAL_LOG_SLOTS);
    EXPECT_EQ(frame->m_nLogRecords, (int)LOCAL_LOG_SLOTS);
    EXPECT_EQ(frame->m_nLogSize, 0u) << "the buffer is emptied";
    const std::string logged = " " + std::string((LPCSTR)pView->Text(5371));
    EXPECT_EQ(Row(pView->m_list, 0), (std::vector<std::string>{"2500", LocalLogTimeText(t + 2499, 1), logged, "admin",
                                                                "10.0.0.5"}));
    EXPECT_EQ(Row(pView->m_list, 2499)[0], "0001");
    EXPECT_EQ(Row(pView->m_list, 2499)[1], LocalLogTimeText(t, 1));
    EXPECT_EQ(Row(pView->m_list, 2499)[2], " " + std::string((LPCSTR)pView->Text(5360)));
    EXPECT_EQ(Row(pView->m_list, 2499)[3], "");
    // The print takes the same rows, newest first.
    EXPECT_EQ(pView->RowTexts(LOCAL_LOG_SLOTS - 1, 5).text[2], logged);

    // The log grows and is read again when the log opens again; a log that is gone lists nothing.
    WriteLog(LogBytes(0, 3, 3, BySlot));
    pView = OpenLog();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->m_list.GetItemCount(), 3);
    EXPECT_EQ(Row(pView->m_list, 0)[0], "0003");
    EXPECT_EQ(Row(pView->m_list, 2)[0], "0001");
    EXPECT_EQ(frame->m_nLogRecords, 3);
    std::filesystem::remove(root.root() + "/Log/zr7400.log");
    pView = OpenLog();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_list.GetItemCount(), 0);
    EXPECT_EQ(frame->m_nLogRecords, 0);
    pView->OnPrint(); // nothing to print, nothing happens
}

TEST_F(LocalLogViewTest, ADamagedLogListsNothingAndTheInformationViewShowsTheVersion)
{
    WriteLog(LogBytes(1, 4000, LOCAL_LOG_SLOTS, BySlot));
    CLocalLogDlg* pView = OpenLog();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_list.GetItemCount(), 0);
    std::vector<BYTE> junk(300000, 0xFF);
    WriteLog(junk);
    pView = OpenLog();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_list.GetItemCount(), 0);

    main.m_dwFileVersionMS = 0x00020007;
    main.m_dwFileVersionLS = 0x0003000B;
    frame->OnInfoTab();
    CLocalInfoDlg* pInfo = frame->m_pInfoView;
    ASSERT_NE(pInfo, nullptr);
    EXPECT_EQ(frame->m_pLogView, nullptr);
    ASSERT_EQ(pInfo->m_list.GetItemCount(), 1);
    EXPECT_EQ(std::string((LPCSTR)pInfo->m_list.GetItemText(0, 0)), std::string((LPCSTR)pInfo->Text(5410)));
    EXPECT_EQ(std::string((LPCSTR)pInfo->m_list.GetItemText(0, 1)), " 2.7.3.11");
}

TEST_F(LocalLogViewTest, PrintPrintsTheListNewestFirstThirtyThreeFramedRowsAPage)
{
    const DWORD t = At(2026, 1, 2, 3, 4, 5);
    // 34 records: the newest a connection with its user and address, the oldest of a class that has no text
    // (bit 4), the rest local playback.
    WriteLog(LogBytes(0, 34, 34,
                      [&](DWORD s)
                      {
                          LogRecordSpec r;
                          r.tTime = t + s;
                          r.nClass = s == 33 ? 2 : s == 0 ? 16 : 4;
                          if (s == 33)
                          {
                              r.user = "admin";
                              r.text = "10.0.0.5";
                          }
                          return r;
                      }));
    CLocalLogDlg* pView = OpenLog();
    ASSERT_NE(pView, nullptr);
    ASSERT_EQ(pView->m_list.GetItemCount(), 34);
    const std::filesystem::path dir = root.root() + "/print";
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "job.pdf").string();
    zr::SetPrinterForTesting(zr::PRINT_TO_PDF, pdf.c_str());
    const int nJobs = zr::PrintJobsStarted();
    pView->SendMessage(WM_COMMAND, MAKEWPARAM(480, BN_CLICKED), (LPARAM)pView->m_btnPrint.GetSafeHwnd());
    zr::SetPrinterForTesting(zr::PRINT_TO_SYSTEM);
    EXPECT_EQ(zr::PrintJobsStarted(), nJobs + 1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_NE(zrtest::RunOutput("pdfinfo '" + pdf + "'").find("Local Log"), std::string::npos)
        << "the document's name is its title";

    // The title box (4,000 twips) and 33 framed rows (34 lines) on the first page, one row on the second.
    const std::vector<zrtest::PdfPage> pages = zrtest::RenderPdf(pdf, dir);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Lines(180, 220), 2);
    EXPECT_EQ(pages[0].Lines(500, 560), 34);
    EXPECT_EQ(pages[1].Lines(500, 560), 2);
    const std::string text = zrtest::SqueezedPdfText(pdf);
    EXPECT_NE(text.find(zrtest::Squeezed((LPCSTR)pView->Text(5527))), std::string::npos);
    EXPECT_NE(text.find("-1/2-"), std::string::npos);
    EXPECT_NE(text.find("-2/2-"), std::string::npos);
    // Newest first, with the list's texts: the connection's event, user and address.
    const size_t newest = text.find("0034"), next = text.find("0033"), oldest = text.find("0001");
    ASSERT_NE(newest, std::string::npos);
    ASSERT_NE(oldest, std::string::npos);
    EXPECT_LT(newest, next);
    EXPECT_LT(next, oldest);
    EXPECT_NE(text.find(zrtest::Squeezed((LPCSTR)pView->Text(LOCAL_LOG_TEXT_LOGGED_IN))), std::string::npos);
    EXPECT_NE(text.find("admin"), std::string::npos);
    EXPECT_NE(text.find("10.0.0.5"), std::string::npos);
    EXPECT_NE(text.find(zrtest::Squeezed(LocalLogTimeText(t + 33, 0))), std::string::npos);

    // Without a printer nothing is printed and nothing is said.
    std::filesystem::remove(pdf);
    zr::SetPrinterForTesting(zr::PRINT_TO_NOTHING);
    main.notices.clear();
    pView->SendMessage(WM_COMMAND, MAKEWPARAM(480, BN_CLICKED), (LPARAM)pView->m_btnPrint.GetSafeHwnd());
    zr::SetPrinterForTesting(zr::PRINT_TO_SYSTEM);
    EXPECT_EQ(zr::PrintJobsStarted(), nJobs + 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(main.notices.empty());
}
