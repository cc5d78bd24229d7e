// The calls of afxpicture.h over the codecs of piccodec.h: libjpeg's compression calls on our structure,
// libtiff's calls on our handle, and OLE picture loading into a colour bitmap.
#include "afxpicture.h"

#include "piccodec.h"

#include "afxfile.h"
#include "afxgdi.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstring>
#include <vector>

using namespace zr;

// ---- libjpeg ----

namespace
{
// Gate for the calls below: once msg_code is non-zero, the later steps do nothing, so a caller may
// run the whole sequence and look at the error once at the end.
bool JpegUsable(j_compress_ptr cinfo)
{
    return cinfo != nullptr && cinfo->err != nullptr && cinfo->err->msg_code == 0 && cinfo->m_pImpl != nullptr;
}

// Keeps the first error: if 5 is noted and then 7, msg_code stays 5, which points at the cause and
// not at a consequence.
void NoteJpegCode(j_compress_ptr cinfo, int code)
{
    if (code != 0 && cinfo->err != nullptr && cinfo->err->msg_code == 0)
        cinfo->err->msg_code = code;
}

// Taken afresh by both jpeg_set_defaults and jpeg_start_compress, so changes the caller makes to
// these public fields between the two calls are picked up.
pic::JpegSettings SettingsOf(j_compress_ptr cinfo)
{
    pic::JpegSettings s;
    s.width = cinfo->image_width;
    s.height = cinfo->image_height;
    s.components = cinfo->input_components;
    s.colorSpace = int(cinfo->in_color_space);
    return s;
}
} // namespace

// Overwrites the whole struct, which drops an earlier code, and returns the same pointer so the
// result can be assigned straight to cinfo->err.
jpeg_error_mgr* jpeg_std_error(jpeg_error_mgr* err)
{
    if (err != nullptr)
        *err = jpeg_error_mgr();
    return err;
}

void jpeg_CreateCompress(j_compress_ptr cinfo, int version, size_t structsize)
{
    if (cinfo == nullptr)
        return;
    // The caller sets err before this call, so it is carried over the reset. Any other field set
    // earlier is lost; image size and colour space must be filled in afterwards.
    jpeg_error_mgr* err = cinfo->err;
    *cinfo = jpeg_compress_struct();
    cinfo->err = err;
    if (err == nullptr)
        return;
    // A mismatch means the caller was built with another layout of the struct. No codec object is
    // made, and the non-zero code stops the calls that follow.
    if (version != JPEG_LIB_VERSION || structsize != sizeof(jpeg_compress_struct))
    {
        err->msg_code = -1;
        return;
    }
    int code = 0;
    cinfo->m_pImpl = pic::JpegCreate(&code);
    NoteJpegCode(cinfo, code);
}

void jpeg_stdio_dest(j_compress_ptr cinfo, FILE* outfile)
{
    if (JpegUsable(cinfo))
        NoteJpegCode(cinfo, pic::JpegDest(cinfo->m_pImpl, outfile));
}

void jpeg_set_defaults(j_compress_ptr cinfo)
{
    if (JpegUsable(cinfo))
        NoteJpegCode(cinfo, pic::JpegDefaults(cinfo->m_pImpl, SettingsOf(cinfo)));
}

void jpeg_start_compress(j_compress_ptr cinfo, boolean write_all_tables)
{
    if (!JpegUsable(cinfo))
        return;
    cinfo->next_scanline = 0;
    NoteJpegCode(cinfo, pic::JpegStart(cinfo->m_pImpl, SettingsOf(cinfo), write_all_tables != 0));
}

// Returns 0 and leaves next_scanline alone after an earlier error, so a loop that waits for
// next_scanline to reach the image height must also check msg_code or the return value.
JDIMENSION jpeg_write_scanlines(j_compress_ptr cinfo, JSAMPARRAY scanlines, JDIMENSION num_lines)
{
    if (!JpegUsable(cinfo) || scanlines == nullptr)
        return 0;
    unsigned written = 0, next = cinfo->next_scanline;
    NoteJpegCode(cinfo, pic::JpegWriteRows(cinfo->m_pImpl, scanlines, num_lines, &written, &next));
    cinfo->next_scanline = next;
    return written;
}

void jpeg_finish_compress(j_compress_ptr cinfo)
{
    if (JpegUsable(cinfo))
        NoteJpegCode(cinfo, pic::JpegFinish(cinfo->m_pImpl));
}

void jpeg_destroy_compress(j_compress_ptr cinfo)
{
    // Doesn't ask JpegUsable, because the codec object has to be released after an error too.
    if (cinfo == nullptr)
        return;
    pic::JpegDestroy(cinfo->m_pImpl);
    // With the pointer cleared, JpegUsable turns down any later call on this struct.
    cinfo->m_pImpl = nullptr;
}

// ---- libtiff ----

struct ZrTiff
{
    // The codec's own handle, owned by this wrapper from TIFFOpen until TIFFClose.
    void* tif = nullptr;
};

namespace
{
// This list and the one below decide which type va_arg reads, so a tag in the wrong list means
// undefined behaviour. A tag in neither makes the set and get calls return 0 without touching the
// argument.
bool IsU32Tag(ttag_t tag)
{
    return tag == TIFFTAG_IMAGEWIDTH || tag == TIFFTAG_IMAGELENGTH || tag == TIFFTAG_ROWSPERSTRIP;
}
bool IsU16Tag(ttag_t tag)
{
    return tag == TIFFTAG_BITSPERSAMPLE || tag == TIFFTAG_COMPRESSION || tag == TIFFTAG_PHOTOMETRIC ||
           tag == TIFFTAG_ORIENTATION || tag == TIFFTAG_SAMPLESPERPIXEL || tag == TIFFTAG_PLANARCONFIG ||
           tag == TIFFTAG_RESOLUTIONUNIT;
}
} // namespace

TIFF* TIFFOpen(const char* path, const char* mode)
{
    // The same paths as every file function: a Windows-shaped one (the storage root "C:\...") is mapped.
    const std::string mapped = MapWindowsPath(path);
    if (mapped.empty())
        return nullptr;
    void* tif = pic::TiffOpen(mapped.c_str(), mode);
    if (tif == nullptr)
        return nullptr;
    return new ZrTiff{tif};
}

int TIFFSetField(TIFF* tif, ttag_t tag, ...)
{
    if (tif == nullptr)
        return 0;
    va_list ap;
    va_start(ap, tag);
    bool ok = false;
    // A uint16_t passed through "..." is promoted to int, so the 16-bit tags are read as int and
    // then narrowed.
    if (IsU32Tag(tag))
        ok = pic::TiffSetU32(tif->tif, tag, va_arg(ap, uint32_t));
    else if (IsU16Tag(tag))
        ok = pic::TiffSetU16(tif->tif, tag, uint16_t(va_arg(ap, int)));
    va_end(ap);
    return ok ? 1 : 0;
}

int TIFFGetField(TIFF* tif, ttag_t tag, ...)
{
    if (tif == nullptr)
        return 0;
    va_list ap;
    va_start(ap, tag);
    bool ok = false;
    // Pointers are not promoted, so the caller's variable must have exactly the tag's width: a
    // uint16_t given for a 32-bit tag would be written past its end.
    if (IsU32Tag(tag))
        ok = pic::TiffGetU32(tif->tif, tag, va_arg(ap, uint32_t*));
    else if (IsU16Tag(tag))
        ok = pic::TiffGetU16(tif->tif, tag, va_arg(ap, uint16_t*));
    va_end(ap);
    return ok ? 1 : 0;
}

int TIFFReadRGBAImage(TIFF* tif, uint32_t width, uint32_t height, uint32_t* raster, int stop)
{
    return tif != nullptr && pic::TiffReadRgba(tif->tif, width, height, raster, stop) ? 1 : 0;
}

int TIFFWriteScanline(TIFF* tif, void* buf, uint32_t row, uint16_t sample)
{
    return tif != nullptr ? pic::TiffWriteScanline(tif->tif, buf, row, sample) : -1;
}

void TIFFClose(TIFF* tif)
{
    if (tif == nullptr)
        return;
    // Closed first, since the handle is read from the wrapper that the next line deletes.
    pic::TiffClose(tif->tif);
    delete tif;
}

// ---- OLE picture loading ----

// {7BF80980-BF32-101A-8BBB-00AA00300CAB}
const IID IID_IPicture = {0x7BF80980, 0xBF32, 0x101A, {0x8B, 0xBB, 0x00, 0xAA, 0x00, 0x30, 0x0C, 0xAB}};

bool operator==(const GUID& a, const GUID& b)
{
    // A byte comparison is enough because the parts of a GUID, 4 + 2 + 2 + 8 bytes, leave no
    // padding between them.
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

namespace
{
class RefCounted
{
protected:
    // Starts at 1: the creator already holds a reference and hands the object out without calling
    // AddRef.
    std::atomic<ULONG> m_nRefs{1};
};

// A forward-only reader over a global memory block. The count is atomic but the position is not,
// so reads from several threads need a lock of their own.
class CHGlobalStream final : public IStream, RefCounted
{
public:
    CHGlobalStream(HGLOBAL h, BOOL bDelete) : m_hGlobal(h), m_bDelete(bDelete) {}
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        // The result is kept in a local because the member no longer exists after delete this.
        const ULONG n = --m_nRefs;
        if (n == 0)
            delete this;
        return n;
    }
    HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override
    {
        if (pcbRead != nullptr)
            *pcbRead = 0;
        if (pv == nullptr && cb > 0)
            return E_POINTER;
        const auto* data = static_cast<const uint8_t*>(GlobalLock(m_hGlobal));
        const size_t size = GlobalSize(m_hGlobal);
        if (data == nullptr)
            return STG_E_READFAULT;
        // With 10 bytes, position 8 and cb 5, this gives 2: two bytes are copied and S_FALSE is
        // returned. At or past the end it gives 0, and the test keeps size - m_nPos from wrapping.
        const size_t n = m_nPos < size ? std::min<size_t>(cb, size - m_nPos) : 0;
        if (n > 0)
            std::memcpy(pv, data + m_nPos, n);
        m_nPos += n;
        GlobalUnlock(m_hGlobal);
        if (pcbRead != nullptr)
            *pcbRead = ULONG(n);
        return n == cb ? S_OK : S_FALSE;
    }

private:
    // Private, so the object can't live on the stack or be deleted directly; it ends through
    // Release, and the block goes with it only if m_bDelete was set.
    ~CHGlobalStream() override
    {
        if (m_bDelete)
            GlobalFree(m_hGlobal);
    }
    HGLOBAL m_hGlobal;
    BOOL m_bDelete;
    size_t m_nPos = 0;
};

class CBitmapPicture final : public IPicture, RefCounted
{
public:
    explicit CBitmapPicture(HBITMAP hbm) : m_hBitmap(hbm) {}
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override
    {
        const ULONG n = --m_nRefs;
        if (n == 0)
            delete this;
        return n;
    }
    // The handle is lent, not given: the picture deletes the bitmap on its last Release, so the
    // caller must keep the picture while using it.
    HRESULT get_Handle(OLE_HANDLE* pHandle) override
    {
        if (pHandle == nullptr)
            return E_POINTER;
        *pHandle = reinterpret_cast<OLE_HANDLE>(m_hBitmap);
        return S_OK;
    }
    HRESULT get_Type(SHORT* pType) override
    {
        if (pType == nullptr)
            return E_POINTER;
        *pType = PICTYPE_BITMAP;
        return S_OK;
    }

private:
    ~CBitmapPicture() override { DeleteObject(m_hBitmap); }
    HBITMAP m_hBitmap;
};

// Reads at most lSize bytes of the stream (in pieces, so a stated size larger than the stream allocates
// only what the stream holds).
bool ReadStream(LPSTREAM pStream, LONG lSize, std::vector<uint8_t>& data)
{
    if (lSize <= 0)
        return false;
    constexpr ULONG kPiece = 1 << 20;
    size_t left = size_t(lSize);
    while (left > 0)
    {
        const ULONG want = ULONG(std::min<size_t>(left, kPiece));
        const size_t at = data.size();
        // Grows by one piece, then shrinks to what arrived. With 3 MiB stated and 1.5 MiB in the
        // stream, the second piece comes back half full and the loop stops at 1.5 MiB.
        data.resize(at + want);
        ULONG got = 0;
        // S_FALSE from a short read is a success code, so only real errors end here.
        if (FAILED(pStream->Read(data.data() + at, want, &got)))
            return false;
        data.resize(at + got);
        if (got < want)
            break;
        left -= got;
    }
    return !data.empty();
}
} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, LPSTREAM* ppstm)
{
    if (ppstm == nullptr)
        return E_INVALIDARG;
    *ppstm = nullptr;
    // Without a block from the caller, the stream starts on a new empty one.
    if (hGlobal == nullptr)
    {
        hGlobal = GlobalAlloc(GMEM_MOVEABLE, 0);
        if (hGlobal == nullptr)
            return E_OUTOFMEMORY;
    }
    *ppstm = new CHGlobalStream(hGlobal, fDeleteOnRelease);
    return S_OK;
}

HRESULT OleLoadPicture(LPSTREAM lpstream, LONG lSize, BOOL fRunmode, REFIID riid, LPVOID* lplpvObj)
{
    (void)fRunmode;
    if (lplpvObj == nullptr)
        return E_POINTER;
    *lplpvObj = nullptr;
    if (lpstream == nullptr)
        return E_POINTER;
    // The output pointer is already null at this point, so every failure from here on leaves null
    // in it.
    if (!(riid == IID_IPicture))
        return E_NOINTERFACE;
    std::vector<uint8_t> data;
    if (!ReadStream(lpstream, lSize, data))
        return CTL_E_INVALIDPICTURE;
    pic::Picture picture;
    // Data that starts with "BM" goes to the BMP reader and everything else is tried as JPEG, so
    // an unknown format fails in the JPEG decoder.
    const bool ok = data.size() >= 2 && data[0] == 'B' && data[1] == 'M'
                        ? pic::DecodeBmp(data.data(), data.size(), picture)
                        : pic::DecodeJpeg(data.data(), data.size(), picture);
    if (!ok)
        return CTL_E_INVALIDPICTURE;
    // The pixels are 4 bytes each, top row first and without row padding. The picture object then
    // takes over the bitmap, and the caller gets its single reference and must Release it.
    HBITMAP hbm = CreateBitmap(picture.width, picture.height, 1, 32, picture.bgrx.data());
    if (hbm == nullptr)
        return E_OUTOFMEMORY;
    *lplpvObj = static_cast<IPicture*>(new CBitmapPicture(hbm));
    return S_OK;
}
