// The local search frame's views: the one way a view comes up (ShowView), the openers, the pickers'
// routing, the report lists of the log and information views, and the play request that builds the play
// list and starts the local player.
#include "LocalSearchDlg.h"

#include "LocalPickers.h"
#include "LocalPlayer.h"
#include "LocalSearchMenus.h"
#include "LocalViews.h"

#include "DvrConnection.h"
#include "SkinListCtrl.h"
#include "afxlistview.h"
#include "mediahost.h"
#include "videoviewdlg.h"

#include <algorithm>
#include <cstring>


// ---- the one way a view comes up ------------------------------------------------------------------------

template <class View, class... Args> View* CLocalSearchDlg::ShowView(View*& pSlot, Args&&... args)
{
    // Passing the slot's own pointer keeps an already open view, which is then shown as it stands.
    // When the slot is null, every view is closed first. The slot is a reference, so a newly
    // created view is stored in the frame's member itself.
    CloseViewsExcept(pSlot);
    return ShowInSlot(this, pSlot, std::forward<Args>(args)...);
}

void CLocalSearchDlg::CloseViewsExcept(CWnd* pKeep)
{
    // The pointers are copied first because each DestroyWindow comes back through ForgetChild,
    // which clears the members while the loop runs. The pickers stand at the front, so they go
    // before the view that opened them.
    CWnd* windows[] = {m_pListPicker,   m_pTimePicker,   m_pDateTimeView, m_pEventListView, m_pCalendarView,
                       m_pDayView,      m_pBookmarkView, m_pFileListView, m_pLogView,       m_pInfoView};
    for (CWnd* pWnd : windows)
    {
        if (pWnd != nullptr && pWnd != pKeep)
            pWnd->DestroyWindow();
    }
}

// Called while a child window is going away, before its object is deleted. The null tests in this
// class rely on it: a slot is either null or points to an existing child, so a new menu, view or
// picker pointer needs its line here.
void CLocalSearchDlg::ForgetChild(CWnd* pGone)
{
    ForgetSlot(m_pSearchMenu, pGone);
    ForgetSlot(m_pLogMenu, pGone);
    ForgetSlot(m_pInfoMenu, pGone);
    ForgetSlot(m_pDateTimeView, pGone);
    ForgetSlot(m_pEventListView, pGone);
    ForgetSlot(m_pCalendarView, pGone);
    ForgetSlot(m_pDayView, pGone);
    ForgetSlot(m_pBookmarkView, pGone);
    ForgetSlot(m_pFileListView, pGone);
    ForgetSlot(m_pLogView, pGone);
    ForgetSlot(m_pInfoView, pGone);
    ForgetPicker(pGone);
}

BOOL CLocalSearchDlg::IsLiveView(CWnd* pWnd) const
{
    // Null has to be refused before the search: closed views leave null slots, and std::find would
    // match one of them and report a live view.
    if (pWnd == nullptr)
        return FALSE;
    // Addresses are only compared, so pWnd may point to a view that is already gone. Menus and
    // pickers do not count as views.
    const CWnd* views[] = {m_pDateTimeView, m_pEventListView, m_pCalendarView, m_pDayView,
                           m_pBookmarkView, m_pFileListView,  m_pLogView,      m_pInfoView};
    return std::find(std::begin(views), std::end(views), pWnd) != std::end(views) ? TRUE : FALSE;
}

// ---- openers ---------------------------------------------------------------------------------------------------

void CLocalSearchDlg::ShowDateTimeView()
{
    ShowView(m_pDateTimeView);
}

void CLocalSearchDlg::ShowEventListView()
{
    ShowView(m_pEventListView);
}

void CLocalSearchDlg::ShowCalendarView()
{
    ShowView(m_pCalendarView);
}

void CLocalSearchDlg::ShowDayView(int nYear, int nMonth, int nDay, DaySegmentNode* pNodes)
{
    // An existing view keeps its own day: the list offered goes.
    if (m_pDayView != nullptr)
        FreeDaySegmentList(pNodes);
    // The list has one owner at the end: a new view takes it, while for an existing view it was
    // freed just above and null is passed on. If the 5th is open and the 9th is asked for, the
    // list of the 9th is freed and the 5th stays on screen.
    const bool bNew = m_pDayView == nullptr;
    ShowView(m_pDayView, nYear, nMonth, nDay, bNew ? pNodes : nullptr);
}

void CLocalSearchDlg::ShowBookmarkView()
{
    ShowView(m_pBookmarkView);
}

void CLocalSearchDlg::ShowFileListView()
{
    ShowView(m_pFileListView);
}

void CLocalSearchDlg::ShowLogView()
{
    ShowView(m_pLogView);
}

void CLocalSearchDlg::ShowInfoView()
{
    ShowView(m_pInfoView);
}

// ---- pickers ---------------------------------------------------------------------------------------------------

CSearchListPicker* CLocalSearchDlg::NewListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest,
                                                  int nFirstChoice, BOOL bFourColumns)
{
    // Only the object is made here, so that the shared frame code gets the local picker class;
    // opening and closing it stays with that code.
    return new CLocalListPicker(pView, nFieldId, pRequest, nFirstChoice, bFourColumns);
}

CSearchTimePicker* CLocalSearchDlg::NewTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest)
{
    return new CLocalTimePicker(pView, nFieldId, pRequest);
}

void CLocalSearchDlg::OnListPicked(CWnd* pView, int nFieldId, int nIndex)
{
    // An index of -1 is not passed on to the view.
    if (nIndex == -1 || pView == nullptr)
        return;
    // pView is compared before it is used. A view closed while its picker was open has left a null
    // slot, which cannot equal a pointer that is not null, so nothing is called on it. The match
    // also makes the downcast valid.
    if (pView == static_cast<CWnd*>(m_pDateTimeView) || pView == static_cast<CWnd*>(m_pCalendarView))
        static_cast<CFrameViewDlg*>(pView)->OnListPicked(nFieldId, nIndex);
}

void CLocalSearchDlg::OnTimePicked(CWnd* pView, int nFieldId, int nHour, int nMinute, int nSecond)
{
    if (pView == nullptr)
        return;
    // Same address test as for list choices, with the day view in the calendar's place.
    if (pView == static_cast<CWnd*>(m_pDateTimeView) || pView == static_cast<CWnd*>(m_pDayView))
        static_cast<CFrameViewDlg*>(pView)->OnTimePicked(nFieldId, nHour, nMinute, nSecond);
}

// ---- report lists of the log and information views ----------------------------------------------------

void CLocalSearchDlg::SetupLogListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4, int w5)
{
    // The six separate widths become the array the shared helper takes; nColumns travels beside
    // them as its own count.
    const int widths[6] = {w0, w1, w2, w3, w4, w5};
    SetupReportList(pView, nColumns, widths, 6);
}

void CLocalSearchDlg::SetupInfoListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4, int w5)
{
    const int widths[6] = {w0, w1, w2, w3, w4, w5};
    SetupReportList(pView, nColumns, widths, 6);
}

void CLocalSearchDlg::SetLogListText(CWnd* pView, int nColumn, LPCSTR pszText)
{
    SetReportText(pView, nColumn, pszText, LOCAL_LIST_TEXT_MAX);
}

void CLocalSearchDlg::SetInfoListText(CWnd* pView, int nColumn, LPCSTR pszText)
{
    SetReportText(pView, nColumn, pszText, LOCAL_LIST_TEXT_MAX);
}

// ---- the play list -------------------------------------------------------------------------------------------

void CLocalSearchDlg::LoadPlayFile(const char* pszIdxPath, const LocalPlayRequest& request, bool* pbFound,
                                   BYTE bJoinPrevSet, BYTE bJoinNextSet)
{
    // Without a video window nothing happens and *pbFound is not written, so the caller has to set
    // it beforehand. The builder is a temporary; the list it fills belongs to the video window and
    // outlives it.
    if (CVideoViewDlg* pVideo = Video())
        CPlayListBuilder(pVideo).LoadPlayFile(pszIdxPath, request, pbFound, bJoinPrevSet, bJoinNextSet);
}

void CLocalSearchDlg::AddPlaySegment(const char* pszVidPath, UINT nSegment, DWORD tStart, DWORD tPlay, DWORD tEnd,
                                     DWORD dwVidPos, DWORD dwAudPos, DWORD dwVidBegin, DWORD dwVidEnd,
                                     DWORD dwAudBegin, DWORD dwAudEnd, DWORD dwVideoMask, DWORD dwAudioMask,
                                     BYTE bAudio, BYTE bJoinPrev, BYTE bJoinNext, UINT nKind, DWORD dwFrameHeader84)
{
    // Without a video window the segment is dropped without a sign to the caller.
    if (CVideoViewDlg* pVideo = Video())
        CPlayListBuilder(pVideo).AddPlaySegment(pszVidPath, nSegment, tStart, tPlay, tEnd, dwVidPos, dwAudPos,
                                                dwVidBegin, dwVidEnd, dwAudBegin, dwAudEnd, dwVideoMask,
                                                dwAudioMask, bAudio, bJoinPrev, bJoinNext, nKind, dwFrameHeader84);
}

BOOL CLocalSearchDlg::FindFramePosByTime(PlayListEntry* pEntry, DWORD t)
{
    // The leading :: picks the free function; without it the name would mean this method, which
    // would call itself without end.
    return ::FindFramePosByTime(pEntry, t);
}

// ---- the play request ------------------------------------------------------------------------------------------

LRESULT CLocalSearchDlg::OnLocalPlay(WPARAM wParam, LPARAM /*lParam*/)
{
    // The request lives in a view that the next step destroys.
    const auto* pRequest = reinterpret_cast<const LocalPlayRequest*>(wParam);
    if (pRequest == nullptr)
        return 0;
    m_playRequest = *pRequest;
    // The name is cut to end inside its array, so it can be read as a string; a name that filled
    // the array loses its last character.
    m_playRequest.m_szName[sizeof(m_playRequest.m_szName) - 1] = '\0';
    // Copied pointers again, since ForgetChild clears the members during the loop. The view that
    // asked may still have its own WM_CLOSE waiting; Windows drops messages posted to a window
    // once it is destroyed. The log and information views are not in this list.
    CWnd* views[] = {m_pDateTimeView, m_pEventListView, m_pCalendarView, m_pDayView, m_pBookmarkView,
                     m_pFileListView};
    for (CWnd* pView : views)
    {
        if (pView != nullptr)
            pView->DestroyWindow();
    }
    // No local play while the recorder plays back; a running local player is stopped before its play list
    // is rebuilt under it.
    if (RemotePlaybackRuns() || Video() == nullptr)
        return 0;
    if (m_pMainDlg->m_pLocalPlayer != nullptr)
        m_pOwner->StopLocalPlayer(FALSE);
    // The default owner's StopLocalPlayer does nothing, so the pointer is tested again. A player
    // that is still there keeps its play list and goes on; the request ends here, with the views
    // already closed.
    if (m_pMainDlg->m_pLocalPlayer != nullptr)
        return 0;
    // An empty play list ends the request with a notice, posted so that this handler does not wait
    // for it.
    if (!BuildPlayList())
    {
        m_pMainDlg->PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                                    MAKE_NOTICE(NOTICE_NO_DATA, 0));
        return 0;
    }
    CDvrConnection* pConn = Connection();
    // Live is stopped only now that there is something to play, so a request without data leaves
    // it running.
    if (pConn != nullptr && pConn->m_bHello.load() != 0 && pConn->m_bLiveOn.load() != 0)
        pConn->StopLive();
    StartLocalPlayer();
    return 0;
}

bool CLocalSearchDlg::BuildPlayList()
{
    CVideoViewDlg* pVideo = Video();
    // The old list must go first: its head would otherwise make the test at the end succeed even
    // when the new request found nothing. Video() is not tested here, because OnLocalPlay has
    // already done so.
    pVideo->FreePlayList();
    CPlayListBuilder(pVideo).Build(DownloadFolder(), m_playRequest);
    // The list itself is the result: one entry is enough for success.
    return pVideo->m_pPlayListHead.load() != nullptr;
}

// Expects a filled play list and no existing player; OnLocalPlay has checked both, and the pointer
// set below would otherwise overwrite a player still in use.
void CLocalSearchDlg::StartLocalPlayer()
{
    m_pOwner->OnLocalPlayStarting();
    auto* pPlayer = new CLocalPlayer(m_pMainDlg, m_pOwner->GetLocalPlayerOwner());
    // The pointer is set before Start, so that the owner's stop sequence has the player to work on
    // if Start fails.
    m_pMainDlg->m_pLocalPlayer = pPlayer;
    if (!pPlayer->Start())
    {
        // No thread could be started: nothing plays, and nothing is left half made.
        m_pOwner->StopLocalPlayer(FALSE);
        // An owner that did the stop has removed the player, so pPlayer is only compared, not
        // used. If the pointer is unchanged, as with the default owner, the cleanup is done here:
        // window, playback, pointer, object, and the play list last, after the player that used
        // it.
        if (m_pMainDlg->m_pLocalPlayer == pPlayer)
        {
            pPlayer->DestroyWindow();
            pPlayer->StopPlayback(FALSE);
            m_pMainDlg->m_pLocalPlayer = nullptr;
            delete pPlayer;
            Video()->FreePlayList();
        }
        return;
    }
    // Reached only after Start succeeded; the failure branch returns above, when the player may
    // already be deleted.
    pPlayer->SetPlayMode(LPLAY_PLAY);
}
