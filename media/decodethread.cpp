// The channel decoder's thread: codec set-up, the consumer loop, key-frame waiting, picture storing, the
// on-screen texts and the give-up rule.
#include "decodethread.h"

#include "afxffmpeg.h"
#include "textconv.h"
#include "videoviewdlg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

BEGIN_MESSAGE_MAP(CDecodeThread, CWnd)
END_MESSAGE_MAP()

namespace
{

// A queue of more entries than this (sentinels included) makes the decoder skip to the next key frame.
constexpr UINT kBacklogLimit = 100;
// The longest an idle decoder sleeps on its event before it looks again; producers and the stop set the
// event, so nothing waits for this bound.
constexpr DWORD kIdleWaitMs = 10;

template <typename T> T ProcAs(HMODULE h, const char* name)
{
    if (h == nullptr)
        return nullptr;
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

// The library functions one decoder resolves at its start; any one missing is a set-up failure. The picture
// size and fill functions are resolved with the others though the RGB store no longer needs a picture of
// its own (the scaler writes into the channel's buffer).
struct CodecFunctions
{
    PFN_avcodec_register_all register_all = nullptr;
    PFN_avcodec_find_decoder find_decoder = nullptr;
    PFN_avcodec_alloc_frame alloc_frame = nullptr;
    PFN_avcodec_alloc_context alloc_context = nullptr;
    PFN_avcodec_open open = nullptr;
    PFN_avpicture_get_size get_size = nullptr;
    PFN_avpicture_fill fill = nullptr;
    PFN_avcodec_decode_video2 decode = nullptr;
    PFN_avcodec_close close = nullptr;
    PFN_sws_getContext sws_get = nullptr;
    PFN_sws_scale sws_scale = nullptr;
    PFN_sws_freeContext sws_free = nullptr;
    PFN_av_free free = nullptr;

    bool Resolve(const CMainDlgMedia* pMain)
    {
        register_all = ProcAs<PFN_avcodec_register_all>(pMain->m_hAvcodec, "avcodec_register_all");
        find_decoder = ProcAs<PFN_avcodec_find_decoder>(pMain->m_hAvcodec, "avcodec_find_decoder");
        alloc_frame = ProcAs<PFN_avcodec_alloc_frame>(pMain->m_hAvcodec, "avcodec_alloc_frame");
        alloc_context = ProcAs<PFN_avcodec_alloc_context>(pMain->m_hAvcodec, "avcodec_alloc_context");
        open = ProcAs<PFN_avcodec_open>(pMain->m_hAvcodec, "avcodec_open");
        get_size = ProcAs<PFN_avpicture_get_size>(pMain->m_hAvcodec, "avpicture_get_size");
        fill = ProcAs<PFN_avpicture_fill>(pMain->m_hAvcodec, "avpicture_fill");
        decode = ProcAs<PFN_avcodec_decode_video2>(pMain->m_hAvcodec, "avcodec_decode_video2");
        close = ProcAs<PFN_avcodec_close>(pMain->m_hAvcodec, "avcodec_close");
        sws_get = ProcAs<PFN_sws_getContext>(pMain->m_hSwscale, "sws_getContext");
        sws_scale = ProcAs<PFN_sws_scale>(pMain->m_hSwscale, "sws_scale");
        sws_free = ProcAs<PFN_sws_freeContext>(pMain->m_hSwscale, "sws_freeContext");
        free = ProcAs<PFN_av_free>(pMain->m_hAvutil, "av_free");
        return register_all && find_decoder && alloc_frame && alloc_context && open && get_size && fill &&
               decode && close && sws_get && sws_scale && sws_free && free;
    }
};

// What the thread keeps for itself.
} // namespace

struct DecoderState
{
    CodecFunctions fn;
    bool bResolved = false;
    ZrAvCodecContext* pContext = nullptr;
    bool bOpen = false;
    // Two pictures of the library, decoded into in turn in the YUV mode: the video window shows the last
    // one from its planes, which stay put only until the next decode into the same frame, so the next
    // decode goes into the other one and a decode that gives nothing to show leaves the shown one alone.
    ZrAvFrame* pFrames[2] = {nullptr, nullptr};
    int nShown = -1; // the frame the window shows (YUV mode), -1 none
    // RGB mode: YUV 4:2:0 to BGR24 of the primed size, written straight into the channel's buffer.
    ZrSwsContext* pScaler = nullptr;
    BYTE* pStream = nullptr; // the bit-stream buffer: the frame and zero padding
    size_t nStreamSize = 0;

    bool bPrimed = false;
    bool bAnyFrame = false;
    UINT nLastWidth = 0;
    UINT nLastHeight = 0;
    LONG nLastGeneration = 0;
    bool bHaveGeneration = false;
    BYTE bYuv = 0;
    UINT nViewMode = 0;
    int nCharWidth = 0;
    int nLastCellWidth = -1;
    char szLastTitle[OSD_LINE_SIZE] = {};
    char szTitle[128] = {};
    char szRecorderName[128] = {};
    char szLocalName[OSD_LINE_SIZE] = {}; // the user's name as last shown (a copy taken under the lock)
    char szShownTitle[OSD_LINE_SIZE] = {}; // the recorder's name or the frame's title as cut to the cell

    // The item being handled: its description, the coded bytes it holds, its picture time.
    FrameInfo info{};
    size_t nFrame = 0;
    UINT nPitch = 0; // YUV buffer pitch: the picture width + 32
};

namespace
{

// The size shown in the first OSD line for a decoded size (the stored picture keeps the real one).
void ShownSize(UINT w, UINT h, UINT* pw, UINT* ph)
{
    *pw = w;
    *ph = h;
    if (w == 1920 && h == 1088)
        *ph = 1080;
    else if (w == 960 && h == 544)
        *ph = 540;
    else if (w == 480 && h == 272)
        *ph = 270;
    else if (w == 640 && h == 368)
        *ph = 360;
    else if (w == 320 && h == 192)
        *ph = 180;
    else if (w == 944 && (h == 576 || h == 480))
        *pw = 960;
}

// RGB mode: the scaler writes the B, G, R picture straight into the channel's buffer with its rows
// bottom-up, as the buffer keeps them, without a copy and a turn-over. It reads the planes from their last
// row up (negative line sizes) and writes the buffer's rows in memory order, which streams faster than
// writing rows downwards; with 4:2:0 chroma the rows keep their chroma rows that way only for an even
// height, so an odd one is written downwards instead.
void ScaleBottomUp(const DecoderState& st, const ZrAvFrame* pPic, BYTE* pBuffer, UINT w, UINT h)
{
    const int nRow = (int)w * 3;
    if (h % 2 == 0)
    {
        const BYTE* const src[4] = {pPic->data[0] + (size_t)(h - 1) * pPic->linesize[0],
                                    pPic->data[1] + (size_t)(h / 2 - 1) * pPic->linesize[1],
                                    pPic->data[2] + (size_t)(h / 2 - 1) * pPic->linesize[2], nullptr};
        const int srcStride[4] = {-pPic->linesize[0], -pPic->linesize[1], -pPic->linesize[2], 0};
        BYTE* const dst[4] = {pBuffer, nullptr, nullptr, nullptr};
        const int dstStride[4] = {nRow, 0, 0, 0};
        st.fn.sws_scale(st.pScaler, src, srcStride, 0, (int)h, dst, dstStride);
        return;
    }
    BYTE* const dst[4] = {pBuffer + (size_t)(h - 1) * (size_t)nRow, nullptr, nullptr, nullptr};
    const int dstStride[4] = {-nRow, 0, 0, 0};
    st.fn.sws_scale(st.pScaler, pPic->data, pPic->linesize, 0, (int)h, dst, dstStride);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------

CDecodeThread::CDecodeThread(CMainDlgMedia* pMain, UINT nChannel)
    : CWorkerObject(pMain), m_nChannel(nChannel < MAX_VIDEO_CHANNELS ? nChannel : 0)
{
    m_bStop = 0;
    m_bRestart = 0;
    m_nQueueCount = 0;
    m_pFrameList = NewWorkerQueue(this);
    InitializeCriticalSection(&m_csInfo);
    InitializeCriticalSection(&m_csPicture);
    m_nThreadID = 0;
    m_hEvent = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    // A decoder without a thread has given up from the start: producers queue nothing for it, so its queue
    // cannot grow with nobody to empty it.
    if (!StartWorkerThread(&DecodeThread))
        m_bRestart = 1;
}

CDecodeThread::~CDecodeThread()
{
    // An object that is deleted without DestroyWindow still frees what it owns.
    if (!m_bLocksDeleted)
        DestroyWindow();
}

BOOL CDecodeThread::DestroyWindow()
{
    if (m_bLocksDeleted)
        return FALSE;
    m_bStop = 1;
    EnterCriticalSection(&m_csQueue);
    WorkerQueueFree(m_pFrameList, &DeleteFrameItem);
    LeaveCriticalSection(&m_csQueue);
    CloseWorkerHandles();
    DeleteCriticalSection(&m_csQueue);
    DeleteCriticalSection(&m_csInfo);
    DeleteCriticalSection(&m_csPicture);
    m_bLocksDeleted = TRUE;
    return CWnd::DestroyWindow();
}

int CDecodeThread::GetQueueEntryCount()
{
    if (m_bLocksDeleted)
        return 0;
    EnterCriticalSection(&m_csQueue);
    int n = m_pFrameList ? m_pFrameList->GetCount() : 0;
    LeaveCriticalSection(&m_csQueue);
    return n;
}

unsigned DecodeThread(void* pArg)
{
    return static_cast<CDecodeThread*>(pArg)->DecodeLoop();
}

// ---- the loop and its steps ------------------------------------------------------------------------------

void CDecodeThread::FrameItemDeleter::operator()(FrameItem* pItem) const
{
    zr::CsLock lock(&pOwner->m_csQueue);
    DeleteFrameItem(pItem);
}

UINT CDecodeThread::DecodeLoop()
{
    // The channel's decoder shows in the system's thread list as zr-decode-NN (channel 1 to 16).
    const wchar_t szName[] = {L'z', L'r', L'-', L'd', L'e', L'c', L'o', L'd', L'e', L'-',
                              wchar_t(L'0' + (m_nChannel + 1) / 10), wchar_t(L'0' + (m_nChannel + 1) % 10), 0};
    SetThreadDescription(GetCurrentThread(), szName);
    DecoderState st;
    m_pVideo = m_pMain ? m_pMain->m_pVideoWnd : nullptr;
    OpenCodec(st);
    while (m_bStop == 0)
    {
        ItemPtr pItem = TakeNextItem();
        if (!pItem)
            continue;
        try
        {
            HandleItem(st, std::move(pItem));
        }
        catch (...)
        {
            // Whatever was raised while this item was handled: the scoped locks and the item are released
            // on the way out; the loop goes on.
        }
    }
    CloseCodec(st);
    // The last access to the object: after this the owner may free it.
    m_nThreadID = 0;
    return 0;
}

// One decoder at a time resolves the library's functions and opens its codec. A decoder that cannot, or
// that has no video window, gives up quietly: producers stop queuing and the loop only discards.
void CDecodeThread::OpenCodec(DecoderState& st)
{
    bool bOk = false;
    if (m_pMain != nullptr)
    {
        zr::CsLock codec(&m_pMain->m_csCodec);
        st.bResolved = st.fn.Resolve(m_pMain);
        if (st.bResolved)
        {
            st.fn.register_all();
            ZrAvCodec* pCodec = st.fn.find_decoder(ZR_CODEC_ID_H264);
            st.pFrames[0] = pCodec ? st.fn.alloc_frame() : nullptr;
            st.pFrames[1] = st.pFrames[0] ? st.fn.alloc_frame() : nullptr;
            st.pContext = st.pFrames[1] ? st.fn.alloc_context() : nullptr;
            st.bOpen = st.pContext && st.fn.open(st.pContext, pCodec) >= 0;
            bOk = st.bOpen;
        }
    }
    if (!bOk || m_pVideo == nullptr)
    {
        m_bRestart = 1;
        return;
    }
    m_bRestart = 0;
    int nOsdSize = 0;
    m_pVideo->GetOsdFontInfo(&nOsdSize, nullptr, nullptr);
    st.nCharWidth = (int)(nOsdSize * 0.85);
    m_bSkipToKey = 1;
    st.nViewMode = m_pVideo->m_nViewMode;
    m_pVideo->m_bSingleView = 0;
    m_pVideo->m_nChromaOrder = CHROMA_ORDER_DECODER;
}

// Takes the oldest item. With none (the queue holds only its two sentinels) the event is reset in the same
// hold of the queue lock, and the thread sleeps on it until a producer queues a frame or a stop is asked, at
// most kIdleWaitMs; it returns null then and the loop looks at the stop flag and the queue again. A producer
// appends under the lock and sets the event after it, so a frame queued after the reset always wakes the
// thread: the bound only caps a pass, it is not a poll that frames wait for.
CDecodeThread::ItemPtr CDecodeThread::TakeNextItem()
{
    UINT nCount;
    FrameItem* pItem;
    {
        zr::CsLock queue(&m_csQueue);
        nCount = m_pFrameList ? (UINT)m_pFrameList->GetCount() : 0;
        pItem = static_cast<FrameItem*>(WorkerQueueTake(m_pFrameList));
        if (pItem == nullptr)
            ResetEvent(m_hEvent);
    }
    m_nQueueCount = nCount;
    // The stop flag is read after the reset: a stop asked before it is seen here, one asked after it sets the
    // event again.
    if (pItem == nullptr && m_bStop == 0)
        WaitForSingleObject(m_hEvent, kIdleWaitMs);
    return ItemPtr(pItem, FrameItemDeleter{this});
}

// Prime, decode, store, compose the on-screen text, publish; each step may end the item's way early.
void CDecodeThread::HandleItem(DecoderState& st, ItemPtr pItem)
{
    if (m_bRestart)
        return; // given up: discard
    st.bAnyFrame = true;
    st.info = pItem->m_info;
    // The coded bytes the item really holds.
    st.nFrame = st.info.m_dwFrameSize < st.info.m_dwDataLen ? st.info.m_dwFrameSize : st.info.m_dwDataLen;
    ReadFrameTitle(st);
    if (m_pMain->IsLiveOn() && m_pMain->IsLiveChannelBlocked(m_nChannel))
    {
        st.bPrimed = false;
        return;
    }
    if (!st.info.m_byDecodeOnly)
        StampPictureTime(st, *pItem);
    if (!Prime(st, std::move(pItem)))
        return;
    if (!WantsDecoding(st.info) || !DecodeAndStore(st))
        return;
    ComposeOsd(st);
    Publish(st);
}

// The camera title that playback frames carry (UTF-16BE or text).
void CDecodeThread::ReadFrameTitle(DecoderState& st)
{
    memset(st.szTitle, 0, sizeof st.szTitle);
    if (st.nViewMode > VIEW_LIVE && st.info.m_byTitleUnicode == 1)
    {
        int n = Utf16BeLength(st.info.m_szTitle, 32);
        Utf16BeToAnsi(st.info.m_szTitle, st.szTitle, n);
        TrimDbcsTail(st.szTitle, n);
    }
    else
    {
        memcpy(st.szTitle, st.info.m_szTitle, 32);
    }
}

// The picture time: the recorder's time in live view, the playback clock's otherwise.
void CDecodeThread::StampPictureTime(const DecoderState& st, const FrameItem& item)
{
    LONG tTime = 0;
    if (st.nViewMode == VIEW_LIVE)
        tTime = (LONG)item.m_header.m_dwWord[3];
    else if (st.nViewMode == VIEW_REMOTE_PLAY || st.nViewMode == VIEW_LOCAL_PLAY)
        tTime = m_pMain->GetPlayClockTime((int)st.nViewMode);
    m_pVideo->m_tFrameTime[m_nChannel] = tTime;
}

// A new picture size or generation waits for a key frame, which sets the picture buffers up. The item's
// coded bytes are copied into the bit-stream buffer and the item is freed. FALSE: nothing to decode.
bool CDecodeThread::Prime(DecoderState& st, ItemPtr pItem)
{
    const UINT w = st.info.m_wWidth;
    const UINT h = st.info.m_wHeight;
    if (w != st.nLastWidth || h != st.nLastHeight)
    {
        st.bPrimed = false;
        st.nLastWidth = w;
        st.nLastHeight = h;
        st.nLastGeneration = st.info.m_nLiveGeneration;
        st.bHaveGeneration = true;
    }
    else if (!st.bHaveGeneration || st.info.m_nLiveGeneration != st.nLastGeneration)
    {
        st.bPrimed = false;
        st.nLastGeneration = st.info.m_nLiveGeneration;
        st.bHaveGeneration = true;
    }
    // A frame without a picture size cannot be stored anywhere.
    if (w == 0 || h == 0)
    {
        st.bPrimed = false;
        return false;
    }
    // The bit-stream buffer holds the frame and the library's zero padding; it only grows.
    if (st.nStreamSize < st.nFrame + ZR_AV_INPUT_PADDING)
    {
        free(st.pStream);
        st.nStreamSize = st.nFrame + ZR_AV_INPUT_PADDING;
        st.pStream = static_cast<BYTE*>(malloc(st.nStreamSize));
        if (st.pStream == nullptr)
        {
            st.nStreamSize = 0;
            st.bPrimed = false;
            return false;
        }
    }
    st.nPitch = w + 32;
    const bool bWasPrimed = st.bPrimed;
    if (!bWasPrimed && st.info.m_byFrameType != FRAME_TYPE_KEY)
    {
        m_bSkipToKey = 1;
        return false;
    }
    memcpy(st.pStream, pItem->GetData(), st.nFrame);
    memset(st.pStream + st.nFrame, 0, ZR_AV_INPUT_PADDING);
    pItem.reset();
    if (!bWasPrimed)
    {
        m_bSkipToKey = 0;
        st.bPrimed = true;
        SetUpPictureBuffers(st);
    }
    return true;
}

// The channel's picture buffer (and, in RGB mode, the scaler) for the primed size. The stored size is the
// buffer's from here on: a Save, the zoom or a repaint may read the buffer before this picture is published,
// and in YUV mode a decoded width there would read the planes' rows (pitch width + 32) at the wrong length.
void CDecodeThread::SetUpPictureBuffers(DecoderState& st)
{
    const UINT w = st.info.m_wWidth;
    const UINT h = st.info.m_wHeight;
    m_pVideo->GetDrawMode(&st.bYuv);
    zr::CsLock slot(&m_pVideo->m_csSlot[m_nChannel]);
    m_pVideo->m_nPicWidth[m_nChannel] = st.bYuv ? st.nPitch : w;
    m_pVideo->m_nPicHeight[m_nChannel] = h;
    if (st.bYuv)
    {
        m_pVideo->CreateChannelSurface(m_nChannel, st.nPitch, h);
    }
    else
    {
        if (st.pScaler != nullptr)
            st.fn.sws_free(st.pScaler);
        st.pScaler = st.fn.sws_get((int)w, (int)h, ZR_PIX_FMT_YUV420P, (int)w, (int)h, ZR_PIX_FMT_BGR24,
                                   ZR_SWS_BICUBIC, nullptr, nullptr, nullptr);
    }
    zr::CsLock picture(&m_csPicture);
    m_pVideo->AllocFrameBuffer(m_nChannel, st.bYuv ? st.nPitch : w, h, st.bYuv);
}

// A long backlog skips to the next key frame; frame types other than 0, 1 and 2 are never decoded.
bool CDecodeThread::WantsDecoding(const FrameInfo& info)
{
    if (m_nQueueCount > kBacklogLimit)
        m_bSkipToKey = 1;
    if (info.m_byFrameType == FRAME_TYPE_KEY)
    {
        m_bSkipToKey = 0;
        return true;
    }
    if (info.m_byFrameType == 1 || info.m_byFrameType == 2)
        return m_bSkipToKey == 0;
    return false;
}

// Decodes the bit-stream buffer and stores the picture in the channel's buffer, under the slot lock and then
// the picture lock. A library error gives the decoder up (the main window replaces it); no picture unprimes
// it. FALSE when nothing was stored.
bool CDecodeThread::DecodeAndStore(DecoderState& st)
{
    const UINT w = st.info.m_wWidth;
    const UINT h = st.info.m_wHeight;
    zr::CsLock slot(&m_pVideo->m_csSlot[m_nChannel]);
    zr::CsLock picture(&m_csPicture);
    // The frame the window does not show is decoded into.
    const int nNext = st.nShown == 0 ? 1 : 0;
    ZrAvFrame* const pPic = st.pFrames[nNext];
    ZrAvPacket pkt{};
    pkt.data = st.pStream;
    pkt.size = (int)st.nFrame;
    int nGot = 0;
    const int nResult = st.fn.decode(st.pContext, pPic, &nGot, &pkt);
    if (nResult < 0)
    {
        picture.Unlock();
        slot.Unlock();
        if (!m_bRestart)
        {
            m_bRestart = 1;
            m_pMain->PostMainMessage(WM_RESTART_VIDEO_THREAD, m_nChannel, 0);
        }
        return false;
    }
    if (nResult == 0)
    {
        st.bPrimed = false;
        return false;
    }
    if (st.info.m_byDecodeOnly)
        return false; // the decoder holds it as a reference; the window keeps the picture it shows
    // The picture must be the one the buffers were made for.
    const size_t nNeed = st.bYuv ? (size_t)st.nPitch * h * 3 / 2 : (size_t)w * h * 3;
    const bool bFits = m_pVideo->GetFrameBufferSize(m_nChannel) >= nNeed &&
                       (UINT)pPic->width == w && (UINT)pPic->height == h &&
                       (pPic->format == ZR_PIX_FMT_YUV420P || pPic->format == ZR_PIX_FMT_YUVJ420P) &&
                       pPic->data[0] && pPic->data[1] && pPic->data[2] && pPic->linesize[0] >= (int)w &&
                       pPic->linesize[1] >= (int)(w / 2) && pPic->linesize[2] == pPic->linesize[1];
    if (!nGot || nResult != (int)st.nFrame || !bFits)
        return false;
    if (st.bYuv)
    {
        // The window shows the picture from the library's planes, which stay put until the next decode
        // into this frame (under the same locks); the buffer copy is made only when someone reads it. A
        // deinterlaced picture is made in the buffer.
        m_pVideo->LendPicture(m_nChannel, this, pPic->data[0], pPic->data[1], pPic->data[2],
                              (UINT)pPic->linesize[0], (UINT)pPic->linesize[1], w, h);
        st.nShown = nNext;
        if (st.info.m_byInterlaced == 1)
            m_pVideo->DeinterlaceFrame(m_nChannel, st.nPitch, h, 0, 0);
        return true;
    }
    if (st.pScaler == nullptr)
        return false;
    ScaleBottomUp(st, pPic, m_pVideo->GetFrameBuffer(m_nChannel), w, h);
    if (st.info.m_byInterlaced == 1)
        m_pVideo->DeinterlaceFrame(m_nChannel, w, h, 1, 1);
    return true;
}

// The two on-screen lines (name and size; mode and frame rate), the channel's title and its audio mark.
void CDecodeThread::ComposeOsd(DecoderState& st)
{
    const UINT ch = m_nChannel;
    char szLine1[OSD_LINE_SIZE] = {};
    char szLine2[OSD_LINE_SIZE] = {};
    SIZE cell{};
    {
        // The window's thread changes the cells' layout (page and split changes) under every slot's lock.
        zr::CsLock slot(&m_pVideo->m_csSlot[ch]);
        m_pVideo->GetCellSize(&cell, ch);
    }
    const bool bCellChanged = cell.cx != st.nLastCellWidth;
    st.nLastCellWidth = cell.cx;
    const UINT nOsdMode = m_pVideo->GetOsdMode();
    UINT sw = 0, sh = 0;
    ShownSize(st.info.m_wWidth, st.info.m_wHeight, &sw, &sh);

    const char* pszName = UpdateChannelTitle(st, cell.cx, bCellChanged);
    if (nOsdMode == 0)
        snprintf(szLine1, sizeof szLine1, "%s %ux%u", pszName, sw, sh);
    else if (nOsdMode == 1)
        snprintf(szLine1, sizeof szLine1, "%s", pszName);
    const UINT nRate = m_pVideo->GetFrameRate(ch);
    if (st.nViewMode == VIEW_LIVE)
        snprintf(szLine2, sizeof szLine2, "LIVE  %02u", nRate);
    else if (st.nViewMode == VIEW_REMOTE_PLAY)
        snprintf(szLine2, sizeof szLine2, "R-PLAY  %02u", nRate);
    else if (st.nViewMode == VIEW_LOCAL_PLAY)
        snprintf(szLine2, sizeof szLine2, "L-PLAY  %02u", nRate);
    const UINT nLen1 = (UINT)strlen(szLine1);
    const UINT nLen2 = (UINT)strlen(szLine2);

    m_pVideo->CountFrame(ch, st.info.m_byInterlaced);
    m_pVideo->SetOsdTexts(ch, szLine1, szLine2, nLen1, nLen2, RGB(0, 255, 0), RGB(0, 255, 255));
    m_pVideo->SetPictureReady(ch, (int)nLen2 * st.nCharWidth + 80, 0);
    UpdateAudioMark(st, (int)nLen2 * st.nCharWidth + 45);
}

// The name the first line shows: the user's own camera name where it applies, else the recorder's (live)
// or the frame's title (playback). The video window's title follows when the name or the cell changed.
const char* CDecodeThread::UpdateChannelTitle(DecoderState& st, LONG nCellWidth, bool bCellChanged)
{
    const UINT ch = m_nChannel;
    const bool bNameKind =
        ((st.nViewMode == VIEW_LIVE || st.nViewMode == VIEW_REMOTE_PLAY) && !m_pMain->IsUnicodeNames()) ||
        (st.nViewMode == VIEW_LOCAL_PLAY && st.info.m_byTitleUnicode == 0);
    if (bNameKind && UpdateLocalTitle(st, nCellWidth, bCellChanged))
        return st.szLocalName;
    const char* pszName = st.szTitle;
    if (st.nViewMode == VIEW_LIVE)
    {
        char szName[128] = {};
        m_pMain->GetRecorderCameraName(ch, szName, sizeof szName);
        memcpy(st.szRecorderName, szName, sizeof szName);
        pszName = st.szRecorderName;
    }
    if (strncmp(pszName, st.szLastTitle, OSD_LINE_SIZE) != 0 || bCellChanged)
    {
        strncpy(st.szLastTitle, pszName, OSD_LINE_SIZE - 1);
        // The window cuts the title to the cell in place; the first line shows it so cut until the name or
        // the cell changes.
        CopyTextField(st.szShownTitle, sizeof st.szShownTitle, pszName);
        m_pVideo->SetChannelTitle(ch, nCellWidth, st.szShownTitle, 1);
    }
    return st.szShownTitle;
}

// The user's own name of the channel, when it has one: compared with the last title, refreshed from the
// name and handed to the video window, all under the names' lock (the local setup may replace them
// meanwhile); what the first line shows is copied out. FALSE when the channel has no such name.
bool CDecodeThread::UpdateLocalTitle(DecoderState& st, LONG nCellWidth, bool bCellChanged)
{
    const UINT ch = m_nChannel;
    EnterCriticalSection(&m_pMain->m_csCameraName);
    const bool bHas = !m_pMain->m_strCameraName[ch].IsEmpty();
    if (bHas)
    {
        char* pszLocal = m_pMain->m_szCameraName[ch];
        if (strncmp(pszLocal, st.szLastTitle, OSD_LINE_SIZE) != 0 || bCellChanged)
        {
            strncpy(st.szLastTitle, pszLocal, OSD_LINE_SIZE - 1);
            memset(pszLocal, 0, 260);
            strncpy(pszLocal, (LPCTSTR)m_pMain->m_strCameraName[ch], 259);
            m_pVideo->SetChannelTitle(ch, nCellWidth, pszLocal, 0);
        }
        CopyTextField(st.szLocalName, sizeof st.szLocalName, pszLocal);
    }
    LeaveCriticalSection(&m_pMain->m_csCameraName);
    return bHas;
}

// The audio mark: off without sound, else the channel's state (heard or with sound) by view mode.
void CDecodeThread::UpdateAudioMark(const DecoderState& st, int x)
{
    const UINT ch = m_nChannel;
    auto markByState = [&](int nMode)
    {
        const int nState = m_pMain->GetChannelAudioState(nMode, (int)ch);
        if (nState == 2)
            m_pVideo->SetAudioMark(ch, 0, x, 0);
        else if (nState == 1)
            m_pVideo->SetAudioMark(ch, 1, x, 0);
    };
    if (st.nViewMode == VIEW_LIVE)
    {
        if (!m_pMain->HasConnection())
            return;
        if (m_pMain->GetAudioChannels() == 0)
            m_pVideo->SetAudioMark(ch, -1, 0, 0);
        else
            markByState(1);
    }
    else if (st.nViewMode == VIEW_REMOTE_PLAY)
    {
        if (!m_pMain->HasConnection())
            return;
        if (m_pMain->GetAudioChannels() != 0 && m_pMain->IsNormalForwardPlay(VIEW_REMOTE_PLAY))
            markByState(2);
        else
            m_pVideo->SetAudioMark(ch, -1, 0, 0);
    }
    else if (st.nViewMode == VIEW_LOCAL_PLAY)
    {
        if (!m_pMain->HasLocalPlayer())
            return;
        if (m_pMain->IsNormalForwardPlay(VIEW_LOCAL_PLAY))
            markByState(3);
        else
            m_pVideo->SetAudioMark(ch, -1, 0, 0);
    }
    else
    {
        m_pVideo->SetAudioMark(ch, -1, 0, 0);
    }
}

// The stored picture counts and is drawn, unless a video-loss notice came while it was decoded: the notice
// marks the channel before it draws the loss picture under this slot lock, so asking again here keeps a late
// picture from covering that picture (and freezing the cell).
void CDecodeThread::Publish(const DecoderState& st)
{
    const UINT ch = m_nChannel;
    bool bShown = false;
    {
        zr::CsLock slot(&m_pVideo->m_csSlot[ch]);
        m_pVideo->m_nPicWidth[ch] = st.bYuv ? st.nPitch : st.info.m_wWidth;
        m_pVideo->m_nPicHeight[ch] = st.info.m_wHeight;
        if (!(m_pMain->IsLiveOn() && m_pMain->IsLiveChannelBlocked(ch)))
        {
            m_pVideo->MarkChannelPicture(ch);
            m_pVideo->DrawChannel(ch);
            bShown = true;
        }
    }
    if (CPictureObserver* pObserver = m_pMain->m_pPictureObserver.load(); bShown && pObserver != nullptr)
        pObserver->OnPictureDrawn(ch, st.info);
}

// The codec closed under the codec lock, the library's objects freed, the channel's buffer given back.
void CDecodeThread::CloseCodec(DecoderState& st)
{
    if (st.bAnyFrame && m_pVideo != nullptr)
    {
        // The picture goes with the frame: the window must not read its planes any more.
        zr::CsLock slot(&m_pVideo->m_csSlot[m_nChannel]);
        m_pVideo->RevokeLentPicture(m_nChannel, this);
    }
    for (ZrAvFrame* pFrame : st.pFrames)
        if (pFrame != nullptr)
            st.fn.free(pFrame);
    if (st.pContext != nullptr)
    {
        {
            zr::CsLock codec(&m_pMain->m_csCodec);
            st.fn.close(st.pContext);
        }
        st.fn.free(st.pContext);
    }
    if (st.pScaler != nullptr)
        st.fn.sws_free(st.pScaler);
    if (st.bAnyFrame && m_pVideo != nullptr)
    {
        m_pVideo->m_nAudioMark[m_nChannel] = -1;
        zr::CsLock slot(&m_pVideo->m_csSlot[m_nChannel]);
        zr::CsLock picture(&m_csPicture);
        m_pVideo->FreeFrameBuffer(m_nChannel);
    }
    free(st.pStream);
}
