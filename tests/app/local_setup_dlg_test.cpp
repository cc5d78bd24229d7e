// The local setup frame: the menu opens with Global, each page's edit lands in the record, OK makes the
// record the settings in force and they survive a restart, Cancel changes nothing.
#include "AppTestFolder.h"
#include "LocalSetupDlg.h"
#include "MainDlgTestParts.h"
#include "monitor_table.h"

#include "BookmarkFile.h"
#include "LocalSearchDlg.h"
#include "LocalViews.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace zr
{
// The platform's message box seam (platform/src/wndinternal.h).
using MessageBoxHookFn = std::function<void(HWND hBox, const char* text, const char* caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHookFn fn);
// A key of the keyboard to a top-level window, as the window system gives it (platform/src/wndinternal.h).
void RouteKey(HWND hTop, bool down, UINT vk, const std::string& text, bool alt, bool ctrl, bool shift,
              bool autoRepeat);
} // namespace zr

namespace
{
constexpr UINT WM_TEST_WHILE_OPEN = WM_APP + 1;
constexpr UINT WM_TEST_ANSWER_BOX = WM_APP + 2;

// The real main window with a test step run from inside a modal loop and its notice boxes answered.
using StorageMainDlg = BoxAnsweringDlg<ModalStepMainDlg<WM_TEST_WHILE_OPEN>, WM_TEST_ANSWER_BOX>;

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
        zr::SetMessageBoxHook(nullptr);
        if (m_main)
        {
            m_main->DestroyWindow();
            m_main.reset();
        }
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }
    // A storage root other than the first, inside the test's folder.
    std::string Elsewhere() const { return m_root + "/home/Elsewhere"; }

    // The real main window (its template and resource module) whose storage root is root, with its four
    // folders, and whose Log folder holds a client log of one record and the files the user keeps there (name
    // and bytes). Boxes of the system's own kind (an unskinned message box) are kept in m_systemBoxes and
    // closed.
    void StartWithRoot(const std::string& root, const std::vector<std::pair<std::string, std::string>>& logFiles)
    {
        ASSERT_NO_FATAL_FAILURE(UseBuiltProgramFiles(m_root));
        zr::SetMessageBoxHook(
            [this](HWND hBox, const char* pszText, const char*, UINT)
            {
                m_systemBoxes.emplace_back(pszText);
                PostMessage(hBox, WM_COMMAND, IDOK, 0);
            });
        m_main = std::make_unique<StorageMainDlg>();
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
        for (const char* pszFolder : {"Upgrade", "Log", "Saved", "Download"})
            std::filesystem::create_directories(root + "/" + pszFolder);
        for (const auto& [name, bytes] : logFiles)
            WriteFile(root + "/Log/" + name, bytes);
        m_main->SetStorageRoot(root.c_str());
        m_main->m_bUpgradeDirOk = m_main->m_bLogDirOk = m_main->m_bSavedDirOk = m_main->m_bDownloadDirOk = 1;
        m_main->WriteClientLog(CLIENT_LOG_RECORD_SIZE, CLIENT_LOG_PROGRAM, 1, 0, nullptr, nullptr);
        m_main->FillLocalSetupRecord();
    }

    // The local setup's OK with the storage root changed to root; the lines of the boxes shown meanwhile.
    std::vector<std::vector<std::string>> MoveRoot(const std::string& root)
    {
        m_main->boxes.clear();
        m_main->AnswerBoxes();
        CopyTextField(m_main->m_localSetup.m_szLocation, sizeof(m_main->m_localSetup.m_szLocation), root.c_str());
        m_main->ApplyLocalSetup(IDOK);
        return m_main->boxes;
    }

    // The titles the bookmark list shows, opened as Local search > Bookmark opens it.
    std::vector<std::string> BookmarkRows()
    {
        std::vector<std::string> titles;
        m_main->whileOpen = [&]
        {
            CLocalSearchDlg* pFrame = m_main->m_pLocalSearchDlg;
            ASSERT_NE(pFrame, nullptr);
            pFrame->ShowBookmarkView();
            ASSERT_NE(pFrame->m_pBookmarkView, nullptr);
            for (int k : pFrame->m_pBookmarkView->m_rowRecord)
                titles.emplace_back(pFrame->m_pBookmarkView->m_records[(size_t)k].m_szTitle);
            pFrame->PostMessage(WM_CLOSE, 0, 0);
        };
        m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
        m_main->SendMessage(WM_COMMAND, MAKEWPARAM(363, BN_CLICKED), 0);
        m_main->whileOpen = nullptr;
        return titles;
    }

    // (class, code) of the records of the client log below root, in slot order.
    static std::vector<std::pair<DWORD, DWORD>> LogEvents(const std::string& root)
    {
        const std::vector<unsigned char> bytes = ReadFileBytes(root + "/Log/zr7400.log");
        std::vector<std::pair<DWORD, DWORD>> events;
        ClientLogHeader header{};
        if (bytes.size() >= sizeof header)
            std::memcpy(&header, bytes.data(), sizeof header);
        for (DWORD i = 0;
             i < header.m_nNext && sizeof header + (i + 1) * sizeof(ClientLogRecord) <= bytes.size(); ++i)
        {
            ClientLogRecord r;
            std::memcpy(&r, bytes.data() + sizeof header + i * sizeof r, sizeof r);
            events.emplace_back(r.m_nClass, r.m_nCode);
        }
        return events;
    }
    static std::string FileText(const std::string& path)
    {
        const std::vector<unsigned char> bytes = ReadFileBytes(path);
        return std::string(bytes.begin(), bytes.end());
    }

    std::unique_ptr<StorageMainDlg> m_main;
    std::vector<std::string> m_systemBoxes;
};

// Edits every page of a frame over the main dialog's record, as an operator would through the pages.
void EditEveryPage(CMainDlg& main, const std::string& location)
{
    CLocalSetupDlg frame(&main, &main.m_localSetup, 255);
    ASSERT_TRUE(frame.Create(IDD_LOCAL_SETUP, nullptr));
    // The menu opens with the Global page.
    ASSERT_NE(frame.m_pMenu, nullptr);
    ASSERT_NE(frame.m_pGlobalPage, nullptr);
    frame.m_pGlobalPage->OnListResult(CLocalGlobalPage::FIELD_SAVE_FORMAT, 1); // BMP
    frame.m_pGlobalPage->OnListResult(CLocalGlobalPage::FIELD_DATE_FORMAT, 2);
    frame.m_pGlobalPage->SetLocation(location.c_str());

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

// LSetup pressed again while the local setup runs (nothing should let it through: the frame holds the main
// window) opens no second frame: the one that runs keeps its place, and the main window still knows it.
TEST_F(LocalSetupDlgTest, LSetupPressedWhileTheLocalSetupRunsOpensNoSecondFrame)
{
    ASSERT_NO_FATAL_FAILURE(StartWithRoot(m_root + "/home/ZR7400", {}));
    CLocalSetupDlg* pFirst = nullptr;
    CLocalSetupDlg* pAfterSecondPress = nullptr;
    int nSecondFrames = 0;
    m_main->whileOpen = [&]
    {
        if (pFirst == nullptr)
        {
            pFirst = m_main->m_pLocalSetupDlg;
            m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0); // ends a second frame, should one run
            m_main->OpenLocalSetup();
            pAfterSecondPress = m_main->m_pLocalSetupDlg;
            pFirst->EndDialog(IDCANCEL);
        }
        else if (m_main->m_pLocalSetupDlg != nullptr && m_main->m_pLocalSetupDlg != pFirst)
        {
            ++nSecondFrames;
            m_main->m_pLocalSetupDlg->EndDialog(IDCANCEL);
        }
    };
    m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
    m_main->OpenLocalSetup();
    m_main->whileOpen = nullptr;
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(nSecondFrames, 0);
    EXPECT_EQ(pAfterSecondPress, pFirst);
    EXPECT_EQ(m_main->m_pLocalSetupDlg, nullptr);
}

TEST_F(LocalSetupDlgTest, PageEditsLandInTheRecordAndOkKeepsThemOverARestart)
{
    {
        CMainDlg main;
        main.LoadLocalSetup();
        main.FillLocalSetupRecord();
        EditEveryPage(main, Elsewhere());
        const LocalSetupRecord& r = main.m_localSetup;
        EXPECT_EQ(r.m_bySaveFormat, 1);
        EXPECT_EQ(r.m_byDateFormat, 2);
        EXPECT_STREQ(r.m_szLocation, Elsewhere().c_str());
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
    EXPECT_STREQ(restarted.m_strLocation, Elsewhere().c_str());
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
    EditEveryPage(main, Elsewhere());
    main.ApplyLocalSetup(IDCANCEL);
    EXPECT_EQ(main.m_nSaveFormat, nSaveFormat);
    EXPECT_EQ(main.m_localSetup.m_bySaveFormat, nSaveFormat);
    EXPECT_STREQ(main.m_localSetup.m_szLocation, location);
    CMainDlg restarted;
    restarted.LoadLocalSetup();
    EXPECT_EQ(restarted.m_nSaveFormat, nSaveFormat);
    EXPECT_STREQ(restarted.m_strLocation, location);
}

// A click on the storage root opens the folder browser over the page at the storage root, captioned with
// string 5380; the folder chosen there becomes the record's storage root and the label's text, and a
// cancelled browser changes nothing.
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

    // The storage root shows as the folder it is here, and the browser opens at it. Cancelled: the record and
    // the label stay as they were.
    EXPECT_EQ(before, m_root + "/home/ZR7400");
    std::filesystem::create_directories(before);
    std::vector<std::string> captions;
    std::string shown;
    zr::SetFolderBrowserHook(
        [&](HWND hBrowser)
        {
            char szCaption[128] = "";
            GetWindowText(hBrowser, szCaption, sizeof(szCaption));
            captions.push_back(szCaption);
            shown = zr::FolderShownByBrowser(hBrowser);
            zr::AnswerFolderBrowser(hBrowser, nullptr);
        });
    click();
    EXPECT_EQ(shown, before);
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

// Another storage root works at once: OK makes its four folders, and what the user keeps in the old root's Log
// folder about the program (screen layouts, recorder list, the client log) comes along where the new root has
// no file of that name; a file it has is its own and stays, and the old root keeps all of its files. Pictures,
// recordings and bookmarks stay in the old root, and a notice box, once the new root is in force, says where:
// a record the link writes while it is open goes to the new root's log.
TEST_F(LocalSetupDlgTest, AnotherStorageRootWorksAtOnceAndTakesAlongWhatTheUserKept)
{
    const std::string oldRoot = m_root + "/home/First";
    const std::string newRoot = Elsewhere();
    const std::string marks = "marks of recordings in the first root";
    ASSERT_NO_FATAL_FAILURE(StartWithRoot(oldRoot, {{"ScreenePosInfo.log", "layouts"},
                                                    {"ConnectInfoEx.log", "recorders"},
                                                    {"BookMarkInfo.log", marks}}));
    WriteFile(oldRoot + "/Saved/20260601120000_0001.jpg", "picture");
    std::filesystem::create_directories(newRoot + "/Log");
    WriteFile(newRoot + "/Log/ConnectInfoEx.log", "its own recorders");
    m_main->whileBox = [this]
    {
        std::thread([this] { m_main->WriteClientLog(CLIENT_LOG_CONNECTION, 1, "10.0.0.9", "ann"); }).join();
    };

    const auto boxes = MoveRoot(newRoot);
    m_main->whileBox = nullptr;
    EXPECT_TRUE(m_systemBoxes.empty()) << m_systemBoxes.front();
    const std::vector<std::vector<std::string>> told = {
        {"The pictures, recordings and bookmarks saved so far", "stay in the old storage folder:", oldRoot}};
    EXPECT_EQ(boxes, told);
    EXPECT_EQ(FileText(oldRoot + "/Saved/20260601120000_0001.jpg"), "picture");
    EXPECT_STREQ(m_main->GetStorageRoot(), newRoot.c_str());
    for (const char* pszFolder : {"Upgrade", "Log", "Saved", "Download"})
        EXPECT_TRUE(std::filesystem::is_directory(newRoot + "/" + pszFolder)) << pszFolder;
    EXPECT_EQ(m_main->m_bUpgradeDirOk + m_main->m_bLogDirOk + m_main->m_bSavedDirOk + m_main->m_bDownloadDirOk, 4);
    EXPECT_EQ(FileText(newRoot + "/Log/ScreenePosInfo.log"), "layouts");
    EXPECT_EQ(FileText(newRoot + "/Log/ConnectInfoEx.log"), "its own recorders");
    EXPECT_FALSE(std::filesystem::exists(newRoot + "/Log/BookMarkInfo.log"));
    // The client log goes on below the new root: its start record, the link's record while the box was
    // open, then the settings' change.
    const std::vector<std::pair<DWORD, DWORD>> moved = {
        {CLIENT_LOG_PROGRAM, 1}, {CLIENT_LOG_CONNECTION, 1}, {CLIENT_LOG_SETTINGS, 1}};
    EXPECT_EQ(LogEvents(newRoot), moved);
    // The old root keeps everything as it was.
    EXPECT_EQ(FileText(oldRoot + "/Log/ScreenePosInfo.log"), "layouts");
    EXPECT_EQ(FileText(oldRoot + "/Log/ConnectInfoEx.log"), "recorders");
    EXPECT_EQ(FileText(oldRoot + "/Log/BookMarkInfo.log"), marks);
    const std::vector<std::pair<DWORD, DWORD>> kept = {{CLIENT_LOG_PROGRAM, 1}};
    EXPECT_EQ(LogEvents(oldRoot), kept);

    // Back to the first root, which has files of its own: nothing is copied either way, and the second root
    // keeps nothing that is not also in the first, so no box.
    EXPECT_TRUE(MoveRoot(oldRoot).empty());
    EXPECT_EQ(FileText(oldRoot + "/Log/ConnectInfoEx.log"), "recorders");
    const std::vector<std::pair<DWORD, DWORD>> back = {{CLIENT_LOG_PROGRAM, 1}, {CLIENT_LOG_SETTINGS, 1}};
    EXPECT_EQ(LogEvents(oldRoot), back);
    EXPECT_EQ(LogEvents(newRoot), moved);
    EXPECT_TRUE(m_systemBoxes.empty());
}

// The user's way with bookmarks: bookmarks of downloaded recordings, another storage root, the bookmark list,
// and back. The list of the new root is empty and nothing is written over the bookmarks: they stay in the
// first root with their recordings, and the list there shows them again. What the user made in the second
// root (a screen layout, a recorder) stays there, and the first root's own files are as they were.
TEST_F(LocalSetupDlgTest, BookmarksStayWithTheirRecordingsAndMovingBackFindsWhatEachRootHeld)
{
    const std::string first = m_root + "/home/First";
    const std::string second = Elsewhere();
    ASSERT_NO_FATAL_FAILURE(
        StartWithRoot(first, {{"ScreenePosInfo.log", "layouts"}, {"ConnectInfoEx.log", "recorders"}}));
    WriteFile(first + "/Download/porch.vid", "recording");
    const std::string vid = first + "/Download/porch.vid";
    ASSERT_EQ(AddBookmark(BookmarkFilePath(first), MakeBookmark(1000, "front door", vid.c_str())), 0);
    ASSERT_EQ(AddBookmark(BookmarkFilePath(first), MakeBookmark(1060, "gate", vid.c_str())), 1);
    const std::string marks = FileText(BookmarkFilePath(first));
    const std::vector<std::string> both = {"front door", "gate"};
    EXPECT_EQ(BookmarkRows(), both);

    const std::vector<std::vector<std::string>> told = {
        {"The pictures, recordings and bookmarks saved so far", "stay in the old storage folder:", first}};
    EXPECT_EQ(MoveRoot(second), told);
    EXPECT_TRUE(BookmarkRows().empty());
    EXPECT_FALSE(std::filesystem::exists(BookmarkFilePath(second)));
    EXPECT_EQ(FileText(BookmarkFilePath(first)), marks);
    // Made in the second root.
    WriteFile(second + "/Log/ScreenePosInfo.log", "layouts and one made in the second root");
    WriteFile(second + "/Log/ConnectInfoEx.log", "recorders and one more");

    EXPECT_TRUE(MoveRoot(first).empty());
    EXPECT_EQ(BookmarkRows(), both);
    EXPECT_EQ(FileText(BookmarkFilePath(first)), marks);
    EXPECT_EQ(FileText(first + "/Log/ScreenePosInfo.log"), "layouts");
    EXPECT_EQ(FileText(first + "/Log/ConnectInfoEx.log"), "recorders");
    EXPECT_EQ(FileText(second + "/Log/ScreenePosInfo.log"), "layouts and one made in the second root");
    EXPECT_EQ(FileText(second + "/Log/ConnectInfoEx.log"), "recorders and one more");
    EXPECT_TRUE(m_systemBoxes.empty());
}

// The storage root changed while another box is open (the link lost, say, while the local setup was open):
// the box that says where the saved pictures, recordings and bookmarks stay waits for that box, and then
// shows.
TEST_F(LocalSetupDlgTest, TheStorageRootsBoxWaitsForABoxThatIsOpen)
{
    const std::string oldRoot = m_root + "/home/First";
    const std::string newRoot = Elsewhere();
    ASSERT_NO_FATAL_FAILURE(StartWithRoot(oldRoot, {{"ScreenePosInfo.log", "layouts"}}));
    WriteFile(oldRoot + "/Saved/20260601120000_0001.jpg", "picture");
    bool bMoved = false;
    m_main->whileBox = [&]
    {
        if (bMoved)
            return;
        bMoved = true;
        CopyTextField(m_main->m_localSetup.m_szLocation, sizeof(m_main->m_localSetup.m_szLocation),
                      newRoot.c_str());
        m_main->ApplyLocalSetup(IDOK);
    };
    m_main->boxes.clear();
    m_main->AnswerBoxes();
    m_main->ShowNotice(m_main.get(), NOTICE_LINK_LOST, 0);
    m_main->whileBox = nullptr;
    EXPECT_TRUE(bMoved);
    EXPECT_STREQ(m_main->GetStorageRoot(), newRoot.c_str());
    ASSERT_EQ(m_main->boxes.size(), 2u);
    const std::vector<std::string> told = {"The pictures, recordings and bookmarks saved so far",
                                           "stay in the old storage folder:", oldRoot};
    EXPECT_EQ(m_main->boxes[1], told);
    EXPECT_EQ(m_main->m_pNoticeDlg, nullptr);
    EXPECT_TRUE(m_systemBoxes.empty()) << m_systemBoxes.front();
}

// A storage root that cannot be used says so truly: the notice names the first of its folders that cannot
// be made (a file stands where its Log folder would be), the features that need the missing folders are off,
// and nothing is copied or written there; the old root keeps its files.
TEST_F(LocalSetupDlgTest, AStorageRootThatCannotBeUsedNamesTheFolderItCannotMake)
{
    const std::string oldRoot = m_root + "/home/First";
    const std::string newRoot = Elsewhere();
    ASSERT_NO_FATAL_FAILURE(StartWithRoot(oldRoot, {{"ScreenePosInfo.log", "layouts"}}));
    std::filesystem::create_directories(newRoot);
    WriteFile(newRoot + "/Log", "not a folder");

    const auto boxes = MoveRoot(newRoot);
    const std::vector<std::vector<std::string>> told = {{"The folder cannot be created:", newRoot + "/Log/"}};
    EXPECT_EQ(boxes, told);
    EXPECT_TRUE(m_systemBoxes.empty()) << m_systemBoxes.front();
    EXPECT_STREQ(m_main->GetStorageRoot(), newRoot.c_str());
    EXPECT_EQ(m_main->m_bUpgradeDirOk, 1);
    EXPECT_EQ(m_main->m_bLogDirOk + m_main->m_bSavedDirOk + m_main->m_bDownloadDirOk, 0);
    EXPECT_FALSE(std::filesystem::exists(newRoot + "/Saved"));
    EXPECT_EQ(FileText(newRoot + "/Log"), "not a folder");
    EXPECT_EQ(FileText(oldRoot + "/Log/ScreenePosInfo.log"), "layouts");
    const std::vector<std::pair<DWORD, DWORD>> kept = {{CLIENT_LOG_PROGRAM, 1}};
    EXPECT_EQ(LogEvents(oldRoot), kept);
}

// A file of the old Log folder that cannot be copied (held open without sharing all the while, as another
// program may hold it) is named in a notice with the folder where it stays; the others are copied all the
// same.
TEST_F(LocalSetupDlgTest, AFileThatCannotBeCopiedIsNamedWithWhereItStays)
{
    const std::string oldRoot = m_root + "/home/First";
    const std::string newRoot = Elsewhere();
    ASSERT_NO_FATAL_FAILURE(StartWithRoot(oldRoot, {{"ScreenePosInfo.log", "layouts"}}));
    HANDLE hHeld = CreateFileA((oldRoot + "/Log/zr7400.log").c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    const auto boxes = MoveRoot(newRoot);
    CloseHandle(hHeld);
    const std::vector<std::vector<std::string>> told = {
        {"These files cannot be copied to the new storage folder:", "zr7400.log", "They stay in " + oldRoot + "/Log"}};
    EXPECT_EQ(boxes, told);
    EXPECT_TRUE(m_systemBoxes.empty()) << m_systemBoxes.front();
    EXPECT_EQ(FileText(newRoot + "/Log/ScreenePosInfo.log"), "layouts");
    const std::vector<std::pair<DWORD, DWORD>> kept = {{CLIENT_LOG_PROGRAM, 1}};
    EXPECT_EQ(LogEvents(oldRoot), kept);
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

// The list popup of a field near the bottom right corner of a small screen (1024 x 800, a panel of 30 pixels
// along its bottom) opens moved up and left onto the work area, whole; in the middle it hangs under the
// click.
TEST_F(LocalSetupDlgTest, AListPopupThatWouldRunOffTheScreenOpensMovedOntoItWhole)
{
    const zrtest::MonitorTable screen(zrtest::SmallScreen());
    CMainDlg main;
    main.LoadLocalSetup();
    main.FillLocalSetupRecord();
    CLocalSetupDlg frame(&main, &main.m_localSetup, 255);
    ASSERT_TRUE(frame.Create(IDD_LOCAL_SETUP, nullptr));
    ASSERT_NE(frame.m_pGlobalPage, nullptr);
    SetupPopupRequest request{};
    request.m_nCount = 4;
    for (int i = 0; i < request.m_nCount; ++i)
        std::snprintf(request.m_szItem[i], sizeof request.m_szItem[i], "choice %d", i);
    request.m_nClickX = 40;
    request.m_nClickY = 7;
    request.m_nWidth = 160;
    const struct
    {
        const char* what;
        RECT rcField;
        CRect want;
    } cases[] = {
        {"in the middle: under the click", {300, 200, 410, 214}, {261, 208, 421, 302}},
        {"near the corner: onto the work area", {930, 740, 1040, 754}, {864, 676, 1024, 770}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        request.m_rcField = c.rcField;
        frame.OpenListPopup(frame.m_pGlobalPage, 0, &request, 0);
        ASSERT_NE(frame.m_pListPopup, nullptr);
        CRect rc;
        frame.m_pListPopup->GetWindowRect(&rc);
        EXPECT_EQ(rc, c.want);
        frame.CloseListPopup();
    }
    frame.DestroyWindow();
}

// A storage folder too long for its field shows its end, which names the folder: "..." and the end of the
// path from a folder name, drawn as it is in the field's font and colour; the field's text and the record
// keep the whole path.
TEST_F(LocalSetupDlgTest, ALongStorageFolderShowsTheEndOfItsPath)
{
    const std::string bin = std::getenv("ZR_BIN_DIR");
    const std::string root = m_root + "/home/recordings & pictures of the yard/kept for the insurance/ZR7400";
    CMainDlg main;
    main.LoadLocalSetup();
    main.FillLocalSetupRecord();
    CopyTextField(main.m_localSetup.m_szLocation, sizeof(main.m_localSetup.m_szLocation), root.c_str());
    main.m_hResDll = zr::LoadResourceModuleFromPath((bin + "/MrecRes.res").c_str());
    ASSERT_NE(main.m_hResDll, nullptr);
    CLocalSetupDlg frame(&main, &main.m_localSetup, 255);
    ASSERT_TRUE(frame.Create(IDD_LOCAL_SETUP, nullptr));
    frame.ShowWindow(SW_SHOW);
    ASSERT_NE(frame.m_pGlobalPage, nullptr);
    CSkinStatic& value = frame.m_pGlobalPage->m_value[CLocalGlobalPage::FIELD_LOCATION];
    value.UpdateWindow();
    CRect rc;
    value.GetClientRect(&rc);

    // Where the text's ink lies: in the field, and in a picture of the expected text.
    const COLORREF ink = value.m_crNormal & 0xFFFFFF;
    std::vector<POINT> shown, expected;
    {
        CClientDC dc(&value);
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.Width(); ++x)
                if ((dc.GetPixel(x, y) & 0xFFFFFF) == ink)
                    shown.push_back(POINT{x, y});
        CDC mem;
        mem.CreateCompatibleDC(&dc);
        CBitmap bmp;
        bmp.CreateCompatibleBitmap(&dc, rc.Width(), rc.Height());
        CBitmap* pOldBmp = mem.SelectObject(&bmp);
        CFont* pOldFont = mem.SelectObject(&value.m_font);
        const CString text = SkinTextEndToFit(root.c_str(), rc.Width() - 9,
                                              [&](const CString& s) { return mem.GetTextExtent(s).cx; });
        EXPECT_EQ(text.Left(4), ".../");
        EXPECT_EQ(text.Right(7), "/ZR7400");
        mem.FillSolidRect(&rc, RGB(255, 255, 255));
        mem.SetTextColor(ink);
        mem.SetBkMode(TRANSPARENT);
        mem.DrawText(text, &rc, DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        for (int y = 0; y < rc.Height(); ++y)
            for (int x = 0; x < rc.Width(); ++x)
                if ((mem.GetPixel(x, y) & 0xFFFFFF) == ink)
                    expected.push_back(POINT{x, y});
        mem.SelectObject(pOldFont);
        mem.SelectObject(pOldBmp);
    }
    ASSERT_GT(expected.size(), 20u);
    bool bSame = shown.size() == expected.size();
    for (size_t i = 0; bSame && i < shown.size(); ++i)
        bSame = shown[i].x == expected[i].x && shown[i].y == expected[i].y;
    EXPECT_TRUE(bSame) << shown.size() << " ink pixels shown, " << expected.size() << " expected";
    CString text;
    value.GetWindowText(text);
    EXPECT_EQ(std::string(text), root);
    EXPECT_EQ(std::string(main.m_localSetup.m_szLocation), root);
    frame.DestroyWindow();
    FreeLibrary(main.m_hResDll);
    main.m_hResDll = nullptr;
}

// The Global page's labels and value fields lie at their places in their rows, whatever the size of the value
// fields' background picture: the storage folder's field 230 wide, the others 150.
TEST_F(LocalSetupDlgTest, TheGlobalPagesFieldsLieInTheirRows)
{
    const std::string bin = std::getenv("ZR_BIN_DIR");
    CMainDlg main;
    main.LoadLocalSetup();
    main.FillLocalSetupRecord();
    main.m_hResDll = zr::LoadResourceModuleFromPath((bin + "/MrecRes.res").c_str());
    ASSERT_NE(main.m_hResDll, nullptr);
    CLocalSetupDlg frame(&main, &main.m_localSetup, 255);
    ASSERT_TRUE(frame.Create(IDD_LOCAL_SETUP, nullptr));
    ASSERT_NE(frame.m_pGlobalPage, nullptr);
    CLocalGlobalPage& page = *frame.m_pGlobalPage;
    const auto placeOf = [&](CWnd& w)
    {
        CRect rc;
        w.GetWindowRect(&rc);
        page.ScreenToClient(&rc);
        return std::to_string(rc.left) + "," + std::to_string(rc.top) + " " + std::to_string(rc.Width()) +
               "x" + std::to_string(rc.Height());
    };
    // By field: drawing mode, date format, snapshot format, storage folder, hour system, watermark, raise on
    // alarm.
    const char* const labels[CLocalGlobalPage::FIELD_COUNT] = {
        "10,9 135x14",  "10,32 135x14",  "10,55 135x14", "10,147 135x14",
        "10,78 135x14", "10,101 135x14", "10,124 135x14"};
    const char* const values[CLocalGlobalPage::FIELD_COUNT] = {
        "198,8 150x14",  "198,31 150x14",  "198,54 150x14", "160,146 230x14",
        "198,77 150x14", "198,100 150x14", "198,123 150x14"};
    for (int f = 0; f < CLocalGlobalPage::FIELD_COUNT; ++f)
    {
        SCOPED_TRACE(f);
        EXPECT_EQ(placeOf(page.m_label[f]), labels[f]);
        EXPECT_EQ(placeOf(page.m_value[f]), values[f]);
    }
    frame.DestroyWindow();
    FreeLibrary(main.m_hResDll);
    main.m_hResDll = nullptr;
}

// The local setup frame ends only by its own buttons: Enter, Escape and Alt+F4 leave it running (the window
// manager's close request comes to it as Alt+F4).
TEST_F(LocalSetupDlgTest, EnterEscapeAndAltF4LeaveTheFrameRunning)
{
    ASSERT_NO_FATAL_FAILURE(StartWithRoot(m_root + "/home/ZR7400", {}));
    struct Case
    {
        const char* name;
        UINT vk;
        const char* text;
        bool bAlt;
    };
    const Case cases[] = {{"Enter", VK_RETURN, "\r", false}, {"Escape", VK_ESCAPE, "\x1b", false},
                          {"Alt+F4", VK_F4, "", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int nStep = 0;
        bool bStayed = false;
        m_main->whileOpen = [&]
        {
            CLocalSetupDlg* pFrame = m_main->m_pLocalSetupDlg;
            if (pFrame == nullptr)
                return;
            if (nStep++ == 0)
            {
                zr::RouteKey(pFrame->m_hWnd, true, c.vk, c.text, c.bAlt, false, false, false);
                zr::RouteKey(pFrame->m_hWnd, false, c.vk, "", c.bAlt, false, false, false);
                // Behind whatever the key posted: the frame is judged once that has run.
                m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
                return;
            }
            bStayed = ::IsWindowVisible(pFrame->m_hWnd) && pFrame->m_pMenu != nullptr;
            pFrame->EndDialog(IDCANCEL);
        };
        m_main->PostMessage(WM_TEST_WHILE_OPEN, 0, 0);
        m_main->OpenLocalSetup();
        m_main->whileOpen = nullptr;
        EXPECT_EQ(nStep, 2);
        EXPECT_TRUE(bStayed);
    }
}
