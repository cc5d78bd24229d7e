// The pictures the build puts beside the program: the video window's video-loss and no-video pictures and
// the main window's logo load from the program's folder.
#include "afxmodule.h"
#include "afxres.h"
#include "videoviewdlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Takes the program's folder from ZR_BIN_DIR, which must be set, makes sure the three bitmaps lie
// there, then loads them by the program's own route and checks their sizes.
TEST(ProgramPictures, TheVideoWindowAndTheLogoFindThemBesideTheProgram)
{
    const char* pszBin = std::getenv("ZR_BIN_DIR");
    ASSERT_NE(pszBin, nullptr);
    for (const char* pszName : {"VdoLoss.bmp", "ComMark.bmp", "LogoZR.bmp"})
        ASSERT_TRUE(std::filesystem::exists(std::string(pszBin) + "/" + pszName)) << pszName;
    // Set before the view is made, because its bitmaps are already there when the constructor
    // returns.
    zr::SetProgramFolderForTesting(pszBin);
    {
        CMainDlgMedia main;
        CVideoViewDlg view(&main);
        for (HBITMAP hbm : {view.m_hbmVideoLoss, view.m_hbmNoVideo, view.m_hbmHidden})
        {
            ASSERT_NE(hbm, nullptr);
            BITMAP bm{};
            ASSERT_NE(GetObject(hbm, sizeof bm, &bm), 0);
            EXPECT_EQ(bm.bmWidth, 352);
            EXPECT_EQ(bm.bmHeight, 240);
        }
    }
    // The bare name carries no folder, so the load rests on the one set above.
    HANDLE hLogo = LoadImage(nullptr, "LogoZR.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(hLogo, nullptr);
    BITMAP bm{};
    GetObject(static_cast<HBITMAP>(hLogo), sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 228);
    EXPECT_EQ(bm.bmHeight, 53);
    DeleteObject(static_cast<HBITMAP>(hLogo));
    // Undone here so that later tests in the same process don't inherit the folder.
    zr::SetProgramFolderForTesting(nullptr);
}
