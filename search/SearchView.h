// The common part of every window that lives inside a search frame (SearchFrame.h), the remote one
// (CRemoteSearchDlg) or the local one: its menus, its views and its two pickers. The windows written once for
// both frames derive from CFramePaneDlg / CFrameViewDlg and reach their frame through m_pFrame; the remote
// frame's own menus and views derive from CSearchChildDlg / CSearchViewDlg, which keep the remote frame's
// pointer too (m_pSearchDlg).
//
// How a view plugs into the frame
// -------------------------------
// 1. The view class derives from CSearchViewDlg, passing its dialog template id and background bitmap id
//    (the template lives in resources/dialogs/<IDD>.dlg as a WS_CHILD dialog of 403 x 417; Create places
//    it at (197, 83) in the frame whatever the template says). Its constructor takes the values the frame's
//    opener hands it (the day views: year, month 0-11, day 0-30).
// 2. The frame holds one pointer per view (m_pPlayCalendarView, ...). Its opener for the view is one line,
//        void CRemoteSearchDlg::ShowPlayDayView(int y, int m, int d) { ShowView(m_pPlayDayView, y, m, d); }
//    ShowView closes every other view and both pickers (CloseViewsExcept), creates the view when the
//    pointer is null (new View(args...), then View::Create(frame)), stores it and shows it.
// 3. When the view's window is gone (any way: the frame closes it, it closes itself with WM_CLOSE, the
//    frame ends), PostNcDestroy tells the frame (ForgetChild clears every pointer to it) and deletes the
//    object. A view never deletes itself otherwise and never clears the frame's pointers by hand.
// 4. The frame hands a view what arrives for it through the virtual hooks below: the pickers' results
//    (OnListPicked, OnTimePicked, only to the view that opened the picker and only while it exists) and the
//    recorder's download size (OnTransSize, the first backup view that exists). The recorder's lists are in
//    the frame when the view's reply message is handled: m_pMonthRecs / m_nMonthRecs,
//    m_pSegRecs / m_nSegRecs, and the raw reply bytes (m_pReplyBuf, m_nReplyLen) for the log and status
//    views, which empty the buffer (ClearReplyBuffer) once they have parsed it.
// 5. Requests: a view sends on the frame's socket (m_pSearchDlg->SendRequest) on the UI thread. A request
//    that waits for an answer sets the frame busy first (m_pSearchDlg->SetBusy(TRUE)); while the frame is
//    busy (IsBusy) a view's command buttons do nothing. A view that starts a playback or a download posts
//    WM_CLOSE to the frame.
// 6. Keys: Enter and Escape never close a view or the frame, Alt+F4 is swallowed (FilterDialogKeys, done
//    here); WM_CLOSE destroys the view (OnCloseDestroyWindow, done here). WM_ERASEBKGND paints the
//    background bitmap stretched over the client area (override OnEraseBkgnd to paint more).
// Everything here runs on the UI thread.
#pragma once

#include "afxwin.h"

#include "SearchFrame.h"
#include "SkinButton.h"

class CRemoteSearchDlg;
class CMainDlgMedia;
class CDvrConnection;

// The key filter of the frame and every window in it: TRUE (the key is swallowed) for Enter, Escape and
// Alt+F4.
BOOL FilterDialogKeys(const MSG* pMsg);

// Placement inside the frame.
constexpr int SEARCH_VIEW_X = 197;
constexpr int SEARCH_VIEW_Y = 83;
constexpr int SEARCH_VIEW_W = 403;
constexpr int SEARCH_VIEW_H = 417;
constexpr int SEARCH_MENU_X = 14;
constexpr int SEARCH_MENU_Y = 74;
constexpr int SEARCH_MENU_W = 174;
constexpr int SEARCH_MENU_H = 430;

// Caption colours of the views' command buttons (strip 2258): normal, selected, hover, disabled.
extern const COLORREF SEARCH_COMMAND_TEXT[4];
// Styles a captioned button of the frames: strip nBitmap, the caption colours above, "Arial Bold" 9 points,
// centred caption nTextId (from the current resource module).
void StyleCaptionedButton(CSkinTextButton& button, UINT nBitmap, UINT nTextId);
// Styles a view's command button: strip 2258, 97 x 22, "Arial Bold" 9 points, centred caption nTextId.
void StyleSearchCommandButton(CSkinTextButton& button, HINSTANCE hRes, UINT nTextId);

// Every window of either search frame (SearchFrame.h): it keeps its frame, loads its bitmaps and texts from
// the frame's resource module, swallows the keys that would close it, paints its background bitmap, and
// when its window is gone has the frame forget it and deletes itself.
class CFramePaneDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    // nBackground 0: no background bitmap.
    CFramePaneDlg(UINT nIDD, UINT nBackground);
    // Keeps the frame and creates the window from the template with the frame as parent.
    virtual BOOL Create(CSearchFrame* pFrame);
    BOOL PreTranslateMessage(MSG* pMsg) override;

    CSearchFrame* m_pFrame = nullptr;
    CBitmap m_bmpBack;
    UINT m_nBackground;

    // What the frame reaches (null without one).
    CMainDlgMedia* Main() const;
    CDvrConnection* Connection() const;
    // The resource module (CMainDlg.m_hResDll, else the current one) and a text of it.
    HINSTANCE Resources() const;
    CString Text(UINT nId) const;

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnCloseDestroyWindow();
};

// Every view of either frame: placed in the view area, and handed what arrives for it.
class CFrameViewDlg : public CFramePaneDlg
{
public:
    CFrameViewDlg(UINT nIDD, UINT nBackground) : CFramePaneDlg(nIDD, nBackground) {}
    // Creates the child window and places it in the view area.
    BOOL Create(CSearchFrame* pFrame) override;

    // A choice of the list picker this view opened (nIndex >= 0).
    virtual void OnListPicked(int /*nFieldId*/, int /*nIndex*/) {}
    // The values of the time picker this view opened, when the picker closed.
    virtual void OnTimePicked(int /*nFieldId*/, int /*nHour*/, int /*nMinute*/, int /*nSecond*/) {}
    // The remote backup views: the recorder's answer to the size request, in KB.
    virtual void OnTransSize(DWORD /*nSizeKB*/) {}
};

// A frame's window as a window of either frame (Base) that keeps its own frame's pointer too (Frame: the
// remote or the local frame), set when the frame creates it. AsSearchFrame(Frame*) says what the frame is
// as a CSearchFrame (declared beside each frame's windows).
template <class Base, class Frame> class TFrameWindow : public Base
{
public:
    using Base::Base;
    using Base::Create;
    virtual BOOL Create(Frame* pFrame)
    {
        m_pSearchDlg = pFrame;
        return Base::Create(AsSearchFrame(pFrame));
    }

    Frame* m_pSearchDlg = nullptr;
};

CSearchFrame* AsSearchFrame(CRemoteSearchDlg* pFrame);

// The remote frame's menus and views.
class CSearchChildDlg : public TFrameWindow<CFramePaneDlg, CRemoteSearchDlg>
{
public:
    using TFrameWindow::TFrameWindow;
};

class CSearchViewDlg : public TFrameWindow<CFrameViewDlg, CRemoteSearchDlg>
{
public:
    using TFrameWindow::TFrameWindow;
};
