// Camera-title text functions: UTF-16BE titles from the recorder and the playback streams to the program's
// UTF-8 text, with fixed-size fields that are never left holding part of a character.
#pragma once

#include "wintypes.h"

// Copies nLength bytes (at most 128) of a UTF-16BE string into a zeroed 128-byte scratch, converts the
// units up to the first zero unit (never beyond those nLength bytes) to UTF-8 and writes whole characters
// into pszDst, at most nLength bytes. Returns the number of bytes written (no terminator is added; callers
// pass a zeroed buffer).
int Utf16BeToAnsi(const BYTE* pSrc, char* pszDst, int nLength);
// The offset plus 2 of the first all-zero 2-byte unit when it lies before offset nMax - 2 (the length with
// its terminator); otherwise nMax.
int Utf16BeLength(const BYTE* pBuf, int nMax);
// When the first nLength bytes hold text with multi-byte characters, makes sure a zero ends it inside those
// bytes and that no character is cut: the text keeps at most nLength - 1 bytes of whole characters and the
// rest up to nLength is zeroed. Plain ASCII text is left unchanged.
void TrimDbcsTail(char* pszBuf, int nLength);
