// Firmware image files for the upgrade tests: header images (at the start or, behind the 0xEA000419 word,
// at the end) with their CRCs, boot-loader images with the "VBoot" tag, a recorder's component list, and a
// scratch Upgrade folder.
#pragma once

#include "FwImage.h"
#include "LinkWire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fwimg
{

// 2010-01-01 00:00:00: what the recorder reports as installed for every component.
constexpr uint32_t kInstalled = 1262304000u;

// The recorder's components: 0 boot loader, then kernel, root file system, application, front panel, web
// pages and logo; the rest unused (empty names).
inline const std::vector<std::string>& ComponentNames()
{
    static const std::vector<std::string> names = {"Boot_R12345", "KERNEL", "ROOTFS", "APP", "FRONT", "WEB", "LOGO"};
    return names;
}

inline HelloAck MakeHello(bool bSixRows = true, const std::string& bootName = "Boot_R12345")
{
    HelloAck hello;
    std::memset(&hello, 0, sizeof(hello));
    hello.product_major_ver = bSixRows ? 2 : 0;
    hello.product_minor_ver = bSixRows ? 0 : 1;
    for (size_t i = 0; i < ComponentNames().size(); ++i)
    {
        std::memcpy(hello.FirmName[i], ComponentNames()[i].data(), std::min<size_t>(ComponentNames()[i].size(), 32));
        hello.FirmVer[i] = kInstalled;
    }
    std::memset(hello.FirmName[0], 0, 32);
    std::memcpy(hello.FirmName[0], bootName.data(), std::min<size_t>(bootName.size(), 32));
    return hello;
}

// Data of n bytes that differs from byte to byte and from image to image.
inline std::vector<uint8_t> Pattern(size_t n, uint8_t seed)
{
    std::vector<uint8_t> data(n);
    uint32_t x = 0x9E3779B9u ^ seed;
    for (uint8_t& b : data)
    {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    return data;
}

// A 64-byte image header for a name, time and data (its data size and CRC and its own CRC filled).
inline std::vector<uint8_t> MakeHeader(const std::string& name, uint32_t time, const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> h(64, 0);
    StoreBE32(h.data(), 0x27051956u);
    StoreBE32(h.data() + 8, time);
    StoreBE32(h.data() + 12, uint32_t(data.size()));
    StoreBE32(h.data() + 24, CalcCrc32(0, data.data(), DWORD(data.size())));
    h[28] = 5;
    h[29] = 2;
    h[30] = 2;
    std::memcpy(h.data() + 32, name.data(), std::min<size_t>(name.size(), 32));
    StoreBE32(h.data() + 4, CalcCrc32(0, h.data(), 64));
    return h;
}

// Header and data.
inline std::vector<uint8_t> HeaderImage(const std::string& name, uint32_t time, size_t nData, uint8_t seed = 1)
{
    const std::vector<uint8_t> data = Pattern(nData, seed);
    std::vector<uint8_t> file = MakeHeader(name, time, data);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// A file that starts with the bytes 19 04 00 EA and carries its header in its last 64 bytes.
inline std::vector<uint8_t> TrailerImage(const std::string& name, uint32_t time, size_t nBody, uint8_t seed = 2)
{
    std::vector<uint8_t> body = Pattern(std::max<size_t>(nBody, 4), seed);
    StoreLE32(body.data(), FW_TRAILER_HEADER_MAGIC);
    std::vector<uint8_t> file = body;
    const std::vector<uint8_t> header = MakeHeader(name, time, body);
    file.insert(file.end(), header.begin(), header.end());
    return file;
}

// A boot-loader image: a text banner at nBase (0, or 64 behind a block of pattern bytes): three bytes, the tag
// "VBoot", further name bytes, then the build date after an opening parenthesis; pattern bytes after it.
// nameBytes is what follows the tag's 'V' (it starts with "Boot").
inline std::vector<uint8_t> BootImage(size_t nBase, const std::string& nameBytes, const std::string& dateText,
                                      size_t nSize = 4096, uint8_t seed = 3)
{
    std::vector<uint8_t> file = Pattern(nSize, seed);
    for (size_t i = 0; i < nBase; ++i)
        file[i] |= 1; // no zero byte in the block before the banner
    const std::string banner = "ZR-V" + nameBytes + " U-Boot 1.1.4 " + dateText;
    std::memcpy(file.data() + nBase, banner.c_str(), banner.size() + 1);
    return file;
}

// A scratch folder (ends with '/'), removed with its files.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        char tmpl[] = "/tmp/zr_fw_XXXXXX";
        const char* p = ::mkdtemp(tmpl);
        EXPECT_NE(p, nullptr);
        m_path = std::string(p ? p : "/tmp") + "/";
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        const std::string full = m_path + name;
        std::ofstream out(full, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return full;
    }
    void Clear() const
    {
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            std::filesystem::remove_all(entry.path());
    }

private:
    std::string m_path;
};

} // namespace fwimg
