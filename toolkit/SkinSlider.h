// The skinned horizontal slider (a filled track with an optional thumb, operated by mouse only) and the
// three-frame progress bar.
//
// The slider reports to its parent with three posted messages: wParam = the slider's control id,
// lParam = the position after the event. A press beside the thumb posts WM_SLIDER_DRAG (the thumb jumps to
// the pointer) before WM_SLIDER_PRESS.
#pragma once

#include "afxwin.h"

#include <atomic>
#include <mutex>

#define WM_SLIDER_PRESS (WM_USER + 2400)
#define WM_SLIDER_DRAG (WM_USER + 2401)
#define WM_SLIDER_RELEASE (WM_USER + 2402)

// crTransparent value that stands for the colour of the bitmap's pixel (x, y).
inline constexpr COLORREF SKIN_TRANSPARENT_FROM_PIXEL = 0xFF000000;

class CSkinSlider : public CStatic
{
    DECLARE_MESSAGE_MAP()

public:
    CSkinSlider();
    ~CSkinSlider() override;

    // idChannel 0 drops the channel. Otherwise loads the channel (and the optional active channel) from the
    // current resource module, sizes the window to the channel bitmap and keeps its client rectangle.
    BOOL SetChannelBitmaps(UINT idChannel, UINT idActiveChannel, BOOL bTransparent, COLORREF crTransparent,
                           int x = 0, int y = 0);
    // idThumb 0 drops the thumb. Otherwise loads the thumb and the optional pressed thumb.
    BOOL SetThumbBitmaps(UINT idThumb, UINT idActiveThumb, BOOL bTransparent, COLORREF crTransparent,
                         int x = 0, int y = 0);
    // The position is left as it is, even outside the new range, until the next SetPos.
    void SetRange(int nMin, int nMax, BOOL bRedraw = TRUE);
    // Limits nPos to the range and repaints; posts nothing. Safe from any thread.
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    void SetMargin(int nLeft, int nTop, int nRight, int nBottom);
    void SetDrawFocusRect(BOOL bDraw, BOOL bRedraw = TRUE);

    // The thumb centre's pixel for a position, and the position of a thumb-centre pixel (both truncated
    // toward zero).
    int Pos2Pixel(int nPos) const;
    int Pixel2Pos(int nPixel) const;

    std::atomic<int> m_nMax{100};
    std::atomic<int> m_nMin{0};
    std::atomic<int> m_nPos{0};
    CRect m_rect;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    int m_nMarginLeft = 0;
    int m_nMarginRight = 0;
    int m_nMarginTop = 0;
    int m_nMarginBottom = 0;
    int m_nMouseOffset = 0;
    BOOL m_bChannelActive = FALSE;
    BOOL m_bThumbActive = FALSE;
    BOOL m_bTransparentChannel = FALSE;
    BOOL m_bTransparentThumb = FALSE;
    BOOL m_bThumb = FALSE;
    BOOL m_bChannel = FALSE;
    BOOL m_bLButtonDown = FALSE;
    BOOL m_bFocus = FALSE;
    BOOL m_bDrawFocusRect = TRUE;
    CBitmap m_bmChannel;
    CBitmap m_bmChannelMask;
    CBitmap m_bmChannelActive;
    CBitmap m_bmChannelActiveMask;
    CBitmap m_bmThumb;
    CBitmap m_bmThumbMask;
    CBitmap m_bmThumbActive;
    CBitmap m_bmThumbActiveMask;

protected:
    void PreSubclassWindow() override;

    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnDestroy();

private:
    void ReleaseChannelBitmaps();
    void ReleaseThumbBitmaps();
    void PostToParent(UINT nMsg) const;
    // The move step of a press or a drag: the thumb centre follows the pointer (less the grab offset),
    // kept on the track.
    void MoveThumb(int x);
};

// Makes a mask of hBitmap's transparent colour (white where the colour is, black elsewhere) and turns those
// pixels of the bitmap black, so that a SRCAND of the mask and a SRCPAINT of the bitmap draw it
// transparently. crTransparent SKIN_TRANSPARENT_FROM_PIXEL takes the colour of pixel (x, y).
BOOL BuildTransparencyMask(CBitmap& bitmap, CBitmap& mask, COLORREF crTransparent, int x, int y);

class CSkinProgress : public CStatic
{
    DECLARE_MESSAGE_MAP()

public:
    CSkinProgress();
    ~CSkinProgress() override;

    // Resets the position and the percentage to 0 and the text to "0 %".
    void SetRange(int nMin, int nMax, BOOL bRedraw = TRUE);
    // Limits nPos to the range; with the percentage shown, rebuilds the text ("%.1f %"). Safe from any
    // thread.
    void SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    void SetPercentText(BOOL bShow, COLORREF crText);
    // The strip is always cut into three frames (left end, stretched middle, right end).
    BOOL SetBackBitmap(UINT nBitmapId, int nFrames = 3);
    BOOL SetBarBitmap(UINT nBitmapId);
    CString GetText() const;
    // The right edge of the fill's middle part for a client width (valid for minimum + 1 < position <
    // maximum).
    int FillRight(int nClientWidth) const;

    std::atomic<int> m_nMax{0};
    std::atomic<int> m_nMin{0};
    std::atomic<int> m_nPos{0};
    CBitmap m_bmpBack;
    CBitmap m_bmpBar;
    BITMAP m_bmBack{};
    BOOL m_bShowPercent = FALSE;
    COLORREF m_crText = 0x783C3C;
    CString m_strText = "0.00%";
    float m_fPercent = 0.0f;
    int m_nFrames = 3;

protected:
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

private:
    // The text is rebuilt by worker threads (firmware upload) while the GUI thread paints it.
    mutable std::mutex m_csText;
};
