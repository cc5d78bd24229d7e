// Picture files: the part of libjpeg's compression interface (6b, library version 62) and of libtiff's
// interface that the snapshot writers and the TIFF preview call, and OLE picture loading of BMP and JPEG
// files (CreateStreamOnHGlobal, OleLoadPicture, IPicture).
//
// The libraries are libjpeg-turbo and libtiff underneath; their names and calls are kept, but the structures
// are ours, so only the platform layer sees the libraries' headers. Two things differ from the libraries, on
// purpose:
// - A libjpeg error never ends the program: the failing call records the error in the error manager
//   (jpeg_error_mgr::msg_code), every later call on that object does nothing, and the caller can tell.
// - Files read as pictures are outside input: a damaged, truncated or oversized BMP, JPEG or TIFF gives a
//   failure (NULL, 0 or an error HRESULT), never a crash, and nothing allocates beyond the limits below.
#pragma once

#include "afxclip.h"
#include "wintypes.h"

#include <cstddef>
#include <cstdio>

// The largest picture the readers accept: each side and the pixel count.
constexpr int PICTURE_MAX_SIDE = 16384;
constexpr long long PICTURE_MAX_PIXELS = 40LL * 1000 * 1000;

// ---- libjpeg: compression ----------------------------------------------------------------------------------

#define JPEG_LIB_VERSION 62
typedef unsigned int JDIMENSION;
typedef unsigned char JSAMPLE;
typedef JSAMPLE* JSAMPROW;
typedef JSAMPROW* JSAMPARRAY;
typedef int boolean;

enum J_COLOR_SPACE
{
    JCS_UNKNOWN = 0,
    JCS_GRAYSCALE = 1,
    JCS_RGB = 2,
    JCS_YCbCr = 3,
};

// The error manager: msg_code is 0 until a call of the object fails, then the library's message code.
struct ZrJpegErrorMgr
{
    int msg_code = 0;
    int num_warnings = 0;
};
typedef ZrJpegErrorMgr jpeg_error_mgr;

// The compression object: the fields the caller sets before jpeg_start_compress, next_scanline as the
// library counts it, and the library's own object behind m_pImpl.
struct ZrJpegCompress
{
    jpeg_error_mgr* err = nullptr;
    JDIMENSION image_width = 0;
    JDIMENSION image_height = 0;
    int input_components = 0;
    J_COLOR_SPACE in_color_space = JCS_UNKNOWN;
    JDIMENSION next_scanline = 0;
    void* m_pImpl = nullptr;
};
typedef ZrJpegCompress jpeg_compress_struct;
typedef ZrJpegCompress* j_compress_ptr;

// Clears the manager and returns it.
jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err);
// Creates the library's object; a version other than 62 or a structure size other than ours is an error.
void jpeg_CreateCompress(j_compress_ptr cinfo, int version, size_t structsize);
#define jpeg_create_compress(cinfo) jpeg_CreateCompress((cinfo), JPEG_LIB_VERSION, sizeof(jpeg_compress_struct))
// The output file (opened by the caller, closed by the caller after jpeg_finish_compress).
void jpeg_stdio_dest(j_compress_ptr cinfo, FILE* outfile);
// The library's defaults for the colour space set in in_color_space (its default quality).
void jpeg_set_defaults(j_compress_ptr cinfo);
void jpeg_start_compress(j_compress_ptr cinfo, boolean write_all_tables);
// Writes up to num_lines rows of image_width x input_components samples; returns the rows written.
JDIMENSION jpeg_write_scanlines(j_compress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION num_lines);
void jpeg_finish_compress(j_compress_ptr cinfo);
void jpeg_destroy_compress(j_compress_ptr cinfo);

// ---- libtiff ------------------------------------------------------------------------------------------------

struct ZrTiff;
typedef ZrTiff TIFF;
typedef uint32_t ttag_t;

#define TIFFTAG_IMAGEWIDTH 256
#define TIFFTAG_IMAGELENGTH 257
#define TIFFTAG_BITSPERSAMPLE 258
#define TIFFTAG_COMPRESSION 259
#define COMPRESSION_NONE 1
#define COMPRESSION_PACKBITS 32773
#define TIFFTAG_PHOTOMETRIC 262
#define PHOTOMETRIC_MINISBLACK 1
#define PHOTOMETRIC_RGB 2
#define TIFFTAG_ORIENTATION 274
#define ORIENTATION_TOPLEFT 1
#define TIFFTAG_SAMPLESPERPIXEL 277
#define TIFFTAG_ROWSPERSTRIP 278
#define TIFFTAG_PLANARCONFIG 284
#define PLANARCONFIG_CONTIG 1
#define TIFFTAG_RESOLUTIONUNIT 296
#define RESUNIT_NONE 1

// Mode "r" reads (the file is read, never mapped); "w" writes, "wb" writes big-endian. NULL on failure. The
// path is taken as every function of afxfile.h takes it: a Windows-shaped path is mapped (MapWindowsPath).
TIFF* TIFFOpen(const char* path, const char* mode);
// The tags above: ImageWidth, ImageLength and RowsPerStrip take a uint32_t, the others a uint16_t (passed
// as int). Returns 1 when set, 0 for another tag or a value the library refuses.
int TIFFSetField(TIFF* tif, ttag_t tag, ...);
// The same tags: a uint32_t* for ImageWidth, ImageLength and RowsPerStrip, a uint16_t* for the others.
// Returns 1 when the file has the tag.
int TIFFGetField(TIFF* tif, ttag_t tag, ...);
// The whole picture as 32-bit pixels (red in the low byte, then green, blue, alpha), bottom row first, into
// the caller's raster of width x height values; width and height must be the file's. 1 on success.
int TIFFReadRGBAImage(TIFF* tif, uint32_t width, uint32_t height, uint32_t* raster, int stop);
// One row of a picture being written. 1 on success, -1 on failure.
int TIFFWriteScanline(TIFF* tif, void* buf, uint32_t row, uint16_t sample);
void TIFFClose(TIFF* tif);

// ---- OLE picture loading ----------------------------------------------------------------------------------

// GUID, IID, REFIID and E_NOINTERFACE: wintypes.h.
extern const IID IID_IPicture;

#define E_POINTER ((HRESULT)0x80004003L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define CTL_E_INVALIDPICTURE ((HRESULT)0x800A01E1L)
#define STG_E_READFAULT ((HRESULT)0x8003001EL)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

// Reference counted; the object is deleted by the Release that brings the count to 0.
class IUnknown
{
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    virtual ~IUnknown() = default;
};

// A stream over a block of memory (read side only: what picture loading needs).
class IStream : public IUnknown
{
public:
    // Reads up to cb bytes from the current position; *pcbRead (when given) gets the count.
    virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
};
typedef IStream* LPSTREAM;

typedef UINT_PTR OLE_HANDLE;
#define PICTYPE_NONE 0
#define PICTYPE_BITMAP 1

// A loaded picture. It owns its bitmap: the last Release deletes it.
class IPicture : public IUnknown
{
public:
    virtual HRESULT get_Handle(OLE_HANDLE* pHandle) = 0;
    virtual HRESULT get_Type(SHORT* pType) = 0;
};

// A stream over the movable block hGlobal (GlobalAlloc); with fDeleteOnRelease the stream frees the block
// when its last reference goes.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm);
// Reads lSize bytes of the stream and decodes them as a BMP or a JPEG picture (told by their content).
// riid must be IID_IPicture. The picture's bitmap is a 32-bit colour bitmap of the picture's size.
HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj);
