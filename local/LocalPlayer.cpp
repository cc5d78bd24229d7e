// The local player's UI-thread side: start, play codes, seek and jump requests, the stop sequence, and the
// handling of the playback thread's posts (LocalPlayer.h).
#include "LocalPlayer.h"
#include "LocalPlayerPass.h"

#include "decoderset.h"

#include "afxsync.h"

#include <cstring>

BEGIN_MESSAGE_MAP(CLocalPlayer, CWnd)
END_MESSAGE_MAP()

namespace
{
// Numbering starts at 1 because StopPlayback writes 0 into the owner to mean that no player is
// current.
std::atomic<unsigned> g_nNextSerial{1};
} // namespace

CLocalPlayer::CLocalPlayer(CMainDlgMedia* pMain, CLocalPlayerOwner* pOwner)
    : m_pMain(pMain), m_pOwner(pOwner), m_pass(std::make_unique<Pass>())
{
    memset(m_bWaitKey, 1, sizeof(m_bWaitKey)); // every channel starts at a key frame
    InitializeCriticalSection(&m_csAudio);
    InitializeCriticalSection(&m_csQueue);
    m_hWake = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    m_hAudioWake = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    m_nSerial = g_nNextSerial++;
}

CLocalPlayer::~CLocalPlayer()
{
    // A player deleted without its stop sequence still ends its thread before its state goes.
    if (m_nThreadID.load() != 0)
        DestroyWindow();
    for (CDecodeThread*& pDecoder : m_pDecoder)
        StopDecoder(&m_csQueue, &pDecoder, FALSE);
    StopAudio();
    // The locks go last: the stop sequence (StopPlayback after DestroyWindow) still takes m_csQueue.
    DeleteCriticalSection(&m_csAudio);
    DeleteCriticalSection(&m_csQueue);
    if (m_hWake != nullptr)
        CloseHandle(m_hWake);
    if (m_hAudioWake != nullptr)
        CloseHandle(m_hAudioWake);
}

BOOL CLocalPlayer::Start()
{
    CVideoViewDlg* pVideo = m_pMain ? m_pMain->m_pVideoWnd : nullptr;
    PlayListEntry* pStart = pVideo ? pVideo->m_pPlayListHead.load() : nullptr;
    if (pStart == nullptr)
        return FALSE;
    pVideo->m_nViewMode = VIEW_LOCAL_PLAY;
    m_nPlayMode = LPLAY_FORWARD;
    m_nSpeed = 0;
    m_pass->pEntry = pStart;
    m_pass->dwStartPos = pStart->m_dwVidPos; // read here, before any seek of a view can rewrite it
    m_pass->tStartPlay = pStart->m_tPlay;
    // Decoders that already exist are kept; only the empty slots are filled.
    for (UINT ch = 0; ch < MAX_VIDEO_CHANNELS && !m_bNoDecoders; ++ch)
        if (m_pDecoder[ch] == nullptr)
            StartDecoder(&m_csQueue, &m_pDecoder[ch], m_pMain, ch);
    if (m_pOwner)
    {
        // The serial and both counters are set before the thread is created; a reset after its
        // first post would put the posted and handled counts out of step.
        m_pOwner->m_nPlayerSerial = m_nSerial;
        m_pOwner->m_nUiHandled = 0;
        m_nPosted = 0;
        m_pOwner->EnablePlayButtons(TRUE);
        m_pOwner->CreatePlaybackClock();
    }
    m_bStop = 0;
    uintptr_t h = _beginthreadex(nullptr, 0, LocalPlayThread, this, 0, &m_nThreadID);
    if (h == 0)
    {
        // The stop sequence loops until this ID is 0, so an ID left behind by a failed creation
        // would hang it.
        m_nThreadID = 0;
        return FALSE;
    }
    m_hThread = reinterpret_cast<HANDLE>(h);
    if (m_pOwner)
    {
        m_pOwner->RepaintInfoArea();
        m_pOwner->ShowPositionSlider(TRUE);
    }
    return TRUE;
}

void CLocalPlayer::SetPlayMode(int nCode)
{
    // The old mode and speed are read once here: the cases overwrite the members, and the tests
    // further down need the values from before the call.
    const int nMode = m_nPlayMode, nSpeed = m_nSpeed;
    const bool bResyncPending = m_bResyncFwd || m_bResyncBack;
    switch (nCode)
    {
    case LPLAY_STEP_BACK:
    case LPLAY_STEP_FORWARD:
        m_nPlayMode = nCode;
        break;
    case LPLAY_BACKWARD:
        m_nPlayMode = LPLAY_BACKWARD;
        // Each press during backward play goes one lower, from -2 down to -6; a press at -6, or
        // from another mode, gives -2.
        m_nSpeed = (nMode == LPLAY_BACKWARD && nSpeed <= -2 && nSpeed > -6) ? nSpeed - 1 : -2;
        m_bResyncBack = 1;
        break;
    case LPLAY_FORWARD:
        // Returning from a pause after forward play with nothing to re-anchor keeps the pacing.
        if (!(nSpeed == 7 && !bResyncPending))
            m_bResyncFwd = 1;
        m_nPlayMode = LPLAY_FORWARD;
        // In forward play speeds 1 to 5 go up by one, so 1 becomes 2; a press at 6 wraps to 1, and
        // a press from another mode also gives 1.
        m_nSpeed = (nSpeed >= 1 && nSpeed < 6 && nMode == LPLAY_FORWARD) ? nSpeed + 1 : 1;
        break;
    case LPLAY_PAUSE:
        m_bResyncBack = 1;
        // Pausing from backward play, or from forward play at speeds 2 to 6, makes forward play
        // re-anchor later; from speed 1 this flag stays as it was.
        if (nMode == LPLAY_BACKWARD || nMode == LPLAY_SLOW_BACKWARD ||
            ((nMode == LPLAY_FORWARD || nMode == LPLAY_SLOW_FORWARD) && nSpeed >= 2 && nSpeed <= 6))
            m_bResyncFwd = 1;
        // The speed records which way the play was going: 0 after backward, 7 after forward. A
        // pause that follows a step changes nothing here, so the step keeps the recorded value.
        // SeekToSliderPos and the resume cases above read it.
        if (nMode == LPLAY_BACKWARD || nMode == LPLAY_SLOW_BACKWARD)
            m_nSpeed = 0;
        else if (nMode == LPLAY_FORWARD || nMode == LPLAY_SLOW_FORWARD)
            m_nSpeed = 7;
        m_nPlayMode = LPLAY_PAUSE;
        break;
    case LPLAY_PLAY:
        // Normal play re-anchors unless it was already running at speed 1 or comes back from a
        // forward pause with no re-anchor pending.
        if (!((nMode == LPLAY_FORWARD && nSpeed == 1) || (nSpeed == 7 && !bResyncPending)))
            m_bResyncFwd = 1;
        m_nPlayMode = LPLAY_FORWARD;
        m_nSpeed = 1;
        break;
    case LPLAY_SLOW_BACKWARD:
    case LPLAY_SLOW_FORWARD:
        m_bResyncFwd = 1;
        m_nPlayMode = nCode;
        // The speed takes the code itself, 10 or 11, which is no step to count on from: the next
        // forward press starts at 1, the next backward press at -2.
        m_nSpeed = nCode;
        break;
    default:
        break; // 5, 6, 9: only the common end
    }
    // Sound belongs to normal forward play, so the codes that leave it end the audio. nSpeed is
    // the earlier speed: in forward play a press at 1 leads to 2 and stops the sound, while a
    // press at 6 returns to 1 and does not.
    if (nCode == LPLAY_STEP_BACK || nCode == LPLAY_BACKWARD || nCode == LPLAY_PAUSE || nCode == LPLAY_STEP_FORWARD ||
        nCode == LPLAY_SLOW_BACKWARD || nCode == LPLAY_SLOW_FORWARD || (nCode == LPLAY_FORWARD && nSpeed >= 1 && nSpeed <= 5))
        StopAudio();
    if (nCode == LPLAY_BACKWARD || nCode == LPLAY_FORWARD || nCode == LPLAY_PAUSE || nCode == LPLAY_PLAY ||
        nCode == LPLAY_SLOW_BACKWARD || nCode == LPLAY_SLOW_FORWARD)
        PostUi(LPUI_BUTTONS, nCode);
    // A still picture is repainted once the decoders have drawn it (the UI thread is never held for it).
    if (m_nPlayMode != LPLAY_BACKWARD && m_nPlayMode != LPLAY_FORWARD)
        PostUi(LPUI_REPAINT, 0);
    if (m_hWake)
        SetEvent(m_hWake);
}

void CLocalPlayer::RequestSeek(DWORD tTarget)
{
    m_tSeekTarget = tTarget;
    // The target is written before the state, so a thread that sees LSEEK_REQUESTED also finds its
    // target.
    m_nSeekState = LSEEK_REQUESTED;
    SetEvent(m_hWake);
}

void CLocalPlayer::HoldSlider(int nState)
{
    m_nSeekState = nState;
    if (m_hWake)
        SetEvent(m_hWake);
}

void CLocalPlayer::SeekToSliderPos(int nPos)
{
    // A negative position counts as 0, the left end; with a base of 1000, position 90 asks for
    // time 1090. The seek is stored before the step code below, so a thread that sees the step
    // finds the seek already made.
    RequestSeek(m_tSeekBase + (DWORD)(nPos < 0 ? 0 : nPos));
    if (m_nPlayMode == LPLAY_PAUSE)
        SetPlayMode(m_nSpeed == 7 ? LPLAY_STEP_FORWARD : LPLAY_STEP_BACK);
}

int CLocalPlayer::GetShownSpeed() const
{
    const int nMode = m_nPlayMode, nSpeed = m_nSpeed;
    if (nMode == LPLAY_SLOW_BACKWARD || nMode == LPLAY_SLOW_FORWARD)
        return nMode;
    if (nSpeed >= 1 && nSpeed <= 6)
        return nSpeed;
    // Speed 7 of a forward pause lies outside 1 to 6 and gives 0 here; -2 gives -1 and -6 gives
    // -5.
    return nSpeed < 0 ? nSpeed + 1 : 0;
}

void CLocalPlayer::RequestJump(PlayListEntry* pEntry)
{
    if (pEntry == nullptr)
        return;
    m_pJumpEntry = pEntry;
    // Position and time are copied out of the entry, so the request does not depend on those
    // fields staying unchanged until the playback thread takes it.
    m_dwJumpPos = pEntry->m_dwVidPos;
    m_tJumpPlay = pEntry->m_tPlay;
    m_bJumpRequest.store(1, std::memory_order_release);
    SetEvent(m_hWake);
}

BOOL CLocalPlayer::DestroyWindow()
{
    m_bStop = 1;
    if (m_hWake)
        SetEvent(m_hWake);
    // This wait has no time limit and holds the UI thread, so the playback thread must notice
    // m_bStop in its own waits and must not depend on the UI to finish.
    while (m_nThreadID.load() != 0)
        Sleep(10);
    if (m_hThread != INVALID_HANDLE_VALUE && m_hThread != nullptr)
    {
        WaitForSingleObject(m_hThread, 1000);
        CloseHandle(m_hThread);
    }
    // Marks the handle as closed, so that a second call skips the wait and the close.
    m_hThread = INVALID_HANDLE_VALUE;
    StopAudio();
    return CWnd::DestroyWindow();
}

void CLocalPlayer::StopPlayback(BOOL bKeepToolbar)
{
    m_nGeneration = 0;
    m_nSpeed = 0;
    m_bAudioStop = 1;
    m_bStop = 1;
    if (m_hWake)
        SetEvent(m_hWake);
    // After DestroyWindow the ID is already 0 and the loop passes at once. The thread has to be
    // gone before the decoders are stopped, because it queues frames to them.
    while (m_nThreadID.load() != 0)
        Sleep(10);
    for (CDecodeThread*& pDecoder : m_pDecoder)
        StopDecoder(&m_csQueue, &pDecoder, FALSE);
    StopAudio();
    if (CVideoViewDlg* pVideo = m_pMain ? m_pMain->m_pVideoWnd : nullptr)
    {
        pVideo->SetLiveMask(0, 1);
        pVideo->BlankChannelsNotIn(0);
        pVideo->m_nViewMode = VIEW_IDLE;
    }
    if (m_pOwner)
    {
        if (!bKeepToolbar)
            m_pOwner->DestroySubToolbar();
        m_pOwner->DestroyPlaybackClock();
        m_pOwner->SetPlayButtonStates(0);
        m_pOwner->EnablePlayButtons(FALSE);
        m_pOwner->SetDivisionMode(14);
        m_pOwner->ShowPositionSlider(FALSE);
        m_pOwner->RepaintInfoArea();
        m_pOwner->m_nPlayerSerial = 0; // what this player still posted is dropped
    }
}

void CLocalPlayer::PostUi(UINT nAction, LPARAM lValue)
{
    if (m_pMain != nullptr && m_pOwner != nullptr)
    {
        // Counted before the post goes out, so the handled count cannot overtake the posted one.
        m_nPosted++;
        // The action takes the low 8 bits and the serial the bits above: serial 5 with action 3
        // gives 0x503. An action over 255 would spill into the serial.
        m_pMain->PostMainMessage(WM_LOCAL_PLAYER_UI, (WPARAM)m_nSerial << 8 | nAction, lValue);
    }
}

unsigned LocalPlayThread(void* pArg)
{
    return static_cast<CLocalPlayer*>(pArg)->PlayThread();
}

// ---- the UI side of the playback thread's posts ---------------------------------------------------------

void LocalLayoutPageCounts(UINT nLayoutMode, UINT nPageCount[15])
{
    // Entries not set below keep one page, as index 14 does in every mode. Index 0 gets as many
    // pages as the mode has channels: 4, 7, 8 or 16, matching the limits in LocalLayoutMode.
    for (int m = 0; m < 15; ++m)
        nPageCount[m] = 1;
    switch (nLayoutMode)
    {
    case 1:
        nPageCount[0] = 4;
        break;
    case 3:
        nPageCount[0] = 7;
        nPageCount[1] = nPageCount[2] = 2;
        break;
    case 6:
        nPageCount[0] = 8;
        nPageCount[1] = nPageCount[2] = nPageCount[3] = nPageCount[4] = 2;
        break;
    default:
        nPageCount[0] = 16;
        nPageCount[1] = 4;
        nPageCount[2] = nPageCount[3] = nPageCount[4] = 3;
        for (int m = 5; m < 14; ++m)
            nPageCount[m] = 2;
        break;
    }
}

UINT LocalLayoutMode(DWORD dwVideoMask)
{
    const DWORD mask = dwVideoMask & 0xFFFF;
    // The highest channel decides, not the number of channels: mask 0x0041 has bit 6 on top and
    // gives mode 3. An empty mask is caught first, since __builtin_clz is undefined for 0, and
    // ends in mode 1.
    const int nHighest = mask ? 31 - __builtin_clz(mask) : 0;
    return nHighest < 4 ? 1 : nHighest < 7 ? 3 : nHighest < 8 ? 6 : 14;
}

namespace
{

void ApplyPageCounts(CVideoViewDlg* pVideo, UINT nMode)
{
    UINT counts[15];
    LocalLayoutPageCounts(nMode, counts);
    for (int m = 0; m < 15; ++m)
        pVideo->m_nPageCount[m] = counts[m];
}

void LayoutFirst(CLocalPlayerOwner* pOwner, CVideoViewDlg* pVideo, UINT nMode)
{
    if (pOwner)
        pOwner->SetSplitButtons((int)nMode);
    if (pVideo == nullptr)
        return;
    ApplyPageCounts(pVideo, nMode);
    // All 16 channels are in the mask only while the division is set; it is back at 0 before the
    // repaint is asked for.
    pVideo->SetLiveMask(0xFFFF, 1);
    pVideo->SetDivision(nMode);
    pVideo->SetLiveMask(0, 1);
    if (pVideo->GetSafeHwnd())
        pVideo->Invalidate(TRUE);
}

void LayoutReset(CVideoViewDlg* pVideo, UINT nMode, WORD wMask, bool bPageCounts)
{
    if (pVideo == nullptr)
        return;
    if (bPageCounts)
        ApplyPageCounts(pVideo, nMode);
    // Channels outside the mask are blanked only when SetLiveMask returns nonzero.
    if (pVideo->SetLiveMask(wMask, 0))
        pVideo->BlankChannelsNotIn(wMask);
}

} // namespace

void HandleLocalPlayerUi(CLocalPlayerOwner* pOwner, CVideoViewDlg* pVideo, WPARAM wParam, LPARAM lParam)
{
    const unsigned nSerial = (unsigned)(wParam >> 8);
    // Without an owner there is no serial to compare, and the post is carried out on the video
    // window alone.
    if (pOwner != nullptr && nSerial != pOwner->m_nPlayerSerial.load())
        return; // a player that is gone
    const UINT nMode = (UINT)(lParam & 0xFF) < 15 ? (UINT)(lParam & 0xFF) : 14;
    switch ((UINT)(wParam & 0xFF))
    {
    case LPUI_BUTTONS:
        if (pOwner)
            pOwner->SetPlayButtonStates((int)lParam);
        break;
    case LPUI_LAYOUT_FIRST:
        LayoutFirst(pOwner, pVideo, nMode);
        break;
    case LPUI_LAYOUT_RESET:
        // lParam carries the mode in bits 0-7, the channel mask in bits 8-23 and the page count
        // flag in bit 24: 0x0100FF06 means mode 6, channels 0 to 7, page counts set.
        LayoutReset(pVideo, nMode, (WORD)(lParam >> 8), ((lParam >> 24) & 1) != 0);
        break;
    case LPUI_SLIDER_RANGE:
        if (pOwner)
            pOwner->SetSliderRange((int)lParam);
        break;
    case LPUI_SLIDER_POS:
        if (pOwner)
            pOwner->SetSliderPos((int)lParam);
        break;
    case LPUI_SUB_TOOLBAR:
        if (pOwner)
            pOwner->LayoutSubToolbar();
        break;
    case LPUI_REPAINT:
        if (pOwner)
            pOwner->RepaintVideo();
        break;
    case LPUI_END:
        if (pOwner)
            pOwner->SetSplitButtons(14);
        if (pVideo)
        {
            pVideo->m_nViewMode = VIEW_IDLE;
            ApplyPageCounts(pVideo, 14);
            pVideo->SetDivision(14);
        }
        break;
    default:
        break;
    }
    // Counted after the action, and for an unknown one too, so that WaitUiHandled sees a post as
    // handled only once its effect is in place. Dropped posts of another player are not counted.
    if (pOwner)
        pOwner->m_nUiHandled++;
}
