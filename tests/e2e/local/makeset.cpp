// zr_e2e_makeset: a downloaded file set for the offline end-to-end tests, made by the program's own download
// code (the connection and the download writer) from a recorder simulator over loopback, as a user's backup
// makes it.
//
//   zr_e2e_makeset ROOT NAME START SECONDS CHANNELS FPS [sound] [keys=K]
//
// The simulator records CHANNELS channels (1..16, from channel 1) without a break from START (recorder seconds)
// for SECONDS seconds at FPS pictures per channel and second, real H.264 of 352 x 240 whose key frames fall on
// the seconds (with keys=K on every K-th second from START, 1..60), and with "sound" the channels' tones; the
// whole span is downloaded into ROOT/Download/ as set NAME. Exit code 0 when the download ended; the files of
// the set are listed.
#include "player_test_util.h"

#include "afxplatform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
bool ToNumber(const char* text, long lo, long hi, long* pValue)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < lo || value > hi)
        return false;
    *pValue = value;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    long start = 0, seconds = 0, channels = 0, fps = 0, keys = 1;
    bool bSound = false, bOptionsOk = true;
    for (int i = 7; i < argc; ++i)
    {
        const std::string option = argv[i];
        if (option == "sound")
            bSound = true;
        else if (option.rfind("keys=", 0) != 0 || !ToNumber(argv[i] + 5, 1, 60, &keys))
            bOptionsOk = false;
    }
    if (argc < 7 || !bOptionsOk || !ToNumber(argv[3], 1, 0x7FFFFFFF, &start) ||
        !ToNumber(argv[4], 1, 3600, &seconds) || !ToNumber(argv[5], 1, 16, &channels) ||
        !ToNumber(argv[6], 1, 30, &fps))
    {
        std::fprintf(stderr, "usage: zr_e2e_makeset ROOT NAME START SECONDS CHANNELS FPS [sound] [keys=K]\n");
        return 2;
    }
    const std::string root = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(root + "/Download", ec);
    if (ec)
    {
        std::fprintf(stderr, "cannot create %s/Download: %s\n", root.c_str(), ec.message().c_str());
        return 1;
    }

    PlatformStartup(argc, argv, PlatformMode::Offscreen);
    zrsim::SimConfig config = localtest::PlayerSimConfig(int(fps));
    config.channels = channels <= 4 ? 4 : channels <= 8 ? 8 : 16;
    config.demoCatalog = false;
    config.video.gopFrames = int(keys * fps);
    config.video.loopSeconds = int(std::max(2L, keys));
    const uint16_t mask = uint16_t((1u << channels) - 1);
    config.catalog.Add(localtest::Seg(uint32_t(start), uint32_t(start + seconds - 1), mask, 0x01, bSound));
    const bool ok = localtest::DownloadFromSimulator(config, root, uint32_t(start), uint32_t(start + seconds - 1),
                                                      argv[2]);
    PlatformShutdown();
    if (!ok)
    {
        std::fprintf(stderr, "the download did not end\n");
        return 1;
    }
    for (const auto& e : std::filesystem::directory_iterator(root + "/Download"))
        std::printf("%s %llu\n", e.path().filename().c_str(), (unsigned long long)e.file_size());
    return 0;
}
