// The connection history: the recorders this client has connected to, kept in Log/ConnectInfoEx.log below
// the storage root (an 8-byte header, then up to 2,000 records of 560 bytes) — address, port, user ID,
// description and the time of the last use, never a password. Exported lists have the same layout; the
// older list layout ConnectInfo100.log (532-byte records without a user ID) can be imported.
//
// This is the file layer: the connect dialog appends through AppendConnectHistoryFile, and the list dialog
// holds the entries in a CConnectHistory (it derives from it and answers the duplicate questions of an
// import with message boxes).
//
// The files are outside input: every text read is terminated inside its field and zero-filled behind its
// end, records with port 0 are empty slots, and no more than MAX_CONNECT_ENTRIES records are taken from a
// file.
#pragma once

#include "afxwin.h"

constexpr DWORD CONNECT_HISTORY_TAG = 8200;
constexpr int MAX_CONNECT_ENTRIES = 2000;
constexpr DWORD CONNECT_HISTORY_HEADER_SIZE = 8;
constexpr DWORD CONNECT_RECORD_SIZE = 560;
constexpr DWORD CONNECT_RECORD100_SIZE = 532;

// File names of the history and of the older list layout, as they stand in the Log folder.
#define CONNECT_HISTORY_FILE "ConnectInfoEx.log"
#define CONNECT_HISTORY100_FILE "ConnectInfo100.log"

#pragma pack(push, 1)
struct ConnectHistoryHeader
{
    DWORD m_dwTag;     // CONNECT_HISTORY_TAG
    DWORD m_dwVersion; // written as 1, not examined on reading
};

struct ConnectRecord
{
    char m_szAddress[260]; // as typed in the connect dialog (host name or dotted IPv4)
    DWORD m_nPort;         // 0 marks an empty slot
    char m_szUserID[32];
    char m_szDescription[260];
    DWORD m_tLastUse; // seconds since 1970-01-01 00:00 UTC of the PC's clock
};

struct ConnectRecord100
{
    char m_szAddress[260];
    DWORD m_nPort;
    DWORD m_tLastUse;
    DWORD m_dwUnused;
    char m_szDescription[260];
};
#pragma pack(pop)
static_assert(sizeof(ConnectHistoryHeader) == CONNECT_HISTORY_HEADER_SIZE);
static_assert(sizeof(ConnectRecord) == CONNECT_RECORD_SIZE);
static_assert(sizeof(ConnectRecord100) == CONNECT_RECORD100_SIZE);

// A zeroed record of the four fields (texts cut to their fields, never inside a character).
ConnectRecord MakeConnectRecord(LPCSTR pszAddress, DWORD nPort, LPCSTR pszUserID, LPCSTR pszDescription);
// The record of an older-layout entry: same address, port, description and time, empty user ID.
ConnectRecord ConnectRecordFrom100(const ConnectRecord100& old);
// Terminates each text inside its field and zero-fills the field behind it.
void SanitizeConnectRecord(ConnectRecord* pRecord);
// The same server: addresses equal after lower-casing, ports equal. With bNormalize, two numeric addresses
// are compared after NormalizeIpAddress (the connect dialog's rule; an import compares without it).
bool IsSameServer(const ConnectRecord& a, const ConnectRecord& b, bool bNormalize);

// The time stamped into a record: the PC's clock in seconds since 1970 (UTC).
DWORD ConnectHistoryNow();
namespace zr
{
// Test seam: the clock behind ConnectHistoryNow (nullptr: the system clock).
void SetConnectHistoryClockForTesting(DWORD (*pfnNow)());
} // namespace zr

// Looks for the record's server among the records of the open file, from offset 8: on a match it stamps the
// current time into the record, writes it over that entry and returns FALSE; TRUE when none matches.
BOOL RefreshConnectEntry(HANDLE hFile, ConnectRecord record);

enum ConnectAppendResult
{
    CONNECT_APPEND_REFRESHED, // a known server: its entry was rewritten
    CONNECT_APPEND_ADDED,     // a new server was added after the last whole record
    CONNECT_APPEND_FULL,      // 2,000 entries: nothing was written (the caller tells the user)
    CONNECT_APPEND_FAILED,    // the file could not be opened, created or written
};
// Adds or refreshes a server in the history file at pszPath (created with its header when missing).
ConnectAppendResult AppendConnectHistoryFile(LPCSTR pszPath, const ConnectRecord& record);

// The entries of the history as the list dialog holds them: heap copies, at most 2,000.
class CConnectHistory
{
public:
    CConnectHistory();
    virtual ~CConnectHistory();
    CConnectHistory(const CConnectHistory&) = delete;
    CConnectHistory& operator=(const CConnectHistory&) = delete;

    // Reads the history file (the header is not examined), skipping empty slots, then sorts newest first.
    // FALSE when the file cannot be opened: the list is then empty.
    BOOL LoadConnectHistory(LPCSTR pszPath);
    // Newest first (the time compared unsigned; equal times are not exchanged).
    void SortConnectHistory();
    // Creates the file anew (replacing it) with the header and every held entry in list order.
    BOOL SaveConnectHistory(LPCSTR pszPath) const;
    BOOL ExportConnectList(LPCSTR pszPath) const { return SaveConnectHistory(pszPath); }
    // TRUE when no held entry is the same server (the caller adds it). A duplicate is overwritten or kept by
    // the import's answer (m_nDupAnswer) and gives FALSE.
    BOOL MergeConnectEntry(ConnectRecord record);
    // Imports a list file: the 8200 layout, or the older layout when the file is named ConnectInfo100.log;
    // the history file itself and any other file import nothing. New entries are added while fewer than
    // 2,000 are held (m_nImportDropped counts the others), then the list is sorted. Returns the number of
    // entries added, or -1 when nothing was imported.
    int ImportConnectList(LPCSTR pszPath);
    // Adds a heap copy after the last entry; FALSE when 2,000 are held.
    BOOL AddConnectEntry(const ConnectRecord& record);
    // Removes entry nIndex; the order of the others does not change.
    BOOL DeleteConnectEntry(int nIndex);
    void FreeConnectEntries();

    // The import's questions about a duplicate. AskOverwriteAll: the first duplicate of an import, TRUE
    // (OK) overwrites every duplicate without further questions. AskOverwriteEntry: asked for each
    // duplicate after a Cancel, TRUE overwrites that one. Without a dialog both answer Cancel.
    virtual BOOL AskOverwriteAll() { return FALSE; }
    virtual BOOL AskOverwriteEntry(const ConnectRecord& /*imported*/) { return FALSE; }

    ConnectRecord* m_apEntries[MAX_CONNECT_ENTRIES];
    int m_nEntries = 0;
    int m_nDupAnswer = 0; // during one import: 0 not yet asked, 1 overwrite every duplicate, 2 ask for each
    int m_nImportDropped = 0;
};
