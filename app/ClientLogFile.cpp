// The file step of the client event log, kept apart from the main dialog so that it can be fuzzed alone.

#include "ClientFiles.h"

#include <cstring>

namespace
{

BOOL ReadAt(HANDLE hFile, DWORD nOffset, void* pBuffer, DWORD nSize, DWORD* pnRead)
{
    *pnRead = 0;
    if (SetFilePointer(hFile, LONG(nOffset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
    {
        return FALSE;
    }
    return ReadFile(hFile, pBuffer, nSize, pnRead, nullptr);
}

BOOL WriteAt(HANDLE hFile, DWORD nOffset, const void* pData, DWORD nSize)
{
    if (SetFilePointer(hFile, LONG(nOffset), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
    {
        return FALSE;
    }
    DWORD nWritten = 0;
    return WriteFile(hFile, pData, nSize, &nWritten, nullptr) && nWritten == nSize;
}

} // namespace

BOOL WriteClientLogFile(LPCSTR pszPath, ClientLogRecord record)
{
    HANDLE hFile = CreateFileA(pszPath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
    {
        return FALSE;
    }

    // A new or shorter file reads as 0, 0.
    ClientLogHeader header = {0, 0};
    DWORD nRead = 0;
    if (!ReadAt(hFile, 0, &header, sizeof(header), &nRead) || nRead < sizeof(header))
    {
        header = {0, 0};
    }
    // A damaged header: a slot beyond the ring would put the record past its end, and an unknown wrap flag
    // would make a reader list slots that were never written. Start the ring again.
    if (header.m_nNext >= CLIENT_LOG_SLOTS || header.m_bWrapped > 1)
    {
        header = {0, 0};
    }

    const DWORD nSlot = header.m_nNext;
    record.m_nIndex = nSlot;
    if (header.m_bWrapped == 0 && nSlot >= CLIENT_LOG_SLOTS - 1)
    {
        header.m_bWrapped = 1;
    }
    BOOL bOk = WriteAt(hFile, CLIENT_LOG_HEADER_SIZE + CLIENT_LOG_RECORD_SIZE * nSlot, &record, sizeof(record));
    header.m_nNext = nSlot < CLIENT_LOG_SLOTS - 1 ? nSlot + 1 : 0;
    if (bOk)
    {
        bOk = WriteAt(hFile, 0, &header, sizeof(header));
    }
    CloseHandle(hFile);
    return bOk;
}

