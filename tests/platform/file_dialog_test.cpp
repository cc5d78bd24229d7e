// The common file dialogs: the filters, the start folder, the owner disabled while the dialog runs, and the
// chosen path handed back in the Win32 shape. The dialog is answered from a timer, as an operator would.
#include "afxwin.h"

#include "file_list_whole.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Returns the first visible QFileDialog among the top-level widgets, or null while there is none.
// WhenFileDialogShows polls this, so null simply means trying again at the next tick.
QFileDialog* VisibleFileDialog()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
    {
        auto* pDialog = qobject_cast<QFileDialog*>(pWidget);
        if (pDialog != nullptr && pDialog->isVisible())
            return pDialog;
    }
    return nullptr;
}

// Types a whole path into the dialog's name field, as a user would. (QFileDialog::selectFile leaves the
// field alone while it has the focus, which depends on how fast the window system activates the dialog.)
void TypeFileName(QFileDialog* pDialog, const std::string& path)
{
    // The field is looked up by its Qt object name. If no child has that name, selectFile does the
    // job instead.
    auto* pEdit = pDialog->findChild<QLineEdit*>("fileNameEdit");
    if (pEdit != nullptr)
        pEdit->setText(QString::fromStdString(path));
    else
        pDialog->selectFile(QString::fromStdString(path));
}

// Runs act on the file dialog as soon as it shows.
void WhenFileDialogShows(std::function<void(QFileDialog*)> act)
{
    // Call this before the dialog function, which blocks: the timer then fires from the dialog's
    // own event loop. It lives on the heap because it has to outlast this function.
    auto* pTimer = new QTimer;
    pTimer->setInterval(10);
    // act is copied into the lambda because the parameter is gone by the time the timer fires.
    // Whatever act itself captured by reference must still be alive while the dialog runs.
    QObject::connect(pTimer, &QTimer::timeout,
                     [pTimer, act]()
                     {
                         if (QFileDialog* pDialog = VisibleFileDialog())
                         {
                             // The timer stops before act runs, so events handled inside act
                             // cannot trigger it a second time. deleteLater is needed because the
                             // timer is still delivering this very signal.
                             pTimer->stop();
                             pTimer->deleteLater();
                             act(pDialog);
                         }
                     });
    pTimer->start();
}

// Gives each test a temporary home folder, which stands for C:\, with one log file in it, and a
// visible owner window for the dialogs.
class FileDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/zr-filedlg-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        char real[PATH_MAX];
        // Symbolic links are resolved first, because the tests compare paths built from m_root
        // with the paths the dialog reports, character by character.
        ASSERT_NE(realpath(pattern, real), nullptr);
        m_root = real;
        fs::create_directories(m_root + "/home/ZR7400/Log");
        std::ofstream(m_root + "/home/ZR7400/Log/list.log") << "x";
        zr::SetHomeFolderForTesting((m_root + "/home").c_str());
        ASSERT_TRUE(
            m_owner.CreateEx(0, nullptr, "owner", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr));
    }

    void TearDown() override
    {
        m_owner.DestroyWindow();
        zr::SetHomeFolderForTesting(nullptr);
        // With an error_code, remove_all reports a failure there instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // The structure that opens one log file of the owner's, from initialDir, into szFile.
    OPENFILENAMEA OpenLogFile(char* szFile, DWORD nSize, const char* pszInitialDir)
    {
        // The structure keeps only pointers to szFile and pszInitialDir, so the caller's buffers
        // must outlive its use. Fields not set below stay zero.
        OPENFILENAMEA ofn;
        std::memset(&ofn, 0, sizeof(ofn));
        ofn.lStructSize = sizeof(ofn);
        ofn.hwndOwner = m_owner.m_hWnd;
        // The written \0 and the literal's own terminator together form the double null that ends
        // a Win32 filter list.
        ofn.lpstrFilter = "(*.log)\0*.log\0";
        ofn.lpstrFile = szFile;
        ofn.nMaxFile = nSize;
        ofn.lpstrInitialDir = pszInitialDir;
        ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST;
        return ofn;
    }

    std::string m_root;
    CWnd m_owner;
};

TEST(FileDialogFilters, Win32PairsBecomeDescriptionsWithPatterns)
{
    using Filters = std::vector<std::string>;
    EXPECT_EQ(zr::FileDialogFilters("(*.log)\0*.log\0"), Filters({"(*.log) (*.log)"}));
    // Each description and pattern pair becomes one Qt filter. The semicolon between patterns
    // turns into a blank, so "*.bmp;*.jpg" ends up as "(*.bmp *.jpg)".
    EXPECT_EQ(zr::FileDialogFilters("Pictures\0*.bmp;*.jpg\0All\0*.*\0"),
              Filters({"Pictures (*.bmp *.jpg)", "All (*.*)"}));
    // A description without its pattern list, or an empty list, gives no filter.
    EXPECT_EQ(zr::FileDialogFilters("Lonely\0"), Filters());
    EXPECT_EQ(zr::FileDialogFilters(nullptr), Filters());
}

TEST_F(FileDialogTest, OpenStartsInTheMappedFolderAndHandsBackTheChosenPath)
{
    const std::string chosen = m_root + "/home/ZR7400/Log/list.log";
    QString startFolder;
    QStringList filters;
    // Starts as TRUE so that the later EXPECT_FALSE also proves that the callback ran.
    BOOL bOwnerEnabled = TRUE;
    WhenFileDialogShows(
        [&](QFileDialog* pDialog)
        {
            startFolder = pDialog->directory().absolutePath();
            filters = pDialog->nameFilters();
            bOwnerEnabled = IsWindowEnabled(m_owner.m_hWnd);
            TypeFileName(pDialog, chosen);
            // accept is a protected slot of QFileDialog, so it is called by name through the
            // meta-object.
            QMetaObject::invokeMethod(pDialog, "accept");
        });

    char szFile[MAX_PATH] = "";
    char szTitle[MAX_PATH] = "";
    OPENFILENAMEA ofn = OpenLogFile(szFile, sizeof(szFile), "C:\\ZR7400\\Log\\");
    ofn.lpstrFileTitle = szTitle;
    ofn.nMaxFileTitle = sizeof(szTitle);
    ASSERT_TRUE(GetOpenFileNameA(&ofn));

    EXPECT_EQ(startFolder.toStdString(), m_root + "/home/ZR7400/Log");
    EXPECT_EQ(filters, QStringList({"(*.log) (*.log)"}));
    EXPECT_FALSE(bOwnerEnabled);
    EXPECT_TRUE(IsWindowEnabled(m_owner.m_hWnd));
    EXPECT_EQ(std::string(szFile), chosen);
    EXPECT_STREQ(szTitle, "list.log");
    // Both offsets are indexes into szFile: nFileOffset points just behind the last slash,
    // nFileExtension just behind the dot.
    EXPECT_STREQ(szFile + ofn.nFileOffset, "list.log");
    EXPECT_STREQ(szFile + ofn.nFileExtension, "log");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

// The list opens with its size, type and date columns and the side panel's places whole, also where the
// home folder has a long name and the settings are those of a first start.
TEST_F(FileDialogTest, ItOpensWithItsColumnsWhole)
{
    const zrtest::FirstStartDesktop desktop(m_root);
    const std::string folder = m_root + "/home/ZR7400/Log";
    for (const char* pszName : {"ConnectList_20261218.log", "ConnectList_20261219.log"})
        std::ofstream(folder + "/" + pszName, std::ios::binary) << std::string(79360, 'x');
    // The placeholder makes the final comparison with "" fail if the callback never ran.
    std::string cut = "not shown";
    bool bHomeListed = false;
    WhenFileDialogShows(
        [&](QFileDialog* pDialog)
        {
            cut = zrtest::CutFileListTexts(pDialog, 3);
            bHomeListed = desktop.HomeListed(pDialog);
            pDialog->reject();
        });

    char szFile[MAX_PATH] = "";
    OPENFILENAMEA ofn = OpenLogFile(szFile, sizeof(szFile), folder.c_str());
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_TRUE(bHomeListed);
    EXPECT_EQ(cut, "");
}

TEST_F(FileDialogTest, CancelAndAPathTooLongForTheBufferGiveNoFile)
{
    WhenFileDialogShows([](QFileDialog* pDialog) { pDialog->reject(); });
    char szFile[MAX_PATH] = "";
    OPENFILENAMEA ofn;
    std::memset(&ofn, 0, sizeof(ofn));
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = m_owner.m_hWnd;
    ofn.lpstrFile = szFile;
    ofn.nMaxFile = sizeof(szFile);
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    // Cancelling also returns FALSE, and only the extended error of 0 tells it apart from a real
    // failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_TRUE(IsWindowEnabled(m_owner.m_hWnd));

    const std::string chosen = m_root + "/home/ZR7400/Log/a-new-list.log";
    WhenFileDialogShows(
        [&](QFileDialog* pDialog)
        {
            TypeFileName(pDialog, chosen);
            QMetaObject::invokeMethod(pDialog, "accept");
        });
    char szSmall[8] = "";
    ofn.lpstrFile = szSmall;
    ofn.nMaxFile = sizeof(szSmall);
    EXPECT_FALSE(GetSaveFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(FNERR_BUFFERTOOSMALL));
    // When the buffer is too small, its first two bytes receive the size needed, counting the
    // terminator, instead of a path.
    WORD wNeeded = 0;
    std::memcpy(&wNeeded, szSmall, sizeof(wNeeded));
    EXPECT_EQ(wNeeded, WORD(chosen.size() + 1));

    // No timer is armed here: the wrong structure size has to be refused before a dialog opens, or
    // the call would wait for an answer.
    ofn.lStructSize = 4;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), DWORD(CDERR_STRUCTSIZE));
}

TEST_F(FileDialogTest, CFileDialogTakesMfcFiltersAndSavesWithoutAskingUnlessTold)
{
    const std::string existing = m_root + "/home/ZR7400/Log/list.log";
    bool bAcceptMode = false;
    QStringList filters;
    WhenFileDialogShows(
        [&](QFileDialog* pDialog)
        {
            bAcceptMode = pDialog->acceptMode() == QFileDialog::AcceptSave;
            filters = pDialog->nameFilters();
            TypeFileName(pDialog, existing);
            QMetaObject::invokeMethod(pDialog,
                                      "accept"); // an existing file: no question without OFN_OVERWRITEPROMPT
        });
    // FALSE asks for a save dialog. MFC separates the filter parts with bars instead of nulls, yet
    // the same Qt filter must come out.
    CFileDialog dialog(FALSE, "", nullptr, OFN_EXPLORER, "(*.log)|*.log|", &m_owner);
    const std::string folder = m_root + "/home/ZR7400/Log";
    // m_ofn may still be changed between construction and DoModal. It holds a bare pointer, so
    // folder has to live until the dialog is done.
    dialog.m_ofn.lpstrInitialDir = folder.c_str();
    ASSERT_EQ(dialog.DoModal(), IDOK);
    EXPECT_TRUE(bAcceptMode);
    EXPECT_EQ(filters, QStringList({"(*.log) (*.log)"}));
    EXPECT_EQ(std::string(dialog.GetPathName()), existing);
    EXPECT_EQ(std::string(dialog.GetFileName()), "list.log");
    EXPECT_EQ(std::string(dialog.GetFileExt()), "log");
    EXPECT_EQ(std::string(dialog.GetFileTitle()), "list");
}

} // namespace
