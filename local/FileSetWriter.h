// The writing of a download into local file sets (FileSet.h): segments, index entries, back links, slots,
// the summary and the trailers at close, and the cut into a new set at 1 GiB of video or 1,022 segments.
// Used by the download writer's thread (CTransferThread) only; it knows no thread and no window.
#pragma once

#include "FileSet.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

class CFileSetWriter
{
public:
    // folder: the Download folder ("<root>/Download/"); name: the cleaned typed name (may be empty).
    // bFolderOk 0: nothing is created and every message is discarded.
    CFileSetWriter(std::string folder, std::string name, BOOL bFolderOk);
    ~CFileSetWriter();
    CFileSetWriter(const CFileSetWriter&) = delete;
    CFileSetWriter& operator=(const CFileSetWriter&) = delete;

    // Opens the first set (MakeFileOpen).
    void Open();
    // One download message (a 192-byte VideoFrameHeader and its frame when bVideo, else a 64-byte
    // AudFrameHeader and its payload). A message whose lengths disagree is dropped unwritten.
    void WriteMessage(BYTE bVideo, const BYTE* pMsg, DWORD nLength);
    // Closes the open set (MakeFileClose) with the .idx trailer's roll-over time (0: the download ended).
    void Close(DWORD tRollOver = 0);

    // TRUE after a write failed: the set was closed there and every later message is discarded.
    BOOL Failed() const { return m_bFailed; }
    // The base names of the sets written, in order (without folder and extension).
    const std::vector<std::string>& SetNames() const { return m_setNames; }
    DWORD DroppedMessages() const { return m_nDropped; }

    // Limits and clock (tests make them small or fixed).
    DWORD m_dwVideoLimit = SET_VIDEO_LIMIT;
    DWORD m_nSegmentLimit = SET_SEGMENT_LIMIT;
    time_t (*m_pfnNow)() = nullptr;
    // Tests: bytes of messages the disk takes before a write fails (a full disk).
    ULONGLONG m_nWriteBudget = ~0ull;

private:
    class CFileOut;
    bool OpenSet();
    bool PickBaseName(std::string* pBase);
    void WriteVideo(const BYTE* pMsg, DWORD nLength);
    void WriteAudio(const BYTE* pMsg, DWORD nLength);
    void WriteSegmentSlot();
    void StartSegment(const BYTE* pHeader);
    void CutSet();
    void Fail();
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
    ULONGLONG m_nWritten = 0;
    std::unique_ptr<CFileOut> m_idx, m_vid, m_aud;

    // Loop state of the open set.
    DWORD m_dwVidPos = 0;        // .vid offset of the last video header
    DWORD m_dwAudPos = 0;        // .aud offset of the last audio header, 0 before any
    DWORD m_dwBackLink = 64;
    DWORD m_dwSegFirstEntry = 0;
    DWORD m_nSegments = 0;       // slots written in this set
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
};
