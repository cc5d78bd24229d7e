// The recorder's log apart from its windows: the LOG_INFO reply cut into 256-byte record blocks, the fields
// of a block read within their widths, the kind and sub-kind of a record, which list shows which record for
// which account and recorder, and the five texts of a list row.
//
// The reply is a plain run of records of one size (the first record's size word gives the stride). A block
// keeps a record's first 256 bytes (the rest zero), its first six words turned to host order; every other
// byte stays as the recorder sent it. Text fields need not end with a zero: each is read only within its
// own width and never past the block.
#pragma once

#include "afxres.h"
#include "wintypes.h"

#include <array>
#include <string>
#include <vector>

constexpr int REMOTE_LOG_BLOCK_SIZE = 256;
constexpr int MAX_REMOTE_LOG_RECORDS = 2500;

using LogBlock = std::array<BYTE, REMOTE_LOG_BLOCK_SIZE>;

// The first six words of a record block (host order).
struct RemoteLogRecord
{
    DWORD m_nNumber;   // running number, shown as "%05d"
    DWORD m_nSize;     // size of one record on the wire
    DWORD m_dwKind;    // bit 0 power, 1 record, 2 operation, 3 client, 4 event
    DWORD m_dwSubKind; // meaning by kind
    LONG m_tTime;      // recorder time; negative shows as 0
    DWORD m_dwChannel; // camera number (operation 13, 17) or channel mask (events)
};
static_assert(sizeof(RemoteLogRecord) == 24);

// Offsets and widths of the fields in a block.
namespace logfield
{
constexpr int USER = 24, USER_W = 16;
constexpr int TEXT = 152, TEXT_W = REMOTE_LOG_BLOCK_SIZE - TEXT; // runs to the block's end at most
constexpr int CAMERA = 168;
constexpr int CAM_NAME = 170, CAM_NAME_W = 16;
constexpr int SCHEDULE = 208, SCHEDULE_W = 32;
} // namespace logfield

// The reply in reply order: at most MAX_REMOTE_LOG_RECORDS whole records of the stride that the first
// record's size word gives (big-endian at offset 4); none for an empty reply or a stride of 0. Bytes after
// the last whole record are ignored; a stride above 256 keeps each record's first 256 bytes.
std::vector<LogBlock> ParseLogReply(const BYTE* pReply, size_t nLength);

// The six words of a block (pBlock holds REMOTE_LOG_BLOCK_SIZE bytes).
RemoteLogRecord ReadLogHeader(const BYTE* pBlock);
// The text of a field of nWidth bytes at nOffset: up to its first zero, at most nWidth bytes, never past the
// block.
std::string LogFieldText(const BYTE* pBlock, int nOffset, int nWidth);
inline std::string LogUser(const BYTE* p) { return LogFieldText(p, logfield::USER, logfield::USER_W); }
inline std::string LogText(const BYTE* p) { return LogFieldText(p, logfield::TEXT, logfield::TEXT_W); }

// The lowest set bit of v among bits nFirst to nLast; -1 when none.
int LowestLogBit(DWORD v, int nFirst, int nLast);
enum LogKind
{
    LOG_KIND_NONE = -1,
    LOG_KIND_POWER = 0,
    LOG_KIND_RECORD = 1,
    LOG_KIND_OPERATION = 2,
    LOG_KIND_CLIENT = 3,
    LOG_KIND_EVENT = 4,
};
// The lowest of kind bits 0 to 4; LOG_KIND_NONE without one.
int LogKindIndex(DWORD dwKind);
// The operation sub-kind that picks texts and detail decoders: the lowest of bits 0 to 22, -1 without one.
int OperationSubKind(DWORD dwSubKind);

// The lists of the Log menu, numbered as the frame's m_nLogView.
enum LogList
{
    LOG_LIST_ALL = 0,
    LOG_LIST_POWER = 1,
    LOG_LIST_RECORD = 2,
    LOG_LIST_OPERATION = 3,
    LOG_LIST_CLIENT = 4,
    LOG_LIST_EVENT = 5,
    LOG_LIST_ARCHIVE = 6,
};

// Who looks: without a connection the user counts as the administrator on an older recorder.
struct LogAccess
{
    bool bConnected = false;
    bool bNewFirmware = false; // the recorder's firmware is newer than 1.1
    bool bAdmin = true;        // account index 0
};

// Whether list nList shows the record, and as which kind its columns are written (*pnShownKind: the kind
// index in the all view, LOG_KIND_NONE there for a record without a kind; the list's own kind in the
// others). The account and recorder rules apply in the all, record, operation and archive lists.
bool LogListTakes(int nList, const RemoteLogRecord& rec, const LogAccess& access, int* pnShownKind);
// The rows of list nList: indexes into blocks, the last record first.
std::vector<int> BuildLogRows(int nList, const std::vector<const BYTE*>& blocks, const LogAccess& access);

// The texts of the resource module by id.
class CLogTexts
{
public:
    explicit CLogTexts(HINSTANCE hRes) : m_hRes(hRes) {}
    std::string Text(UINT nId) const;
    // The text with one blank in front, as the lists show kind and value texts.
    std::string Spaced(UINT nId) const { return " " + Text(nId); }

private:
    HINSTANCE m_hRes;
};

using LogRowTexts = std::array<std::string, 5>;

// A recorder time as the log shows it, by date format (0 Y-M-D, 1 M-D-Y, else D-M-Y); negative counts as 0.
std::string LogTimeText(LONG t, DWORD nDateFormat);
// "%02d " of channels 1 to 16 of a channel mask, in order.
std::string LogChannelText(DWORD dwMask);
// The kind text of column 2 for a record shown as nKind; empty where the sub-kind has no text.
std::string LogKindText(const BYTE* pBlock, int nKind, const CLogTexts& texts);
// The five texts of a list row: number, time, kind text, the record's text, the user or the channels. A
// record shown as LOG_KIND_NONE has the number and the time only. bArchive: the archive list's kind text.
LogRowTexts BuildLogRow(const BYTE* pBlock, int nKind, bool bArchive, DWORD nDateFormat, const CLogTexts& texts);
