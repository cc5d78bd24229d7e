// A file's version resource: the ELF headers, section table and section names of any file, read for the
// version record.
#include "afxsystem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    VS_FIXEDFILEINFO info;
    if (zr::FindFileVersionRecord(data, size, &info) && info.dwSignature != VS_FFI_SIGNATURE)
        __builtin_trap();
    return 0;
}
