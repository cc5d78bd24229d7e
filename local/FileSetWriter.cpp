// The download's file sets (FileSetWriter.h).
#include "FileSetWriter.h"

#include "stream.h"

#include "afxfile.h"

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

// One file of the set, written through a buffer: appends go to its end, slots and the summary are written
// in place.
class CFileSetWriter::CFileOut
{
public:
    ~CFileOut() { CloseFile(); }

    // Creates the file; it must not exist yet.
    bool Create(const std::string& path)
    {
        m_hFile = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
        m_path = path;
        return m_hFile != INVALID_HANDLE_VALUE;
    }
    void Remove()
    {
        CloseFile();
        DeleteFileA(m_path.c_str());
    }
    ULONGLONG Size() const { return m_size; }
    bool Append(const void* p, size_t n)
    {
        if (m_buffer.size() + n > kBufferSize && !Flush())
            return false;
        if (n >= kBufferSize)
            return WriteAll(m_size, p, n) && (m_size += n, m_written = m_size, true);
        const BYTE* b = static_cast<const BYTE*>(p);
        m_buffer.insert(m_buffer.end(), b, b + n);
        m_size += n;
        return true;
    }
    bool WriteAt(ULONGLONG at, const void* p, size_t n) { return Flush() && WriteAll(at, p, n); }
    bool ReadAt(ULONGLONG at, void* p, DWORD n)
    {
        if (!Flush() || !Seek(at))
            return false;
        DWORD got = 0;
        return ReadFile(m_hFile, p, n, &got, nullptr) && got == n;
    }
    bool Flush()
    {
        if (m_buffer.empty())
            return true;
        const bool ok = WriteAll(m_written, m_buffer.data(), m_buffer.size());
        m_written += m_buffer.size();
        m_buffer.clear();
        return ok;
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
    ULONGLONG m_size = 0;    // bytes appended, buffered ones included
    ULONGLONG m_written = 0; // bytes that reached the file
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
    // What was written stays readable: the set is closed with what it holds.
    if (m_bOpen)
        Close(0);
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
    if (!m_idx->Create(path + ".idx") || !m_vid->Create(path + ".vid") || !m_aud->Create(path + ".aud"))
    {
        m_idx->Remove();
        m_vid->Remove();
        m_aud->Remove();
        return false;
    }
    m_setNames.push_back(base);
    const FileHeader header = MakeFileHeader(FILE_HEADER_MAGIC, m_tRollOver, 0);
    std::vector<BYTE> zero(sizeof(IdxSummary) + IDX_SLOT_COUNT * IDX_SLOT_SIZE, 0);
    return m_idx->Append(&header, sizeof(header)) && m_vid->Append(&header, sizeof(header)) &&
           m_aud->Append(&header, sizeof(header)) && m_idx->Append(zero.data(), zero.size());
}

void CFileSetWriter::Open()
{
    m_dwVidPos = m_dwAudPos = 0;
    m_dwBackLink = 64;
    m_nSegments = 0;
    m_bSegmentOpen = m_bHaveSegment = m_bNewSegment = false;
    m_tLastIndexed = 0;
    if (!m_bFolderOk || m_bFailed)
        return;
    m_bOpen = OpenSet();
    if (!m_bOpen)
        Fail();
}

void CFileSetWriter::Close(DWORD tRollOver)
{
    if (!m_bOpen)
        return;
    m_bOpen = FALSE;
    bool ok = true;
    if (m_bSegmentOpen)
    {
        WriteSegmentSlot();
        m_bSegmentOpen = false;
    }
    const DWORD dwLast = m_nSegments > 0 || m_dwVidPos != 0 ? m_dwVidPos : 0;
    const FileHeader media = MakeFileHeader(FILE_TRAILER_MAGIC, 0, dwLast);
    ok = m_vid->Append(&media, sizeof(media)) && ok;
    ok = m_aud->Append(&media, sizeof(media)) && ok;

    IdxSummary summary{};
    StoreTag(summary.m_szTag);
    summary.m_dwMagic = IDX_SUMMARY_MAGIC;
    summary.m_nSegments = m_nSegments;
    for (DWORD i = 0; i < m_nSegments && ok; ++i)
    {
        IdxSegmentSlot slot;
        ok = m_idx->ReadAt(IDX_SLOT_OFFSET + (ULONGLONG)i * IDX_SLOT_SIZE, &slot, sizeof(slot));
        summary.m_tFirst = (i == 0) ? slot.m_tStart : std::min(summary.m_tFirst, slot.m_tStart);
        summary.m_tLast = (i == 0) ? slot.m_tEnd : std::max(summary.m_tLast, slot.m_tEnd);
    }
    ok = ok && m_idx->WriteAt(IDX_SUMMARY_OFFSET, &summary, sizeof(summary));
    const FileHeader idxTrailer = MakeFileHeader(FILE_TRAILER_MAGIC, tRollOver, 0);
    ok = m_idx->Append(&idxTrailer, sizeof(idxTrailer)) && ok;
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
    m_nWritten += nLength;
    if (m_nWritten > m_nWriteBudget)
    {
        Fail();
        return;
    }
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

void CFileSetWriter::StartSegment(const BYTE* pHeader)
{
    if (m_bSegmentOpen)
    {
        WriteSegmentSlot();
        m_bNewSegment = true;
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
        StartSegment(pMsg);
    m_dwVideoMask |= 1u << nChannel;
    m_videoBytes[nChannel] += nLength;

    m_dwVidPos = (DWORD)m_vid->Size();
    memcpy(m_lastHeader, pMsg, VIDEO_FRAME_HEADER_SIZE);
    StoreLE32(m_lastHeader + 32, m_dwBackLink);
    if (!m_vid->Append(m_lastHeader, VIDEO_FRAME_HEADER_SIZE) ||
        !m_vid->Append(pMsg + VIDEO_FRAME_HEADER_SIZE, nLength - VIDEO_FRAME_HEADER_SIZE))
    {
        Fail();
        return;
    }
    m_dwBackLink = m_dwVidPos;
    if (tFrame != m_tLastIndexed || m_bNewSegment)
    {
        m_bNewSegment = false;
        m_tLastIndexed = tFrame;
        const IdxEntry entry{m_dwVidPos, m_dwAudPos};
        if (!m_idx->Append(&entry, sizeof(entry)))
        {
            Fail();
            return;
        }
    }
    if ((LONG)m_dwVidPos >= (LONG)m_dwVideoLimit || (LONG)m_dwVidPos < 0 || m_nSegments >= m_nSegmentLimit)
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
    if (!m_aud->Append(pMsg, AUD_FRAME_HEADER_SIZE) ||
        !m_aud->Append(pMsg + AUD_FRAME_HEADER_SIZE, nLength - AUD_FRAME_HEADER_SIZE))
    {
        Fail();
        return;
    }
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

void CFileSetWriter::WriteSegmentSlot()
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
    if (m_nSegments >= IDX_SLOT_COUNT ||
        !m_idx->WriteAt(IDX_SLOT_OFFSET + (ULONGLONG)m_nSegments * IDX_SLOT_SIZE, &slot, sizeof(slot)))
    {
        Fail();
        return;
    }
    ++m_nSegments;
}
