// The application's own small files: the client event log Log/zr7400.log (its records and the file step of
// writing one) and the branding file ClientZR.bin (its line reader), plus the locale's date format. Kept
// apart from the main dialog so that the readers can be tested and fuzzed alone.
#pragma once

#include "afxwin.h"

#include "TimeText.h"

constexpr int PRODUCT_TEXT_MAX = 259; // a line of the branding file keeps at most this many bytes

// ---- client event log (Log/zr7400.log) -----------------------------------------------------------------------

constexpr DWORD CLIENT_LOG_SLOTS = 2500;
constexpr DWORD CLIENT_LOG_RECORD_SIZE = 184;
constexpr DWORD CLIENT_LOG_HEADER_SIZE = 8;
constexpr DWORD CLIENT_LOG_MAX_SIZE = CLIENT_LOG_HEADER_SIZE + CLIENT_LOG_SLOTS * CLIENT_LOG_RECORD_SIZE;

#pragma pack(push, 1)
struct ClientLogHeader
{
    DWORD m_bWrapped; // 0 until slot 2499 has been written once, then 1
    DWORD m_nNext;    // slot 0..2499 that the next record takes
};

struct ClientLogRecord
{
    DWORD m_nIndex;  // the slot number
    DWORD m_nLength; // 184
    DWORD m_nClass;
    DWORD m_nCode;
    DWORD m_tTime; // PC time (UTC seconds) plus the standard-time UTC offset, no daylight-saving hour
    DWORD m_dwReserved;
    char m_szText[128]; // the recorder's address for connection events
    char m_szUser[32];  // the user ID for connection events
};
#pragma pack(pop)
static_assert(sizeof(ClientLogHeader) == CLIENT_LOG_HEADER_SIZE);
static_assert(sizeof(ClientLogRecord) == CLIENT_LOG_RECORD_SIZE);

// Event classes and codes of the client log.
enum ClientLogEvent
{
    CLIENT_LOG_PROGRAM = 1,    // code 1 started, 2 ended
    CLIENT_LOG_CONNECTION = 2, // code 1 log-in accepted, 2 logged-in link torn down, 4 connect failed or BYE
    CLIENT_LOG_LOCAL_PLAY = 4, // code 1 started, 2 ended
    CLIENT_LOG_SETTINGS = 8,   // code 1 local settings changed, 2 snapshots saved
};

// The file step of WriteClientLog: opens pszPath without sharing (creating it when missing), puts the record
// into the slot the header names and advances the header. A header that names a slot beyond the ring or
// holds a wrap flag other than 0 or 1 (a damaged file) starts the ring again at slot 0. Returns FALSE when
// the file cannot be opened (held open elsewhere: the record is dropped) or written.
BOOL WriteClientLogFile(LPCSTR pszPath, ClientLogRecord record);

// ---- the branding file (ClientZR.bin) -------------------------------------------------------------------------

// Reads the branding file's bytes line by line: a carriage return ends a line, line feeds are skipped
// wherever they stand, a line keeps at most PRODUCT_TEXT_MAX bytes (whole characters; the rest of a longer
// line is dropped), a zero byte ends the line's text. Lines after the fifth are not looked at.
class CClientInfoReader
{
public:
    // Feeds the next bytes of the file. Returns FALSE once five lines are complete (no more are needed).
    BOOL Feed(const BYTE* pData, size_t nLength);
    // Ends the file: a last line without a carriage return counts.
    void Finish();

    int m_nLines = 0; // lines complete
    CString m_strLine[5];

private:
    char m_szLine[PRODUCT_TEXT_MAX + 4] = {};
    size_t m_nFill = 0;
    bool m_bEnded = false; // a zero byte or the length limit ended the current line's text
};

// The date-format index (0 "YYYY-MM-DD", 1 "MM-DD-YYYY", 2 "DD-MM-YYYY") of a Windows language id.
int DateFormatOfLanguage(WORD wLangId);
// The user's language id, from the locale of the desktop session (0 when there is none).
WORD GetUserLanguageId();
// The date-format texts by index.
LPCSTR DateFormatText(int nIndex);

namespace zr
{
// Test seams: the system copy of the branding file (nullptr: /etc/zr7400/ClientZR.bin), and the user's
// language id (0: from the locale).
void SetSystemClientInfoPathForTesting(const char* pszPath);
void SetUserLanguageIdForTesting(WORD wLangId);
} // namespace zr
