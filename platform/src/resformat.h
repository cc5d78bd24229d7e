// Layout of the resource module file (MrecRes.res): the string table and the skin bitmaps by numeric id.
// Header-only so that the build-time generator (tools/resgen) writes exactly what the reader expects.
//
// All numbers are little-endian u32.
//   offset 0   char[8] magic "ZRRESMOD"
//          8   version (1)
//         12   header size (32)
//         16   string count S
//         20   bitmap count B
//         24   CRC-32 (IEEE) of every byte after the header
//         28   total file size
//   then S string entries  {id, offset, length}                  (12 bytes each, ids strictly increasing)
//   then B bitmap entries  {id, width, height, offset, length}   (20 bytes each, ids strictly increasing)
//   then the data: strings as UTF-8 without terminator, bitmaps as PNG pictures of width x height.
// Offsets count from the start of the file. Ids are resource ids (below 65536).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zr::resfmt
{
inline constexpr char kMagic[8] = {'Z', 'R', 'R', 'E', 'S', 'M', 'O', 'D'};
inline constexpr uint32_t kVersion = 1;
inline constexpr uint32_t kHeaderSize = 32;
inline constexpr uint32_t kStringEntrySize = 12;
inline constexpr uint32_t kBitmapEntrySize = 20;

// Limits that keep a damaged or hostile file from asking for absurd amounts of memory.
inline constexpr uint32_t kMaxFileSize = 256u * 1024u * 1024u;
inline constexpr uint32_t kMaxId = 0xFFFF;
inline constexpr uint32_t kMaxStringLength = 64u * 1024u;
inline constexpr uint32_t kMaxBitmapSide = 8192;
inline constexpr uint64_t kMaxBitmapPixels = 16u * 1024u * 1024u;

inline uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void WriteU32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// CRC-32 as in zip and PNG (reflected polynomial 0xEDB88320).
inline uint32_t Crc32(const uint8_t* data, size_t size)
{
    static const auto table = []
    {
        struct T
        {
            uint32_t v[256];
        } t{};
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
            t.v[i] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i)
        crc = table.v[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}
} // namespace zr::resfmt
