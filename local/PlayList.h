// The local play list: every downloaded file set of the Download folder, put in time order with the sets of
// one download that was cut in pieces kept together, each recorded segment one PlayListEntry in the video
// window's list; the start entry of a play request; the index walk that finds the frame of a second; and the
// move of a running player to another place in the list (the seek of the local views).
//
// Everything here runs on the UI thread. The build runs while no local player exists; the seek runs while
// the player's thread walks the same list, and hands the target to the player through its jump request
// (CLocalPlayer::RequestJump), so the player never reads an entry field that the UI thread writes.
//
// Every set is outside input: counts, offsets and lengths are those ReadFileSet checked (FileSet.h), names
// and paths are built as strings and a set whose paths do not fit the entry's 260-byte fields is skipped.
#pragma once

#include "FileSet.h"
#include "videoviewdlg.h"

#include <string>
#include <vector>

class CLocalPlayer;

// What a local view asks to play (its address travels in WM_LOCAL_PLAY's WPARAM; the frame copies it).
struct LocalPlayRequest
{
    char m_szName[260]; // base name of one set (no folder, no ".idx"); empty = every set
    UINT m_nListId;     // row id of the local file list (that view's own)
    DWORD m_tStart;     // time to start playing at
    DWORD m_tEnd;       // end of the span the view chose (the build does not read it)
};

// At most this many sets take part in one build.
constexpr size_t MAX_PLAY_SETS = 100000;
// The paths in a PlayListEntry: at most this many bytes before the terminating zero.
constexpr size_t PLAY_PATH_MAX = 259;

// One set as the build orders it.
struct PlaySet
{
    std::string idxPath;    // the .idx file as found in the folder
    std::string name;       // its base name (the file name less ".idx")
    DWORD tFirst = 0;       // IdxSummary.m_tFirst (0 when the .idx cannot be read)
    DWORD tHeadRoll = 0;    // the .idx header's roll-over time
    DWORD tTrailerRoll = 0; // the .idx trailer's roll-over time
};

// The Download folder the local views read: "<root>/Download/", where the root is the storage root, or the
// program's own folder when the program runs from removable media.
std::string LocalDownloadFolder(const CAppState* pState);

// The set scan: every "*.idx" of the folder whose .vid beside it starts with the set tag, in the order the
// folder lists them; at most MAX_PLAY_SETS.
std::vector<PlaySet> ScanPlaySets(const std::string& folder);
// Reads each set's roll-over times and first start, sorts by the first start (equal starts as SetOrder.h
// puts them) and pulls each continued set directly behind the set it continues.
void OrderPlaySets(std::vector<PlaySet>& sets);
// The join flags of set k of the ordered sets: the set continues the one before / is continued by the next.
void SetJoinFlags(const std::vector<PlaySet>& sets, size_t k, BYTE* pbJoinPrev, BYTE* pbJoinNext);

// The builder of one play list into the video window.
class CPlayListBuilder
{
public:
    explicit CPlayListBuilder(CVideoViewDlg* pVideo) : m_pVideo(pVideo) {}

    // The whole build for a request: scan, order, entries of every set, start position. Returns the start
    // entry (also the video window's current entry), or null when nothing qualifies (nothing to play).
    PlayListEntry* Build(const std::string& folder, const LocalPlayRequest& request);

    // Appends the entries of one set; *pbFound is shared by the sets of one build (the start was found).
    void LoadPlayFile(const char* pszIdxPath, const LocalPlayRequest& request, bool* pbFound, BYTE bJoinPrevSet,
                      BYTE bJoinNextSet);
    // Allocates one entry with these values (the .aud path made from the .vid path) and appends it at the
    // video window's tail.
    void AddPlaySegment(const char* pszVidPath, UINT nSegment, DWORD tStart, DWORD tPlay, DWORD tEnd,
                        DWORD dwVidPos, DWORD dwAudPos, DWORD dwVidBegin, DWORD dwVidEnd, DWORD dwAudBegin,
                        DWORD dwAudEnd, DWORD dwVideoMask, DWORD dwAudioMask, BYTE bAudio, BYTE bJoinPrev,
                        BYTE bJoinNext, UINT nKind, DWORD dwFrameHeader84);
    // Moves the video window's current entry to the start entry of the request (from the list's first
    // entry); null when none qualifies.
    PlayListEntry* FindStartEntry(const LocalPlayRequest& request);

private:
    CVideoViewDlg* m_pVideo;
};

// The first indexed frame of the entry's set at or after t, from the entry's segment on (the walk may go on
// into the following segments of the set), passing over damaged records (a header that cannot be read whole):
// its .vid and .aud offsets into *pdwVidPos and *pdwAudPos (the audio offset 0xFFFFFFFF where the set has no
// audio at that frame: none recorded yet, or its .aud missing or too short) and, with pdwFrameHeader84, the
// frame header's microsecond word. FALSE, with nothing changed, when the set's index cannot be read or is not
// a set's, nSegment is not one of its segments, or no indexed frame at or after t can be read (the .vid
// missing or damaged there).
BOOL FindFramePos(const char* pszVidPath, UINT nSegment, DWORD t, DWORD* pdwVidPos, DWORD* pdwAudPos,
                  DWORD* pdwFrameHeader84 = nullptr);
// The same into the entry's m_dwVidPos and m_dwAudPos.
BOOL FindFramePosByTime(PlayListEntry* pEntry, DWORD t);

// The local views that move a running player.
enum LocalSeekView
{
    SEEK_FROM_DAY_VIEW,       // day view and date/time view: a time
    SEEK_FROM_BOOKMARK,       // a bookmark: a set and a time
    SEEK_FROM_EVENT_LIST,     // an event: a set and its start, played from the segment's beginning
    SEEK_FROM_FILE_LIST,      // a set, from its first segment
};

// The seek of a running player by a local view: every entry's play position back to its beginning, the
// target entry found by the view's rule (one that shows a channel of the current page), the player told to
// jump there. nKind is the event list's kind filter (the video window's play key). FALSE: no target, the
// player stays where it is.
BOOL SeekRunningPlayer(CVideoViewDlg* pVideo, CLocalPlayer* pPlayer, LocalSeekView view, const char* pszSetName,
                       DWORD t, UINT nKind = 0);
// The target entry of such a seek (with its play position set), or null; what SeekRunningPlayer hands on.
PlayListEntry* FindSeekTarget(PlayListEntry* pAny, WORD wShown, LocalSeekView view, const char* pszSetName,
                              DWORD t);

// The first entry of the list that holds pAny (null for null).
PlayListEntry* FirstPlayEntry(PlayListEntry* pAny);
