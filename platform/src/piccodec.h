// Internals of the picture files (afxpicture.h): the decoders of BMP and JPEG data, and the libjpeg and
// libtiff objects behind the Win32-shaped calls. Declared without the libraries' headers, so the files that
// implement afxpicture.h never see both the libraries' names and ours.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace zr::pic
{
// A decoded picture: 32-bit pixels B, G, R, 0xFF, top row first, width x 4 bytes a row.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgrx;
};

// TRUE when width x height is within the readers' limits (PICTURE_MAX_SIDE, PICTURE_MAX_PIXELS).
bool SizeAllowed(long long width, long long height);

// Decoders of a whole file held in memory. False (and pic untouched or cleared) for anything they cannot
// read completely: a bad header, a truncated body, a size over the limits.
bool DecodeBmp(const uint8_t* data, size_t size, Picture& pic);
bool DecodeJpeg(const uint8_t* data, size_t size, Picture& pic);

// ---- libjpeg compression behind jpeg_compress_struct (its m_pImpl) ----
struct JpegSettings
{
    unsigned width = 0;
    unsigned height = 0;
    int components = 0;
    int colorSpace = 0; // J_COLOR_SPACE of afxpicture.h (the same numbers as the library's)
};
// Each returns the library's message code of an error (0: none); a failed object stays failed.
void* JpegCreate(int* code);
int JpegDest(void* impl, FILE* file);
int JpegDefaults(void* impl, const JpegSettings& s);
int JpegStart(void* impl, const JpegSettings& s, bool writeAllTables);
int JpegWriteRows(void* impl, uint8_t** rows, unsigned count, unsigned* written, unsigned* nextScanline);
int JpegFinish(void* impl);
void JpegDestroy(void* impl);

// ---- libtiff behind TIFF* ----
void* TiffOpen(const char* path, const char* mode);
void TiffClose(void* tif);
bool TiffSetU32(void* tif, uint32_t tag, uint32_t value);
bool TiffSetU16(void* tif, uint32_t tag, uint16_t value);
bool TiffGetU32(void* tif, uint32_t tag, uint32_t* value);
bool TiffGetU16(void* tif, uint32_t tag, uint16_t* value);
bool TiffReadRgba(void* tif, uint32_t width, uint32_t height, uint32_t* raster, int stop);
int TiffWriteScanline(void* tif, void* buf, uint32_t row, uint16_t sample);
} // namespace zr::pic
