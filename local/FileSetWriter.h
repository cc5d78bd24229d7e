// The writing of a download into local file sets (FileSet.h): segments, index entries, back links, slots,
// the summary and the trailers at close, and the cut into a new set at 1 GiB of video or 1,022 segments.
// Used by the download writer's thread (CTransferThread) only; it knows no thread and no window.
//
// A set stays readable whatever stops the download (a kill, a crash, a full disk): its file headers, zero
// summary and slot area reach the disk when it opens, and each sync (Sync: every segment's end, and SyncIfDue
// at least every SYNC_INTERVAL_MS while data comes) brings the video and audio records to the disk first, then
// the index entries that point at them, then the finished slots, the open segment's slot as it stands and a
// summary that counts it. Between syncs only whole records reach the files. A set cut off at any moment reads
// back with the readers' own rules (FileSet.h: a set without trailers ends at its last whole record) up to
// its last sync. A write that fails ends the set there: the files are cut back to their last whole record, the
// index keeps the entries of the records on the disk and counts the segments they cover, the trailers go on
// where the disk still takes them, and every later message is discarded.
#pragma once

#include "FileSet.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

// The longest time between two syncs while data comes.
constexpr DWORD SYNC_INTERVAL_MS = 2000;

class CFileSetWriter
{
public:
    // folder: the Download folder ("<root>/Download/"); name: the cleaned typed name (may be empty).
    // bFolderOk 0: nothing is created and every message is discarded.
    CFileSetWriter(std::string folder, std::string name, BOOL bFolderOk);
    ~CFileSetWriter();
    CFileSetWriter(const CFileSetWriter&) = delete;
    CFileSetWriter& operator=(const CFileSetWriter&) = delete;

    // Opens the first set (MakeFileOpen): its headers, zero summary and slot area are on the disk after it.
    void Open();
    // One download message (a 192-byte VideoFrameHeader and its frame when bVideo, else a 64-byte
    // AudFrameHeader and its payload). A message whose lengths disagree is dropped unwritten.
    void WriteMessage(BYTE bVideo, const BYTE* pMsg, DWORD nLength);
    // Brings what the open set holds to the disk (see above).
    void Sync();
    // Sync when data came since the last one and SYNC_INTERVAL_MS have passed by the tick count dwNow.
    void SyncIfDue(DWORD dwNow);
    // Closes the open set (MakeFileClose) with the .idx trailer's roll-over time (0: the download ended).
    void Close(DWORD tRollOver = 0);

    // TRUE after a write failed: the set was closed there and every later message is discarded.
    BOOL Failed() const { return m_bFailed; }
    // The base names of the sets written, in order (without folder and extension).
    const std::vector<std::string>& SetNames() const { return m_setNames; }
    DWORD DroppedMessages() const { return m_nDropped; }

    // Limits and clocks (tests make them small or fixed).
    DWORD m_dwVideoLimit = SET_VIDEO_LIMIT;
    DWORD m_nSegmentLimit = SET_SEGMENT_LIMIT;
    time_t (*m_pfnNow)() = nullptr;

private:
    class CFileOut;
    bool OpenSet();
    bool PickBaseName(std::string* pBase);
    void WriteVideo(const BYTE* pMsg, DWORD nLength);
    void WriteAudio(const BYTE* pMsg, DWORD nLength);
    bool AppendEntry(const IdxEntry& entry);
    IdxSegmentSlot OpenSegmentSlot() const;
    void FinishSegment();
    void StartSegment(const BYTE* pHeader);
    void SyncSet(bool bClosing);
    bool WriteSlotsAndSummary(bool bClosing);
    void CutSet();
    void Fail();
    void KeepEntriesOnDisk();
    bool ReadVideoHeader(ULONGLONG at, BYTE* pHeader) const;
    void CutUnindexedVideo();
    void CountSegmentsOnDisk();
    void RecountLastSlot();
    void CloseFiles(DWORD tRollOver);
    DWORD Now() const;

    std::string m_folder;
    std::string m_name;
    BOOL m_bFolderOk;
    BOOL m_bFailed = FALSE;
    BOOL m_bOpen = FALSE;
    int m_nSetNumber = 0;
    DWORD m_tRollOver = 0; // FileHeader.m_tRollOver of the next files opened
    std::vector<std::string> m_setNames;
    DWORD m_nDropped = 0;
    std::unique_ptr<CFileOut> m_idx, m_vid, m_aud;

    // Loop state of the open set.
    DWORD m_dwVidPos = 0;        // .vid offset of the last video header
    DWORD m_dwAudPos = 0;        // .aud offset of the last audio header, 0 before any
    DWORD m_dwBackLink = 64;
    DWORD m_dwSegFirstEntry = 0;
    std::vector<IdxSegmentSlot> m_slots; // the finished segments of the set, in slot order
    size_t m_nSlotsOnDisk = 0;           // of them, those written to the index
    bool m_bSegmentOpen = false;
    bool m_bHaveSegment = false; // a recorder segment number is current
    bool m_bNewSegment = false;  // the next frame is indexed whatever its time
    DWORD m_dwSegmentNumber = 0;
    DWORD m_tSegmentStart = 0;
    DWORD m_tPrevVideo = 0;
    bool m_bHavePrevVideo = false;
    DWORD m_tLastIndexed = 0;
    DWORD m_dwVideoMask = 0;
    DWORD m_dwAudioMask = 0;
    ULONGLONG m_videoBytes[16] = {};
    ULONGLONG m_audioShares[16] = {};
    BYTE m_lastHeader[192] = {};
    // Sync state: data appended since the last sync, and the tick count of that sync.
    bool m_bUnsynced = false;
    DWORD m_dwLastSync = 0;
};
