// The snapshot writers: the composed bitmap's bits (bottom row first, in the bitmap's own depth) as a BMP,
// JPEG or TIFF file. Each writer takes a name that no file has yet (ReserveSnapshotFile), removes what it
// began when it fails, and frees the bits.
#include "snapshot.h"

#include "afxpicture.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Frees the bits on every path.
struct BitsOwner
{
    // Takes over the block. An owner must not be copied, or both copies would delete the same
    // bits.
    explicit BitsOwner(BYTE* p) : pBits(p) {}
    ~BitsOwner() { delete[] pBits; }
    BYTE* pBits;
};

// Accepts the same depths as ConvertRowTo24, which is why the writers need not look at that
// function's result.
bool SupportedDepth(const BITMAP& bm)
{
    const int bpp = bm.bmBitsPixel * bm.bmPlanes;
    return (bpp == 32 || bpp == 24 || bpp == 16) && bm.bmWidth > 0 && bm.bmHeight > 0;
}

// Row y counted from the bottom, as GetDIBits gave it.
const BYTE* SourceRow(const BYTE* pBits, const BITMAP& bm, int yFromBottom)
{
    // Relies on bmWidthBytes being the row size RenderFrame computed, not the one GDI reported.
    return pBits + size_t(yFromBottom) * size_t(bm.bmWidthBytes);
}

// Low byte first, the byte order of BMP fields, whatever the processor's own: 24 is stored as 18
// 00.
void Put16(BYTE* p, unsigned v)
{
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}
void Put32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

// A short write, as on a full disk, counts as a failure too.
bool WriteAll(HANDLE h, const void* p, DWORD n)
{
    DWORD written = 0;
    return WriteFile(h, p, n, &written, nullptr) && written == n;
}
} // namespace

BOOL CSnapshotWnd::WriteBmp(BYTE* pBits, const BITMAP& bm, const char* pszPath)
{
    // Declared ahead of the first return, so that one frees the bits as well.
    BitsOwner owner(pBits);
    if (pBits == nullptr || !SupportedDepth(bm))
        return FALSE;
    const std::string path = ReserveSnapshotFile(pszPath, ".bmp");
    if (path.empty())
        return FALSE;
    // The file already exists, empty, from the reservation, so CREATE_NEW would fail here.
    HANDLE h = CreateFile(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
    {
        // Removes the reserved empty file, which would otherwise keep the name taken.
        DeleteFile(path.c_str());
        return FALSE;
    }
    // Rows are padded to 4 bytes, as every BMP reader expects (800 pixels need no padding).
    const size_t stride = (size_t(bm.bmWidth) * 3 + 3) & ~size_t(3);
    // For 800 x 600 a row takes 2400 bytes, the image 1440000 and the file 1440054. A width of 801
    // needs 2403 bytes and is padded to 2404.
    const DWORD imageSize = DWORD(stride * size_t(bm.bmHeight));
    // Fourteen bytes of file header and forty of info header. Fields not set below stay 0, among
    // them the compression, where 0 means none.
    BYTE header[54] = {};
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, 54 + imageSize);
    Put32(header + 10, 54);
    Put32(header + 14, 40);
    Put32(header + 18, DWORD(bm.bmWidth));
    // A positive height means bottom row first, so the rows can be written in the order GetDIBits
    // gave them.
    Put32(header + 22, DWORD(bm.bmHeight));
    Put16(header + 26, 1);
    Put16(header + 28, 24);
    Put32(header + 34, imageSize);
    bool ok = WriteAll(h, header, sizeof(header));
    // Zero-filled once; the conversion writes only the pixels, so the padding bytes stay 0.
    std::vector<BYTE> row(stride, 0);
    for (int y = 0; ok && y < bm.bmHeight; ++y)
    {
        ConvertRowTo24(SourceRow(pBits, bm, y), row.data(), bm.bmWidth, bm.bmBitsPixel * bm.bmPlanes,
                       m_nRgb16Format, FALSE);
        ok = WriteAll(h, row.data(), DWORD(stride));
    }
    // Closed before the delete, as the handle was opened without sharing.
    CloseHandle(h);
    if (!ok)
        DeleteFile(path.c_str());
    return ok ? TRUE : FALSE;
}

BOOL CSnapshotWnd::WriteJpeg(BYTE* pBits, const BITMAP& bm, const char* pszPath)
{
    BitsOwner owner(pBits);
    if (pBits == nullptr || !SupportedDepth(bm))
        return FALSE;
    const std::string path = ReserveSnapshotFile(pszPath, ".jpg");
    if (path.empty())
        return FALSE;
    FILE* f = fopen(path.c_str(), "wb");
    if (f == nullptr)
    {
        DeleteFile(path.c_str());
        return FALSE;
    }
    // The rows top row first, in red, green, blue order.
    const size_t rowBytes = size_t(bm.bmWidth) * 3;
    // Holds the whole picture turned over: with 600 rows, output row 0 comes from source row 599.
    std::vector<BYTE> rgb(rowBytes * size_t(bm.bmHeight));
    for (int r = 0; r < bm.bmHeight; ++r)
        ConvertRowTo24(SourceRow(pBits, bm, bm.bmHeight - 1 - r), &rgb[rowBytes * size_t(r)], bm.bmWidth,
                       bm.bmBitsPixel * bm.bmPlanes, m_nRgb16Format, TRUE);

    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // Starts msg_code at 0; a nonzero code later ends the loop and fails the file.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = JDIMENSION(bm.bmWidth);
    cinfo.image_height = JDIMENSION(bm.bmHeight);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Must follow the colour space, from which the library derives its defaults.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<BYTE> line(rowBytes);
    // The library advances next_scanline with each row it takes, so it serves as both loop counter
    // and row index.
    while (jerr.msg_code == 0 && cinfo.next_scanline < cinfo.image_height)
    {
        std::memcpy(line.data(), &rgb[rowBytes * cinfo.next_scanline], rowBytes);
        JSAMPROW row = line.data();
        if (jpeg_write_scanlines(&cinfo, &row, 1) != 1)
            break;
    }
    // Flushes the remaining compressed data into f, so it has to come before fclose.
    jpeg_finish_compress(&cinfo);
    // Buffered data may reach the disk only now, so a failed close also fails the file.
    const bool bClosed = fclose(f) == 0;
    const bool ok = jerr.msg_code == 0 && bClosed;
    jpeg_destroy_compress(&cinfo);
    if (!ok)
        DeleteFile(path.c_str());
    return ok ? TRUE : FALSE;
}

BOOL CSnapshotWnd::WriteTiff(BYTE* pBits, const BITMAP& bm, const char* pszPath)
{
    BitsOwner owner(pBits);
    if (pBits == nullptr || !SupportedDepth(bm))
        return FALSE;
    const std::string path = ReserveSnapshotFile(pszPath, ".tif");
    if (path.empty())
        return FALSE;
    // Opening for writing truncates the reserved empty file.
    TIFF* tif = TIFFOpen(path.c_str(), "wb");
    if (tif == nullptr)
    {
        DeleteFile(path.c_str());
        return FALSE;
    }
    // The tags describe the layout of the rows, so they are set before the first scanline is
    // written.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(bm.bmWidth));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(bm.bmHeight));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE);
    // Top-left orientation goes with the loop below, which reads the bottom-up source from its
    // last row.
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    std::vector<BYTE> row(size_t(bm.bmWidth) * 3);
    bool ok = true;
    for (int r = 0; ok && r < bm.bmHeight; ++r)
    {
        std::fill(row.begin(), row.end(), 0);
        ConvertRowTo24(SourceRow(pBits, bm, bm.bmHeight - 1 - r), row.data(), bm.bmWidth,
                       bm.bmBitsPixel * bm.bmPlanes, m_nRgb16Format, TRUE);
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(r), 0) == 1;
    }
    // Writes the TIFF directory and closes the file, so it runs before a failed file is deleted.
    TIFFClose(tif);
    if (!ok)
        DeleteFile(path.c_str());
    return ok ? TRUE : FALSE;
}
