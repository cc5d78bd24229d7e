// Fuzz target: the version record reader over an image of any content. It never reads outside the image,
// and a record it finds carries the signature.
#include "afxver.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
struct Image
{
    const uint8_t* data;
    size_t size;
};

bool ReadImage(void* pContext, uint64_t nOffset, void* pBuffer, size_t nSize)
{
    const Image* pImage = static_cast<const Image*>(pContext);
    if (nOffset > pImage->size || nSize > pImage->size - nOffset)
        __builtin_trap(); // the reader must check every range itself
    memcpy(pBuffer, pImage->data + nOffset, nSize);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Image image{data, size};
    VS_FIXEDFILEINFO info;
    if (zr::ReadElfFileVersion(&ReadImage, &image, size, &info) && info.dwSignature != VS_FFI_SIGNATURE)
        __builtin_trap();
    return 0;
}
