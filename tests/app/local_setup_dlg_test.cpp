// The local setup frame: the menu opens with Global, each page's edit lands in the record, OK makes the
// record the settings in force and they survive a restart, Cancel changes nothing.
#include "AppTestFolder.h"
#include "LocalSetupDlg.h"

#include <cstdlib>
#include <cstring>

namespace zr
{
void SetDialogTemplateFolder(const std::string& folder);
} // namespace zr

namespace
{
class LocalSetupDlgTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
    }
    void TearDown() override
    {
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }
};

// Edits every page of a frame over the main dialog's record, as an operator would through the pages.
void EditEveryPage(CMainDlg& main)
{
    CLocalSetupDlg frame(&main, &main.m_localSetup, 255);
    ASSERT_TRUE(frame.Create(IDD_LOCAL_SETUP, nullptr));
    // The menu opens with the Global page.
    ASSERT_NE(frame.m_pMenu, nullptr);
    ASSERT_NE(frame.m_pGlobalPage, nullptr);
    frame.m_pGlobalPage->OnListResult(CLocalGlobalPage::FIELD_SAVE_FORMAT, 1); // BMP
    frame.m_pGlobalPage->OnListResult(CLocalGlobalPage::FIELD_DATE_FORMAT, 2);
    frame.m_pGlobalPage->SetLocation("/tmp/zr-elsewhere");

    frame.m_pMenu->Choose(1);
    EXPECT_EQ(frame.m_pGlobalPage, nullptr); // another page closes the first
    ASSERT_NE(frame.m_pOpacityPage, nullptr);
    CLocalOpacityPage* pOpacity = frame.m_pOpacityPage;
    pOpacity->m_check[1].m_bChecked = 1;
    pOpacity->m_check[3].m_bChecked = 1;
    pOpacity->m_slider[1].SetPos(180);
    pOpacity->SendMessage(WM_SLIDER_DRAG, 511, 180);
    pOpacity->m_slider[2].SetPos(150);
    pOpacity->SendMessage(WM_SLIDER_DRAG, 512, 150);

    frame.m_pMenu->Choose(2);
    ASSERT_NE(frame.m_pAudioBufferPage, nullptr);
    frame.m_pAudioBufferPage->m_slider[0].SetPos(1);
    frame.m_pAudioBufferPage->SendMessage(WM_SLIDER_DRAG, 510, 1);

    frame.m_pMenu->Choose(3);
    ASSERT_NE(frame.m_pCamNamePage, nullptr);
    frame.m_pCamNamePage->m_edit[4].SetWindowText("Gate");

    frame.m_pMenu->Choose(4);
    ASSERT_NE(frame.m_pDeinterlacePage, nullptr);
    frame.m_pDeinterlacePage->SetFlag(7, 1);
    frame.DestroyWindow();
}
} // namespace

TEST_F(LocalSetupDlgTest, PageEditsLandInTheRecordAndOkKeepsThemOverARestart)
{
    {
        CMainDlg main;
        main.LoadLocalSetup();
        main.FillLocalSetupRecord();
        EditEveryPage(main);
        const LocalSetupRecord& r = main.m_localSetup;
        EXPECT_EQ(r.m_bySaveFormat, 1);
        EXPECT_EQ(r.m_byDateFormat, 2);
        EXPECT_STREQ(r.m_szLocation, "/tmp/zr-elsewhere");
        // Ticked rows 1 and 3 move together; the unticked row 2 alone.
        EXPECT_EQ(r.m_byOpacity[1], 180);
        EXPECT_EQ(r.m_byOpacity[3], 180);
        EXPECT_EQ(r.m_byOpacity[2], 150);
        EXPECT_EQ(r.m_byOpacity[0], 255);
        EXPECT_EQ(r.m_byAudioBuf[0], 2); // dragged to 1: the lowest is 2
        EXPECT_STREQ(r.m_szCameraName[4], "Gate");
        EXPECT_EQ(r.m_byDeinterlace[7], 1);
        main.ApplyLocalSetup(IDOK);
        EXPECT_EQ(main.m_nSaveFormat, 1u);
    }
    CMainDlg restarted;
    restarted.LoadLocalSetup();
    EXPECT_EQ(restarted.m_nSaveFormat, 1u);
    EXPECT_EQ(restarted.m_nDateFormat, 2u);
    EXPECT_STREQ(restarted.m_strLocation, "/tmp/zr-elsewhere");
    EXPECT_EQ(restarted.m_byOpacity[3], 180);
    EXPECT_EQ(restarted.m_byAudioBuf[0], 2);
    EXPECT_STREQ(restarted.m_strCameraName[4], "Gate");
    EXPECT_EQ(restarted.m_byDeinterlace[7], 1);
}

TEST_F(LocalSetupDlgTest, CancelChangesNothing)
{
    CMainDlg main;
    main.LoadLocalSetup();
    main.FillLocalSetupRecord();
    const DWORD nSaveFormat = main.m_nSaveFormat;
    const CString location = main.m_strLocation;
    EditEveryPage(main);
    main.ApplyLocalSetup(IDCANCEL);
    EXPECT_EQ(main.m_nSaveFormat, nSaveFormat);
    EXPECT_EQ(main.m_localSetup.m_bySaveFormat, nSaveFormat);
    EXPECT_STREQ(main.m_localSetup.m_szLocation, location);
    CMainDlg restarted;
    restarted.LoadLocalSetup();
    EXPECT_EQ(restarted.m_nSaveFormat, nSaveFormat);
    EXPECT_STREQ(restarted.m_strLocation, location);
}

// A click on the storage root opens the folder browser over the page, captioned with string 5380; the folder
// chosen there becomes the record's storage root and the label's text, and a cancelled browser changes
// nothing.
TEST_F(LocalSetupDlgTest, TheStorageRootClickBrowsesForTheFolder)
{
    const std::string bin = std::getenv("ZR_BIN_DIR");
    const std::string chosen = m_root + "/home/Elsewhere";
    std::filesystem::create_directories(chosen);
    CMainDlg main;
    main.LoadLocalSetup();
    main.FillLocalSetupRecord();
    main.m_hResDll = zr::LoadResourceModuleFromPath((bin + "/MrecRes.res").c_str());
    ASSERT_NE(main.m_hResDll, nullptr);
    const std::string before = main.m_localSetup.m_szLocation;
    CLocalSetupDlg frame(&main, &main.m_localSetup, 255);
    ASSERT_TRUE(frame.Create(IDD_LOCAL_SETUP, nullptr));
    ASSERT_NE(frame.m_pGlobalPage, nullptr);
    CLocalGlobalPage& page = *frame.m_pGlobalPage;
    CSkinStatic& value = page.m_value[CLocalGlobalPage::FIELD_LOCATION];
    const auto click = [&]()
    {
        page.SendMessage(WM_COMMAND, MAKEWPARAM(value.GetDlgCtrlID(), STN_CLICKED),
                         reinterpret_cast<LPARAM>(value.m_hWnd));
    };
    const auto labelText = [&]()
    {
        CString text;
        value.GetWindowText(text);
        return std::string(text);
    };

    // Cancelled: the record and the label stay as they were.
    std::vector<std::string> captions;
    zr::SetFolderBrowserHook(
        [&](HWND hBrowser)
        {
            char szCaption[128] = "";
            GetWindowText(hBrowser, szCaption, sizeof(szCaption));
            captions.push_back(szCaption);
            zr::AnswerFolderBrowser(hBrowser, nullptr);
        });
    click();
    EXPECT_EQ(std::string(main.m_localSetup.m_szLocation), before);
    EXPECT_EQ(labelText(), before);

    // Chosen: the folder replaces the storage root in the record and on the label.
    zr::SetFolderBrowserHook(
        [&](HWND hBrowser)
        {
            char szCaption[128] = "";
            GetWindowText(hBrowser, szCaption, sizeof(szCaption));
            captions.push_back(szCaption);
            zr::AnswerFolderBrowser(hBrowser, chosen.c_str());
        });
    click();
    zr::SetFolderBrowserHook(nullptr);
    EXPECT_EQ(std::string(main.m_localSetup.m_szLocation), chosen);
    EXPECT_EQ(labelText(), chosen);
    EXPECT_EQ(captions, std::vector<std::string>(2, "Choose the storage folder"));
    frame.DestroyWindow();
    FreeLibrary(main.m_hResDll);
    main.m_hResDll = nullptr;
}

// While the video window shows pictures the Audio buffer entry of the menu is disabled and looks it (the
// strip's disabled frame); a click on it opens nothing. With the window idle it is an entry like the others.
TEST_F(LocalSetupDlgTest, TheAudioBufferEntryLooksDisabledWhileVideoShows)
{
    CMainDlg main;
    main.LoadLocalSetup();
    main.FillLocalSetupRecord();
    CVideoViewDlg video{&main};
    main.m_pVideoWnd = &video;
    for (UINT nMode : {UINT(VIEW_LIVE), UINT(VIEW_IDLE)})
    {
        SCOPED_TRACE(nMode);
        video.m_nViewMode = nMode;
        const bool bShowing = nMode != VIEW_IDLE;
        CLocalSetupDlg frame(&main, &main.m_localSetup, 255);
        ASSERT_TRUE(frame.Create(IDD_LOCAL_SETUP, nullptr));
        ASSERT_NE(frame.m_pMenu, nullptr);
        CSkinTextButton& entry = frame.m_pMenu->m_btnEntry[2];
        EXPECT_EQ(entry.IsWindowEnabled() != FALSE, !bShowing);
        EXPECT_EQ(entry.m_nState.load(), bShowing ? SKIN_DISABLED : SKIN_NORMAL);
        EXPECT_EQ(frame.m_pMenu->m_btnEntry[1].m_nState.load(), SKIN_NORMAL);
        frame.m_pMenu->Choose(2);
        EXPECT_EQ(frame.m_pAudioBufferPage != nullptr, !bShowing);
        EXPECT_EQ(entry.m_nState.load(), bShowing ? SKIN_DISABLED : SKIN_SELECTED);
        frame.DestroyWindow();
    }
    main.m_pVideoWnd = nullptr;
}
