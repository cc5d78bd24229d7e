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

namespace
{
template <class T> void Forget(T*& pSlot, CWnd* pGone)
{
    if (pSlot != nullptr && static_cast<CWnd*>(pSlot) == pGone)
        pSlot = nullptr;
}

// The report list of a log or information view: its first list control.
CListCtrl* FindReportList(CWnd* pView)
{
    if (pView == nullptr || pView->GetSafeHwnd() == nullptr)
        return nullptr;
    for (HWND h = ::GetWindow(pView->GetSafeHwnd(), GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        if (auto* pList = dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(h)))
            return pList;
    }
    return nullptr;
}

void SetupReportList(CWnd* pView, int nColumns, const int* pWidths)
{
    CListCtrl* pList = FindReportList(pView);
    if (pList == nullptr)
        return;
    if (auto* pSkin = dynamic_cast<CSkinListCtrl*>(pList))
        pSkin->m_crText = RGB(60, 60, 120);
    pList->SetExtendedStyle(pList->GetExtendedStyle() | 0x121);
    nColumns = std::clamp(nColumns, 1, 6);
    for (int i = 0; i < nColumns; ++i)
    {
        pList->InsertColumn(i, "", LVCFMT_LEFT, pWidths[i]);
        pList->SetColumnWidth(i, pWidths[i]);
    }
}

void SetReportText(CWnd* pView, int nColumn, LPCSTR pszText)
{
    CListCtrl* pList = FindReportList(pView);
    if (pList == nullptr || nColumn < 0)
        return;
    char text[LOCAL_LIST_TEXT_MAX + 1] = {};
    if (pszText != nullptr)
        std::strncpy(text, pszText, LOCAL_LIST_TEXT_MAX);
    if (nColumn == 0)
    {
        pList->InsertItem(pList->GetItemCount(), text);
        return;
    }
    const int nLast = pList->GetItemCount() - 1;
    if (nLast >= 0)
        pList->SetItemText(nLast, nColumn, text);
}
} // namespace

// ---- the one way a view comes up ------------------------------------------------------------------------

template <class View, class... Args> View* CLocalSearchDlg::ShowView(View*& pSlot, Args&&... args)
{
    CloseViewsExcept(pSlot);
    if (pSlot == nullptr)
    {
        View* pView = new View(std::forward<Args>(args)...);
        pSlot = pView;
        if (!pView->Create(this))
        {
            // A window that existed went through PostNcDestroy, which forgot and deleted it.
            if (pSlot == pView)
            {
                pSlot = nullptr;
                delete pView;
            }
            return nullptr;
        }
    }
    if (pSlot != nullptr)
        pSlot->ShowWindow(SW_SHOW);
    return pSlot;
}

void CLocalSearchDlg::CloseViewsExcept(CWnd* pKeep)
{
    CWnd* windows[] = {m_pListPicker,   m_pTimePicker,   m_pDateTimeView, m_pEventListView, m_pCalendarView,
                       m_pDayView,      m_pBookmarkView, m_pFileListView, m_pLogView,       m_pInfoView};
    for (CWnd* pWnd : windows)
    {
        if (pWnd != nullptr && pWnd != pKeep)
            pWnd->DestroyWindow();
    }
}

void CLocalSearchDlg::ForgetChild(CWnd* pGone)
{
    Forget(m_pSearchMenu, pGone);
    Forget(m_pLogMenu, pGone);
    Forget(m_pInfoMenu, pGone);
    Forget(m_pDateTimeView, pGone);
    Forget(m_pEventListView, pGone);
    Forget(m_pCalendarView, pGone);
    Forget(m_pDayView, pGone);
    Forget(m_pBookmarkView, pGone);
    Forget(m_pFileListView, pGone);
    Forget(m_pLogView, pGone);
    Forget(m_pInfoView, pGone);
    Forget(m_pListPicker, pGone);
    Forget(m_pTimePicker, pGone);
}

BOOL CLocalSearchDlg::IsLiveView(CWnd* pWnd) const
{
    if (pWnd == nullptr)
        return FALSE;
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

void CLocalSearchDlg::OpenListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                                     BOOL bFourColumns)
{
    ClosePickers();
    if (pRequest == nullptr)
        return;
    auto* pPicker = new CLocalListPicker(pView, nFieldId, pRequest, nFirstChoice, bFourColumns);
    m_pListPicker = pPicker;
    if (!pPicker->CreateFor(this))
    {
        if (m_pListPicker == pPicker)
        {
            m_pListPicker = nullptr;
            delete pPicker;
        }
        return;
    }
    m_pListPicker->ShowWindow(SW_SHOW);
}

void CLocalSearchDlg::OpenTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest)
{
    ClosePickers();
    if (pRequest == nullptr)
        return;
    auto* pPicker = new CLocalTimePicker(pView, nFieldId, pRequest);
    m_pTimePicker = pPicker;
    if (!pPicker->CreateFor(this))
    {
        if (m_pTimePicker == pPicker)
        {
            m_pTimePicker = nullptr;
            delete pPicker;
        }
        return;
    }
    m_pTimePicker->ShowWindow(SW_SHOW);
}

void CLocalSearchDlg::ClosePickers()
{
    if (m_pListPicker != nullptr)
        m_pListPicker->DestroyWindow();
    if (m_pTimePicker != nullptr)
        m_pTimePicker->DestroyWindow();
}

void CLocalSearchDlg::OnListPicked(CWnd* pView, int nFieldId, int nIndex)
{
    if (nIndex == -1 || pView == nullptr)
        return;
    if (pView == static_cast<CWnd*>(m_pDateTimeView) || pView == static_cast<CWnd*>(m_pCalendarView))
        static_cast<CLocalViewDlg*>(pView)->OnListPicked(nFieldId, nIndex);
}

void CLocalSearchDlg::OnTimePicked(CWnd* pView, int nFieldId, int nHour, int nMinute, int nSecond)
{
    if (pView == nullptr)
        return;
    if (pView == static_cast<CWnd*>(m_pDateTimeView) || pView == static_cast<CWnd*>(m_pDayView))
        static_cast<CLocalViewDlg*>(pView)->OnTimePicked(nFieldId, nHour, nMinute, nSecond);
}

// ---- report lists of the log and information views ----------------------------------------------------

void CLocalSearchDlg::SetupLogListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4, int w5)
{
    const int widths[6] = {w0, w1, w2, w3, w4, w5};
    SetupReportList(pView, nColumns, widths);
}

void CLocalSearchDlg::SetupInfoListColumns(CWnd* pView, int nColumns, int w0, int w1, int w2, int w3, int w4, int w5)
{
    const int widths[6] = {w0, w1, w2, w3, w4, w5};
    SetupReportList(pView, nColumns, widths);
}

void CLocalSearchDlg::SetLogListText(CWnd* pView, int nColumn, LPCSTR pszText)
{
    SetReportText(pView, nColumn, pszText);
}

void CLocalSearchDlg::SetInfoListText(CWnd* pView, int nColumn, LPCSTR pszText)
{
    SetReportText(pView, nColumn, pszText);
}

// ---- the play list -------------------------------------------------------------------------------------------

void CLocalSearchDlg::LoadPlayFile(const char* pszIdxPath, const LocalPlayRequest& request, bool* pbFound,
                                   BYTE bJoinPrevSet, BYTE bJoinNextSet)
{
    if (CVideoViewDlg* pVideo = Video())
        CPlayListBuilder(pVideo).LoadPlayFile(pszIdxPath, request, pbFound, bJoinPrevSet, bJoinNextSet);
}

void CLocalSearchDlg::AddPlaySegment(const char* pszVidPath, UINT nSegment, DWORD tStart, DWORD tPlay, DWORD tEnd,
                                     DWORD dwVidPos, DWORD dwAudPos, DWORD dwVidBegin, DWORD dwVidEnd,
                                     DWORD dwAudBegin, DWORD dwAudEnd, DWORD dwVideoMask, DWORD dwAudioMask,
                                     BYTE bAudio, BYTE bJoinPrev, BYTE bJoinNext, UINT nKind, DWORD dwFrameHeader84)
{
    if (CVideoViewDlg* pVideo = Video())
        CPlayListBuilder(pVideo).AddPlaySegment(pszVidPath, nSegment, tStart, tPlay, tEnd, dwVidPos, dwAudPos,
                                                dwVidBegin, dwVidEnd, dwAudBegin, dwAudEnd, dwVideoMask,
                                                dwAudioMask, bAudio, bJoinPrev, bJoinNext, nKind, dwFrameHeader84);
}

BOOL CLocalSearchDlg::FindFramePosByTime(PlayListEntry* pEntry, DWORD t)
{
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
    m_playRequest.m_szName[sizeof(m_playRequest.m_szName) - 1] = '\0';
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
    if (m_pMainDlg->m_pLocalPlayer != nullptr)
        return 0;
    if (!BuildPlayList())
    {
        m_pMainDlg->PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(this)),
                                    MAKE_NOTICE(NOTICE_NO_DATA, 0));
        return 0;
    }
    CDvrConnection* pConn = Connection();
    if (pConn != nullptr && pConn->m_bHello.load() != 0 && pConn->m_bLiveOn.load() != 0)
        pConn->StopLive();
    StartLocalPlayer();
    return 0;
}

bool CLocalSearchDlg::BuildPlayList()
{
    CVideoViewDlg* pVideo = Video();
    pVideo->FreePlayList();
    CPlayListBuilder(pVideo).Build(DownloadFolder(), m_playRequest);
    return pVideo->m_pPlayListHead.load() != nullptr;
}

void CLocalSearchDlg::StartLocalPlayer()
{
    m_pOwner->OnLocalPlayStarting();
    auto* pPlayer = new CLocalPlayer(m_pMainDlg, m_pOwner->GetLocalPlayerOwner());
    m_pMainDlg->m_pLocalPlayer = pPlayer;
    if (!pPlayer->Start())
    {
        // No thread could be started: nothing plays, and nothing is left half made.
        m_pOwner->StopLocalPlayer(FALSE);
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
    pPlayer->SetPlayMode(LPLAY_PLAY);
}
