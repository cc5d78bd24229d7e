// Camera-title conversions (UTF-16BE to UTF-8) and the whole-character cut of fixed-size text fields.
#include "textconv.h"

#include <cstring>

namespace
{

// Bytes of the UTF-8 sequence a lead byte starts; 0 for a continuation or invalid byte.
int SequenceLength(unsigned char c)
{
    if (c < 0x80)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    // Bytes 0x80..0xBF fail every mask above, because each one also tests the zero bit that closes
    // the length prefix.
    return 0;
}

// Writes 1 to 4 bytes without a terminator and returns how many. It does not reject surrogates, so
// the caller replaces them first.
int EncodeUtf8(unsigned cp, char* out)
{
    if (cp < 0x80)
    {
        out[0] = (char)cp;
        return 1;
    }
    if (cp < 0x800)
    {
        out[0] = (char)(0xC0 | (cp >> 6));
        out[1] = (char)(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        out[0] = (char)(0xE0 | (cp >> 12));
        out[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
        out[2] = (char)(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = (char)(0xF0 | (cp >> 18));
    out[1] = (char)(0x80 | ((cp >> 12) & 0x3F));
    out[2] = (char)(0x80 | ((cp >> 6) & 0x3F));
    out[3] = (char)(0x80 | (cp & 0x3F));
    return 4;
}

} // namespace

int Utf16BeToAnsi(const BYTE* pSrc, char* pszDst, int nLength)
{
    if (pSrc == nullptr || pszDst == nullptr || nLength <= 0)
        return 0;
    // 128 bytes fill the 64 units exactly. An odd last byte is ignored by the halving below.
    if (nLength > 128)
        nLength = 128;
    unsigned short units[64] = {};
    int nUnits = nLength / 2;
    for (int i = 0; i < nUnits; ++i)
        units[i] = (unsigned short)((pSrc[2 * i] << 8) | pSrc[2 * i + 1]);
    int nOut = 0;
    for (int i = 0; i < nUnits && units[i] != 0; ++i)
    {
        unsigned cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < nUnits && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF)
        {
            // Each half of a surrogate pair carries 10 bits: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
        {
            // A surrogate without its partner has no valid UTF-8 form, so it becomes the
            // replacement character.
            cp = 0xFFFD;
        }
        char seq[4];
        int n = EncodeUtf8(cp, seq);
        // nLength bounds the output too, and UTF-8 can be the longer form: four units that need 3
        // bytes each have nLength 8, so only two fit.
        if (nOut + n > nLength)
            break;
        memcpy(pszDst + nOut, seq, n);
        nOut += n;
    }
    return nOut;
}

int Utf16BeLength(const BYTE* pBuf, int nMax)
{
    if (pBuf == nullptr)
        return 0;
    // Steps by whole units, so zero bytes in two neighbouring units do not count as an end. With
    // an even nMax the last unit needs no test, since a zero there would also give nMax.
    for (int off = 0; off + 1 < nMax && off < nMax - 2; off += 2)
    {
        if (pBuf[off] == 0 && pBuf[off + 1] == 0)
            return off + 2;
    }
    return nMax;
}

void TrimDbcsTail(char* pszBuf, int nLength)
{
    if (pszBuf == nullptr || nLength <= 0)
        return;
    bool bWide = false;
    int nText = 0;
    while (nText < nLength && pszBuf[nText] != 0)
        ++nText;
    for (int i = 0; i < nText; ++i)
        bWide |= (unsigned char)pszBuf[i] >= 0x80;
    if (!bWide)
        return;
    // Text that fills the field gives up its last byte, so pos stays below nLength and the memset
    // writes at least one zero. With nLength 4, the bytes 41 C3 A9 C3 keep the first three.
    int nKeep = nText < nLength ? nText : nLength - 1;
    // Walk whole characters; stop before one that does not end inside the kept bytes.
    int pos = 0;
    while (pos < nKeep)
    {
        int n = SequenceLength((unsigned char)pszBuf[pos]);
        // An invalid lead byte ends the text here as well; everything after it is cleared.
        if (n == 0 || pos + n > nKeep)
            break;
        bool bComplete = true;
        for (int k = 1; k < n; ++k)
            bComplete &= ((unsigned char)pszBuf[pos + k] & 0xC0) == 0x80;
        if (!bComplete)
            break;
        pos += n;
    }
    memset(pszBuf + pos, 0, (size_t)(nLength - pos));
}
