// The two encodings of a camera name in the setup record: a text field in the system's code page (UTF-8,
// 32 bytes with the terminator) and a UTF-16 big-endian slot (128 bytes: 63 units, the terminator and zeros
// behind it). Every reader stays inside its field; every writer cuts at whole characters.
#pragma once

#include "afxstr.h"
#include "wintypes.h"

#include <cstddef>

constexpr int CAM_NAME_SLOT_BYTES = 128;
constexpr int CAM_NAME_SLOT_UNITS = CAM_NAME_SLOT_BYTES / 2;

// The text of a name field of nWidth bytes: up to its terminator, never past the field, and without a
// character that the field's end (or a damaged byte) cuts.
CString CamNameFromField(const char* pField, size_t nWidth);

// The name in a UTF-16BE slot: the units up to the first zero unit (at most the slot's 64), as UTF-8. A
// lone surrogate becomes U+FFFD.
CString CamNameFromUtf16Be(const BYTE* pSlot);

// How many UTF-16 units the UTF-8 text takes (characters beyond U+FFFF count two; a damaged byte counts as
// one unit, as its replacement does).
int Utf16UnitCount(const char* pszText);

// Writes a slot from a UTF-8 text: the text's units, high byte first, then zeros up to byte 128. Units beyond
// the 63 that leave room for the terminator are dropped (callers check the count first), never half a pair.
void AnsiToUtf16Be(const char* pszText, BYTE* pSlot);

// Copies a UTF-8 text into a text field of nWidth bytes: at most nWidth - 1 bytes of whole characters and
// the terminator; the bytes behind the terminator stay as they are.
void StoreCamNameField(char* pField, size_t nWidth, const char* pszText);
