// CSearchFrame: what a window inside a search frame asks of its frame, whichever frame it is: the remote
// search frame over the recorder (CRemoteSearchDlg) or the local search frame over the downloaded sets
// (CLocalSearchDlg, a layer above). The menus, views and pickers written once for both reach their frame only
// through it; a view that needs more of its own frame keeps the frame's own pointer beside it.
//
// Beside it, the parts of a frame's bookkeeping that both frames keep the same way: the one way a child
// window comes up in its slot, the forgetting of a slot, and the report lists of the log and information
// views. Everything here runs on the UI thread.
#pragma once

#include "afxwin.h"

#include <utility>

class CMainDlgMedia;
class CDvrConnection;
struct ListPickerRequest;
struct TimePickerRequest;

class CSearchFrame
{
public:
    // The frame's window: the parent of its menus and views, the owner of its pickers.
    virtual CWnd* FrameWnd() = 0;
    // The main window's state (null without one).
    virtual CMainDlgMedia* MainDlg() const = 0;
    // The resource module (CMainDlg.m_hResDll, else the current one).
    virtual HINSTANCE Resources() const = 0;
    virtual CDvrConnection* Connection() const = 0;
    // TRUE while a request waits for its answer: the views' commands do nothing then.
    virtual BOOL IsBusy() const { return FALSE; }
    // PostNcDestroy of a menu, view or picker: every pointer of the frame to it is cleared.
    virtual void ForgetChild(CWnd* pGone) = 0;
    // Pickers: opening either closes both first; a result goes to the view that opened the picker, and only
    // while that view exists.
    virtual void OpenListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                                BOOL bFourColumns) = 0;
    virtual void OpenTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest) = 0;
    virtual void ClosePickers() = 0;
    virtual void OnListPicked(CWnd* pView, int nFieldId, int nIndex) = 0;
    virtual void OnTimePicked(CWnd* pView, int nFieldId, int nHour, int nMinute, int nSecond) = 0;

protected:
    ~CSearchFrame() = default;
};

class CSkinButton;
class CSkinTextButton;
class CSearchListPicker;
class CSearchTimePicker;

// The frame window of either search frame (618 x 546, centred on the main window): its background and
// surface, which drags it and dismisses the pickers, the keys that never close it, the controls every frame
// has (close mark, Cancel, a hidden OK) and the text shown in the view area while it waits.
class CSearchFrameDlg : public CDialog, public CSearchFrame
{
    DECLARE_MESSAGE_MAP()

public:
    CSearchFrameDlg(UINT nIDD, CMainDlgMedia* pMainDlg);

    CMainDlgMedia* m_pMainDlg;
    CBitmap m_bmpBackground;
    CRect m_rcFrame{0, 0, 618, 546};
    CSearchListPicker* m_pListPicker = nullptr;
    CSearchTimePicker* m_pTimePicker = nullptr;

    CWnd* FrameWnd() override { return this; }
    CMainDlgMedia* MainDlg() const override { return m_pMainDlg; }
    // The resource module (CMainDlg.m_hResDll, else the current one).
    HINSTANCE Resources() const override;
    CDvrConnection* Connection() const override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OpenListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest, int nFirstChoice,
                        BOOL bFourColumns) override;
    void OpenTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest) override;
    void ClosePickers() override;

protected:
    // The frame's own pickers (their templates).
    virtual CSearchListPicker* NewListPicker(CWnd* pView, int nFieldId, const ListPickerRequest* pRequest,
                                             int nFirstChoice, BOOL bFourColumns);
    virtual CSearchTimePicker* NewTimePicker(CWnd* pView, int nFieldId, const TimePickerRequest* pRequest);
    // A picker's window is gone: its slot is cleared.
    void ForgetPicker(CWnd* pGone);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    // The background and the close mark, Cancel and the hidden OK, in their places; the frame sized and
    // centred on the main window.
    void LayoutFrameControls(CSkinButton& close, CSkinTextButton& cancel, CSkinTextButton& ok);
    // The background bitmap over rc, and with bViewText the waiting text over the view area where no view
    // covers it.
    void PaintFrame(CDC* pDC, const CRect& rc, bool bViewText);

private:
    // Whether a shown child window lies over rc (client coordinates).
    bool ChildOver(const CRect& rc);
};

// Clears pSlot when it points at the window that is gone.
template <class T> void ForgetSlot(T*& pSlot, CWnd* pGone)
{
    if (pSlot != nullptr && static_cast<CWnd*>(pSlot) == pGone)
        pSlot = nullptr;
}

// A new window of the frame made in its slot: stored, then created; one whose creation failed is forgotten
// and deleted (one that existed went through PostNcDestroy, which did so). FALSE when it failed.
template <class Window, class Frame> bool CreateInSlot(Frame* pFrame, Window*& pSlot, Window* pWindow)
{
    pSlot = pWindow;
    if (pWindow->Create(pFrame))
        return true;
    if (pSlot == pWindow)
    {
        pSlot = nullptr;
        delete pWindow;
    }
    return false;
}

// The one way a frame's child window comes up: a new window is made in its slot unless the slot holds one
// already, then shown. The window, or null.
template <class Window, class Frame, class... Args> Window* ShowInSlot(Frame* pFrame, Window*& pSlot, Args&&... args)
{
    if (pSlot == nullptr && !CreateInSlot(pFrame, pSlot, new Window(std::forward<Args>(args)...)))
        return nullptr;
    if (pSlot != nullptr)
        pSlot->ShowWindow(SW_SHOW);
    return pSlot;
}

// The report list of a log or information view: its first list control; null when none.
CListCtrl* FindReportList(CWnd* pView);
// Sets the list up with nColumns columns (1 to nMaxColumns) of the widths given.
void SetupReportList(CWnd* pView, int nColumns, const int* pWidths, int nMaxColumns);
// Column 0 appends a row, another column sets that column of the last row; a cell takes at most nMaxText
// bytes (nMaxText below 256) of whole UTF-8 characters.
void SetReportText(CWnd* pView, int nColumn, LPCSTR pszText, int nMaxText);
