// Shared by the local play-list and player fuzz targets: a small well-formed file set (two segments on two
// channels, written by the download writer), and the input laid over it as patches, so that the fuzzer
// explores damaged sets that still look like sets.
//
// Input: byte 0 selects what the patches hit (bit 0: the .idx, bit 1: the .vid, bit 2: cut the .vid at the
// offset of the first patch, bit 3: cut the .aud at the offset of the second, bit 4: the three trailers taken
// off first, as a set cut off after its last sync looks), byte 1 the request second; then 5-byte patches: a
// 32-bit offset (taken modulo the file's size) and a byte XORed in there.
#pragma once

#include "FileSet.h"
#include "FileSetWriter.h"
#include "stream.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace fuzzset
{

constexpr uint32_t kT0 = 1767261600; // a recorder time
constexpr uint32_t kSeconds = 8;

inline std::vector<uint8_t> VideoMessage(uint32_t sec, uint32_t usec, int channel, bool key, uint32_t segment)
{
    const uint32_t coded = key ? 120 : 40;
    std::vector<uint8_t> m(192 + coded, 0);
    StoreLE32(&m[0], VIDEO_FRAME_MARK);
    StoreLE32(&m[24], sec);
    StoreLE32(&m[28], coded);
    StoreLE32(&m[40], segment);
    m[51] = 2;
    StoreLE32(&m[84], usec);
    uint8_t* d = &m[128];
    d[0] = (uint8_t)coded;
    d[2] = key ? 0 : 0x40;
    d[4] = 15;
    d[5] = 22;
    StoreLE32(d + 20, sec);
    StoreLE32(d + 24, usec);
    d[36] = (uint8_t)channel;
    for (uint32_t i = 0; i < coded; ++i)
        m[192 + i] = (uint8_t)(i * 7 + sec);
    return m;
}

inline std::vector<uint8_t> AudioMessage(uint32_t sec)
{
    std::vector<uint8_t> m(64 + 4 + 320, 0x7F);
    memset(m.data(), 0, 64);
    StoreLE32(&m[24], sec);
    StoreLE32(&m[28], 4 + 320);
    StoreLE32(&m[40], sec);
    StoreLE32(&m[48], 1);
    return m;
}

struct Seed
{
    std::vector<uint8_t> idx, vid, aud;
};

inline const Seed& TheSeed(const std::string& folder)
{
    static Seed seed = [&] {
        CFileSetWriter w(folder, "seed", TRUE);
        w.Open();
        for (uint32_t s = 0; s < kSeconds; ++s)
        {
            const uint32_t segment = s < kSeconds / 2 ? 1 : 2;
            w.WriteMessage(0, AudioMessage(kT0 + s).data(), 64 + 4 + 320);
            for (uint32_t f = 0; f < 2; ++f)
                for (int ch = 0; ch < 2; ++ch)
                {
                    auto m = VideoMessage(kT0 + s, f * 500000, ch, f == 0, segment);
                    w.WriteMessage(1, m.data(), (DWORD)m.size());
                }
        }
        w.Close(0);
        auto read = [&](const char* ext) {
            std::ifstream f(folder + "seed" + ext, std::ios::binary);
            return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        };
        Seed s{read(".idx"), read(".vid"), read(".aud")};
        for (const char* ext : {".idx", ".vid", ".aud"})
            unlink((folder + "seed" + ext).c_str());
        return s;
    }();
    return seed;
}

inline std::string Folder()
{
    static std::string folder = [] {
        char pattern[] = "/tmp/zr-fuzz-local-XXXXXX";
        return std::string(mkdtemp(pattern)) + "/";
    }();
    return folder;
}

// Writes the seed with the input's patches as set "set" in the folder; the request second into *pT.
inline bool WriteMutated(const uint8_t* data, size_t size, uint32_t* pT)
{
    if (size < 2)
        return false;
    const std::string folder = Folder();
    Seed s = TheSeed(folder);
    const uint8_t what = data[0];
    *pT = kT0 + data[1] % (kSeconds + 2);
    if (what & 16)
    {
        for (std::vector<uint8_t>* file : {&s.idx, &s.vid, &s.aud})
            file->resize(file->size() >= 64 ? file->size() - 64 : 0);
    }
    size_t n = 0;
    for (size_t at = 2; at + 5 <= size; at += 5, ++n)
    {
        uint32_t off;
        memcpy(&off, data + at, 4);
        std::vector<uint8_t>& file = (what & 1) && (!(what & 2) || (off & 1)) ? s.idx : s.vid;
        if (n == 0 && (what & 4) && !s.vid.empty())
            s.vid.resize(off % s.vid.size());
        if (n == 1 && (what & 8) && !s.aud.empty())
            s.aud.resize(off % s.aud.size());
        if (!file.empty())
            file[off % file.size()] ^= data[at + 4];
    }
    auto write = [&](const char* ext, const std::vector<uint8_t>& b) {
        std::ofstream(folder + "set" + ext, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), (std::streamsize)b.size());
    };
    write(".idx", s.idx);
    write(".vid", s.vid);
    write(".aud", s.aud);
    return true;
}

} // namespace fuzzset
