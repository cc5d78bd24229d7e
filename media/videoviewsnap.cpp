// The video window's Save step: a copy of every channel shown on the page, a caption from the picture's
// time, the user's file-name prefix, and one snapshot job per channel.
#include "SkinMsgBox.h"
#include "snapshot.h"
#include "videoviewdlg.h"

#include <cstring>
#include <memory>

namespace
{
constexpr UINT kStringPrefixPrompt = 6063;

// One channel's picture copied for its job.
struct ShotCopy
{
    std::unique_ptr<BYTE[]> picture;
    UINT size = 0;
    UINT width = 0;
    UINT height = 0;
    char caption[SNAPSHOT_CAPTION_SIZE] = {};
};
} // namespace

WORD CVideoViewDlg::GetWithheldChannels() const
{
    if (m_nViewMode.load() != VIEW_LIVE)
        return 0;
    const LinkViewState link = LinkState();
    return link.bLiveOn ? link.wLiveBlocked : 0;
}

// Turns the live mask, one bit per channel, into one bit per slot and compares that with the
// page's slots. With channel 5 in slot 2, bit 5 of wLive becomes bit 2 of wLiveSlots, and channel
// 5 is selected if bit 2 of m_wPageSlots is set too. Slots whose number is not a valid channel are
// passed over.
void CVideoViewDlg::MarkSnapshotChannels()
{
    WORD wLiveSlots = 0;
    const WORD wLive = WORD(m_wLiveMask.load() & ~GetWithheldChannels());
    for (int s = 0; s < MAX_VIDEO_CHANNELS; ++s)
        if (m_nSlotChannel[s] < MAX_VIDEO_CHANNELS && ((wLive >> m_nSlotChannel[s]) & 1))
            wLiveSlots |= WORD(1u << s);
    for (int s = 0; s < MAX_VIDEO_CHANNELS; ++s)
    {
        const UINT ch = m_nSlotChannel[s];
        if (ch < MAX_VIDEO_CHANNELS)
            m_bSnapSel[ch] = ((m_wPageSlots >> s) & 1) && ((wLiveSlots >> s) & 1) ? 1 : 0;
    }
}

CString CVideoViewDlg::AskSnapshotPrefix()
{
    if (m_pfnSnapshotPrefix != nullptr)
        return m_pfnSnapshotPrefix(this);
    HINSTANCE hRes = m_pMainDlg != nullptr ? m_pMainDlg->m_hResDll : nullptr;
    CString prompt;
    {
        zr::ResourceHandleScope scope(hRes != nullptr ? hRes : AfxGetResourceHandle());
        prompt.LoadString(kStringPrefixPrompt);
    }
    const BYTE byOpacity = m_pMainDlg != nullptr ? m_pMainDlg->m_byOpacity[OPACITY_MAIN_DIALOGS] : 255;
    CSkinInputDlg dlg(this, nullptr, byOpacity, prompt, FALSE);
    INT_PTR result;
    {
        zr::ResourceHandleScope scope(hRes != nullptr ? hRes : AfxGetResourceHandle());
        result = dlg.DoModal();
    }
    // Cancelling does not stop the save: CaptureShownChannels goes on with an empty prefix.
    return result == IDOK ? dlg.m_strText : CString();
}

// The pictures are copied before the prefix is asked for. The modal dialog may stay open while new
// pictures arrive, and the jobs have to get what was there when the step began.
void CVideoViewDlg::CaptureShownChannels()
{
    MarkSnapshotChannels();
    const BYTE bYuv = m_bYuvMode.load();
    const DWORD nDateFormat = m_pMainDlg != nullptr ? m_pMainDlg->m_nDateFormat.load() : 0;
    ShotCopy copies[MAX_VIDEO_CHANNELS];
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        if (!m_bSnapSel[ch])
            continue;
        ShotCopy& c = copies[ch];
        // The decoders store a picture, its size and its buffer under the channel's slot lock.
        EnterCriticalSection(&m_csSlot[ch]);
        c.width = m_nPicWidth[ch];
        c.height = m_nPicHeight[ch];
        // A YUV picture takes 1.5 bytes a pixel, the other kind 3: 640 x 480 needs 460800 or
        // 921600 bytes.
        const size_t need = bYuv ? size_t(c.width) * c.height * 3 / 2 : size_t(c.width) * c.height * 3;
        const BYTE* pBuffer = GetFrameBuffer(ch);
        // A channel with no picture yet, or whose size does not fit its buffer, gets no copy;
        // c.picture stays empty and the second loop skips it.
        if (need > 0 && need <= GetFrameBufferSize(ch) && pBuffer != nullptr)
        {
            // The lock is released by a plain call further down, so an exception here would leave
            // it held; nothrow turns a failed allocation into a skipped channel.
            c.picture.reset(new (std::nothrow) BYTE[need]);
            if (c.picture)
            {
                std::memcpy(c.picture.get(), pBuffer, need);
                c.size = UINT(need);
            }
        }
        LeaveCriticalSection(&m_csSlot[ch]);
        MakeSnapshotCaption(c.caption, sizeof(c.caption), m_tFrameTime[ch].load(), nDateFormat);
        m_bSnapSel[ch] = 0;
    }
    const CString prefix = AskSnapshotPrefix();
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
    {
        const ShotCopy& c = copies[ch];
        if (!c.picture || m_pMainDlg == nullptr)
            continue;
        auto* pJob = new CSnapshotSaver(m_pMainDlg, ch, int(c.width), int(c.height), c.caption, c.picture.get(),
                                        m_pMainDlg->m_nSaveFormat, m_nChromaOrder.load(), prefix, c.size, bYuv);
        m_pMainDlg->AddSnapshotJob(ch, pJob);
    }
}
