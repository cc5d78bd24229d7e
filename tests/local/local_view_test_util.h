// Shared by the tests of the local search frame's views: the main window that the frame and the player talk
// to (remembered play, notices, stop sequence), a frame opened without its modal loop over a storage root,
// index files written byte for byte, and file sets downloaded from the recorder simulator.
#pragma once

#include "LocalSearchDlg.h"
#include "LocalSearchMenus.h"
#include "LocalViews.h"

#include "player_test_util.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zr
{
void SetDialogTemplateFolder(const std::string& folder);
} // namespace zr

namespace localtest
{

// The main window of the frame: the player's side (PlayerMain), the remembered play, the notices.
class ViewMain : public PlayerMain, public CLocalSearchOwner
{
public:
    LocalPlayResume resume{};
    std::vector<LPARAM> notices;
    int stops = 0;

    ~ViewMain() override { ClearLocalPlayResume(resume); }
    LocalPlayResume* GetLocalPlayResume() override { return &resume; }
    void ForgetLocalPlayResume() override { ClearLocalPlayResume(resume); }
    CLocalPlayerOwner* GetLocalPlayerOwner() override { return this; }
    void StopLocalPlayer(BOOL bKeepToolbar) override
    {
        ++stops;
        if (CLocalPlayer* p = m_pLocalPlayer)
        {
            p->DestroyWindow();
            p->StopPlayback(bKeepToolbar);
            m_pLocalPlayer = nullptr;
            delete p;
            m_pVideoWnd->FreePlayList();
        }
    }
    // Notices are recorded as they are posted; the player's posts go to the window.
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        if (nMessage == WM_SHOW_NOTICE)
        {
            notices.push_back(lParam);
            return TRUE;
        }
        return PlayerMain::PostMainMessage(nMessage, wParam, lParam);
    }
};

// A frame over a storage root, with the video window and codecs of a real player.
class LocalViewTest : public ::testing::Test
{
protected:
    ViewMain main;
    CVideoViewDlg* video = nullptr;
    std::unique_ptr<CLocalSearchDlg> frame;

    void SetUpRoot(const std::string& root)
    {
        const char* pszBin = std::getenv("ZR_BIN_DIR");
        ASSERT_NE(pszBin, nullptr);
        zr::SetDialogTemplateFolder(std::string(pszBin) + "/dialogs");
        ASSERT_TRUE(main.CreateHidden());
        LoadCodecModules(&main);
        video = new CVideoViewDlg(&main);
        main.m_pVideoWnd = video;
        main.m_strLocation = root.c_str();
        main.m_bDownloadDirOk = 1;
        // Typed times become recorder times as the main window makes them.
        ComputeUtcOffset(time(nullptr), &main.m_nUtcOffsetHour, &main.m_nUtcOffsetMin, &main.m_nUtcOffsetSec);
    }
    void TearDown() override
    {
        if (frame)
            CloseFrame();
        main.StopLocalPlayer(FALSE);
        main.m_pVideoWnd = nullptr;
        if (video != nullptr)
        {
            video->FreePlayList();
            delete video;
        }
        FreeCodecModules(&main);
        main.DestroyWindow();
        zr::SetDialogTemplateFolder("");
        zr::SetAppClockForTesting(nullptr);
    }
    // Opens the frame the way the main window does, without its modal loop.
    void OpenFrame()
    {
        frame = std::make_unique<CLocalSearchDlg>(&main, 255, &main);
        ASSERT_TRUE(frame->Create(IDD_LOCAL_SEARCH, nullptr));
    }
    void CloseFrame()
    {
        frame->DestroyWindow();
        frame.reset();
    }
    bool WaitPlaying(DWORD tAtLeast)
    {
        return zrtest::PumpUntil(
            [&]
            {
                CLocalPlayer* p = main.m_pLocalPlayer;
                return p != nullptr && p->GetShownTime() >= (LONG)tAtLeast;
            },
            std::chrono::seconds(20));
    }
    // Until the local player shows a time from t0 to t1 (at most 20 s).
    bool WaitShownBetween(DWORD t0, DWORD t1)
    {
        return zrtest::PumpUntil(
            [&]
            {
                CLocalPlayer* p = main.m_pLocalPlayer;
                const LONG t = p != nullptr ? p->GetShownTime() : 0;
                return t >= (LONG)t0 && t <= (LONG)t1;
            },
            std::chrono::seconds(20));
    }
};

// An index file as a downloaded set has it: header, summary, then the given slots.
struct SlotSpec
{
    uint32_t start;
    uint32_t end;
    uint8_t kind = 0;
    uint32_t channels = 0x1;
    uint32_t recFlags = 0;
};

inline IdxSegmentSlot MakeSlot(const SlotSpec& s)
{
    IdxSegmentSlot slot{};
    std::memcpy(slot.m_szTag, FILE_SET_TAG, sizeof(FILE_SET_TAG) - 1);
    slot.m_dwMagic = IDX_SEGMENT_MAGIC;
    slot.m_tStart = s.start;
    slot.m_tEnd = s.end;
    slot.m_dwVideoMask = s.channels;
    slot.m_dwChannelMask = s.channels;
    slot.m_byKind = s.kind;
    slot.m_dwRecFlags = s.recFlags;
    return slot;
}

// nSegments: the count the summary claims (-1: the number of slots given).
inline std::vector<BYTE> IndexBytes(const std::vector<SlotSpec>& slots, long nSegments = -1,
                                    const char* pszTag = FILE_SET_TAG)
{
    std::vector<BYTE> bytes(IDX_ENTRY_OFFSET, 0);
    std::memcpy(bytes.data(), pszTag, std::strlen(pszTag));
    const DWORD magic = FILE_HEADER_MAGIC;
    std::memcpy(bytes.data() + 16, &magic, 4);
    IdxSummary summary{};
    std::memcpy(summary.m_szTag, FILE_SET_TAG, sizeof(FILE_SET_TAG) - 1);
    summary.m_dwMagic = IDX_SUMMARY_MAGIC;
    summary.m_nSegments = nSegments < 0 ? (DWORD)slots.size() : (DWORD)nSegments;
    summary.m_tFirst = ~0u;
    for (size_t k = 0; k < slots.size() && k < IDX_SLOT_COUNT; ++k)
    {
        const IdxSegmentSlot slot = MakeSlot(slots[k]);
        std::memcpy(bytes.data() + IDX_SLOT_OFFSET + k * IDX_SLOT_SIZE, &slot, sizeof(slot));
        summary.m_tFirst = std::min(summary.m_tFirst, slots[k].start);
        summary.m_tLast = std::max(summary.m_tLast, slots[k].end);
    }
    if (slots.empty())
        summary.m_tFirst = 0;
    std::memcpy(bytes.data() + IDX_SUMMARY_OFFSET, &summary, sizeof(summary));
    return bytes;
}

// A recorder time from its calendar fields (month and day from 1).
inline uint32_t At(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0)
{
    return zrsim::CatalogDayStart(y, m, d) + (uint32_t)(hh * 3600 + mm * 60 + ss);
}

inline void WriteIndex(const std::string& path, const std::vector<BYTE>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

} // namespace localtest
