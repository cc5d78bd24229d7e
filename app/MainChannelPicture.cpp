// A still of a channel's current picture for the grids that draw over one (the remote setup's motion area):
// the picture is copied under the channel's slot lock, the lock the decoder holds while it stores a picture,
// so a grid never gets a half-written one; the conversion runs after the lock is let go.
#include "MainDlg.h"

#include "GridView.h"
#include "videoviewdlg.h"
#include "yuv.h"

#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace
{
// Rows at the top of a stored picture that the grid never shows.
constexpr UINT kGridDroppedRows = 8;

struct ChannelStill
{
    std::vector<BYTE> bytes;
    UINT nWidth = 0;
    UINT nHeight = 0;
    BYTE bYuv = 0;
};

// Whether the video window shows channel nChannel's picture: live (unless withheld) or remote playback on the
// current page, local playback anywhere in the live mask.
bool IsChannelShown(CVideoViewDlg& video, int nChannel)
{
    WORD wLive = 0;
    video.GetLiveMask(&wLive);
    wLive &= WORD(~video.GetWithheldChannels());
    if (((wLive >> nChannel) & 1) == 0)
    {
        return false;
    }
    switch (video.m_nViewMode.load())
    {
    case VIEW_LIVE:
    case VIEW_REMOTE_PLAY:
        return ((video.GetChannelsOnPage() >> nChannel) & 1) != 0;
    case VIEW_LOCAL_PLAY:
        return true;
    default:
        return false;
    }
}

bool CopyStill(CVideoViewDlg& video, int nChannel, ChannelStill* pStill)
{
    pStill->bYuv = video.m_bYuvMode.load();
    EnterCriticalSection(&video.m_csSlot[nChannel]);
    pStill->nWidth = video.m_nPicWidth[nChannel];
    pStill->nHeight = video.m_nPicHeight[nChannel];
    const size_t nPixels = size_t(pStill->nWidth) * pStill->nHeight;
    const size_t nNeed = pStill->bYuv ? nPixels * 3 / 2 : nPixels * 3;
    const BYTE* pBuffer = video.GetFrameBuffer(UINT(nChannel));
    const bool bCopy = pBuffer != nullptr && nNeed > 0 && nNeed <= video.GetFrameBufferSize(UINT(nChannel));
    if (bCopy)
    {
        pStill->bytes.assign(pBuffer, pBuffer + nNeed);
    }
    LeaveCriticalSection(&video.m_csSlot[nChannel]);
    return bCopy;
}

// The still as 24-bit bottom-up rows without its top kGridDroppedRows rows.
std::vector<BYTE> StillToGridRows(const ChannelStill& still, UINT nChromaOrder)
{
    const UINT w = still.nWidth;
    const UINT h = still.nHeight;
    const size_t nRow = size_t(w) * 3;
    std::vector<BYTE> rgb;
    if (!still.bYuv)
    {
        // The RGB store is bottom-up already: its first rows are the picture's bottom.
        rgb.assign(still.bytes.begin(), still.bytes.begin() + nRow * (h - kGridDroppedRows));
        return rgb;
    }
    rgb.assign(nRow * h, 0);
    const BYTE* y = still.bytes.data();
    const BYTE* c1 = y + size_t(w) * h;
    const BYTE* c2 = c1 + size_t(w / 2) * (h / 2);
    if (nChromaOrder == 1)
    {
        std::swap(c1, c2);
    }
    // A negative height reads the planes from the bottom: the rows come out bottom-up.
    Yuv420ToRgbMmx(rgb.data(), w, y, c1, c2, w, w / 2, w, -int(h));
    rgb.resize(nRow * (h - kGridDroppedRows));
    return rgb;
}
} // namespace

void CMainDlg::GrabChannelPicture(CMotionGridView* pGrid, int nChannel)
{
    CVideoViewDlg* pVideo = m_pVideoWnd;
    if (pGrid == nullptr || pVideo == nullptr || nChannel < 0 || nChannel >= MAX_VIDEO_CHANNELS ||
        !IsChannelShown(*pVideo, nChannel))
    {
        return;
    }
    ChannelStill still;
    if (!CopyStill(*pVideo, nChannel, &still) || still.nHeight <= kGridDroppedRows)
    {
        return;
    }
    const std::vector<BYTE> rgb = StillToGridRows(still, pVideo->m_nChromaOrder.load());
    if (pGrid->SetPicture(this, rgb.data(), still.bYuv, int(still.nWidth), int(still.nHeight - kGridDroppedRows)))
    {
        pGrid->m_bPicture = 1;
    }
}
