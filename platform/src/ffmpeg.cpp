// The decoding library opened at run time, and the adapter functions that give it the old call shape.
#include "afxffmpeg.h"
#include "afxmodule.h"

// Lets callers written for an older FFmpeg interface decode H.264 and convert pictures with the
// current libraries. Those are opened with dlopen on first use, and their functions are kept in
// one shared table with a flag for each library's usability. Adapter functions wrap the library's
// contexts and frames in old-style records and are handed out by module and function name, through
// ZrFfmpegProc or the built-in export registry. A caller finds the decoder, allocates and opens a
// context, allocates a frame, then decodes packet by packet. Contexts and frames are tracked in a
// registry, because the old interface releases them with a plain av_free.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>
#include <strings.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

namespace
{

// Functions of the current interface, resolved from the libraries.
struct Library
{
    void* hAvcodec = nullptr;
    void* hAvutil = nullptr;
    void* hSwscale = nullptr;

    // decltype takes the signatures from the headers without using the functions, so the program
    // doesn't need to be linked against these libraries.
    decltype(&::avcodec_find_decoder) find_decoder = nullptr;
    decltype(&::avcodec_alloc_context3) alloc_context3 = nullptr;
    decltype(&::avcodec_open2) open2 = nullptr;
    decltype(&::avcodec_close) close = nullptr;
    decltype(&::avcodec_free_context) free_context = nullptr;
    decltype(&::avcodec_send_packet) send_packet = nullptr;
    decltype(&::avcodec_receive_frame) receive_frame = nullptr;
    decltype(&::av_packet_alloc) packet_alloc = nullptr;
    decltype(&::av_packet_free) packet_free = nullptr;

    decltype(&::av_frame_alloc) frame_alloc = nullptr;
    decltype(&::av_frame_free) frame_free = nullptr;
    decltype(&::av_frame_unref) frame_unref = nullptr;
    decltype(&::av_frame_move_ref) frame_move_ref = nullptr;
    decltype(&::av_image_get_buffer_size) image_get_buffer_size = nullptr;
    decltype(&::av_image_fill_arrays) image_fill_arrays = nullptr;
    decltype(&::av_free) free = nullptr;
    // Not counted in avutilOk: decoding works without it.
    decltype(&::av_log_set_level) log_set_level = nullptr;

    decltype(&::sws_getContext) sws_get = nullptr;
    decltype(&::sws_scale) sws_scale = nullptr;
    decltype(&::sws_freeContext) sws_free = nullptr;

    bool avutilOk = false;
    bool avcodecOk = false;
    bool swscaleOk = false;
};

// Filled once by OpenLibraries and only read afterwards, which is why Lib() can hand it out
// without a lock.
Library g_lib;
std::once_flag g_openOnce;

// The null test is needed because glibc takes a null handle as RTLD_DEFAULT and would search the
// libraries already loaded in the process, perhaps finding a function of another version.
template <typename T> bool Resolve(void* h, const char* name, T& fn)
{
    fn = h ? reinterpret_cast<T>(dlsym(h, name)) : nullptr;
    return fn != nullptr;
}

void OpenLibraries()
{
    Library& l = g_lib;
    // The major versions are fixed on purpose: the adapters read and write fields of AVFrame,
    // AVPacket and AVCodecContext directly, so the layouts in the headers must be those of the
    // loaded libraries. Change the numbers and the headers together.
    l.hAvutil = dlopen("libavutil.so.57", RTLD_NOW | RTLD_LOCAL);
    l.hAvcodec = dlopen("libavcodec.so.59", RTLD_NOW | RTLD_LOCAL);
    l.hSwscale = dlopen("libswscale.so.6", RTLD_NOW | RTLD_LOCAL);

    // &= doesn't short-circuit, so the remaining names are still looked up after one is missing. A
    // single missing name makes the whole group unusable.
    bool ok = true;
    ok &= Resolve(l.hAvutil, "av_frame_alloc", l.frame_alloc);
    ok &= Resolve(l.hAvutil, "av_frame_free", l.frame_free);
    ok &= Resolve(l.hAvutil, "av_frame_unref", l.frame_unref);
    ok &= Resolve(l.hAvutil, "av_frame_move_ref", l.frame_move_ref);
    ok &= Resolve(l.hAvutil, "av_image_get_buffer_size", l.image_get_buffer_size);
    ok &= Resolve(l.hAvutil, "av_image_fill_arrays", l.image_fill_arrays);
    ok &= Resolve(l.hAvutil, "av_free", l.free);
    l.avutilOk = ok;
    // The library's own messages (damaged slices and the like) are not the program's output.
    if (Resolve(l.hAvutil, "av_log_set_level", l.log_set_level))
        l.log_set_level(AV_LOG_QUIET);

    // Starts from the avutil result because the decoding adapters also need its frame functions;
    // swscale below does the same.
    ok = l.avutilOk;
    ok &= Resolve(l.hAvcodec, "avcodec_find_decoder", l.find_decoder);
    ok &= Resolve(l.hAvcodec, "avcodec_alloc_context3", l.alloc_context3);
    ok &= Resolve(l.hAvcodec, "avcodec_open2", l.open2);
    ok &= Resolve(l.hAvcodec, "avcodec_close", l.close);
    ok &= Resolve(l.hAvcodec, "avcodec_free_context", l.free_context);
    ok &= Resolve(l.hAvcodec, "avcodec_send_packet", l.send_packet);
    ok &= Resolve(l.hAvcodec, "avcodec_receive_frame", l.receive_frame);
    ok &= Resolve(l.hAvcodec, "av_packet_alloc", l.packet_alloc);
    ok &= Resolve(l.hAvcodec, "av_packet_free", l.packet_free);
    l.avcodecOk = ok;

    ok = l.avutilOk;
    ok &= Resolve(l.hSwscale, "sws_getContext", l.sws_get);
    ok &= Resolve(l.hSwscale, "sws_scale", l.sws_scale);
    ok &= Resolve(l.hSwscale, "sws_freeContext", l.sws_free);
    l.swscaleOk = ok;
}

const Library& Lib()
{
    std::call_once(g_openOnce, OpenLibraries);
    return g_lib;
}

// The old and current numbers are mapped by name and not cast, since the two enumerations need not
// agree. A format outside this list becomes AV_PIX_FMT_NONE, which the callers turn down.
// FromPixFmt is the inverse and must be extended together with it.
AVPixelFormat ToPixFmt(int nOld)
{
    switch (nOld)
    {
    case ZR_PIX_FMT_YUV420P:
        return AV_PIX_FMT_YUV420P;
    case ZR_PIX_FMT_RGB24:
        return AV_PIX_FMT_RGB24;
    case ZR_PIX_FMT_BGR24:
        return AV_PIX_FMT_BGR24;
    case ZR_PIX_FMT_YUV422P:
        return AV_PIX_FMT_YUV422P;
    case ZR_PIX_FMT_YUV444P:
        return AV_PIX_FMT_YUV444P;
    case ZR_PIX_FMT_YUVJ420P:
        return AV_PIX_FMT_YUVJ420P;
    case ZR_PIX_FMT_YUVJ422P:
        return AV_PIX_FMT_YUVJ422P;
    case ZR_PIX_FMT_YUVJ444P:
        return AV_PIX_FMT_YUVJ444P;
    default:
        return AV_PIX_FMT_NONE;
    }
}

int FromPixFmt(int nFmt)
{
    switch (nFmt)
    {
    case AV_PIX_FMT_YUV420P:
        return ZR_PIX_FMT_YUV420P;
    case AV_PIX_FMT_RGB24:
        return ZR_PIX_FMT_RGB24;
    case AV_PIX_FMT_BGR24:
        return ZR_PIX_FMT_BGR24;
    case AV_PIX_FMT_YUV422P:
        return ZR_PIX_FMT_YUV422P;
    case AV_PIX_FMT_YUV444P:
        return ZR_PIX_FMT_YUV444P;
    case AV_PIX_FMT_YUVJ420P:
        return ZR_PIX_FMT_YUVJ420P;
    case AV_PIX_FMT_YUVJ422P:
        return ZR_PIX_FMT_YUVJ422P;
    case AV_PIX_FMT_YUVJ444P:
        return ZR_PIX_FMT_YUVJ444P;
    default:
        return ZR_PIX_FMT_NONE;
    }
}

} // namespace

// Points to the library's own static description of a codec, so there is nothing to release.
struct ZrAvCodec
{
    const AVCodec* real;
};

// What the caller holds as a codec context. It owns the real context, a packet reused for each
// decode call, and the frame that pictures are received into; Ad_av_free releases them together.
// The open flag guards against opening twice and decoding before opening.
struct ZrAvCodecContext
{
    AVCodecContext* real = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* scratch = nullptr;
    bool open = false;
};

namespace
{

// The caller sees the ZrAvFrame part, while real owns the picture memory that its plane pointers
// refer to. The base must stay at the start of the object, as Ad_av_free looks up the address
// given to the caller among the addresses stored at allocation.
struct AdapterFrame : ZrAvFrame
{
    AVFrame* real;
};

// Objects the adapters made, so that av_free can tell them from the library's own blocks.
struct Objects
{
    std::mutex lock;
    std::set<void*> frames;
    std::set<void*> contexts;
};

// Built on first use, so it doesn't depend on the order in which globals are initialised.
Objects& Live()
{
    static Objects o;
    return o;
}

ZrAvCodec g_h264{nullptr};

// These set-up calls have nothing to do, as the libraries open on demand through Lib(). They exist
// so that a lookup of their names succeeds.
void Ad_avcodec_init() {}
void Ad_avcodec_register_all() {}
void Ad_av_register_all() {}

ZrAvCodec* Ad_avcodec_find_decoder(int nCodecId)
{
    const Library& l = Lib();
    if (!l.avcodecOk || nCodecId != ZR_CODEC_ID_H264)
        return nullptr;
    static std::once_flag once;
    // The result is kept for good: if the library was built without an H.264 decoder, later calls
    // give null as well.
    std::call_once(once, [&] { g_h264.real = l.find_decoder(AV_CODEC_ID_H264); });
    return g_h264.real ? &g_h264 : nullptr;
}

ZrAvCodecContext* Ad_avcodec_alloc_context()
{
    const Library& l = Lib();
    if (!l.avcodecOk)
        return nullptr;
    auto* c = new (std::nothrow) ZrAvCodecContext;
    if (!c)
        return nullptr;
    c->real = l.alloc_context3(nullptr);
    c->packet = l.packet_alloc();
    c->scratch = l.frame_alloc();
    // The three release functions accept a pointer to null, so one path cleans up whichever of the
    // allocations succeeded.
    if (!c->real || !c->packet || !c->scratch)
    {
        l.free_context(&c->real);
        l.packet_free(&c->packet);
        l.frame_free(&c->scratch);
        delete c;
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(Live().lock);
    Live().contexts.insert(c);
    return c;
}

ZrAvFrame* Ad_avcodec_alloc_frame()
{
    const Library& l = Lib();
    if (!l.avutilOk)
        return nullptr;
    auto* f = new (std::nothrow) AdapterFrame{};
    if (!f)
        return nullptr;
    f->real = l.frame_alloc();
    if (!f->real)
    {
        delete f;
        return nullptr;
    }
    // Marks the frame as holding no picture yet; ExposePicture sets the format after a successful
    // decode.
    f->format = ZR_PIX_FMT_NONE;
    std::lock_guard<std::mutex> guard(Live().lock);
    Live().frames.insert(f);
    return f;
}

int Ad_avcodec_open(ZrAvCodecContext* pContext, ZrAvCodec* pCodec)
{
    const Library& l = Lib();
    // A context that is already open is refused, so that the library isn't asked to set it up a
    // second time.
    if (!l.avcodecOk || !pContext || !pContext->real || !pCodec || !pCodec->real || pContext->open)
        return AVERROR(EINVAL);
    AVCodecContext* c = pContext->real;
    // One packet in, at most one picture out: no frame threads (which delay output) and no reordering wait.
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    // Pictures keep their coded size (1920 x 1088 for 1080 rows); the video window drops the extra rows.
    c->apply_cropping = 0;
    int ret = l.open2(c, pCodec->real, nullptr);
    // After a failed open the flag stays false and Ad_avcodec_decode_video2 turns the context
    // down.
    pContext->open = ret >= 0;
    return ret;
}

// Copies pointers, not pixels: the planes belong to f->real and stay valid until the next picture
// is decoded into this frame or the frame is freed. A format that FromPixFmt doesn't know shows as
// ZR_PIX_FMT_NONE, though the plane pointers are set.
void ExposePicture(AdapterFrame* f)
{
    AVFrame* r = f->real;
    for (int i = 0; i < 4; ++i)
    {
        f->data[i] = r->data[i];
        f->linesize[i] = r->linesize[i];
    }
    f->width = r->width;
    f->height = r->height;
    f->format = FromPixFmt(r->format);
    f->key_frame = r->key_frame;
}

// Turns the library's send and receive steps into the old single call. It returns the packet's
// size with a picture, 0 when there is none yet, and a negative code on error; *pGotPicture is 1
// in the first case alone.
int Ad_avcodec_decode_video2(ZrAvCodecContext* pContext, ZrAvFrame* pPicture, int* pGotPicture,
                             ZrAvPacket* pPacket)
{
    const Library& l = Lib();
    if (pGotPicture)
        *pGotPicture = 0;
    if (!l.avcodecOk || !pContext || !pContext->open || !pPicture || !pGotPicture || !pPacket)
        return AVERROR(EINVAL);
    // An empty packet would put the decoder into draining; the old interface gave no picture for it.
    if (!pPacket->data || pPacket->size <= 0)
        return 0;

    // Valid just for frames from Ad_avcodec_alloc_frame, as a plain ZrAvFrame has no real member
    // behind it.
    auto* frame = static_cast<AdapterFrame*>(pPicture);
    AVPacket* pkt = pContext->packet;
    pkt->data = pPacket->data;
    pkt->size = pPacket->size;
    int ret = l.send_packet(pContext->real, pkt);
    // The packet borrowed the caller's bytes for the send. Clearing it keeps the context from
    // holding a pointer the caller may free as soon as this call returns.
    pkt->data = nullptr;
    pkt->size = 0;
    if (ret < 0 && ret != AVERROR(EAGAIN))
        return ret;

    bool got = false;
    // Receives until the decoder asks for more input, which leaves it ready to take the next
    // packet.
    for (;;)
    {
        // Receiving goes through the scratch frame because avcodec_receive_frame clears its target
        // first. Aimed at the caller's frame, the last round, which ends in EAGAIN, would wipe the
        // picture just obtained.
        int r = l.receive_frame(pContext->real, pContext->scratch);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0)
            return r;
        // Several pictures from one packet: the last one is kept.
        l.frame_unref(frame->real);
        // Moving hands over the references without copying pixels and leaves scratch blank for the
        // next round. The target must be empty beforehand, or its old buffers would leak.
        l.frame_move_ref(frame->real, pContext->scratch);
        got = true;
    }
    if (!got)
        return 0;
    ExposePicture(frame);
    *pGotPicture = 1;
    return pPacket->size;
}

// The 1 is the line alignment, so rows are packed without padding. YUV420P at 1920 x 1088 takes
// 2088960 bytes of luma and twice 522240 of chroma, 3133440 in total.
int Ad_avpicture_get_size(int nPixFmt, int nWidth, int nHeight)
{
    const Library& l = Lib();
    AVPixelFormat fmt = ToPixFmt(nPixFmt);
    if (!l.avutilOk || fmt == AV_PIX_FMT_NONE || nWidth <= 0 || nHeight <= 0)
        return AVERROR(EINVAL);
    return l.image_get_buffer_size(fmt, nWidth, nHeight, 1);
}

// Allocates nothing: it points the planes into pBuffer with the same packed layout that
// Ad_avpicture_get_size measures. For YUV420P at 640 x 480 the planes start at 0, 307200 and
// 384000, with line sizes 640, 320 and 320. The buffer must outlive the picture.
int Ad_avpicture_fill(ZrAvPicture* pPicture, BYTE* pBuffer, int nPixFmt, int nWidth, int nHeight)
{
    const Library& l = Lib();
    AVPixelFormat fmt = ToPixFmt(nPixFmt);
    if (!l.avutilOk || !pPicture || fmt == AV_PIX_FMT_NONE || nWidth <= 0 || nHeight <= 0)
        return AVERROR(EINVAL);
    uint8_t* data[4] = {};
    int linesize[4] = {};
    int ret = l.image_fill_arrays(data, linesize, pBuffer, fmt, nWidth, nHeight, 1);
    for (int i = 0; i < 4; ++i)
    {
        pPicture->data[i] = data[i];
        pPicture->linesize[i] = linesize[i];
    }
    return ret;
}

// Closes the codec but keeps the wrapper and its registry entry; Ad_av_free still has to release
// them. Closing a context that isn't open does nothing and returns 0.
int Ad_avcodec_close(ZrAvCodecContext* pContext)
{
    const Library& l = Lib();
    if (!l.avcodecOk || !pContext || !pContext->real)
        return AVERROR(EINVAL);
    if (pContext->open)
        l.close(pContext->real);
    pContext->open = false;
    return 0;
}

// Releases whatever the old interface gave out by this one call, so the registry decides what p
// is. An address in neither set goes to the library's av_free and must come from its allocator.
void Ad_av_free(void* p)
{
    const Library& l = Lib();
    if (!p || !l.avutilOk)
        return;
    bool bFrame = false;
    bool bContext = false;
    {
        // The entry is removed before the memory is released. In the other order, another thread
        // could be given the same address for a new object and lose its fresh entry here.
        std::lock_guard<std::mutex> guard(Live().lock);
        bFrame = Live().frames.erase(p) != 0;
        bContext = !bFrame && Live().contexts.erase(p) != 0;
    }
    if (bFrame)
    {
        auto* f = static_cast<AdapterFrame*>(static_cast<ZrAvFrame*>(p));
        l.frame_free(&f->real);
        delete f;
    }
    else if (bContext)
    {
        auto* c = static_cast<ZrAvCodecContext*>(p);
        if (l.avcodecOk)
        {
            // This also closes a codec that is still open, so Ad_avcodec_close isn't required
            // first.
            l.free_context(&c->real);
            l.packet_free(&c->packet);
        }
        l.frame_free(&c->scratch);
        delete c;
    }
    else
    {
        l.free(p);
    }
}

// The result is the library's own context under another type, without a wrapper or registry entry.
// It must go back through Ad_sws_freeContext, not Ad_av_free.
ZrSwsContext* Ad_sws_getContext(int nSrcW, int nSrcH, int nSrcFmt, int nDstW, int nDstH, int nDstFmt,
                                int nFlags, void* /*pSrcFilter*/, void* /*pDstFilter*/, const double* pParam)
{
    const Library& l = Lib();
    AVPixelFormat src = ToPixFmt(nSrcFmt);
    AVPixelFormat dst = ToPixFmt(nDstFmt);
    if (!l.swscaleOk || src == AV_PIX_FMT_NONE || dst == AV_PIX_FMT_NONE || nSrcW <= 0 || nSrcH <= 0 ||
        nDstW <= 0 || nDstH <= 0)
        return nullptr;
    // The old interface's filter records have no counterpart; the decoders pass none.
    return reinterpret_cast<ZrSwsContext*>(
        l.sws_get(nSrcW, nSrcH, src, nDstW, nDstH, dst, nFlags, nullptr, nullptr, pParam));
}

int Ad_sws_scale(ZrSwsContext* pContext, const BYTE* const pSrc[], const int nSrcStride[], int nSrcSliceY,
                 int nSrcSliceH, BYTE* const pDst[], const int nDstStride[])
{
    const Library& l = Lib();
    if (!l.swscaleOk || !pContext || !pSrc || !nSrcStride || !pDst || !nDstStride)
        return AVERROR(EINVAL);
    // Slice position, strides and the returned row count pass through unchanged; a negative result
    // is an error.
    return l.sws_scale(reinterpret_cast<SwsContext*>(pContext), pSrc, nSrcStride, nSrcSliceY, nSrcSliceH,
                       pDst, nDstStride);
}

void Ad_sws_freeContext(ZrSwsContext* pContext)
{
    const Library& l = Lib();
    if (l.swscaleOk && pContext)
        l.sws_free(reinterpret_cast<SwsContext*>(pContext));
}

struct Export
{
    const char* module;
    const char* name;
    FARPROC fn;
};

// The signature is lost here, so whoever calls the pointer must first cast it back to the
// adapter's exact type.
template <typename T> FARPROC AsProc(T fn)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(fn));
}

// Serves both lookup by name and registration. Each name must stand under the module where old
// callers look for it, since ZrFfmpegProc matches the pair.
const Export g_exports[] = {
    {ZR_AVCODEC_MODULE, "avcodec_init", AsProc(&Ad_avcodec_init)},
    {ZR_AVCODEC_MODULE, "avcodec_register_all", AsProc(&Ad_avcodec_register_all)},
    {ZR_AVCODEC_MODULE, "avcodec_find_decoder", AsProc(&Ad_avcodec_find_decoder)},
    {ZR_AVCODEC_MODULE, "avcodec_alloc_context", AsProc(&Ad_avcodec_alloc_context)},
    {ZR_AVCODEC_MODULE, "avcodec_alloc_frame", AsProc(&Ad_avcodec_alloc_frame)},
    {ZR_AVCODEC_MODULE, "avcodec_open", AsProc(&Ad_avcodec_open)},
    {ZR_AVCODEC_MODULE, "avcodec_decode_video2", AsProc(&Ad_avcodec_decode_video2)},
    {ZR_AVCODEC_MODULE, "avpicture_get_size", AsProc(&Ad_avpicture_get_size)},
    {ZR_AVCODEC_MODULE, "avpicture_fill", AsProc(&Ad_avpicture_fill)},
    {ZR_AVCODEC_MODULE, "avcodec_close", AsProc(&Ad_avcodec_close)},
    {ZR_AVFORMAT_MODULE, "av_register_all", AsProc(&Ad_av_register_all)},
    {ZR_AVUTIL_MODULE, "av_free", AsProc(&Ad_av_free)},
    {ZR_SWSCALE_MODULE, "sws_getContext", AsProc(&Ad_sws_getContext)},
    {ZR_SWSCALE_MODULE, "sws_scale", AsProc(&Ad_sws_scale)},
    {ZR_SWSCALE_MODULE, "sws_freeContext", AsProc(&Ad_sws_freeContext)},
};

// "C:\x\AVCODEC-53.DLL" -> "avcodec-53.dll"
std::string BaseName(const char* p)
{
    // Both kinds of slash end a folder, and a bare file name passes through whole. Case is left as
    // it is, because the comparisons of module names ignore it.
    std::string s = p;
    size_t cut = s.find_last_of("/\\");
    if (cut != std::string::npos)
        s.erase(0, cut + 1);
    return s;
}

// A module is usable when the library behind it (and what its adapters need) opened.
bool ModuleAvailable(const std::string& module)
{
    const Library& l = Lib();
    // The avformat module has no library of its own here; its one export does nothing, so it
    // follows avcodec.
    if (strcasecmp(module.c_str(), ZR_AVCODEC_MODULE) == 0 ||
        strcasecmp(module.c_str(), ZR_AVFORMAT_MODULE) == 0)
        return l.avcodecOk;
    if (strcasecmp(module.c_str(), ZR_AVUTIL_MODULE) == 0)
        return l.avutilOk;
    if (strcasecmp(module.c_str(), ZR_SWSCALE_MODULE) == 0)
        return l.swscaleOk;
    return false;
}

} // namespace

// Gives null for an unknown module, an unknown function or a library that didn't open, so a caller
// can treat these like a failed GetProcAddress. The first call with both names may load the
// libraries.
FARPROC ZrFfmpegProc(LPCSTR lpModule, LPCSTR lpProcName)
{
    if (!lpModule || !lpProcName)
        return nullptr;
    std::string module = BaseName(lpModule);
    if (!ModuleAvailable(module))
        return nullptr;
    for (const Export& e : g_exports)
    {
        // Module names are compared without regard to case, as Windows file names are, but
        // function names must match exactly.
        if (strcasecmp(e.module, module.c_str()) == 0 && strcmp(e.name, lpProcName) == 0)
            return e.fn;
    }
    return nullptr;
}

// Registers the exports of the usable modules once, yet returns TRUE just when the three libraries
// are complete. If swscale is missing, the other modules are still registered and the result is
// FALSE.
BOOL ZrFfmpegRegisterModules()
{
    static std::once_flag once;
    // This flag is separate from g_openOnce, so Lib() can run its own call_once inside the lambda
    // without waiting on itself.
    std::call_once(once,
                   []
                   {
                       for (const Export& e : g_exports)
                       {
                           if (ModuleAvailable(e.module))
                               zr::RegisterBuiltinExport(e.module, e.name, e.fn);
                       }
                   });
    const Library& l = Lib();
    return l.avcodecOk && l.avutilOk && l.swscaleOk;
}
