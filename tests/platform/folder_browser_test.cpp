// The shell's folder browser: the item lists and their allocator, and the browser itself over the toolkit's
// folder chooser, answered through the chooser as a user would (the folder typed, Choose or Cancel pressed).
#include "afxwin.h"

#include "../../platform/src/filedlghost.h"
#include "../../platform/src/wndinternal.h"
#include "file_list_whole.h"
#include "monitor_table.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// What the browser's callback saw.
struct CallbackLog
{
    // Messages in the order they came. The list is not cleared between runs, so a test that
    // browses twice finds the messages of both.
    std::vector<UINT> messages;
    HWND hBrowser = nullptr;
    // Starts as TRUE so that the check for a disabled owner can only pass once the callback has
    // really looked.
    BOOL bOwnerEnabled = TRUE;
    HWND hOwner = nullptr;
    std::string select; // a folder the callback has the browser show (BFFM_SETSELECTION), when not empty
};

// lpData is the lParam of the BROWSEINFO, here the address of the fixture's log. It is used
// without a null check, so whoever passes this callback must set lParam too.
int CALLBACK LogCallback(HWND hwnd, UINT uMsg, LPARAM, LPARAM lpData)
{
    auto* pLog = reinterpret_cast<CallbackLog*>(lpData);
    pLog->messages.push_back(uMsg);
    if (uMsg == BFFM_INITIALIZED)
    {
        // The handle is kept past the browser's life, so that the tests can ask IsWindow whether
        // the window has gone.
        pLog->hBrowser = hwnd;
        pLog->bOwnerEnabled = IsWindowEnabled(pLog->hOwner);
        SetWindowText(hwnd, "Pick one");
        // TRUE as the WPARAM says that the LPARAM is a path string and not an item list. The
        // message is sent, not posted, so the string is needed only during the call.
        if (!pLog->select.empty())
            SendMessage(hwnd, BFFM_SETSELECTION, TRUE, reinterpret_cast<LPARAM>(pLog->select.c_str()));
    }
    return 0;
}

class FolderBrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-browse-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The tests compare paths as exact strings, so links in the temporary path are resolved
        // first. Were /tmp a link, a chooser giving the real path would not match the pattern's.
        char real[PATH_MAX];
        ASSERT_NE(realpath(pattern, real), nullptr);
        m_root = real;
        // The letters outside ASCII take the path and the display name through the UTF-8
        // conversions in both directions.
        fs::create_directories(m_root + "/Store/Ünïcode");
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
        m_log.hOwner = m_owner.m_hWnd;
    }

    // The hooks capture locals of the test body by reference, so none may stay installed for the
    // next test. The error_code form of remove_all keeps a failed clean-up from throwing.
    void TearDown() override
    {
        zr::SetFolderBrowserHook(nullptr);
        m_owner.DestroyWindow();
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // Runs the browser over the computer with the logging callback.
    LPITEMIDLIST Browse(char* pszDisplayName)
    {
        // SHBrowseForFolder returns only when the browser has been answered, so a test installs
        // its hook before calling this. The caller owns the returned list and frees it with
        // CoTaskMemFree; nullptr means cancelled.
        LPITEMIDLIST pidlRoot = nullptr;
        EXPECT_EQ(SHGetSpecialFolderLocation(m_owner.m_hWnd, CSIDL_DRIVES, &pidlRoot), S_OK);
        BROWSEINFO bi;
        // Zeroing first leaves the fields not set below, such as iImage, at a defined value.
        std::memset(&bi, 0, sizeof(bi));
        bi.hwndOwner = m_owner.m_hWnd;
        bi.pidlRoot = pidlRoot;
        bi.pszDisplayName = pszDisplayName;
        bi.lpszTitle = "";
        bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_DONTGOBELOWDOMAIN;
        bi.lpfn = LogCallback;
        bi.lParam = reinterpret_cast<LPARAM>(&m_log);
        LPITEMIDLIST pidl = SHBrowseForFolder(&bi);
        // The root list is released only after the browser has returned, since bi points to it
        // until then.
        CoTaskMemFree(pidlRoot);
        return pidl;
    }

    std::string m_root;
    CWnd m_owner;
    CallbackLog m_log;
};

TEST(ItemIdLists, TheComputerHasNoPathAndTheHomeFolderHasItsOwn)
{
    LPITEMIDLIST pidl = nullptr;
    // Filled beforehand, so that the empty string expected below proves that the failing call
    // cleared the buffer.
    char szPath[MAX_PATH] = "x";
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &pidl), S_OK);
    EXPECT_FALSE(SHGetPathFromIDList(pidl, szPath));
    EXPECT_STREQ(szPath, "");
    LPMALLOC pMalloc = nullptr;
    ASSERT_EQ(SHGetMalloc(&pMalloc), S_OK);
    pMalloc->Free(pidl);

    zr::SetHomeFolderForTesting("/tmp/zr-browse-home");
    ASSERT_EQ(SHGetSpecialFolderLocation(nullptr, CSIDL_PERSONAL, &pidl), S_OK);
    // The override is dropped before the path is read. The list must therefore hold the path
    // itself; one that looked up the home folder on reading would give another path.
    zr::SetHomeFolderForTesting(nullptr);
    EXPECT_TRUE(SHGetPathFromIDList(pidl, szPath));
    EXPECT_STREQ(szPath, "/tmp/zr-browse-home");
    pMalloc->Free(pidl);
    pMalloc->Release();

    // pidl still holds the address freed above, so the null check shows that the failing call
    // resets its output and leaves no stale pointer.
    EXPECT_EQ(SHGetSpecialFolderLocation(nullptr, 0x7777, &pidl), E_INVALIDARG);
    EXPECT_EQ(pidl, nullptr);
    // An empty list (a lone terminator) names nothing.
    const USHORT empty = 0;
    EXPECT_FALSE(SHGetPathFromIDList(reinterpret_cast<LPCITEMIDLIST>(&empty), szPath));
}

TEST_F(FolderBrowserTest, TheChosenFolderComesBackAsAListWithItsPathAndName)
{
    const std::string chosen = m_root + "/Store/Ünïcode";
    QString startFolder;
    bool bDirsOnly = false;
    std::string caption;
    // The hook runs while Browse is still waiting, so what it sees of the live window is copied
    // into locals and checked after the browser has closed.
    zr::SetFolderBrowserHook(
        [&](HWND hBrowser)
        {
            QFileDialog* pDialog = zr::FileDialogOfHost(hBrowser);
            ASSERT_NE(pDialog, nullptr);
            startFolder = pDialog->directory().absolutePath();
            // Both settings are needed: Directory mode makes the chooser return a folder, and
            // ShowDirsOnly keeps files out of its list.
            bDirsOnly = pDialog->fileMode() == QFileDialog::Directory &&
                        pDialog->testOption(QFileDialog::ShowDirsOnly);
            char szCaption[64] = "";
            GetWindowText(hBrowser, szCaption, sizeof(szCaption));
            caption = szCaption;
            zr::AnswerFolderBrowser(hBrowser, chosen.c_str());
        });
    char szName[MAX_PATH] = "";
    LPITEMIDLIST pidl = Browse(szName);
    ASSERT_NE(pidl, nullptr);

    ASSERT_FALSE(m_log.messages.empty());
    // Only the first message is fixed; others may follow as the browser runs.
    EXPECT_EQ(m_log.messages.front(), UINT(BFFM_INITIALIZED));
    EXPECT_NE(m_log.hBrowser, nullptr);
    EXPECT_FALSE(m_log.bOwnerEnabled); // modal over its owner
    // The owner was disabled while the browser was up, so it has to be enabled again by the time
    // the call returns.
    EXPECT_TRUE(IsWindowEnabled(m_owner.m_hWnd));
    EXPECT_FALSE(IsWindow(m_log.hBrowser));
    EXPECT_EQ(caption, "Pick one"); // the callback's caption is the window's
    // The computer has no path of its own, so the browser rooted there starts at the file system's
    // root.
    EXPECT_EQ(startFolder, QDir::rootPath());
    EXPECT_TRUE(bDirsOnly);

    char szPath[MAX_PATH] = "";
    EXPECT_TRUE(SHGetPathFromIDList(pidl, szPath));
    EXPECT_EQ(std::string(szPath), chosen);
    // The display name is the last part of the path alone, while the list gives the full path.
    EXPECT_STREQ(szName, "Ünïcode");
    CoTaskMemFree(pidl);
}

// The callback opens the browser at a folder of its choosing; one that does not exist leaves it where it was.
TEST_F(FolderBrowserTest, TheCallbackOpensTheBrowserAtAFolderOfItsChoice)
{
    QString shown;
    zr::SetFolderBrowserHook(
        [&](HWND hBrowser)
        {
            // The folder is read before the cancelling answer, while the chooser still exists. It
            // shows that the callback's selection was made before the hook ran.
            shown = zr::FileDialogOfHost(hBrowser)->directory().absolutePath();
            zr::AnswerFolderBrowser(hBrowser, nullptr);
        });
    m_log.select = m_root + "/Store";
    char szName[MAX_PATH] = "";
    EXPECT_EQ(Browse(szName), nullptr);
    EXPECT_EQ(shown.toStdString(), m_root + "/Store");

    // This second browser starts afresh from its root. A missing folder must leave it there,
    // neither at the path asked for nor at the Store folder of the first run.
    m_log.select = m_root + "/nowhere";
    EXPECT_EQ(Browse(szName), nullptr);
    EXPECT_EQ(shown, QDir::rootPath());
}

TEST_F(FolderBrowserTest, CancelGivesNoListAndAMissingFolderIsNotTaken)
{
    // The hook runs once for each browser shown. A count of 1 therefore shows that the refused
    // folder did not close the browser and open another.
    int nShown = 0;
    zr::SetFolderBrowserHook(
        [&](HWND hBrowser)
        {
            ++nShown;
            // A folder that does not exist leaves the browser up; Cancel then ends it.
            zr::AnswerFolderBrowser(hBrowser, (m_root + "/nowhere").c_str());
            zr::AnswerFolderBrowser(hBrowser, nullptr);
        });
    // A text is put in beforehand to show that cancelling leaves the caller's name buffer as it
    // was.
    char szName[MAX_PATH] = "unchanged";
    EXPECT_EQ(Browse(szName), nullptr);
    EXPECT_EQ(nShown, 1);
    EXPECT_STREQ(szName, "unchanged");
    EXPECT_TRUE(IsWindowEnabled(m_owner.m_hWnd));
    EXPECT_FALSE(IsWindow(m_log.hBrowser));
}

// A click on the browser's Cancel, given to its window as the window system gives it: whether there was one.
bool ClickCancel(HWND hBrowser)
{
    QFileDialog* pDialog = zr::FileDialogOfHost(hBrowser);
    auto* pButtons = pDialog != nullptr ? pDialog->findChild<QDialogButtonBox*>() : nullptr;
    QPushButton* pCancel = pButtons != nullptr ? pButtons->button(QDialogButtonBox::Cancel) : nullptr;
    QWidget* pHost = zr::WidgetOfWindow(hBrowser);
    if (pCancel == nullptr || pHost == nullptr || pHost->windowHandle() == nullptr)
        return false;
    // The click goes to the host's window and not straight to the button, so the button's centre
    // is mapped into the host's coordinates. An event sent to the button itself would skip the
    // window's own decision whether to take input.
    const QPointF at = pCancel->mapTo(pHost, pCancel->rect().center());
    const QPointF global = pHost->mapToGlobal(at);
    // A push button acts on the release, so both halves are sent. The held buttons are those after
    // the event: left for the press, none for the release.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
    {
        QMouseEvent e(type, at, at, global, Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pHost->windowHandle(), &e);
    }
    // True tells only that the click was delivered, not that the button acted on it; the caller
    // finds that out from the browser's state.
    return true;
}

// While a box of its own runs over it (the link's notice over the local setup's chooser), the browser takes
// no click: its Cancel pressed then leaves it up, and it answers once the box has gone.
TEST_F(FolderBrowserTest, UnderABoxOverItTheBrowserTakesNoClick)
{
    const std::string chosen = m_root + "/Store";
    bool bClicked = false, bStillUp = false;
    QObject context;
    zr::SetFolderBrowserHook(
        [&](HWND hBrowser)
        {
            // The zero timer lets the hook return first, so the box opens from the event loop.
            // Were context destroyed before the timer fired, the call would be dropped.
            QTimer::singleShot(0, &context,
                               [&, hBrowser]
                               {
                                   zr::SetMessageBoxHook(
                                       [&, hBrowser](HWND hBox, const char*, const char*, UINT)
                                       {
                                           bClicked = ClickCancel(hBrowser);
                                           // Posted after the click, so the box is still up while
                                           // the click is delivered and closes when its loop
                                           // handles the message.
                                           PostMessage(hBox, WM_COMMAND, IDOK, 0);
                                       });
                                   // MessageBox blocks until the box is closed, so the state below
                                   // is read after the click has had its chance to act. Only then
                                   // is the browser answered.
                                   MessageBox(hBrowser, "over the browser", "box", MB_OK);
                                   zr::SetMessageBoxHook(nullptr);
                                   bStillUp = IsWindow(hBrowser) && IsWindowVisible(hBrowser);
                                   zr::AnswerFolderBrowser(hBrowser, chosen.c_str());
                               });
        });
    char szName[MAX_PATH] = "";
    LPITEMIDLIST pidl = Browse(szName);
    // Without this check the test could pass though no click was ever delivered.
    EXPECT_TRUE(bClicked);
    EXPECT_TRUE(bStillUp) << "the browser took the click on its Cancel under the box";
    ASSERT_NE(pidl, nullptr);
    char szPath[MAX_PATH] = "";
    EXPECT_TRUE(SHGetPathFromIDList(pidl, szPath));
    EXPECT_EQ(std::string(szPath), chosen);
    CoTaskMemFree(pidl);
}

// The browser opens wide enough for its list's columns and its side panel's places, the home folder among
// them, to show whole.
TEST_F(FolderBrowserTest, ItOpensWithItsColumnsWhole)
{
    const std::string start = m_root + "/Recordings kept from the recorder in the hall";
    for (const char* pszName :
         {"Backup of the first week of December", "Camera 16 over the loading bay", "Log"})
        fs::create_directories(start + "/" + pszName);
    zr::SetHomeFolderForTesting(start.c_str());
    // Held in an optional so that reset() can end it at a chosen point: after the browser has
    // closed, but before the home folder is put back.
    std::optional<zrtest::FirstStartDesktop> desktop(std::in_place, m_root);
    // An empty string means that nothing was cut, so the starting value is not empty and the test
    // fails if the hook's timer never runs.
    std::string cut = "not shown";
    QString shown;
    bool bHomeListed = false;
    QObject context;
    zr::SetFolderBrowserHook(
        [&](HWND hBrowser)
        {
            QTimer::singleShot(0, &context,
                               [&, hBrowser]
                               {
                                   QFileDialog* pDialog = zr::FileDialogOfHost(hBrowser);
                                   shown = pDialog->directory().absolutePath();
                                   cut = zrtest::CutFileListTexts(pDialog, 3);
                                   bHomeListed = desktop->HomeListed(pDialog);
                                   zr::AnswerFolderBrowser(hBrowser, nullptr);
                               });
        });
    LPITEMIDLIST pidlRoot = nullptr;
    // With the home folder overridden above, this root is the start folder, whose long names are
    // what the columns must hold.
    ASSERT_EQ(SHGetSpecialFolderLocation(m_owner.m_hWnd, CSIDL_PERSONAL, &pidlRoot), S_OK);
    BROWSEINFO bi;
    std::memset(&bi, 0, sizeof(bi));
    bi.hwndOwner = m_owner.m_hWnd;
    bi.pidlRoot = pidlRoot;
    bi.lpszTitle = "Choose the folder to back up into";
    EXPECT_EQ(SHBrowseForFolder(&bi), nullptr);
    CoTaskMemFree(pidlRoot);
    desktop.reset();
    zr::SetHomeFolderForTesting(nullptr);
    EXPECT_EQ(shown.toStdString(), start);
    EXPECT_TRUE(bHomeListed);
    EXPECT_EQ(cut, "");
}

// From a worker thread the browser runs on the GUI thread and the worker gets the answer.
TEST_F(FolderBrowserTest, AWorkerThreadGetsTheAnswerOfTheGuiThreadsBrowser)
{
    const std::string chosen = m_root + "/Store";
    zr::SetFolderBrowserHook([&](HWND hBrowser) { zr::AnswerFolderBrowser(hBrowser, chosen.c_str()); });
    // A plain pointer is enough here: the worker writes it and this thread reads it only after
    // join().
    LPITEMIDLIST pidl = nullptr;
    // Read by the GUI thread's loop while the worker may be setting it, hence atomic.
    std::atomic<bool> bDone{false};
    std::thread worker(
        [&]()
        {
            BROWSEINFO bi;
            std::memset(&bi, 0, sizeof(bi));
            pidl = SHBrowseForFolder(&bi);
            bDone = true;
            zr::EnsureWake();
        });
    // This thread has to keep its loop running, since the browser is shown on it. Joining at once
    // would leave the worker waiting for a browser that could never appear.
    zr::RunLoopUntil([&]() { return bDone.load(); });
    worker.join();
    char szPath[MAX_PATH] = "";
    EXPECT_TRUE(SHGetPathFromIDList(pidl, szPath));
    EXPECT_EQ(std::string(szPath), chosen);
    CoTaskMemFree(pidl);
}
} // namespace
