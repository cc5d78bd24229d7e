// Reading the sound of a local file set: where in the .aud the sound of a picture starts (through the
// index), and the .aud records one after another, each with the 320-byte block of the channel heard.
//
// Both read outside input: the walk stays inside the segment's run of index entries, every record must lie
// whole inside the segment's part of the .aud, and a block is taken only from inside its record's payload.
#pragma once

#include "FileSet.h"
#include "SetFile.h"
#include "stream.h"

#include <functional>
#include <string>

// The .aud offset at which the sound of the frame whose header lies at dwVidOffset starts: the audio offset
// of the segment's first index entry at or after that frame (the guess of one entry per second from the
// segment's start, moved back while the entry before it still reaches the frame, then forward). When no
// entry of the segment reaches the frame, its last entry's. FALSE when the segment has no entries or the
// entry's audio offset means "no audio" (0xFFFFFFFF, or inside the .aud file header).
BOOL FindLocalAudioStart(const FileSetInfo& set, UINT nSegment, DWORD tFrame, DWORD dwVidOffset,
                         DWORD* pdwAudStart);

// One .aud record as the local audio reader takes it.
struct LocalAudioRecord
{
    DWORD dwTime = 0;      // header bytes 24..27: the recorder second
    DWORD dwCaptureSec = 0; // bytes 40..43
    DWORD dwCaptureUsec = 0; // bytes 44..47
    DWORD dwMask = 0;      // bytes 48..51: the channels whose blocks follow, ascending
    BOOL bHasBlock = FALSE; // the block of the channel heard was in the record
    BYTE block[AUDIO_BLOCK_SIZE] = {};
};

// The records of one segment's part of a .aud, [start, end), read in order.
class CLocalAudioFile
{
public:
    // Opens the .aud (read-only, read sharing) at dwStart; the part ends at dwEnd or at the trailer or end
    // of the file, whichever comes first. FALSE when the file cannot be opened.
    bool Open(const std::string& path, DWORD dwStart, DWORD dwEnd);
    // TRUE when the position has reached the end of the part.
    bool AtEnd() const { return m_dwPos >= m_dwEnd; }
    DWORD Position() const { return m_dwPos; }
    // Reads the record at the position and moves past it. pfnIndex gives, for the record's channel mask, the
    // position of the channel heard among its channels (the count of channels when it is not there); that
    // channel's block is copied when the payload holds it. FALSE at the end or at a damaged record (its
    // length reaches past the part): the rest of the part is not read.
    bool Next(const std::function<DWORD(DWORD)>& pfnIndex, LocalAudioRecord* pRecord);

private:
    CSetFile m_file;
    DWORD m_dwPos = 0;
    DWORD m_dwEnd = 0;
};
