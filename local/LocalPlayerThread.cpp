// The local player's playback thread: entry passes, the frame loop in every mode, delivery to the decoders,
// the watermark check and the pacing (LocalPlayer.h).
#include "LocalPlayer.h"
#include "LocalPlayerPass.h"

#include "LinkWire.h"
#include "stream.h"

#include "afxsync.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

constexpr DWORD kUiWaitMs = 2000;       // the longest wait for the UI thread to lay the window out
constexpr DWORD kDrainWaitMs = 2000;    // the longest wait for the decoders to empty their queues
constexpr UINT kDecoderQueueLimit = 10; // fast and backward play: items a decoder may hold
constexpr DWORD kPacingGiveUpMs = 3000; // a frame waited for longer re-anchors the pacing
// A start at an asked time: the records looked at from the asked frame on for each shown channel's first
// frame (within the asked second and the next), and back for the key frames before it (at most a minute).
constexpr int kAskedPeekRecords = 4096;
constexpr DWORD kAskedPeekSeconds = 1;
constexpr int kKeyLookBackRecords = 65536;
constexpr DWORD kKeyLookBackSeconds = 60;

bool IsForwardMode(int nMode)
{
    return nMode == LPLAY_FORWARD || nMode == LPLAY_SLOW_FORWARD || nMode == LPLAY_STEP_FORWARD;
}

bool IsBackwardMode(int nMode)
{
    return nMode == LPLAY_BACKWARD || nMode == LPLAY_SLOW_BACKWARD || nMode == LPLAY_STEP_BACK;
}

bool Meets(const PlayListEntry* e, WORD wShown)
{
    return (e->m_dwVideoMask & wShown) != 0;
}

// A .vid frame's watermark sum: units of 1 + (first byte AND 7) bytes, the first byte of each added, low 16
// bits kept.
WORD WatermarkSum(const BYTE* p, DWORD n)
{
    DWORD sum = 0;
    for (DWORD at = 0; at < n; at += 1 + (p[at] & 7))
        sum += p[at];
    return (WORD)sum;
}

} // namespace

void CLocalPlayer::WaitWake(DWORD nMs)
{
    if (m_hWake != nullptr)
        WaitForSingleObject(m_hWake, nMs);
    else
        Sleep(nMs);
}

void CLocalPlayer::WaitUiHandled()
{
    if (m_pOwner == nullptr || m_bFreeRun)
        return;
    const unsigned nTarget = m_nPosted;
    const DWORD dwStart = GetTickCount();
    while (m_pOwner->m_nUiHandled.load() < nTarget && !Interrupted() && GetTickCount() - dwStart < kUiWaitMs)
        WaitWake(5);
}

unsigned CLocalPlayer::PlayThread()
{
    CMainDlgMedia* pMain = m_pMain;
    CLocalPlayerOwner* pOwner = m_pOwner;
    const unsigned nSerial = m_nSerial;
    if (pMain)
    {
        pMain->WriteClientLog(184, 4, 1, 0, nullptr, nullptr);
        pMain->PostMainMessage(WM_SUB_TOOLBAR_OPEN, 1, 0);
    }
    m_nGeneration = 0;
    m_nSeekState = LSEEK_IDLE;
    while (!m_bStop && RunEntryPass())
    {
    }
    m_pass->vid.Close();
    // Last access to the object: after this the owner may free it.
    m_nThreadID = 0;
    if (pMain)
    {
        // Posted by a stopped player it is dropped (the stop sequence has put things back already).
        if (pOwner)
            pMain->PostMainMessage(WM_LOCAL_PLAYER_UI, (WPARAM)nSerial << 8 | LPUI_END, 0);
        pMain->WriteClientLog(184, 4, 2, 0, nullptr, nullptr);
    }
    return 0;
}

// ---- entry passes ---------------------------------------------------------------------------------------

bool CLocalPlayer::RunEntryPass()
{
    Pass& p = *m_pass;
    PlayListEntry* e = p.pEntry;
    CVideoViewDlg* pVideo = m_pMain ? m_pMain->m_pVideoWnd : nullptr;
    if (e == nullptr || pVideo == nullptr)
        return false;
    pVideo->m_pPlayListHead = e;
    WaitDecodersDrained();
    pVideo->ClearPictureMask();
    const bool bSeek = SeekPending();
    if (p.bFirst || (IsDiscontinuity(e) && !bSeek))
        ResetForEntry(e);
    p.lastVidPath = e->m_szVidPath;
    p.bJumped = false;
    p.dwStepShownAt = 0; // the last step picture was one of the entry left
    if (!OpenEntryFiles(e))
        return false;
    PositionInEntry(e);
    p.bFirst = false;
    for (;;)
    {
        switch (FrameLoopTurn())
        {
        case Turn::Continue:
            break;
        case Turn::NewPass:
            return true;
        case Turn::End:
            return false;
        }
    }
}

void CLocalPlayer::WaitDecodersDrained()
{
    if (m_bFreeRun)
        return;
    const DWORD dwStart = GetTickCount();
    for (;;)
    {
        bool bDrained = true;
        {
            zr::CsLock lock(&m_csQueue);
            for (CDecodeThread* d : m_pDecoder)
                if (d != nullptr && d->GetQueueEntryCount() > 2)
                    bDrained = false;
        }
        if (bDrained || m_bStop || GetTickCount() - dwStart > kDrainWaitMs)
            break;
        Sleep(5);
    }
    Sleep(20); // the last picture is drawn
}

bool CLocalPlayer::IsDiscontinuity(const PlayListEntry* e) const
{
    // Playing on into a joined entry continues the recording, also into the next set of a cut download;
    // anything else that reaches another set, and a jump, starts afresh.
    const int nMode = m_nPlayMode;
    if (m_pass->bJumped)
        return true;
    if (nMode == LPLAY_FORWARD || nMode == LPLAY_SLOW_FORWARD)
        return !e->m_bJoinPrev;
    if (nMode == LPLAY_BACKWARD || nMode == LPLAY_SLOW_BACKWARD)
        return !e->m_bJoinNext;
    return CString(e->m_szVidPath).CompareNoCase(m_pass->lastVidPath.c_str()) != 0;
}

void CLocalPlayer::ResetForEntry(const PlayListEntry* e)
{
    Pass& p = *m_pass;
    CVideoViewDlg* pVideo = m_pMain->m_pVideoWnd;
    for (auto& state : pVideo->m_nWatermarkState)
        state = -1;
    std::fill(std::begin(p.nKeySkip), std::end(p.nKeySkip), 0);
    StopAudio();
    m_bSeekKeyOnly = 0;
    m_bResyncFwd = 1;
    m_bResyncBack = 1;
    p.NewStep();
    p.llDue = 0;
    // The slider spans the run of joined entries around this one (the list is finite and acyclic).
    const PlayListEntry* pFirst = e;
    while (pFirst->m_bJoinPrev && pFirst->m_pPrev != nullptr)
        pFirst = pFirst->m_pPrev;
    const PlayListEntry* pLast = e;
    while (pLast->m_bJoinNext && pLast->m_pNext != nullptr)
        pLast = pLast->m_pNext;
    m_tSeekBase = pFirst->m_tStart;
    m_tSeekEnd = std::max(pLast->m_tEnd, pFirst->m_tStart);
    ApplyLayout(e);
    PostUi(LPUI_SLIDER_RANGE, (LPARAM)(m_tSeekEnd - m_tSeekBase));
    p.nLastSliderPos = -1;
}

void CLocalPlayer::ApplyLayout(const PlayListEntry* e)
{
    Pass& p = *m_pass;
    const UINT nMode = LocalLayoutMode(e->m_dwVideoMask);
    const LPARAM lMask = (LPARAM)(e->m_dwVideoMask & 0xFFFF) << 8;
    if (p.bFirst)
        PostUi(LPUI_LAYOUT_FIRST, (LPARAM)nMode | lMask);
    else
        PostUi(LPUI_LAYOUT_RESET, (LPARAM)nMode | lMask | (nMode != p.nLastLayout ? (LPARAM)1 << 24 : 0));
    p.nLastLayout = nMode;
    // The page decides what is shown: the frames wait for the layout to be in place.
    WaitUiHandled();
}

bool CLocalPlayer::OpenEntryFiles(const PlayListEntry* e)
{
    Pass& p = *m_pass;
    const std::string vidPath = e->m_szVidPath;
    if (vidPath != p.setPath || !p.vid.IsOpen())
    {
        p.vid.Close();
        p.setPath.clear();
        std::string idxPath = vidPath;
        if (idxPath.size() >= 3)
            idxPath.replace(idxPath.size() - 3, 3, "idx");
        if (!ReadFileSet(idxPath.c_str(), &p.set) || !p.vid.Open(vidPath))
            return false;
        p.setPath = vidPath;
    }
    // The entry's part of the .vid, inside the records the file really holds.
    const ULONGLONG nData = p.set.vidDataEnd;
    p.dwBegin = std::max<DWORD>(e->m_dwVidBegin, FILE_HEADER_SIZE);
    p.dwEnd = (DWORD)std::min<ULONGLONG>(e->m_dwVidEnd, nData);
    if (p.dwEnd < p.dwBegin)
        p.dwEnd = p.dwBegin; // an empty part: every direction is done at once
    return true;
}

void CLocalPlayer::MoveTo(PlayListEntry* e, StartAt how)
{
    m_pass->pEntry = e;
    m_pass->how = how;
}

void CLocalPlayer::PositionInEntry(const PlayListEntry* e)
{
    Pass& p = *m_pass;
    DWORD dwAt = p.dwBegin;
    DWORD tSlider = e->m_tStart;
    const StartAt how = SeekPending() ? StartAt::Keep : p.how;
    switch (how)
    {
    case StartAt::Keep:
        p.dwShowFrom = 0;
        return; // the seek places the position
    case StartAt::PlayPos:
        dwAt = p.dwStartPos;
        tSlider = p.tStartPlay;
        break;
    case StartAt::Begin:
        break;
    case StartAt::End:
        if (!ReadBackwardStart(e, &dwAt))
            dwAt = 0; // nothing to read backward: the entry is done
        tSlider = e->m_tEnd;
        break;
    }
    if (how == StartAt::PlayPos)
        StartAtAskedFrame(dwAt);
    else
        SetReadPosition(dwAt);
    if (tSlider >= m_tSeekBase && tSlider <= m_tSeekEnd)
        PostUi(LPUI_SLIDER_POS, (LPARAM)(tSlider - m_tSeekBase));
}

void CLocalPlayer::SetReadPosition(DWORD dwAt)
{
    Pass& p = *m_pass;
    p.dwFwd = p.dwBack = dwAt;
    p.dwBackLimit = dwAt + 1;
    p.dwPassed = dwAt;
    p.dwResumeAt = 0;
    p.dwShowFrom = 0;
    p.wDecodeOnly = 0;
    p.wDecodeKeyed = 0;
    p.damaged.clear();
}

void CLocalPlayer::StartAtAskedFrame(DWORD dwAsked)
{
    Pass& p = *m_pass;
    // A damaged record costs only its own second: a start on it starts at the next second that can be read.
    dwAsked = FirstReadableFrom(dwAsked);
    // The picture at the asked time needs, on each shown channel whose frames from there on begin with one
    // that refers to earlier ones, that channel's last key frame before it and what follows.
    const WORD wShown = m_pMain->m_pVideoWnd->GetChannelsOnPage() & (WORD)p.pEntry->m_dwVideoMask;
    WORD wChannels = ChannelsWithoutKeyFrom(dwAsked, wShown);
    std::vector<std::pair<DWORD, DWORD>> damaged;
    const DWORD dwStart = wChannels ? LastKeyFramesBefore(dwAsked, &wChannels, &damaged) : dwAsked;
    SetReadPosition(dwStart);
    if (dwStart != dwAsked)
    {
        p.dwShowFrom = dwAsked;
        p.wDecodeOnly = wChannels;
        p.damaged = std::move(damaged);
    }
}

bool CLocalPlayer::PeekHeader(DWORD dwOffset, BYTE header[VIDEO_FRAME_HEADER_SIZE], FrameInfo* pInfo) const
{
    const Pass& p = *m_pass;
    if (dwOffset < p.dwBegin || dwOffset >= p.dwEnd ||
        !ReadVideoRecordHeader(p.vid.Handle(), p.set.vidSize, dwOffset, header))
        return false;
    const DWORD nLength = LoadLE32(header + 28);
    // The frame must fit the frame buffer and lie inside the entry's part of the file.
    if (nLength > LOCAL_FRAME_BUFFER_SIZE || (ULONGLONG)dwOffset + VIDEO_FRAME_HEADER_SIZE + nLength > p.dwEnd)
        return false;
    FrameInfo info{};
    ParseFrameHeader(header + FRAME_DESC_OFFSET, FRAME_DESC_SIZE, &info);
    info.m_dwDataLen = nLength;
    info.m_dwFrameSize = std::min(info.m_dwFrameSize, nLength);
    info.m_byTitleUnicode = header[56];
    *pInfo = info;
    return true;
}

WORD CLocalPlayer::ChannelsWithoutKeyFrom(DWORD dwAsked, WORD wChannels) const
{
    BYTE header[VIDEO_FRAME_HEADER_SIZE];
    FrameInfo info{};
    WORD wSeen = 0, wWithout = 0;
    DWORD dwAt = dwAsked;
    DWORD tFirst = 0;
    for (int n = 0; n < kAskedPeekRecords && (wSeen & wChannels) != wChannels; ++n)
    {
        if (!PeekHeader(dwAt, header, &info))
            break;
        const DWORD tFrame = LoadLE32(header + 24);
        if (n == 0)
            tFirst = tFrame;
        else if (tFrame > tFirst + kAskedPeekSeconds)
            break; // a channel without frames near the asked time needs nothing before it
        const WORD wBit = (WORD)(1u << (info.m_byChannel & 0x0F));
        if (!(wSeen & wBit) && info.m_byFrameType != FRAME_TYPE_KEY)
            wWithout |= wBit;
        wSeen |= wBit;
        dwAt += VIDEO_FRAME_HEADER_SIZE + info.m_dwDataLen;
    }
    return wWithout & wChannels;
}

DWORD CLocalPlayer::LastKeyFramesBefore(DWORD dwAsked, WORD* pwChannels,
                                        std::vector<std::pair<DWORD, DWORD>>* pDamaged) const
{
    BYTE header[VIDEO_FRAME_HEADER_SIZE];
    FrameInfo info{};
    WORD wLeft = *pwChannels, wFound = 0;
    *pwChannels = 0;
    if (!PeekHeader(dwAsked, header, &info))
        return dwAsked;
    const LONGLONG tAsked = LoadLE32(header + 24);
    DWORD dwStart = dwAsked, dwAt = dwAsked, dwLink = LoadLE32(header + 32);
    // Back links fall strictly and stay inside the entry, so the walk ends on any chain.
    for (int n = 0; n < kKeyLookBackRecords && wLeft != 0; ++n)
    {
        if (dwLink >= dwAt)
            break;
        if (!PeekHeader(dwLink, header, &info) || dwLink + VIDEO_FRAME_HEADER_SIZE + info.m_dwDataLen != dwAt)
        {
            // A damaged record: the other channels' pictures do not refer to it, its own channel's from
            // there on do, so that channel is not decoded across it.
            WORD wBit = 0;
            DWORD dwBefore = 0;
            if (!PassDamagedRecord(dwLink, &dwBefore, &wBit))
                break;
            wLeft &= (WORD)~wBit;
            pDamaged->emplace_back(dwLink, dwAt);
            dwAt = dwLink;
            dwLink = dwBefore;
            continue;
        }
        dwAt = dwLink;
        dwLink = LoadLE32(header + 32);
        if ((LONGLONG)LoadLE32(header + 24) + kKeyLookBackSeconds < tAsked)
            break;
        const WORD wBit = (WORD)(1u << (info.m_byChannel & 0x0F));
        if ((wLeft & wBit) && info.m_byFrameType == FRAME_TYPE_KEY)
        {
            wLeft &= (WORD)~wBit;
            wFound |= wBit;
            dwStart = dwAt;
        }
    }
    *pwChannels = wFound;
    // Only the damaged records between the start and the asked frame are met by the reading.
    std::erase_if(*pDamaged, [&](const std::pair<DWORD, DWORD>& d) { return d.first < dwStart; });
    return dwStart;
}

bool CLocalPlayer::PassDamagedRecord(DWORD dwAt, DWORD* pdwLink, WORD* pwBit) const
{
    const Pass& p = *m_pass;
    BYTE header[VIDEO_FRAME_HEADER_SIZE], other[VIDEO_FRAME_HEADER_SIZE];
    FrameInfo info{};
    if (dwAt < p.dwBegin || dwAt >= p.dwEnd || !m_pass->vid.ReadAt(dwAt, header, sizeof(header)) ||
        LoadLE32(header) != VIDEO_FRAME_MARK)
        return false;
    // A record that can be read and ends where another one begins is whole: the link that led here is wrong.
    const ULONGLONG nEnd = (ULONGLONG)dwAt + VIDEO_FRAME_HEADER_SIZE + LoadLE32(header + 28);
    if (nEnd < p.dwEnd && PeekHeader(dwAt, other, &info) && PeekHeader((DWORD)nEnd, other, &info))
        return false;
    const DWORD dwLink = LoadLE32(header + 32);
    if (dwLink >= dwAt || !PeekHeader(dwLink, other, &info) ||
        dwLink + VIDEO_FRAME_HEADER_SIZE + info.m_dwDataLen != dwAt)
        return false;
    ParseFrameHeader(header + FRAME_DESC_OFFSET, FRAME_DESC_SIZE, &info);
    *pdwLink = dwLink;
    *pwBit = (WORD)(1u << (info.m_byChannel & 0x0F));
    return true;
}

bool CLocalPlayer::ReadBackwardStart(const PlayListEntry* e, DWORD* pdwOffset)
{
    Pass& p = *m_pass;
    (void)e;
    // The set's last segment ends with the set's last whole record (the one its trailer names); any other
    // segment's last record is the back link of the record that follows it.
    if (p.dwEnd == p.set.vidDataEnd)
    {
        if (p.set.dwLastVideo < FILE_HEADER_SIZE)
            return false;
        *pdwOffset = p.set.dwLastVideo;
        return true;
    }
    BYTE header[VIDEO_FRAME_HEADER_SIZE];
    if (!ReadVideoRecordHeader(p.vid.Handle(), p.set.vidSize, p.dwEnd, header))
        return false;
    *pdwOffset = LoadLE32(header + 32);
    return true;
}

// ---- the frame loop -------------------------------------------------------------------------------------

CLocalPlayer::Turn CLocalPlayer::FrameLoopTurn()
{
    if (m_bStop)
        return Turn::End;
    if (m_bJumpRequest.load(std::memory_order_acquire))
    {
        TakeJump();
        return Turn::NewPass;
    }
    const int nMode = m_nPlayMode;
    // Other channels on the page: forward play (and a resume from the pause) starts again from a key frame
    // of a shown channel, with the pacing anchored there.
    if (m_bChannelsChanged.exchange(0) != 0 && (nMode == LPLAY_PAUSE || IsForwardMode(nMode)))
        m_bResyncFwd = 1;
    if (nMode == LPLAY_PAUSE)
    {
        m_pass->NewStep();
        WaitWake(50);
        return Turn::Continue;
    }
    if (SliderHeld())
    {
        // The picture stays while the operator moves the thumb; the release seeks.
        StopAudio();
        WaitWake(50);
        return Turn::Continue;
    }
    if (SeekPending())
        return SeekStep();
    if (IsForwardMode(nMode))
        return ForwardTurn(nMode);
    if (IsBackwardMode(nMode))
        return BackwardTurn(nMode);
    WaitWake(50);
    return Turn::Continue;
}

PlayListEntry* CLocalPlayer::TakeJump()
{
    PlayListEntry* e = m_pJumpEntry.load();
    const DWORD dwPos = m_dwJumpPos, tPlay = m_tJumpPlay;
    m_bJumpRequest.store(0, std::memory_order_release);
    StopAudio();
    m_bResyncFwd = 1;
    m_nSeekState = LSEEK_IDLE;
    if (e != nullptr)
    {
        m_pass->dwStartPos = dwPos;
        m_pass->tStartPlay = tPlay;
        m_pass->bJumped = true;
        MoveTo(e, StartAt::PlayPos);
    }
    SetPlayMode(LPLAY_PLAY);
    PostUi(LPUI_SUB_TOOLBAR, 0);
    return e;
}

bool CLocalPlayer::ReadHeaderAt(DWORD dwOffset)
{
    Pass& p = *m_pass;
    if (!PeekHeader(dwOffset, p.header, &p.info))
        return false;
    p.info.m_nLiveGeneration = m_nGeneration;
    p.dwHeaderPos = dwOffset;
    return true;
}

bool CLocalPlayer::ReadFrameHeader()
{
    Pass& p = *m_pass;
    for (const auto& [dwDamaged, dwNext] : p.damaged)
        if (p.dwFwd == dwDamaged)
            p.dwFwd = dwNext; // a damaged record before the asked frame of a start: passed over
    if (p.dwFwd < p.dwBegin || p.dwFwd >= p.dwEnd || !ReadHeaderAt(p.dwFwd))
        return false;
    const DWORD dwHere = p.dwHeaderPos;
    p.dwFwd = dwHere + VIDEO_FRAME_HEADER_SIZE + p.info.m_dwDataLen;
    p.dwBack = LoadLE32(p.header + 32);
    p.dwBackLimit = dwHere;
    p.dwPassed = std::max(p.dwPassed, dwHere);
    return true;
}

bool CLocalPlayer::ReadPrevFrameHeader()
{
    Pass& p = *m_pass;
    // Back links must fall strictly and stay inside the entry: a damaged chain cannot loop.
    if (p.dwBack < p.dwBegin || p.dwBack >= p.dwBackLimit || !ReadHeaderAt(p.dwBack))
        return false;
    const DWORD dwHere = p.dwHeaderPos;
    p.dwBackLimit = dwHere;
    p.dwBack = LoadLE32(p.header + 32);
    p.dwFwd = dwHere + VIDEO_FRAME_HEADER_SIZE + p.info.m_dwDataLen;
    p.dwPassed = dwHere;
    p.dwResumeAt = 0;
    return true;
}

CLocalPlayer::Turn CLocalPlayer::ForwardTurn(int nMode)
{
    Pass& p = *m_pass;
    if (!ReadFrameHeader())
    {
        // The end of the entry; or a damaged record, after which play goes on at the next indexed frame.
        return ResumeAfterDamage() ? Turn::Continue : ForwardEntryDone(nMode);
    }
    const DWORD dwHere = p.dwHeaderPos;
    if (p.dwShowFrom != 0)
    {
        if (dwHere < p.dwShowFrom)
            return ForwardDecodeOnly(nMode);
        // The asked frame: the pictures and their pacing start here.
        p.dwShowFrom = 0;
        p.damaged.clear();
        m_bResyncBack = 1;
    }
    const int nSpeed = m_nSpeed;
    if (!WantForward(nMode, nSpeed))
        return Turn::Continue;
    if (nMode == LPLAY_FORWARD && nSpeed == 1 && p.pEntry->m_bAudio && m_bAudioResync && m_nAudioThreadID == 0)
        StartAudio(LoadLE32(p.header + 24), dwHere, TRUE);
    return Deliver() ? Turn::Continue : ForwardEntryDone(nMode);
}

CLocalPlayer::Turn CLocalPlayer::ForwardDecodeOnly(int nMode)
{
    Pass& p = *m_pass;
    const int nSpeed = m_nSpeed;
    const WORD wBit = (WORD)(1u << (p.info.m_byChannel & 0x0F));
    // Fast play shows key frames alone, which need nothing before them; so do channels that need no key
    // frame from before the asked time; and a channel's frames before its key frame cannot be decoded.
    if ((nMode == LPLAY_FORWARD && nSpeed >= 2 && nSpeed <= 6) || !(p.wDecodeOnly & wBit))
        return Turn::Continue;
    if (!(p.wDecodeKeyed & wBit))
    {
        if (p.info.m_byFrameType != FRAME_TYPE_KEY)
            return Turn::Continue;
        p.wDecodeKeyed |= wBit;
    }
    WaitDecoderRoom(p.info.m_byChannel);
    return Deliver(false) ? Turn::Continue : ForwardEntryDone(nMode);
}

DWORD CLocalPlayer::NextIndexedFrame(DWORD dwAfter) const
{
    const Pass& p = *m_pass;
    size_t k0 = 0, k1 = 0;
    if (!SegmentEntryRun(p.set, p.pEntry->m_nSegment, &k0, &k1))
        return 0;
    // The writer's entries ascend: the first one after dwAfter by halving, then on to one inside the entry's
    // part of the .vid (a damaged index may not ascend; the search still ends and still moves on).
    const std::vector<IdxEntry>& entries = p.set.entries;
    size_t lo = k0, hi = k1;
    while (lo < hi)
    {
        const size_t mid = lo + (hi - lo) / 2;
        if (entries[mid].m_dwVidOffset <= dwAfter)
            lo = mid + 1;
        else
            hi = mid;
    }
    for (; lo < k1; ++lo)
    {
        const DWORD off = entries[lo].m_dwVidOffset;
        if (off > dwAfter && off >= p.dwBegin && off < p.dwEnd)
            return off;
    }
    return 0;
}

DWORD CLocalPlayer::FirstReadableFrom(DWORD dwAt) const
{
    BYTE header[VIDEO_FRAME_HEADER_SIZE];
    FrameInfo info{};
    // The offsets found rise strictly, so the search ends.
    for (DWORD d = dwAt; d != 0; d = NextIndexedFrame(d))
        if (PeekHeader(d, header, &info))
            return d;
    return dwAt;
}

bool CLocalPlayer::ResumeAfterDamage()
{
    Pass& p = *m_pass;
    const DWORD dwFailed = p.dwFwd;
    if (dwFailed >= p.dwEnd)
        return false;
    // An indexed frame that cannot be read either is given up too, so every resumption moves on.
    if (dwFailed == p.dwResumeAt)
        p.dwPassed = std::max(p.dwPassed, dwFailed);
    const DWORD off = NextIndexedFrame(p.dwPassed);
    if (off == 0)
        return false;
    p.dwFwd = p.dwResumeAt = off;
    // The frames passed over may be what the next ones refer to: each channel waits for a key frame.
    zr::CsLock lock(&m_csQueue);
    memset(m_bWaitKey, 1, sizeof(m_bWaitKey));
    return true;
}

CLocalPlayer::Turn CLocalPlayer::BackwardTurn(int nMode)
{
    m_pass->dwShowFrom = 0; // backward from an asked time shows every picture it reads
    if (!ReadPrevFrameHeader())
        return BackwardEntryDone(nMode);
    if (!WantBackward(nMode, m_nSpeed))
        return Turn::Continue;
    return Deliver() ? Turn::Continue : BackwardEntryDone(nMode);
}

CLocalPlayer::Turn CLocalPlayer::ForwardEntryDone(int nMode)
{
    PlayListEntry* e = m_pass->pEntry;
    const WORD wShown = m_pMain->m_pVideoWnd->GetChannelsOnPage();
    PlayListEntry* pNext = nullptr;
    if (nMode == LPLAY_STEP_FORWARD)
    {
        // A single picture goes on only within the recording.
        for (PlayListEntry* f = e; pNext == nullptr && f->m_bJoinNext && f->m_pNext != nullptr;)
        {
            f = f->m_pNext;
            if (Meets(f, wShown))
                pNext = f;
        }
        if (pNext == nullptr)
        {
            // The end of the recording before a channel came again. A step after a seek shows key frames
            // alone and has passed over the frames between them: play and the next steps go on from the last
            // picture it showed, not from the end, which would leave nothing to play.
            if (m_bSeekKeyOnly && m_pass->dwStepShownAt != 0)
                StepReturnTo(m_pass->dwStepShownAt, true, true);
            m_nPlayMode = LPLAY_PAUSE;
            return Turn::Continue;
        }
    }
    else
    {
        for (PlayListEntry* f = e->m_pNext; pNext == nullptr && f != nullptr; f = f->m_pNext)
            if (Meets(f, wShown))
                pNext = f;
    }
    StopAudio();
    if (pNext != nullptr)
    {
        MoveTo(pNext, StartAt::Begin);
        return Turn::NewPass;
    }
    SetPlayMode(LPLAY_PAUSE); // the end of the list pauses
    return Turn::Continue;
}

CLocalPlayer::Turn CLocalPlayer::BackwardEntryDone(int nMode)
{
    PlayListEntry* e = m_pass->pEntry;
    const WORD wShown = m_pMain->m_pVideoWnd->GetChannelsOnPage();
    PlayListEntry* pPrev = nullptr;
    if (nMode == LPLAY_STEP_BACK)
    {
        for (PlayListEntry* f = e; pPrev == nullptr && f->m_bJoinPrev && f->m_pPrev != nullptr;)
        {
            f = f->m_pPrev;
            if (Meets(f, wShown))
                pPrev = f;
        }
    }
    else
    {
        for (PlayListEntry* f = e->m_pPrev; pPrev == nullptr && f != nullptr; f = f->m_pPrev)
            if (Meets(f, wShown))
                pPrev = f;
    }
    if (pPrev != nullptr)
    {
        MoveTo(pPrev, StartAt::End);
        return Turn::NewPass;
    }
    SetPlayMode(LPLAY_PAUSE); // the start of the list pauses
    return Turn::Continue;
}

// ---- which frames are shown -----------------------------------------------------------------------------

bool CLocalPlayer::EveryNthKey(int nEvery)
{
    int& nSkip = m_pass->nKeySkip[m_pass->info.m_byChannel & 0x0F];
    if (nSkip > 0)
    {
        --nSkip;
        return false;
    }
    nSkip = nEvery - 1;
    return true;
}

void CLocalPlayer::WaitDecoderRoom(UINT nChannel)
{
    const int nMode = m_nPlayMode, nSpeed = m_nSpeed;
    while (!m_bFreeRun)
    {
        int nEntries = 0;
        {
            zr::CsLock lock(&m_csQueue);
            if (CDecodeThread* d = m_pDecoder[nChannel & 0x0F])
                nEntries = d->GetQueueEntryCount();
        }
        if (nEntries <= (int)kDecoderQueueLimit + 2 || Interrupted() || m_nPlayMode != nMode || m_nSpeed != nSpeed ||
            m_nSeekState != LSEEK_IDLE)
            return;
        Sleep(1);
    }
}

void CLocalPlayer::StepPauseAt(DWORD dwHeader, bool bAfterSeek)
{
    Pass& p = *m_pass;
    const int nMode = m_nPlayMode;
    const DWORD dwShownAt = p.dwStepShownAt;
    const bool bAtAsked = p.bStepAtAsked;
    SetPlayMode(LPLAY_PAUSE);
    StepReturnTo(dwHeader, nMode == LPLAY_STEP_BACK || bAfterSeek, bAfterSeek);
    if (nMode == LPLAY_STEP_BACK && dwShownAt != 0)
    {
        // Going on forward starts with the pictures shown, not with the key frame before them that ended the
        // step: with key frames seconds apart that would be a jump back.
        p.dwFwd = dwShownAt;
    }
    else if (bAtAsked)
        ResumeAtAskedFrame(dwHeader);
}

void CLocalPlayer::ResumeAtAskedFrame(DWORD dwHeader)
{
    Pass& p = *m_pass;
    // Play and the next picture forward take up after the pictures shown, decoded again from the key frames
    // before them; the next picture back still starts at the frame that ended the step.
    StartAtAskedFrame(dwHeader);
    p.dwBack = dwHeader;
    p.dwBackLimit = dwHeader + 1;
    m_bResyncFwd = 1;
}

void CLocalPlayer::StepReturnTo(DWORD dwHeader, bool bResync, bool bAfterSeek)
{
    Pass& p = *m_pass;
    // The next step in either direction, and play, start with this frame.
    p.dwFwd = p.dwBack = dwHeader;
    p.dwBackLimit = dwHeader + 1;
    p.NewStep();
    if (bResync)
        m_bResyncFwd = 1;
    if (bAfterSeek)
        m_bSeekKeyOnly = 0;
}

bool CLocalPlayer::SingleStepRepeat(int nMode)
{
    Pass& p = *m_pass;
    const WORD wBit = (WORD)(1u << (p.info.m_byChannel & 0x0F));
    if (p.wStepShown & wBit)
    {
        StepPauseAt(p.dwHeaderPos, nMode == LPLAY_STEP_FORWARD && m_bSeekKeyOnly);
        return true;
    }
    p.wStepShown |= wBit;
    p.dwStepShownAt = p.dwHeaderPos;
    return false;
}

bool CLocalPlayer::WantForward(int nMode, int nSpeed)
{
    const FrameInfo& info = m_pass->info;
    const bool bKey = info.m_byFrameType == FRAME_TYPE_KEY;
    if (nMode == LPLAY_SLOW_FORWARD || (nMode == LPLAY_FORWARD && (nSpeed < 2 || nSpeed > 6)))
        return true;
    if (nMode == LPLAY_FORWARD)
    {
        WaitDecoderRoom(info.m_byChannel);
        return bKey && EveryNthKey(nSpeed - 1);
    }
    // Single picture forward: each visible channel once.
    const WORD wShown = m_pMain->m_pVideoWnd->GetChannelsOnPage();
    if (!((wShown >> (info.m_byChannel & 0x0F)) & 1))
        return false;
    if ((m_bSeekKeyOnly && !bKey) || (m_bResyncFwd && info.m_byFrameType == 1))
        return false;
    return !SingleStepRepeat(nMode);
}

bool CLocalPlayer::WantBackward(int nMode, int nSpeed)
{
    const FrameInfo& info = m_pass->info;
    if (info.m_byFrameType != FRAME_TYPE_KEY)
        return false;
    if (nMode == LPLAY_STEP_BACK)
    {
        const WORD wShown = m_pMain->m_pVideoWnd->GetChannelsOnPage();
        if (!((wShown >> (info.m_byChannel & 0x0F)) & 1))
            return false;
        return !SingleStepRepeat(nMode);
    }
    WaitDecoderRoom(info.m_byChannel);
    const int nEvery = (nMode == LPLAY_SLOW_BACKWARD || nSpeed >= -2) ? 1 : std::min(-nSpeed - 1, 5);
    return EveryNthKey(nEvery);
}

// ---- delivering -----------------------------------------------------------------------------------------

void CLocalPlayer::ShowTime(DWORD tFrame)
{
    Pass& p = *m_pass;
    m_tShownTime = (LONG)tFrame;
    if (m_pOwner)
        m_pOwner->SetClockTime((LONG)tFrame);
    if (m_nSeekState == LSEEK_IDLE && tFrame >= m_tSeekBase && tFrame <= m_tSeekEnd)
    {
        const int nPos = (int)(tFrame - m_tSeekBase);
        if (nPos != p.nLastSliderPos)
        {
            p.nLastSliderPos = nPos;
            PostUi(LPUI_SLIDER_POS, nPos);
        }
    }
}

void CLocalPlayer::NameFrame()
{
    Pass& p = *m_pass;
    if (CalcCrc32(0, p.header + 96, 32) == LoadLE32(p.header + 92))
    {
        memcpy(p.info.m_szTitle, p.header + 96, 32);
        return;
    }
    memset(p.info.m_szTitle, 0, sizeof(p.info.m_szTitle));
    snprintf(reinterpret_cast<char*>(p.info.m_szTitle), sizeof(p.info.m_szTitle), "CH%d",
             (p.info.m_byChannel & 0x0F) + 1);
    p.info.m_byTitleUnicode = 0; // our own name is plain text
}

bool CLocalPlayer::TakeResync()
{
    Pass& p = *m_pass;
    const FrameInfo& info = p.info;
    if (!m_bResyncFwd && !m_bResyncBack)
        return true;
    p.llMediaAnchor = (LONGLONG)info.m_dwSec * 1000 + info.m_dwUsec / 1024 - 100;
    p.dwWallAnchor = PaceNow();
    if (m_bResyncFwd)
    {
        ++m_nGeneration;
        const WORD wShown = m_pMain->m_pVideoWnd->GetChannelsOnPage();
        if (!((wShown >> (info.m_byChannel & 0x0F)) & 1) || info.m_byFrameType != FRAME_TYPE_KEY)
            return false;
        m_bResyncFwd = 0;
    }
    m_bResyncBack = 0;
    return true;
}

bool CLocalPlayer::Deliver(bool bShow)
{
    Pass& p = *m_pass;
    FrameInfo& info = p.info;
    if (bShow)
        ShowTime(LoadLE32(p.header + 24));
    NameFrame();
    if (!TakeResync())
        return true; // still looking for a key frame of a shown channel
    info.m_nLiveGeneration = m_nGeneration;
    info.m_byDecodeOnly = bShow ? 0 : 1;
    FrameItem* pItem = NewFrameItem(info.m_dwDataLen);
    if (pItem == nullptr)
        return true;
    if (!p.vid.ReadAt((ULONGLONG)p.dwHeaderPos + VIDEO_FRAME_HEADER_SIZE, pItem->GetData(), info.m_dwDataLen))
    {
        DeleteFrameItem(pItem);
        return false;
    }
    pItem->m_info = info;
    pItem->m_header.m_dwWord[0] = 0x00000901;
    pItem->m_header.m_dwWord[1] = (DWORD)((info.m_byChannel & 0x0F) * 64) << 16;
    if (bShow)
        CheckWatermark(pItem->GetData(), info.m_dwDataLen);
    if (m_onDeliver)
        m_onDeliver(info);
    QueueToDecoder(pItem);
    if (bShow)
        Pace();
    return true;
}

void CLocalPlayer::QueueToDecoder(FrameItem* pItem)
{
    const UINT ch = pItem->m_info.m_byChannel & 0x0F;
    const WORD wShown = m_pMain->m_pVideoWnd->GetChannelsOnPage();
    bool bQueued = false;
    if ((wShown >> ch) & 1)
    {
        zr::CsLock lock(&m_csQueue);
        CDecodeThread* d = m_pDecoder[ch];
        if (d != nullptr && !d->m_bRestart)
        {
            {
                zr::CsLock queue(&d->m_csQueue);
                if (d->m_pFrameList == nullptr)
                    m_bWaitKey[ch] = 1;
                else
                {
                    if (pItem->m_info.m_byFrameType == FRAME_TYPE_KEY)
                        m_bWaitKey[ch] = 0;
                    if (!m_bWaitKey[ch])
                        bQueued = d->QueueFrameLocked(pItem) != FALSE;
                }
            }
            SetEvent(d->m_hEvent);
        }
    }
    else
    {
        // A channel off the page misses frames: when it comes back its decoder starts at a key frame.
        zr::CsLock lock(&m_csQueue);
        m_bWaitKey[ch] = 1;
    }
    if (!bQueued)
        DeleteFrameItem(pItem);
}

void CLocalPlayer::CheckWatermark(const BYTE* pData, DWORD nLength)
{
    const Pass& p = *m_pass;
    std::atomic<int>& state = m_pMain->m_pVideoWnd->m_nWatermarkState[p.info.m_byChannel & 0x0F];
    if (!(m_nPlayMode == LPLAY_FORWARD && m_nSpeed == 1 && m_pMain->m_bWatermark == 1))
    {
        state = -1;
        return;
    }
    if (p.header[51] != 2)
    {
        state = 0;
        return;
    }
    const WORD wMark = (WORD)(p.header[53] | (p.header[54] << 8));
    if (WatermarkSum(pData, nLength) == wMark)
    {
        state = 1;
        return;
    }
    state = 2;
    SetPlayMode(LPLAY_PAUSE); // a picture that is not what was recorded stops the play, with the warning
}

bool CLocalPlayer::PacingInterrupted(int nMode, int nSpeed)
{
    const int nNow = m_nPlayMode;
    return Interrupted() || m_nSpeed != nSpeed || nNow != nMode || nNow == LPLAY_STEP_BACK || nNow == LPLAY_PAUSE ||
           nNow == LPLAY_STEP_FORWARD || m_nSeekState != LSEEK_IDLE;
}

void CLocalPlayer::Pace()
{
    Pass& p = *m_pass;
    if (m_bResyncFwd || m_bFreeRun)
        return;
    const LONGLONG t = (LONGLONG)p.info.m_dwSec * 1000 + p.info.m_dwUsec / 1024;
    m_llVideoMs = t;
    const int nMode = m_nPlayMode, nSpeed = m_nSpeed;
    const LONGLONG llAhead = t - p.llMediaAnchor, llBehind = p.llMediaAnchor - t;
    static const int kFwdShift[5] = {1, 2, 4, 6, 8};
    static const int kBackShift[4] = {2, 4, 6, 8};
    if (nMode == LPLAY_SLOW_BACKWARD)
        p.llDue = 2 * llBehind;
    else if (nMode == LPLAY_SLOW_FORWARD)
        p.llDue = 2 * llAhead;
    else if (nSpeed == 1)
        p.llDue = llAhead;
    else if (nSpeed >= 2 && nSpeed <= 6)
        p.llDue = llAhead / (1LL << kFwdShift[nSpeed - 2]);
    else if (nSpeed == -2)
        p.llDue = llBehind;
    else if (nSpeed <= -3 && nSpeed >= -6)
        p.llDue = llBehind / (1LL << kBackShift[-nSpeed - 3]);
    const DWORD dwStart = PaceNow();
    for (;;)
    {
        const LONGLONG llElapsed = (LONGLONG)(DWORD)(PaceNow() - p.dwWallAnchor);
        if (llElapsed >= p.llDue || PacingInterrupted(nMode, nSpeed))
            return;
        if (PaceNow() - dwStart > kPacingGiveUpMs)
        {
            // A gap in the recording (or a clock that jumped): go on from this frame.
            p.llMediaAnchor = t;
            p.dwWallAnchor = PaceNow();
            p.llDue = 0;
            return;
        }
        PaceWait((DWORD)std::min<LONGLONG>(p.llDue - llElapsed, 50));
    }
}

void CLocalPlayer::PaceWait(DWORD nMs)
{
    if (m_pPaceClock != nullptr)
        m_pPaceClock->Wait(m_hWake, nMs);
    else
        WaitWake(nMs);
}

// ---- seeking --------------------------------------------------------------------------------------------

CLocalPlayer::Turn CLocalPlayer::SeekStep()
{
    Pass& p = *m_pass;
    m_nSeekState.exchange(LSEEK_RUNNING);
    StopAudio();
    m_bResyncFwd = 1;
    const int nMode = m_nPlayMode;
    const bool bBackward = IsBackwardMode(nMode);
    DWORD tAsked = m_tSeekTarget;
    DWORD tTarget = tAsked;
    PlayListEntry* e = MoveToTargetEntry(&tTarget, bBackward);
    if (e != p.pEntry)
    {
        // The seek goes on in the entry that holds the target, after its files are open (unless a newer
        // target was asked for meanwhile).
        m_tSeekTarget.compare_exchange_strong(tAsked, tTarget);
        MoveTo(e, StartAt::Keep);
        return Turn::NewPass;
    }
    DWORD dwFound = 0;
    p.dwShowFrom = 0;
    const bool bFound = SeekByIndex(tTarget, &dwFound);
    const bool bStep = nMode == LPLAY_STEP_FORWARD;
    if (bFound && bStep)
    {
        // The pictures of a release while paused are those of the asked time, decoded from each channel's
        // key frame before it: key frames alone could lie far after it, or not come before the end at all,
        // and play would then go on from there or find nothing left.
        StartAtAskedFrame(dwFound);
    }
    else if (bFound)
        SetReadPosition(dwFound);
    p.NewStep();
    p.bStepAtAsked = bFound && bStep;
    m_bSeekKeyOnly = bStep && !bFound;
    int nExpected = LSEEK_RUNNING;
    m_nSeekState.compare_exchange_strong(nExpected, LSEEK_IDLE); // a newer request runs next turn
    return Turn::Continue;
}

PlayListEntry* CLocalPlayer::MoveToTargetEntry(DWORD* ptTarget, bool bBackward)
{
    PlayListEntry* e = m_pass->pEntry;
    DWORD t = *ptTarget;
    if (t < e->m_tStart)
    {
        while (e->m_pPrev != nullptr && e->m_tStart > t)
            e = e->m_pPrev;
        if (t > e->m_tEnd && e->m_pNext != nullptr) // in the gap after e
        {
            if (bBackward)
                t = e->m_tEnd;
            else
            {
                e = e->m_pNext;
                t = e->m_tStart;
            }
        }
    }
    else if (t > e->m_tEnd)
    {
        while (e->m_pNext != nullptr && e->m_tEnd < t)
            e = e->m_pNext;
        if (t < e->m_tStart && e->m_pPrev != nullptr) // in the gap before e
        {
            if (bBackward)
            {
                e = e->m_pPrev;
                t = e->m_tEnd;
            }
            else
                t = e->m_tStart;
        }
    }
    // The walks stop at the ends of the list.
    *ptTarget = std::clamp(t, e->m_tStart, std::max(e->m_tStart, e->m_tEnd));
    return e;
}

bool CLocalPlayer::SeekByIndex(DWORD tTarget, DWORD* pdwFound)
{
    Pass& p = *m_pass;
    size_t k0 = 0, k1 = 0;
    if (!SegmentEntryRun(p.set, p.pEntry->m_nSegment, &k0, &k1))
        return false;
    const IdxSegmentSlot& slot = p.set.slots[p.pEntry->m_nSegment];
    // The guess: one entry per second from the segment's start (never before the run, never past it).
    size_t k = k0 + (tTarget > slot.m_tStart ? std::min<size_t>(tTarget - slot.m_tStart, k1 - 1 - k0) : 0);
    auto timeOf = [&](size_t i) -> LONGLONG
    {
        const DWORD off = p.set.entries[i].m_dwVidOffset;
        BYTE header[VIDEO_FRAME_HEADER_SIZE];
        if (off < p.dwBegin || off >= p.dwEnd || !ReadVideoRecordHeader(p.vid.Handle(), p.set.vidSize, off, header))
            return -1; // unreadable: counts as before any target
        return (LONGLONG)LoadLE32(header + 24);
    };
    // Walk in one direction only, so that entries out of time order cannot make it swing: forward to the
    // first entry at or after the target, or back to the first of the entries at or after it.
    if (timeOf(k) < (LONGLONG)tTarget)
    {
        while (k + 1 < k1 && timeOf(k) < (LONGLONG)tTarget)
            ++k;
    }
    else
    {
        while (k > k0 && timeOf(k - 1) >= (LONGLONG)tTarget)
            --k;
    }
    const DWORD off = p.set.entries[k].m_dwVidOffset;
    if (off < p.dwBegin || off >= p.dwEnd)
        return false;
    *pdwFound = off;
    return true;
}
