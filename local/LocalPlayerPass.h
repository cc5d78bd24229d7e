// The playback thread's own state (only that thread uses it, apart from Start, which fills the start
// position before the thread runs).
#pragma once

#include "LocalPlayer.h"
#include "SetFile.h"

#include <string>
#include <utility>
#include <vector>

struct CLocalPlayer::Pass
{
    PlayListEntry* pEntry = nullptr; // the current entry
    DWORD dwStartPos = 0;            // the play position of the first pass and of a jump
    DWORD tStartPlay = 0;
    bool bFirst = true;
    bool bJumped = false; // the pass follows a jump
    StartAt how = StartAt::PlayPos;
    std::string lastVidPath; // the .vid of the last pass
    UINT nLastLayout = 0xFF;

    // The current entry's set: its checked index and its open .vid.
    std::string setPath;
    FileSetInfo set;
    CSetFile vid;
    DWORD dwBegin = 0; // the entry's part of the .vid: [dwBegin, dwEnd)
    DWORD dwEnd = 0;

    // Position: the next header forward, the next header backward and the bound the backward chain must stay
    // below (every link falls strictly).
    DWORD dwFwd = 0;
    DWORD dwBack = 0;
    DWORD dwBackLimit = 0;
    // Forward play past a damaged record: the records up to dwPassed were read or given up, and dwResumeAt is
    // the indexed frame play went on at last (0: none). A resumption never goes back to dwPassed or before.
    DWORD dwPassed = 0;
    DWORD dwResumeAt = 0;
    // A start at a time asked for (the first pass, a jump): the frames before dwShowFrom (0: none) are only
    // decoded, those of the channels in wDecodeOnly, each from its key frame on (wDecodeKeyed: the channels
    // whose key frame has come).
    DWORD dwShowFrom = 0;
    WORD wDecodeOnly = 0;
    WORD wDecodeKeyed = 0;
    // Such a start's damaged records between its first frame and the asked one, each with the record that
    // follows it (found through the back links): forward reading steps over them.
    std::vector<std::pair<DWORD, DWORD>> damaged;

    // The header read last.
    DWORD dwHeaderPos = 0;
    BYTE header[VIDEO_FRAME_HEADER_SIZE] = {};
    FrameInfo info{};

    // Fast play: key frames still to pass per channel before the next one is shown.
    int nKeySkip[MAX_VIDEO_CHANNELS] = {};
    // Single pictures: the channels shown in this step, the header of the last picture it showed in this
    // entry (0: none), and whether it shows the pictures of a time asked for by a slider release.
    WORD wStepShown = 0;
    DWORD dwStepShownAt = 0;
    bool bStepAtAsked = false;
    void NewStep()
    {
        wStepShown = 0;
        dwStepShownAt = 0;
        bStepAtAsked = false;
    }

    // Pacing: the media time and tick count of the anchor frame, the due time of the last frame.
    LONGLONG llMediaAnchor = 0;
    DWORD dwWallAnchor = 0;
    LONGLONG llDue = 0;
    int nLastSliderPos = -1;
};
