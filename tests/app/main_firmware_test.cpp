// The main window's firmware upgrade against the recorder simulator: FirmUp with an image in the Upgrade folder
// posts the firmware notice with the dialog as its sender, its OK runs the dialog on the connection it was made
// for and Start brings the image to the recorder byte for byte; the dialog object is freed and forgotten after
// the notice in every case (no image, Cancel, the notice dropped behind another box, the link gone while the
// notice waits, while its box is up or while the dialog runs); without the setup right only the no-right
// notice comes. The real template and resource module run in a private test folder.
#include "AppTestFolder.h"
#include "watched_frees.h"
#include "NoticeTable.h"

#include "DvrConnection.h"
#include "FwUpgradeDlg.h"
#include "SkinMsgBox.h"
#include "recorder_sim.h"
#include "test_support.h"

#include "../link/FwImages.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <utility>

namespace zr
{
void SetDialogTemplateFolder(const std::string& folder);
} // namespace zr

using namespace std::chrono_literals;
using namespace fwimg;

// ---- which objects are freed --------------------------------------------------------------------------------
// The firmware dialog must be freed after its notice whatever became of the notice and the link: the test
// watches the notice's sender for its delete
// (watched_frees.h).

namespace
{
using zrtest::PumpUntil;

constexpr UINT WM_TEST_ANSWER = WM_APP + 31;     // wParam: IDOK or IDCANCEL for the notice box once it is up
constexpr UINT WM_TEST_WHILE_OPEN = WM_APP + 32; // runs whileOpen once the firmware dialog is up
constexpr UINT WM_TEST_MARK = WM_APP + 33;       // counts itself: everything posted before it has been served

// The main window: every notice recorded; the firmware notices also go to the real notice box (answered by
// WM_TEST_ANSWER), the others are only recorded. The sender of each firmware notice is watched for its delete.
class FwMainDlg : public CountingMainDlg
{
public:
    std::vector<LPARAM> notices;
    std::vector<WPARAM> senders;
    int fwNoticesDone = 0; // firmware notices handled to their end (the dialog's run included)
    int answered = 0;
    int alarms = 0;
    int marks = 0;
    int dialogsRun = 0;
    std::function<void()> beforeAnswer;              // inside the notice box, before it is answered
    std::function<void(CFwUpgradeDlg&)> whileOpen; // inside the firmware dialog's modal loop

    int CountNotices(LPARAM lParam) const { return (int)std::count(notices.begin(), notices.end(), lParam); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_SHOW_NOTICE:
            notices.push_back(lParam);
            senders.push_back(wParam);
            if (HIWORD(lParam) != NOTICE_FW_FILE)
                return 0;
            ClearWatch();
            Watch(reinterpret_cast<void*>(wParam));
            CountingMainDlg::WindowProc(message, wParam, lParam);
            ++fwNoticesDone;
            return 0;
        case WM_RAISE_ON_ALARM:
            ++alarms;
            break;
        case WM_TEST_MARK:
            ++marks;
            return 0;
        case WM_TEST_ANSWER:
            if (m_pNoticeDlg == nullptr || m_pNoticeDlg->GetSafeHwnd() == nullptr)
            {
                PostMessage(WM_TEST_ANSWER, wParam);
                return 0;
            }
            if (beforeAnswer)
                std::exchange(beforeAnswer, nullptr)();
            m_pNoticeDlg->EndDialog(int(wParam));
            ++answered;
            return 0;
        case WM_TEST_WHILE_OPEN:
            if (!whileOpen)
                return 0;
            if (m_pFwUpgradeDlg == nullptr || !::IsWindowVisible(m_pFwUpgradeDlg->GetSafeHwnd()))
            {
                PostMessage(WM_TEST_WHILE_OPEN);
                return 0;
            }
            ++dialogsRun;
            std::exchange(whileOpen, nullptr)(*m_pFwUpgradeDlg);
            return 0;
        default:
            break;
        }
        return CountingMainDlg::WindowProc(message, wParam, lParam);
    }
};

class MainFirmwareTest : public AppTestFolder
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    std::unique_ptr<FwMainDlg> m_main;

    void SetUp() override
    {
        AppTestFolder::SetUp();
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
        std::filesystem::copy_file(std::string(pszBin) + "/MrecRes.res", m_root + "/program/MrecRes.res");
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.user = "admin";
        config.password = "1234";
        config.hello.firmware.clear();
        for (const std::string& name : ComponentNames())
            config.hello.firmware.push_back({name, kInstalled});
    }

    void TearDown() override
    {
        ClearWatch();
        EndSession();
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }

    void EndSession()
    {
        if (m_main)
        {
            m_main->whileOpen = nullptr;
            m_main->Disconnect();
            m_main->DestroyWindow();
            m_main.reset();
        }
        if (sim)
            sim->Stop();
        sim.reset();
    }

    // The main window, the simulator and a logged-in connection whose records after log-in are handled.
    void StartLoggedIn()
    {
        m_main = std::make_unique<FwMainDlg>();
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
        ASSERT_EQ(m_main->m_bUpgradeDirOk, 1);
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        CDvrConnection* pConn = new CDvrConnection(m_main.get(), m_main.get());
        m_main->m_pConnection = pConn;
        strcpy(pConn->m_szHost, "127.0.0.1");
        pConn->m_nPort = sim->port();
        strcpy(pConn->m_szUserID, "admin");
        strcpy(pConn->m_szPassword, "1234");
        pConn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return pConn->m_bHello == 1; }));
        const int before = m_main->alarms;
        ASSERT_TRUE(sim->SendAlarm());
        ASSERT_TRUE(PumpUntil([&] { return m_main->alarms > before; }));
    }

    CDvrConnection& Conn() { return *m_main->m_pConnection; }

    void PutImage(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = MapWindowsPath(m_main->m_strLocation + "\\Upgrade\\" + name.c_str());
        ASSERT_FALSE(path.empty());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ASSERT_TRUE(out.good());
    }

    // FirmUp as a user presses it, the notice answered with nAnswer; returns once the notice (and the dialog's
    // run) has ended.
    bool PressFirmUp(int nAnswer)
    {
        const int before = m_main->fwNoticesDone;
        PostAnswers(nAnswer);
        Click(*m_main, 374);
        return PumpUntil([&] { return m_main->fwNoticesDone > before; }, 60s);
    }

    // The notice box's answer and whileOpen's run once the firmware dialog is up.
    void PostAnswers(int nAnswer)
    {
        m_main->PostMessage(WM_TEST_ANSWER, WPARAM(nAnswer));
        m_main->PostMessage(WM_TEST_WHILE_OPEN);
    }

    // A dialog that should not run, if it does, is counted and closed, so the test goes on.
    static void CloseIt(CFwUpgradeDlg& dlg) { Click(dlg, 912); }

    // Everything posted so far has been served.
    bool Settle()
    {
        const int before = m_main->marks;
        m_main->PostMessage(WM_TEST_MARK);
        return PumpUntil([&] { return m_main->marks > before; });
    }

    static void Click(CWnd& wnd, int nId)
    {
        CWnd* pButton = wnd.GetDlgItem(nId);
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                        LPARAM(pButton != nullptr ? pButton->GetSafeHwnd() : nullptr));
    }

    // The dialog is gone from the main window and the connection, and its object was freed.
    void ExpectDialogGone()
    {
        EXPECT_FREED(1) << "the firmware dialog object is freed after its notice";
        EXPECT_EQ(m_main->m_pFwUpgradeDlg, nullptr);
        if (m_main->m_pConnection != nullptr)
        {
            EXPECT_EQ(Conn().m_pFwUpgradeDlg, nullptr);
            EXPECT_EQ(Conn().GetLinkWindow(CDvrConnection::LINK_WND_FIRMWARE), nullptr);
        }
    }
};

} // namespace

TEST_F(MainFirmwareTest, FirmUpNoticeOkRunsTheDialogOnTheConnectionAndStartUploadsTheImage)
{
    StartLoggedIn();
    const std::vector<uint8_t> app = HeaderImage("APP", kInstalled + 300, 30000, 8);
    PutImage("app_new.img", app);
    PutImage("notes.txt", std::vector<uint8_t>(100, 'n'));

    CFwUpgradeDlg* pRun = nullptr;
    HWND hDlg = nullptr;
    HWND hRegistered = nullptr;
    bool bOnConnection = false;
    bool bUploaded = false;
    m_main->whileOpen = [&](CFwUpgradeDlg& dlg)
    {
        pRun = &dlg;
        hDlg = dlg.m_hWnd;
        hRegistered = Conn().GetLinkWindow(CDvrConnection::LINK_WND_FIRMWARE);
        bOnConnection = Conn().m_pFwUpgradeDlg == &dlg;
        // A second press while the dialog exists makes no second one.
        const size_t nNotices = m_main->notices.size();
        m_main->OpenFwUpgrade();
        EXPECT_TRUE(Settle());
        EXPECT_EQ(m_main->notices.size(), nNotices);

        Click(dlg, 910); // Start
        bUploaded = PumpUntil([&] { return dlg.m_nSucceeded == 1 && dlg.m_nThreadID == 0; }, 60s);
        Click(dlg, 912); // Close
    };
    ASSERT_TRUE(PressFirmUp(IDOK));

    ASSERT_GE(m_main->notices.size(), 1u);
    EXPECT_EQ(m_main->notices[0], MAKE_NOTICE(NOTICE_FW_FILE, 0));
    EXPECT_EQ(m_main->answered, 1);
    ASSERT_EQ(m_main->dialogsRun, 1);
    EXPECT_EQ(m_main->senders[0], WPARAM(static_cast<CWnd*>(pRun))) << "the dialog is the notice's sender";
    EXPECT_NE(hDlg, nullptr);
    EXPECT_EQ(hRegistered, hDlg) << "the dialog's window is the link's firmware window while it runs";
    EXPECT_TRUE(bOnConnection);
    ASSERT_TRUE(bUploaded);

    const zrsim::FirmwareReceived got = sim->Firmware();
    ASSERT_EQ(got.uploads.size(), 1u);
    EXPECT_EQ(got.uploads[0].type, 3);
    EXPECT_EQ(got.uploads[0].result, "done");
    ASSERT_EQ(got.images.count(3), 1u);
    EXPECT_EQ(got.images.at(3), app);
    EXPECT_EQ(got.strayPackets, 0u);

    // Close after the success asks for the restart notice; the dialog is gone.
    ASSERT_TRUE(PumpUntil([&] { return m_main->CountNotices(MAKE_NOTICE(NOTICE_FW_UPGRADE, 5)) == 1; }));
    ExpectDialogGone();
}

TEST_F(MainFirmwareTest, TheDialogIsFreedAfterItsNoticeWhenItDoesNotRun)
{
    StartLoggedIn();
    struct Case
    {
        const char* name;
        bool bImage;      // an image the recorder does not have yet lies in the folder
        int nAnswer;      // how the notice box is ended
        bool bBehindBox;  // another notice box is up when the firmware notice comes: it is dropped
        int nCode;        // the firmware notice's code
    };
    const Case cases[] = {
        {"no image", false, IDCANCEL, false, 1},
        {"image, Cancel", true, IDCANCEL, false, 0},
        {"dropped behind another box", true, IDOK, true, 0},
    };
    // Each case starts from the one before it: FirmUp only works again when the last dialog was forgotten.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(MapWindowsPath(m_main->m_strLocation + "\\Upgrade\\"));
        std::filesystem::create_directories(MapWindowsPath(m_main->m_strLocation + "\\Upgrade\\"));
        if (c.bImage)
            PutImage("app.img", HeaderImage("APP", kInstalled + 1, 1000));
        const size_t nBefore = m_main->notices.size();
        const int nDone = m_main->fwNoticesDone;
        m_main->whileOpen = CloseIt;
        if (c.bBehindBox)
        {
            // The firmware notice is served inside the other box's loop; OK ends the other box.
            Click(*m_main, 374);
            PostAnswers(IDOK);
            m_main->ShowNotice(m_main.get(), NOTICE_SETUP_SAVED, 0);
            ASSERT_TRUE(PumpUntil([&] { return m_main->fwNoticesDone > nDone; }));
        }
        else
        {
            ASSERT_TRUE(PressFirmUp(c.nAnswer));
        }
        ASSERT_EQ(m_main->notices.size(), nBefore + 1);
        EXPECT_EQ(m_main->notices.back(), MAKE_NOTICE(NOTICE_FW_FILE, c.nCode));
        EXPECT_EQ(m_main->dialogsRun, 0);
        ExpectDialogGone();
        m_main->whileOpen = nullptr;
        ASSERT_TRUE(Settle()); // the answer of the dropped case has been used
    }
    EXPECT_TRUE(sim->RequestsOf(FW_UPDATE_REQ).empty());
}

TEST_F(MainFirmwareTest, WithoutTheSetupRightOrTheUpgradeFolderNothingIsMade)
{
    config.script.rights[RIGHT_ROW_SETUP] = 0;
    StartLoggedIn();
    PutImage("app.img", HeaderImage("APP", kInstalled + 1, 1000));
    Click(*m_main, 374);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_main->notices, std::vector<LPARAM>{MAKE_NOTICE(NOTICE_NO_RIGHT, 0)});
    EXPECT_EQ(m_main->m_pFwUpgradeDlg, nullptr);
    EXPECT_EQ(Conn().m_pFwUpgradeDlg, nullptr);

    // No Upgrade folder: the button does nothing at all.
    m_main->m_bUpgradeDirOk = 0;
    Click(*m_main, 374);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(m_main->notices.size(), 1u);
    EXPECT_EQ(m_main->m_pFwUpgradeDlg, nullptr);
    EXPECT_TRUE(sim->RequestsOf(FW_UPDATE_REQ).empty());
}

TEST_F(MainFirmwareTest, TheLinkGoingWhileTheNoticeOrTheDialogIsUpLeavesNoDialog)
{
    struct Case
    {
        const char* name;
        int nWhen; // 0: before the posted notice is served, 1: while its box is up, 2: while the dialog uploads
    };
    for (const Case& c : {Case{"notice pending", 0}, Case{"notice box up", 1}, Case{"dialog uploading", 2}})
    {
        SCOPED_TRACE(c.name);
        config.script.firmware.holdResult = true; // the run is still going when the link drops
        StartLoggedIn();
        PutImage("app.img", HeaderImage("APP", kInstalled + 1, 50000, 4));
        const auto dropLink = [this]
        {
            sim->CloseClient();
            EXPECT_TRUE(PumpUntil([&] { return m_main->m_pConnection == nullptr; }));
        };
        bool bUploading = false;
        if (c.nWhen == 1)
            m_main->beforeAnswer = dropLink;
        m_main->whileOpen = [&](CFwUpgradeDlg& dlg)
        {
            if (c.nWhen != 2)
                return CloseIt(dlg);
            Click(dlg, 910);
            // The image is in; the recorder holds back its final answer, so the run is still going.
            bUploading = PumpUntil(
                [&]
                {
                    const zrsim::FirmwareReceived got = sim->Firmware();
                    return !got.uploads.empty() && got.uploads[0].complete;
                },
                30s);
            dropLink();
        };
        const int nDone = m_main->fwNoticesDone;
        if (c.nWhen == 0)
        {
            Click(*m_main, 374);
            m_main->Disconnect();
            PostAnswers(IDOK);
            ASSERT_TRUE(PumpUntil([&] { return m_main->fwNoticesDone > nDone; }));
        }
        else
        {
            ASSERT_TRUE(PressFirmUp(IDOK));
        }
        EXPECT_EQ(m_main->notices.front(), MAKE_NOTICE(NOTICE_FW_FILE, 0));
        EXPECT_EQ(m_main->m_pConnection, nullptr);
        EXPECT_EQ(m_main->dialogsRun, c.nWhen == 2 ? 1 : 0) << "only a connected OK runs the dialog";
        if (c.nWhen == 2)
        {
            EXPECT_TRUE(bUploading);
        }
        ExpectDialogGone();
        m_main->beforeAnswer = nullptr;
        m_main->whileOpen = nullptr;
        EndSession();
    }
}
