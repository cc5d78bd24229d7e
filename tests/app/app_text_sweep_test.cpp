// Every text of the main window and of the windows and boxes it opens reads and shows whole: the main window
// without a recorder, with live view and in a remote playback, the saved layouts' list and name prompt, the
// firmware dialog, the system-off password prompt, the download's progress bar, the PTZ panels, the
// full-screen split bar and zoom, the sub toolbar, the connect dialog and its list, the local setup with each
// page and its list popup, and every notice box, each in every look of its buttons and labels
// (tests/text_sweep.h); and every skinned control of them, and of the remote search, remote setup and local
// search frames as the main window opens them, is drawn from bitmaps that loaded (tests/skin_sweep.h).
#include "RealMainWindow.h"
#include "skin_sweep.h"
#include "text_sweep.h"

#include "../link/FwImages.h"

#include "ConnectDlg.h"
#include "ConnectListDlg.h"
#include "LocalSetupDlg.h"
#include "NoticeTable.h"
#include "PtzPanels.h"
#include "ScreenLayoutFile.h"
#include "ScreenPosListDlg.h"
#include "SplitBarDlg.h"
#include "SubToolbarDlg.h"

#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

using namespace std::chrono_literals;
using zrtest::PumpUntil;

namespace
{
const uint32_t kStart = zrsim::CatalogDayStart(2026, 3, 4) + 9 * 3600;

class AppTextSweep : public RealMainWindowTest
{
protected:
    zrtest::TextSweep sweep;
    zrtest::SkinSweep skins;

    void Check(const std::string& scene, CWnd* pWnd)
    {
        skins.Check(scene, pWnd);
        sweep.Check(scene, pWnd);
    }
    void ExpectAllDrawn()
    {
        sweep.ExpectAllRead();
        skins.ExpectAllLoaded();
    }

    // Runs open (which runs modal windows) and visits each window that comes up active and shown, in turn,
    // with the next of visits; a window is then cancelled unless its visit answered it (returned true). A
    // visit may run VisitModals again for a window it opens.
    using Visit = std::function<bool(CWnd*)>;
    void VisitModals(const std::function<void()>& open, const std::vector<Visit>& visits)
    {
        std::set<HWND> seen{::GetActiveWindow()};
        size_t nVisited = 0;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout,
                         [&]
                         {
                             const HWND h = ::GetActiveWindow();
                             if (nVisited == visits.size() || h == nullptr || seen.count(h) ||
                                 !::IsWindowVisible(h))
                                 return;
                             seen.insert(h);
                             CWnd* pWnd = CWnd::FromHandlePermanent(h);
                             ASSERT_NE(pWnd, nullptr);
                             if (!visits[nVisited++](pWnd) && ::IsWindow(h))
                                 if (auto* pDlg = dynamic_cast<CDialog*>(pWnd))
                                     pDlg->EndDialog(IDCANCEL);
                         });
        timer.start(5);
        open();
        timer.stop();
        EXPECT_EQ(nVisited, visits.size()) << "windows that came up";
    }
    void VisitModal(const std::function<void()>& open, const std::function<void(CWnd*)>& visit)
    {
        VisitModals(open, {[&](CWnd* pWnd)
                           {
                               visit(pWnd);
                               return false;
                           }});
    }
    void CheckModal(const std::string& scene, const std::function<void()>& open)
    {
        VisitModal(open, [&](CWnd* pWnd) { Check(scene, pWnd); });
    }
};

} // namespace

TEST_F(AppTextSweep, MainWindowLiveAndInPlaybackWithItsPanels)
{
    Start();
    Check("Main window without a recorder", m_main.get());
    ASSERT_NO_FATAL_FAILURE(RecordFourChannels(kStart, kStart + 600));
    m_config.hello.firmware.clear();
    for (const std::string& name : fwimg::ComponentNames())
        m_config.hello.firmware.push_back({name, fwimg::kInstalled});
    CDvrConnection* pConn = ConnectLive();
    ASSERT_NE(pConn, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pConn->GetRight(RIGHT_ROW_PTZ) == 1; }));
    Check("Main window, live view", m_main.get());
    // Local setup while live view runs: the drawing mode's value is disabled, and reads so.
    VisitModal([&] { Click(364); },
               [&](CWnd* pWnd)
               {
                   auto* pFrame = dynamic_cast<CLocalSetupDlg*>(pWnd);
                   ASSERT_NE(pFrame, nullptr);
                   pFrame->m_pMenu->Choose(0);
                   EXPECT_FALSE(
                       pFrame->m_pGlobalPage->m_value[CLocalGlobalPage::FIELD_DRAW_MODE].IsWindowEnabled());
                   Check("Local setup in live view", pFrame);
               });
    // The recorder's frames, as the main window opens them over the connection.
    CheckModal("Remote search", [&] { Click(361); });
    // The setup frame runs once the recorder's setup record has come.
    bool bSetupSeen = false;
    VisitModals(
        [&]
        {
            Click(362);
            PumpUntil([&] { return bSetupSeen && pConn->m_pSetupDlg == nullptr; }, 30s);
        },
        {[&](CWnd* pFrame)
         {
             Check("Remote setup", pFrame);
             bSetupSeen = true;
             return false;
         }});

    m_main->m_bLogDirOk = 1;
    const std::string layouts = std::string(m_main->GetScreenLayoutPath());
    std::filesystem::create_directories(std::filesystem::path(layouts).parent_path());
    ScreenPosRecord r{};
    SetScreenLayoutName(r, "Front door and yard");
    ASSERT_TRUE(CScreenLayoutFile(layouts.c_str()).WriteScreenLayout(r, 100, 0));
    CheckModal("Saved layouts", [&] { Click(394); });
    CheckModal("Layout name", [&] { Click(393); });

    // The firmware dialog, after the notice that found an image.
    m_main->bRecordNotices = false;
    const std::string image = MapWindowsPath(m_main->m_strLocation + "\\Upgrade\\app_new.img");
    std::filesystem::create_directories(std::filesystem::path(image).parent_path());
    const std::vector<uint8_t> bytes = fwimg::HeaderImage("APP", fwimg::kInstalled + 300, 30000, 8);
    std::ofstream(image, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    m_main->m_bUpgradeDirOk = 1;
    VisitModals(
        [&]
        {
            Click(374);
            PumpUntil([&] { return m_main->m_pFwUpgradeDlg == nullptr; });
        },
        {[&](CWnd* pBox)
         {
             Check("Firmware notice", pBox);
             static_cast<CDialog*>(pBox)->EndDialog(IDOK);
             return true;
         },
         [&](CWnd* pDlg)
         {
             Check("Firmware", pDlg);
             return false;
         }});
    // The system-off password prompt.
    bool bPrompted = false;
    VisitModals(
        [&]
        {
            Click(1072);
            PumpUntil([&] { return bPrompted && m_main->m_pPasswordDlg == nullptr; });
        },
        {[&](CWnd* pPrompt)
         {
             Check("System off, password", pPrompt);
             bPrompted = true;
             return false;
         }});
    m_main->bRecordNotices = true;

    // The download's progress bar, its percentage over the groove and over the filled part.
    m_main->SendMessage(WM_TRANS_PROGRESS_OPEN, 1000, 0);
    ASSERT_NE(pConn->m_pTransProgressDlg, nullptr);
    for (int nStep : {200, 600})
    {
        m_main->SendMessage(WM_TRANS_PROGRESS_STEP, WPARAM(nStep), 0);
        Check("Download progress " + std::to_string(nStep / 10) + " %", pConn->m_pTransProgressDlg);
    }
    m_main->SendMessage(WM_TRANS_END, 0, 0);

    Click(355); // Pan
    ASSERT_NE(pConn->m_pPtzDlg.load(), nullptr);
    ASSERT_TRUE(PumpUntil([&] { return pConn->m_pPtzDlg.load()->m_btnUp.m_bEnabled != FALSE; }));
    Check("PTZ panel", pConn->m_pPtzDlg.load());
    CPtzDirectionDlg* pPanel = pConn->m_pPtzDlg.load();
    pPanel->m_btnPresetPan.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    pPanel->m_btnPresetPan.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    ASSERT_NE(pConn->m_pPtzPresetDlg.load(), nullptr);
    Check("PTZ keypad", pConn->m_pPtzPresetDlg.load());
    CWnd* pDome = pConn->m_pPtzPresetDlg.load()->GetDlgItem(552);
    ASSERT_NE(pDome, nullptr);
    pDome->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
    pDome->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
    if (pConn->m_pDomeMenuDlg.load() != nullptr)
        Check("PTZ dome menu", pConn->m_pDomeMenuDlg.load());
    Click(355);

    m_main->EnterFullScreenView();
    auto* pBar = dynamic_cast<CSplitBarDlg*>(m_main->m_pVideoWnd->m_pSplitBar);
    ASSERT_NE(pBar, nullptr);
    Check("Full screen, split bar", pBar);
    m_main->m_pVideoWnd->LeaveFullScreen();
    // One channel in full screen: the zoom's overview and frame.
    const UINT nDivision = m_main->m_pVideoWnd->m_nDivision;
    m_main->SetDivisionMode(0);
    m_main->EnterFullScreenView();
    ASSERT_NE(m_main->m_pVideoWnd->m_pZoomView, nullptr);
    ASSERT_NE(m_main->m_pVideoWnd->m_pZoomFrame, nullptr);
    Check("Full screen, zoom overview", m_main->m_pVideoWnd->m_pZoomView);
    Check("Full screen, zoom frame", m_main->m_pVideoWnd->m_pZoomFrame);
    m_main->m_pVideoWnd->LeaveFullScreen();
    m_main->SetDivisionMode(nDivision);

    ASSERT_TRUE(m_sim->WaitMediaReady());
    ASSERT_TRUE(pConn->RequestRemotePlay(0x000F, kStart, 0, FALSE));
    ASSERT_TRUE(
        PumpUntil([&] { return m_main->m_pSubToolbar != nullptr && pConn->m_pPlayClock != nullptr; }, 30s));
    Check("Main window, remote playback", m_main.get());
    Check("Sub toolbar", m_main->m_pSubToolbar);

    ExpectAllDrawn();
}

TEST_F(AppTextSweep, DialogsAndPromptsOfTheMainWindow)
{
    Start();
    CheckModal("Local search", [&] { Click(363); });
    CheckModal("Connect", [&] { Click(360); });
    VisitModal([&] { Click(360); },
               [&](CWnd* pConnect)
               {
                   constexpr int kListButton = 993;
                   CWnd* pList = pConnect->GetDlgItem(kListButton);
                   ASSERT_NE(pList, nullptr);
                   CheckModal("Connect, recorders",
                              [&] {
                                  pConnect->SendMessage(WM_COMMAND, MAKEWPARAM(kListButton, BN_CLICKED),
                                                        (LPARAM)pList->m_hWnd);
                              });
               });

    VisitModal([&] { Click(364); },
               [&](CWnd* pWnd)
               {
                   auto* pFrame = dynamic_cast<CLocalSetupDlg*>(pWnd);
                   ASSERT_NE(pFrame, nullptr);
                   for (int i = 0; i < 5; ++i)
                   {
                       pFrame->m_pMenu->Choose(i);
                       Check("Local setup, page " + std::to_string(i), pFrame);
                   }
                   pFrame->m_pMenu->Choose(0);
                   CSkinStatic& field = pFrame->m_pGlobalPage->m_value[0];
                   pFrame->m_pGlobalPage->SendMessage(
                       WM_COMMAND, MAKEWPARAM(field.GetDlgCtrlID(), BN_CLICKED), (LPARAM)field.m_hWnd);
                   ASSERT_NE(pFrame->m_pListPopup, nullptr);
                   Check("Local setup, list", pFrame->m_pListPopup);
               });

    ExpectAllDrawn();
}

// Every box the notices show, once for each set of lines that differ in more than a number.
TEST_F(AppTextSweep, NoticeBoxes)
{
    Start();
    m_main->bRecordNotices = false;
    std::set<std::string> shown;
    for (int nCategory = 0; nCategory < 64; ++nCategory)
        for (int nCode = 0; nCode < 128; ++nCode)
        {
            NoticeState state;
            const NoticeSpec spec = BuildNotice(
                nCategory, nCode, state,
                [](void* p, UINT id)
                {
                    CString text;
                    static_cast<CMainDlg*>(p)->LoadResString(text, id);
                    return text;
                },
                m_main.get());
            if (!spec.bShow || spec.bSystemOff)
                continue;
            // Lines that differ only in a number (a code, a size) show alike.
            std::string key = std::to_string(spec.nMode);
            for (int i = 0; i < spec.nLines; ++i)
                for (char c : std::string(spec.strLine[i]) + "|")
                    if (c < '0' || c > '9')
                        key += c;
            if (!shown.insert(key).second)
                continue;
            CheckModal("Notice " + std::to_string(nCategory) + "." + std::to_string(nCode),
                       [&] { m_main->ShowNotice(m_main.get(), nCategory, nCode); });
        }
    EXPECT_GT(shown.size(), 10u);
    ExpectAllDrawn();
}
