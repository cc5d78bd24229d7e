// Firmware images of the Upgrade folder: which file is an image of which recorder component, which of them
// is the newest for each row of the upgrade dialog, and the upload of a chosen image in FW_DATA packets.
//
// Two kinds of image are known. A boot-loader image carries the tag "VBoot" at byte 3 (or at byte 67,
// behind a 64-byte block) and its build date as text after an opening parenthesis. Every other image has a
// 64-byte header in the layout of the U-Boot legacy image header (big-endian numbers): at its start, or at
// the end of the file when the file starts with the little-endian word 0xEA000419. Image files are local
// files that anyone could have put there: every size and offset is checked against the file before use.
#pragma once

#include "protocol.h"

#include "afxsock.h"
#include "afxstr.h"
#include "wintypes.h"

#include <atomic>
#include <functional>

constexpr int FW_SLOT_COUNT = 20;
constexpr int FW_MAX_ROWS = 6;
constexpr size_t FW_PROBE_SIZE = 256;
constexpr size_t FW_HEADER_SIZE = 64;
constexpr uint32_t FW_TRAILER_HEADER_MAGIC = 0xEA000419u; // first word (little-endian) of a trailer-header file
// Larger files are never taken for images (the upload counts in 32-bit sizes).
constexpr ULONGLONG FW_MAX_IMAGE_SIZE = 0x7FFFFFFFull;

// One row of the upgrade dialog: the image accepted for it.
struct FwRowSlot
{
    BYTE m_bChosen;          // 1 while it holds an accepted image that has not been requested yet
    char m_szPath[MAX_PATH]; // the image's full path
    FwUpdateReq m_req;       // the request; its time stamp is the newest time accepted so far for the row
    // The file as it was accepted: the upload sends exactly these bytes, or never completes the component.
    ULONGLONG m_nSize;
    DWORD m_dwCrc; // CRC-32 of the whole file
};

// The rows' component types: five rows show types 0, 3, 4, 5, 6; six rows 0, 3, 4, 2, 5, 6. -1 for a row
// or type outside the table.
int GetIdxToType(int nIdx, BOOL bSixRows);
int GetTypeToIdx(int nType, BOOL bSixRows);
inline int FwRowCount(BOOL bSixRows)
{
    return bSixRows ? 6 : 5;
}
// Six rows when the recorder's log-in answer says a firmware generation that has the sixth component.
BOOL FwUsesSixRows(const HelloAck& hello);

// The build date of a boot-loader image: the text (nSize bytes at most, ending at its first zero byte) holds
// "(Mmm dd yyyy - hh:mm:ss" after its first opening parenthesis; *pTime gets that wall-clock time as seconds
// since 1970. 0, or -1 when there is no parenthesis, no month, or a time outside 32 unsigned bits.
int ParseBuildDate(const BYTE* pText, size_t nSize, DWORD* pTime);

enum FwImageKind
{
    FW_IMAGE_NONE = 0,
    FW_IMAGE_BOOT_TAG3,       // "VBoot" at byte 3
    FW_IMAGE_BOOT_TAG67,      // "VBoot" at byte 67
    FW_IMAGE_HEADER,          // image header at the start
    FW_IMAGE_TRAILER_HEADER,  // image header in the last 64 bytes
};

// What a file's first bytes, last bytes and size say.
struct FwImageProbe
{
    BYTE m_head[FW_PROBE_SIZE]; // the first 256 bytes, zero-filled past the end of the file
    BYTE m_tail[FW_HEADER_SIZE]; // the last 64 bytes (zero when the file is shorter)
    ULONGLONG m_nFileSize;
};

// A recognised image of a component the recorder lists, newer than the installed one.
struct FwImageMatch
{
    FwImageKind m_kind;
    int m_nType;      // component type
    int m_nRow;       // its row
    DWORD m_dwTime;   // build time
    char m_szReqName[32]; // the request's name field
    // An image header at the start describes its data (from byte 64): its size and CRC-32. The data must lie
    // whole in the file and match.
    BOOL m_bCheckData;
    DWORD m_nDataSize;
    DWORD m_dwDataCrc;
};

// Recognises an image by the probe alone: the tag or the header (whose CRC must hold), the component by its
// name among the recorder's (bounded compares; an empty name matches nothing), a row for the type, and a
// time above the installed version. FALSE for anything else.
BOOL MatchFwImage(const FwImageProbe& probe, const HelloAck& hello, BOOL bSixRows, FwImageMatch* pMatch);

// Reads nSize bytes at nOffset of an image into pBuffer; FALSE when they cannot all be read.
using FwImageReader = std::function<BOOL(ULONGLONG nOffset, BYTE* pBuffer, DWORD nSize)>;

// The whole check of one file of nFileSize bytes read through pfnRead: recognised, newer than the time in
// its row's slot, its data (where a header describes it) whole and intact; then the slot takes it (path,
// request, size and CRC of the file). TRUE when a slot took it.
BOOL OfferFwImage(const FwImageReader& pfnRead, ULONGLONG nFileSize, LPCSTR pszPath, const HelloAck& hello,
                  BOOL bSixRows, FwRowSlot* pSlots);
// The same for a file on disk (opened for reading without sharing).
BOOL CheckUpgradeImageFile(LPCSTR pszPath, const HelloAck& hello, BOOL bSixRows, FwRowSlot* pSlots);
// The same for bytes in memory (tests and the fuzz target).
BOOL CheckUpgradeImageBytes(const BYTE* pData, size_t nSize, LPCSTR pszPath, const HelloAck& hello,
                            BOOL bSixRows, FwRowSlot* pSlots);

// Zeroes the slots and checks every entry of the folder (its path ends with '/'); returns how many files
// a slot took (a file that a newer one replaced later counts as well).
int ScanFwFolder(const CString& strFolder, const HelloAck& hello, BOOL bSixRows, FwRowSlot* pSlots);

// Turns the header's four words to network order in place.
inline void HeaderToNet(PacketHeader& header)
{
    SwapPacketHeader(header);
}

enum FwSendResult
{
    FW_SEND_DONE = 0,    // every byte went out, the last packet flagged
    FW_SEND_STOPPED,     // a stop request ended it (the last packet not sent)
    FW_SEND_NO_FILE,     // the image could not be opened: nothing sent
    FW_SEND_CHANGED,     // the file is no longer the one accepted: nothing more sent, the last packet never
    FW_SEND_LINK_FAILED, // the socket took no more
};

// Sends the slot's image on the socket as FW_DATA packets of at most FW_CHUNK_SIZE bytes, the last one
// flagged, checking the stop flag before each. The last packet goes out only when every byte sent equals the
// file that was accepted (size and CRC), so the recorder never receives a whole component that differs from
// it. pfnProgress gets the percent sent after each packet (100 on the last).
FwSendResult SendFwImage(SOCKET hSocket, const FwRowSlot& slot, const std::atomic<BYTE>& bStop,
                         const std::function<void(int nPercent)>& pfnProgress);
