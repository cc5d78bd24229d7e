// Shared by the local recording tests: a private Download folder, download messages made by the recorder
// simulator's own builders, and a main window that records what the download writer posts.
#pragma once

#include "FileSet.h"
#include "mediahost.h"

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
    cat.Walk(
        cat.Span(mask, 0, start, end),
        [&](const zrsim::RecordedFrame& f)
        {
            bool key;
            zrsim::RecordedFrameBytes(f, loops, d, coded, &key);
            zrsim::BuildDownloadVideo(f, coded, key, fmt, msg);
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

} // namespace localtest
