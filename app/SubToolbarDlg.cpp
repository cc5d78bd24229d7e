// The playback sub toolbar (SubToolbarDlg.h).
#include "SubToolbarDlg.h"

#include "MainDlg.h"

#include "DvrConnection.h"
#include "LocalPlayer.h"
#include "afxres.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
constexpr int kHeight = 54;
constexpr int kNarrowing = 71; // the local bar with event buttons loses this much on each side while typing

// A control id with its place in the bar's client coordinates.
struct Placement
{
    int id;
    int x, y, w, h;
};
} // namespace

// Typing matters only for the local bar with event buttons: 390 - 2 * 71 = 248, the width of the
// local bar without them. In the other cases bEntering changes nothing.
int SubToolbarWidth(BOOL bLocal, BOOL bEventSteps, BOOL bEntering)
{
    if (!bLocal)
        return bEventSteps ? 202 : 55;
    if (!bEventSteps)
        return 248;
    return bEntering ? 390 - 2 * kNarrowing : 390;
}

BEGIN_MESSAGE_MAP(CSubToolbarDlg, CDialog)
ON_WM_ERASEBKGND()
ON_WM_NCHITTEST()
ON_WM_WINDOWPOSCHANGING()
ZR_ENTRY(WM_CLOSE, pThis->OnCloseDestroyWindow(); *pResult = 0)
ON_BN_CLICKED(1011, OnStepBackward)
ON_BN_CLICKED(1012, OnStepForward)
ON_BN_CLICKED(1013, OnSectionMark)
ON_BN_CLICKED(1014, OnAddBookmark)
ON_BN_CLICKED(1015, OnBookmarkList)
ON_BN_CLICKED(1016, OnPrevEvent)
ON_BN_CLICKED(1017, OnNextEvent)
END_MESSAGE_MAP()

CSubToolbarDlg::CSubToolbarDlg(CMainDlg* pMainDlg, BYTE byOpacity)
    : CDialog(IDD_SUB_TOOLBAR, nullptr), m_byOpacity(byOpacity), m_pMainDlg(pMainDlg)
{
}

void CSubToolbarDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 1011, m_btnStepBack);
    DDX_Control(pDX, 1012, m_btnStepFwd);
    DDX_Control(pDX, 1013, m_btnSection);
    DDX_Control(pDX, 1014, m_btnBookmark);
    DDX_Control(pDX, 1015, m_btnBookmarkList);
    DDX_Control(pDX, 1016, m_btnPrevEvent);
    DDX_Control(pDX, 1017, m_btnNextEvent);
    DDX_Control(pDX, 530, m_editTitle);
}

// PlaceSubToolbar reads m_bLocal, so it has to be set before the window is created; its default of
// 0 lays out the remote bar.
BOOL CSubToolbarDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    CVideoViewDlg* pVideo = m_pMainDlg != nullptr ? m_pMainDlg->m_pVideoWnd : nullptr;
    // At creation the event buttons follow m_bEventPlay; later changes come through
    // LayoutSubToolbar, which looks at m_nPlayKey.
    m_bEventSteps = pVideo != nullptr && pVideo->m_bEventPlay == 1 ? 1 : 0;
    {
        zr::ResourceHandleScope scope(m_pMainDlg != nullptr && m_pMainDlg->m_hResDll != nullptr
                                          ? m_pMainDlg->m_hResDll
                                          : AfxGetResourceHandle());
        // Parts 0 and 2 are the left and right ends, part 1 the stretched middle, part 3 the panel
        // behind a pair of step buttons.
        for (int i = 0; i < 4; ++i)
        {
            m_bmpPart[i].DeleteObject();
            m_bmpPart[i].LoadBitmap(2280 + i);
        }
        // The order must match the bitmap ids: entry i takes 2284 + i, so the last button takes
        // 2290.
        CSkinButton* buttons[7] = {&m_btnStepBack,  &m_btnStepFwd,   &m_btnSection,  &m_btnBookmark,
                                   &m_btnBookmarkList, &m_btnPrevEvent, &m_btnNextEvent};
        for (int i = 0; i < 7; ++i)
            buttons[i]->SetBitmap(2284 + i);
    }
    // One character less than the title field leaves room for the terminating zero.
    m_editTitle.SetLimitText(BOOKMARK_TEXT - 1);
    PlaceSubToolbar();
    SetLayeredOpacity(m_hWnd, m_byOpacity);
    return TRUE;
}

// Centres the bar on the bottom edge of the main window's client area and shows it; any place the
// user dragged it to is given up. With a client area 1000 wide starting at 100, a bar of 248 goes
// to x = 476. Without a main window it goes to 0, 0.
void CSubToolbarDlg::PlaceSubToolbar()
{
    const int w = SubToolbarWidth(m_bLocal, m_bEventSteps, m_bEntering);
    m_rcWindow = CRect(0, 0, w, kHeight);
    int x = 0;
    int y = 0;
    if (m_pMainDlg != nullptr && m_pMainDlg->GetSafeHwnd() != nullptr)
    {
        CRect rcMain;
        m_pMainDlg->GetClientRect(&rcMain);
        m_pMainDlg->ClientToScreen(&rcMain);
        x = rcMain.left + (rcMain.Width() - w) / 2;
        y = rcMain.bottom - kHeight;
    }
    SetWindowPos(nullptr, x, y, w, kHeight, SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    PlaceControls();
}

void CSubToolbarDlg::ResizeInPlace()
{
    // Typing a title narrows the bar, or leaving it widens it again, equally on both sides of where the
    // user has put it: the bar does not jump back to its place under the video.
    const int w = SubToolbarWidth(m_bLocal, m_bEventSteps, m_bEntering);
    CRect rcBar;
    GetWindowRect(&rcBar);
    m_rcWindow = CRect(0, 0, w, kHeight);
    // The old rectangle gives the shift: from 390 to 248 the left edge moves 71 to the right, and
    // from 248 back to 390 it moves 71 to the left. Unlike PlaceSubToolbar, this doesn't show a
    // hidden bar.
    SetWindowPos(nullptr, rcBar.left + (rcBar.Width() - w) / 2, rcBar.top, w, kHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    PlaceControls();
}

// Hides all eight controls, then places and shows those the current mode needs, so nothing stays
// behind from the previous mode. The places go with the panels OnEraseBkgnd paints; change both
// together.
void CSubToolbarDlg::PlaceControls()
{
    CWnd* all[8] = {&m_btnStepBack,  &m_btnStepFwd,   &m_btnSection,   &m_btnBookmark,
                    &m_btnBookmarkList, &m_btnPrevEvent, &m_btnNextEvent, &m_editTitle};
    for (CWnd* pWnd : all)
        pWnd->ShowWindow(SW_HIDE);
    std::vector<Placement> shown;
    if (!m_bLocal)
    {
        shown.push_back({1013, 9, 10, 37, 36});
        if (m_bEventSteps)
        {
            shown.push_back({1016, 61, 19, 62, 21});
            shown.push_back({1017, 123, 19, 62, 21});
        }
    }
    else if (m_bEntering)
    {
        // The bookmark button stays beside the title box because its second press is what stores
        // the bookmark.
        shown.push_back({530, 20, 16, 170, 18});
        shown.push_back({1014, 197, 10, 37, 36});
    }
    else
    {
        shown.push_back({1011, 18, 19, 62, 21});
        shown.push_back({1012, 80, 19, 62, 21});
        shown.push_back({1014, 156, 10, 37, 36});
        shown.push_back({1015, 197, 10, 37, 36});
        if (m_bEventSteps)
        {
            shown.push_back({1016, 248, 19, 62, 21});
            shown.push_back({1017, 310, 19, 62, 21});
        }
    }
    for (const Placement& p : shown)
    {
        if (CWnd* pWnd = GetDlgItem(p.id))
        {
            pWnd->MoveWindow(p.x, p.y, p.w, p.h);
            pWnd->ShowWindow(SW_SHOW);
        }
    }
    // The background has to be erased as well, since the panels differ from mode to mode.
    InvalidateRect(&m_rcWindow, TRUE);
}

void CSubToolbarDlg::LayoutSubToolbar()
{
    CVideoViewDlg* pVideo = m_pMainDlg != nullptr ? m_pMainDlg->m_pVideoWnd : nullptr;
    const DWORD bEvents = pVideo != nullptr && pVideo->m_nPlayKey > 0 ? 1 : 0;
    // With no change the bar is left alone, so it stays where the user dragged it.
    if (bEvents == m_bEventSteps)
        return;
    m_bEventSteps = bEvents;
    // Hidden while it changes size and buttons; PlaceSubToolbar shows it again.
    ShowWindow(SW_HIDE);
    PlaceSubToolbar();
}

void CSubToolbarDlg::SetSlowButtons(int nCode)
{
    m_btnStepBack.SetState(nCode == LPLAY_SLOW_BACKWARD ? SKIN_SELECTED : SKIN_NORMAL);
    m_btnStepFwd.SetState(nCode == LPLAY_SLOW_FORWARD ? SKIN_SELECTED : SKIN_NORMAL);
}

// ---- painting, dragging, keys ------------------------------------------------------------------------------

BOOL CSubToolbarDlg::OnEraseBkgnd(CDC* pDC)
{
    const int w = SubToolbarWidth(m_bLocal, m_bEventSteps, m_bEntering);
    auto paint = [&](int nPart, int x0, int x1, BOOL bStretch)
    {
        // A piece whose bitmap didn't load is left out.
        if (m_bmpPart[nPart].GetSafeHandle() != nullptr)
            DrawBitmap(pDC, HBITMAP(m_bmpPart[nPart].GetSafeHandle()), CRect(x0, 0, x1, kHeight), bStretch, 0);
    };
    paint(0, 0, 5, FALSE);
    paint(1, 5, w - 5, TRUE);
    // Each panel reaches a little beyond its two buttons: 12 to 147 lies behind the step buttons
    // at 18 to 142. The event panels at 242 and 55 frame the buttons from 248 and 61 in the same
    // way.
    if (m_bLocal && !m_bEntering)
        paint(3, 12, 147, FALSE);
    if (m_bLocal && !m_bEntering && m_bEventSteps)
        paint(3, 242, 377, FALSE);
    if (!m_bLocal && m_bEventSteps)
        paint(3, 55, 190, FALSE);
    paint(2, w - 5, w, FALSE);
    return TRUE;
}

void CSubToolbarDlg::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    // Wherever it is put or dragged, the bar stays over the video window, snapped to an edge near it.
    CDialog::OnWindowPosChanging(lpwndpos);
    if (m_pMainDlg != nullptr)
        m_pMainDlg->KeepOverVideo(lpwndpos);
}

LRESULT CSubToolbarDlg::OnNcHitTest(CPoint point)
{
    const LRESULT hit = CDialog::OnNcHitTest(point);
    CPoint client = point;
    ScreenToClient(&client);
    // Reporting the bar's own surface as a caption lets Windows drag it. The buttons are windows
    // of their own and still get their clicks.
    return hit == HTCLIENT && m_rcWindow.PtInRect(client) ? HTCAPTION : hit;
}

BOOL CSubToolbarDlg::PreTranslateMessage(MSG* pMsg)
{
    // Enter is swallowed because the dialog's default OK handling would end a modeless dialog by
    // merely hiding it. A title is finished with the bookmark button.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN)
        return TRUE;
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
    {
        // Escape drops a title being typed and otherwise does nothing, so it can't close the bar.
        if (m_bEntering)
            LeaveTyping();
        return TRUE;
    }
    if (pMsg->message == WM_SYSKEYDOWN && pMsg->wParam == VK_F4)
        return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

void CSubToolbarDlg::OnCloseDestroyWindow()
{
    // The bar is modeless, so closing has to destroy the window; that leads to PostNcDestroy,
    // which frees the object.
    DestroyWindow();
}

void CSubToolbarDlg::PostNcDestroy()
{
    // The pointer is cleared only if it still names this bar, so one that has taken its place is
    // kept.
    if (m_pMainDlg != nullptr && m_pMainDlg->m_pSubToolbar == this)
        m_pMainDlg->m_pSubToolbar = nullptr;
    // The object must come from new, and no member may be used after this.
    delete this;
}

// ---- local playback ---------------------------------------------------------------------------------------

void CSubToolbarDlg::OnStepBackward()
{
    // The button's selected look isn't set here; that is left to SetSlowButtons.
    if (m_bLocal && m_pMainDlg != nullptr && m_pMainDlg->m_pLocalPlayer != nullptr)
        m_pMainDlg->m_pLocalPlayer->SetPlayMode(LPLAY_SLOW_BACKWARD);
}

void CSubToolbarDlg::OnStepForward()
{
    if (m_bLocal && m_pMainDlg != nullptr && m_pMainDlg->m_pLocalPlayer != nullptr)
        m_pMainDlg->m_pLocalPlayer->SetPlayMode(LPLAY_SLOW_FORWARD);
}

std::string CSubToolbarDlg::BookmarkRoot(const char* pszVidPath) const
{
    // Uses m_pMainDlg without a check, so callers must make sure it is set, as OnAddBookmark does.
    return BookmarkRootOf(pszVidPath, std::string((LPCSTR)m_pMainDlg->m_strLocation));
}

// m_bEntering tells the two presses apart. The first stores time and recording in m_bookmark and
// opens the title box; the second joins them with the typed title. Does nothing for remote
// playback or removable media.
void CSubToolbarDlg::OnAddBookmark()
{
    if (!m_bLocal || m_pMainDlg == nullptr || m_pMainDlg->m_bRemovableMedia)
        return;
    if (!m_bEntering)
    {
        // What is shown now is what the bookmark keeps, whatever time the typing takes.
        const PlayListEntry* pEntry =
            m_pMainDlg->m_pVideoWnd != nullptr ? m_pMainDlg->m_pVideoWnd->m_pPlayListHead.load() : nullptr;
        m_bookmark = MakeBookmark((DWORD)m_pMainDlg->GetPlayClockTime(VIEW_LOCAL_PLAY), "",
                                  pEntry != nullptr ? pEntry->m_szVidPath : "");
        m_bookmark.m_bUsed = 0;
        // Looked up before typing starts, so that a full file is reported at once and not after a
        // title has been entered.
        m_nSlot = FindFreeBookmarkSlot(BookmarkFilePath(BookmarkRoot(m_bookmark.m_szFile)));
        if (m_nSlot < 0)
        {
            m_pMainDlg->PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(m_pMainDlg)),
                                        MAKE_NOTICE(NOTICE_BOOKMARK_FULL, 0));
            return;
        }
        m_bEntering = 1;
        m_editTitle.SetWindowText("");
        ResizeInPlace();
        // Focus comes after ResizeInPlace, which is what makes the title box visible.
        m_editTitle.SetFocus();
        return;
    }
    CString title;
    m_editTitle.GetWindowText(title);
    // An empty title stores nothing and leaves the box open for typing.
    if (title.IsEmpty())
        return;
    m_bEntering = 0;
    BookmarkRecord record = MakeBookmark(m_bookmark.m_tTime, title, m_bookmark.m_szFile);
    // The bookmark goes with its recording: into the file of the root whose Download folder holds it (the
    // storage root, unless the root has moved elsewhere since the recording began to play).
    const std::string root = BookmarkRoot(record.m_szFile);
    // m_bLogDirOk speaks only for the current storage root, so it is asked only when the bookmark
    // goes there; another root is written without it.
    if (root != std::string((LPCSTR)m_pMainDlg->m_strLocation) || m_pMainDlg->m_bLogDirOk)
    {
        // The file is read again: the bookmark list may have changed it while the title was typed.
        m_nSlot = AddBookmark(BookmarkFilePath(root), record);
        if (m_nSlot == -1)
            m_pMainDlg->PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(m_pMainDlg)),
                                        MAKE_NOTICE(NOTICE_BOOKMARK_FULL, 0));
    }
    // Typing ends whether or not the bookmark could be stored.
    LeaveTyping();
}

void CSubToolbarDlg::LeaveTyping()
{
    m_bEntering = 0;
    ResizeInPlace();
}

void CSubToolbarDlg::OnBookmarkList()
{
    // Nothing happens while a local search window exists.
    if (!m_bLocal || m_pMainDlg == nullptr || m_pMainDlg->m_bRemovableMedia || m_pMainDlg->m_pLocalSearchDlg != nullptr)
        return;
    m_pMainDlg->OpenLocalSearch(TRUE);
}

// Walks the play list from the entry after or before the current one and jumps to the first that
// has the same kind as the play key and video of a channel on the page. With channels 0x000F
// shown, a mask of 0x0004 fits and 0x0010 is passed over. If the list ends without a match,
// playback goes on unchanged.
void CSubToolbarDlg::StepToEvent(bool bForward)
{
    CVideoViewDlg* pVideo = m_pMainDlg != nullptr ? m_pMainDlg->m_pVideoWnd : nullptr;
    if (pVideo == nullptr)
        return;
    const PlayListEntry* pCurrent = pVideo->m_pPlayListHead.load();
    if (pCurrent == nullptr)
        return;
    const WORD wShown = pVideo->GetChannelsOnPage();
    const UINT nKey = pVideo->m_nPlayKey;
    for (PlayListEntry* e = bForward ? pCurrent->m_pNext : pCurrent->m_pPrev; e != nullptr;
         e = bForward ? e->m_pNext : e->m_pPrev)
    {
        if ((e->m_dwVideoMask & wShown) != 0 && e->m_nKind == nKey)
        {
            if (m_pMainDlg->m_pLocalPlayer != nullptr)
                m_pMainDlg->m_pLocalPlayer->RequestJump(e);
            return;
        }
    }
}

// Local playback searches its own play list; for remote playback the main window does the step.
void CSubToolbarDlg::OnPrevEvent()
{
    if (m_bLocal)
        StepToEvent(false);
    else if (m_pMainDlg != nullptr)
        m_pMainDlg->StepRemoteEvent(false);
}

void CSubToolbarDlg::OnNextEvent()
{
    if (m_bLocal)
        StepToEvent(true);
    else if (m_pMainDlg != nullptr)
        m_pMainDlg->StepRemoteEvent(true);
}

// ---- remote playback ----------------------------------------------------------------------------------------

void CSubToolbarDlg::OnSectionMark()
{
    if (m_bLocal || m_pMainDlg == nullptr)
        return;
    const LONG t = m_pMainDlg->GetPlayClockTime(VIEW_REMOTE_PLAY);
    // Without a valid play time the press is ignored, and a mark already begun stays open.
    if (t < 1)
        return;
    if (!m_bMarking)
    {
        m_btnSection.SetState(SKIN_SELECTED);
        m_tMarkIn = (DWORD)t;
        m_bMarking = 1;
        return;
    }
    m_btnSection.SetState(SKIN_NORMAL);
    m_tMarkOut = (DWORD)t;
    DWORD tIn = m_tMarkIn;
    DWORD tOut = m_tMarkOut;
    // The marks may be set in either order: first 500, then 200 opens the search on 200 to 500.
    if (tIn > tOut)
        std::swap(tIn, tOut);
    // The marks are reset before the search opens, with the span kept in tIn and tOut, so the next
    // press begins a new section.
    m_bMarking = 0;
    m_tMarkIn = 0;
    m_tMarkOut = 0;
    m_pMainDlg->OpenRemoteSearch(1, tIn, tOut);
}
