// The local file-set reader over an index of any content, with any .vid and .aud sizes and trailers (the
// .aud's the same bytes as the .vid's when the .aud size is odd, none otherwise).
#include "FileSet.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 80)
        return 0;
    uint64_t vidSize = 0, audSize = 0;
    memcpy(&vidSize, data, 8);
    memcpy(&audSize, data + 8, 8);
    const uint8_t* trailer = data + 16;
    // The index is the rest, laid over a closed-looking empty index so that short inputs reach the slots.
    std::vector<uint8_t> idx(IDX_ENTRY_OFFSET + 64, 0);
    memcpy(idx.data(), FILE_SET_TAG, sizeof(FILE_SET_TAG) - 1);
    const uint32_t magic = FILE_HEADER_MAGIC;
    memcpy(idx.data() + 16, &magic, 4);
    const size_t rest = size - 80;
    if (rest > idx.size())
        idx.resize(rest);
    for (size_t i = 0; i < rest; ++i)
        idx[i < 20 ? i + 64 : i] ^= data[80 + i];
    FileSetInfo info;
    ParseFileSet(idx.data(), idx.size(), vidSize % (1ull << 33), trailer, 64, audSize % (1ull << 33), &info,
                 (audSize & 1) ? trailer : nullptr);
    return 0;
}
