// The saved-picture viewers: the loader reads BMP, JPEG and TIFF files by their name, the viewer takes the
// picture's size plus its frame, and anything that is no picture closes the viewer at once.
#include "mediahost.h"
#include "pictureview.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace zr
{
// The platform's folder of dialog templates; empty restores the program's own.
void SetDialogTemplateFolder(const std::string& folder);
} // namespace zr

namespace
{
class PictureViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-pictureview-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
    }
    void TearDown() override
    {
        zr::SetDialogTemplateFolder("");
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string m_dir;
    CMainDlgMedia main;
};
} // namespace

TEST_F(PictureViewTest, TheKindComesFromTheFileName)
{
    ASSERT_TRUE(zrtest::WriteSolidBmp(m_dir + "/a.bmp", 8, 6, 10, 20, 30));
    fs::copy_file(m_dir + "/a.bmp", m_dir + "/a.txt");
    fs::copy_file(m_dir + "/a.bmp", m_dir + "/x.tif.bmp");
    fs::create_directories(m_dir + "/pics.tif");
    fs::copy_file(m_dir + "/a.bmp", m_dir + "/pics.tif/b.BMP");
    struct
    {
        std::string name;
        int width; // 0: no picture
    } cases[] = {
        {"a.bmp", 8},
        {"a.txt", 0},           // another extension
        {"x.tif.bmp", 0},       // ".tif" in the name comes first: read as a TIFF, which it is not
        {"pics.tif/b.BMP", 8},  // a folder's name does not count; the name's case does not matter
        {"missing.bmp", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPreviewStatic preview;
        EXPECT_TRUE(preview.LoadFile((m_dir + "/" + c.name).c_str()));
        EXPECT_EQ(preview.m_nWidth, c.width);
        EXPECT_EQ(preview.m_nHeight, c.width ? 6 : 0);
        EXPECT_EQ(preview.m_hBitmap != nullptr, c.width != 0);
    }
    // Loading another file frees the first; an empty path clears the control.
    CPreviewStatic preview;
    preview.LoadFile((m_dir + "/a.bmp").c_str());
    const HBITMAP first = preview.m_hBitmap;
    preview.LoadFile("");
    EXPECT_EQ(GetObjectType(first), 0u);
    EXPECT_EQ(preview.m_hBitmap, nullptr);
    EXPECT_EQ(preview.m_nWidth, 0);
}

TEST_F(PictureViewTest, TheViewerTakesThePictureSizeOrClosesAtOnce)
{
    const std::string good = m_dir + "/shot.bmp";
    ASSERT_TRUE(zrtest::WriteSolidBmp(good, 800, 600, 200, 10, 10));
    CPictureViewDlg viewer(&main);
    viewer.m_pszPath = good.c_str();
    ASSERT_TRUE(viewer.Create(IDD_PICTURE_VIEW, nullptr));
    CRect rc;
    viewer.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 844);
    EXPECT_EQ(rc.Height(), 676);
    EXPECT_EQ(viewer.m_nWidth, 800);
    viewer.DestroyWindow();

    const std::string bad = m_dir + "/bad.jpg";
    std::ofstream(bad, std::ios::binary) << "\xFF\xD8 not really a picture";
    CPictureViewDlg closing(&main);
    closing.m_pszPath = bad.c_str();
    // Run modally, as the Load command runs it: the viewer ends by itself.
    EXPECT_EQ(closing.DoModal(), IDCANCEL);
    EXPECT_EQ(closing.m_hBitmap, nullptr);
}
