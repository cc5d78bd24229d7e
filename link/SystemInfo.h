// Three small functions of general use that live with the link: the space of the drive that downloads go
// to, the class of the system the program runs on, and the version of a program file.
#pragma once

#include "wintypes.h"
#include "afxsystem.h"

class CAppState;

// The free and total megabytes (of 1,024,000 bytes) of the filesystem that holds the storage root
// (CAppState.m_strLocation). False for an optical or read-only filesystem, and when the space cannot be read.
bool GetSaveDriveSpace(CAppState* pApp, DWORD* pdwFreeMB, DWORD* pdwTotalMB);
// Megabytes of 1,024,000 bytes in a count of clusters, truncated.
DWORD ClustersToMegabytes(DWORD dwClusters, DWORD dwSectorsPerCluster, DWORD dwBytesPerSector);

// The system's class: 0, 1 and 2 for the NT family (5.0 -> 1, 5.1 -> 2, any other version 0), 3 to 6 for the
// 9x family, 7 for another platform or no version information. The program refuses to start from class 3 on.
int GetOsClass();
// The class of the version the system reports.
int OsClassFromVersion(const OSVERSIONINFOA& version);

// The four 16-bit numbers of a file's version, most significant first; false without a version resource.
bool GetFileVersion(LPCSTR pszPath, WORD wVersion[4]);
