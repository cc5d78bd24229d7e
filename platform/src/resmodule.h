// Reader of the resource module file (layout in resformat.h). The file is outside input: every count,
// offset and length is checked against the file before use, and a damaged file is refused as a whole.
#pragma once

#include <QImage>

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zr
{
class ResourceModuleImage
{
public:
    struct BitmapEntry
    {
        uint32_t id;
        uint32_t width;
        uint32_t height;
        uint32_t offset;
        uint32_t length;
    };

    // Checks the whole index (and the checksum unless told not to); nullptr when the bytes are no valid
    // module.
    static std::shared_ptr<const ResourceModuleImage> Parse(std::vector<uint8_t> bytes,
                                                            bool verifyChecksum = true);
    // Reads and parses a module file; nullptr when it cannot be read or is damaged.
    static std::shared_ptr<const ResourceModuleImage> Load(const char* path);

    // The UTF-8 text of a string id; false when the module has no such id.
    bool FindString(uint32_t id, std::string_view& text) const;
    const BitmapEntry* FindBitmap(uint32_t id) const;
    // Decodes a bitmap as a 32-bit picture of exactly the size its entry states; a null image when the id is
    // missing or its picture is damaged.
    QImage DecodeBitmap(uint32_t id) const;

    size_t StringCount() const { return m_strings.size(); }
    uint32_t StringIdAt(size_t i) const { return m_strings.at(i).id; }
    const std::vector<BitmapEntry>& Bitmaps() const { return m_bitmaps; }

private:
    struct StringEntry
    {
        uint32_t id;
        uint32_t offset;
        uint32_t length;
    };
    std::vector<uint8_t> m_bytes;
    std::vector<StringEntry> m_strings;
    std::vector<BitmapEntry> m_bitmaps;
};
} // namespace zr
