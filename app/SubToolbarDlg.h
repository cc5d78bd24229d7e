// CSubToolbarDlg: the small bar that floats over the bottom of the main window while a recording is played
// back. For local playback it offers half-speed steps backward and forward, adding a bookmark with a typed
// title to the bookmark file (BookmarkFile.h) and the bookmark list (the local search frame in its sub
// toolbar mode); for remote playback the section mark that reopens the remote search on the marked span.
// Played from an event list, both add previous- and next-event buttons.
//
// The main window creates it on WM_SUB_TOOLBAR_OPEN (mode in wParam) and keeps it in m_pSubToolbar;
// PostNcDestroy deletes it and clears that pointer. Everything runs on the UI thread (the local player asks
// for LayoutSubToolbar through its posted UI actions).
#pragma once

#include "BookmarkFile.h"

#include "SkinButton.h"
#include "afxwin.h"

#include <string>

#define IDD_SUB_TOOLBAR 1010

class CMainDlg;

// The bar's width: local 248 (390 with the event buttons, 248 again while a title is typed), remote 55
// (202 with the event buttons).
int SubToolbarWidth(BOOL bLocal, BOOL bEventSteps, BOOL bEntering);

class CSubToolbarDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    CSubToolbarDlg(CMainDlg* pMainDlg, BYTE byOpacity);

    CSkinButton m_btnStepBack;     // 1011
    CSkinButton m_btnStepFwd;      // 1012
    CSkinButton m_btnSection;      // 1013
    CSkinButton m_btnBookmark;     // 1014
    CSkinButton m_btnBookmarkList; // 1015
    CSkinButton m_btnPrevEvent;    // 1016
    CSkinButton m_btnNextEvent;    // 1017
    CEdit m_editTitle;             // 530
    DWORD m_bLocal = 0;
    BYTE m_bEntering = 0;
    BYTE m_byOpacity;
    BookmarkRecord m_bookmark{}; // the bookmark being added
    int m_nSlot = -1;
    DWORD m_bEventSteps = 0;
    CMainDlg* m_pMainDlg;
    CBitmap m_bmpPart[4];
    CRect m_rcWindow;
    DWORD m_bMarking = 0;
    DWORD m_tMarkIn = 0;
    DWORD m_tMarkOut = 0;

    // Re-places the bar when a keyed play starts or ends (the event buttons come or go).
    void LayoutSubToolbar();
    // The half-speed buttons show the player's direction (code 10 backward, 11 forward, else neither).
    void SetSlowButtons(int nCode);

    afx_msg void OnStepBackward();
    afx_msg void OnStepForward();
    afx_msg void OnSectionMark();
    // First press: the free record is found and the title is typed; second press: the bookmark is written.
    afx_msg void OnAddBookmark();
    afx_msg void OnBookmarkList();
    afx_msg void OnPrevEvent();
    afx_msg void OnNextEvent();

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void PostNcDestroy() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    afx_msg void OnCloseDestroyWindow();

private:
    void PlaceSubToolbar();
    void ResizeInPlace();
    void PlaceControls();
    void LeaveTyping();
    void StepToEvent(bool bForward);
    // The storage root whose bookmark file takes a bookmark of the recording (BookmarkRootOf).
    std::string BookmarkRoot(const char* pszVidPath) const;
};
