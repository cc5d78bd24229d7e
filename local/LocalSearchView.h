// The common part of every window that lives inside the local search frame (CLocalSearchDlg): its menus,
// its views and its two pickers. They are the windows of either search frame (SearchView.h: placement, key
// filter, background, command-button look, the frame forgetting them) with the local frame's pointer.
//
// How a view plugs into the frame
// -------------------------------
// 1. The view class derives from CLocalViewDlg, passing its dialog template id and background bitmap id
//    (the template lives in resources/dialogs/<IDD>.dlg as a WS_CHILD dialog of 403 x 417; Create places
//    it at (197, 83) in the frame whatever the template says). Its constructor takes the values the frame's
//    opener hands it (the day view: year, month 0-11, day 0-30 and the day's segment list, which it owns).
// 2. The frame holds one pointer per view (m_pCalendarView, ...). Its opener is one line,
//        void CLocalSearchDlg::ShowCalendarView() { ShowView(m_pCalendarView); }
//    ShowView closes every other view and both pickers (CloseViewsExcept), creates the view when the
//    pointer is null (new View(args...), then View::Create(frame)), stores it and shows it.
// 3. When the view's window is gone (any way: the frame closes it, it closes itself with WM_CLOSE, the
//    frame ends), PostNcDestroy tells the frame (ForgetChild clears every pointer to it) and deletes the
//    object. A view never deletes itself otherwise and never clears the frame's pointers by hand.
// 4. The frame hands a view the pickers' results through the virtual hooks below (OnListPicked to the
//    date/time view and the calendar, OnTimePicked to the date/time view and the day view; only to the view
//    that opened the picker and only while it exists).
// 5. Playing: while no local player runs (Main()->m_pLocalPlayer null) a view posts WM_LOCAL_PLAY to the
//    frame with the address of its own LocalPlayRequest (PlayList.h) and then WM_CLOSE; the frame copies
//    the request before anything else. While a player runs, the view moves it instead
//    (SeekRunningPlayer, PlayList.h). Neither while the recorder plays back (RemotePlaybackRuns). A view
//    that started or moved a play writes the remembered play (Resume()).
// 6. Keys: Enter and Escape never close a view or the frame, Alt+F4 is swallowed (FilterDialogKeys, done
//    here); WM_CLOSE destroys the view (done here). WM_ERASEBKGND paints the background bitmap stretched
//    over the client area (override OnEraseBkgnd to paint more).
// Everything here runs on the UI thread.
#pragma once

#include "LocalPlayResume.h"
#include "SearchView.h"

#include "afxwin.h"

class CLocalSearchDlg;
class CMainDlgMedia;
class CDvrConnection;

CSearchFrame* AsSearchFrame(CLocalSearchDlg* pFrame);

// What a local view asks of the local frame (null: none): the remembered local play (a cleared block when
// the main window keeps none), and whether the recorder link is logged in and plays back (no local play may
// start then).
LocalPlayResume& LocalResumeOf(CLocalSearchDlg* pFrame);
BOOL RemotePlaybackRunsIn(CLocalSearchDlg* pFrame);

// The local frame's menus and views: the windows of either frame (SearchView.h) with the local frame's own
// pointer beside the frame they share.
template <class Base> class TLocalWindow : public TFrameWindow<Base, CLocalSearchDlg>
{
public:
    using TFrameWindow<Base, CLocalSearchDlg>::TFrameWindow;
    LocalPlayResume& Resume() const { return LocalResumeOf(this->m_pSearchDlg); }
    BOOL RemotePlaybackRuns() const { return RemotePlaybackRunsIn(this->m_pSearchDlg); }
};

class CLocalChildDlg : public TLocalWindow<CFramePaneDlg>
{
public:
    using TLocalWindow::TLocalWindow;
};

class CLocalViewDlg : public TLocalWindow<CFrameViewDlg>
{
public:
    using TLocalWindow::TLocalWindow;
};
