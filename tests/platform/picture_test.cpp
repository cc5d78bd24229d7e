// Picture files: JPEG and TIFF written through the libjpeg- and libtiff-shaped calls read back as written;
// BMP and JPEG files load as OLE pictures whose bitmap holds their pixels; damaged, oversized and foreign
// files give a failure, never a crash.
#include "afxpicture.h"
#include "afxwin.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// A test picture: R = 4x, G = 4y, B = 128, top row first, R, G, B order.
std::vector<uint8_t> Gradient(int w, int h)
{
    // Rows lie end to end with no padding, so row y starts at y * w * 3. The writers below rely on
    // this when they hand over one row at a time.
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
            // A byte holds 4 * x only up to x = 63 (252). The widest picture here is 64 pixels, so
            // the ramp never wraps and neighbouring pixels differ by just 4.
            p[0] = uint8_t(4 * x);
            p[1] = uint8_t(4 * y);
            p[2] = 128;
        }
    return rgb;
}

// The pixels of a bitmap as R, G, B top row first.
std::vector<uint8_t> BitmapRgb(HBITMAP hbm, int* pw, int* ph)
{
    BITMAP bm{};
    // A handle that is not a bitmap gives an empty result and leaves *pw and *ph as the caller set
    // them.
    if (GetObject(hbm, sizeof(bm), &bm) == 0)
        return {};
    *pw = bm.bmWidth;
    *ph = bm.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = bm.bmWidth;
    // A negative height asks GetDIBits for the top row first, so the rows need no flipping,
    // whichever way the file stored them.
    bi.bmiHeader.biHeight = -bm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row is exactly width * 4 bytes. At 24 bits rows would be padded to a multiple
    // of 4 and the flat index below would drift.
    bi.bmiHeader.biBitCount = 32;
    std::vector<uint8_t> bgrx(size_t(bm.bmWidth) * bm.bmHeight * 4);
    const int rows = GetDIBits(dc, hbm, 0, UINT(bm.bmHeight), bgrx.data(), &bi, DIB_RGB_COLORS);
    DeleteDC(dc);
    // GetDIBits returns the number of rows it copied, so a partial copy counts as a failure and is
    // not compared with half-filled pixels.
    if (rows != bm.bmHeight)
        return {};
    std::vector<uint8_t> rgb(size_t(bm.bmWidth) * bm.bmHeight * 3);
    for (size_t i = 0; i < size_t(bm.bmWidth) * bm.bmHeight; ++i)
    {
        // The DIB holds blue, green, red and a spare byte for each pixel. Bytes 0 and 2 change
        // places and the spare is dropped.
        rgb[3 * i] = bgrx[4 * i + 2];
        rgb[3 * i + 1] = bgrx[4 * i + 1];
        rgb[3 * i + 2] = bgrx[4 * i];
    }
    return rgb;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Two bytes differ by at most 255, so 256 lies beyond any tolerance. An empty result from a
    // failed load therefore fails the comparison instead of passing as "no difference".
    if (a.size() != b.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

// Loads bytes as an OLE picture; the picture (or null) and the result.
HRESULT LoadPicture(const std::vector<uint8_t>& bytes, IPicture** ppPicture)
{
    // CreateStreamOnHGlobal wants movable memory, which has to be locked to get a pointer for the
    // copy.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    // An empty vector may have a null data(), and there is nothing to copy. The "empty" damage
    // case comes through here.
    if (!bytes.empty())
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    IStream* pStream = nullptr;
    // TRUE gives the memory to the stream, which frees it on its last release. That is why
    // GlobalFree is not called after this point.
    if (FAILED(CreateStreamOnHGlobal(h, TRUE, &pStream)))
        return E_FAIL;
    void* pv = nullptr;
    const HRESULT hr = OleLoadPicture(pStream, LONG(bytes.size()), FALSE, IID_IPicture, &pv);
    // The caller's reference to the stream goes before anyone uses the picture, so the picture
    // must not depend on the caller keeping the stream open.
    pStream->Release();
    *ppPicture = static_cast<IPicture*>(pv);
    return hr;
}

// Decodes through LoadPicture and BitmapRgb. On failure the result is empty and the sizes may be
// untouched, so callers start them at 0 and check them before the pixels.
std::vector<uint8_t> LoadRgb(const std::vector<uint8_t>& bytes, int* pw, int* ph)
{
    IPicture* pPicture = nullptr;
    if (FAILED(LoadPicture(bytes, &pPicture)) || pPicture == nullptr)
        return {};
    OLE_HANDLE h = 0;
    pPicture->get_Handle(&h);
    // The handle is only borrowed from the picture. The pixels have to be copied out before the
    // Release below, which deletes the bitmap.
    std::vector<uint8_t> rgb = BitmapRgb(reinterpret_cast<HBITMAP>(h), pw, ph);
    pPicture->Release();
    return rgb;
}

// A file that cannot be opened reads as an empty vector, not as an error. The stream-buffer
// iterator takes every byte, including those that look like white space.
std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Stores the low byte first, as BMP headers want it: 0x0102 becomes 02 01. The vector must already
// reach at + 1, since nothing grows it here.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
// Four bytes, lowest first, by shifts of 0, 8, 16 and 24, so the result does not depend on the
// machine's byte order.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}

// A BMP file: header of 40 bytes, bits per pixel, optional palette or masks, rows as given.
std::vector<uint8_t> MakeBmp(int w, int h, int bits, uint32_t compression, const std::vector<uint8_t>& extra,
                             const std::vector<uint8_t>& rows)
{
    // 54 is the 14-byte file header plus the 40-byte info header. The vector starts as zeros, so
    // fields not written below, such as the colour count, stay 0.
    std::vector<uint8_t> b(54 + extra.size() + rows.size());
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    // The pixels start after the palette or masks: at 54 without any, at 1078 with a palette of
    // 1024 bytes.
    Put32(b, 10, uint32_t(54 + extra.size()));
    Put32(b, 14, 40);
    // The cast keeps the bit pattern of a negative number: -2 is stored as 0xFFFFFFFE. Top-down
    // heights and the negative-width case need this.
    Put32(b, 18, uint32_t(w));
    Put32(b, 22, uint32_t(h));
    Put16(b, 26, 1);
    Put16(b, 28, uint16_t(bits));
    Put32(b, 30, compression);
    std::copy(extra.begin(), extra.end(), b.begin() + 54);
    // Rows are copied untouched, so the caller supplies the padding to 4 bytes and the order of
    // the rows. Damage cases can therefore pass rows that do not fit the header.
    std::copy(rows.begin(), rows.end(), b.begin() + 54 + long(extra.size()));
    return b;
}

// Gives each test a fresh folder of its own, so files of the same name from other tests or runs
// cannot be mistaken for this one's.
class PictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/zr-picture-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, so a failed
        // clean-up does not become a test failure.
        fs::remove_all(m_dir, ec);
    }
    std::string m_dir;
};

TEST_F(PictureTest, JpegWrittenRowByRowLoadsBackAsTheSamePicture)
{
    const int w = 64, h = 48;
    std::vector<uint8_t> rgb = Gradient(w, h);
    const std::string path = m_dir + "/g.jpg";
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    // The error handler goes in before the object is created, because creation itself can already
    // report an error through it.
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = w;
    cinfo.image_height = h;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so the colour space has to be set before this
    // call.
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    // The library advances next_scanline by the rows it accepts. The assertion on 1 inside the
    // loop keeps a refused row from looping forever.
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * w * 3];
        ASSERT_EQ(jpeg_write_scanlines(&cinfo, &row, 1), 1u);
    }
    // Finishing writes out what is still buffered through f, so the file may be closed only after
    // it.
    jpeg_finish_compress(&cinfo);
    fclose(f);
    jpeg_destroy_compress(&cinfo);
    EXPECT_EQ(jerr.msg_code, 0);

    int lw = 0, lh = 0;
    const std::vector<uint8_t> back = LoadRgb(ReadAll(path), &lw, &lh);
    ASSERT_EQ(lw, w);
    ASSERT_EQ(lh, h);
    // JPEG loses detail, so each channel may be off by up to 12 out of 255. Swapped channels or
    // flipped rows would differ by far more.
    EXPECT_LE(MaxDifference(back, rgb), 12); // the library's default quality
}

TEST_F(PictureTest, JpegErrorsAreReportedNotFatal)
{
    // A structure size that is not ours fails the object, and nothing after it runs.
    jpeg_compress_struct cinfo;
    // jerr is filled in by the failing call and read afterwards, while the calls that follow must
    // return quietly. The write reports 0 rows taken.
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_CreateCompress(&cinfo, JPEG_LIB_VERSION, 360);
    EXPECT_NE(jerr.msg_code, 0);
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    uint8_t row[12] = {};
    JSAMPROW p = row;
    EXPECT_EQ(jpeg_write_scanlines(&cinfo, &p, 1), 0u);
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    // A picture the library refuses (no width) is an error code, and the program goes on.
    jpeg_compress_struct c2;
    // The second object has an error record of its own, so the code left by the first failure
    // cannot satisfy the check below.
    jpeg_error_mgr e2;
    c2.err = jpeg_std_error(&e2);
    jpeg_create_compress(&c2);
    FILE* f = fopen((m_dir + "/bad.jpg").c_str(), "wb");
    jpeg_stdio_dest(&c2, f);
    c2.image_width = 0;
    c2.image_height = 10;
    c2.input_components = 3;
    c2.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c2);
    jpeg_start_compress(&c2, TRUE);
    EXPECT_NE(e2.msg_code, 0);
    // Finishing after a failed start has to return as well, so that the program reaches its own
    // fclose and destroy.
    jpeg_finish_compress(&c2);
    fclose(f);
    jpeg_destroy_compress(&c2);
}

TEST_F(PictureTest, TiffWrittenWithPackBitsReadsBackExactly)
{
    const int w = 40, h = 30;
    std::vector<uint8_t> rgb = Gradient(w, h);
    const std::string path = m_dir + "/g.tif";
    // Written through the storage root's Windows-shaped path, which TIFFOpen maps as every file function
    // does.
    zr::SetHomeFolderForTesting(m_dir.c_str());
    // The file has to land in m_dir as g.tif, because it is opened again below by its real path.
    TIFF* tif = TIFFOpen("C:\\g.tif", "wb");
    // The mapping is put back before the first assertion. A failure would leave the test at once
    // and carry the changed home folder into the next one.
    zr::SetHomeFolderForTesting(nullptr);
    ASSERT_NE(tif, nullptr);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w)), 1);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h)), 1);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8), 1);
    // PackBits loses nothing, so the pixels can be compared for equality further down, unlike
    // those of the JPEG test.
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS), 1);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB), 1);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3), 1);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(1)), 1);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG), 1);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_NONE), 1);
    EXPECT_EQ(TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT), 1);
    EXPECT_EQ(TIFFSetField(tif, 12345u, 1), 0); // a tag we do not carry
    for (int r = 0; r < h; ++r)
        ASSERT_EQ(TIFFWriteScanline(tif, &rgb[size_t(r) * w * 3], uint32_t(r), 0), 1);
    // Closing writes the directory that describes the image. Without it the file could not be
    // opened for reading below.
    TIFFClose(tif);

    tif = TIFFOpen(path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint32_t fw = 0, fh = 0;
    // TIFFGetField takes untyped pointers, so each variable must have the width its tag uses: 32
    // bits for the sides, 16 for these two.
    uint16_t spp = 0, compression = 0;
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &fw), 1);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &fh), 1);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp), 1);
    EXPECT_EQ(TIFFGetField(tif, TIFFTAG_COMPRESSION, &compression), 1);
    EXPECT_EQ(fw, uint32_t(w));
    EXPECT_EQ(fh, uint32_t(h));
    EXPECT_EQ(spp, 3);
    EXPECT_EQ(compression, COMPRESSION_PACKBITS);
    std::vector<uint32_t> raster(size_t(w) * h);
    // A raster of another size than the file's is refused rather than overrun.
    EXPECT_EQ(TIFFReadRGBAImage(tif, fw, fh + 1, raster.data(), 0), 0);
    ASSERT_EQ(TIFFReadRGBAImage(tif, fw, fh, raster.data(), 0), 1);
    TIFFClose(tif);
    // Bottom row first, red in the low byte.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // The raster is upside down compared with rgb: with h = 30 and w = 40, y = 0 is found
            // in raster row 29, which starts at index 1160.
            const uint32_t px = raster[size_t(h - 1 - y) * w + x];
            const uint8_t* want = &rgb[(size_t(y) * w + x) * 3];
            ASSERT_EQ(px & 0xFF, want[0]);
            ASSERT_EQ((px >> 8) & 0xFF, want[1]);
            ASSERT_EQ((px >> 16) & 0xFF, want[2]);
            // The file carries three samples and no alpha, so the top byte must come back as fully
            // opaque.
            ASSERT_EQ(px >> 24, 0xFFu);
        }
}

TEST_F(PictureTest, DamagedTiffFilesFailToOpenOrRead)
{
    const std::string path = m_dir + "/x.tif";
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before TIFFOpen looks at it.
    std::ofstream(path, std::ios::binary) << "II*\0garbage that is no directory";
    TIFF* tif = TIFFOpen(path.c_str(), "r");
    // Two outcomes are accepted: the open fails, or it succeeds but no width is known. Only an
    // opened file needs closing.
    if (tif != nullptr)
    {
        uint32_t w = 0;
        EXPECT_EQ(TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w), 0);
        TIFFClose(tif);
    }
    EXPECT_EQ(TIFFOpen((m_dir + "/missing.tif").c_str(), "r"), nullptr);
}

TEST_F(PictureTest, BmpKindsLoadWithTheirPixels)
{
    // 2 x 2 pictures, bottom-up unless the height is negative; expected pixels top row first.
    struct Case
    {
        const char* name;
        int height;
        int bits;
        uint32_t compression;
        // What stands between the header and the pixels: a palette of 4-byte entries, or the three
        // colour masks.
        std::vector<uint8_t> extra;
        std::vector<uint8_t> rows;
        std::vector<uint8_t> want; // R, G, B top-left, top-right, bottom-left, bottom-right
    };
    // 256 entries (a colour count of 0 means all of them): red, green, blue, white, then black.
    std::vector<uint8_t> palette = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    // 256 entries of 4 bytes make 1024. The added zeros are the black entries after the first
    // four.
    palette.resize(1024);
    // File rows are padded to 4 bytes, so two 24-bit pixels take 8. In the 5-6-5 case bytes 00 F8
    // make 0xF800, all red bits. The first stored row (white, red) is the bottom one and so comes
    // last in want.
    const Case cases[] = {
        {"24-bit bottom-up", 2, 24, 0, {},
         {255, 0, 0, 0, 255, 0, 0, 0, /*bottom*/ 0, 0, 255, 255, 255, 255, 0, 0},
         {255, 0, 0, 255, 255, 255, 0, 0, 255, 0, 255, 0}},
        {"24-bit top-down", -2, 24, 0, {},
         {255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0},
         {0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255}},
        {"8-bit palette", 2, 8, 0, palette, {2, 3, 0, 0, 0, 1, 0, 0}, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255}},
        {"16-bit 5-6-5 fields", 2, 16, 3, {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
         {0xFF, 0xFF, 0x00, 0xF8, 0x1F, 0x00, 0xE0, 0x07},
         {0, 0, 255, 0, 255, 0, 255, 255, 255, 255, 0, 0}},
        {"32-bit", 2, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0},
         {9, 8, 7, 12, 11, 10, 3, 2, 1, 6, 5, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int w = 0, h = 0;
        const std::vector<uint8_t> rgb = LoadRgb(MakeBmp(2, c.height, c.bits, c.compression, c.extra, c.rows), &w, &h);
        // Both sizes start at 0, so a failed load stops here, with the case named by the trace.
        ASSERT_EQ(w, 2);
        ASSERT_EQ(h, 2);
        EXPECT_EQ(rgb, c.want);
    }
}

TEST_F(PictureTest, DamagedOrHugePicturesGiveNoPicture)
{
    const std::vector<uint8_t> rows(16, 0x40);
    // The control: each broken BMP below is built like this one with something changed. The last
    // line of the test loads it, which shows that the refusals come from the damage.
    const std::vector<uint8_t> good = MakeBmp(2, 2, 24, 0, {}, rows);
    std::vector<std::pair<const char*, std::vector<uint8_t>>> bad;
    bad.emplace_back("empty", std::vector<uint8_t>{});
    bad.emplace_back("not a picture", std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0});
    bad.emplace_back("rows cut short", std::vector<uint8_t>(good.begin(), good.end() - 4));
    // 100000 * 100000 * 3 is 30,000,000,000 bytes, more than 32 bits can count, so a size worked
    // out in 32 bits would wrap to something smaller.
    bad.emplace_back("huge sides", MakeBmp(100000, 100000, 24, 0, {}, rows));
    // 16000 * 16000 * 3 is 768,000,000 bytes, which does fit 32 bits, so no wrapped size gives
    // this one away.
    bad.emplace_back("too many pixels", MakeBmp(16000, 16000, 24, 0, {}, rows));
    bad.emplace_back("negative width", MakeBmp(-2, 2, 24, 0, {}, rows));
    // Compression 1 is run-length coding. The palette is complete, so a missing palette cannot be
    // the reason for the refusal.
    bad.emplace_back("run-length body", MakeBmp(2, 2, 8, 1, std::vector<uint8_t>(1024), rows));
    bad.emplace_back("odd depth", MakeBmp(2, 2, 7, 0, {}, rows));
    bad.emplace_back("palette past the end", MakeBmp(2, 2, 8, 0, {}, {}));
    std::vector<uint8_t> offset = good;
    // Adding the 16 bytes of rows to this offset gives exactly 0 in 32 bits, so an end-of-data
    // check that adds in 32 bits would let it through.
    Put32(offset, 10, 0xFFFFFFF0u);
    bad.emplace_back("pixels past the end", offset);
    std::vector<uint8_t> info = good;
    Put32(info, 14, 0x7FFFFFFF);
    bad.emplace_back("header past the end", info);
    // A JPEG cut in half.
    {
        const std::string path = m_dir + "/cut.jpg";
        FILE* f = fopen(path.c_str(), "wb");
        jpeg_compress_struct cinfo;
        jpeg_error_mgr jerr;
        cinfo.err = jpeg_std_error(&jerr);
        jpeg_create_compress(&cinfo);
        jpeg_stdio_dest(&cinfo, f);
        cinfo.image_width = 32;
        cinfo.image_height = 32;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        jpeg_start_compress(&cinfo, TRUE);
        std::vector<uint8_t> rgb = Gradient(32, 32);
        while (cinfo.next_scanline < 32)
        {
            JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * 96];
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        fclose(f);
        jpeg_destroy_compress(&cinfo);
        std::vector<uint8_t> jpg = ReadAll(path);
        // Half of a valid file: the start is intact and the data then stops, so the decoder has to
        // notice the early end itself.
        jpg.resize(jpg.size() / 2);
        bad.emplace_back("jpeg cut short", jpg);
        std::vector<uint8_t> header(jpg.begin(), jpg.begin() + 20);
        bad.emplace_back("jpeg header only", header);
    }
    for (const auto& [name, bytes] : bad)
    {
        SCOPED_TRACE(name);
        IPicture* pPicture = nullptr;
        EXPECT_TRUE(FAILED(LoadPicture(bytes, &pPicture)));
        // The null check matters as much as the error code: a caller that tests only the pointer
        // must not get a half-made picture.
        EXPECT_EQ(pPicture, nullptr);
    }
    int w = 0, h = 0;
    EXPECT_EQ(LoadRgb(good, &w, &h).size(), 12u);
}

TEST_F(PictureTest, OleLoadPictureAsksForAPictureInterface)
{
    const std::vector<uint8_t> bmp = MakeBmp(2, 2, 24, 0, {}, std::vector<uint8_t>(16));
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bmp.size());
    std::memcpy(GlobalLock(h), bmp.data(), bmp.size());
    IStream* pStream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(h, TRUE, &pStream), S_OK);
    const IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    // Starts as a non-null value, so the check below can tell that the call really cleared it.
    void* pv = &pv;
    // The data is a loadable BMP; only the interface is wrong. No seek comes before the next load,
    // so the refusal must leave the stream usable.
    EXPECT_EQ(OleLoadPicture(pStream, LONG(bmp.size()), FALSE, other, &pv), E_NOINTERFACE);
    EXPECT_EQ(pv, nullptr);
    // A stated size beyond the stream reads what the stream holds.
    ASSERT_EQ(OleLoadPicture(pStream, 0x7FFFFFFF, FALSE, IID_IPicture, &pv), S_OK);
    pStream->Release();
    auto* pPicture = static_cast<IPicture*>(pv);
    SHORT type = 0;
    EXPECT_EQ(pPicture->get_Type(&type), S_OK);
    EXPECT_EQ(type, PICTYPE_BITMAP);
    OLE_HANDLE handle = 0;
    ASSERT_EQ(pPicture->get_Handle(&handle), S_OK);
    const HBITMAP hbm = reinterpret_cast<HBITMAP>(handle);
    EXPECT_EQ(GetObjectType(hbm), DWORD(OBJ_BITMAP));
    // The picture owns its bitmap: the last release deletes it.
    EXPECT_EQ(pPicture->AddRef(), 2u);
    EXPECT_EQ(pPicture->Release(), 1u);
    EXPECT_EQ(pPicture->Release(), 0u);
    // hbm is used here only as a number to look up. Type 0 means that no such object exists any
    // more.
    EXPECT_EQ(GetObjectType(hbm), 0u);
}
} // namespace
