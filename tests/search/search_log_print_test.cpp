// Printing the log lists through the printer seam: each job writes a PDF file, whose pages are rendered
// (pdftoppm) and read back (pdftotext): the title box, at most 33 framed rows a page, the footer
// "- n / m -"; rows the list leaves out do not count; printing twice prints twice; an empty list prints
// no page; without a printer nothing is printed, shown or posted.
#include "search_view_fixture.h"

#include "pdf_test_util.h"

#include "SearchLogPrint.h"
#include "SearchLogViews.h"

#include "afxmodule.h"
#include "afxprint.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace scaltest;

namespace
{

using zrtest::Squeezed;
using Page = zrtest::PdfPage;
using zrtest::RenderPdf;

class LogPrintTest : public SearchViewTest
{
protected:
    std::filesystem::path dir;
    std::string pdf;

    void SetUp() override
    {
        SearchViewTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadResourceModule());
        dir = std::filesystem::temp_directory_path() /
              ("zr_log_print_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        pdf = (dir / "job.pdf").string();
        zr::SetPrinterForTesting(zr::PRINT_TO_PDF, pdf.c_str());
    }
    void TearDown() override
    {
        zr::SetPrinterForTesting(zr::PRINT_TO_SYSTEM);
        std::filesystem::remove_all(dir);
        SearchViewTest::TearDown();
    }

    // n power entries, and with bArchives every fourth one an archive operation instead.
    void UseLog(int n, bool bArchives = false)
    {
        for (int i = 0; i < n; ++i)
        {
            zrsim::SimLogRecord r;
            r.number = (uint32_t)i + 1;
            const bool bArchive = bArchives && i % 4 == 3;
            r.kind = bArchive ? 0x04 : 0x01;
            r.sub = bArchive ? 1u << 9 : 0x01;
            r.time = 1773475200 + 60 * i;
            r.text = "entry";
            config.script.log.records.push_back(r);
        }
    }
    void OpenAll()
    {
        Connect();
        frame = std::make_unique<CRemoteSearchDlg>(&main, SOCKET(conn->m_hSocket), 255);
        conn->SetSearchDlg(frame.get());
        ASSERT_TRUE(frame->Create(IDD_REMOTE_SEARCH, nullptr));
        frame->OnLogButton();
        ASSERT_TRUE(PumpUntil([&] { return frame->m_pLogAllView != nullptr; }));
    }
    void Print(CLogListDlg* pView)
    {
        pView->SendMessage(WM_COMMAND, MAKEWPARAM(480, BN_CLICKED), (LPARAM)pView->m_btnPrint.GetSafeHwnd());
    }
    std::vector<Page> Render() { return RenderPdf(pdf, dir); }
    std::string Text() { return zrtest::SqueezedPdfText(pdf); }
    static int RowLines(const Page& p) { return p.Lines(500, 560); }
    static int TitleLines(const Page& p) { return p.Lines(230, 270); }
};

} // namespace

TEST_F(LogPrintTest, PagesOfThirtyThreeFramedRowsWithTitleAndFooter)
{
    struct Case
    {
        int records;
        std::vector<int> rowsPerPage;
    } cases[] = {{33, {33}}, {34, {33, 1}}};
    for (const Case& c : cases)
    {
        config.script.log.records.clear();
        UseLog(c.records);
        OpenAll();
        frame->ShowLogPowerView();
        ASSERT_NE(frame->m_pLogPowerView, nullptr);
        Print(frame->m_pLogPowerView);
        ASSERT_TRUE(std::filesystem::exists(pdf));
        const std::vector<Page> pages = Render();
        ASSERT_EQ(pages.size(), c.rowsPerPage.size());
        const std::string text = Text();
        for (size_t i = 0; i < pages.size(); ++i)
        {
            EXPECT_EQ(TitleLines(pages[i]), 2) << "page " << i + 1;
            EXPECT_EQ(RowLines(pages[i]), c.rowsPerPage[i] + 1) << "page " << i + 1;
            char footer[32];
            std::snprintf(footer, sizeof footer, "-%d/%d-", (int)i + 1, (int)pages.size());
            EXPECT_NE(text.find(footer), std::string::npos) << footer;
        }
        EXPECT_NE(text.find(Squeezed(CLogTexts(main.m_hResDll).Text(5524))), std::string::npos);
        EXPECT_NE(text.find("00001"), std::string::npos);
        EXPECT_NE(text.find("2026-03-1408:00:00"), std::string::npos);
        EndConnection();
    }
}

TEST_F(LogPrintTest, RowsLeftOutDoNotCountAndPrintingTwicePrintsTwice)
{
    UseLog(40, true); // 10 archive entries the administrator of a new recorder sees only in their list
    OpenAll();
    CLogAllDlg* pAll = frame->m_pLogAllView;
    ASSERT_EQ(pAll->m_nRowCount, 30);
    const int nJobs = zr::PrintJobsStarted();
    for (int pass = 0; pass < 2; ++pass)
    {
        std::filesystem::remove(pdf);
        Print(pAll);
        const std::vector<Page> pages = Render();
        ASSERT_EQ(pages.size(), 1u) << pass;
        EXPECT_EQ(RowLines(pages[0]), 31);
        EXPECT_NE(Text().find("-1/1-"), std::string::npos);
    }
    EXPECT_EQ(zr::PrintJobsStarted(), nJobs + 2);
    // The archive list prints its one kind of row.
    frame->ShowLogArchiveView();
    std::filesystem::remove(pdf);
    Print(frame->m_pLogArchiveView);
    const std::vector<Page> pages = Render();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(RowLines(pages[0]), 11);
    EXPECT_NE(Text().find(Squeezed(CLogTexts(main.m_hResDll).Text(5585))), std::string::npos);
}

TEST_F(LogPrintTest, EmptyListPrintsNoPageAndNoPrinterPrintsNothing)
{
    config.script.log.stride = 0; // a reply whose records give no size: nothing is taken in
    UseLog(3);
    OpenAll();
    CLogAllDlg* pAll = frame->m_pLogAllView;
    ASSERT_EQ(pAll->m_nRowCount, 0);
    const int nJobs = zr::PrintJobsStarted();
    Print(pAll);
    EXPECT_EQ(zr::PrintJobsStarted(), nJobs + 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));

    zr::SetPrinterForTesting(zr::PRINT_TO_NOTHING);
    main.posted.clear();
    Print(pAll);
    EXPECT_EQ(zr::PrintJobsStarted(), nJobs + 1);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(main.posted.empty());
    EXPECT_NE(frame->m_pLogAllView, nullptr);
}

TEST(LogPrinter, SkippedRowsCountOnTheirPageAndTheLocalLayout)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zr_log_printer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "local.pdf").string();
    zr::SetPrinterForTesting(zr::PRINT_TO_PDF, pdf.c_str());
    // 40 rows of which every second is passed over: two pages (33 + 7 places) of 17 and 3 framed rows, none
    // of them next to another (two lines each).
    CLogPrinter printer(LOCAL_LOG_PRINT_LAYOUT, "Local Log", "Client Log", 40, [](int r, LogRowTexts& t) {
        if (r % 2 == 1)
            return false;
        char number[16];
        std::snprintf(number, sizeof number, "%04d", 40 - r);
        t = {number, "time", "kind", "user", "text"};
        return true;
    });
    printer.PrintLog();
    EXPECT_EQ(printer.m_nPageCount, 2);
    const std::string text = zrtest::SqueezedPdfText(pdf);
    EXPECT_NE(text.find("-1/2-"), std::string::npos);
    EXPECT_NE(text.find("-2/2-"), std::string::npos);
    EXPECT_NE(text.find("0040"), std::string::npos);
    EXPECT_EQ(text.find("0039"), std::string::npos);
    const std::vector<Page> pages = RenderPdf(pdf, dir);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].Lines(500, 560), 34);
    EXPECT_EQ(pages[1].Lines(500, 560), 6);
    EXPECT_EQ(pages[0].Lines(180, 220), 2); // the title box of 4,000 twips
    zr::SetPrinterForTesting(zr::PRINT_TO_SYSTEM);
    std::filesystem::remove_all(dir);
}

// A printed row reads as the list shows it: an ampersand in a log text is printed, not taken as a mark.
TEST(LogPrinter, CellsPrintTheirTextAsItIs)
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zr_log_printer_amp_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string pdf = (dir / "local.pdf").string();
    zr::SetPrinterForTesting(zr::PRINT_TO_PDF, pdf.c_str());
    CLogPrinter printer(LOCAL_LOG_PRINT_LAYOUT, "Local Log", "Client Log", 1,
                        [](int, LogRowTexts& t)
                        {
                            t = {"0001", "time", "Bookmark", "R&D", "Door <&> gate && yard"};
                            return true;
                        });
    printer.PrintLog();
    const std::string text = zrtest::SqueezedPdfText(pdf);
    EXPECT_NE(text.find("R&D"), std::string::npos) << text;
    EXPECT_NE(text.find("Door<&>gate&&yard"), std::string::npos) << text;
    zr::SetPrinterForTesting(zr::PRINT_TO_SYSTEM);
    std::filesystem::remove_all(dir);
}
