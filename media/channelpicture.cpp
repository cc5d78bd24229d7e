// A still of a channel's live or played picture for a grid that lays cells over it (the setup's motion
// area, the search's log region).
#include "mediahost.h"

#include "GridView.h"
#include "videoviewdlg.h"
#include "yuv.h"

#include <cstring>
#include <vector>

namespace
{
// Rows at the top of the stored picture that the grid leaves out.
constexpr UINT kSkippedRows = 8;
} // namespace

void CMainDlgMedia::GrabChannelPicture(CMotionGridView* pGrid, UINT nChannel)
{
    zr::CsLock guard(&m_csVideoWnd);
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (pGrid == nullptr || pVideo == nullptr || nChannel >= (UINT)MAX_VIDEO_CHANNELS)
        return;
    const UINT nViewMode = pVideo->m_nViewMode;
    WORD wLive = 0;
    pVideo->GetLiveMask(&wLive);
    const bool bLive = ((wLive >> nChannel) & 1) != 0;
    if (nViewMode == VIEW_LIVE || nViewMode == VIEW_REMOTE_PLAY)
    {
        if (!bLive || ((pVideo->GetChannelsOnPage() >> nChannel) & 1) == 0)
            return;
    }
    else if (nViewMode == VIEW_LOCAL_PLAY)
    {
        if (!bLive)
            return;
    }
    else
    {
        return;
    }
    // The decoder changes the picture, its size and its buffer under the channel's slot lock, so the grid
    // never gets half a picture nor reads past a buffer that has just been made smaller.
    zr::CsLock slot(&pVideo->m_csSlot[nChannel]);
    CopyChannelPicture(pGrid, nChannel);
}

void CMainDlgMedia::CopyChannelPicture(CMotionGridView* pGrid, UINT nChannel)
{
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (pGrid == nullptr || pVideo == nullptr || nChannel >= (UINT)MAX_VIDEO_CHANNELS)
        return;
    BYTE bYuv = 0;
    pVideo->GetDrawMode(&bYuv);
    const BYTE* pBuffer = pVideo->GetFrameBuffer(nChannel);
    const UINT w = pVideo->m_nPicWidth[nChannel];
    const UINT h = pVideo->m_nPicHeight[nChannel];
    const size_t nNeeded = bYuv ? size_t(w) * h * 3 / 2 : size_t(w) * h * 3;
    // A picture of no more rows than the grid leaves out gives the grid nothing.
    if (pBuffer == nullptr || w == 0 || h <= kSkippedRows || nNeeded > pVideo->GetFrameBufferSize(nChannel))
        return;
    const size_t nRow = size_t(w) * 3;
    std::vector<BYTE> out(nRow * h + 1, 0);
    if (bYuv)
    {
        // Y plane of w x h (w the stored pitch), then the two quarter planes; converted top-down, rows 8 and
        // below go into the output from its last row upwards (bottom-up).
        std::vector<BYTE> rgb(nRow * h + 1, 0);
        const BYTE* pY = pBuffer;
        const BYTE* pCb = pY + size_t(w) * h;
        const BYTE* pCr = pCb + size_t(w / 2) * (h / 2);
        Yuv420ToRgbMmx(rgb.data(), w, pY, pCb, pCr, w, w / 2, w, int(h));
        for (UINT r = kSkippedRows; r < h; ++r)
            memcpy(&out[nRow * (h - 1 - r)], &rgb[nRow * r], nRow);
    }
    else
    {
        memcpy(out.data(), pBuffer, nRow * (h - kSkippedRows));
    }
    pGrid->SetPicture(this, out.data(), bYuv ? TRUE : FALSE, int(w), int(h - kSkippedRows));
    pGrid->m_bPicture = 1;
}
