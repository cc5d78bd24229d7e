// libjpeg-turbo behind the JPEG calls of afxpicture.h: compression of snapshots and decoding for picture
// loading. The library's errors come back through a jump to the call that failed, never through exit().
#include "piccodec.h"

#include <csetjmp>
#include <cstring>

#include <jpeglib.h>

namespace zr::pic
{
namespace
{
// The library's error manager with the place to jump to; the code of the first error is kept.
struct ErrorJump
{
    jpeg_error_mgr pub;
    jmp_buf jump;
    int code = 0;
};

void OnError(j_common_ptr cinfo)
{
    auto* e = reinterpret_cast<ErrorJump*>(cinfo->err);
    e->code = cinfo->err->msg_code != 0 ? cinfo->err->msg_code : -1;
    longjmp(e->jump, 1);
}

// Messages are not printed; warnings (corrupt or missing data the library would paper over) are counted.
void Quiet(j_common_ptr cinfo, int level)
{
    if (level < 0)
        ++cinfo->err->num_warnings;
}
void QuietOutput(j_common_ptr) {}

void InitErrors(ErrorJump& e)
{
    jpeg_std_error(&e.pub);
    e.pub.error_exit = OnError;
    e.pub.emit_message = Quiet;
    e.pub.output_message = QuietOutput;
    e.code = 0;
}

// The memory the library may use for one picture (its own buffers; the output rows are ours).
constexpr long kMaxLibraryMemory = 256L * 1024 * 1024;

struct Compressor
{
    ErrorJump err;
    jpeg_compress_struct cinfo;
    bool created = false;
    bool started = false;
};

// A step of compression: runs fn unless the object failed before; a library error fails it for good.
template <class Fn> int Step(Compressor* c, Fn&& fn)
{
    if (c == nullptr)
        return -1;
    if (c->err.code != 0)
        return c->err.code;
    if (setjmp(c->err.jump) != 0)
        return c->err.code;
    fn();
    return 0;
}
} // namespace

void* JpegCreate(int* code)
{
    auto* c = new Compressor;
    std::memset(&c->cinfo, 0, sizeof(c->cinfo));
    InitErrors(c->err);
    c->cinfo.err = &c->err.pub;
    *code = Step(c,
                 [&]
                 {
                     jpeg_create_compress(&c->cinfo);
                     c->created = true;
                     c->cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
                 });
    return c;
}

int JpegDest(void* impl, FILE* file)
{
    auto* c = static_cast<Compressor*>(impl);
    if (file == nullptr)
        return c != nullptr ? (c->err.code = -1) : -1;
    return Step(c, [&] { jpeg_stdio_dest(&c->cinfo, file); });
}

namespace
{
void ApplySettings(jpeg_compress_struct& cinfo, const JpegSettings& s)
{
    cinfo.image_width = s.width;
    cinfo.image_height = s.height;
    cinfo.input_components = s.components;
    cinfo.in_color_space = static_cast<J_COLOR_SPACE>(s.colorSpace);
}
} // namespace

int JpegDefaults(void* impl, const JpegSettings& s)
{
    auto* c = static_cast<Compressor*>(impl);
    return Step(c,
                [&]
                {
                    ApplySettings(c->cinfo, s);
                    jpeg_set_defaults(&c->cinfo);
                });
}

int JpegStart(void* impl, const JpegSettings& s, bool writeAllTables)
{
    auto* c = static_cast<Compressor*>(impl);
    return Step(c,
                [&]
                {
                    ApplySettings(c->cinfo, s);
                    jpeg_start_compress(&c->cinfo, writeAllTables ? TRUE : FALSE);
                    c->started = true;
                });
}

int JpegWriteRows(void* impl, uint8_t** rows, unsigned count, unsigned* written, unsigned* nextScanline)
{
    auto* c = static_cast<Compressor*>(impl);
    *written = 0;
    const int code = Step(c,
                          [&]
                          {
                              if (!c->started)
                                  return;
                              *written = jpeg_write_scanlines(&c->cinfo, rows, count);
                          });
    if (c != nullptr)
        *nextScanline = c->cinfo.next_scanline;
    return code;
}

int JpegFinish(void* impl)
{
    auto* c = static_cast<Compressor*>(impl);
    return Step(c,
                [&]
                {
                    if (!c->started)
                        return;
                    jpeg_finish_compress(&c->cinfo);
                    c->started = false;
                });
}

void JpegDestroy(void* impl)
{
    auto* c = static_cast<Compressor*>(impl);
    if (c == nullptr)
        return;
    if (c->created)
        jpeg_destroy_compress(&c->cinfo);
    delete c;
}

namespace
{
struct Decompressor
{
    ErrorJump err;
    jpeg_decompress_struct cinfo;
};

// Decodes into pic; false on any library error or a size over the limits. No object with a destructor
// lives in this frame across the jump.
bool DecodeInto(Decompressor& d, const uint8_t* data, size_t size, Picture& pic)
{
    if (setjmp(d.err.jump) != 0)
        return false;
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.mem->max_memory_to_use = kMaxLibraryMemory;
    jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&d.cinfo, TRUE) != JPEG_HEADER_OK)
        return false;
    if (!SizeAllowed(d.cinfo.image_width, d.cinfo.image_height))
        return false;
    d.cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&d.cinfo);
    if (d.cinfo.output_components != 4 || !SizeAllowed(d.cinfo.output_width, d.cinfo.output_height))
        return false;
    pic.width = int(d.cinfo.output_width);
    pic.height = int(d.cinfo.output_height);
    pic.bgrx.assign(size_t(pic.width) * size_t(pic.height) * 4, 0);
    while (d.cinfo.output_scanline < d.cinfo.output_height)
    {
        JSAMPROW row = pic.bgrx.data() + size_t(d.cinfo.output_scanline) * size_t(pic.width) * 4;
        if (jpeg_read_scanlines(&d.cinfo, &row, 1) != 1)
            return false;
    }
    jpeg_finish_decompress(&d.cinfo);
    // A damaged picture that the library filled in is still a damaged picture.
    return d.err.pub.num_warnings == 0;
}
} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, Picture& pic)
{
    if (data == nullptr || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    auto* d = new Decompressor;
    std::memset(&d->cinfo, 0, sizeof(d->cinfo));
    InitErrors(d->err);
    d->cinfo.err = &d->err.pub;
    const bool ok = DecodeInto(*d, data, size, pic);
    jpeg_destroy_decompress(&d->cinfo);
    delete d;
    if (!ok)
    {
        pic = Picture();
        return false;
    }
    for (size_t i = 3; i < pic.bgrx.size(); i += 4)
        pic.bgrx[i] = 0xFF;
    return true;
}
} // namespace zr::pic
