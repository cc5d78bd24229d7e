// Start-up and shut-down of the main window: the real template, resource module and folders in a private
// test folder; the connect dialog's message is caught instead of opening the dialog.
#include "AppTestFolder.h"
#include "MixerVolume.h"
#include "videoviewdlg.h"

#include <cstring>
#include <functional>

namespace zr
{
// The platform's folder of dialog templates (platform/src/wnd_dialog.cpp); empty restores the program's own.
void SetDialogTemplateFolder(const std::string& folder);
// The platform's message box seam (platform/src/wndinternal.h).
using MessageBoxHookFn = std::function<void(HWND hBox, const char* text, const char* caption, UINT type)>;
void SetMessageBoxHook(MessageBoxHookFn fn);
} // namespace zr

namespace
{

using StartupMainDlg = CountingMainDlg;

class StartupTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        // The template and the resource module come from the build's program folder.
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        const std::string bin = pszBin;
        zr::SetDialogTemplateFolder(bin + "/dialogs");
        std::filesystem::copy_file(bin + "/MrecRes.res", m_root + "/program/MrecRes.res");
    }

    void TearDown() override
    {
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }

    // (class, code) of the log's records in slot order.
    std::vector<std::pair<DWORD, DWORD>> LogEvents()
    {
        const std::vector<unsigned char> bytes = ReadFileBytes(m_root + "/home/ZR7400/Log/zr7400.log");
        std::vector<std::pair<DWORD, DWORD>> events;
        if (bytes.size() < CLIENT_LOG_HEADER_SIZE)
            return events;
        DWORD nNext = 0;
        std::memcpy(&nNext, bytes.data() + 4, 4);
        for (DWORD i = 0;
             i < nNext && CLIENT_LOG_HEADER_SIZE + (i + 1) * CLIENT_LOG_RECORD_SIZE <= bytes.size(); ++i)
        {
            DWORD nClass = 0;
            DWORD nCode = 0;
            const unsigned char* pRecord = bytes.data() + CLIENT_LOG_HEADER_SIZE + i * CLIENT_LOG_RECORD_SIZE;
            std::memcpy(&nClass, pRecord + 8, 4);
            std::memcpy(&nCode, pRecord + 12, 4);
            events.emplace_back(nClass, nCode);
        }
        return events;
    }
};

TEST_F(StartupTest, StartsSkinnedWithFoldersAndStartEventThenShutsDownWithEndEvent)
{
    StartupMainDlg main;
    ASSERT_TRUE(main.Create(IDD_MAIN_DIALOG, nullptr));

    CRect rc;
    main.GetWindowRect(&rc);
    // The first placement fills the work area of the window's monitor.
    ASSERT_GE(main.m_nPrimaryMonitor, 0);
    EXPECT_EQ(rc, CRect(main.m_monitors[main.m_nPrimaryMonitor].rcWork));
    EXPECT_NE(main.m_hResDll, nullptr);
    EXPECT_NE(main.m_pMixer, nullptr);
    ASSERT_NE(main.m_pVideoWnd, nullptr);
    EXPECT_NE(main.m_pVideoWnd->GetSafeHwnd(), nullptr);
    EXPECT_NE(main.m_btnConnect.GetSafeHwnd(), nullptr);
    for (const char* pszFolder : {"Upgrade", "Log", "Saved", "Download"})
    {
        EXPECT_TRUE(std::filesystem::is_directory(m_root + "/home/ZR7400/" + pszFolder)) << pszFolder;
    }
    EXPECT_EQ(main.m_bUpgradeDirOk + main.m_bLogDirOk + main.m_bSavedDirOk + main.m_bDownloadDirOk, 4);

    // The connect dialog is asked for through the message queue, once the loop runs.
    EXPECT_EQ(main.connectRequests, 0);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
    EXPECT_EQ(main.connectRequests, 1);

    main.DestroyWindow();
    EXPECT_EQ(main.m_hResDll, nullptr);
    EXPECT_EQ(main.m_pMixer, nullptr);
    EXPECT_EQ(main.m_pVideoWnd, nullptr);
    const std::vector<std::pair<DWORD, DWORD>> expected = {{1, 1}, {1, 2}};
    EXPECT_EQ(LogEvents(), expected);
}

// A storage root whose Log folder cannot be made (a file stands in its place): the box at start-up names that
// folder as it is here, with its texts from the resource module, and the folders after it stay off.
TEST_F(StartupTest, AFolderThatCannotBeMadeIsNamedInABox)
{
    std::filesystem::create_directories(m_root + "/home/ZR7400");
    WriteFile(m_root + "/home/ZR7400/Log", "not a folder");
    std::vector<std::pair<std::string, std::string>> boxes;
    zr::SetMessageBoxHook(
        [&boxes](HWND hBox, const char* pszText, const char* pszCaption, UINT)
        {
            boxes.emplace_back(pszText, pszCaption);
            PostMessage(hBox, WM_COMMAND, IDOK, 0);
        });
    StartupMainDlg main;
    const BOOL bCreated = main.Create(IDD_MAIN_DIALOG, nullptr);
    zr::SetMessageBoxHook(nullptr);
    ASSERT_TRUE(bCreated);
    const std::vector<std::pair<std::string, std::string>> told = {
        {"The folder cannot be created:\n" + m_root + "/home/ZR7400/Log/", "Folder creation error..."}};
    EXPECT_EQ(boxes, told);
    EXPECT_EQ(main.m_bUpgradeDirOk, 1);
    EXPECT_EQ(main.m_bLogDirOk + main.m_bSavedDirOk + main.m_bDownloadDirOk, 0);
    main.DestroyWindow();
}

} // namespace
