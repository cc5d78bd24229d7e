// Small functions of general use that live with the link: the class of the system the program runs on and
// the version of a program file. (The space of the drive that downloads go to is the main window's
// GetSaveDriveSpace.)
#pragma once

#include "wintypes.h"
#include "afxsystem.h"

// The system's class: 0, 1 and 2 for the NT family (5.0 -> 1, 5.1 -> 2, any other version 0), 3 to 6 for the
// 9x family, 7 for another platform or no version information. The program refuses to start from class 3 on.
int GetOsClass();
// The class of the version the system reports.
int OsClassFromVersion(const OSVERSIONINFOA& version);

// The four 16-bit numbers of a file's version, most significant first; false without a version resource.
bool GetFileVersion(LPCSTR pszPath, WORD wVersion[4]);
