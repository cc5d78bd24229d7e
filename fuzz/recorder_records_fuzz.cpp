// The recorder's records as bytes: the setup record's check and the update built around it, the fixed-size
// records, the extended name numbering, the recording state, the account search and the refusal tables.
// The first byte chooses the reader; the rest is the record.
#include "RecorderRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 70000)
        return 0;
    const uint8_t kind = data[0];
    const BYTE* p = data + 1;
    const DWORD n = DWORD(size - 1);
    switch (kind % 10)
    {
    case 0:
    {
        (void)CheckSetupRecordMessage(p, n);
        std::vector<BYTE> edited(SETUP_RECORD_SIZE, 0xA5);
        std::vector<BYTE> payload;
        if (BuildSetupUpdate(edited.data(), p, n, &payload))
        {
            // What goes back always carries a CRC-32 of exactly the record behind it.
            if (payload.size() != n || CheckSetupRecordMessage(payload.data(), DWORD(payload.size())) != SETUP_RECORD_GOOD)
                __builtin_trap();
        }
        break;
    }
    case 1:
    {
        DbChange record;
        (void)ReadDbChange(p, n, &record);
        break;
    }
    case 2:
    {
        DstInfo record;
        if (ReadDstInfo(p, n, &record))
            (void)DstPresetCount(record);
        break;
    }
    case 3:
    {
        SysEtcInfoEx record;
        BYTE numbers[2][64];
        if (ReadExactRecord(p, n, &record, sizeof(record)))
            NumberExtendedNames(record, numbers);
        BYTE kept[DB_CHANGE2_KEPT];
        ReadLeadingBytes(p, n, kept, sizeof(kept));
        break;
    }
    case 4:
    {
        DWORD code = 0;
        if (ReadStateCode(p, n, &code))
        {
            (void)IsRecordingAfterRecOn(code);
            (void)IsRecordingAfterRecOff(code);
        }
        bool recording = false;
        (void)ReadRecStatus(p, n, &recording);
        break;
    }
    case 5:
    {
        // An account table of names (no terminators) searched for a user ID of any 16 bytes.
        if (n < 16)
            break;
        const int count = int((n - 16) / 32);
        std::vector<char> names(size_t(count) * 32 + 1);
        std::memcpy(names.data(), p + 16, size_t(count) * 32);
        const int found = FindAccount(reinterpret_cast<const char(*)[32]>(names.data()), count,
                                      reinterpret_cast<const char*>(p), 16);
        if (found >= count)
            __builtin_trap();
        break;
    }
    case 6:
    {
        if (n < 8)
            break;
        int direction, mode;
        std::memcpy(&direction, p, 4);
        std::memcpy(&mode, p + 4, 4);
        (void)PtzMoveCode(direction, mode);
        BYTE preset[4];
        BuildPtzPresetPayload(direction, mode, preset);
        break;
    }
    default:
    {
        const int code = n >= 4 ? int(LoadBE32(p)) : 0;
        int category = 0, notice = 0;
        (void)FindRefusalNotice(kDbInfoNackNotices, code, &category, &notice);
        (void)FindRefusalNotice(kDbUpdateNackNotices, code, &category, &notice);
        (void)FindRefusalNotice(kDbInitNackNotices, code, &category, &notice);
        (void)FindRefusalNotice(kRelayNackNotices, code, &category, &notice);
        (void)FindRefusalNotice(kRecNackNotices, code, &category, &notice);
        (void)FindRefusalNotice(kRebootNackNotices, code, &category, &notice);
        break;
    }
    }
    return 0;
}
