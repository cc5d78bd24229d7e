// The H.264 decoding library, opened at run time, in the call shape the decoders speak.
//
// The program loads the library's modules by the names "avcodec-53.dll", "avformat-53.dll",
// "avutil-51.dll" and "swscale-2.dll" and resolves its functions by name (GetProcAddress). Behind those
// names stand FFmpeg's libavcodec.so.59, libavutil.so.57 and libswscale.so.6, opened with dlopen, and our
// adapter functions, which keep the old interface's call shape over the current one:
//   - avcodec_decode_video2 takes one packet and gives at most one picture: it returns a negative value
//     when the library reports an error (never for "needs more input"), 0 when the packet gave no picture,
//     and the packet's size when it gave one;
//   - the decoder is opened with one thread, low delay and no cropping (a 1080-row stream decodes to its
//     coded 1088 rows);
//   - the picture planes stay the library's: a frame's data and linesize describe them until the next
//     decode into that frame (linesize is the library's, not the picture's width).
// The input of a decode carries ZR_AV_INPUT_PADDING zero bytes behind the packet's data.
// A library that does not open leaves its module unloadable (LoadLibrary gives NULL), so the program runs
// without decoding.
#pragma once

#include "wintypes.h"

// Numbers of the old interface that the decoder passes.
#define ZR_CODEC_ID_H264 28
#define ZR_PIX_FMT_NONE (-1)
#define ZR_PIX_FMT_YUV420P 0
#define ZR_PIX_FMT_RGB24 2
#define ZR_PIX_FMT_BGR24 3
#define ZR_PIX_FMT_YUV422P 4
#define ZR_PIX_FMT_YUV444P 5
#define ZR_PIX_FMT_YUVJ420P 12
#define ZR_PIX_FMT_YUVJ422P 13
#define ZR_PIX_FMT_YUVJ444P 14
#define ZR_SWS_BICUBIC 4
// Zero bytes the decoder's input must carry behind the packet.
#define ZR_AV_INPUT_PADDING 64

// Program names of the library's modules.
#define ZR_AVCODEC_MODULE "avcodec-53.dll"
#define ZR_AVFORMAT_MODULE "avformat-53.dll"
#define ZR_AVUTIL_MODULE "avutil-51.dll"
#define ZR_SWSCALE_MODULE "swscale-2.dll"

struct ZrAvCodec;        // a decoder of the library
struct ZrAvCodecContext; // a decoding context
struct ZrSwsContext;     // a scaler / colour converter

// Four planes and their line sizes in bytes (avpicture_fill fills one from a buffer).
struct ZrAvPicture
{
    BYTE* data[4];
    int linesize[4];
};

// A picture of the library: after a decode, data/linesize name the decoded planes, width and height the
// decoded (uncropped) size, format an old-interface pixel format (ZR_PIX_FMT_NONE for one it has no
// number for), key_frame 1 for a key picture.
struct ZrAvFrame : ZrAvPicture
{
    int width;
    int height;
    int format;
    int key_frame;
};

// One packet of coded data; fields other than data and size are not read.
struct ZrAvPacket
{
    LONGLONG pts;
    LONGLONG dts;
    BYTE* data;
    int size;
    int stream_index;
    int flags;
    int duration;
    LONGLONG pos;
};

// The functions resolved by name, in the old call shape.
typedef void (*PFN_avcodec_init)();
typedef void (*PFN_avcodec_register_all)();
typedef void (*PFN_av_register_all)();
typedef ZrAvCodec* (*PFN_avcodec_find_decoder)(int nCodecId);
typedef ZrAvCodecContext* (*PFN_avcodec_alloc_context)();
typedef ZrAvFrame* (*PFN_avcodec_alloc_frame)();
typedef int (*PFN_avcodec_open)(ZrAvCodecContext* pContext, ZrAvCodec* pCodec);
typedef int (*PFN_avcodec_decode_video2)(ZrAvCodecContext* pContext, ZrAvFrame* pPicture, int* pGotPicture,
                                         ZrAvPacket* pPacket);
typedef int (*PFN_avpicture_get_size)(int nPixFmt, int nWidth, int nHeight);
typedef int (*PFN_avpicture_fill)(ZrAvPicture* pPicture, BYTE* pBuffer, int nPixFmt, int nWidth, int nHeight);
typedef int (*PFN_avcodec_close)(ZrAvCodecContext* pContext);
typedef void (*PFN_av_free)(void* p);
typedef ZrSwsContext* (*PFN_sws_getContext)(int nSrcW, int nSrcH, int nSrcFmt, int nDstW, int nDstH,
                                            int nDstFmt, int nFlags, void* pSrcFilter, void* pDstFilter,
                                            const double* pParam);
typedef int (*PFN_sws_scale)(ZrSwsContext* pContext, const BYTE* const pSrc[], const int nSrcStride[],
                             int nSrcSliceY, int nSrcSliceH, BYTE* const pDst[], const int nDstStride[]);
typedef void (*PFN_sws_freeContext)(ZrSwsContext* pContext);

// Opens the libraries (once) and makes the modules above loadable for those whose library opened. TRUE
// when all three libraries opened. Safe to call again and from any thread; whoever loads the modules calls
// it first.
BOOL ZrFfmpegRegisterModules();

// The adapter function of that name in that module (program name, any case, any folder), or null when the
// module's library did not open or the module has no such function. GetProcAddress gives the same.
FARPROC ZrFfmpegProc(LPCSTR lpModule, LPCSTR lpProcName);
