// The local player's frame reader over a damaged file set: forward, backward and single-picture play and a
// seek, free-running (no pacing), each until it pauses at an end or its thread ends.
#include "local_set_mutator.h"

#include "LocalPlayer.h"
#include "PlayList.h"

#include "afxsync.h"

namespace
{

void Settle(CLocalPlayer& player)
{
    // An end is reached within the set's few frames; a player that loops is what the fuzzer's time-out finds.
    while (player.m_nPlayMode != LPLAY_PAUSE && player.m_nThreadID != 0)
        Sleep(1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CMainDlgMedia main;
    static CVideoViewDlg* video = [] {
        auto* v = new CVideoViewDlg(&main);
        v->SetDivision(14); // every channel on the page
        main.m_pVideoWnd = v;
        return v;
    }();
    uint32_t t = 0;
    if (!fuzzset::WriteMutated(data, size, &t))
        return 0;
    LocalPlayRequest request{};
    request.m_tStart = t;
    video->FreePlayList();
    if (CPlayListBuilder(video).Build(fuzzset::Folder(), request) == nullptr)
        return 0;
    {
        CLocalPlayer player(&main);
        player.m_bFreeRun = TRUE;
        player.m_bNoDecoders = TRUE;
        if (player.Start())
        {
            player.SetPlayMode(LPLAY_PLAY);
            Settle(player);
            for (int code : {LPLAY_BACKWARD, LPLAY_STEP_FORWARD, LPLAY_STEP_BACK})
            {
                player.SetPlayMode(code);
                Settle(player);
            }
            player.RequestSeek(t);
            player.SetPlayMode(LPLAY_FORWARD);
            Settle(player);
        }
        player.DestroyWindow();
        player.StopPlayback(FALSE);
    }
    video->FreePlayList();
    return 0;
}
