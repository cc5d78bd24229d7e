// The main window and remote playback: what the connection asks of it while a playback from the recorder
// runs (the play buttons' looks, the page mask and listened channel at the start, the sub toolbar's folder
// test, the clock time of the released pictures, the end), the playback clock it makes for each playback,
// and the sub toolbar's event steps on the link. The play buttons themselves are MainLocalPlay.cpp's: the
// video window's mode sends their codes to the connection or to the local player.
#include "MainDlg.h"

#include "SubToolbarDlg.h"

#include "DvrConnection.h"
#include "LinkWire.h"
#include "datetimewnd.h"

#include <cstring>

namespace
{
void StoreBE32(BYTE* p, DWORD v)
{
    p[0] = (BYTE)(v >> 24);
    p[1] = (BYTE)(v >> 16);
    p[2] = (BYTE)(v >> 8);
    p[3] = (BYTE)v;
}

void DeleteClock(CDateTimeWnd* pClock)
{
    if (pClock == nullptr)
        return;
    pClock->DestroyWindow();
    delete pClock;
}

// The connection's playback clock, taken off it under the clock lock; null when it has none.
CDateTimeWnd* TakePlayClock(std::mutex& csPlayClock, CDvrConnection* pConn)
{
    std::lock_guard<std::mutex> g(csPlayClock);
    CDateTimeWnd* pClock = pConn->m_pPlayClock;
    pConn->m_pPlayClock = nullptr;
    return pClock;
}
} // namespace

// ---- the play buttons' looks ------------------------------------------------------------------------------

void CMainDlg::SetPlayButton(int nIndex, int nState)
{
    if (nIndex < 0 || nIndex >= 8 || m_pPlayBtn[nIndex] == nullptr)
        return;
    const int nLook = nState == 1 ? SKIN_SELECTED : SKIN_NORMAL;
    if (m_pPlayBtn[nIndex]->m_nState != nLook)
        m_pPlayBtn[nIndex]->SetState(nLook);
}

// ---- the playback clock
// --------------------------------------------------------------------------------------

LRESULT CMainDlg::OnPlayStarted(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr)
        return 0;
    {
        std::lock_guard<std::mutex> g(m_csPlayClock);
        if (pConn->m_pPlayClock != nullptr || !pConn->m_bPlayOn)
            return 0;
    }
    auto* pClock = new CDateTimeWnd(this, CLOCK_MODE_PLAYBACK);
    // The pacing may have released pictures before this message came.
    pClock->m_tTime = pConn->m_tPlayTime.load();
    {
        // A playback that ended meanwhile (its flag goes before it lets its clock go) gets none.
        std::lock_guard<std::mutex> g(m_csPlayClock);
        if (pConn->m_pPlayClock == nullptr && pConn->m_bPlayOn)
        {
            pConn->m_pPlayClock = pClock;
            pClock = nullptr;
        }
    }
    DeleteClock(pClock);
    return 0;
}

void CMainDlg::SetPlayClockTime(LONG tTime)
{
    std::lock_guard<std::mutex> g(m_csPlayClock);
    if (CDvrConnection* pConn = m_pConnection; pConn != nullptr && pConn->m_pPlayClock != nullptr)
        pConn->m_pPlayClock->m_tTime = tTime;
    if (CDateTimeWnd* pLive = m_pDateTimeWnd)
        pLive->m_tTime = tTime;
}

LONG CMainDlg::GetRemotePlayClockTime()
{
    std::lock_guard<std::mutex> g(m_csPlayClock);
    if (CDvrConnection* pConn = m_pConnection; pConn != nullptr && pConn->m_pPlayClock != nullptr)
        return pConn->m_pPlayClock->m_tTime;
    return m_pDateTimeWnd != nullptr ? m_pDateTimeWnd->m_tTime.load() : 0;
}

void CMainDlg::DestroyRemotePlayClock(CDvrConnection* pConn)
{
    if (pConn == nullptr)
        return;
    ReleasePlayClock(TakePlayClock(m_csPlayClock, pConn));
}

void CMainDlg::ReleasePlayClock(CDateTimeWnd* pClock)
{
    if (pClock == nullptr)
        return;
    DeleteClock(pClock);
    // Its thread has drawn for the last time: the strip is drawn anew after that, whenever the playback's end
    // drew it before.
    RepaintInfoArea();
}

// ---- the end of a playback
// ------------------------------------------------------------------------------------

void CMainDlg::OnPlaybackStopped()
{
    CDvrConnection* pConn = m_pConnection;
    if (GetCurrentThreadId() == m_dwMainThreadId)
    {
        DestroySubToolbar();
        DestroyRemotePlayClock(pConn);
        return;
    }
    // The receive thread (a failed playback, a withdrawn right): its caller has posted the sub toolbar's
    // close; the clock is taken off the connection here and stopped by the main thread.
    if (pConn == nullptr)
        return;
    CDateTimeWnd* pClock = TakePlayClock(m_csPlayClock, pConn);
    if (pClock != nullptr && !PostMainMessage(WM_PLAY_CLOCK_RELEASE, reinterpret_cast<WPARAM>(pClock), 0))
        DeleteClock(pClock); // no window left to hand it to
}

LRESULT CMainDlg::OnPlayClockRelease(WPARAM wParam, LPARAM /*lParam*/)
{
    ReleasePlayClock(reinterpret_cast<CDateTimeWnd*>(wParam));
    return 0;
}

// ---- the sub toolbar's event steps
// ------------------------------------------------------------------------------

void CMainDlg::StepRemoteEvent(bool bForward)
{
    CDvrConnection* pConn = m_pConnection;
    if (pConn == nullptr || !pConn->m_bPlayOn)
        return;
    {
        std::lock_guard<std::mutex> g(m_csPlayClock);
        if (pConn->m_pPlayClock == nullptr)
            return;
    }
    pConn->ControlRemotePlay(4);
    Sleep(0);
    // The recorder's own position record of the playback, the clock's time and the event list's kind.
    BYTE payload[16] = {};
    {
        std::lock_guard<std::mutex> g(pConn->m_csPlay);
        memcpy(payload, pConn->m_dwPlayAbsTime, 8);
    }
    StoreBE32(payload + 8, (DWORD)GetRemotePlayClockTime());
    payload[12] = m_pVideoWnd != nullptr ? (BYTE)m_pVideoWnd->m_nEventKind : 0;
    pConn->SendPlayStep(bForward, payload);
}
