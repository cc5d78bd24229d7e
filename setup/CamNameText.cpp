// Camera names in the setup record's two encodings.
#include "CamNameText.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// The length of the UTF-8 sequence at p (at most nLeft bytes), 0 when it is damaged or cut.
size_t SequenceAt(const unsigned char* p, size_t nLeft)
{
    const unsigned char c = p[0];
    // The lead byte's high bits give the length: 0xC3 starts two bytes, 0xE2 three. A continuation
    // byte such as 0xA9 cannot start a sequence and gives 0.
    size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    // Testing the length against nLeft first keeps the loop below from reading past the text.
    if (n == 0 || n > nLeft)
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((p[k] & 0xC0) != 0x80)
            return 0;
    return n;
}

// The code points of a UTF-8 text; a damaged byte gives U+FFFD.
std::vector<unsigned> CodePoints(const char* pszText)
{
    std::vector<unsigned> out;
    const auto* p = reinterpret_cast<const unsigned char*>(pszText);
    size_t nLeft = std::strlen(pszText);
    while (nLeft > 0)
    {
        const size_t n = SequenceAt(p, nLeft);
        if (n == 0)
        {
            // Only one byte is skipped after damage, so decoding picks up again at the next valid
            // lead byte.
            out.push_back(0xFFFD);
            ++p;
            --nLeft;
            continue;
        }
        // Strips the length marker from the lead byte; each following byte then adds six bits. C3
        // A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        unsigned cp = n == 1 ? p[0] : n == 2 ? p[0] & 0x1Fu : n == 3 ? p[0] & 0x0Fu : p[0] & 0x07u;
        for (size_t k = 1; k < n; ++k)
            cp = (cp << 6) | (p[k] & 0x3Fu);
        // Surrogate values and numbers above U+10FFFF are not characters, so they are replaced
        // too. This keeps the UTF-16 writer from storing half a pair.
        out.push_back(cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : cp);
        p += n;
        nLeft -= n;
    }
    return out;
}

void AppendUtf8(std::string& s, unsigned cp)
{
    // The inverse of the decoding in CodePoints: U+00E9 becomes C3 A9. The caller must pass a
    // value of at most 0x10FFFF.
    if (cp < 0x80)
        s += char(cp);
    else if (cp < 0x800)
    {
        s += char(0xC0 | (cp >> 6));
        s += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        s += char(0xE0 | (cp >> 12));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
    else
    {
        s += char(0xF0 | (cp >> 18));
        s += char(0x80 | ((cp >> 12) & 0x3F));
        s += char(0x80 | ((cp >> 6) & 0x3F));
        s += char(0x80 | (cp & 0x3F));
    }
}

// Bytes of s that hold whole characters, at most nMax.
size_t WholeCharacters(const char* s, size_t nLength, size_t nMax)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    size_t pos = 0;
    while (pos < nLength)
    {
        size_t n = SequenceAt(p + pos, nLength - pos);
        if (n == 0)
            n = 1; // a damaged byte stands for itself
        // Stops before a character that would not fit whole. With nMax 2, "a" followed by a
        // two-byte character gives 1.
        if (pos + n > nMax)
            break;
        pos += n;
    }
    return pos;
}
} // namespace

CString CamNameFromField(const char* pField, size_t nWidth)
{
    if (pField == nullptr)
        return CString();
    // The field may be full and lack a terminator, so the search for one is bounded by the width.
    const size_t nText = strnlen(pField, nWidth);
    // A sequence that the field's end (or the terminator) cuts is left out; damaged bytes inside stay.
    size_t nKeep = nText;
    const auto* p = reinterpret_cast<const unsigned char*>(pField);
    for (size_t pos = 0; pos < nText;)
    {
        const unsigned char c = p[pos];
        // The expected length is taken from the lead byte alone, because SequenceAt returns 0 for
        // cut and damaged sequences alike. Only a cut one ends the text here.
        const size_t nLead = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        if (nLead > nText - pos)
        {
            nKeep = pos;
            break;
        }
        const size_t n = SequenceAt(p + pos, nText - pos);
        pos += n == 0 ? 1 : n;
    }
    // The temporary string adds the terminator that the field itself may lack.
    return CString(std::string(pField, nKeep).c_str());
}

CString CamNameFromUtf16Be(const BYTE* pSlot)
{
    if (pSlot == nullptr)
        return CString();
    std::string s;
    for (int i = 0; i < CAM_NAME_SLOT_UNITS; ++i)
    {
        unsigned u = (unsigned(pSlot[2 * i]) << 8) | pSlot[2 * i + 1];
        if (u == 0)
            break;
        // The index test keeps the read of the second unit inside the slot when a high surrogate
        // sits in the last unit.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < CAM_NAME_SLOT_UNITS)
        {
            const unsigned low = (unsigned(pSlot[2 * i + 2]) << 8) | pSlot[2 * i + 3];
            if (low >= 0xDC00 && low <= 0xDFFF)
            {
                // Joins the ten payload bits of each half: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600. The extra step of i skips the low half.
                u = 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        // A joined pair is above 0xFFFF by now, so only unpaired halves are caught here.
        if (u >= 0xD800 && u <= 0xDFFF)
            u = 0xFFFD;
        AppendUtf8(s, u);
    }
    return CString(s.c_str());
}

int Utf16UnitCount(const char* pszText)
{
    int n = 0;
    // Counts by the same rule AnsiToUtf16Be uses, so a result of at most 63 means that the slot
    // takes the whole text.
    for (unsigned cp : CodePoints(pszText ? pszText : ""))
        n += cp > 0xFFFF ? 2 : 1;
    return n;
}

void AnsiToUtf16Be(const char* pszText, BYTE* pSlot)
{
    if (pSlot == nullptr)
        return;
    // Starting from zeros supplies both the terminator and the padding behind the name.
    unsigned short units[CAM_NAME_SLOT_UNITS] = {};
    int n = 0;
    for (unsigned cp : CodePoints(pszText ? pszText : ""))
    {
        const int nNeed = cp > 0xFFFF ? 2 : 1;
        // With 62 units used, a single unit still fits but a pair does not. Stopping instead of
        // skipping keeps the stored name a true beginning of the text.
        if (n + nNeed > CAM_NAME_SLOT_UNITS - 1)
            break; // the last unit stays the terminator
        if (nNeed == 2)
        {
            // Splits the value above 0x10000 into two halves of ten bits: 0x1F600 leaves 0xF600,
            // which gives D83D and DE00.
            units[n++] = (unsigned short)(0xD800 + ((cp - 0x10000) >> 10));
            units[n++] = (unsigned short)(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        else
            units[n++] = (unsigned short)cp;
    }
    // The full slot is written, so nothing of a longer earlier name remains.
    for (int i = 0; i < CAM_NAME_SLOT_UNITS; ++i)
    {
        pSlot[2 * i] = BYTE(units[i] >> 8);
        pSlot[2 * i + 1] = BYTE(units[i]);
    }
}

void StoreCamNameField(char* pField, size_t nWidth, const char* pszText)
{
    // A width of zero must be refused here, as nWidth - 1 below would wrap to a huge limit.
    if (pField == nullptr || nWidth == 0)
        return;
    const char* s = pszText ? pszText : "";
    // One byte is held back, so the terminator at index n still lies inside the field.
    const size_t n = WholeCharacters(s, std::strlen(s), nWidth - 1);
    std::memcpy(pField, s, n);
    pField[n] = '\0';
}
