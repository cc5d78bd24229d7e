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

template <typename T> T ProcAs(HMODULE h, const char* name)
{
    if (h == nullptr)
        return nullptr;
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(h, name)));
}

// The library functions one decoder resolves at its start.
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
struct DecoderState
{
    CodecFunctions fn;
    bool bResolved = false;
    ZrAvCodecContext* pContext = nullptr;
    bool bOpen = false;
    ZrAvFrame* pPicture = nullptr; // the decoded picture
    ZrAvFrame* pBgr = nullptr;     // the BGR24 picture over pBgrBuffer
    ZrSwsContext* pScaler = nullptr;
    BYTE* pBgrBuffer = nullptr;
    size_t nBgrSize = 0;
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

    // Locks held at this moment, released if anything is raised while one item is handled.
    CRITICAL_SECTION* pHeldSlot = nullptr;
    CRITICAL_SECTION* pHeldPicture = nullptr;
    CRITICAL_SECTION* pHeldQueue = nullptr;
};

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

// Copies the decoded planes row by row into the buffer layout the video window reads: luma rows of pitch
// width + 32, then Cb and Cr rows of half that, each plane top-down; the 32 (16) columns past the picture
// are zero.
void CopyYuvPlanes(const ZrAvFrame* pFrame, BYTE* pDst, UINT w, UINT h)
{
    const UINT pitch = w + 32;
    for (UINT r = 0; r < h; ++r)
    {
        BYTE* d = pDst + (size_t)r * pitch;
        memcpy(d, pFrame->data[0] + (size_t)r * pFrame->linesize[0], w);
        memset(d + w, 0, 32);
    }
    BYTE* pPlane = pDst + (size_t)pitch * h;
    for (int k = 1; k <= 2; ++k)
    {
        for (UINT r = 0; r < h / 2; ++r)
        {
            BYTE* d = pPlane + (size_t)r * (pitch / 2);
            memcpy(d, pFrame->data[k] + (size_t)r * pFrame->linesize[k], w / 2);
            memset(d + w / 2, 0, 16);
        }
        pPlane += (size_t)(pitch / 2) * (h / 2);
    }
}

void Leave(CRITICAL_SECTION*& pHeld)
{
    if (pHeld != nullptr)
    {
        LeaveCriticalSection(pHeld);
        pHeld = nullptr;
    }
}

void Enter(CRITICAL_SECTION* pcs, CRITICAL_SECTION*& pHeld)
{
    EnterCriticalSection(pcs);
    pHeld = pcs;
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
    StartWorkerThread(&DecodeThread);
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

UINT CDecodeThread::DecodeLoop()
{
    DecoderState st;
    CMainDlgMedia* pMain = m_pMain;
    const UINT ch = m_nChannel;
    CVideoViewDlg* pVideo = pMain ? pMain->m_pVideoWnd : nullptr;

    // ---- set-up, one decoder at a time ----
    bool bOk = false;
    if (pMain != nullptr)
    {
        EnterCriticalSection(&pMain->m_csCodec);
        st.bResolved = st.fn.Resolve(pMain);
        if (st.bResolved)
        {
            st.fn.register_all();
            ZrAvCodec* pCodec = st.fn.find_decoder(ZR_CODEC_ID_H264);
            st.pPicture = pCodec ? st.fn.alloc_frame() : nullptr;
            st.pBgr = st.pPicture ? st.fn.alloc_frame() : nullptr;
            st.pContext = st.pBgr ? st.fn.alloc_context() : nullptr;
            st.bOpen = st.pContext && st.fn.open(st.pContext, pCodec) >= 0;
            bOk = st.bOpen;
        }
        LeaveCriticalSection(&pMain->m_csCodec);
    }
    if (!bOk || pVideo == nullptr)
    {
        // Given up quietly: producers stop queuing and the loop only discards until stopped.
        m_bRestart = 1;
    }
    else
    {
        m_bRestart = 0;
        int nOsdSize = 0;
        pVideo->GetOsdFontInfo(&nOsdSize, nullptr, nullptr);
        st.nCharWidth = (int)(nOsdSize * 0.85);
        m_bSkipToKey = 1;
        st.nViewMode = pVideo->m_nViewMode;
        pVideo->m_bSingleView = 0;
        pVideo->m_nChromaOrder = CHROMA_ORDER_DECODER;
    }

    auto deleteItemLocked = [&](void* pItem)
    {
        Enter(&m_csQueue, st.pHeldQueue);
        DeleteFrameItem(pItem);
        Leave(st.pHeldQueue);
    };

    while (m_bStop == 0)
    {
        WaitForSingleObject(m_hEvent, 10);
        Enter(&m_csQueue, st.pHeldQueue);
        UINT nCount = m_pFrameList ? (UINT)m_pFrameList->GetCount() : 0;
        Leave(st.pHeldQueue);
        m_nQueueCount = nCount;
        if (nCount <= 2)
        {
            Sleep(10);
            continue;
        }
        Enter(&m_csQueue, st.pHeldQueue);
        auto* pItem = static_cast<FrameItem*>(WorkerQueueTake(m_pFrameList));
        Leave(st.pHeldQueue);
        if (pItem == nullptr)
        {
            ResetEvent(m_hEvent);
            continue;
        }

        try
        {
            // 1. Given up: discard.
            if (m_bRestart)
            {
                deleteItemLocked(pItem);
                continue;
            }
            st.bAnyFrame = true;
            const FrameInfo info = pItem->m_info;
            const UINT w = info.m_wWidth;
            const UINT h = info.m_wHeight;
            // The coded bytes the item really holds.
            const size_t nFrame =
                info.m_dwFrameSize < info.m_dwDataLen ? info.m_dwFrameSize : info.m_dwDataLen;

            // 2. Frame title (playback).
            memset(st.szTitle, 0, sizeof st.szTitle);
            if (st.nViewMode > VIEW_LIVE && info.m_byTitleUnicode == 1)
            {
                int n = Utf16BeLength(info.m_szTitle, 32);
                Utf16BeToAnsi(info.m_szTitle, st.szTitle, n);
                TrimDbcsTail(st.szTitle, n);
            }
            else
            {
                memcpy(st.szTitle, info.m_szTitle, 32);
            }

            // 3. Live channel filter.
            if (pMain->IsLiveOn() && pMain->IsLiveChannelBlocked(ch))
            {
                deleteItemLocked(pItem);
                st.bPrimed = false;
                continue;
            }

            // 4. Picture time.
            LONG tTime = 0;
            if (st.nViewMode == VIEW_LIVE)
                tTime = (LONG)pItem->m_header.m_dwWord[3];
            else if (st.nViewMode == VIEW_REMOTE_PLAY || st.nViewMode == VIEW_LOCAL_PLAY)
                tTime = pMain->GetPlayClockTime((int)st.nViewMode);
            pVideo->m_tFrameTime[ch] = tTime;

            // 5. Priming: a new picture size or generation waits for a key frame.
            if (w != st.nLastWidth || h != st.nLastHeight)
            {
                st.bPrimed = false;
                st.nLastWidth = w;
                st.nLastHeight = h;
                st.nLastGeneration = info.m_nLiveGeneration;
                st.bHaveGeneration = true;
            }
            else if (!st.bHaveGeneration || info.m_nLiveGeneration != st.nLastGeneration)
            {
                st.bPrimed = false;
                st.nLastGeneration = info.m_nLiveGeneration;
                st.bHaveGeneration = true;
            }
            // A frame without a picture size cannot be stored anywhere.
            if (w == 0 || h == 0)
            {
                deleteItemLocked(pItem);
                st.bPrimed = false;
                ResetEvent(m_hEvent);
                continue;
            }

            // 6. The bit-stream buffer holds the frame and the library's zero padding; it only grows.
            if (st.nStreamSize < nFrame + ZR_AV_INPUT_PADDING)
            {
                free(st.pStream);
                st.nStreamSize = nFrame + ZR_AV_INPUT_PADDING;
                st.pStream = static_cast<BYTE*>(malloc(st.nStreamSize));
                if (st.pStream == nullptr)
                {
                    st.nStreamSize = 0;
                    deleteItemLocked(pItem);
                    st.bPrimed = false;
                    continue;
                }
            }

            UINT nPitch = w + 32;
            if (!st.bPrimed)
            {
                // 7. Not primed: only a key frame goes on, and it sets the picture buffers up.
                if (info.m_byFrameType != FRAME_TYPE_KEY)
                {
                    deleteItemLocked(pItem);
                    m_bSkipToKey = 1;
                    ResetEvent(m_hEvent);
                    continue;
                }
                m_bSkipToKey = 0;
                pVideo->GetDrawMode(&st.bYuv);
                memcpy(st.pStream, pItem->GetData(), nFrame);
                memset(st.pStream + nFrame, 0, ZR_AV_INPUT_PADDING);
                deleteItemLocked(pItem);
                pItem = nullptr;
                st.bPrimed = true;

                Enter(&pVideo->m_csSlot[ch], st.pHeldSlot);
                pVideo->m_nPicWidth[ch] = w;
                pVideo->m_nPicHeight[ch] = h;
                if (st.bYuv)
                {
                    pVideo->CreateChannelSurface(ch, nPitch, h);
                }
                else
                {
                    int nSize = st.fn.get_size(ZR_PIX_FMT_BGR24, (int)w, (int)h);
                    free(st.pBgrBuffer);
                    st.pBgrBuffer = nSize > 0 ? static_cast<BYTE*>(malloc((size_t)nSize)) : nullptr;
                    st.nBgrSize = st.pBgrBuffer ? (size_t)nSize : 0;
                    if (st.pScaler != nullptr)
                        st.fn.sws_free(st.pScaler);
                    st.pScaler = nullptr;
                    if (st.pBgrBuffer != nullptr)
                    {
                        st.fn.fill(st.pBgr, st.pBgrBuffer, ZR_PIX_FMT_BGR24, (int)w, (int)h);
                        st.pScaler =
                            st.fn.sws_get((int)w, (int)h, ZR_PIX_FMT_YUV420P, (int)w, (int)h,
                                          ZR_PIX_FMT_BGR24, ZR_SWS_BICUBIC, nullptr, nullptr, nullptr);
                    }
                }
                Enter(&m_csPicture, st.pHeldPicture);
                pVideo->AllocFrameBuffer(ch, st.bYuv ? nPitch : w, h, st.bYuv);
                Leave(st.pHeldPicture);
                Leave(st.pHeldSlot);
            }
            else
            {
                // 8. Primed.
                memcpy(st.pStream, pItem->GetData(), nFrame);
                memset(st.pStream + nFrame, 0, ZR_AV_INPUT_PADDING);
                deleteItemLocked(pItem);
                pItem = nullptr;
            }

            // 9. Backlog and frame types.
            if (m_nQueueCount > kBacklogLimit)
                m_bSkipToKey = 1;
            bool bDecode = false;
            if (info.m_byFrameType == FRAME_TYPE_KEY)
            {
                m_bSkipToKey = 0;
                bDecode = true;
            }
            else if (info.m_byFrameType == 1 || info.m_byFrameType == 2)
            {
                bDecode = m_bSkipToKey == 0;
            }
            if (!bDecode)
            {
                ResetEvent(m_hEvent);
                continue;
            }

            // 10. Decoding, under the slot lock and then the picture lock.
            Enter(&pVideo->m_csSlot[ch], st.pHeldSlot);
            Enter(&m_csPicture, st.pHeldPicture);
            ZrAvPacket pkt{};
            pkt.data = st.pStream;
            pkt.size = (int)nFrame;
            int nGot = 0;
            int nResult = st.fn.decode(st.pContext, st.pPicture, &nGot, &pkt);
            if (nResult < 0)
            {
                Leave(st.pHeldPicture);
                Leave(st.pHeldSlot);
                if (!m_bRestart)
                {
                    m_bRestart = 1;
                    pMain->PostMainMessage(WM_RESTART_VIDEO_THREAD, ch, 0);
                }
                ResetEvent(m_hEvent);
                continue;
            }
            if (nResult == 0)
            {
                Leave(st.pHeldPicture);
                Leave(st.pHeldSlot);
                st.bPrimed = false;
                ResetEvent(m_hEvent);
                continue;
            }
            // The picture must be the one the buffers were made for.
            const ZrAvFrame* pPic = st.pPicture;
            BYTE* pBuffer = pVideo->GetFrameBuffer(ch);
            size_t nNeed = st.bYuv ? (size_t)nPitch * h * 3 / 2 : (size_t)w * h * 3;
            bool bFits = pBuffer != nullptr && pVideo->GetFrameBufferSize(ch) >= nNeed &&
                         (UINT)pPic->width == w && (UINT)pPic->height == h &&
                         (pPic->format == ZR_PIX_FMT_YUV420P || pPic->format == ZR_PIX_FMT_YUVJ420P) &&
                         pPic->data[0] && pPic->data[1] && pPic->data[2];
            if (!nGot || nResult != (int)nFrame || !bFits)
            {
                Leave(st.pHeldPicture);
                Leave(st.pHeldSlot);
                ResetEvent(m_hEvent);
                continue;
            }
            bool bStored = true;
            if (st.bYuv)
            {
                CopyYuvPlanes(pPic, pBuffer, w, h);
                if (info.m_byInterlaced == 1)
                    pVideo->DeinterlaceFrame(ch, nPitch, h, 0, 0);
            }
            else if (st.pScaler != nullptr && st.nBgrSize >= (size_t)w * h * 3)
            {
                st.fn.sws_scale(st.pScaler, pPic->data, pPic->linesize, 0, (int)h, st.pBgr->data,
                                st.pBgr->linesize);
                memcpy(pBuffer, st.pBgrBuffer, (size_t)w * h * 3);
                pVideo->FlipFrameBuffer(ch, w, h);
                if (info.m_byInterlaced == 1)
                    pVideo->DeinterlaceFrame(ch, w, h, 1, 1);
            }
            else
            {
                bStored = false;
            }
            Leave(st.pHeldPicture);
            Leave(st.pHeldSlot);
            if (!bStored)
            {
                ResetEvent(m_hEvent);
                continue;
            }

            // 11. On-screen texts, then publish and draw the cell.
            {
                char szLine1[OSD_LINE_SIZE] = {};
                char szLine2[OSD_LINE_SIZE] = {};
                SIZE cell{};
                pVideo->GetCellSize(&cell, ch);
                bool bCellChanged = cell.cx != st.nLastCellWidth;
                st.nLastCellWidth = cell.cx;
                UINT nOsdMode = pVideo->GetOsdMode();
                UINT sw = 0, sh = 0;
                ShownSize(w, h, &sw, &sh);

                const char* pszName = "";
                bool bLocal = !pMain->m_strCameraName[ch].IsEmpty() &&
                              (((st.nViewMode == VIEW_LIVE || st.nViewMode == VIEW_REMOTE_PLAY) &&
                                !pMain->IsUnicodeNames()) ||
                               (st.nViewMode == VIEW_LOCAL_PLAY && info.m_byTitleUnicode == 0));
                if (bLocal)
                {
                    char* pszLocal = pMain->m_szCameraName[ch];
                    if (strncmp(pszLocal, st.szLastTitle, OSD_LINE_SIZE) != 0 || bCellChanged)
                    {
                        strncpy(st.szLastTitle, pszLocal, OSD_LINE_SIZE - 1);
                        memset(pszLocal, 0, 260);
                        strncpy(pszLocal, (LPCTSTR)pMain->m_strCameraName[ch], 259);
                        pVideo->SetChannelTitle(ch, cell.cx, pszLocal, 0);
                    }
                    pszName = pszLocal;
                }
                else if (st.nViewMode == VIEW_LIVE)
                {
                    char szName[128] = {};
                    pMain->GetRecorderCameraName(ch, szName, sizeof szName);
                    if (strncmp(szName, st.szLastTitle, OSD_LINE_SIZE) != 0 || bCellChanged)
                    {
                        strncpy(st.szLastTitle, szName, OSD_LINE_SIZE - 1);
                        char szShown[OSD_LINE_SIZE] = {};
                        snprintf(szShown, sizeof szShown, "%.127s", szName);
                        pVideo->SetChannelTitle(ch, cell.cx, szShown, 1);
                    }
                    memcpy(st.szRecorderName, szName, sizeof szName);
                    pszName = st.szRecorderName;
                }
                else
                {
                    if (strncmp(st.szTitle, st.szLastTitle, OSD_LINE_SIZE) != 0 || bCellChanged)
                    {
                        strncpy(st.szLastTitle, st.szTitle, OSD_LINE_SIZE - 1);
                        char szShown[OSD_LINE_SIZE] = {};
                        snprintf(szShown, sizeof szShown, "%.127s", st.szTitle);
                        pVideo->SetChannelTitle(ch, cell.cx, szShown, 1);
                    }
                    pszName = st.szTitle;
                }

                if (nOsdMode == 0)
                    snprintf(szLine1, sizeof szLine1, "%s %ux%u", pszName, sw, sh);
                else if (nOsdMode == 1)
                    snprintf(szLine1, sizeof szLine1, "%s", pszName);
                UINT nRate = pVideo->GetFrameRate(ch);
                if (st.nViewMode == VIEW_LIVE)
                    snprintf(szLine2, sizeof szLine2, "LIVE  %02u", nRate);
                else if (st.nViewMode == VIEW_REMOTE_PLAY)
                    snprintf(szLine2, sizeof szLine2, "R-PLAY  %02u", nRate);
                else if (st.nViewMode == VIEW_LOCAL_PLAY)
                    snprintf(szLine2, sizeof szLine2, "L-PLAY  %02u", nRate);
                UINT nLen1 = (UINT)strlen(szLine1);
                UINT nLen2 = (UINT)strlen(szLine2);

                pVideo->CountFrame(ch, info.m_byInterlaced);
                pVideo->SetOsdTexts(ch, szLine1, szLine2, nLen1, nLen2, RGB(0, 255, 0), RGB(0, 255, 255));
                pVideo->SetPictureReady(ch, (int)nLen2 * st.nCharWidth + 80, 0);

                int x = (int)nLen2 * st.nCharWidth + 45;
                auto markByState = [&](int nMode)
                {
                    int nState = pMain->GetChannelAudioState(nMode, (int)ch);
                    if (nState == 2)
                        pVideo->SetAudioMark(ch, 0, x, 0);
                    else if (nState == 1)
                        pVideo->SetAudioMark(ch, 1, x, 0);
                };
                if (st.nViewMode == VIEW_LIVE)
                {
                    if (pMain->HasConnection())
                    {
                        if (pMain->GetAudioChannels() == 0)
                            pVideo->SetAudioMark(ch, -1, 0, 0);
                        else
                            markByState(1);
                    }
                }
                else if (st.nViewMode == VIEW_REMOTE_PLAY)
                {
                    if (pMain->HasConnection())
                    {
                        if (pMain->GetAudioChannels() != 0 && pMain->IsNormalForwardPlay(VIEW_REMOTE_PLAY))
                            markByState(2);
                        else
                            pVideo->SetAudioMark(ch, -1, 0, 0);
                    }
                }
                else if (st.nViewMode == VIEW_LOCAL_PLAY)
                {
                    if (pMain->HasLocalPlayer())
                    {
                        if (pMain->IsNormalForwardPlay(VIEW_LOCAL_PLAY))
                            markByState(3);
                        else
                            pVideo->SetAudioMark(ch, -1, 0, 0);
                    }
                }
                else
                {
                    pVideo->SetAudioMark(ch, -1, 0, 0);
                }
            }

            Enter(&pVideo->m_csSlot[ch], st.pHeldSlot);
            pVideo->m_nPicWidth[ch] = st.bYuv ? nPitch : w;
            pVideo->m_nPicHeight[ch] = h;
            // A video-loss notice may have come while this picture was decoded: the notice marks the channel
            // before it draws the loss picture under this slot lock, so asking again here keeps a late
            // picture from covering that picture (and freezing the cell).
            if (!(pMain->IsLiveOn() && pMain->IsLiveChannelBlocked(ch)))
            {
                pVideo->MarkChannelPicture(ch);
                pVideo->DrawChannel(ch);
            }
            Leave(st.pHeldSlot);
            ResetEvent(m_hEvent);
        }
        catch (...)
        {
            // Whatever was raised while this item was handled: release what is held and go on.
            Leave(st.pHeldPicture);
            Leave(st.pHeldSlot);
            Leave(st.pHeldQueue);
            if (pItem != nullptr)
                deleteItemLocked(pItem);
            ResetEvent(m_hEvent);
        }
    }

    // ---- end of the thread ----
    if (st.pPicture != nullptr)
        st.fn.free(st.pPicture);
    if (st.pBgr != nullptr)
        st.fn.free(st.pBgr);
    if (st.pContext != nullptr)
    {
        EnterCriticalSection(&pMain->m_csCodec);
        st.fn.close(st.pContext);
        LeaveCriticalSection(&pMain->m_csCodec);
        st.fn.free(st.pContext);
    }
    if (st.pScaler != nullptr)
        st.fn.sws_free(st.pScaler);
    if (st.bAnyFrame && pVideo != nullptr)
    {
        pVideo->m_nAudioMark[ch] = -1;
        EnterCriticalSection(&pVideo->m_csSlot[ch]);
        EnterCriticalSection(&m_csPicture);
        pVideo->FreeFrameBuffer(ch);
        LeaveCriticalSection(&m_csPicture);
        LeaveCriticalSection(&pVideo->m_csSlot[ch]);
    }
    free(st.pBgrBuffer);
    free(st.pStream);
    // The last access to the object: after this the owner may free it.
    m_nThreadID = 0;
    return 0;
}
