// The version of a program file, read from the file's version record.
#pragma once

#include "wintypes.h"

// The file version as four 16-bit numbers, major first (major, minor, build, revision). FALSE when the file
// has no version record or cannot be read; wVersion is then left as it was.
BOOL GetFileVersion(LPCSTR pszPath, WORD wVersion[4]);
