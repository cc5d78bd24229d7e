// The video window: up to 16 channels in cells, each channel's last picture, the masks of what is streamed,
// expected and ready, and the on-screen texts the decoders hand over.
//
// Locks: one slot lock per channel (m_csSlot) is held while that channel's picture buffer, its size or its
// slot-table entry is used; it is taken before the decoder's picture lock (CDecodeThread.m_csPicture) and
// before m_csLayout and m_csDrag. The slot table changes only under all 16 slot locks, entered 0 to 15.
#pragma once

#include "AppMessages.h"
#include "afxwin.h"
#include "mediahost.h"

#include <atomic>
#include <vector>

#define IDD_VIDEO_VIEW 104
// TIMER_FRAME_RATE (AppMessages.h): every 2 seconds the frames counted per channel become its frame rate.
constexpr UINT FRAME_RATE_PERIOD_MS = 2000;

// Picture-format code for the snapshot jobs: planes in the decoder's order (Y, Cb, Cr).
constexpr UINT CHROMA_ORDER_DECODER = 10;
constexpr int OSD_LINE_SIZE = 260;
constexpr int VIDEO_DIVISION_MODES = 15;

// View modes (m_nViewMode).
enum
{
    VIEW_IDLE = 0,
    VIEW_LIVE = 1,
    VIEW_REMOTE_PLAY = 2,
    VIEW_LOCAL_PLAY = 3,
};

class CVideoViewDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    explicit CVideoViewDlg(CMainDlgMedia* pMainDlg);
    ~CVideoViewDlg() override;

    // ---- modes, pages, slots and masks ------------------------------------------------------------------
    UINT m_nPageCount[VIDEO_DIVISION_MODES];
    std::atomic<UINT> m_nViewMode{VIEW_IDLE};
    UINT m_nPicWidth[MAX_VIDEO_CHANNELS]; // YUV mode: the stored pitch (decoded width + 32)
    UINT m_nPicHeight[MAX_VIDEO_CHANNELS];
    std::atomic<int> m_nAudioMark[MAX_VIDEO_CHANNELS];
    int m_nWatermarkState[MAX_VIDEO_CHANNELS];
    BYTE m_bDirectDraw = 0;
    int m_nSpeedMark = 0;
    CRITICAL_SECTION m_csLayout;
    CRITICAL_SECTION m_csDrag;
    CRITICAL_SECTION m_csSlot[MAX_VIDEO_CHANNELS];
    std::atomic<UINT> m_nChromaOrder{0};
    std::atomic<LONG> m_tFrameTime[MAX_VIDEO_CHANNELS];
    CMainDlgMedia* m_pMainDlg;
    std::atomic<BYTE> m_bSingleView{0};
    UINT m_nGap = 1;
    UINT m_nChannelCount = MAX_VIDEO_CHANNELS;
    UINT m_nDivision = 14;
    UINT m_nPage = 0;
    WORD m_wPageSlots = 0;
    std::atomic<WORD> m_wLiveMask{0};
    std::atomic<WORD> m_wViewMask{0};
    std::atomic<WORD> m_wPictureMask{0};
    UINT m_nSlotChannel[MAX_VIDEO_CHANNELS];
    BYTE m_bFullScreen = 0;
    BYTE m_bHoldPage = 1;
    RECT m_rcCell[VIDEO_DIVISION_MODES][MAX_VIDEO_CHANNELS];
    RECT m_rcVideo;
    COLORREF m_crBack = RGB(150, 150, 150);

    // ---- pictures and drawing mode ----------------------------------------------------------------------
    BYTE* m_pFrameBuffer[MAX_VIDEO_CHANNELS];
    std::atomic<BYTE> m_bYuvMode{0};
    UINT m_nDrawKind = 256;

    // ---- on-screen display ------------------------------------------------------------------------------
    UINT m_nOsdMode = 0;
    int m_nOsdFontHeight = -17;
    char* m_pszOsdLine1[MAX_VIDEO_CHANNELS];
    char* m_pszOsdLine2[MAX_VIDEO_CHANNELS];
    UINT m_nOsdLen1[MAX_VIDEO_CHANNELS];
    UINT m_nOsdLen2[MAX_VIDEO_CHANNELS];
    COLORREF m_crOsdLine1[MAX_VIDEO_CHANNELS];
    COLORREF m_crOsdLine2[MAX_VIDEO_CHANNELS];
    char m_szTitle[MAX_VIDEO_CHANNELS][OSD_LINE_SIZE];
    BYTE m_bChannelHidden[MAX_VIDEO_CHANNELS];
    std::atomic<UINT> m_nFrameRate[MAX_VIDEO_CHANNELS];
    std::atomic<UINT> m_nFrameCount[MAX_VIDEO_CHANNELS];
    int m_nWatermarkMarkX = 0;
    int m_nAudioMarkX = 0;
    BYTE m_bAudioMarkTop = 0;

    BOOL DestroyWindow() override;

    // Set-up after Create: the frame-rate timer, the drawing surfaces (ours are always there) and the
    // channel count.
    void InitDisplay(int nChannelCount);
    // The OSD font: height -(size x 1.33 + 0.5), the weight and the face.
    void SetOsdFont(int nSize, int nWeight, const char* pszFace);
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    HBRUSH m_hbrBack = nullptr; // the background brush of m_crBack
    // Frame rate of every channel from the frames counted since the last call (the 2-second timer).
    void UpdateFrameRates();

    // ---- layout: modes, pages and slots -------------------------------------------------------------------
    void SetChannelCount(int nCount);
    // Moves the window (when it exists) and computes every cell rectangle of every mode.
    void SetLayout(int nLeft, int nTop, int nRight, int nBottom, UINT nGap, COLORREF crBack);
    void GetDivision(UINT* pnMode, WORD* pwPageSlots);
    BOOL SetDivision(UINT nMode);
    BOOL SetDivisionPage(UINT nMode, UINT nPage);
    UINT GetPage() const { return m_nPage; }
    UINT GetSlotChannel(UINT nSlot) const { return nSlot < MAX_VIDEO_CHANNELS ? m_nSlotChannel[nSlot] : 0; }
    int FindChannelSlot(UINT nChannel) const;
    void SetSlotChannels(const UINT nSlotChannel[MAX_VIDEO_CHANNELS]);
    void ResetSlotOrder();
    void SetHoldPage(BYTE bHold) { m_bHoldPage = bHold; }
    WORD GetChannelsOnPage();
    BOOL IsChannelOnPage(UINT nChannel, UINT nMask);
    void UpdatePageSlots();
    void SetOsdMode(UINT nMode) { m_nOsdMode = nMode; }
    // Windows per page of each division mode.
    static UINT WindowsOfMode(UINT nMode);

    // ---- masks ------------------------------------------------------------------------------------------
    // The streamed and expected channels; with bResetSlots and an empty mask the slot table becomes 0..15.
    // TRUE when the streamed mask changed.
    BOOL SetLiveMask(WORD wMask, BYTE bResetSlots = 0);
    void GetLiveMask(WORD* pwMask) const;
    BOOL IsChannelHidden(UINT nChannel) const
    {
        return nChannel < MAX_VIDEO_CHANNELS && m_bChannelHidden[nChannel];
    }
    void SetViewMask(WORD wMask);
    void ClearPictureMask();
    // The decoder stored a picture: the channel is streamed, expected and has a picture to draw.
    void MarkChannelPicture(UINT nChannel);
    void SetChannelHidden(UINT nChannel, BYTE bHidden);

    // ---- drawing mode and picture buffers (decoder thread, under the channel's slot lock) ----------------
    // Without DirectDraw (our surface layer stands for it and is always there) the mode becomes RGB and the
    // result is FALSE.
    BOOL SetDrawMode(BYTE bYuv);
    void GetDrawMode(BYTE* pbYuv) const;
    // Frees the channel's buffer and allocates a zero-filled one of width x height x 3 bytes, or
    // (width x height x 3) / 2 when bYuv is 1. FALSE when the size is out of range or memory runs out.
    BOOL AllocFrameBuffer(UINT nChannel, UINT nWidth, UINT nHeight, BYTE bYuv);
    void FreeFrameBuffer(UINT nChannel);
    BYTE* GetFrameBuffer(UINT nChannel);
    // Bytes of the channel's buffer (0 without one).
    size_t GetFrameBufferSize(UINT nChannel) const;
    // RGB mode: reverses the order of the rows (width x 3 bytes each).
    BOOL FlipFrameBuffer(UINT nChannel, UINT nWidth, UINT nHeight);
    // Interlaced pictures: RGB (bRgb 1, bBlend 1) averages each odd row from its neighbours; YUV (0, 0)
    // copies each even row over the odd row below it in all three planes.
    void DeinterlaceFrame(UINT nChannel, UINT nWidth, UINT nHeight, BYTE bRgb, BYTE bBlend);
    // YUV mode: the channel's surface of the stored size (made again when the size changes).
    BOOL CreateChannelSurface(UINT nChannel, UINT nWidth, UINT nHeight);

    // ---- cells and on-screen display --------------------------------------------------------------------
    void GetCellSize(SIZE* pSize, UINT nChannel);
    UINT GetOsdMode() const { return m_nOsdMode; }
    void GetOsdFontInfo(int* pnSize, int* pnWeight, char* pszFace);
    void SetChannelTitle(UINT nChannel, int nCellWidth, char* pszTitle, BYTE bNoPrefix);
    UINT GetFrameRate(UINT nChannel);
    void CountFrame(UINT nChannel, int bField);
    void SetOsdTexts(UINT nChannel, const char* pszLine1, const char* pszLine2, UINT nLen1, UINT nLen2,
                     COLORREF cr1, COLORREF cr2);
    void SetPictureReady(UINT nChannel, int nWatermarkMarkX, BYTE bUnused);
    void SetAudioMark(UINT nChannel, int nState, int nX, BYTE bTop);

    // Draws the channel's cell from its stored picture (decoder thread, under the slot lock).
    void DrawChannel(UINT nChannel);
    // Rows at the bottom of a stored picture that are never shown (coded heights padded to 16).
    static UINT DroppedRows(UINT nWidth, UINT nHeight, BOOL bYuv);
    HDRAWDIB m_hDrawDib[MAX_VIDEO_CHANNELS];
    HFONT m_hFontOsd = nullptr;

    // The pictures of a cell without a picture: no video ("ComMark.bmp"), video loss and hidden channel
    // ("VdoLoss.bmp"), from the program's folder; a missing file leaves that state undrawn.
    HBITMAP m_hbmNoVideo = nullptr;
    HBITMAP m_hbmVideoLoss = nullptr;
    HBITMAP m_hbmHidden = nullptr;
    void DrawNoVideo(UINT nChannel);
    void DrawVideoLoss(UINT nChannel);
    void DrawHiddenChannel(UINT nChannel);
    // The no-video picture in every slot of the current page whose channel is not in the mask.
    void BlankChannelsNotIn(WORD wMask);
    // Every cell of the current page that meets the rectangle (WM_PAINT).
    void PaintSlots(const RECT& rcUpdate);

private:
    void UpdatePageSlotsLocked();
    // Draws a bottom-up 24-bit picture of nWidth x nRows (already cut) into the cell with its OSD.
    void DrawPictureInCell(UINT nChannel, HDC hdcTarget, const RECT& rcCell, const BYTE* pBits, UINT nWidth,
                           UINT nRows);
    void DrawOsd(UINT nChannel, HDC hdc, int x, int y, int h);
    BOOL GetChannelCell(UINT nChannel, RECT* pRect);
    void DrawSlot(const RECT& rcUpdate, UINT nSlot);
    void BlankSlot(const RECT& rcUpdate, UINT nSlot);
    // Draws a state bitmap into the cell of the channel's slot; with bLossText the video-loss text over it.
    void DrawStatePicture(UINT nChannel, HBITMAP hbm, BOOL bThroughMemory, BOOL bLossText);
    std::vector<BYTE> m_convert[MAX_VIDEO_CHANNELS]; // YUV pictures converted for drawing
    size_t m_nFrameBufferSize[MAX_VIDEO_CHANNELS];
    BOOL m_bReleased = FALSE;
    void ReleaseResources();
};
