// The video window: up to 16 channels in cells, each channel's last picture, the masks of what is streamed,
// expected and ready, and the on-screen texts the decoders hand over.
//
// Locks: one slot lock per channel (m_csSlot) is held while that channel's picture buffer, its size or its
// slot-table entry is used; it is taken before the decoder's picture lock (CDecodeThread.m_csPicture) and
// before m_csLayout and m_csDrag. The slot table changes only under all 16 slot locks, entered 0 to 15.
// The window's pixels held for a cell (LockWindowBits) come after the slot lock and before m_csLayout.
#pragma once

#include "AppMessages.h"
#include "afximagelist.h"
#include "afxwin.h"
#include "mediahost.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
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

// One event of an event list, as the event lists build it; the video window holds heap copies of the list a
// playback was started from and only frees them.
struct EventListItem
{
    DWORD m_dwChannelMask; // bit n = channel n + 1
    UINT m_nKind;          // 1, 2 or 4 for the kinds the lists show
    int m_nNumber;         // running number within its kind, -1 for other kinds
    DWORD m_dwRef1;        // the recorder's two references, as received
    DWORD m_dwRef2;
    DWORD m_tStart;
    DWORD m_tEnd;
};

// One recorded segment of the local play list. The local search frame allocates each node with new and
// hands it to the video window, which owns it from then on.
struct PlayListEntry
{
    union
    {
        BYTE m_bAudio; // 1 when the entry plays sound
        BYTE m_bValid; // the same byte, as the audio-channel choice names it
    };
    UINT m_nSegment;         // index of the segment's slot in its .idx
    char m_szVidPath[260];   // full path of the set's .vid file
    char m_szAudPath[260];   // the same path ending in "aud"
    DWORD m_tStart;          // segment start
    DWORD m_tPlay;           // time this entry plays from
    DWORD m_tEnd;            // segment end
    DWORD m_dwVidPos;        // .vid offset of the frame to play from
    DWORD m_dwAudPos;        // .aud position of that frame, 0xFFFFFFFF none
    DWORD m_dwVideoMask;     // channels with video
    DWORD m_dwAudioMask;     // channels with sound
    DWORD m_dwVidBegin;      // .vid offset of the segment's first indexed frame
    DWORD m_dwVidEnd;        // end of the segment's frames
    DWORD m_dwAudBegin;      // .aud position of the segment's first index entry
    DWORD m_dwAudEnd;        // end of the segment's sound
    BYTE m_bJoinPrev;        // the previous entry belongs to the same recording
    BYTE m_bJoinNext;        // the next entry belongs to the same recording
    UINT m_nKind;            // segment kind: 0 or an event kind 1, 2 or 4
    DWORD m_dwFrameHeader84; // microseconds of the first frame's time
    PlayListEntry* m_pPrev;  // null for the first entry
    PlayListEntry* m_pNext;  // null for the last entry
};
// The fields keep the order of the 592-byte node the format was made with; the two links are pointers and
// so take the platform's pointer size after the 584 bytes of data.
static_assert(offsetof(PlayListEntry, m_pPrev) == 584, "PlayListEntry data is 584 bytes");
static_assert(sizeof(PlayListEntry) == 584 + 2 * sizeof(void*), "PlayListEntry is data plus two links");

// The division modes of the nine split buttons (main window 320-328, split bar 400-408), in button order.
constexpr UINT SPLIT_BUTTON_MODES[9] = {0, 1, 2, 3, 5, 6, 7, 13, 14};
// The split button (0 to 8) of a division mode; -1 for the modes without one (4, 8 to 12) and any other value.
int SplitButtonOfMode(UINT nMode);

// Event copies held by the video window: as many as a list can show.
constexpr UINT MAX_EVENT_ITEMS = 100000;

// What the video window asks of its owner and of windows of other subsystems (the main window's split and
// channel buttons, the PTZ channel request, the live request, the local player and the remote playback
// speed, the split bar's Zoom button). The main window implements it (the window finds it on its owner
// object) or a test sets m_pCommands; the defaults do nothing, so the window works without an owner.
// HasWaveOut and the two speeds are asked by decoder threads while they draw, SendPtzChannelReq also by the
// receive thread (a layout change); those must only read state or send, never wait for the main thread.
class CVideoViewCommands
{
public:
    virtual ~CVideoViewCommands() = default;
    // The main window's split command for a division mode (as its split buttons choose it).
    virtual void SetDivisionMode(UINT /*nMode*/) {}
    // Shows one channel alone (the main window's single-channel choice, bFromView 1 from a double click).
    virtual void ShowSingleChannel(UINT /*nChannel*/, BYTE /*bFromView*/) {}
    // Skin states: the nine split buttons (the one at nActive 1, the others 0; -1 none) and the 16 channel
    // buttons (the channel nActive 1, the others 0; -1 none).
    virtual void SetSplitButtons(int /*nActive*/) {}
    virtual void SetChannelButtons(int /*nActive*/) {}
    // The split bar's Zoom button (when the split bar exists).
    virtual void EnableZoomButton(BOOL /*bEnable*/) {}
    // The PTZ channel request for CDvrConnection.m_nPtzChannel.
    virtual void SendPtzChannelReq() {}
    // The live request for the channels of the page; the channel choice of remote playback.
    virtual void SendLiveReq(WORD /*wChannels*/) {}
    virtual void UpdatePlayChannels() {}
    // TRUE while the PTZ panel's dome menu is in use (the video window then ignores its left button).
    virtual BOOL IsPtzDomeMenuOn() { return FALSE; }
    // TRUE when the computer has a sound output (the audio mark is shown only then).
    virtual BOOL HasWaveOut() { return FALSE; }
    // The local player's play code, -1 without a local player.
    virtual int GetLocalPlayCode() { return -1; }
    // The speed the speed mark shows: the connection's playback speed (0 paused, a backward level raised by
    // one) and the local player's shown speed.
    virtual int GetRemotePlaySpeed() { return 0; }
    virtual int GetLocalShownSpeed() { return 0; }
    // The page's channels after a double click changed the view: when they differ from the last view mask,
    // a local player in play codes 3, 4 or 11 re-reads (without remote playback), or a remote playback whose
    // last control code is 1 or 7 starts a new generation.
    virtual void NotePageChannels(WORD /*wChannels*/) {}
    // The split bar shows (1) or hides (0) itself (when the split bar exists).
    virtual void ShowSplitBar(int /*nShow*/) {}
    // Full screen on a monitor: the split bar (a child of the video window, 399 x 44, shown and placed
    // centred at the monitor's bottom) and the two zoom windows (the view at the monitor's top-right corner
    // and the frame inside it, both hidden). Null when they cannot be made; the video window owns what it
    // gets.
    virtual CWnd* CreateSplitBar(CVideoViewDlg* /*pVideo*/, const RECT& /*rcMonitor*/) { return nullptr; }
    virtual void CreateZoomWindows(CVideoViewDlg* /*pVideo*/, const RECT& /*rcMonitor*/, CWnd** /*ppView*/,
                                   CWnd** /*ppFrame*/)
    {
    }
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
    std::atomic<int> m_nWatermarkState[MAX_VIDEO_CHANNELS]; // the local player's thread writes it
    BYTE m_bDirectDraw = 0;
    std::atomic<int> m_nSpeedMark{0}; // written by the decoders as they draw
    CRITICAL_SECTION m_csLayout;
    CRITICAL_SECTION m_csDrag;
    CRITICAL_SECTION m_csSlot[MAX_VIDEO_CHANNELS];
    std::atomic<UINT> m_nChromaOrder{0};
    std::atomic<LONG> m_tFrameTime[MAX_VIDEO_CHANNELS];
    CMainDlgMedia* m_pMainDlg;
    std::atomic<BYTE> m_bSingleView{0};
    UINT m_nGap = 1;
    UINT m_nChannelCount = MAX_VIDEO_CHANNELS;
    std::atomic<UINT> m_nDivision{14};
    std::atomic<UINT> m_nPage{0};
    std::atomic<WORD> m_wPageSlots{0};
    std::atomic<WORD> m_wLiveMask{0};
    // Every channel the recorder has streamed since the live mask was last reset: the channels it offers.
    // A page request narrows the live mask to the page's channels, so the page search and the single view
    // look at this mask instead, and another page or channel can still be chosen.
    std::atomic<WORD> m_wOfferedMask{0};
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
    std::atomic<UINT> m_nOsdMode{0};
    int m_nOsdFontHeight = -17;
    char* m_pszOsdLine1[MAX_VIDEO_CHANNELS];
    char* m_pszOsdLine2[MAX_VIDEO_CHANNELS];
    UINT m_nOsdLen1[MAX_VIDEO_CHANNELS];
    UINT m_nOsdLen2[MAX_VIDEO_CHANNELS];
    COLORREF m_crOsdLine1[MAX_VIDEO_CHANNELS];
    COLORREF m_crOsdLine2[MAX_VIDEO_CHANNELS];
    char m_szTitle[MAX_VIDEO_CHANNELS][OSD_LINE_SIZE]; // each channel's title as last cut (under m_csLayout)
    BYTE m_bChannelHidden[MAX_VIDEO_CHANNELS];
    std::atomic<UINT> m_nFrameRate[MAX_VIDEO_CHANNELS];
    std::atomic<UINT> m_nFrameCount[MAX_VIDEO_CHANNELS];
    std::atomic<int> m_nWatermarkMarkX{0};
    int m_nSpeedMarkX = 117;
    BYTE m_bSpeedMarkTop = 0;
    std::atomic<int> m_nAudioMarkX{157};
    int m_nPtzMarkX = 100;
    std::atomic<BYTE> m_bAudioMarkTop{0};
    // OSD icons in mask / image pairs (bitmaps 1600-1607, 1610-1613, 1733-1736, 2291-2294, 2303-2306 of the
    // resource module, loaded by the constructor from the current resource module).
    CBitmap m_bmpSpeed[8];
    CBitmap m_bmpAudio[4];
    CBitmap m_bmpPtz[4];
    CBitmap m_bmpStep[4];
    CBitmap m_bmpWatermark[4];
    // Text across a cell whose played frame's watermark does not match (string 6062).
    CString m_strWatermarkWarning;

    // ---- local play list and event-play block -----------------------------------------------------------
    UINT m_nPlayKey = 0; // kind of a keyed local play (0 none)
    // The play list: the current entry (the first entry is found through the previous-links) and the last.
    // The head moves with the local player's thread.
    std::atomic<PlayListEntry*> m_pPlayListHead{nullptr};
    PlayListEntry* m_pPlayListTail = nullptr;
    BYTE m_bEventPlay = 0;
    UINT m_nEventKind = 0;
    int m_nEventIndex = 0;
    UINT m_nEventCount = 0;
    EventListItem** m_pEventItems = nullptr; // MAX_EVENT_ITEMS pointers, owned with what they point to
    // Frees the whole play list, from its first entry, whichever entry the head points to.
    void FreePlayList();
    // Frees the event copies and zeroes the block (flag, kind, index, count, pointers). Returns 0.
    int ClearEventPlay();

    // ---- single view, split commands, pointer and zoom ----------------------------------------------------
    CVideoViewCommands* m_pCommands = nullptr; // null: the owner's, when it implements them
    CVideoViewCommands* Commands() const;
    // What the window reads of the link through the main window; nothing is on without an owner.
    LinkViewState LinkState() const { return m_pMainDlg ? m_pMainDlg->GetLinkViewState() : LinkViewState{}; }
    UINT m_nSavedDivision = 0; // the split and page a double click returns to
    UINT m_nSavedPage = 0;
    POINT m_ptDown{};
    POINT m_ptMouse{};
    BYTE m_bDragMoved = 0;
    int m_nDragSlot = -1;
    BYTE m_bDragging = 0;
    POINT m_ptDragImage{};
    POINT m_ptHotSpot{};
    SIZE m_szDrag{};
    HCURSOR m_hCursorHand = nullptr;
    HCURSOR m_hCursorNo = nullptr;
    // The drag image (one image, under m_csDrag) and its bitmap while it is made.
    CImageList m_imgDrag;
    CBitmap m_bmpDrag;
    RECT m_rcSaved{};
    RECT m_rcFullScreen{}; // the monitor full screen is on
    RECT m_rcSplitBar{};
    MONITORINFOEXA m_monitors[4]{};
    // Full-screen companions (the owner makes them for EnterFullScreen) and the zoom view's two zoom-shown
    // flags.
    CWnd* m_pSplitBar = nullptr;
    CWnd* m_pZoomFrame = nullptr;
    CWnd* m_pZoomView = nullptr;
    std::atomic<BYTE> m_bZoomShown[2] = {0, 0}; // the zoom view's flags: [0] its thread draws, [1] shown

    // One channel alone in mode 0 on its slot's page; FALSE (nothing changed) when it does not stream.
    BOOL SetSingleChannelLayout(UINT nChannel);
    afx_msg LRESULT OnSplitCommand(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnShowSplitBar(WPARAM wParam, LPARAM lParam);
    // WM_DISPLAYCHANGE: full screen on a monitor that is gone (or has changed its geometry) ends, and the
    // window goes back to its place in the main window. Returns 0.
    afx_msg LRESULT OnDisplayChange(WPARAM wParam, LPARAM lParam);
    // TRUE while a monitor of exactly that rectangle exists.
    static BOOL IsMonitorPresent(const RECT& rcMonitor);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    // A drag whose capture is taken away ends with its image.
    afx_msg void OnCaptureChanged(CWnd* pWnd);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The cell frames of the current mode (after a drop).
    void DrawFrameRect();
    // The drag image of the picked cell (rcCell deflated by one pixel): the cell's screen content in a frame,
    // shown at the pointer (client point ptDown). FALSE when it cannot be made.
    BOOL BeginDragImage(const RECT& rcImage, POINT ptDown);
    // The drag image hidden and forgotten.
    void EndDragImage();
    BYTE IsFullScreen() const { return m_bFullScreen; }
    // Full screen on monitor 0 to 3 of m_monitors (the main window's choice); nothing when already there.
    void EnterFullScreen(UINT nMonitor);
    void LeaveFullScreen();
    void ToggleZoom();
    void SetMonitorRects(const MONITORINFOEXA monitors[4]);
    void GetMonitorRects(MONITORINFOEXA monitors[4]) const;
    void SetSplitBarRect(int nLeft, int nTop, int nRight, int nBottom);
    // The part of a W x H picture that the zoom frame covers in the zoom view; FALSE (outputs unchanged)
    // without both zoom windows.
    BOOL GetZoomSourceRect(UINT nWidth, UINT nHeight, int* px, int* py, int* pcx, int* pcy);
    // The same from the two window rectangles (screen coordinates).
    static void ZoomSourceRect(const RECT& rcView, const RECT& rcFrame, UINT nWidth, UINT nHeight, int* px,
                               int* py, int* pcx, int* pcy);
    // TRUE while the zoom view shows one channel's part (both zoom windows and the second flag).
    BOOL IsZoomShown() const;
    // The first slot on the page whose channel streams and whose cell holds the point; -1 none.
    int SlotAtPoint(POINT pt) const;
    // Cuts a title to the width the OSD leaves it in a cell (cell width - 95 pixels) in the OSD font, never
    // inside a UTF-8 character, and appends "..." when anything was cut.
    void CutTitleToWidth(char* pszTitle, size_t nSize, int nMaxWidth);

    BOOL DestroyWindow() override;

    // The window takes the place of old (the drawing mode changed): the view mode, layout, slot table,
    // masks, OSD mode and monitor table are copied, the play list and the event-play block move over, and
    // no picture is kept. Main thread, with no decoder drawing into either window.
    void TakeOverFrom(CVideoViewDlg& old);
    // ---- snapshots ----------------------------------------------------------------------------------------
    // Channels chosen for the snapshot being taken.
    BYTE m_bSnapSel[MAX_VIDEO_CHANNELS] = {};
    // The Save button's body: one snapshot job for every channel on the page that streams, after the user
    // gave a file-name prefix.
    void CaptureShownChannels();
    // m_bSnapSel: 1 for the channels of the page's slots whose channel is in the live mask and not withheld,
    // else 0.
    void MarkSnapshotChannels();
    // The channels whose live pictures the account may not see (live view draws them hidden or as lost):
    // while live view runs, those the link blocks. No picture of theirs leaves the window in any other way
    // either (a snapshot, the zoom overview, a still for a grid). A playback withholds nothing. Any thread.
    WORD GetWithheldChannels() const;
    // The user's file-name prefix (the entry dialog, string 6063); empty for names made from the time.
    CString AskSnapshotPrefix();
    // Test seam: answers the prefix question in place of the dialog.
    CString (*m_pfnSnapshotPrefix)(CVideoViewDlg* pView) = nullptr;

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
    // As SetDivision, with the page given (the first page when the mode has no such page) and without the
    // hold rule (saved layouts).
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
    // The channels the recorder offers, less the hidden ones.
    WORD GetOfferedMask() const;
    void SetViewMask(WORD wMask);
    void ClearPictureMask();
    // The channel's decoder has gone: it has no picture to draw until a new decoder stores one.
    void ClearChannelPicture(UINT nChannel);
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
    // The buffer holding the channel's picture (a picture the decoder lent is copied into it first).
    BYTE* GetFrameBuffer(UINT nChannel);
    // YUV mode, decoder thread under the channel's slot lock: the decoded w x h picture is shown from the
    // decoder's own planes (owner: the decoder), without copying it into the picture buffer, which must be
    // allocated for it (w + 32 wide). The planes stay valid until LendPicture with other planes or
    // RevokeLentPicture by the same owner.
    void LendPicture(UINT nChannel, const void* owner, const BYTE* y, const BYTE* cb, const BYTE* cr,
                     UINT yPitch, UINT cPitch, UINT w, UINT h);
    // The owner's planes are no longer valid: the picture is forgotten (its buffer is about to go too).
    void RevokeLentPicture(UINT nChannel, const void* owner);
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
    // Edits the title in its 260-byte buffer: "CH<n> " before it for a channel with the user's own name
    // (unless bNoPrefix), then cut to the cell width less 95 pixels with "..." after a cut. The caller shows
    // the buffer; the window keeps a copy in m_szTitle.
    void SetChannelTitle(UINT nChannel, int nCellWidth, char* pszTitle, BYTE bNoPrefix);
    UINT GetFrameRate(UINT nChannel);
    void CountFrame(UINT nChannel, int bField);
    void SetOsdTexts(UINT nChannel, const char* pszLine1, const char* pszLine2, UINT nLen1, UINT nLen2,
                     COLORREF cr1, COLORREF cr2);
    void SetPictureReady(UINT nChannel, int nWatermarkMarkX, BYTE bUnused);
    void SetAudioMark(UINT nChannel, int nState, int nX, BYTE bTop);

    // Draws the channel's cell from its stored picture (decoder thread, under the slot lock), by the drawing
    // mode, with the channel's stored width and height.
    void DrawChannel(UINT nChannel);
    // RGB mode: the bottom-up 24-bit picture; YUV mode: the planar picture stored 32 columns wider. Each only
    // when the channel's slot is on the page and the channel streams.
    void DrawChannelRgb(UINT nChannel, UINT nWidth, UINT nHeight);
    void DrawChannelYuv(UINT nChannel, UINT nWidth, UINT nHeight);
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

    // Both zoom windows hidden (when they exist) and the zoom marked as not shown.
    void HideZoomWindows();
    // The zoom marked as not shown, the windows out of the channels' reach (each pointer cleared under every
    // slot lock), then each destroyed and deleted.
    void FreeCompanions(std::initializer_list<CWnd**> windows);

    // All 16 slot locks, entered 0 to 15 and left in the same order: held while the cells' geometry (mode,
    // page, page slots, cell rectangles) changes, so that a decoder drawing its channel (under its slot lock)
    // draws wholly in the old cell or wholly in the new one, and the repaint after the change leaves nothing
    // of the old layout behind.
    class AllSlotsLock
    {
    public:
        explicit AllSlotsLock(CVideoViewDlg* pVideo);
        ~AllSlotsLock() { Unlock(); }
        AllSlotsLock(const AllSlotsLock&) = delete;
        AllSlotsLock& operator=(const AllSlotsLock&) = delete;
        void Unlock();

    private:
        CVideoViewDlg* m_pVideo;
    };

private:
    void UpdatePageSlotsLocked();
    // With the slot locks and m_csLayout held: the slots of the current page, and when that page shows none
    // of the channels the recorder offers, the first page within 17 steps that does (else page 0). FALSE
    // when the recorder streams nothing.
    BOOL FindStreamingPage();
    // After the page's slots changed: the zoom windows and the split bar's Zoom button by the mode, the PTZ
    // channel follows the page, and the window is repainted.
    void AfterPageChange();
    // Draws a bottom-up 24-bit picture of nWidth x nRows (already cut) into the cell with its OSD, composed
    // in the channel's cell bitmap and copied to the window in one transfer; the source rectangle (counted
    // from the picture's top-left corner, inside the picture) is stretched into the cell.
    void DrawPictureInCell(UINT nChannel, const RECT& rcCell, const BYTE* pBits, UINT nWidth, UINT nRows,
                           const RECT& rcSource);
    // The on-screen display of a w x h cell at (x, y) of the DC: ReadOsd, then PaintOsd.
    void DrawOsd(UINT nChannel, HDC hdc, int x, int y, int w, int h);
    // What a cell's on-screen display shows that comes from elsewhere (the link, the players, the text lines
    // laid out under m_csLayout), read before the cell is drawn: painting it then asks no one and takes no
    // lock but its bitmaps' (and m_csLayout where the text lines could not be cached), so that it can be
    // painted while the window's pixels are held.
    struct OsdReading
    {
        UINT nOsdMode = 2;
        UINT nViewMode = 0;
        bool bTexts = false;     // the text lines are shown (and the icons, in OSD mode 0)
        bool bTextLayer = false; // laid out in the channel's text bitmap; else drawn straight
        bool bWaveOut = false;
        int nPtzAck = 0;     // the PTZ answer for this channel in live view, 0 none
        bool bSpeed = false; // the speed mark, with its speed
        int nSpeed = 0;
    };
    OsdReading ReadOsd(UINT nChannel, int w, int h);
    void PaintOsd(UINT nChannel, HDC hdc, int x, int y, int w, int h, const OsdReading& r);
    // The two text lines: laid over the picture from the channel's cached text; drawn straight (under
    // m_csLayout) only when the cache cannot be made.
    void DrawOsdTexts(UINT nChannel, HDC hdc, int x, int y, int h, const OsdReading& r);
    void DrawOsdTextsDirect(UINT nChannel, HDC hdc, int x, int y, int h, UINT nOsdMode);
    // The cached text of a w x h cell for the channel's current lines; FALSE when it cannot be made.
    BOOL UpdateOsdTextCache(UINT nChannel, int w, int h, UINT nOsdMode);
    void DrawIcon(UINT nChannel, HDC hdc, CBitmap& bmMask, CBitmap& bmImage, int x, int y, int cx,
                  int srcX = 0);
    void DrawOsdIcons(UINT nChannel, HDC hdc, int x, int y, int h, const OsdReading& r);
    void DrawSpeedMark(UINT nChannel, HDC hdc, int x, int y, int h, int nSpeed);
    void DrawWatermarkWarning(UINT nChannel, HDC hdc, int x, int y, int w, int h);

    // What a channel's drawing keeps from picture to picture, used under the channel's slot lock: a DC of
    // the window, in the RGB mode a memory DC holding a bitmap of the cell's size (made again when the
    // cell's size changes),
    // a DC for the icons, the font of the watermark warning, and the on-screen text lines laid out once on
    // a transparent bitmap of the cell, with the rows and columns they cover, until the lines, their
    // colours, the font, the OSD mode or the cell's size change. Freed with the window's resources.
    struct OsdTextKey
    {
        std::string line1, line2;
        COLORREF cr1 = 0, cr2 = 0;
        UINT nOsdMode = 0;
        HFONT hFont = nullptr;
        int nFontHeight = 0;
        int w = 0, h = 0;
    };
    struct CellCanvas
    {
        HDC hdcWnd = nullptr;
        HDC hdcMem = nullptr;
        HBITMAP hbmCell = nullptr;
        HGDIOBJ hOldCell = nullptr;
        int cx = 0, cy = 0;
        HDC hdcIcon = nullptr;
        HFONT hFontWarning = nullptr;
        int nWarningHeight = 0;
        HDC hdcText = nullptr;
        HBITMAP hbmText = nullptr;
        HGDIOBJ hOldText = nullptr;
        DWORD* pTextBits = nullptr; // the text bitmap's rows, top-down, premultiplied B, G, R, A
        bool bTextValid = false;
        OsdTextKey key;
        std::vector<RECT> textParts; // where the text bitmap is not transparent
    };
    CellCanvas m_canvas[MAX_VIDEO_CHANNELS];
    // The channel's DC of the window, its drawing limited to the cell.
    HDC CellDc(UINT nChannel, const RECT& rcCell);
    // RGB mode: the channel's memory DC with a bitmap of the cell's size and its DC of the window; FALSE when
    // they cannot be had.
    BOOL PrepareCanvas(UINT nChannel, const RECT& rcCell);
    HDC IconDc(UINT nChannel, HDC hdcRef);
    void FreeCanvas(UINT nChannel);
    void LoadOsdIcons();
    void SendPageChannels();
    BOOL GetChannelCell(UINT nChannel, RECT* pRect);
    // The cell of a channel that can be drawn now, with a stored picture of at least nNeeded bytes.
    BOOL GetDrawTarget(UINT nChannel, UINT nWidth, UINT nHeight, size_t nNeeded, RECT* prcCell);
    void DrawSlot(const RECT& rcUpdate, UINT nSlot);
    void BlankSlot(const RECT& rcUpdate, UINT nSlot);
    // Draws a state bitmap into the cell of the channel's slot; with bLossText the video-loss text over it.
    void DrawStatePicture(UINT nChannel, HBITMAP hbm, BOOL bThroughMemory, BOOL bLossText);
    // The source columns and rows a nearest-pixel stretch of a source rectangle into a cell of cw x ch
    // takes, kept while the rectangle and the cell stay the same. Under the slot lock.
    struct CellStretch
    {
        RECT rcSource{};
        int cw = 0, ch = 0;
        std::vector<UINT> cols;
        std::vector<UINT> rows;
    };
    CellStretch m_stretch[MAX_VIDEO_CHANNELS];
    const CellStretch& StretchOf(UINT nChannel, const RECT& rcSource, int cw, int ch);
    // Writes a cell's pixels: destination row i (rows nPitch pixels apart) takes source pixels
    // (pCols[j], pRows[i]) for j < nCols.
    using CellWriter = std::function<void(DWORD* pDst, size_t nPitch, const UINT* pCols, UINT nCols,
                                          const UINT* pRows, UINT nRows)>;
    // The cell's picture stretched from the source rectangle straight into the window's pixels by write,
    // the on-screen display drawn over it before the pixels are let go, and the cell shown. Under the slot
    // lock.
    void DrawCellInPlace(UINT nChannel, const RECT& rcCell, const RECT& rcSource, const CellWriter& write);
    // YUV mode: the planes of a channel's picture (w x h as stored, with the 32 spare columns); the
    // decoder's own planes while it has lent them, else the picture buffer's.
    struct YuvPlanes
    {
        const BYTE* y = nullptr;
        const BYTE* cb = nullptr;
        const BYTE* cr = nullptr;
        UINT yPitch = 0, cPitch = 0;
    };
    YuvPlanes PlanesOf(UINT nChannel, UINT w, UINT h) const;
    // The decoder's picture in place (YUV mode): its planes stay the decoder's and are valid, under the
    // channel's slot lock, until the decoder takes them back. The picture buffer is filled from them only
    // when someone asks for it (GetFrameBuffer).
    struct LentPicture
    {
        YuvPlanes planes;
        UINT w = 0, h = 0; // decoded size
        const void* owner = nullptr;
    };
    LentPicture m_lent[MAX_VIDEO_CHANNELS];
    // The lent picture copied into the picture buffer (w + 32 pitch, spare columns zero), which then holds
    // the channel's picture again.
    void TakeBackLentPicture(UINT nChannel);
    size_t m_nFrameBufferSize[MAX_VIDEO_CHANNELS];
    BOOL m_bReleased = FALSE;
    void ReleaseResources();
};
