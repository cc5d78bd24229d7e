// The common part of every window that lives inside the local search frame (CLocalSearchDlg): its menus,
// its views and its two pickers. It parallels the remote frame's windows (SearchView.h) and shares their
// placement, key filter and command-button look.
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

class CLocalChildDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    // nBackground 0: no background bitmap.
    CLocalChildDlg(UINT nIDD, UINT nBackground);
    // Keeps the frame and creates the window from the template with the frame as parent.
    virtual BOOL Create(CLocalSearchDlg* pFrame);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CLocalSearchDlg* m_pSearchDlg = nullptr;
    CBitmap m_bmpBack;
    UINT m_nBackground;

    // What the frame reaches (null without one).
    CMainDlgMedia* Main() const;
    CDvrConnection* Connection() const;
    // The resource module (CMainDlg.m_hResDll, else the current one) and a text of it.
    HINSTANCE Resources() const;
    CString Text(UINT nId) const;
    // The remembered local play (a cleared block when the main window keeps none).
    LocalPlayResume& Resume() const;
    // TRUE while the recorder link is logged in and plays back: no local play may start then.
    BOOL RemotePlaybackRuns() const;

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnCloseDestroyWindow();
};

class CLocalViewDlg : public CLocalChildDlg
{
public:
    CLocalViewDlg(UINT nIDD, UINT nBackground) : CLocalChildDlg(nIDD, nBackground) {}
    // Creates the child window and places it in the view area.
    BOOL Create(CLocalSearchDlg* pFrame) override;

    // A choice of the list picker this view opened (nIndex >= 0).
    virtual void OnListPicked(int /*nFieldId*/, int /*nIndex*/) {}
    // The values of the time picker this view opened, when the picker closed.
    virtual void OnTimePicked(int /*nFieldId*/, int /*nHour*/, int /*nMinute*/, int /*nSecond*/) {}
};
