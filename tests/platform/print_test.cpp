// Printing: the default printer's DC from CPrintDialog (none: IDCANCEL), the document and page calls, what a
// job leaves (pages, nothing for an empty or aborted job), and the twips mapping on a printer DC judged by
// where the frame and the text land on the rendered page (pdftoppm, pdftotext).
#include "afxprint.h"
#include "pdf_test_util.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

int PdfPages(const std::string& pdf)
{
    const std::string info = zrtest::RunOutput("pdfinfo '" + pdf + "' 2>/dev/null");
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? 0 : std::atoi(info.c_str() + at + 6);
}

class PrintTest : public ::testing::Test
{
protected:
    std::filesystem::path dir;
    std::string pdf;
    void SetUp() override
    {
        dir = std::filesystem::temp_directory_path() / ("zr_print_" + std::to_string(::getpid()) + "_" +
                                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir);
        pdf = (dir / "out.pdf").string();
        zr::SetPrinterForTesting(zr::PRINT_TO_PDF, pdf.c_str());
    }
    void TearDown() override
    {
        zr::SetPrinterForTesting(zr::PRINT_TO_SYSTEM);
        std::filesystem::remove_all(dir);
    }
    // A job of n empty pages on the default printer; aborted instead of ended when bAbort.
    void Job(int nPages, bool bAbort = false)
    {
        CPrintDialog dialog(FALSE, PD_RETURNDEFAULT);
        ASSERT_EQ(dialog.DoModal(), IDOK);
        CDC dc;
        dc.Attach(dialog.GetPrinterDC());
        ASSERT_GT(dc.StartDoc("job"), 0);
        for (int i = 0; i < nPages; ++i)
        {
            EXPECT_EQ(dc.StartPage(), 1);
            EXPECT_GT(dc.EndPage(), 0);
        }
        if (bAbort)
            dc.AbortDoc();
        else
            EXPECT_GT(dc.EndDoc(), 0);
        dc.Detach();
    }
};

} // namespace

TEST_F(PrintTest, WithoutAPrinterTheDialogCancels)
{
    zr::SetPrinterForTesting(zr::PRINT_TO_NOTHING);
    CPrintDialog dialog(FALSE, PD_RETURNDEFAULT);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(dialog.GetPrinterDC(), nullptr);
    EXPECT_EQ(CreateDefaultPrinterDC(), nullptr);
    EXPECT_EQ(StartDocA(nullptr, nullptr), 0);
    EXPECT_LE(EndPage(nullptr), 0);
}

TEST_F(PrintTest, PagesEmptyAndAbortedJobs)
{
    const int nJobs = zr::PrintJobsStarted();
    Job(3);
    EXPECT_EQ(PdfPages(pdf), 3);
    std::filesystem::remove(pdf);
    Job(0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    Job(2, true);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(zr::PrintJobsStarted(), nJobs + 3);
}

TEST_F(PrintTest, TwipsPlaceFramesAndTextOnThePrintableArea)
{
    CPrintDialog dialog(FALSE, PD_RETURNDEFAULT);
    ASSERT_EQ(dialog.DoModal(), IDOK);
    CDC dc;
    dc.Attach(dialog.GetPrinterDC());
    const int dpi = dc.GetDeviceCaps(LOGPIXELSX);
    EXPECT_GE(dpi, 300);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), dpi);
    // An A4 printable area: at most 210 x 297 millimetres.
    EXPECT_GT(dc.GetDeviceCaps(HORZRES), dpi * 7);
    EXPECT_LE(dc.GetDeviceCaps(HORZRES), dpi * 210 / 25);
    ASSERT_GT(dc.StartDoc("twips"), 0);
    dc.StartPage();
    dc.SetMapMode(MM_TWIPS);
    CPen pen(PS_SOLID, 20, RGB(0, 0, 0));
    CPen* pOldPen = dc.SelectObject(&pen);
    // One inch square from one inch right and one inch down.
    dc.Rectangle(1440, -1440, 2880, -2880);
    CFont font;
    font.CreateFont(-200, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "System");
    CFont* pOldFont = dc.SelectObject(&font);
    RECT box = {1440, -3000, 2880, -3400};
    dc.DrawText("Hello", 5, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(pOldFont);
    dc.SelectObject(pOldPen);
    EXPECT_GT(dc.EndPage(), 0);
    EXPECT_GT(dc.EndDoc(), 0);
    dc.Detach();

    EXPECT_NE(zrtest::RunOutput("pdftotext '" + pdf + "' - 2>&1").find("Hello"), std::string::npos);
    // Rendered at 72 dots per inch: the square's sides are 72 pixels apart.
    zrtest::RunOutput("pdftoppm -gray -aa no -aaVector no -r 72 '" + pdf + "' '" + (dir / "p").string() +
                      "'");
    const zrtest::GreyImage page = zrtest::ReadPgm((dir / "p-1.pgm").string());
    const int w = page.width, h = page.height;
    const std::vector<uint8_t>& px = page.pixels;
    std::vector<int> lineRows;
    for (int y = 0; y < h; ++y)
    {
        int run = 0, longest = 0;
        for (int x = 0; x < w; ++x)
        {
            run = px[(size_t)y * (size_t)w + (size_t)x] < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        if (longest >= 70 && longest <= 76 && (lineRows.empty() || y > lineRows.back() + 3))
            lineRows.push_back(y);
    }
    ASSERT_EQ(lineRows.size(), 2u);
    EXPECT_NEAR(lineRows[1] - lineRows[0], 72, 2);
}
