// Fuzz target: the resource module reader (index, texts and the bitmaps' pictures) on arbitrary bytes.
#include "resmodule.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    // The checksum is skipped so that mutated files reach the index checks behind it.
    auto image = zr::ResourceModuleImage::Parse(bytes, false);
    if (!image)
        return 0;
    for (size_t i = 0; i < image->StringCount(); ++i)
    {
        std::string_view text;
        if (image->FindString(image->StringIdAt(i), text) && !text.empty())
            (void)text.back();
    }
    for (const auto& entry : image->Bitmaps())
    {
        QImage picture = image->DecodeBitmap(entry.id);
        if (!picture.isNull() &&
            (uint32_t(picture.width()) != entry.width || uint32_t(picture.height()) != entry.height))
            __builtin_trap();
    }
    return 0;
}
