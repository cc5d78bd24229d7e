// G.711 mu-law, the recorder's sound coding: 8-bit codes of 14-bit linear samples, here as 16-bit samples.
#pragma once

#include "wintypes.h"

// The expansion of one code to a 16-bit linear sample (0xFF and 0x7F give 0, 0x00 gives -32,124, 0x80 gives
// 32,124).
short MuLawToPcm(BYTE byCode);

// The compression of one 16-bit linear sample (its top 14 bits) to a code.
BYTE LinearToUlaw(short nSample);

// The index of the first of nSize table entries that is not below nValue; nSize when none is.
int SegmentSearch(int nValue, const short* pTable, int nSize);
