// The local recording file set: a download stored as three files with one base name in the Download folder
// of the storage root, an index (.idx), a video (.vid) and an audio (.aud) file, all numbers little-endian.
//
//   .idx  FileHeader (64) | IdxSummary (128) | 1,024 IdxSegmentSlot (256 each) | IdxEntry (8 each) ... | trailer
//   .vid  FileHeader | per video frame: its 192-byte VideoFrameHeader (back link at 32) + coded bytes | trailer
//   .aud  FileHeader | per audio message: its 64-byte AudFrameHeader + payload | trailer
//
// The trailers (a FileHeader with FILE_TRAILER_MAGIC) are written when the set is closed; the summary counts
// the segments on the disk, the one being written included, from the set's first sync on (zero before). A set
// without trailers was interrupted (or is being written): its data end at its last whole record. The writer
// (CFileSetWriter) is the only writer; ReadFileSet reads a set as outside input: every count, offset and length
// is checked against the file before it is used.
#pragma once

#include "afxstr.h"
#include "wintypes.h"

#include <cstddef>
#include <string>
#include <vector>

constexpr char FILE_SET_TAG[] = "ZRdvr7400";
// TRUE when the bytes at pTag (at least the tag's length) start with the tag, letters in any case.
bool IsFileSetTag(const void* pTag);
constexpr DWORD FILE_HEADER_MAGIC = 0x20070516u;
constexpr DWORD FILE_TRAILER_MAGIC = 0x19720505u;
constexpr DWORD IDX_SUMMARY_MAGIC = 0xCAFECAFEu;
constexpr DWORD IDX_SEGMENT_MAGIC = 0xBC987302u;

constexpr DWORD FILE_HEADER_SIZE = 64;
constexpr DWORD IDX_SUMMARY_OFFSET = 64;
constexpr DWORD IDX_SLOT_OFFSET = 192;
constexpr DWORD IDX_SLOT_SIZE = 256;
constexpr DWORD IDX_SLOT_COUNT = 1024;
constexpr DWORD IDX_ENTRY_OFFSET = IDX_SLOT_OFFSET + IDX_SLOT_COUNT * IDX_SLOT_SIZE; // 262,336
constexpr DWORD IDX_ENTRY_SIZE = 8;
constexpr DWORD AUD_FRAME_HEADER_SIZE = 64;
// A set is closed and the next one opened after a video frame whose header lies at or past this .vid
// offset, or once this many segment slots are written: a set holds at most 1,023 segments.
constexpr DWORD SET_VIDEO_LIMIT = 0x40000000u;
constexpr DWORD SET_SEGMENT_LIMIT = 1022;
constexpr DWORD SET_MAX_SEGMENTS = SET_SEGMENT_LIMIT + 1;
// A typed download name is cut to this many characters.
constexpr size_t DOWNLOAD_NAME_MAX = 100;

#pragma pack(push, 1)

struct FileHeader
{
    char m_szTag[16];
    DWORD m_dwMagic;
    BYTE m_byReserved0[12];
    DWORD m_tRollOver;
    DWORD m_dwLastVideoOffset;
    BYTE m_byReserved1[24];
};
static_assert(sizeof(FileHeader) == 64);

struct IdxSummary
{
    char m_szTag[16];
    DWORD m_dwMagic;
    DWORD m_dwReserved;
    DWORD m_tFirst;
    DWORD m_tLast;
    DWORD m_nSegments;
    BYTE m_byReserved[92];
};
static_assert(sizeof(IdxSummary) == 128);

struct IdxSegmentSlot
{
    char m_szTag[16];
    DWORD m_dwMagic;
    DWORD m_dwReserved0;
    DWORD m_tStart;
    DWORD m_tEnd;
    DWORD m_dwFirstEntry;
    DWORD m_dwVideoMask;
    DWORD m_dwAudioMask;
    DWORD m_dwChannelMask;
    BYTE m_byRecInfo[2]; // bytes 48, 49 of the segment's last video header
    BYTE m_byKind;       // byte 50: 1, 2 or 4 = an event recording
    BYTE m_byRecInfo3;   // byte 51
    DWORD m_dwRecFlags;  // bytes 44..47: the channels the kind applies to, 0 = all
    BYTE m_byReserved1[24];
    DWORD m_adwVideoBytes[16];
    DWORD m_adwAudioBytes[16];
    BYTE m_byReserved2[48];
};
static_assert(sizeof(IdxSegmentSlot) == 256);
static_assert(offsetof(IdxSegmentSlot, m_byKind) == 50);
static_assert(offsetof(IdxSegmentSlot, m_dwRecFlags) == 52);
static_assert(offsetof(IdxSegmentSlot, m_adwVideoBytes) == 80);
static_assert(offsetof(IdxSegmentSlot, m_adwAudioBytes) == 144);

struct IdxEntry
{
    DWORD m_dwVidOffset;
    DWORD m_dwAudOffset; // 0 (or below 64): no audio yet in this set
};
static_assert(sizeof(IdxEntry) == 8);

struct AudFrameHeader
{
    BYTE m_byReserved0[24];
    DWORD m_dwTime;
    DWORD m_dwLength; // payload bytes after the header
    BYTE m_byReserved1[8];
    DWORD m_dwCaptureSec;
    DWORD m_dwCaptureUsec;
    DWORD m_dwChannelMask;
    BYTE m_byReserved2[12];
};
static_assert(sizeof(AudFrameHeader) == 64);
static_assert(offsetof(AudFrameHeader, m_dwChannelMask) == 48);

#pragma pack(pop)

// ---- names -------------------------------------------------------------------------------------------------

// TRUE when a typed name may become a file name: not empty, no character a file name cannot hold (the
// Windows set \ / : * ? " < > | and control characters), not starting with '.' or '-'.
BOOL IsAcceptableDownloadName(LPCSTR pszName);
// The typed name as the writer uses it: at most DOWNLOAD_NAME_MAX characters (never a cut character), and
// empty when it is not acceptable (the set is then named after its creation time).
std::string CleanDownloadName(LPCSTR pszName);
// The Download folder of a storage root ("<root>/Download/").
std::string DownloadFolder(const CString& strRoot);

// ---- reading -----------------------------------------------------------------------------------------------

// A set as a reader sees it: what the index says, every number checked.
struct FileSetInfo
{
    FileHeader header{};      // the .idx header
    FileHeader idxTrailer{};  // zero when the set was not closed
    FileHeader vidTrailer{};
    IdxSummary summary{};     // zero when no segment is on the disk
    std::vector<IdxSegmentSlot> slots; // the counted slots (at most 1,023), each checked
    std::vector<IdxEntry> entries;     // every index entry, each pointing at a whole record of the .vid
    ULONGLONG vidSize = 0;
    ULONGLONG audSize = 0;
    // Where the records end: before the trailer of a closed file, else after the last whole record.
    ULONGLONG vidDataEnd = 0;
    ULONGLONG audDataEnd = 0;
    DWORD dwLastVideo = 0; // .vid offset of the last whole video record (0: none known)
    bool closed = false;   // summary and trailers present
    // The summary counts segments (the set was synced or closed).
    bool HasSummary() const { return summary.m_dwMagic == IDX_SUMMARY_MAGIC; }
};

// A segment's run of index entries, [*pk0, *pk1) of info.entries: from its slot's first entry up to the next
// segment's first, or the end of the index. false when the segment has none (or is not one of the set's).
bool SegmentEntryRun(const FileSetInfo& info, size_t nSegment, size_t* pk0, size_t* pk1);

// Reads and checks the set whose index is at pszIdxPath (the .vid and .aud beside it). FALSE when the .idx
// is not one (tag, header magic, size) or is damaged; a damaged or missing .vid or .aud leaves that part out.
// A .vid or .aud without its trailer is read up to its last whole record.
BOOL ReadFileSet(LPCSTR pszIdxPath, FileSetInfo* pInfo);
// The same over the index's bytes, the sizes of the .vid and .aud and their last 64 bytes (the fuzz target's
// entry); without the files' records the data of a file without trailer end at its size.
BOOL ParseFileSet(const BYTE* pIdx, size_t nIdx, ULONGLONG nVidSize, const BYTE* pVidTail, size_t nVidTail,
                  ULONGLONG nAudSize, FileSetInfo* pInfo, const BYTE* pAudTail = nullptr);
// The frame header at a .vid offset, checked: the mark, the coded length within the file. FALSE otherwise.
BOOL ReadVideoRecordHeader(HANDLE hVid, ULONGLONG nVidSize, DWORD dwOffset, BYTE header[192]);
