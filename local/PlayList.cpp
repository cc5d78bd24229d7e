// The local play list (PlayList.h).
#include "PlayList.h"

#include "LocalPlayer.h"
#include "FileSet.h"
#include "SetFile.h"
#include "SetOrder.h"

#include "TimeText.h"
#include "stream.h"

#include "afxfile.h"
#include "afxmodule.h"

#include <algorithm>
#include <cstring>

namespace
{

// Swaps the last three characters, so "x.idx" with "vid" becomes "x.vid". With a three-letter
// extension the length does not change, and a length check on one path therefore covers its
// siblings. A path under three characters comes back as it was.
std::string Sibling(const std::string& path, const char* pszExt)
{
    std::string p = path;
    if (p.size() >= 3)
        p.replace(p.size() - 3, 3, pszExt);
    return p;
}

// Decides by the .vid file's content whether an index belongs to a set; a file that cannot be
// opened or read counts as none.
bool HasSetTag(const std::string& vidPath)
{
    CSetFile vid;
    BYTE tag[16];
    if (!vid.Open(vidPath) || !vid.ReadAt(0, tag, sizeof(tag)))
        return false;
    // Ends the 16 bytes with a zero before the tag test sees them.
    tag[15] = 0;
    return IsFileSetTag(tag);
}

// The entry index (into FileSetInfo::entries) of a slot's first index entry.
size_t FirstEntryIndex(const IdxSegmentSlot& slot)
{
    // Converts a byte offset in the .idx file to an array index: IDX_ENTRY_OFFSET + 2 *
    // IDX_ENTRY_SIZE gives 2. An offset below IDX_ENTRY_OFFSET would wrap, so this is for slots
    // that ReadFileSet has delivered.
    return (slot.m_dwFirstEntry - IDX_ENTRY_OFFSET) / IDX_ENTRY_SIZE;
}

DWORD AudOffsetOrNone(DWORD dwAud)
{
    // A set writes 0 while it has no audio yet: anything inside the .aud file header means none.
    return dwAud < FILE_HEADER_SIZE ? NO_AUDIO_POS : dwAud;
}

// The frame-time and microsecond words of the header at a .vid offset; FALSE when it cannot be read.
bool ReadFrameTime(CSetFile& vid, ULONGLONG nVidSize, DWORD dwOffset, DWORD* ptTime, DWORD* pdwUsec)
{
    BYTE header[VIDEO_FRAME_HEADER_SIZE];
    // On failure the outputs stay untouched, so callers initialise them.
    if (!ReadVideoRecordHeader(vid.Handle(), nVidSize, dwOffset, header))
        return false;
    *ptTime = LoadLE32(header + 24);
    if (pdwUsec)
        *pdwUsec = LoadLE32(header + FRAME_DESC_OFFSET + 24);
    return true;
}

// Takes the part after the last separator of either kind and drops four characters:
// "Download/abc.vid" gives "abc".
std::string SetNameOf(const char* pszVidPath)
{
    const char* p = pszVidPath;
    for (const char* q = pszVidPath; *q; ++q)
        if (*q == '/' || *q == '\\')
            p = q + 1;
    std::string name = p;
    if (name.size() >= 4)
        name.resize(name.size() - 4);
    return name;
}

// One bit stands for one channel. A video mask of 0x30 against a page of 0x0F has no common bit,
// so the entry would show nothing there.
bool MeetsPage(const PlayListEntry* e, WORD wShown)
{
    return (e->m_dwVideoMask & wShown) != 0;
}

} // namespace

// Without an application state the folder is empty. On removable media the folder is next to the
// program, whatever location is configured.
std::string LocalDownloadFolder(const CAppState* pState)
{
    if (pState == nullptr)
        return std::string();
    if (pState->m_bRemovableMedia)
        return zr::ProgramFolder() + "/Download/";
    return DownloadFolder(pState->m_strLocation);
}

// ---- set scan, order and join flags ---------------------------------------------------------------------

std::vector<PlaySet> ScanPlaySets(const std::string& folder)
{
    std::vector<PlaySet> sets;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((folder + "*.idx").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return sets;
    do
    {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        PlaySet s;
        s.idxPath = folder + fd.cFileName;
        s.name.assign(fd.cFileName, strnlen(fd.cFileName, sizeof(fd.cFileName)));
        // A path the entries cannot hold, or a name that the views' name matching would cut at a '\'.
        if (s.name.size() <= 4 || s.idxPath.size() > PLAY_PATH_MAX || s.name.find('\\') != std::string::npos)
            continue;
        s.name.resize(s.name.size() - 4);
        // The .idx file only supplies the name; a set counts when its .vid file carries the tag.
        if (HasSetTag(Sibling(s.idxPath, "vid")))
            sets.push_back(std::move(s));
    } while (sets.size() < MAX_PLAY_SETS && FindNextFileA(hFind, &fd));
    FindClose(hFind);
    return sets;
}

// Reads the times of each set, sorts by first start, then pulls continued recordings together. A
// set whose index cannot be read stays in the list with the values it had. SetJoinFlags compares
// neighbours and so depends on this order.
void OrderPlaySets(std::vector<PlaySet>& sets)
{
    for (PlaySet& s : sets)
    {
        CSetFile idx;
        FileHeader header{}, trailer{};
        IdxSummary summary{};
        if (!idx.Open(s.idxPath) || !idx.ReadAt(0, &header, sizeof(header)))
            continue;
        s.tHeadRoll = header.m_tRollOver;
        // A set still written, or cut off, has no trailer: its last bytes are index entries.
        if (idx.Size() >= 2 * FILE_HEADER_SIZE && idx.ReadAt(idx.Size() - FILE_HEADER_SIZE, &trailer, sizeof(trailer)) &&
            trailer.m_dwMagic == FILE_TRAILER_MAGIC)
            s.tTrailerRoll = trailer.m_tRollOver;
        if (idx.ReadAt(IDX_SUMMARY_OFFSET, &summary, sizeof(summary)))
            s.tFirst = summary.m_tFirst;
    }
    OrderAsExchangeSort(sets, [](const PlaySet& s) { return s.tFirst; });
    // Continued recordings: the first later set whose header carries a set's trailer roll-over value moves
    // directly behind it.
    for (size_t i = 0; i + 1 < sets.size(); ++i)
    {
        const DWORD t = sets[i].tTrailerRoll;
        // A value of 0 means there is no roll-over to match, so such a set cannot pull another
        // behind it.
        if (t == 0)
            continue;
        for (size_t j = i + 1; j < sets.size(); ++j)
        {
            if (sets[j].tHeadRoll == t)
            {
                // The sets in between move back by one and keep their order: with A B C D and D
                // continuing A, the result is A D B C. The next round looks at D, so a longer
                // chain is gathered link by link.
                std::rotate(sets.begin() + (ptrdiff_t)i + 1, sets.begin() + (ptrdiff_t)j,
                            sets.begin() + (ptrdiff_t)j + 1);
                break;
            }
        }
    }
}

// Two neighbours are joined when the earlier one's trailer value equals the later one's header
// value and is not 0. Both flags use the same test, so set k's next flag agrees with set k+1's
// previous flag.
void SetJoinFlags(const std::vector<PlaySet>& sets, size_t k, BYTE* pbJoinPrev, BYTE* pbJoinNext)
{
    *pbJoinPrev = k > 0 && k < sets.size() && sets[k].tHeadRoll != 0 && sets[k].tHeadRoll == sets[k - 1].tTrailerRoll;
    *pbJoinNext = k + 1 < sets.size() && sets[k].tTrailerRoll != 0 && sets[k].tTrailerRoll == sets[k + 1].tHeadRoll;
}

// ---- entries --------------------------------------------------------------------------------------------

PlayListEntry* CPlayListBuilder::Build(const std::string& folder, const LocalPlayRequest& request)
{
    // The order has to be settled before the loop, since the join flags depend on which sets stand
    // side by side.
    std::vector<PlaySet> sets = ScanPlaySets(folder);
    OrderPlaySets(sets);
    // Shared by all the files, so only the first matching segment of the whole list is moved to
    // the requested time.
    bool bFound = false;
    for (size_t k = 0; k < sets.size(); ++k)
    {
        BYTE bPrev = 0, bNext = 0;
        SetJoinFlags(sets, k, &bPrev, &bNext);
        LoadPlayFile(sets[k].idxPath.c_str(), request, &bFound, bPrev, bNext);
    }
    return FindStartEntry(request);
}

// Adds one entry per segment of a set. A set that cannot be read, has no video or counts no
// segment adds nothing, and the build goes on with the next.
void CPlayListBuilder::LoadPlayFile(const char* pszIdxPath, const LocalPlayRequest& request, bool* pbFound,
                                    BYTE bJoinPrevSet, BYTE bJoinNextSet)
{
    const std::string idxPath = pszIdxPath ? pszIdxPath : "";
    const std::string vidPath = Sibling(idxPath, "vid");
    FileSetInfo info;
    if (vidPath.size() > PLAY_PATH_MAX || !ReadFileSet(idxPath.c_str(), &info) || info.vidSize == 0)
        return;
    // A set whose summary counts no segment has none to play.
    const size_t m = info.HasSummary() ? info.slots.size() : 0;
    if (m == 0)
        return;
    CSetFile vid;
    if (!vid.Open(vidPath))
        return;
    const bool bAudOpen = info.audSize >= FILE_HEADER_SIZE;
    // One more element than segments: segment i runs from element i to element i + 1. Begins of
    // 100 and 500 with a data end of 900 give 100 to 500 and 500 to 900.
    std::vector<DWORD> vidBegin(m + 1), audBegin(m + 1);
    for (size_t i = 0; i < m; ++i)
    {
        const IdxEntry& e = info.entries[FirstEntryIndex(info.slots[i])];
        vidBegin[i] = e.m_dwVidOffset;
        audBegin[i] = e.m_dwAudOffset;
    }
    vidBegin[m] = (DWORD)info.vidDataEnd;
    audBegin[m] = bAudOpen ? (DWORD)info.audDataEnd : 0;
    const std::string name = SetNameOf(vidPath.c_str());
    for (size_t i = 0; i < m; ++i)
    {
        const IdxSegmentSlot& slot = info.slots[i];
        // Only channels present in both masks count, and only the low 16: video 0x0F with channels
        // 0x05 leaves 0x05.
        const DWORD dwVideoMask = slot.m_dwVideoMask & slot.m_dwChannelMask & 0xFFFF;
        DWORD dwAudioMask = slot.m_dwAudioMask & slot.m_dwChannelMask & 0xFFFF;
        // A segment whose audio begins where the next one begins holds no audio, whatever its mask
        // says.
        if (audBegin[i] == audBegin[i + 1])
            dwAudioMask = 0;
        DWORD tPlay = slot.m_tStart;
        const IdxEntry& first = info.entries[FirstEntryIndex(slot)];
        DWORD dwVidPos = first.m_dwVidOffset, dwAudPos = AudOffsetOrNone(first.m_dwAudOffset);
        // An empty name in the request accepts any set.
        const bool bNamed = request.m_szName[0] == '\0' || name == request.m_szName;
        // FindFramePos stands last because it reads the set again from disk. When it fails, the
        // positions keep the segment's beginning and a later segment may still match.
        if (!*pbFound && bNamed && slot.m_tStart <= request.m_tStart && request.m_tStart <= slot.m_tEnd &&
            FindFramePos(vidPath.c_str(), (UINT)i, request.m_tStart, &dwVidPos, &dwAudPos))
        {
            *pbFound = true;
            tPlay = request.m_tStart;
        }
        DWORD tFrame = 0, dwUsec = 0;
        // An unreadable header costs only the microseconds; the entry is added all the same.
        if (!ReadFrameTime(vid, info.vidSize, dwVidPos, &tFrame, &dwUsec))
            dwUsec = 0;
        const BYTE bAudio = bAudOpen && dwAudioMask != 0 && dwAudPos != NO_AUDIO_POS;
        // Segments inside a set always join each other; only the outer edges take the set's flags.
        // A set with a single segment takes both from its neighbours.
        const BYTE bJoinPrev = i == 0 ? bJoinPrevSet : 1;
        const BYTE bJoinNext = i + 1 == m ? bJoinNextSet : 1;
        AddPlaySegment(vidPath.c_str(), (UINT)i, slot.m_tStart, tPlay, slot.m_tEnd, dwVidPos, dwAudPos,
                       vidBegin[i], vidBegin[i + 1], audBegin[i], audBegin[i + 1], dwVideoMask, dwAudioMask, bAudio,
                       bJoinPrev, bJoinNext, slot.m_byKind, dwUsec);
    }
}

// Allocates an entry and appends it to the video window's list, which owns it from then on.
// Entries are linked in call order, so the order of the sets becomes the play order.
void CPlayListBuilder::AddPlaySegment(const char* pszVidPath, UINT nSegment, DWORD tStart, DWORD tPlay, DWORD tEnd,
                                      DWORD dwVidPos, DWORD dwAudPos, DWORD dwVidBegin, DWORD dwVidEnd,
                                      DWORD dwAudBegin, DWORD dwAudEnd, DWORD dwVideoMask, DWORD dwAudioMask,
                                      BYTE bAudio, BYTE bJoinPrev, BYTE bJoinNext, UINT nKind,
                                      DWORD dwFrameHeader84)
{
    // This length check bounds both strcpy calls below, as the .aud path is as long as the .vid
    // path.
    if (m_pVideo == nullptr || pszVidPath == nullptr || strlen(pszVidPath) > PLAY_PATH_MAX)
        return;
    auto* e = new PlayListEntry{};
    e->m_bAudio = bAudio;
    e->m_nSegment = nSegment;
    strcpy(e->m_szVidPath, pszVidPath);
    strcpy(e->m_szAudPath, Sibling(pszVidPath, "aud").c_str());
    e->m_tStart = tStart;
    e->m_tPlay = tPlay;
    e->m_tEnd = tEnd;
    e->m_dwVidPos = dwVidPos;
    e->m_dwAudPos = dwAudPos;
    e->m_dwVideoMask = dwVideoMask;
    e->m_dwAudioMask = dwAudioMask;
    e->m_dwVidBegin = dwVidBegin;
    e->m_dwVidEnd = dwVidEnd;
    e->m_dwAudBegin = dwAudBegin;
    e->m_dwAudEnd = dwAudEnd;
    e->m_bJoinPrev = bJoinPrev;
    e->m_bJoinNext = bJoinNext;
    e->m_nKind = nKind;
    e->m_dwFrameHeader84 = dwFrameHeader84;
    // The head alone tells whether the list is empty; the tail is read only when there is a head.
    if (m_pVideo->m_pPlayListHead == nullptr)
    {
        m_pVideo->m_pPlayListHead = e;
    }
    else
    {
        e->m_pPrev = m_pVideo->m_pPlayListTail;
        m_pVideo->m_pPlayListTail->m_pNext = e;
    }
    m_pVideo->m_pPlayListTail = e;
}

// Picks the entry to begin with and makes it the list's head.
PlayListEntry* CPlayListBuilder::FindStartEntry(const LocalPlayRequest& request)
{
    PlayListEntry* e = FirstPlayEntry(m_pVideo->m_pPlayListHead);
    const bool bNamed = request.m_szName[0] != '\0';
    for (; e != nullptr; e = e->m_pNext)
    {
        // A named request needs a segment that contains the time, its end included. An unnamed one
        // takes the first entry ending after the time, even across a gap: with 100-200 and
        // 300-400, time 250 starts the second entry when unnamed and finds nothing when named.
        if (bNamed ? MatchFileTitle(request.m_szName, e->m_szVidPath) && e->m_tStart <= request.m_tStart &&
                         request.m_tStart <= e->m_tEnd
                   : e->m_tEnd > request.m_tStart)
            break;
    }
    // Passed entries stay linked: the list is freed whole from any of its entries. With no start entry the
    // list is freed at once, for nothing can reach it any more.
    if (e == nullptr)
        m_pVideo->FreePlayList();
    else
        m_pVideo->m_pPlayListHead = e;
    return e;
}

// ---- the index walk -------------------------------------------------------------------------------------

BOOL FindFramePos(const char* pszVidPath, UINT nSegment, DWORD t, DWORD* pdwVidPos, DWORD* pdwAudPos,
                  DWORD* pdwFrameHeader84)
{
    if (pszVidPath == nullptr)
        return FALSE;
    const std::string vidPath = pszVidPath;
    FileSetInfo info;
    // The index is read and checked afresh on each call, so nothing is cached between seeks. A
    // segment number beyond the slots fails here.
    if (!ReadFileSet(Sibling(vidPath, "idx").c_str(), &info) || nSegment >= info.slots.size())
        return FALSE;
    CSetFile vid;
    if (!vid.Open(vidPath))
        return FALSE;
    // The walk goes on past the segment into the following ones; it ends with the index (checked entries
    // only, never the trailer). A damaged record costs only its own second: the walk passes over it, so a
    // time at or before it finds the next frame that can be read.
    for (size_t k = FirstEntryIndex(info.slots[nSegment]); k < info.entries.size(); ++k)
    {
        DWORD tFrame = 0, dwUsec = 0;
        if (!ReadFrameTime(vid, info.vidSize, info.entries[k].m_dwVidOffset, &tFrame, &dwUsec))
            continue;
        // The first frame at or after t wins: with frames at 10, 12 and 14, time 13 finds 14.
        if (tFrame >= t)
        {
            *pdwVidPos = info.entries[k].m_dwVidOffset;
            *pdwAudPos = AudOffsetOrNone(info.entries[k].m_dwAudOffset);
            if (pdwFrameHeader84)
                *pdwFrameHeader84 = dwUsec;
            return TRUE;
        }
    }
    // The position outputs were not touched, so a caller's earlier values survive a failed search.
    return FALSE;
}

// Moves the entry's two file positions only; setting m_tPlay is left to the caller.
BOOL FindFramePosByTime(PlayListEntry* pEntry, DWORD t)
{
    if (pEntry == nullptr)
        return FALSE;
    return FindFramePos(pEntry->m_szVidPath, pEntry->m_nSegment, t, &pEntry->m_dwVidPos, &pEntry->m_dwAudPos);
}

// ---- seek of a running player ---------------------------------------------------------------------------

PlayListEntry* FirstPlayEntry(PlayListEntry* pAny)
{
    PlayListEntry* e = pAny;
    // The chain is the builder's: finite and without cycles.
    while (e != nullptr && e->m_pPrev != nullptr)
        e = e->m_pPrev;
    return e;
}

namespace
{

// The first entry from e on that shows a channel of the page (e itself when it does).
PlayListEntry* FirstMeeting(PlayListEntry* e, WORD wShown)
{
    while (e != nullptr && !MeetsPage(e, wShown))
        e = e->m_pNext;
    return e;
}

// Finds the first entry that contains t or starts after it. With 100-200 and 300-400, time 150 is
// inside the first, 200 falls to the second as a gap because an end is exclusive here, and 400
// gives null.
PlayListEntry* TargetOfTime(PlayListEntry* pFirst, DWORD t, bool* pbInside)
{
    for (PlayListEntry* e = pFirst; e != nullptr; e = e->m_pNext)
    {
        if (e->m_tStart <= t && t < e->m_tEnd)
        {
            *pbInside = true;
            return e;
        }
        if (e->m_tStart > t)
        {
            *pbInside = false; // t lies in a gap before this entry: it plays from its beginning
            return e;
        }
    }
    return nullptr;
}

// Untimed, t is ignored and the set's first segment is returned. Timed, the segment must also
// contain t, its end excluded, and a gap gives null.
PlayListEntry* TargetOfSet(PlayListEntry* pFirst, const char* pszSet, DWORD t, bool bTimed)
{
    for (PlayListEntry* e = pFirst; e != nullptr; e = e->m_pNext)
        if (MatchFileTitle(pszSet, e->m_szVidPath) && (!bTimed || (e->m_tStart <= t && t < e->m_tEnd)))
            return e;
    return nullptr;
}

} // namespace

// Chooses the entry a running player should jump to and sets its play position. pAny may be any
// entry of the list, since the search starts from its first one.
PlayListEntry* FindSeekTarget(PlayListEntry* pAny, WORD wShown, LocalSeekView view, const char* pszSetName, DWORD t)
{
    PlayListEntry* pFirst = FirstPlayEntry(pAny);
    for (PlayListEntry* e = pFirst; e != nullptr; e = e->m_pNext)
    {
        // An earlier start or seek may have left an entry in mid-segment. It is put back to its
        // beginning, or it would begin in the middle when playback reaches it. This happens even
        // when no target is found.
        if (e->m_tPlay != e->m_tStart)
        {
            e->m_tPlay = e->m_tStart;
            e->m_dwVidPos = e->m_dwVidBegin;
            // The stored begin is the raw index value, which can lie inside the .aud header, so it
            // is translated again.
            e->m_dwAudPos = AudOffsetOrNone(e->m_dwAudBegin);
        }
    }
    bool bInside = false;
    PlayListEntry* pTarget = nullptr;
    switch (view)
    {
    case SEEK_FROM_DAY_VIEW:
        pTarget = TargetOfTime(pFirst, t, &bInside);
        break;
    case SEEK_FROM_BOOKMARK:
        pTarget = TargetOfSet(pFirst, pszSetName ? pszSetName : "", t, true);
        // Set before the search result is checked; a null target returns below before the flag is
        // used.
        bInside = true;
        break;
    case SEEK_FROM_EVENT_LIST:
        // The time only selects the segment. bInside stays false, so an event plays from its
        // beginning.
        pTarget = TargetOfSet(pFirst, pszSetName ? pszSetName : "", t, true);
        break;
    case SEEK_FROM_FILE_LIST:
        pTarget = TargetOfSet(pFirst, pszSetName ? pszSetName : "", t, false);
        break;
    }
    if (pTarget == nullptr)
        return nullptr;
    // An entry without a channel on the page would show nothing, so the next one that has such a
    // channel is taken instead, and the requested time no longer applies.
    if (!MeetsPage(pTarget, wShown))
        return FirstMeeting(pTarget->m_pNext, wShown); // taken from its beginning
    if (bInside)
    {
        // Positions first, time second: when no frame is found, m_tPlay still equals m_tStart and
        // the entry is unchanged.
        if (!FindFramePosByTime(pTarget, t))
            return nullptr;
        pTarget->m_tPlay = t;
    }
    return pTarget;
}

// Joins the search to the player. The returned target remains part of the video window's list; the
// player is only asked to jump to it.
BOOL SeekRunningPlayer(CVideoViewDlg* pVideo, CLocalPlayer* pPlayer, LocalSeekView view, const char* pszSetName,
                       DWORD t, UINT nKind)
{
    if (pVideo == nullptr || pPlayer == nullptr || pVideo->m_pPlayListHead == nullptr)
        return FALSE;
    PlayListEntry* pTarget =
        FindSeekTarget(pVideo->m_pPlayListHead, pVideo->GetChannelsOnPage(), view, pszSetName, t);
    if (pTarget == nullptr)
        return FALSE;
    // Changed only after a target was found, so a failed seek leaves the key as it was. Views
    // other than the event list reset it to 0.
    pVideo->m_nPlayKey = view == SEEK_FROM_EVENT_LIST ? nKind : 0;
    pPlayer->RequestJump(pTarget);
    return TRUE;
}
