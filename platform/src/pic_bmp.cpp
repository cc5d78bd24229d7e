// The BMP reader behind picture loading: Windows bitmap files of 1, 4, 8, 16, 24 and 32 bits per pixel,
// uncompressed or with bit fields, bottom-up or top-down. Every size and offset is checked against the file
// before it is used; compressed (RLE, JPEG, PNG) bodies are refused.
#include "piccodec.h"

#include "afxpicture.h"

#include <cstring>

namespace zr::pic
{
namespace
{
// Built byte by byte, low byte first, so neither the alignment of p nor the machine's byte order
// matters: 42 4D gives 0x4D42.
uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p)
{
    // Each byte is widened before the shift, because p[3] << 24 as int could overflow into the
    // sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// One colour channel of a bit-field pixel scaled to 8 bits.
struct Channel
{
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    // Finds the lowest set bit and the length of the run above it: 0x03E0 gives shift 5 and bits
    // 5.
    void Set(uint32_t m)
    {
        mask = m;
        shift = 0;
        bits = 0;
        // Without this return the search for the lowest set bit would never meet one and would
        // shift past 31.
        if (m == 0)
            return;
        while (((m >> shift) & 1) == 0)
            ++shift;
        // The limit of 32 ends the run for a mask that reaches the top bit, such as 0xFF000000
        // with shift 24 and bits 8.
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1) != 0)
            ++bits;
    }
    uint8_t Of(uint32_t v) const
    {
        if (bits == 0)
            return 0;
        const uint32_t x = (v & mask) >> shift;
        // A wider channel keeps its top 8 bits, so 1023 of 10 bits becomes 255.
        if (bits >= 8)
            return uint8_t(x >> (bits - 8));
        // Repeat the bits to fill 8 (31 -> 255 for 5 bits).
        uint32_t out = 0;
        // For 5 bits and x = 16, two rounds give 528 with 10 bits filled, and dropping the 2 extra
        // bits leaves 132.
        int filled = 0;
        while (filled < 8)
        {
            out = (out << bits) | x;
            filled += bits;
        }
        return uint8_t(out >> (filled - 8));
    }
};

struct Header
{
    int width = 0;
    // Positive once ReadHeader succeeds; the sign in the file moves to topDown.
    int height = 0;
    bool topDown = false;
    int bits = 0;
    uint32_t compression = kBiRgb;
    uint32_t offBits = 0;
    size_t headerEnd = 0; // end of the info header (where a palette or the masks start)
    bool core = false;    // the 12-byte OS/2 header: 3-byte palette entries
    // Palette entries stated by the file; 0 stands for the full 2^bits.
    uint32_t colours = 0;
    // Set for 16 and 32 bits per pixel only; smaller depths use the palette and 24 bits are read
    // as plain bytes.
    Channel r, g, b;
};

bool ReadHeader(const uint8_t* data, size_t size, Header& h)
{
    // The smallest file has the 14-byte file header and a 12-byte info header; this also keeps
    // size - 14 below from wrapping.
    if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M')
        return false;
    h.offBits = U32(data + 10);
    const uint32_t infoSize = U32(data + 14);
    if (infoSize < 12 || infoSize > size - 14)
        return false;
    h.headerEnd = 14 + size_t(infoSize);
    const uint8_t* p = data + 14;
    // 64 bits wide, so that negating the lowest 32-bit value doesn't overflow.
    int64_t height = 0;
    // The short header stores its sizes as unsigned 16-bit values, so such a file can't be
    // top-down.
    if (infoSize == 12)
    {
        h.core = true;
        h.width = U16(p + 4);
        height = U16(p + 6);
        if (U16(p + 8) != 1)
            return false;
        h.bits = U16(p + 10);
    }
    else
    {
        if (infoSize < 40)
            return false;
        h.width = int32_t(U32(p + 4));
        height = int32_t(U32(p + 8));
        if (U16(p + 12) != 1)
            return false;
        h.bits = U16(p + 14);
        h.compression = U32(p + 16);
        h.colours = U32(p + 32);
    }
    h.topDown = height < 0;
    if (height < 0)
        height = -height;
    h.height = int(height);
    if (h.width <= 0 || height <= 0 || !SizeAllowed(h.width, height))
        return false;
    switch (h.bits)
    {
    case 1:
    case 4:
    case 8:
    case 24:
        return h.compression == kBiRgb;
    case 16:
    case 32:
        break;
    default:
        return false;
    }
    if (h.compression == kBiRgb)
    {
        // Default layout of 5 bits per channel; the top bit of the pixel is ignored.
        if (h.bits == 16)
        {
            h.r.Set(0x7C00);
            h.g.Set(0x03E0);
            h.b.Set(0x001F);
        }
        else
        {
            h.r.Set(0x00FF0000);
            h.g.Set(0x0000FF00);
            h.b.Set(0x000000FF);
        }
        return true;
    }
    if (h.compression != kBiBitfields)
        return false;
    // The three masks follow a 40-byte header, or sit inside a larger one at the same place.
    if (14 + 40 + 12 > size)
        return false;
    // The masks fill bytes 54 to 65, which the test for 66 bytes has just covered.
    h.r.Set(U32(data + 54));
    h.g.Set(U32(data + 58));
    h.b.Set(U32(data + 62));
    if (infoSize == 40)
        h.headerEnd += 12;
    return true;
}

// The palette as B, G, R, 0xFF values (1, 4 and 8 bits); false when it does not fit in the file.
bool ReadPalette(const uint8_t* data, size_t size, const Header& h, uint32_t palette[256])
{
    // Callers pass at most 8 bits, so the count never exceeds the 256 places of the palette.
    const uint32_t maxColours = 1u << h.bits;
    uint32_t count = h.colours == 0 || h.colours > maxColours ? maxColours : h.colours;
    const size_t entry = h.core ? 3 : 4;
    // The first test keeps the subtraction from wrapping, and dividing avoids a product that could
    // overflow.
    if (h.headerEnd > size || (size - h.headerEnd) / entry < count)
        return false;
    // Pixels may name an entry the file doesn't define. With 16 colours stated at 8 bits, index
    // 200 reads opaque black instead of uninitialised memory.
    for (uint32_t i = 0; i < 256; ++i)
        palette[i] = 0xFF000000u;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint8_t* e = data + h.headerEnd + i * entry;
        palette[i] = 0xFF000000u | (uint32_t(e[2]) << 16) | (uint32_t(e[1]) << 8) | e[0];
    }
    return true;
}

void StorePixel(uint8_t* out, uint32_t bgrx)
{
    out[0] = uint8_t(bgrx);
    out[1] = uint8_t(bgrx >> 8);
    out[2] = uint8_t(bgrx >> 16);
    out[3] = 0xFF;
}
} // namespace

// The sides are tested first, so the product is only formed from bounded values.
bool SizeAllowed(long long width, long long height)
{
    return width > 0 && height > 0 && width <= PICTURE_MAX_SIDE && height <= PICTURE_MAX_SIDE &&
           width * height <= PICTURE_MAX_PIXELS;
}

bool DecodeBmp(const uint8_t* data, size_t size, Picture& pic)
{
    Header h;
    if (data == nullptr || !ReadHeader(data, size, h))
        return false;
    uint32_t palette[256];
    if (h.bits <= 8 && !ReadPalette(data, size, h, palette))
        return false;
    // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, which become 16
    // bytes. A width of at least 1 keeps the stride above zero for the division below.
    const size_t stride = ((size_t(h.width) * size_t(h.bits) + 31) / 32) * 4;
    if (h.offBits > size || (size - h.offBits) / stride < size_t(h.height))
        return false;
    // The output is first touched here, after all checks, so a refused file leaves pic as it was.
    pic.width = h.width;
    pic.height = h.height;
    pic.bgrx.assign(size_t(h.width) * size_t(h.height) * 4, 0);
    for (int y = 0; y < h.height; ++y)
    {
        // The output is always top row first: with height 3 in a bottom-up file, y = 0 reads file
        // row 2.
        const int fileRow = h.topDown ? y : h.height - 1 - y;
        const uint8_t* row = data + h.offBits + size_t(fileRow) * stride;
        uint8_t* out = pic.bgrx.data() + size_t(y) * size_t(h.width) * 4;
        for (int x = 0; x < h.width; ++x, out += 4)
        {
            switch (h.bits)
            {
            // The leftmost pixel sits in the highest bit: x = 10 reads bit 5 of byte 1.
            case 1:
                StorePixel(out, palette[(row[x / 8] >> (7 - x % 8)) & 1]);
                break;
            // An even x takes the high half of the byte and an odd x the low half, so x = 3 is the
            // low half of byte 1.
            case 4:
                StorePixel(out, palette[(row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15]);
                break;
            case 8:
                StorePixel(out, palette[row[x]]);
                break;
            case 24:
                StorePixel(out, (uint32_t(row[3 * x + 2]) << 16) | (uint32_t(row[3 * x + 1]) << 8) |
                                    row[3 * x]);
                break;
            default:
            {
                const uint32_t v = h.bits == 16 ? U16(row + 2 * x) : U32(row + 4 * x);
                StorePixel(out, (uint32_t(h.r.Of(v)) << 16) | (uint32_t(h.g.Of(v)) << 8) | h.b.Of(v));
                break;
            }
            }
        }
    }
    return true;
}
} // namespace zr::pic
