// Files, folders and paths, Windows-shaped over POSIX.
//
// Every function here takes Windows-shaped paths and maps them with MapWindowsPath first: '\' becomes '/',
// the storage root "C:\<name>" lies in the user's home folder, and the system copy of ClientZR.bin is
// /etc/zr7400/ClientZR.bin. Plain Linux paths pass unchanged.
//
// Share modes are kept as on Windows: an open is refused with ERROR_SHARING_VIOLATION when its access is
// not allowed by the share mode of an open that exists, or when its own share mode does not allow the
// access of one. Inside the program this holds exactly (also between two opens on one thread); between
// programs an open without sharing takes an exclusive advisory lock and any other open a shared one, so
// an open without sharing in one program and any open in another exclude each other.
#pragma once

#include "afxobj.h"
#include "afxsync.h"
#include "wintypes.h"

#include <string>

// Access, sharing and creation of CreateFile.
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u
#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

// Attributes (CreateFile ignores them; GetFileAttributes and the find functions report them).
#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define INVALID_FILE_SIZE 0xFFFFFFFFu
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#ifndef ERROR_TOO_MANY_OPEN_FILES
#define ERROR_TOO_MANY_OPEN_FILES 4L
#endif
#ifndef ERROR_NOT_SAME_DEVICE
#define ERROR_NOT_SAME_DEVICE 17L
#endif
#ifndef ERROR_NO_MORE_FILES
#define ERROR_NO_MORE_FILES 18L
#endif
#ifndef ERROR_GEN_FAILURE
#define ERROR_GEN_FAILURE 31L
#endif
#ifndef ERROR_DISK_FULL
#define ERROR_DISK_FULL 112L
#endif
#ifndef ERROR_NEGATIVE_SEEK
#define ERROR_NEGATIVE_SEEK 131L
#endif
#ifndef ERROR_DIR_NOT_EMPTY
#define ERROR_DIR_NOT_EMPTY 145L
#endif
#ifndef ERROR_BAD_PATHNAME
#define ERROR_BAD_PATHNAME 161L
#endif
#ifndef ERROR_FILENAME_EXCED_RANGE
#define ERROR_FILENAME_EXCED_RANGE 206L
#endif
#ifndef ERROR_DIRECTORY
#define ERROR_DIRECTORY 267L
#endif

// 100-nanosecond intervals since 1 January 1601 (UTC).
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;

struct WIN32_FIND_DATAA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime; // the time of the last status change: Linux keeps no creation time here
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14]; // always empty
};
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATA;

// Asynchronous file operations are not supported: every call that takes one wants NULL.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// The Linux path for a Windows-shaped one (see the top of this file). A path from the root of the current
// drive ("\Log") lies in the home folder as C:'s do. A path on any other drive or a network share names no
// place and maps to the empty text, which every function refuses (ERROR_PATH_NOT_FOUND).
std::string MapWindowsPath(LPCSTR lpPath);

// ---------------------------------------------------------------------------------------------------------
// File handles (closed with CloseHandle)

// Opens or creates a regular file. Folders and devices are refused (ERROR_ACCESS_DENIED). OPEN_ALWAYS and
// CREATE_ALWAYS on an existing file succeed with GetLastError() == ERROR_ALREADY_EXISTS. The attributes,
// flags and template are ignored.
HANDLE CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                   LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                   DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
// Reads up to nNumberOfBytesToRead bytes; fewer only at the end of the file (0 at the end is success).
BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped);
BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped);
// Moves the file position; gives its low 32 bits (the high ones into *lpDistanceToMoveHigh). Without
// lpDistanceToMoveHigh the distance is a signed 32-bit number and a position beyond 32 bits is refused.
// INVALID_SET_FILE_POINTER with GetLastError() == NO_ERROR is a valid position.
DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, LONG* lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, PLARGE_INTEGER lpNewFilePointer,
                      DWORD dwMoveMethod);
// The size's low 32 bits (the high ones into *lpFileSizeHigh); INVALID_FILE_SIZE with GetLastError() ==
// NO_ERROR is a valid size.
DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL GetFileSizeEx(HANDLE hFile, PLARGE_INTEGER lpFileSize);
BOOL FlushFileBuffers(HANDLE hFile);
// Cuts or extends the file at the current position.
BOOL SetEndOfFile(HANDLE hFile);

inline HANDLE CreateFile(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                         LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                         DWORD dwFlagsAndAttributes, HANDLE hTemplateFile)
{
    return CreateFileA(lpFileName, dwDesiredAccess, dwShareMode, lpSecurityAttributes, dwCreationDisposition,
                       dwFlagsAndAttributes, hTemplateFile);
}

// ---------------------------------------------------------------------------------------------------------
// Folders, names and searches

// Creates one folder; its parent must exist. An existing one fails with ERROR_ALREADY_EXISTS.
BOOL CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
// Creates a folder and every missing folder above it. Gives ERROR_SUCCESS, ERROR_ALREADY_EXISTS (the folder
// was there), ERROR_FILE_EXISTS (a file is in the way), ERROR_BAD_PATHNAME (not a full path) or another
// error code. The window is not used.
int SHCreateDirectoryExA(HWND hwnd, LPCSTR pszPath, const SECURITY_ATTRIBUTES* psa);
// FILE_ATTRIBUTE_DIRECTORY for a folder, else FILE_ATTRIBUTE_NORMAL, or READONLY (not writable by this
// user) and HIDDEN (a name starting with '.'); INVALID_FILE_ATTRIBUTES when it does not exist.
DWORD GetFileAttributesA(LPCSTR lpFileName);
// Deletes a file (not a folder). A file open in this program without FILE_SHARE_DELETE is refused
// (ERROR_SHARING_VIOLATION), as are MoveFile of it and CopyFile onto it while it is open without sharing.
BOOL DeleteFileA(LPCSTR lpFileName);
// Renames a file or folder; an existing target fails with ERROR_ALREADY_EXISTS. A file moves across
// filesystems by copy and delete.
BOOL MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
BOOL CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
// Removes an empty folder (one with entries: ERROR_DIR_NOT_EMPTY).
BOOL RemoveDirectoryA(LPCSTR lpPathName);

// Entries of a folder whose names match the last part of the pattern ('*' any run, '?' one character;
// "*.*" is "*"; letter case does not matter), "." and ".." included when they match, sorted by name.
// INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when none matches, ERROR_PATH_NOT_FOUND for a missing
// folder. Names longer than MAX_PATH - 1 bytes are not returned.
HANDLE FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
// The next entry; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);

// The program's own file (hModule NULL or the program's module). Too small a buffer gets the cut path,
// terminated, nSize as the answer and ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
// The current folder. The answer is its length; when the buffer is too small (or NULL) nothing is copied
// and the answer is the size needed, terminating zero included.
DWORD GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);
BOOL SetCurrentDirectoryA(LPCSTR lpPathName);
// The folder for temporary files ($TMPDIR or /tmp), ending with '/'; sizes as GetCurrentDirectory.
DWORD GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);

inline BOOL CreateDirectory(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes)
{
    return CreateDirectoryA(lpPathName, lpSecurityAttributes);
}
inline int SHCreateDirectoryEx(HWND hwnd, LPCSTR pszPath, const SECURITY_ATTRIBUTES* psa)
{
    return SHCreateDirectoryExA(hwnd, pszPath, psa);
}
inline DWORD GetFileAttributes(LPCSTR lpFileName)
{
    return GetFileAttributesA(lpFileName);
}
inline BOOL DeleteFile(LPCSTR lpFileName)
{
    return DeleteFileA(lpFileName);
}
inline BOOL MoveFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName)
{
    return MoveFileA(lpExistingFileName, lpNewFileName);
}
inline BOOL CopyFile(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists)
{
    return CopyFileA(lpExistingFileName, lpNewFileName, bFailIfExists);
}
inline BOOL RemoveDirectory(LPCSTR lpPathName)
{
    return RemoveDirectoryA(lpPathName);
}
inline HANDLE FindFirstFile(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData)
{
    return FindFirstFileA(lpFileName, lpFindFileData);
}
inline BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData)
{
    return FindNextFileA(hFindFile, lpFindFileData);
}
inline DWORD GetModuleFileName(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    return GetModuleFileNameA(hModule, lpFilename, nSize);
}
inline DWORD GetCurrentDirectory(DWORD nBufferLength, LPSTR lpBuffer)
{
    return GetCurrentDirectoryA(nBufferLength, lpBuffer);
}
inline BOOL SetCurrentDirectory(LPCSTR lpPathName)
{
    return SetCurrentDirectoryA(lpPathName);
}
inline DWORD GetTempPath(DWORD nBufferLength, LPSTR lpBuffer)
{
    return GetTempPathA(nBufferLength, lpBuffer);
}

// ---------------------------------------------------------------------------------------------------------
// CFile: a file handle as an object. Errors do not throw: each call reports failure by its answer and
// GetLastError tells why.

class CFile : public CObject
{
public:
    enum OpenFlags : UINT
    {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000, // as shareExclusive
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,     // create, or empty an existing file...
        modeNoTruncate = 0x2000, // ...unless this is given too: then an existing file is kept
        typeText = 0x4000,       // no meaning for CFile
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT
    {
        begin = 0,
        current = 1,
        end = 2,
    };
    static inline const HANDLE hFileNull = INVALID_HANDLE_VALUE;

    CFile() = default;
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Opens the file (an open one is closed first). Without modeCreate the file must exist.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags);
    // Bytes read: fewer than asked only at the end of the file; 0 at the end or on failure.
    virtual UINT Read(void* lpBuf, UINT nCount);
    // TRUE when all nCount bytes were written.
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    // The new position, or ULONGLONG(-1) on failure (the position is then unchanged).
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    void SeekToBegin() { Seek(0, begin); }
    ULONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetPosition() const;
    // The length, or 0 when it cannot be known.
    virtual ULONGLONG GetLength() const;
    virtual BOOL SetLength(ULONGLONG dwNewLen);
    virtual BOOL Flush();
    virtual void Close();

    HANDLE m_hFile = INVALID_HANDLE_VALUE;
};

// ---------------------------------------------------------------------------------------------------------
// Drives: a drive is the mounted filesystem that holds a folder.

#define DRIVE_UNKNOWN 0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_REMOVABLE 2
#define DRIVE_FIXED 3
#define DRIVE_REMOTE 4
#define DRIVE_CDROM 5
#define DRIVE_RAMDISK 6

// The kind of the filesystem that holds the folder or file (a Windows-shaped path is mapped first; NULL: the
// current folder): DRIVE_CDROM for an optical filesystem or device; DRIVE_REMOTE for a network filesystem;
// DRIVE_REMOVABLE for a device the kernel marks removable, one attached over USB, or a filesystem mounted
// below /media or /run/media; DRIVE_RAMDISK for a filesystem in memory; DRIVE_NO_ROOT_DIR when the path does
// not exist; else DRIVE_FIXED.
UINT GetDriveTypeA(LPCSTR lpRootPathName);
inline UINT GetDriveType(LPCSTR lpRootPathName)
{
    return GetDriveTypeA(lpRootPathName);
}

// The space of the filesystem that holds the folder (a Windows-shaped path is mapped first; NULL: the current
// folder): the bytes free to this user, the size and the bytes free in all, each output optional. FALSE
// (outputs untouched) when the folder does not exist or the filesystem cannot be asked.
typedef union _ULARGE_INTEGER
{
    struct
    {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;
BOOL GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailable,
                         PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes);

// The filesystem that holds the folder: FILE_READ_ONLY_VOLUME in *lpFlags for a read-only mount, its type
// ("ext4", "iso9660", ...) in lpFileSystemName; the volume name, serial number and name length are not
// known (empty, 0, 255). Every output is optional. FALSE when the folder does not exist.
#define FILE_READ_ONLY_VOLUME 0x00080000
BOOL GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                           LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                           LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize);

// ---------------------------------------------------------------------------------------------------------
// Test seams

namespace zr
{
// The home folder that "C:\" maps to (nullptr: the user's own, from $HOME).
void SetHomeFolderForTesting(const char* folder);
// The mount table (in the layout of /proc/self/mountinfo) and the folder that stands for /sys, which
// GetDriveType reads (nullptr: the real ones).
void SetMountTableForTesting(const char* mountInfoFile, const char* sysFolder);
} // namespace zr
