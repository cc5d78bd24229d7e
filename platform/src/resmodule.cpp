/*
 * Serves strings and PNG pictures by numeric id from one resource module held in memory. Load
 * reads the file and passes it to Parse, which checks the header, both indexes and the text of
 * each string, so that the lookups can use stored offsets without checking again. Picture data is
 * only checked for its place in the file; DecodeBitmap decodes it anew on each call. The image
 * owns the bytes, and its index entries hold offsets into them.
 */
#include "resmodule.h"

#include "resformat.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>

#include <algorithm>

namespace zr
{
namespace
{
using namespace resfmt;

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL inside a text.
bool IsValidUtf8Text(const uint8_t* p, size_t n)
{
    size_t i = 0;
    while (i < n)
    {
        uint8_t c = p[i];
        if (c == 0)
            return false;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        // The lead byte gives the length: 110xxxxx starts two bytes, 1110xxxx three and 11110xxx
        // four. A continuation byte in this place is refused.
        if ((c & 0xE0) == 0xC0)
        {
            len = 2;
            cp = c & 0x1F;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            len = 3;
            cp = c & 0x0F;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            len = 4;
            cp = c & 0x07;
        }
        else
            return false;
        // Must come before the loop below, which would otherwise read past the end for a character
        // cut short.
        if (n - i < len)
            return false;
        for (size_t k = 1; k < len; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Smallest code point that needs each length, indexed by len. C0 80 decodes to 0, below
        // 0x80, and is refused as overlong.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Subtracts instead of adding, because offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32
// bits. An empty range at the very end of the file passes.
bool InFile(uint32_t offset, uint32_t length, size_t fileSize)
{
    return offset <= fileSize && length <= fileSize - offset;
}
} // namespace

std::shared_ptr<const ResourceModuleImage> ResourceModuleImage::Parse(std::vector<uint8_t> bytes,
                                                                      bool verifyChecksum)
{
    const size_t size = bytes.size();
    if (size < kHeaderSize || size > kMaxFileSize)
        return nullptr;
    const uint8_t* p = bytes.data();
    if (std::memcmp(p, kMagic, sizeof kMagic) != 0)
        return nullptr;
    if (ReadU32(p + 8) != kVersion || ReadU32(p + 12) != kHeaderSize || ReadU32(p + 28) != size)
        return nullptr;
    const uint32_t stringCount = ReadU32(p + 16);
    const uint32_t bitmapCount = ReadU32(p + 20);
    // Each count is bounded by what the file can hold before the products are formed.
    if (stringCount > (size - kHeaderSize) / kStringEntrySize)
        return nullptr;
    const size_t stringIndexEnd = kHeaderSize + size_t(stringCount) * kStringEntrySize;
    if (bitmapCount > (size - stringIndexEnd) / kBitmapEntrySize)
        return nullptr;
    // Data may start here at the earliest: two strings and one bitmap give 32 + 24 + 20 = 76.
    const size_t indexEnd = stringIndexEnd + size_t(bitmapCount) * kBitmapEntrySize;
    if (verifyChecksum && Crc32(p + kHeaderSize, size - kHeaderSize) != ReadU32(p + 24))
        return nullptr;

    auto image = std::shared_ptr<ResourceModuleImage>(new ResourceModuleImage);
    image->m_strings.reserve(stringCount);
    image->m_bitmaps.reserve(bitmapCount);
    uint32_t lastId = 0;
    for (uint32_t i = 0; i < stringCount; ++i)
    {
        const uint8_t* e = p + kHeaderSize + size_t(i) * kStringEntrySize;
        StringEntry s{ReadU32(e), ReadU32(e + 4), ReadU32(e + 8)};
        // Strictly increasing ids rule out duplicates and are what the binary searches rely on.
        // The test on i lets the first id be 0.
        if (s.id > kMaxId || (i > 0 && s.id <= lastId) || s.length > kMaxStringLength)
            return nullptr;
        // InFile has to pass before the text is read. Data may not overlap the header or the
        // indexes.
        if (s.offset < indexEnd || !InFile(s.offset, s.length, size) ||
            !IsValidUtf8Text(p + s.offset, s.length))
            return nullptr;
        lastId = s.id;
        image->m_strings.push_back(s);
    }
    for (uint32_t i = 0; i < bitmapCount; ++i)
    {
        const uint8_t* e = p + stringIndexEnd + size_t(i) * kBitmapEntrySize;
        BitmapEntry b{ReadU32(e), ReadU32(e + 4), ReadU32(e + 8), ReadU32(e + 12), ReadU32(e + 16)};
        // lastId still holds the last string id, but i > 0 ignores it for the first bitmap, so a
        // string and a bitmap may share an id.
        if (b.id > kMaxId || (i > 0 && b.id <= lastId))
            return nullptr;
        // The area is limited besides the sides: 8192 x 2048 just passes, 8192 x 8192 does not.
        if (b.width == 0 || b.height == 0 || b.width > kMaxBitmapSide || b.height > kMaxBitmapSide ||
            uint64_t(b.width) * b.height > kMaxBitmapPixels)
            return nullptr;
        if (b.length == 0 || b.offset < indexEnd || !InFile(b.offset, b.length, size))
            return nullptr;
        lastId = b.id;
        image->m_bitmaps.push_back(b);
    }
    // Moved last, since p points into bytes during the checks.
    image->m_bytes = std::move(bytes);
    return image;
}

std::shared_ptr<const ResourceModuleImage> ResourceModuleImage::Load(const char* path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const qint64 size = file.size();
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size < qint64(kHeaderSize) || size > qint64(kMaxFileSize))
        return nullptr;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.read(reinterpret_cast<char*>(bytes.data()), size) != size)
        return nullptr;
    return Parse(std::move(bytes));
}

bool ResourceModuleImage::FindString(uint32_t id, std::string_view& text) const
{
    auto it = std::lower_bound(m_strings.begin(), m_strings.end(), id,
                               [](const StringEntry& e, uint32_t v) { return e.id < v; });
    // lower_bound stops at the first id not below the wanted one, which may be a larger id.
    if (it == m_strings.end() || it->id != id)
        return false;
    // The view points into m_bytes without a terminating zero, and is valid only while this image
    // lives.
    text = std::string_view(reinterpret_cast<const char*>(m_bytes.data()) + it->offset, it->length);
    return true;
}

const ResourceModuleImage::BitmapEntry* ResourceModuleImage::FindBitmap(uint32_t id) const
{
    auto it = std::lower_bound(m_bitmaps.begin(), m_bitmaps.end(), id,
                               [](const BitmapEntry& e, uint32_t v) { return e.id < v; });
    if (it == m_bitmaps.end() || it->id != id)
        return nullptr;
    return &*it;
}

QImage ResourceModuleImage::DecodeBitmap(uint32_t id) const
{
    const BitmapEntry* e = FindBitmap(id);
    if (!e)
        return {};
    // Wraps the bytes without copying; they outlive the reader, which is local to this call.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(m_bytes.data()) + e->offset,
                                              qsizetype(e->length));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoTransform(false);
    // The picture must be what the index says before anything is allocated for it.
    if (reader.size() != QSize(int(e->width), int(e->height)))
        return {};
    QImage picture;
    // The decoded size is compared again, so callers get the indexed size or a null image.
    if (!reader.read(&picture) || picture.size() != QSize(int(e->width), int(e->height)))
        return {};
    // Skin bitmaps are opaque like device bitmaps: holes are marked by the magenta colour key, not by alpha.
    return picture.convertToFormat(QImage::Format_RGB32);
}
} // namespace zr
