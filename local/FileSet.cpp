// Names and the reader of local file sets (FileSet.h).
#include "FileSet.h"

#include "SetFile.h"

#include "TimeText.h"
#include "stream.h"

#include "afxfile.h"

#include <algorithm>
#include <cstring>

// Accepts a name only as a single path component: separators, wildcards and control characters
// refuse it, and the ban on a leading dot also rules out "." and "..".
BOOL IsAcceptableDownloadName(LPCSTR pszName)
{
    if (pszName == nullptr || pszName[0] == '\0' || pszName[0] == '.' || pszName[0] == '-')
        return FALSE;
    for (const char* p = pszName; *p; ++p)
    {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 text, do not turn negative and fall
        // under 0x20.
        const unsigned char c = (unsigned char)*p;
        if (c < 0x20 || c == 0x7F || strchr("\\/:*?\"<>|", c) != nullptr)
            return FALSE;
    }
    return TRUE;
}

std::string CleanDownloadName(LPCSTR pszName)
{
    if (pszName == nullptr)
        return std::string();
    // At most 100 characters, counted as characters, never a cut one.
    size_t nBytes = 0, nChars = 0;
    const size_t nLength = strlen(pszName);
    while (nBytes < nLength && nChars < DOWNLOAD_NAME_MAX)
    {
        size_t step = 1;
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so a three-byte character moves
        // nBytes by 3 and nChars by 1.
        while (nBytes + step < nLength && ((unsigned char)pszName[nBytes + step] & 0xC0) == 0x80)
            ++step;
        nBytes += step;
        ++nChars;
    }
    std::string name(pszName, nBytes);
    return IsAcceptableDownloadName(name.c_str()) ? name : std::string();
}

std::string DownloadFolder(const CString& strRoot)
{
    std::string root = (LPCSTR)strRoot;
    while (!root.empty() && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    return root + "/Download/";
}

// ---- reading -------------------------------------------------------------------------------------------

bool IsFileSetTag(const void* pTag)
{
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    const char* p = static_cast<const char*>(pTag);
    // Leaves out the array's last element, the terminating zero, so pTag needs no terminator but
    // must have that many readable bytes.
    for (size_t i = 0; i + 1 < sizeof(FILE_SET_TAG); ++i)
    {
        if (lower(p[i]) != lower(FILE_SET_TAG[i]))
            return false;
    }
    return true;
}

namespace
{

// Gives the file's size and, when pOut is set, its bytes: all of them when nTailOnly is 0, else
// the tail or the whole of a shorter file. A tail of 512 in a file of 2,000 bytes is read from
// 1,488.
bool ReadAll(LPCSTR pszPath, std::vector<BYTE>* pOut, ULONGLONG* pSize, size_t nTailOnly)
{
    HANDLE h = CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) != FALSE && size.QuadPart >= 0;
    if (ok)
    {
        *pSize = (ULONGLONG)size.QuadPart;
        if (pOut)
        {
            const ULONGLONG nWant = nTailOnly ? std::min<ULONGLONG>(nTailOnly, *pSize) : *pSize;
            ok = nWant < 0x40000000u; // an index never comes near this size
            if (ok)
            {
                pOut->resize((size_t)nWant);
                LARGE_INTEGER at;
                at.QuadPart = (LONGLONG)(*pSize - nWant);
                DWORD got = 0;
                ok = SetFilePointerEx(h, at, nullptr, FILE_BEGIN) &&
                     (nWant == 0 || (ReadFile(h, pOut->data(), (DWORD)nWant, &got, nullptr) && got == nWant));
            }
        }
    }
    CloseHandle(h);
    return ok;
}

std::string SiblingPath(LPCSTR pszIdx, const char* pszExt)
{
    std::string p = pszIdx;
    if (p.size() >= 3)
        p.replace(p.size() - 3, 3, pszExt);
    return p;
}

} // namespace

namespace
{
// The size must hold a header and a trailer side by side; otherwise the header of a very short
// file could be taken for its trailer.
bool IsTrailer(const BYTE* pTail, size_t nTail, ULONGLONG nSize)
{
    return pTail != nullptr && nTail == FILE_HEADER_SIZE && nSize >= 2 * FILE_HEADER_SIZE &&
           LoadLE32(pTail + 16) == FILE_TRAILER_MAGIC;
}
} // namespace

// Each check rests on the one before: trailers fix where the data ends, the data ends decide which
// entries stand, and the kept entries bound the slots. Damage behind the header shortens the lists
// and still gives TRUE.
BOOL ParseFileSet(const BYTE* pIdx, size_t nIdx, ULONGLONG nVidSize, const BYTE* pVidTrailer, size_t nVidTrailer,
                  ULONGLONG nAudSize, FileSetInfo* pInfo, const BYTE* pAudTrailer)
{
    *pInfo = FileSetInfo();
    if (pIdx == nullptr || nIdx < IDX_ENTRY_OFFSET)
        return FALSE;
    memcpy(&pInfo->header, pIdx, sizeof(FileHeader));
    if (!IsFileSetTag(pInfo->header.m_szTag) || pInfo->header.m_dwMagic != FILE_HEADER_MAGIC)
        return FALSE;
    pInfo->vidSize = nVidSize;
    pInfo->audSize = nAudSize;

    // The summary counts the segments once one is on the disk; closed: a trailer at the end of the index too.
    size_t nEntriesEnd = nIdx;
    memcpy(&pInfo->summary, pIdx + IDX_SUMMARY_OFFSET, sizeof(IdxSummary));
    if (!pInfo->HasSummary())
        pInfo->summary = IdxSummary();
    if (nIdx >= IDX_ENTRY_OFFSET + FILE_HEADER_SIZE)
    {
        FileHeader trailer;
        memcpy(&trailer, pIdx + nIdx - FILE_HEADER_SIZE, sizeof(trailer));
        // Without a summary the trailer is not accepted, and its bytes stay in the range examined
        // as entries.
        if (trailer.m_dwMagic == FILE_TRAILER_MAGIC && IsFileSetTag(trailer.m_szTag) && pInfo->HasSummary())
        {
            pInfo->closed = true;
            pInfo->idxTrailer = trailer;
            nEntriesEnd = nIdx - FILE_HEADER_SIZE;
        }
    }
    ULONGLONG nVidData = nVidSize;
    if (IsTrailer(pVidTrailer, nVidTrailer, nVidSize))
    {
        memcpy(&pInfo->vidTrailer, pVidTrailer, FILE_HEADER_SIZE);
        nVidData = nVidSize - FILE_HEADER_SIZE;
        // The stored offset counts only when a whole record header fits before the trailer; the
        // sum is done in 64 bits so that an offset near 4 GB cannot wrap.
        const DWORD dwLast = pInfo->vidTrailer.m_dwLastVideoOffset;
        if (dwLast >= FILE_HEADER_SIZE && (ULONGLONG)dwLast + VIDEO_FRAME_HEADER_SIZE <= nVidData)
            pInfo->dwLastVideo = dwLast;
    }
    const ULONGLONG nAudData = IsTrailer(pAudTrailer, FILE_HEADER_SIZE, nAudSize) ? nAudSize - FILE_HEADER_SIZE
                                                                                   : nAudSize;
    pInfo->vidDataEnd = nVidData;
    pInfo->audDataEnd = nAudData;

    // Entries: whole ones, each pointing at a header that lies inside the video data.
    const size_t nEntries = (nEntriesEnd - IDX_ENTRY_OFFSET) / IDX_ENTRY_SIZE;
    pInfo->entries.reserve(nEntries);
    for (size_t i = 0; i < nEntries; ++i)
    {
        IdxEntry e;
        memcpy(&e, pIdx + IDX_ENTRY_OFFSET + i * IDX_ENTRY_SIZE, sizeof(e));
        // Stops instead of skipping, because slots name entries by position and a gap would shift
        // those behind it. For the same reason a bad audio offset below is only cleared and the
        // entry kept.
        if (e.m_dwVidOffset < FILE_HEADER_SIZE || (ULONGLONG)e.m_dwVidOffset + VIDEO_FRAME_HEADER_SIZE > nVidData)
            break; // a damaged index ends here
        if (e.m_dwAudOffset < FILE_HEADER_SIZE || (ULONGLONG)e.m_dwAudOffset + AUD_FRAME_HEADER_SIZE > nAudData)
            e.m_dwAudOffset = 0; // no audio at this entry
        pInfo->entries.push_back(e);
    }
    const DWORD nEntryEnd = (DWORD)(IDX_ENTRY_OFFSET + pInfo->entries.size() * IDX_ENTRY_SIZE);

    // Slots: the summary's count (at most 1,023), else every slot the writer finished.
    DWORD nSlots = pInfo->HasSummary() ? std::min<DWORD>(pInfo->summary.m_nSegments, SET_MAX_SEGMENTS)
                                       : SET_MAX_SEGMENTS;
    for (DWORD i = 0; i < nSlots; ++i)
    {
        IdxSegmentSlot slot;
        memcpy(&slot, pIdx + IDX_SLOT_OFFSET + (size_t)i * IDX_SLOT_SIZE, sizeof(slot));
        // A slot must start exactly on a kept entry, and starts may repeat but not go back. With
        // 10 entries kept, a slot starting at index 10 fails and ends the list.
        const bool bValid = slot.m_dwMagic == IDX_SEGMENT_MAGIC && slot.m_dwFirstEntry >= IDX_ENTRY_OFFSET &&
                            (slot.m_dwFirstEntry - IDX_ENTRY_OFFSET) % IDX_ENTRY_SIZE == 0 &&
                            slot.m_dwFirstEntry < nEntryEnd && slot.m_tStart <= slot.m_tEnd &&
                            (pInfo->slots.empty() || slot.m_dwFirstEntry >= pInfo->slots.back().m_dwFirstEntry);
        if (!bValid)
            break;
        pInfo->slots.push_back(slot);
    }
    if (pInfo->HasSummary() && pInfo->slots.size() != pInfo->summary.m_nSegments)
        pInfo->summary.m_nSegments = (DWORD)pInfo->slots.size(); // count only what can be read
    return TRUE;
}

namespace
{
constexpr size_t kEntriesTriedBack = 64;

// The end of the last whole video record of a .vid without its trailer, and that record's offset: the walk
// starts at the last entry that points at a whole record (or at the first record) and follows the records.
void WalkVideoRecords(const std::string& path, const FileSetInfo& info, ULONGLONG* pEnd, DWORD* pdwLast)
{
    CSetFile vid;
    if (!vid.Open(path))
        return;
    BYTE header[VIDEO_FRAME_HEADER_SIZE];
    ULONGLONG at = FILE_HEADER_SIZE;
    // Goes back from the newest entry, since the last ones may point at records cut short. If no
    // try succeeds, the walk begins at the first record.
    for (size_t i = info.entries.size(), n = 0; i-- > 0 && n < kEntriesTriedBack; ++n)
    {
        if (ReadVideoRecordHeader(vid.Handle(), vid.Size(), info.entries[i].m_dwVidOffset, header))
        {
            at = info.entries[i].m_dwVidOffset;
            break;
        }
    }
    DWORD dwLast = 0;
    // The offset is passed as 32 bits, so the limit keeps the cast from wrapping to the file's
    // start. Each step adds the header and the body length stored at byte 28.
    while (at <= 0xFFFFFFFFu && ReadVideoRecordHeader(vid.Handle(), vid.Size(), (DWORD)at, header))
    {
        dwLast = (DWORD)at;
        at += VIDEO_FRAME_HEADER_SIZE + LoadLE32(header + 28);
    }
    *pEnd = std::min(at, vid.Size());
    *pdwLast = dwLast;
}

// The end of the last whole audio record of an .aud without its trailer, from the last entry's audio record on.
void WalkAudioRecords(const std::string& path, const FileSetInfo& info, ULONGLONG* pEnd)
{
    CSetFile aud;
    if (!aud.Open(path))
        return;
    ULONGLONG at = FILE_HEADER_SIZE;
    // ParseFileSet clears this offset for an entry without usable audio; the walk then covers the
    // file from its first record.
    if (!info.entries.empty() && info.entries.back().m_dwAudOffset >= FILE_HEADER_SIZE)
        at = info.entries.back().m_dwAudOffset;
    BYTE header[AUD_FRAME_HEADER_SIZE];
    while (aud.ReadAt(at, header, sizeof(header)) &&
           at + AUD_FRAME_HEADER_SIZE + LoadLE32(header + 28) <= aud.Size())
        at += AUD_FRAME_HEADER_SIZE + LoadLE32(header + 28);
    *pEnd = std::min(at, aud.Size());
}
} // namespace

// Parses the index against the sizes on disk, looks for the real end of a video or audio file that
// lacks its trailer, and parses again if an end moved. A missing video does not fail the call but
// leaves no entries, since none can point into 0 bytes.
BOOL ReadFileSet(LPCSTR pszIdxPath, FileSetInfo* pInfo)
{
    std::vector<BYTE> idx, vidTail, audTail;
    ULONGLONG nIdx = 0, nVid = 0, nAud = 0;
    if (!ReadAll(pszIdxPath, &idx, &nIdx, 0))
        return FALSE;
    const std::string vid = SiblingPath(pszIdxPath, "vid");
    // ReadAll may store a size before it fails, hence the reset.
    if (!ReadAll(vid.c_str(), &vidTail, &nVid, FILE_HEADER_SIZE))
        nVid = 0;
    const std::string aud = SiblingPath(pszIdxPath, "aud");
    if (!ReadAll(aud.c_str(), &audTail, &nAud, FILE_HEADER_SIZE))
        nAud = 0;
    auto tail = [](const std::vector<BYTE>& t) { return t.size() == FILE_HEADER_SIZE ? t.data() : nullptr; };
    if (!ParseFileSet(idx.data(), idx.size(), nVid, tail(vidTail), vidTail.size(), nAud, pInfo, tail(audTail)))
        return FALSE;
    // A file without its trailer ends at its last whole record; the entries and slots end there too.
    const bool bVidOpen = !IsTrailer(tail(vidTail), vidTail.size(), nVid);
    const bool bAudOpen = !IsTrailer(tail(audTail), audTail.size(), nAud);
    ULONGLONG nVidEnd = pInfo->vidDataEnd, nAudEnd = pInfo->audDataEnd;
    DWORD dwLast = pInfo->dwLastVideo;
    if (bVidOpen)
        WalkVideoRecords(vid, *pInfo, &nVidEnd, &dwLast);
    if (bAudOpen)
        WalkAudioRecords(aud, *pInfo, &nAudEnd);
    if (nVidEnd != pInfo->vidDataEnd || nAudEnd != pInfo->audDataEnd)
    {
        // The found end is passed as the size, so entries past it drop out, and then their slots.
        // If 10,000 bytes hold whole records up to 9,400, vidDataEnd becomes 9,400; vidSize is put
        // back to 10,000 afterwards because the parse resets all of pInfo.
        ParseFileSet(idx.data(), idx.size(), bVidOpen ? nVidEnd : nVid, bVidOpen ? nullptr : tail(vidTail),
                     vidTail.size(), bAudOpen ? nAudEnd : nAud, pInfo, bAudOpen ? nullptr : tail(audTail));
        pInfo->vidSize = nVid;
        pInfo->audSize = nAud;
    }
    // Must follow the second parse, which would clear it.
    if (bVidOpen)
        pInfo->dwLastVideo = dwLast;
    return TRUE;
}

// TRUE needs the mark at the start and the whole body inside nVidSize. The buffer may be filled
// even when the result is FALSE, and the handle's file position moves.
BOOL ReadVideoRecordHeader(HANDLE hVid, ULONGLONG nVidSize, DWORD dwOffset, BYTE header[192])
{
    if (dwOffset < FILE_HEADER_SIZE || (ULONGLONG)dwOffset + VIDEO_FRAME_HEADER_SIZE > nVidSize)
        return FALSE;
    LARGE_INTEGER at;
    at.QuadPart = dwOffset;
    DWORD got = 0;
    if (!SetFilePointerEx(hVid, at, nullptr, FILE_BEGIN) ||
        !ReadFile(hVid, header, VIDEO_FRAME_HEADER_SIZE, &got, nullptr) || got != VIDEO_FRAME_HEADER_SIZE)
        return FALSE;
    return LoadLE32(header) == VIDEO_FRAME_MARK &&
           (ULONGLONG)dwOffset + VIDEO_FRAME_HEADER_SIZE + LoadLE32(header + 28) <= nVidSize;
}

// Gives the segment's entries from *pk0 up to but not including *pk1. With 9 entries and slots
// starting at 0, 5 and 5, the segments get 0 to 5, an empty 5 to 5 (false, though both are set)
// and 5 to 9. ParseFileSet keeps only slots starting at or behind IDX_ENTRY_OFFSET, so the
// subtraction cannot wrap.
bool SegmentEntryRun(const FileSetInfo& info, size_t nSegment, size_t* pk0, size_t* pk1)
{
    if (nSegment >= info.slots.size())
        return false;
    // A slot's first entry as an index into info.entries.
    const auto first = [&](size_t n)
    { return (size_t)(info.slots[n].m_dwFirstEntry - IDX_ENTRY_OFFSET) / IDX_ENTRY_SIZE; };
    size_t k1 = info.entries.size();
    if (nSegment + 1 < info.slots.size())
        k1 = std::min(k1, first(nSegment + 1));
    *pk0 = first(nSegment);
    *pk1 = k1;
    return *pk0 < k1;
}
