// libtiff behind the TIFF calls of afxpicture.h. Files opened for reading are read, never mapped (a file cut
// short while mapped would end the program), the library allocates at most kMaxSingleAlloc at a time, and
// its messages are not printed.
#include "piccodec.h"

#include <cstring>
#include <string>

#include <tiffio.h>

namespace zr::pic
{
namespace
{
constexpr tmsize_t kMaxSingleAlloc = 256 * 1024 * 1024;

int Silent(TIFF*, void*, const char*, const char*, va_list)
{
    return 1; // handled: nothing is printed
}

TIFF* Tif(void* p)
{
    return static_cast<TIFF*>(p);
}
} // namespace

void* TiffOpen(const char* path, const char* mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    std::string m(mode);
    if (m.find('r') != std::string::npos && m.find('m') == std::string::npos)
        m += 'm';
    // The process-wide handlers print to standard error; the per-file ones below replace them, but libtiff
    // may still report through the global ones before the file is open.
    static const bool s_quiet = []
    {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)s_quiet;
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    if (opts == nullptr)
        return nullptr;
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kMaxSingleAlloc);
    TIFFOpenOptionsSetErrorHandlerExtR(opts, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, Silent, nullptr);
    TIFF* tif = TIFFOpenExt(path, m.c_str(), opts);
    TIFFOpenOptionsFree(opts);
    return tif;
}

void TiffClose(void* tif)
{
    if (tif != nullptr)
        TIFFClose(Tif(tif));
}

bool TiffSetU32(void* tif, uint32_t tag, uint32_t value)
{
    return tif != nullptr && TIFFSetField(Tif(tif), tag, value) == 1;
}

bool TiffSetU16(void* tif, uint32_t tag, uint16_t value)
{
    return tif != nullptr && TIFFSetField(Tif(tif), tag, int(value)) == 1;
}

bool TiffGetU32(void* tif, uint32_t tag, uint32_t* value)
{
    return tif != nullptr && value != nullptr && TIFFGetField(Tif(tif), tag, value) == 1;
}

bool TiffGetU16(void* tif, uint32_t tag, uint16_t* value)
{
    return tif != nullptr && value != nullptr && TIFFGetField(Tif(tif), tag, value) == 1;
}

bool TiffReadRgba(void* tif, uint32_t width, uint32_t height, uint32_t* raster, int stop)
{
    if (tif == nullptr || raster == nullptr)
        return false;
    uint32_t w = 0, h = 0;
    // The raster is the caller's: it must be exactly the file's size, or the library writes past it.
    if (TIFFGetField(Tif(tif), TIFFTAG_IMAGEWIDTH, &w) != 1 || TIFFGetField(Tif(tif), TIFFTAG_IMAGELENGTH, &h) != 1 ||
        w != width || h != height || !SizeAllowed(w, h))
        return false;
    char message[1024] = {};
    if (TIFFRGBAImageOK(Tif(tif), message) != 1)
        return false;
    return TIFFReadRGBAImage(Tif(tif), width, height, raster, stop) == 1;
}

int TiffWriteScanline(void* tif, void* buf, uint32_t row, uint16_t sample)
{
    if (tif == nullptr || buf == nullptr)
        return -1;
    return TIFFWriteScanline(Tif(tif), buf, row, sample);
}
} // namespace zr::pic
