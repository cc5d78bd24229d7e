// Shared by the local recording tests: a private Download folder, download messages made by the recorder
// simulator's own builders, and a main window that records what the download writer posts.
#pragma once

#include "FileSet.h"
#include "PlayList.h"
#include "SetFile.h"
#include "afxfile.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include "sim_catalog.h"
#include "sim_download.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace localtest
{

// A temporary storage root with its Download folder, removed at the end.
class TempRoot
{
public:
    TempRoot()
    {
        char pattern[] = "/tmp/zr-local-test-XXXXXX";
        m_root = mkdtemp(pattern);
        std::filesystem::create_directories(m_root + "/Download");
    }
    ~TempRoot() { std::filesystem::remove_all(m_root); }
    const std::string& root() const { return m_root; }
    std::string download() const { return m_root + "/Download/"; }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(download()))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::string m_root;
};

// The base names of a folder's index files in the order the folder lists them, which is the order the set
// scans meet them in (it is the file system's, not the names').
inline std::vector<std::string> FolderIndexOrder(const std::string& folder)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE hFind = FindFirstFileA((folder + "*.idx").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return names;
    do
    {
        const std::string name = fd.cFileName;
        names.push_back(name.substr(0, name.size() - 4));
    } while (FindNextFileA(hFind, &fd));
    FindClose(hFind);
    return names;
}

// The messages of a catalogue span, as the recorder sends them.
struct Message
{
    BYTE video;
    std::vector<uint8_t> bytes;
};

// loops: the channels' encoded pictures (real H.264) of the format fmt, or null for made-up coded bytes.
inline std::vector<Message> DownloadMessages(const zrsim::RecordingCatalog& cat, uint16_t mask, uint32_t start,
                                             uint32_t end, const std::vector<zrsim::ChannelLoop>* loops = nullptr,
                                             const zrsim::VideoFormat& format = zrsim::VideoFormat())
{
    std::vector<Message> out;
    zrsim::Script::Download d;
    d.keyFrameBytes = 900;
    d.frameBytes = 300;
    std::vector<uint8_t> coded, msg;
    const zrsim::VideoFormat fmt = format;
    std::vector<std::vector<uint8_t>> tones(16, std::vector<uint8_t>(8000, 0x7F));
    const std::vector<uint8_t> record = zrsim::DefaultSetupRecord(); // the names the frames are stamped with
    cat.Walk(
        cat.Span(mask, 0, start, end),
        [&](const zrsim::RecordedFrame& f)
        {
            bool key;
            zrsim::RecordedFrameBytes(f, loops, d, coded, &key);
            zrsim::BuildDownloadVideo(f, coded, key, fmt, zrsim::CameraTitle(record, f.channel, false), msg);
            out.push_back({1, msg});
            return true;
        },
        [&](const zrsim::RecordedAudio& a)
        {
            zrsim::BuildDownloadAudio(a, tones, msg);
            out.push_back({0, msg});
            return true;
        });
    return out;
}

inline zrsim::CatalogSegment Seg(uint32_t start, uint32_t end, uint16_t channels, uint8_t kinds = 1,
                                 bool audio = true)
{
    zrsim::CatalogSegment s;
    s.start = start;
    s.end = end;
    s.channels = channels;
    s.kindBits = kinds;
    s.audio = audio;
    return s;
}

// The main window as the writer sees it: what it posts is recorded.
class RecordingMain : public CMainDlgMedia
{
public:
    struct Posted
    {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    BOOL PostMainMessage(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_posted.push_back({nMessage, wParam, lParam});
        return TRUE;
    }
    std::vector<Posted> Posts()
    {
        std::lock_guard<std::mutex> g(m_lock);
        return m_posted;
    }
    int Count(UINT nMessage)
    {
        int n = 0;
        for (const Posted& p : Posts())
            n += p.message == nMessage;
        return n;
    }

private:
    std::mutex m_lock;
    std::vector<Posted> m_posted;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Damages a set's .vid as a bad disk might: the first video record of recorder second t gets the coded length
// dwLength (0x7FFFFFF0: it claims to reach far past the file), or with bRaise a length dwLength greater than
// its own. Returns the record's offset, 0 when the second has no record. The walk follows the coded lengths:
// damage the later seconds of a set first.
inline DWORD DamageFirstRecordOf(const std::string& vidPath, DWORD t, DWORD dwLength, bool bRaise = false)
{
    std::vector<uint8_t> vid = ReadBytes(vidPath);
    for (size_t at = FILE_HEADER_SIZE;
         vid.size() >= 2 * FILE_HEADER_SIZE && at + 192 <= vid.size() - FILE_HEADER_SIZE;
         at += 192 + LoadLE32(&vid[at + 28]))
    {
        if (LoadLE32(&vid[at + 24]) != t)
            continue;
        StoreLE32(&vid[at + 28], bRaise ? LoadLE32(&vid[at + 28]) + dwLength : dwLength);
        std::ofstream(vidPath, std::ios::binary | std::ios::trunc)
            .write((const char*)vid.data(), (std::streamsize)vid.size());
        return (DWORD)at;
    }
    return 0;
}

// A set as its bytes say now, while its writer may still hold its files: what the index counts (only the
// sizes of the data files are read; a file not there yet counts as empty).
inline FileSetInfo ParseSetAsItStands(const std::string& folder, const std::string& base)
{
    auto size = [](const std::string& path)
    {
        std::error_code ec;
        const auto n = std::filesystem::file_size(path, ec);
        return ec ? ULONGLONG(0) : ULONGLONG(n);
    };
    const std::vector<uint8_t> idx = ReadBytes(folder + base + ".idx");
    FileSetInfo info;
    ParseFileSet(idx.data(), idx.size(), size(folder + base + ".vid"), nullptr, 0, size(folder + base + ".aud"),
                 &info);
    return info;
}

// What a set that was cut off holds, read back by the program's own readers: the summary counts readable
// slots, every entry points at a whole video record, the records end whole, and the play list has one entry per
// slot that reaches its last second through the index.
struct ReadBack
{
    size_t slots = 0, entries = 0;
    DWORD tLast = 0;
};
inline ReadBack ReadsBackWhole(const std::string& folder, const std::string& base)
{
    FileSetInfo info;
    EXPECT_TRUE(ReadFileSet((folder + base + ".idx").c_str(), &info)) << base;
    EXPECT_TRUE(info.HasSummary()) << base;
    EXPECT_EQ(info.summary.m_nSegments, info.slots.size());
    CSetFile vid;
    EXPECT_TRUE(vid.Open(folder + base + ".vid"));
    BYTE header[VIDEO_FRAME_HEADER_SIZE];
    for (const IdxEntry& e : info.entries)
        EXPECT_TRUE(ReadVideoRecordHeader(vid.Handle(), info.vidDataEnd, e.m_dwVidOffset, header)) << e.m_dwVidOffset;
    EXPECT_LE(info.vidDataEnd, info.vidSize);
    EXPECT_LE(info.audDataEnd, info.audSize);
    if (!info.entries.empty())
    {
        EXPECT_TRUE(ReadVideoRecordHeader(vid.Handle(), info.vidDataEnd, info.dwLastVideo, header));
        EXPECT_EQ(info.dwLastVideo + VIDEO_FRAME_HEADER_SIZE + LoadLE32(header + 28), info.vidDataEnd)
            << "the data end with the last whole record";
    }
    ReadBack r{info.slots.size(), info.entries.size(), info.summary.m_tLast};
    if (info.slots.empty())
        return r;
    CMainDlgMedia main;
    CVideoViewDlg video{&main};
    LocalPlayRequest request{};
    strncpy(request.m_szName, base.c_str(), sizeof(request.m_szName) - 1);
    request.m_tStart = info.slots[0].m_tStart;
    PlayListEntry* e = CPlayListBuilder(&video).Build(folder, request);
    size_t n = 0;
    for (PlayListEntry* p = FirstPlayEntry(e); p != nullptr; p = p->m_pNext)
        ++n;
    EXPECT_EQ(n, info.slots.size());
    DWORD dwVid = 0, dwAud = 0;
    EXPECT_TRUE(FindFramePos((folder + base + ".vid").c_str(), (UINT)info.slots.size() - 1,
                             info.slots.back().m_tEnd, &dwVid, &dwAud));
    video.FreePlayList();
    return r;
}

} // namespace localtest
