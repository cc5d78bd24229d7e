// A remote search frame over a logged-in connection to the recorder simulator with a catalogue the test
// chooses, for the tests of the calendars and the day views: the notices the views post to the main window
// are kept, the PC's clock is the test's, and controls are clicked with mouse messages.
#pragma once

#include "test_support.h"

#include "RemoteSearchDlg.h"
#include "SearchMenus.h"

#include "AppMessages.h"
#include "DvrConnection.h"
#include "TimeText.h"
#include "mediahost.h"
#include "recorder_sim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace zr
{
void SetDialogTemplateFolder(const std::string& folder);
} // namespace zr

namespace scaltest
{

using namespace std::chrono_literals;
using zrtest::PumpUntil;

inline time_t g_now = 0;
inline time_t TestNow()
{
    return g_now;
}

class ViewTestMain : public CMainDlgMedia
{
public:
    CWnd wnd;
    std::vector<std::pair<UINT, LPARAM>> posted; // message and lParam of what the views posted
    CWnd* GetMainWindow() override { return &wnd; }
    BOOL PostMainMessage(UINT nMessage, WPARAM, LPARAM lParam) override
    {
        posted.emplace_back(nMessage, lParam);
        return TRUE;
    }
    int Notices(LPARAM lParam) const
    {
        int n = 0;
        for (const auto& p : posted)
            n += p.first == WM_SHOW_NOTICE && p.second == lParam ? 1 : 0;
        return n;
    }
};

class SearchViewTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    ViewTestMain main;
    CDvrConnection* conn = nullptr;
    std::unique_ptr<CRemoteSearchDlg> frame;

    void SetUp() override
    {
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
        config.port = 0;
        config.channels = 4;
        config.encodeVideo = false;
        config.demoCatalog = false;
        SetClock(2026, 6, 15);
        ASSERT_TRUE(main.wnd.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    }
    void TearDown() override
    {
        EndConnection();
        main.wnd.DestroyWindow();
        zr::SetDialogTemplateFolder("");
        zr::SetAppClockForTesting(nullptr);
    }

    // The program's resource module beside the tests' binaries: the skin pictures and strings of the views.
    void LoadResourceModule()
    {
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        main.m_hResDll = zr::LoadResourceModuleFromPath((std::string(pszBin) + "/MrecRes.res").c_str());
        ASSERT_NE(main.m_hResDll, nullptr);
    }
    // The PC's clock at noon of a date (month 1-12).
    void SetClock(int nYear, int nMonth, int nDay)
    {
        g_now = (time_t)zrsim::CatalogDayStart(nYear, nMonth, nDay) + 12 * 3600;
        zr::SetAppClockForTesting(&TestNow);
    }
    // A recording of the catalogue: start and end as (day start + seconds), channels, kind bits.
    void Record(uint32_t start, uint32_t end, uint16_t channels = 0x1, uint8_t kinds = 0x1)
    {
        zrsim::CatalogSegment s;
        s.start = start;
        s.end = end;
        s.channels = channels;
        s.kindBits = kinds;
        ASSERT_TRUE(config.catalog.Add(s));
    }

    void Connect()
    {
        config.hello.productMajor = 2;
        config.hello.productMinor = 0;
        config.script.rights[RIGHT_ROW_SEARCH] = 1;
        config.script.rights[RIGHT_ROW_BACKUP] = 1;
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
        conn = new CDvrConnection(&main.wnd, nullptr);
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
        ASSERT_TRUE(PumpUntil([&] { return conn->m_bHello == 1; }));
        main.m_pConnection = conn;
        zr::CsLock lock(&conn->m_csRecords);
        conn->m_byRights[RIGHT_ROW_SEARCH][conn->m_nAccountIdx] = 1;
        conn->m_byRights[RIGHT_ROW_BACKUP][conn->m_nAccountIdx] = 1;
    }
    void OpenFrame()
    {
        frame = std::make_unique<CRemoteSearchDlg>(&main, conn ? SOCKET(conn->m_hSocket) : INVALID_SOCKET, 255);
        if (conn)
            conn->SetSearchDlg(frame.get());
        ASSERT_TRUE(frame->Create(IDD_REMOTE_SEARCH, nullptr));
    }
    void CloseFrame()
    {
        frame->DestroyWindow();
        if (conn)
            conn->SetSearchDlg(nullptr);
        frame.reset();
    }
    // The frame closed, the connection ended and the simulator stopped (what there is of them): a case of a
    // table connects afresh after it.
    void EndConnection()
    {
        if (frame)
            CloseFrame();
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
            conn = nullptr;
            main.m_pConnection = nullptr;
        }
        if (sim)
        {
            sim->Stop();
            sim.reset();
        }
    }
    int Requests(WORD command) { return (int)sim->RequestsOf(command).size(); }

    // A press and release of the left button at the centre of a control.
    static void Click(CWnd& control) { zrtest::ClickCentre(control); }
};

} // namespace scaltest
