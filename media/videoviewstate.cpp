// A new video window taking the place of an old one (the drawing mode changed): what the old one showed,
// and the play lists it owned, pass to the new one; the pictures do not (the decoders store new ones).
#include "videoviewdlg.h"

#include <algorithm>
#include <cstring>

void CVideoViewDlg::TakeOverFrom(CVideoViewDlg& old)
{
    {
        zr::CsLock layout(&m_csLayout);
        zr::CsLock oldLayout(&old.m_csLayout);
        memcpy(m_nPageCount, old.m_nPageCount, sizeof m_nPageCount);
        m_nChannelCount = old.m_nChannelCount;
        m_nDivision = old.m_nDivision.load();
        m_nPage = old.m_nPage.load();
        m_bHoldPage = old.m_bHoldPage;
        m_nSavedDivision = old.m_nSavedDivision;
        m_nSavedPage = old.m_nSavedPage;
        m_bSingleView = old.m_bSingleView.load();
    }
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        EnterCriticalSection(&m_csSlot[ch]);
    memcpy(m_nSlotChannel, old.m_nSlotChannel, sizeof m_nSlotChannel);
    memcpy(m_bChannelHidden, old.m_bChannelHidden, sizeof m_bChannelHidden);
    for (int ch = 0; ch < MAX_VIDEO_CHANNELS; ++ch)
        LeaveCriticalSection(&m_csSlot[ch]);
    m_wLiveMask = old.m_wLiveMask.load();
    m_wOfferedMask = old.m_wOfferedMask.load();
    m_wViewMask = old.m_wViewMask.load();
    m_wPictureMask = 0;
    m_nOsdMode = old.m_nOsdMode.load();
    m_nViewMode = old.m_nViewMode.load();
    memcpy(m_monitors, old.m_monitors, sizeof m_monitors);

    // The local play list and the event-play block change owner.
    m_pPlayListHead = old.m_pPlayListHead.exchange(m_pPlayListHead.load());
    std::swap(m_pPlayListTail, old.m_pPlayListTail);
    std::swap(m_pEventItems, old.m_pEventItems);
    std::swap(m_bEventPlay, old.m_bEventPlay);
    std::swap(m_nEventKind, old.m_nEventKind);
    std::swap(m_nEventIndex, old.m_nEventIndex);
    std::swap(m_nEventCount, old.m_nEventCount);
    std::swap(m_nPlayKey, old.m_nPlayKey);

    {
        AllSlotsLock slots(this);
        zr::CsLock layout(&m_csLayout);
        UpdatePageSlotsLocked();
    }
}
