// The recorder's records as the link reads them, apart from the socket: the setup record behind its CRC-32
// and the update built around it, the fixed-size records and their size rules, the numbering of the extended
// name tables, the recording state codes, the PTZ payloads, the user's account in the rights tables and the
// refusal tables that turn a recorder's refusal code into a notice. Every function reads only the bytes it
// is given and checks their count first.
#pragma once

#include "AppMessages.h"
#include "protocol.h"
#include "wintypes.h"

#include <cstddef>
#include <vector>

// ---- setup record ------------------------------------------------------------------------------------------

// The longest record that can go back to the recorder: DB_UPDATE_REQ carries CRC and record in one packet.
constexpr DWORD SETUP_RECORD_MAX_LENGTH = (DWORD)(MAX_PAYLOAD_SIZE - 4);

enum SetupRecordCheck
{
    SETUP_RECORD_GOOD = 0,
    SETUP_RECORD_BAD_CRC,   // the CRC-32 at offset 0 does not match the bytes behind it
    SETUP_RECORD_TOO_SHORT, // no record behind the CRC
    SETUP_RECORD_TOO_LONG,  // longer than one DB_UPDATE_REQ can send back
};

// A whole DB_INFO_ACK message of nLength bytes: u32 BE CalcCrc32 (seed 0) of bytes 4.. at offset 0, then the
// record.
SetupRecordCheck CheckSetupRecordMessage(const BYTE* pMessage, DWORD nLength);

// The DB_UPDATE_REQ payload for a record that arrived as the DB_INFO_ACK message pReceived (nReceived bytes,
// a good one): the CRC-32, then the first min(L, SETUP_RECORD_SIZE) bytes of the edited record (the
// SETUP_RECORD_SIZE bytes of pEdited, network order) and, of a longer record, the received bytes beyond
// them unchanged. L is the received record's length. False (and *pPayload empty) for a received message
// that is not a good one.
bool BuildSetupUpdate(const BYTE* pEdited, const BYTE* pReceived, DWORD nReceived, std::vector<BYTE>* pPayload);

// ---- fixed-size records ------------------------------------------------------------------------------------

// DB_CHANGE: exactly sizeof(DbChange) bytes; the first u32 turned to host order. False for another size
// (the record is then left as it was).
bool ReadDbChange(const BYTE* pPayload, DWORD nSize, DbChange* pRecord);
// DST_INFO: exactly sizeof(DstInfo) bytes; the count turned to host order. False for another size.
bool ReadDstInfo(const BYTE* pPayload, DWORD nSize, DstInfo* pRecord);
// The count of a DstInfo read by ReadDstInfo (host order).
DWORD DstPresetCount(const DstInfo& record);
// A record kept whole only at its exact size: the member is filled when the payload has that size. A payload
// of another size is not a record of its kind and leaves the member as it was. Returns whether it was filled.
bool ReadExactRecord(const BYTE* pPayload, DWORD nSize, void* pRecord, size_t nRecordSize);
// The first min(nSize, nRecordSize) bytes into a zeroed member (DB_CHANGE2, CAM_TYPE_INFO).
void ReadLeadingBytes(const BYTE* pPayload, DWORD nSize, void* pRecord, size_t nRecordSize);

// SYS_ETC_INFO_EX: the running number (from 1, in table order) of every non-empty name of the two tables, 0
// for an empty one.
void NumberExtendedNames(const SysEtcInfoEx& record, BYTE byNumber[2][64]);

// ---- recording state ---------------------------------------------------------------------------------------

// The u32 BE state code of REC_ON_ACK / REC_OFF_ACK; false when the payload holds fewer than 4 bytes.
bool ReadStateCode(const BYTE* pPayload, DWORD nSize, DWORD* pdwCode);
// Recording after REC_ON_ACK: codes 49 and 51; after REC_OFF_ACK: every code but 50 and 52.
bool IsRecordingAfterRecOn(DWORD dwCode);
bool IsRecordingAfterRecOff(DWORD dwCode);
// REC_STATUS: exactly 16 bytes of four u32 BE; recording when the second is below 6. False for another size.
bool ReadRecStatus(const BYTE* pPayload, DWORD nSize, bool* pbRecording);

// ---- PTZ ---------------------------------------------------------------------------------------------------

// The move code of PTZ_MOVE_REQ for a direction 0 to 3 of the panel in mode 0 (pan/tilt) or 1 (zoom/focus);
// 0 for another direction.
BYTE PtzMoveCode(int nDirection, int nMode);
// The PTZ_MOVE_REQ payload of a preset action: byte 0 action + 8, bytes 1 and 3 the number's low and high
// byte.
void BuildPtzPresetPayload(int nAction, int nNumber, BYTE byPayload[4]);

// ---- accounts ----------------------------------------------------------------------------------------------

// The first of nCount 32-byte account names equal to the user ID (a field of nUserSize bytes), both
// lower-cased; -1 when none is. The fields need no terminator.
int FindAccount(const char (*pNames)[32], int nCount, const char* pszUserId, size_t nUserSize);

// ---- refusals ----------------------------------------------------------------------------------------------

// One row of a refusal table: the recorder's code and the notice it gives.
struct RefusalNotice
{
    int nCode;
    int nCategory;
    int nNoticeCode;
};

// The notice of a refusal code in a table; false for a code the table does not list (no notice).
bool FindRefusalNotice(const RefusalNotice* pTable, size_t nRows, int nCode, int* pnCategory, int* pnNotice);

template <size_t N>
bool FindRefusalNotice(const RefusalNotice (&table)[N], int nCode, int* pnCategory, int* pnNotice)
{
    return FindRefusalNotice(table, N, nCode, pnCategory, pnNotice);
}

// The refusal tables of the setup record, relay, recording, reboot and talk requests.
extern const RefusalNotice kDbInfoNackNotices[4];
extern const RefusalNotice kDbUpdateNackNotices[4];
extern const RefusalNotice kDbInitNackNotices[4];
extern const RefusalNotice kTestMailNackNotices[1];
extern const RefusalNotice kRelayNackNotices[4];
extern const RefusalNotice kRecNackNotices[3];
extern const RefusalNotice kRebootNackNotices[2];
