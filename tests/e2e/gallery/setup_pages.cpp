// zr_setup_gallery: the remote setup frame over a generated setup record, showing one Display, Rec or System
// page, with the skin of the built resource module. Used by the e2e screenshot tests and to review the pages
// by eye.
//
//   zr_setup_gallery PAGE [TAB]
//     PAGE: colour, covert, names, names-utf16, spot, status;
//           rec-option, rec-normal, rec-alarm, rec-motion, rec-schedule, rec-audio-alarm, rec-duration;
//           sys-basic, sys-account, sys-autodelete, sys-ptz, sys-ptzctl, sys-dst, sys-ntp, sys-smart, sys-etc
//     TAB (1 to 4): that tab of the page, pressed after it opens (rec-alarm 2: the Alarm page's Rate tab)
//
// The recorder it pretends to be logged in to reports camera types (the colour page's hue tab shows its fixed
// rows) and, for names-utf16, UTF-16 camera names. The page takes its skin from the resource module as the
// program's pages do, without the module made the current resource handle for the whole run. The frame lies
// at (10, 5), 618 x 546; the program ends when the frame closes.
#include "DisplayPages.h"
#include "RemoteSetupDlg.h"
#include "RemoteSetupSlots.h"
#include "SetupMenus.h"

#include "DvrConnection.h"
#include "RecorderRecords.h"
#include "mediahost.h"
#include "sim_setup_fixtures.h"
#include "sim_system.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kLeft = 10;
constexpr int kTop = 5;

std::string g_strPage = "colour";
int g_nTab = 0; // the tab pressed after the page opens, from 1; 0 leaves the page's first

class CSetupGalleryApp : public CWinApp
{
public:
    CSetupGalleryApp() : CWinApp("zr_setup_gallery"), m_conn(nullptr) {}

    BOOL InitInstance() override
    {
        m_main.m_hResDll = LoadLibrary("MrecRes");
        if (m_main.m_hResDll == nullptr)
            return FALSE;
        zrsim::SetupFixtureSpec spec;
        m_record = zrsim::MakeSetupFixture(spec);
        m_conn.m_hello.channel_num = 16;
        m_conn.m_bHello = 1;
        m_conn.m_bCamTypeOn = 1;
        for (int ch = 0; ch < 16; ++ch)
            m_conn.m_byCamType[ch] = BYTE(ch % 4);
        m_conn.m_bUnicodeNames = g_strPage == "names-utf16" ? 1 : 0;
        TakeSystemRecords();
        m_main.m_pConnection = &m_conn;

        m_pFrame = new CRemoteSetupDlg(&m_main, reinterpret_cast<SetupRecord*>(m_record.data()), 255, nullptr);
        if (!m_pFrame->Create(CRemoteSetupDlg::IDD, nullptr))
            return FALSE;
        m_pFrame->SetWindowPos(nullptr, kLeft, kTop, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        if (!OpenPage() || !PressTab())
            return FALSE;
        m_pFrame->ShowWindow(SW_SHOW);
        m_pMainWnd = m_pFrame;
        return TRUE;
    }

    int ExitInstance() override
    {
        m_main.m_pConnection = nullptr;
        if (m_main.m_hResDll)
            FreeLibrary(m_main.m_hResDll);
        return CWinApp::ExitInstance();
    }

private:
    // The system records the simulator's recorder sends after log-in: its languages and its PTZ and keyboard
    // protocols with their baud rates, so the Basic and PTZ pages show what they show against a recorder.
    void TakeSystemRecords()
    {
        const zrsim::SystemScript system;
        const std::vector<uint8_t> info = zrsim::BuildSysEtcInfo(system.languageNumbers, system.protocols);
        const std::vector<uint8_t> infoEx = zrsim::BuildSysEtcInfoEx(system.languageNames, system.protocols);
        std::memcpy(&m_conn.m_sysEtcInfo, info.data(), std::min(info.size(), sizeof(m_conn.m_sysEtcInfo)));
        std::memcpy(&m_conn.m_sysEtcInfoEx, infoEx.data(), std::min(infoEx.size(), sizeof(m_conn.m_sysEtcInfoEx)));
        NumberExtendedNames(m_conn.m_sysEtcInfoEx, m_conn.m_byExNameNo);
        m_conn.m_bSysEtcInfoEx = 1;
    }

    // The page's button of its menu, pressed as a user would; a Rec or System page after its menu's tab.
    // False for a name no page has.
    bool OpenPage()
    {
        enum Menu
        {
            DISPLAY,
            REC,
            SYSTEM
        };
        struct PageButton
        {
            const char* name;
            Menu menu;
            int nButton;
        };
        static const PageButton kPages[] = {
            {"colour", DISPLAY, 450},        {"covert", DISPLAY, 451},   {"names", DISPLAY, 452},
            {"names-utf16", DISPLAY, 452},   {"spot", DISPLAY, 454},     {"status", DISPLAY, 455},
            {"rec-option", REC, 450},        {"rec-normal", REC, 451},   {"rec-alarm", REC, 452},
            {"rec-motion", REC, 453},        {"rec-schedule", REC, 454}, {"rec-audio-alarm", REC, 455},
            {"rec-duration", REC, 456},      {"sys-basic", SYSTEM, 450}, {"sys-account", SYSTEM, 451},
            {"sys-autodelete", SYSTEM, 453}, {"sys-ptz", SYSTEM, 454},   {"sys-ptzctl", SYSTEM, 455},
            {"sys-dst", SYSTEM, 456},        {"sys-ntp", SYSTEM, 457},   {"sys-smart", SYSTEM, 458},
            {"sys-etc", SYSTEM, 459},
        };
        for (const PageButton& page : kPages)
        {
            if (g_strPage != page.name)
                continue;
            if (page.menu == REC)
                m_pFrame->OnRecTab();
            else if (page.menu == SYSTEM)
                m_pFrame->OnSystemTab();
            if (page.menu == REC)
                return Press(m_pFrame->m_pRecMenu, page.nButton);
            if (page.menu == SYSTEM)
                return Press(m_pFrame->m_pSystemMenu, page.nButton);
            return Press(m_pFrame->m_pDisplayMenu, page.nButton);
        }
        std::fprintf(stderr, "zr_setup_gallery: no page \"%s\"\n", g_strPage.c_str());
        return false;
    }

    // The tab asked for, pressed as a user would (the tabs are buttons 470 to 473 of every page with tabs).
    // False when a tab was asked for and the page has none there.
    bool PressTab()
    {
        if (g_nTab == 0)
            return true;
        CSetupPage* pPage = m_pFrame->CurrentPage();
        CWnd* pTab =
            pPage != nullptr && g_nTab >= 1 && g_nTab <= 4 ? pPage->GetDlgItem(469 + g_nTab) : nullptr;
        if (pTab == nullptr)
        {
            std::fprintf(stderr, "zr_setup_gallery: page \"%s\" has no tab %d\n", g_strPage.c_str(), g_nTab);
            return false;
        }
        pPage->SendMessage(WM_COMMAND, MAKEWPARAM(469 + g_nTab, BN_CLICKED), LPARAM(pTab->m_hWnd));
        return true;
    }

    static bool Press(CRemoteMenuDlg* pMenu, int nButton)
    {
        if (pMenu == nullptr || pMenu->Button(nButton) == nullptr)
            return false;
        pMenu->SendMessage(WM_COMMAND, MAKEWPARAM(nButton, BN_CLICKED),
                           LPARAM(pMenu->Button(nButton)->m_hWnd));
        return true;
    }

    CMainDlgMedia m_main;
    CDvrConnection m_conn;
    std::vector<uint8_t> m_record;
    CRemoteSetupDlg* m_pFrame = nullptr;
};

CSetupGalleryApp theApp;
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1)
        g_strPage = argv[1];
    if (argc > 2)
        g_nTab = std::atoi(argv[2]);
    return AfxWinMain(argc, argv);
}
