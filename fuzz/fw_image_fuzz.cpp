// Firmware image files of the Upgrade folder: the boot-loader tags and build date, the image header at the
// start or the end of any content, and the data check. The first input byte picks whether the header CRCs
// are made to hold (so that the deeper checks are reached); the rest is the file.
#include "FwImage.h"
#include "LinkWire.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
HelloAck MakeHello(bool bSixRows)
{
    static const char* const kNames[] = {"Boot_R12345", "KERNEL", "ROOTFS", "APP", "FRONT", "WEB", "LOGO"};
    HelloAck hello;
    std::memset(&hello, 0, sizeof(hello));
    hello.product_major_ver = bSixRows ? 2 : 0;
    for (size_t i = 0; i < sizeof(kNames) / sizeof(kNames[0]); ++i)
    {
        std::memcpy(hello.FirmName[i], kNames[i], std::strlen(kNames[i]));
        hello.FirmVer[i] = 1000;
    }
    std::memset(hello.FirmName[19], 'Z', 32); // a name without its terminator
    return hello;
}

void FixHeaderCrc(uint8_t* pHeader)
{
    std::memset(pHeader + 4, 0, 4);
    StoreBE32(pHeader + 4, CalcCrc32(0, pHeader, 64));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    std::vector<uint8_t> file(data + 1, data + size);
    if ((mode & 1) && file.size() >= 64)
        FixHeaderCrc(file.data());
    if ((mode & 2) && file.size() >= 64)
        FixHeaderCrc(file.data() + file.size() - 64);
    if ((mode & 4) && file.size() >= 64)
    {
        // The header's data fields describe the rest of the file.
        StoreBE32(file.data() + 12, uint32_t(file.size() - 64));
        StoreBE32(file.data() + 24, CalcCrc32(0, file.data() + 64, DWORD(file.size() - 64)));
        FixHeaderCrc(file.data());
    }
    const BOOL bSixRows = (mode & 8) != 0;
    const HelloAck hello = MakeHello(bSixRows);
    FwRowSlot slots[FW_SLOT_COUNT];
    std::memset(slots, 0, sizeof(slots));
    if (CheckUpgradeImageBytes(file.data(), file.size(), "/upgrade/x.img", hello, bSixRows, slots))
    {
        int nChosen = 0;
        for (int row = 0; row < FW_SLOT_COUNT; ++row)
        {
            if (slots[row].m_bChosen == 0)
                continue;
            ++nChosen;
            const int nType = slots[row].m_req.m_byType;
            if (row >= FwRowCount(bSixRows) || GetIdxToType(row, bSixRows) != nType ||
                LoadBE32(slots[row].m_req.m_byTime) <= hello.FirmVer[nType] || slots[row].m_nSize != file.size())
                __builtin_trap();
        }
        if (nChosen != 1)
            __builtin_trap();
    }
    DWORD dwTime = 0;
    ParseBuildDate(file.data(), file.size(), &dwTime);
    return 0;
}
