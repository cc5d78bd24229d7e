// A connection to the recorder simulator with the main window's part recorded, for the tests of the
// recorder's records, the account rights and the control requests: the messages the link posts to the main
// window and to the windows that hang on the link, the button looks and the setup record it hands over.
#pragma once

#include "test_support.h"
#include "AppMessages.h"
#include "AppState.h"
#include "DvrConnection.h"
#include "LinkMediaSink.h"
#include "recorder_sim.h"
#include "sim_records.h"

#include "afxwnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace recpeer
{
using namespace std::chrono_literals;
using zrtest::PumpUntil;

struct Posted
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that keeps every message posted to it (the main window, a frame, a page, the firmware dialog).
class RecordingWnd : public CWnd
{
public:
    std::vector<Posted> posted;

    bool CreateHidden(const char* pszName = "peer")
    {
        return CreateEx(0, nullptr, pszName, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    int Count(UINT message, LPARAM lParam = -1) const
    {
        return (int)std::count_if(posted.begin(), posted.end(), [&](const Posted& p)
                                  { return p.message == message && (lParam == -1 || p.lParam == lParam); });
    }
    int CountWith(UINT message, WPARAM wParam) const
    {
        return (int)std::count_if(posted.begin(), posted.end(),
                                  [&](const Posted& p) { return p.message == message && p.wParam == wParam; });
    }
    std::vector<LPARAM> Notices() const
    {
        std::vector<LPARAM> out;
        for (const Posted& p : posted)
            if (p.message == WM_SHOW_NOTICE)
                out.push_back(p.lParam);
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if ((message >= ZR_OWN_MESSAGE(0) && message <= ZR_OWN_MESSAGE(100)) || message == WM_CLOSE)
        {
            posted.push_back({message, wParam, lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The main window as the link sees it: its messages recorded, its application state there.
class PeerMainWnd : public RecordingWnd, public CAppState
{
public:
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
};

// The main window's buttons and state as the link reports them (from the receive thread).
class PeerOwner : public CLinkOwner
{
public:
    std::mutex lock;
    std::vector<BYTE> setupRecord;
    std::atomic<int> setupStores{0};
    std::atomic<int> recordButton{-1};
    std::array<BYTE, 4> relays{{0xEE, 0xEE, 0xEE, 0xEE}};
    std::atomic<int> relayReports{0};
    std::atomic<bool> waveOut{true};
    std::atomic<int> ptzWithdrawals{0};
    std::atomic<int> ptzAnswer{-1};
    std::atomic<int> ptzPresetButtons{-1};
    std::atomic<int> passwordPromptCloses{0};
    std::atomic<bool> localPlayer{true}; // no live view at log-in unless a test wants it
    std::atomic<int> loggedIn{0};

    void StoreSetupRecord(const BYTE* p, DWORD n) override
    {
        std::lock_guard<std::mutex> g(lock);
        setupRecord.assign(p, p + n);
        ++setupStores;
    }
    std::vector<BYTE> SetupRecord()
    {
        std::lock_guard<std::mutex> g(lock);
        return setupRecord;
    }
    void SetRecordButton(int n) override { recordButton = n; }
    void SetRelayButtons(const BYTE* p) override
    {
        std::lock_guard<std::mutex> g(lock);
        std::copy(p, p + 4, relays.begin());
        ++relayReports;
    }
    std::array<BYTE, 4> Relays()
    {
        std::lock_guard<std::mutex> g(lock);
        return relays;
    }
    BOOL HasWaveOut() override { return waveOut ? TRUE : FALSE; }
    void WithdrawPtzPanel() override { ++ptzWithdrawals; }
    void SetPtzPanelAnswer(bool bAccepted) override { ptzAnswer = bAccepted ? 1 : 0; }
    void SetPtzPresetButtons(int n) override { ptzPresetButtons = n; }
    void ClosePasswordPrompt() override { ++passwordPromptCloses; }
    bool IsLocalPlayerRunning() override { return localPlayer; }
    void ShowMikeButton(bool) override { ++loggedIn; }
};

// The video side as the link drives it: hidden channels, the live mask, resets and repaints (from the
// receive thread).
class PeerMediaSink : public CLinkMediaSink
{
public:
    std::mutex lock;
    WORD wHidden = 0;
    WORD wLive = 0xFFFF;
    int resets = 0;
    int repaints = 0;

    void SetChannelHidden(UINT nChannel, BYTE bHidden) override
    {
        std::lock_guard<std::mutex> g(lock);
        if (nChannel < 16)
            wHidden = bHidden ? WORD(wHidden | (1u << nChannel)) : WORD(wHidden & ~(1u << nChannel));
    }
    WORD GetHiddenChannels() override
    {
        std::lock_guard<std::mutex> g(lock);
        return wHidden;
    }
    void SetLiveChannels(WORD w) override
    {
        std::lock_guard<std::mutex> g(lock);
        wLive = w;
    }
    void ResetLiveChannels() override
    {
        std::lock_guard<std::mutex> g(lock);
        wLive = 0;
        ++resets;
    }
    void RepaintVideo() override
    {
        std::lock_guard<std::mutex> g(lock);
        ++repaints;
    }
    bool IsHidden(int ch)
    {
        std::lock_guard<std::mutex> g(lock);
        return (wHidden >> ch) & 1;
    }
    void Hide(int ch) { SetChannelHidden(UINT(ch), 1); }
    WORD Live()
    {
        std::lock_guard<std::mutex> g(lock);
        return wLive;
    }
    void SetLive(WORD w) { SetLiveChannels(w); }
    int Resets()
    {
        std::lock_guard<std::mutex> g(lock);
        return resets;
    }
    int Repaints()
    {
        std::lock_guard<std::mutex> g(lock);
        return repaints;
    }
};

// The simulator, the main window, the video side and one connection to them.
class PeerTest : public ::testing::Test
{
protected:
    zrsim::SimConfig config;
    std::unique_ptr<zrsim::RecorderSim> sim;
    PeerMainWnd wnd;
    PeerOwner owner;
    PeerMediaSink media;
    CDvrConnection* conn = nullptr;
    int alarms = 0;

    void SetUp() override
    {
        config.port = 0;
        config.channels = 16;
        config.encodeVideo = false;
        config.user = "admin";
        config.password = "1234";
        ASSERT_TRUE(wnd.CreateHidden("main"));
        wnd.m_bDownloadDirOk = 1;
    }

    void TearDown() override
    {
        Disconnect();
        if (sim)
            sim->Stop();
        wnd.DestroyWindow();
    }

    void StartSim()
    {
        sim = std::make_unique<zrsim::RecorderSim>(config);
        ASSERT_TRUE(sim->Start()) << sim->error();
    }

    void Connect()
    {
        conn = new CDvrConnection(&wnd, &owner);
        conn->m_pMediaSink = &media;
        strcpy(conn->m_szHost, "127.0.0.1");
        conn->m_nPort = sim->port();
        strcpy(conn->m_szUserID, "Admin");
        strcpy(conn->m_szPassword, "1234");
        conn->StartConnect();
    }

    void Disconnect()
    {
        if (conn)
        {
            conn->DestroyWindow();
            delete conn;
            conn = nullptr;
        }
    }

    // The simulator started, logged in, and every record that follows the log-in handled.
    void StartLoggedIn()
    {
        owner.loggedIn = 0;
        StartSim();
        Connect();
        ASSERT_TRUE(PumpUntil([&] { return owner.loggedIn > 0; }));
        ASSERT_TRUE(Sync());
    }

    // Everything the recorder sent before has been handled: an alarm notice after it has reached the main
    // window.
    bool Sync()
    {
        const int before = wnd.Count(WM_RAISE_ON_ALARM);
        if (!sim->SendAlarm())
            return false;
        return PumpUntil([&] { return wnd.Count(WM_RAISE_ON_ALARM) > before; });
    }

    void PumpFor(std::chrono::milliseconds time)
    {
        PumpUntil([] { return false; }, time);
    }
};

} // namespace recpeer
