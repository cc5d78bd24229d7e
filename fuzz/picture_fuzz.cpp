// Fuzz target: the saved-picture loader over any file. The first byte chooses the kind (the file's name:
// .bmp, .jpg or .tif); the rest is the file. Whatever the bytes, the loader gives a bitmap within the size
// limits or nothing, and frees what it made.
#include "pictureview.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kNames[] = {"pic.bmp", "pic.jpg", "pic.tif"};
    static const std::string dir = []
    {
        char pattern[] = "/tmp/zr-picture-fuzz-XXXXXX";
        const char* p = mkdtemp(pattern);
        return std::string(p != nullptr ? p : "/tmp");
    }();
    const std::string path = dir + "/" + kNames[data[0] % 3];
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
        return 0;
    fwrite(data + 1, 1, size - 1, f);
    fclose(f);
    CPreviewStatic loader;
    IPicture* pOwner = nullptr;
    HBITMAP hbm = loader.LoadPicture(path.c_str(), &pOwner);
    if (hbm != nullptr)
    {
        BITMAP bm{};
        if (GetObject(hbm, sizeof(bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0 ||
            bm.bmWidth > PICTURE_MAX_SIDE || bm.bmHeight > PICTURE_MAX_SIDE)
            __builtin_trap();
        CPreviewStatic::FreePicture(hbm, pOwner);
    }
    unlink(path.c_str());
    return 0;
}
