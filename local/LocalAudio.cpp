// Reading the sound of a local file set (LocalAudio.h).
#include "LocalAudio.h"

#include "protocol.h"

#include <algorithm>

namespace
{

// The payload starts with 4 bytes that are not sound; the channels' blocks follow.
constexpr DWORD kPayloadPrefix = 4;

} // namespace

BOOL FindLocalAudioStart(const FileSetInfo& set, UINT nSegment, DWORD tFrame, DWORD dwVidOffset, DWORD* pdwAudStart)
{
    size_t k0 = 0, k1 = 0;
    if (!SegmentEntryRun(set, nSegment, &k0, &k1))
        return FALSE;
    const IdxSegmentSlot& slot = set.slots[nSegment];
    size_t k = k0 + (tFrame > slot.m_tStart ? std::min<size_t>(tFrame - slot.m_tStart, k1 - 1 - k0) : 0);
    // A second without frames has no entry, so the guess may lie past the frame: back first, then forward;
    // each walk goes one way only and stops at the run's ends.
    while (k > k0 && set.entries[k - 1].m_dwVidOffset >= dwVidOffset)
        --k;
    while (k + 1 < k1 && set.entries[k].m_dwVidOffset < dwVidOffset)
        ++k;
    const DWORD dwAud = set.entries[k].m_dwAudOffset;
    if (dwAud == 0xFFFFFFFFu || dwAud < FILE_HEADER_SIZE)
        return FALSE; // the set had no sound yet at that frame
    *pdwAudStart = dwAud;
    return TRUE;
}

bool CLocalAudioFile::Open(const std::string& path, DWORD dwStart, DWORD dwEnd)
{
    if (!m_file.Open(path))
        return false;
    m_dwPos = dwStart;
    m_dwEnd = (DWORD)std::min<ULONGLONG>(dwEnd, m_file.Size());
    return true;
}

bool CLocalAudioFile::Next(const std::function<DWORD(DWORD)>& pfnIndex, LocalAudioRecord* pRecord)
{
    *pRecord = LocalAudioRecord();
    BYTE header[AUD_FRAME_HEADER_SIZE];
    if (AtEnd() || (ULONGLONG)m_dwPos + AUD_FRAME_HEADER_SIZE > m_dwEnd ||
        !m_file.ReadAt(m_dwPos, header, AUD_FRAME_HEADER_SIZE))
        return false;
    const DWORD nPayload = LoadLE32(header + 28);
    const ULONGLONG nNext = (ULONGLONG)m_dwPos + AUD_FRAME_HEADER_SIZE + nPayload;
    if (nNext > m_dwEnd)
    {
        m_dwPos = m_dwEnd; // a length that reaches past the part: the rest is damaged
        return false;
    }
    pRecord->dwTime = LoadLE32(header + 24);
    pRecord->dwCaptureSec = LoadLE32(header + 40);
    pRecord->dwCaptureUsec = LoadLE32(header + 44);
    pRecord->dwMask = LoadLE32(header + 48);
    const DWORD nIndex = pfnIndex ? pfnIndex(pRecord->dwMask) : 0;
    // Only a block that the payload holds; a channel heard that the record does not carry has none.
    const ULONGLONG nBlockAt = kPayloadPrefix + (ULONGLONG)AUDIO_BLOCK_SIZE * nIndex;
    if (nIndex < (DWORD)__builtin_popcount(pRecord->dwMask & 0xFFFFu) && nBlockAt + AUDIO_BLOCK_SIZE <= nPayload)
        pRecord->bHasBlock = m_file.ReadAt((ULONGLONG)m_dwPos + AUD_FRAME_HEADER_SIZE + nBlockAt, pRecord->block,
                                           AUDIO_BLOCK_SIZE);
    m_dwPos = (DWORD)nNext;
    return true;
}
