// Shared by the local player's tests and benchmark: file sets made by a real download from the recorder
// simulator, and a main window that hands the player's posts to the video window and records what it was
// asked to show, with the frames the player delivered.
#pragma once

#include "local_test_util.h"

#include "DvrConnection.h"
#include "LocalPlayer.h"
#include "PlayList.h"
#include "TransferThread.h"
#include "channel_code.h"
#include "recorder_sim.h"
#include "test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>

namespace localtest
{

// Downloads [start, end] of the simulator's catalogue into the root's Download folder as set `name`
// through a real connection (the writer tuned by `tune`). FALSE when it did not end.
inline bool DownloadFromSimulator(const zrsim::SimConfig& config, const std::string& root, uint32_t start,
                                  uint32_t end, const char* name, DWORD dwVideoLimit = SET_VIDEO_LIMIT)
{
    RecordingMain main;
    main.m_strLocation = root.c_str();
    main.m_bDownloadDirOk = 1;
    zrsim::RecorderSim sim(config);
    if (!sim.Start())
        return false;
    auto* conn = new CDvrConnection(nullptr, nullptr);
    strcpy(conn->m_szHost, "127.0.0.1");
    conn->m_nPort = sim.port();
    strcpy(conn->m_szUserID, config.user.c_str());
    strcpy(conn->m_szPassword, config.password.c_str());
    conn->StartConnect();
    bool ok = zrtest::PumpUntil([&] { return conn->m_bHelloAccepted != 0; }, std::chrono::seconds(30));
    if (ok)
    {
        TransferLimits limits;
        limits.dwVideoLimit = dwVideoLimit;
        auto* writer = new CTransferThread(&main, 0, 0, 0, name, limits);
        ok = conn->SetTransfer(writer) != FALSE;
        conn->m_nTransFill = 0;
        conn->m_bTransOn = 1;
        SegmentRecord rec{};
        StoreBE32(rec.m_byChannelMask, 0xFFFF);
        rec.m_byKinds[0] = 0x3F;
        StoreBE32(rec.m_byStart, start);
        StoreBE32(rec.m_byEnd, end);
        PacketHeader h = MakePacketHeader(TRANS_DATA_REQ, sizeof(rec));
        SendPacket(conn->m_hSocket, &h, &rec, sizeof(rec));
        ok = ok && zrtest::PumpUntil([&] { return main.Count(WM_TRANS_END) > 0 && conn->m_bTransOn == 0; },
                                     std::chrono::seconds(120));
    }
    conn->DestroyWindow();
    delete conn;
    sim.Stop();
    return ok;
}

// The simulator as the player tests want it: four channels of real H.264 whose key frames fall on the
// recording's seconds.
inline zrsim::SimConfig PlayerSimConfig(int fps, int width = 352, int height = 240)
{
    zrsim::SimConfig config;
    config.port = 0;
    config.channels = 4;
    config.encodeVideo = true;
    config.video.width = width;
    config.video.height = height;
    config.video.fps = fps;
    config.video.loopSeconds = 2;
    config.video.texture = false;
    config.catalog.fps = fps;
    return config;
}

// One set to download: the span [tFirst, tLast] of the catalogue, stored as set pszName.
struct SetSpan
{
    uint32_t tFirst, tLast;
    const char* pszName;
};

// Sets downloaded from a simulator with the catalogue given, at nFps, all into one temporary root. A test
// program keeps one in a function-local static, so the first test that asks pays for the downloads. ok: every
// download ended (the downloads stop at the first that does not).
class DownloadedSets
{
public:
    DownloadedSets(int nFps, std::initializer_list<zrsim::CatalogSegment> segments,
                   std::initializer_list<SetSpan> sets)
    {
        zrsim::SimConfig config = PlayerSimConfig(nFps);
        for (const zrsim::CatalogSegment& segment : segments)
            config.catalog.Add(segment);
        ok = true;
        for (const SetSpan& set : sets)
            ok = ok && DownloadFromSimulator(config, root.root(), set.tFirst, set.tLast, set.pszName);
    }

    TempRoot root;
    bool ok = false;
};

// One frame the player handed on.
struct Delivered
{
    int channel;
    DWORD sec;
    DWORD usec;
    bool key;
    LONG generation;
    ULONGLONG tick;  // when it was handed on (on the rig's pacing clock when it has one)
    bool decodeOnly; // decoded without being shown
    LONGLONG Ms() const { return (LONGLONG)sec * 1000 + usec / 1000; }
};

// A pacing clock that moves only while the player waits on it, and only once the test lets it run, up to a
// limit: such a wait takes no real time, so the time on this clock at which each picture is handed on is what
// the pacing asked for, however busy the machine is. Held, or at its limit, a wait is a short real one that
// the player's wake event ends, so the player still notices mode changes, seeks and its stop.
class StepClock : public CPlayClock
{
public:
    ULONGLONG Now() override { return m_now; }
    void Wait(HANDLE hWake, DWORD nMs) override
    {
        const DWORD now = m_now, limit = m_limit;
        if (m_running && now < limit)
        {
            m_now = std::min(now + nMs, limit);
            return;
        }
        WaitForSingleObject(hWake, 10);
    }
    // Lets the clock run for nMs more.
    void Run(DWORD nMs)
    {
        m_limit = m_now + nMs;
        m_running = true;
    }
    bool AtLimit() const { return m_running && m_now >= m_limit; }

private:
    std::atomic<DWORD> m_now{1000};
    std::atomic<DWORD> m_limit{0};
    std::atomic<bool> m_running{false};
};

// The pictures the decoders drew, in order (the main window's picture observer).
class DrawnPictures : public CPictureObserver
{
public:
    void OnPictureDrawn(UINT nChannel, const FrameInfo& info) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_drawn.push_back({(int)nChannel, info.m_dwSec, info.m_dwUsec, info.m_byFrameType == 0,
                           info.m_nLiveGeneration, 0, false});
    }
    // The first picture of a generation drawn on a channel (sec 0 when none yet).
    Delivered First(int nChannel, LONG nGeneration)
    {
        std::lock_guard<std::mutex> g(m_lock);
        for (const Delivered& d : m_drawn)
            if (d.channel == nChannel && d.generation == nGeneration)
                return d;
        return Delivered{nChannel, 0, 0, false, nGeneration, 0, false};
    }
    std::vector<Delivered> All()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_drawn;
    }

private:
    std::mutex m_lock;
    std::vector<Delivered> m_drawn;
};

// The main window of the player tests: it carries the player's posts out on this (the UI) thread, answers
// the decoders' questions about local play, and records the controls it was asked to set.
class PlayerMain : public CWnd, public CMainDlgMedia, public CLocalPlayerOwner
{
public:
    std::atomic<int> m_nSliderRange{-1};
    std::atomic<int> m_nSliderPos{-1};
    std::atomic<int> m_nButtons{-1};
    std::atomic<int> m_nLayoutFirst{0};
    std::atomic<int> m_nLayoutReset{0};
    std::atomic<int> m_nSubToolbarLayouts{0};
    std::atomic<LONG> m_tClock{-1};      // the last time handed to the clocks
    std::atomic<LONG> m_tFirstClock{-1}; // the first one
    std::vector<DWORD> m_logCodes;

    bool CreateHidden()
    {
        return CreateEx(0, nullptr, "player test", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr) != FALSE;
    }
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        return GetSafeHwnd() ? ::PostMessage(GetSafeHwnd(), nMessage, wParam, lParam) : FALSE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_LOCAL_PLAYER_UI)
        {
            const UINT action = (UINT)(wParam & 0xFF);
            if ((wParam >> 8) == m_nPlayerSerial.load())
            {
                m_nLayoutFirst += action == LPUI_LAYOUT_FIRST;
                m_nLayoutReset += action == LPUI_LAYOUT_RESET;
            }
            HandleLocalPlayerUi(this, m_pVideoWnd, wParam, lParam);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    LONG GetPlayClockTime(int nViewMode) override
    {
        return nViewMode == VIEW_LOCAL_PLAY && m_pLocalPlayer ? m_pLocalPlayer->GetShownTime() : 0;
    }
    BOOL IsNormalForwardPlay(int nViewMode) override
    {
        return nViewMode == VIEW_LOCAL_PLAY && m_pLocalPlayer && m_pLocalPlayer->IsNormalForwardPlay();
    }
    BOOL HasLocalPlayer() override { return m_pLocalPlayer != nullptr; }
    BOOL GetLocalPlayAudioMask(DWORD* pdwMask) override
    {
        return m_pLocalPlayer != nullptr && m_pLocalPlayer->GetListAudioMask(pdwMask);
    }
    void WriteClientLog(DWORD, DWORD nClass, DWORD nCode, DWORD, const char*, const char*) override
    {
        std::lock_guard<std::mutex> g(m_logLock);
        m_logCodes.push_back(nClass << 8 | nCode);
    }
    std::vector<DWORD> LogCodes()
    {
        std::lock_guard<std::mutex> g(m_logLock);
        return m_logCodes;
    }

    // CLocalPlayerOwner.
    void SetPlayButtonStates(int nCode) override { m_nButtons = nCode; }
    void SetSliderRange(int nMax) override { m_nSliderRange = nMax; }
    void SetSliderPos(int nPos) override { m_nSliderPos = nPos; }
    void LayoutSubToolbar() override { ++m_nSubToolbarLayouts; }
    void SetClockTime(LONG tTime) override
    {
        LONG tNone = -1;
        m_tFirstClock.compare_exchange_strong(tNone, tTime);
        m_tClock = tTime;
    }

private:
    std::mutex m_logLock;
};

// A player over a video window and a play list, with the frames it delivers recorded.
class PlayerRig
{
public:
    PlayerMain main;
    CVideoViewDlg* video = nullptr;
    CLocalPlayer* player = nullptr;
    CPlayClock* paceClock = nullptr; // the players' pacing clock (null: the tick count)

    PlayerRig()
    {
        main.CreateHidden();
        LoadCodecModules(&main);
        video = new CVideoViewDlg(&main);
        video->SetDrawMode(0); // bottom-up BGR pictures
        main.m_pVideoWnd = video;
    }
    ~PlayerRig()
    {
        Stop();
        main.m_pVideoWnd = nullptr;
        video->FreePlayList();
        delete video;
        FreeCodecModules(&main);
        main.DestroyWindow();
    }
    // Builds the list of the folder for a request; FALSE when there is nothing to play.
    bool Build(const std::string& folder, const char* name, DWORD t)
    {
        LocalPlayRequest r{};
        strncpy(r.m_szName, name, sizeof(r.m_szName) - 1);
        r.m_tStart = t;
        video->FreePlayList();
        return CPlayListBuilder(video).Build(folder, r) != nullptr;
    }
    // What the local search frame does: the player, Start, then normal play.
    bool Start(bool bFreeRun = false)
    {
        player = new CLocalPlayer(&main, &main);
        player->m_bFreeRun = bFreeRun;
        player->m_pPaceClock = paceClock;
        player->m_onDeliver = [this](const FrameInfo& info)
        {
            const ULONGLONG tick = paceClock ? paceClock->Now() : GetTickCount64();
            std::lock_guard<std::mutex> g(m_lock);
            m_delivered.push_back({info.m_byChannel, info.m_dwSec, info.m_dwUsec, info.m_byFrameType == 0,
                                   info.m_nLiveGeneration, tick, info.m_byDecodeOnly != 0});
        };
        main.m_pLocalPlayer = player;
        if (!player->Start())
            return false;
        player->SetPlayMode(LPLAY_PLAY);
        return true;
    }
    // The main window's stop sequence.
    void Stop()
    {
        if (player == nullptr)
            return;
        player->DestroyWindow();
        player->StopPlayback(FALSE);
        delete player;
        player = nullptr;
        main.m_pLocalPlayer = nullptr;
    }
    std::vector<Delivered> Delivered_(size_t from = 0)
    {
        std::lock_guard<std::mutex> g(m_lock);
        return std::vector<Delivered>(m_delivered.begin() + (ptrdiff_t)std::min(from, m_delivered.size()),
                                      m_delivered.end());
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_delivered.size();
    }
    bool WaitCount(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return zrtest::PumpUntil([&] { return Count() >= n; }, timeout);
    }
    // Pumps the UI for a while (the player runs meanwhile).
    void Run(std::chrono::milliseconds ms)
    {
        const auto end = std::chrono::steady_clock::now() + ms;
        zrtest::PumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, ms + std::chrono::seconds(1));
    }
    // The channel number the decoded picture of a channel shows (1..16), -1 when none can be read.
    int PictureChannel(UINT ch)
    {
        CDecodeThread* d = player ? player->m_pDecoder[ch] : nullptr;
        if (d == nullptr)
            return -1;
        EnterCriticalSection(&video->m_csSlot[ch]);
        EnterCriticalSection(&d->m_csPicture);
        const int w = (int)video->m_nPicWidth[ch], h = (int)video->m_nPicHeight[ch];
        const BYTE* buf = video->GetFrameBuffer(ch);
        int value = -1;
        if (buf != nullptr && video->GetFrameBufferSize(ch) >= (size_t)w * h * 3)
            value = zrsim::ReadChannelCodeBgr24(buf, w, h, w * 3, true);
        LeaveCriticalSection(&d->m_csPicture);
        LeaveCriticalSection(&video->m_csSlot[ch]);
        return value;
    }

private:
    std::mutex m_lock;
    std::vector<Delivered> m_delivered;
};

} // namespace localtest
