// The real main window (its template, skin module and video window) in a private test folder on a desktop
// of two monitors, with notices recorded instead of shown and, on demand, a connection to the recorder
// simulator with live view running.
#pragma once

#include "MainDlgTestParts.h"
#include "monitor_table.h"
#include "test_support.h"

#include "DvrConnection.h"
#include "LocalSearchDlg.h"
#include "recorder_sim.h"
#include "videoviewdlg.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

class RealMainWindowTest : public AppTestFolder
{
protected:
    void SetUp() override
    {
        AppTestFolder::SetUp();
        ASSERT_NO_FATAL_FAILURE(UseBuiltProgramFiles(m_root, &m_bin));
        // A primary monitor with a panel at the bottom, and a second monitor to its right.
        m_screen.emplace(std::vector<zr::MonitorRec>{{{0, 0, 1280, 1024}, {0, 0, 1280, 994}},
                                                     {{1280, 0, 3200, 1080}, {1280, 30, 3200, 1080}}});
    }

    void TearDown() override
    {
        if (m_main)
        {
            m_main->Disconnect();
            m_main->DestroyWindow();
            m_main.reset();
        }
        if (m_sim)
            m_sim->Stop();
        m_screen.reset();
        zr::SetDialogTemplateFolder("");
        AppTestFolder::TearDown();
    }

    // The main window (pMain: a test's own kind of it, which the fixture then owns).
    void Start(RecordingMainDlg* pMain = nullptr)
    {
        m_main.reset(pMain != nullptr ? pMain : new RecordingMainDlg());
        ASSERT_TRUE(m_main->Create(IDD_MAIN_DIALOG, nullptr));
        ASSERT_NE(m_main->m_pVideoWnd, nullptr);
    }

    // The simulator (configured by m_config) and a connection made as the Connect button makes it; waits
    // until live view runs with every channel streamed.
    CDvrConnection* ConnectLive()
    {
        m_config.port = 0;
        m_sim = std::make_unique<zrsim::RecorderSim>(m_config);
        if (!m_sim->Start())
        {
            ADD_FAILURE() << m_sim->error();
            return nullptr;
        }
        CDvrConnection* pConn =
            NewTestConnection(m_main.get(), m_sim->port(), m_config.user, m_config.password);
        pConn->StartConnect();
        const WORD wAll = WORD((1u << m_config.channels) - 1);
        EXPECT_TRUE(zrtest::PumpUntil(
            [&] { return pConn->m_bLiveOn == 1 && m_main->m_pVideoWnd->m_wLiveMask == wAll; },
            std::chrono::seconds(20)));
        return pConn;
    }

    // The simulator as a four-channel recorder of small pictures at 5 frames a second whose recording is
    // [tStart, tEnd] on every channel.
    void RecordFourChannels(uint32_t tStart, uint32_t tEnd)
    {
        m_config.channels = 4;
        m_config.video.width = 352;
        m_config.video.height = 240;
        m_config.video.fps = 5;
        ASSERT_TRUE(zrsim::RecordOnly(m_config, tStart, tEnd, 0x000F));
    }

    // A click of a main-window button through the message map.
    void Click(int nId) { m_main->SendMessage(WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED), 0); }

    // LSearch as a user presses it, and from the frame that opens a play of the local set pszName from second
    // tStart, as the frame's views ask for it; the frame then closes. pMain runs the step from the frame's loop.
    template <UINT nStepMessage>
    void PlayLocalSet(ModalStepMainDlg<nStepMessage>* pMain, const char* pszName, DWORD tStart)
    {
        pMain->whileOpen = [pMain, pszName, tStart]
        {
            CLocalSearchDlg* pFrame = pMain->m_pLocalSearchDlg;
            ASSERT_NE(pFrame, nullptr);
            LocalPlayRequest request{};
            std::snprintf(request.m_szName, sizeof request.m_szName, "%s", pszName);
            request.m_tStart = tStart;
            pFrame->SendMessage(WM_LOCAL_PLAY, reinterpret_cast<WPARAM>(&request), 0);
            pFrame->PostMessage(WM_CLOSE, 0, 0);
        };
        pMain->PostMessage(nStepMessage, 0, 0);
        Click(363);
        pMain->whileOpen = nullptr;
    }

    static std::string Text(const RECT& rc)
    {
        return std::to_string(rc.left) + "," + std::to_string(rc.top) + "," + std::to_string(rc.right) + "," +
               std::to_string(rc.bottom);
    }

    static RECT WindowRectOf(CWnd* pWnd)
    {
        CRect rc;
        pWnd->GetWindowRect(&rc);
        return rc;
    }

    std::string m_bin;
    std::optional<zrtest::MonitorTable> m_screen; // its Monitors() change as the desktop changes
    zrsim::SimConfig m_config;
    std::unique_ptr<zrsim::RecorderSim> m_sim;
    std::unique_ptr<RecordingMainDlg> m_main;
};
