// The download's file sets (FileSetWriter.h).
#include "FileSetWriter.h"

#include "stream.h"

#include "afxfile.h"
#include "afxsync.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace
{

constexpr size_t kBufferSize = 1 << 20;

void StoreTag(char* p)
{
    memset(p, 0, 16);
    memcpy(p, FILE_SET_TAG, sizeof(FILE_SET_TAG) - 1);
}

FileHeader MakeFileHeader(DWORD dwMagic, DWORD tRollOver, DWORD dwLastVideo)
{
    FileHeader h{};
    StoreTag(h.m_szTag);
    h.m_dwMagic = dwMagic;
    h.m_tRollOver = tRollOver;
    h.m_dwLastVideoOffset = dwLastVideo;
    return h;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// One file of the set, written through a buffer that holds whole records only: appends go to its end, the
// slots and the summary are written in place. What reached the file always ends with a whole record, so that
// a failed write can cut the file back to it.
class CFileSetWriter::CFileOut
{
public:
    ~CFileOut() { CloseFile(); }

    // Creates the file; it must not exist yet.
    bool Create(const std::string& path)
    {
        m_hFile = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_hFile != INVALID_HANDLE_VALUE)
            m_path = path;
        return m_hFile != INVALID_HANDLE_VALUE;
    }
    // Removes the file this object created (none when it created none).
    void Remove()
    {
        CloseFile();
        if (!m_path.empty())
            DeleteFileA(m_path.c_str());
    }
    // Bytes appended, buffered ones included.
    ULONGLONG Size() const { return m_size; }
    // The offset of the last record appended (0 before any).
    ULONGLONG LastRecord() const { return m_lastRecord; }
    // Whether a record of n bytes still goes into the buffer.
    bool Fits(size_t n) const { return m_buffer.size() + n <= kBufferSize; }
    // One record of two parts: into the buffer, or, when it is larger than the buffer, straight to the file
    // after what the buffer held.
    bool AppendRecord(const void* a, size_t na, const void* b = nullptr, size_t nb = 0)
    {
        const size_t n = na + nb;
        if (!Fits(n) && !Flush())
            return false;
        const ULONGLONG start = m_size;
        if (n > kBufferSize)
        {
            if (!WriteAll(m_written, a, na) || !WriteAll(m_written + na, b, nb))
                return false;
            m_written += n;
            m_writtenRecord = start;
        }
        else
        {
            const BYTE* pa = static_cast<const BYTE*>(a);
            const BYTE* pb = static_cast<const BYTE*>(b);
            m_buffer.insert(m_buffer.end(), pa, pa + na);
            if (nb > 0)
                m_buffer.insert(m_buffer.end(), pb, pb + nb);
            m_starts.push_back(start);
        }
        m_size += n;
        m_lastRecord = start;
        return true;
    }
    bool WriteAt(ULONGLONG at, const void* p, size_t n) { return Flush() && WriteAll(at, p, n); }
    // Reads what reached the file.
    bool ReadAt(ULONGLONG at, void* p, DWORD n)
    {
        DWORD got = 0;
        return at + n <= m_written && Seek(at) && ReadFile(m_hFile, p, n, &got, nullptr) && got == n;
    }
    // The bytes appended that did not reach the file yet, and giving up all of them but the first n.
    const std::vector<BYTE>& Buffered() const { return m_buffer; }
    void KeepBuffered(size_t n)
    {
        if (n >= m_buffer.size())
            return;
        m_buffer.resize(n);
        m_size = m_written + n;
        while (!m_starts.empty() && m_starts.back() >= m_size)
            m_starts.pop_back();
        m_lastRecord = m_starts.empty() ? m_writtenRecord : m_starts.back();
    }
    bool Flush()
    {
        if (m_buffer.empty())
            return true;
        if (!WriteAll(m_written, m_buffer.data(), m_buffer.size()))
            return false;
        m_written += m_buffer.size();
        m_writtenRecord = m_lastRecord;
        m_buffer.clear();
        m_starts.clear();
        return true;
    }
    // The buffer to the file and the file to the disk.
    bool SyncToDisk() { return Flush() && FlushFileBuffers(m_hFile) != FALSE; }
    // After a failed write: the records of the buffer that reached the file whole stay, the rest is given up
    // and the file cut back to the end of its last whole record.
    void GiveUpUnwritten()
    {
        LARGE_INTEGER size{};
        const ULONGLONG nOnDisk = m_hFile != INVALID_HANDLE_VALUE && GetFileSizeEx(m_hFile, &size)
                                      ? std::max<ULONGLONG>(m_written, (ULONGLONG)size.QuadPart)
                                      : m_written;
        for (size_t i = 0; i < m_starts.size(); ++i)
        {
            const ULONGLONG nEnd = i + 1 < m_starts.size() ? m_starts[i + 1] : m_size;
            if (nEnd > nOnDisk)
                break;
            m_written = nEnd;
            m_writtenRecord = m_starts[i];
        }
        CutBack(m_written, m_writtenRecord);
    }
    // Cuts what reached the file back to nEnd, the end of the record at nLastRecord (the buffer is given up).
    void CutBack(ULONGLONG nEnd, ULONGLONG nLastRecord)
    {
        m_buffer.clear();
        m_starts.clear();
        m_size = m_written = std::min(m_written, nEnd);
        m_lastRecord = m_writtenRecord = nLastRecord;
        if (m_hFile != INVALID_HANDLE_VALUE && Seek(m_written))
            SetEndOfFile(m_hFile);
    }
    bool CloseFile()
    {
        bool ok = true;
        if (m_hFile != INVALID_HANDLE_VALUE)
        {
            ok = Flush();
            CloseHandle(m_hFile);
            m_hFile = INVALID_HANDLE_VALUE;
        }
        return ok;
    }

private:
    bool Seek(ULONGLONG at)
    {
        LARGE_INTEGER li;
        li.QuadPart = (LONGLONG)at;
        return SetFilePointerEx(m_hFile, li, nullptr, FILE_BEGIN) != FALSE;
    }
    bool WriteAll(ULONGLONG at, const void* p, size_t n)
    {
        if (m_hFile == INVALID_HANDLE_VALUE || !Seek(at))
            return false;
        const BYTE* b = static_cast<const BYTE*>(p);
        while (n > 0)
        {
            DWORD step = (DWORD)std::min<size_t>(n, 0x40000000u), done = 0;
            if (!WriteFile(m_hFile, b, step, &done, nullptr) || done != step)
                return false;
            b += done;
            n -= done;
        }
        return true;
    }

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    std::string m_path;
    std::vector<BYTE> m_buffer;
    std::vector<ULONGLONG> m_starts; // offsets of the records in the buffer
    ULONGLONG m_size = 0;          // bytes appended, buffered ones included
    ULONGLONG m_written = 0;       // bytes that reached the file: whole records
    ULONGLONG m_lastRecord = 0;    // offset of the last record appended
    ULONGLONG m_writtenRecord = 0; // offset of the last record that reached the file
};

CFileSetWriter::CFileSetWriter(std::string folder, std::string name, BOOL bFolderOk)
    : m_folder(std::move(folder)), m_name(std::move(name)), m_bFolderOk(bFolderOk)
{
}

CFileSetWriter::~CFileSetWriter()
{
    if (m_bOpen)
        Close(0);
}

DWORD CFileSetWriter::Now() const
{
    return (DWORD)(m_pfnNow ? m_pfnNow() : time(nullptr));
}

void CFileSetWriter::Fail()
{
    if (m_bFailed)
        return;
    m_bFailed = TRUE;
    if (!m_bOpen)
        return;
    // What did not reach the disk whole is given up, and the index then describes exactly what is left: the
    // entries of the frames on the disk (pointing at audio on the disk), no frame of a second whose entry did
    // not reach the disk, and slots and a summary that count those records. The trailers go on where the disk
    // still takes them.
    m_vid->GiveUpUnwritten();
    m_aud->GiveUpUnwritten();
    KeepEntriesOnDisk();
    CutUnindexedVideo();
    if (m_bSegmentOpen)
        FinishSegment();
    CountSegmentsOnDisk();
    CloseFiles(0);
}

void CFileSetWriter::KeepEntriesOnDisk()
{
    // An entry whose frame was given up goes; one whose audio was given up points at the last audio record
    // that is on the disk (all of them were written before its frame), or at none.
    const std::vector<BYTE> pending = m_idx->Buffered();
    m_idx->KeepBuffered(0);
    for (size_t at = 0; at + IDX_ENTRY_SIZE <= pending.size(); at += IDX_ENTRY_SIZE)
    {
        IdxEntry entry;
        memcpy(&entry, &pending[at], sizeof(entry));
        if (entry.m_dwVidOffset >= m_vid->Size())
            break;
        if (entry.m_dwAudOffset >= m_aud->Size())
            entry.m_dwAudOffset = (DWORD)m_aud->LastRecord();
        m_idx->AppendRecord(&entry, sizeof(entry));
    }
    if (!m_idx->Flush())
        m_idx->GiveUpUnwritten();
}

bool CFileSetWriter::ReadVideoHeader(ULONGLONG at, BYTE* pHeader) const
{
    return at + VIDEO_FRAME_HEADER_SIZE <= m_vid->Size() &&
           m_vid->ReadAt(at, pHeader, VIDEO_FRAME_HEADER_SIZE);
}

void CFileSetWriter::CutUnindexedVideo()
{
    // The frames after the last entry on the disk stay as long as they share its second and segment (they
    // needed no entry of their own); the first that does not lost its entry with the index's tail, and it and
    // every later frame go.
    ULONGLONG nKeep = FILE_HEADER_SIZE, nLast = 0;
    IdxEntry last{};
    BYTE first[VIDEO_FRAME_HEADER_SIZE], header[VIDEO_FRAME_HEADER_SIZE];
    if (m_idx->Size() >= IDX_ENTRY_OFFSET + IDX_ENTRY_SIZE &&
        m_idx->ReadAt(m_idx->Size() - IDX_ENTRY_SIZE, &last, sizeof(last)) &&
        ReadVideoHeader(last.m_dwVidOffset, first))
    {
        for (ULONGLONG at = last.m_dwVidOffset; ReadVideoHeader(at, header); at = nKeep)
        {
            if (LoadLE32(header + 24) != LoadLE32(first + 24) ||
                LoadLE32(header + 40) != LoadLE32(first + 40))
                break;
            nLast = at;
            nKeep = at + VIDEO_FRAME_HEADER_SIZE + LoadLE32(header + 28);
        }
    }
    if (nKeep < m_vid->Size())
        m_vid->CutBack(nKeep, nLast);
}

void CFileSetWriter::CountSegmentsOnDisk()
{
    // The segments whose entries reached the index.
    const ULONGLONG nEntryEnd = m_idx->Size();
    while (!m_slots.empty() && m_slots.back().m_dwFirstEntry >= nEntryEnd)
        m_slots.pop_back();
    m_nSlotsOnDisk = m_slots.empty() ? 0 : std::min(m_nSlotsOnDisk, m_slots.size() - 1);
    if (!m_slots.empty())
        RecountLastSlot();
    WriteSlotsAndSummary(true);
}

void CFileSetWriter::RecountLastSlot()
{
    // Only the last segment can have lost records: every earlier one ended with a sync that took all of its
    // own. Its slot is counted anew from its records on the disk: the video from its first entry's frame to
    // the end of the .vid, the sound after the audio record its first entry names to the end of the .aud.
    IdxSegmentSlot& slot = m_slots.back();
    IdxEntry first{};
    if (!m_idx->ReadAt(slot.m_dwFirstEntry, &first, sizeof(first)))
        return;
    slot.m_dwVideoMask = slot.m_dwAudioMask = 0;
    std::fill(std::begin(slot.m_adwVideoBytes), std::end(slot.m_adwVideoBytes), 0);
    std::fill(std::begin(slot.m_adwAudioBytes), std::end(slot.m_adwAudioBytes), 0);
    BYTE header[VIDEO_FRAME_HEADER_SIZE];
    for (ULONGLONG at = first.m_dwVidOffset; ReadVideoHeader(at, header);
         at += VIDEO_FRAME_HEADER_SIZE + LoadLE32(header + 28))
    {
        FrameInfo info{};
        ParseFrameHeader(header + FRAME_DESC_OFFSET, FRAME_DESC_SIZE, &info);
        const DWORD nChannel = info.m_byChannel & 0x0F;
        slot.m_dwVideoMask |= 1u << nChannel;
        slot.m_adwVideoBytes[nChannel] += VIDEO_FRAME_HEADER_SIZE + LoadLE32(header + 28);
        slot.m_tEnd = LoadLE32(header + 24);
        slot.m_byRecInfo[0] = header[48];
        slot.m_byRecInfo[1] = header[49];
        slot.m_byKind = header[50];
        slot.m_byRecInfo3 = header[51];
        slot.m_dwRecFlags = LoadLE32(header + 44);
    }
    slot.m_dwChannelMask = slot.m_dwVideoMask;
    BYTE audio[AUD_FRAME_HEADER_SIZE];
    ULONGLONG at = FILE_HEADER_SIZE;
    if (first.m_dwAudOffset >= FILE_HEADER_SIZE && m_aud->ReadAt(first.m_dwAudOffset, audio, sizeof(audio)))
        at = first.m_dwAudOffset + AUD_FRAME_HEADER_SIZE + LoadLE32(audio + 28);
    for (; at + AUD_FRAME_HEADER_SIZE <= m_aud->Size() && m_aud->ReadAt(at, audio, sizeof(audio));
         at += AUD_FRAME_HEADER_SIZE + LoadLE32(audio + 28))
    {
        const DWORD dwMask = LoadLE32(audio + 48) & 0xFFFF;
        const int n = __builtin_popcount(dwMask);
        for (int ch = 0; ch < 16; ++ch)
        {
            if (dwMask & (1u << ch))
            {
                slot.m_dwAudioMask |= 1u << ch;
                slot.m_adwAudioBytes[ch] = (AUD_FRAME_HEADER_SIZE + LoadLE32(audio + 28)) / (DWORD)n;
            }
        }
    }
}

bool CFileSetWriter::PickBaseName(std::string* pBase)
{
    // A set never replaces another: a taken name moves on to the next numbered one.
    const std::string stem = m_name.empty() ? [&] {
        char hex[16];
        snprintf(hex, sizeof(hex), "%x", (unsigned)Now());
        return std::string(hex);
    }() : m_name;
    int nNumber = m_name.empty() ? 0 : m_nSetNumber;
    for (int tries = 0; tries < 10000; ++tries, ++nNumber)
    {
        char base[160];
        if (nNumber == 0)
            snprintf(base, sizeof(base), "%s", stem.c_str());
        else
            snprintf(base, sizeof(base), "%s_%03d", stem.c_str(), nNumber);
        const std::string path = m_folder + base;
        if (Exists(path + ".idx") || Exists(path + ".vid") || Exists(path + ".aud"))
            continue;
        if (!m_name.empty())
            m_nSetNumber = nNumber + 1;
        *pBase = base;
        return true;
    }
    return false;
}

bool CFileSetWriter::OpenSet()
{
    std::string base;
    if (!PickBaseName(&base))
        return false;
    m_idx = std::make_unique<CFileOut>();
    m_vid = std::make_unique<CFileOut>();
    m_aud = std::make_unique<CFileOut>();
    const std::string path = m_folder + base;
    const FileHeader header = MakeFileHeader(FILE_HEADER_MAGIC, m_tRollOver, 0);
    const std::vector<BYTE> zero(sizeof(IdxSummary) + IDX_SLOT_COUNT * IDX_SLOT_SIZE, 0);
    // The headers, the zero summary and the slot area reach the disk at once: the set is a set from now on.
    const bool ok = m_idx->Create(path + ".idx") && m_vid->Create(path + ".vid") && m_aud->Create(path + ".aud") &&
                    m_idx->AppendRecord(&header, sizeof(header), zero.data(), zero.size()) &&
                    m_vid->AppendRecord(&header, sizeof(header)) && m_aud->AppendRecord(&header, sizeof(header)) &&
                    m_vid->SyncToDisk() && m_aud->SyncToDisk() && m_idx->SyncToDisk();
    if (!ok)
    {
        // Nothing of a set that could not begin is left behind.
        m_idx->Remove();
        m_vid->Remove();
        m_aud->Remove();
        return false;
    }
    m_setNames.push_back(base);
    m_bUnsynced = false;
    m_dwLastSync = GetTickCount();
    return true;
}

void CFileSetWriter::Open()
{
    m_dwVidPos = m_dwAudPos = 0;
    m_dwBackLink = 64;
    m_slots.clear();
    m_nSlotsOnDisk = 0;
    m_bSegmentOpen = m_bHaveSegment = m_bNewSegment = false;
    m_tLastIndexed = 0;
    if (!m_bFolderOk || m_bFailed)
        return;
    m_bOpen = OpenSet();
    if (!m_bOpen)
        Fail();
}

void CFileSetWriter::Sync()
{
    SyncSet(false);
}

void CFileSetWriter::SyncSet(bool bClosing)
{
    if (!m_bOpen || m_bFailed)
        return;
    // The records first, then the entries that point at them, then the slots and the summary that count them.
    const bool ok = m_vid->SyncToDisk() && m_aud->SyncToDisk() && m_idx->Flush() && WriteSlotsAndSummary(bClosing) &&
                    m_idx->SyncToDisk();
    if (!ok)
    {
        Fail();
        return;
    }
    m_bUnsynced = false;
    m_dwLastSync = GetTickCount();
}

void CFileSetWriter::SyncIfDue(DWORD dwNow)
{
    if (m_bUnsynced && dwNow - m_dwLastSync >= SYNC_INTERVAL_MS)
        Sync();
}

void CFileSetWriter::Close(DWORD tRollOver)
{
    if (!m_bOpen)
        return;
    if (m_bSegmentOpen)
        FinishSegment();
    SyncSet(true);
    if (m_bOpen)
        CloseFiles(tRollOver);
}

void CFileSetWriter::CloseFiles(DWORD tRollOver)
{
    m_bOpen = FALSE;
    // The .vid and .aud trailers name the last video record; the .idx trailer comes last.
    const FileHeader media = MakeFileHeader(FILE_TRAILER_MAGIC, 0, (DWORD)m_vid->LastRecord());
    bool ok = m_vid->AppendRecord(&media, sizeof(media)) && m_vid->SyncToDisk();
    ok = m_aud->AppendRecord(&media, sizeof(media)) && m_aud->SyncToDisk() && ok;
    const FileHeader idxTrailer = MakeFileHeader(FILE_TRAILER_MAGIC, tRollOver, 0);
    ok = ok && m_idx->AppendRecord(&idxTrailer, sizeof(idxTrailer)) && m_idx->SyncToDisk();
    ok = m_idx->CloseFile() && ok;
    ok = m_vid->CloseFile() && ok;
    ok = m_aud->CloseFile() && ok;
    if (!ok)
        m_bFailed = TRUE;
}

void CFileSetWriter::WriteMessage(BYTE bVideo, const BYTE* pMsg, DWORD nLength)
{
    if (!m_bOpen || m_bFailed)
        return;
    // The lengths the message states must be the message's own, or readers would skip into garbage.
    if (bVideo)
    {
        if (nLength < VIDEO_FRAME_HEADER_SIZE || LoadLE32(pMsg + 28) != nLength - VIDEO_FRAME_HEADER_SIZE)
        {
            ++m_nDropped;
            return;
        }
        WriteVideo(pMsg, nLength);
    }
    else
    {
        if (nLength < AUD_FRAME_HEADER_SIZE || LoadLE32(pMsg + 28) != nLength - AUD_FRAME_HEADER_SIZE)
        {
            ++m_nDropped;
            return;
        }
        WriteAudio(pMsg, nLength);
    }
}

IdxSegmentSlot CFileSetWriter::OpenSegmentSlot() const
{
    IdxSegmentSlot slot{};
    StoreTag(slot.m_szTag);
    slot.m_dwMagic = IDX_SEGMENT_MAGIC;
    slot.m_tStart = m_tSegmentStart;
    slot.m_tEnd = LoadLE32(m_lastHeader + 24);
    slot.m_dwFirstEntry = m_dwSegFirstEntry;
    slot.m_dwVideoMask = m_dwVideoMask;
    slot.m_dwAudioMask = m_dwAudioMask;
    slot.m_dwChannelMask = m_dwVideoMask;
    slot.m_byRecInfo[0] = m_lastHeader[48];
    slot.m_byRecInfo[1] = m_lastHeader[49];
    slot.m_byKind = m_lastHeader[50];
    slot.m_byRecInfo3 = m_lastHeader[51];
    slot.m_dwRecFlags = LoadLE32(m_lastHeader + 44);
    for (int ch = 0; ch < 16; ++ch)
    {
        slot.m_adwVideoBytes[ch] = (DWORD)m_videoBytes[ch];
        slot.m_adwAudioBytes[ch] = (DWORD)m_audioShares[ch];
    }
    return slot;
}

void CFileSetWriter::FinishSegment()
{
    m_slots.push_back(OpenSegmentSlot());
    m_bSegmentOpen = false;
}

void CFileSetWriter::StartSegment(const BYTE* pHeader)
{
    if (m_bSegmentOpen)
    {
        // A segment's end reaches the disk with its slot.
        FinishSegment();
        m_bNewSegment = true;
        Sync();
        if (m_bFailed)
            return;
    }
    m_bSegmentOpen = true;
    m_dwVideoMask = m_dwAudioMask = 0;
    std::fill(std::begin(m_videoBytes), std::end(m_videoBytes), 0);
    std::fill(std::begin(m_audioShares), std::end(m_audioShares), 0);
    m_bHaveSegment = true;
    m_dwSegmentNumber = LoadLE32(pHeader + 40);
    m_tSegmentStart = LoadLE32(pHeader + 24);
    m_dwSegFirstEntry = (DWORD)m_idx->Size();
}

bool CFileSetWriter::WriteSlotsAndSummary(bool bClosing)
{
    for (; m_nSlotsOnDisk < m_slots.size(); ++m_nSlotsOnDisk)
    {
        if (m_nSlotsOnDisk >= IDX_SLOT_COUNT ||
            !m_idx->WriteAt(IDX_SLOT_OFFSET + (ULONGLONG)m_nSlotsOnDisk * IDX_SLOT_SIZE, &m_slots[m_nSlotsOnDisk],
                            sizeof(IdxSegmentSlot)))
            return false;
    }
    // The open segment is on the disk as it stands; the next sync or its end writes its slot again.
    const size_t nCount = m_slots.size() + (m_bSegmentOpen ? 1 : 0);
    if (nCount == 0 && !bClosing)
        return true; // the summary stays zero until a segment is on the disk or the set closes
    if (nCount > IDX_SLOT_COUNT)
        return false;
    const IdxSegmentSlot open = m_bSegmentOpen ? OpenSegmentSlot() : IdxSegmentSlot{};
    if (m_bSegmentOpen &&
        !m_idx->WriteAt(IDX_SLOT_OFFSET + (ULONGLONG)m_slots.size() * IDX_SLOT_SIZE, &open, sizeof(open)))
        return false;
    IdxSummary summary{};
    StoreTag(summary.m_szTag);
    summary.m_dwMagic = IDX_SUMMARY_MAGIC;
    summary.m_nSegments = (DWORD)nCount;
    for (size_t i = 0; i < nCount; ++i)
    {
        const IdxSegmentSlot& slot = i < m_slots.size() ? m_slots[i] : open;
        summary.m_tFirst = i == 0 ? slot.m_tStart : std::min(summary.m_tFirst, slot.m_tStart);
        summary.m_tLast = i == 0 ? slot.m_tEnd : std::max(summary.m_tLast, slot.m_tEnd);
    }
    return m_idx->WriteAt(IDX_SUMMARY_OFFSET, &summary, sizeof(summary));
}

bool CFileSetWriter::AppendEntry(const IdxEntry& entry)
{
    // The entries reach the file only behind the records they point at.
    if (!m_idx->Fits(sizeof(entry)))
        Sync();
    if (m_bFailed)
        return false;
    if (!m_idx->AppendRecord(&entry, sizeof(entry)))
    {
        Fail();
        return false;
    }
    return true;
}

void CFileSetWriter::WriteVideo(const BYTE* pMsg, DWORD nLength)
{
    FrameInfo info{};
    ParseFrameHeader(pMsg + FRAME_DESC_OFFSET, FRAME_DESC_SIZE, &info);
    const DWORD nChannel = info.m_byChannel & 0x0F;
    const DWORD tFrame = LoadLE32(pMsg + 24);
    if (m_bHavePrevVideo && (LONG)(tFrame - m_tPrevVideo) >= 2)
        m_bHaveSegment = false; // a gap of 2 s or more starts a new segment
    m_tPrevVideo = tFrame;
    m_bHavePrevVideo = true;
    if (!m_bHaveSegment || LoadLE32(pMsg + 40) != m_dwSegmentNumber)
    {
        StartSegment(pMsg);
        if (m_bFailed)
            return;
    }
    m_dwVideoMask |= 1u << nChannel;
    m_videoBytes[nChannel] += nLength;

    m_dwVidPos = (DWORD)m_vid->Size();
    memcpy(m_lastHeader, pMsg, VIDEO_FRAME_HEADER_SIZE);
    StoreLE32(m_lastHeader + 32, m_dwBackLink);
    if (!m_vid->AppendRecord(m_lastHeader, VIDEO_FRAME_HEADER_SIZE, pMsg + VIDEO_FRAME_HEADER_SIZE,
                             nLength - VIDEO_FRAME_HEADER_SIZE))
    {
        Fail();
        return;
    }
    m_bUnsynced = true;
    m_dwBackLink = m_dwVidPos;
    if (tFrame != m_tLastIndexed || m_bNewSegment)
    {
        m_bNewSegment = false;
        m_tLastIndexed = tFrame;
        if (!AppendEntry(IdxEntry{m_dwVidPos, m_dwAudPos}))
            return;
    }
    if ((LONG)m_dwVidPos >= (LONG)m_dwVideoLimit || (LONG)m_dwVidPos < 0 || m_slots.size() >= m_nSegmentLimit)
        CutSet();
}

void CFileSetWriter::CutSet()
{
    // The next set starts afresh: its own slots, back links, audio offsets and first index entry.
    m_tRollOver = Now();
    Close(m_tRollOver);
    if (m_bFailed)
        return;
    Open();
    m_bHaveSegment = false;
}

void CFileSetWriter::WriteAudio(const BYTE* pMsg, DWORD nLength)
{
    m_dwAudPos = (DWORD)m_aud->Size();
    if (!m_aud->AppendRecord(pMsg, nLength))
    {
        Fail();
        return;
    }
    m_bUnsynced = true;
    const DWORD dwMask = LoadLE32(pMsg + 48) & 0xFFFF;
    const int n = __builtin_popcount(dwMask);
    if (!m_bSegmentOpen || n == 0)
        return; // audio before the set's first video frame counts for no segment
    for (int ch = 0; ch < 16; ++ch)
    {
        if (dwMask & (1u << ch))
        {
            m_dwAudioMask |= 1u << ch;
            m_audioShares[ch] = nLength / (DWORD)n;
        }
    }
}
