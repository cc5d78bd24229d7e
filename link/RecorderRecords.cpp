/*
 * Checks the recorder's payloads and converts them between raw bytes and the client's records. The
 * bool readers test pointer and size before they copy, so a false return leaves the caller's
 * record untouched. BuildSetupUpdate relies on CheckSetupRecordMessage, so an update is built only
 * around a received record whose CRC matched. DstPresetCount needs a record that ReadDstInfo has
 * filled, because the count changes byte order there. The functions keep no state between calls.
 */
#include "RecorderRecords.h"

#include "LinkWire.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Code 83, the value of NACK_NO_DATA, has its own category; the other codes share NOTICE_NACK and
// differ by notice number.
const RefusalNotice kDbInfoNackNotices[4] = {
    {1, NOTICE_NACK, 0},
    {2, NOTICE_NACK, 1},
    {83, NOTICE_NO_DATA, 0},
    {86, NOTICE_NACK, 3},
};
// Same codes and notice numbers as kRelayNackNotices, under another category. The notice numbers
// do not follow the order of the codes: 51 gives 2 and 81 gives 1.
const RefusalNotice kDbUpdateNackNotices[4] = {
    {1, NOTICE_SETUP_UPDATE_NACK, 0},
    {51, NOTICE_SETUP_UPDATE_NACK, 2},
    {81, NOTICE_SETUP_UPDATE_NACK, 1},
    {97, NOTICE_SETUP_UPDATE_NACK, 3},
};
const RefusalNotice kDbInitNackNotices[4] = {
    {1, NOTICE_NACK, 0},
    {2, NOTICE_NACK, 1},
    {97, NOTICE_NACK, 7},
    {98, NOTICE_NACK, 6},
};
const RefusalNotice kTestMailNackNotices[1] = {
    {1, NOTICE_NACK, 0},
};
const RefusalNotice kRelayNackNotices[4] = {
    {1, NOTICE_RELAY_NACK, 0},
    {51, NOTICE_RELAY_NACK, 2},
    {81, NOTICE_RELAY_NACK, 1},
    {97, NOTICE_RELAY_NACK, 3},
};
const RefusalNotice kRecNackNotices[3] = {
    {1, NOTICE_LIVE_REC_NACK, 0},
    {65, NOTICE_LIVE_REC_NACK, 1},
    {66, NOTICE_LIVE_REC_NACK, 2},
};
const RefusalNotice kRebootNackNotices[2] = {
    {1, NOTICE_NACK, 0},
    {2, NOTICE_NACK, 1},
};

SetupRecordCheck CheckSetupRecordMessage(const BYTE* pMessage, DWORD nLength)
{
    // Exactly 4 bytes are a CRC with no record behind it. Passing this test also keeps the
    // unsigned nLength - 4 below from wrapping.
    if (pMessage == nullptr || nLength <= 4)
    {
        return SETUP_RECORD_TOO_SHORT;
    }
    // The limit is 65535 - 4 = 65531 record bytes, so a message of 65535 bytes still passes.
    if (nLength - 4 > SETUP_RECORD_MAX_LENGTH)
    {
        return SETUP_RECORD_TOO_LONG;
    }
    return LoadBE32(pMessage) == CalcCrc32(0, pMessage + 4, nLength - 4) ? SETUP_RECORD_GOOD
                                                                           : SETUP_RECORD_BAD_CRC;
}

bool BuildSetupUpdate(const BYTE* pEdited, const BYTE* pReceived, DWORD nReceived, std::vector<BYTE>* pPayload)
{
    // Cleared before the checks, so a refusal cannot leave an earlier payload with the caller.
    pPayload->clear();
    if (pEdited == nullptr || CheckSetupRecordMessage(pReceived, nReceived) != SETUP_RECORD_GOOD)
    {
        return false;
    }
    const DWORD nRecord = nReceived - 4;
    // A received record of 100 bytes takes only the first 100 edited bytes; one of 65000 takes all
    // 64872, and the last 128 come from the received message.
    const DWORD nEdited = std::min<DWORD>(nRecord, (DWORD)SETUP_RECORD_SIZE);
    pPayload->assign(nReceived, 0);
    memcpy(pPayload->data() + 4, pEdited, nEdited);
    if (nRecord > nEdited)
    {
        memcpy(pPayload->data() + 4 + nEdited, pReceived + 4 + nEdited, nRecord - nEdited);
    }
    // Computed last, because it covers the edited bytes and the received tail together.
    StoreBE32(pPayload->data(), CalcCrc32(0, pPayload->data() + 4, nRecord));
    return true;
}

bool ReadDbChange(const BYTE* pPayload, DWORD nSize, DbChange* pRecord)
{
    if (pPayload == nullptr || nSize != sizeof(DbChange))
    {
        return false;
    }
    memcpy(pRecord, pPayload, sizeof(DbChange));
    // The first value is kept in host order; the rest stays as it arrived.
    const uint32_t dwValue = LoadBE32(pPayload);
    // Must follow the whole-record copy, which would otherwise put the big-endian bytes back.
    memcpy(pRecord->m_byValue, &dwValue, sizeof(dwValue));
    return true;
}

bool ReadDstInfo(const BYTE* pPayload, DWORD nSize, DstInfo* pRecord)
{
    if (pPayload == nullptr || nSize != sizeof(DstInfo))
    {
        return false;
    }
    memcpy(pRecord, pPayload, sizeof(DstInfo));
    const uint32_t dwCount = LoadBE32(pPayload);
    memcpy(pRecord->m_byCount, &dwCount, sizeof(dwCount));
    return true;
}

// Copies without swapping, since ReadDstInfo has already done that. On a little-endian host a raw
// big-endian count of 2 would come out as 33554432.
DWORD DstPresetCount(const DstInfo& record)
{
    uint32_t dwCount;
    memcpy(&dwCount, record.m_byCount, sizeof(dwCount));
    return dwCount;
}

bool ReadExactRecord(const BYTE* pPayload, DWORD nSize, void* pRecord, size_t nRecordSize)
{
    // nRecordSize must be the real size of the object behind pRecord; the copy has no other bound.
    if (pPayload == nullptr || nSize != nRecordSize)
    {
        return false;
    }
    memcpy(pRecord, pPayload, nRecordSize);
    return true;
}

void ReadLeadingBytes(const BYTE* pPayload, DWORD nSize, void* pRecord, size_t nRecordSize)
{
    // Zeroing first means a short payload leaves no old data: 10 bytes into a 16-byte record end
    // in 6 zeros, and a null payload gives all zeros.
    memset(pRecord, 0, nRecordSize);
    if (pPayload != nullptr)
    {
        memcpy(pRecord, pPayload, std::min<size_t>(nSize, nRecordSize));
    }
}

namespace
{
// Empty names use up no number: "A", "", "B" become 1, 0, 2. The highest number is 64, which fits
// a BYTE.
void NumberNames(const char (*pNames)[16], BYTE* pbyNumber)
{
    BYTE byNext = 1;
    for (int i = 0; i < 64; ++i)
    {
        pbyNumber[i] = pNames[i][0] != '\0' ? byNext++ : 0;
    }
}
} // namespace

// Each table is numbered separately, so both start at 1.
void NumberExtendedNames(const SysEtcInfoEx& record, BYTE byNumber[2][64])
{
    NumberNames(record.m_szName1, byNumber[0]);
    NumberNames(record.m_szName2, byNumber[1]);
}

bool ReadStateCode(const BYTE* pPayload, DWORD nSize, DWORD* pdwCode)
{
    if (pPayload == nullptr || nSize < 4)
    {
        return false;
    }
    *pdwCode = LoadBE32(pPayload);
    return true;
}

bool IsRecordingAfterRecOn(DWORD dwCode)
{
    return dwCode == 49 || dwCode == 51;
}

// Not the inverse of IsRecordingAfterRecOn: an unlisted code such as 0 counts as recording here
// but not there, so each test belongs to its own reply.
bool IsRecordingAfterRecOff(DWORD dwCode)
{
    return dwCode != 50 && dwCode != 52;
}

bool ReadRecStatus(const BYTE* pPayload, DWORD nSize, bool* pbRecording)
{
    if (pPayload == nullptr || nSize != REC_STATUS_SIZE)
    {
        return false;
    }
    *pbRecording = LoadBE32(pPayload + 4) < 6;
    return true;
}

// Direction 2 gives 1 in mode 0 and 7 in any other mode. The range test comes first because
// nDirection indexes the tables.
BYTE PtzMoveCode(int nDirection, int nMode)
{
    static const BYTE kPanTilt[4] = {2, 3, 1, 0};
    static const BYTE kZoomFocus[4] = {4, 5, 7, 6};
    if (nDirection < 0 || nDirection > 3)
    {
        return 0;
    }
    return nMode == 0 ? kPanTilt[nDirection] : kZoomFocus[nDirection];
}

void BuildPtzPresetPayload(int nAction, int nNumber, BYTE byPayload[4])
{
    byPayload[0] = (BYTE)((unsigned)nAction + 8u); // only the low byte goes: no sum may overflow on the way
    // The two bytes of the number are not adjacent: 300 (0x012C) puts 0x2C in byte 1 and 0x01 in
    // byte 3.
    byPayload[1] = (BYTE)(nNumber & 0xFF);
    byPayload[2] = 0;
    byPayload[3] = (BYTE)((nNumber >> 8) & 0xFF);
}

namespace
{
// The field's text lower-cased: at most nSize bytes, up to its first zero.
void LowerField(const char* pField, size_t nSize, char* pOut)
{
    // pOut needs nSize + 1 bytes, as a field without a zero fills nSize and the terminator
    // follows. The unsigned char cast keeps bytes above 127 valid for tolower.
    size_t i = 0;
    for (; i < nSize && pField[i] != '\0'; ++i)
    {
        pOut[i] = (char)tolower((unsigned char)pField[i]);
    }
    pOut[i] = '\0';
}
} // namespace

int FindAccount(const char (*pNames)[32], int nCount, const char* pszUserId, size_t nUserSize)
{
    if (pNames == nullptr || pszUserId == nullptr)
    {
        return -1;
    }
    char szUser[64];
    // One byte of szUser is held back for the terminator, so at most 63 bytes of the ID are
    // compared.
    LowerField(pszUserId, std::min<size_t>(nUserSize, sizeof(szUser) - 1), szUser);
    for (int i = 0; i < nCount; ++i)
    {
        char szName[33];
        LowerField(pNames[i], 32, szName);
        if (strcmp(szName, szUser) == 0)
        {
            return i;
        }
    }
    return -1;
}

// Scans in row order and leaves both outputs untouched when no row matches.
bool FindRefusalNotice(const RefusalNotice* pTable, size_t nRows, int nCode, int* pnCategory, int* pnNotice)
{
    for (size_t i = 0; i < nRows; ++i)
    {
        if (pTable[i].nCode == nCode)
        {
            *pnCategory = pTable[i].nCategory;
            *pnNotice = pTable[i].nNoticeCode;
            return true;
        }
    }
    return false;
}
