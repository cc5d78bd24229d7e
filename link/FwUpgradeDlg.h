// The firmware upgrade dialog: the recorder's components in rows, each with the newest image of the Upgrade
// folder that is newer than what the recorder has (FwImage.h). Start asks the recorder to take the first
// checked row's image (FW_UPDATE_REQ); once it agrees, Thread_FwUpgrade sends the image in FW_DATA packets
// while the row's progress bar follows; the recorder's answers (posted here by the receive thread to the
// window registered as the link's LINK_WND_FIRMWARE) end the row and start the next one. Close after a
// success asks the main window for the notice that offers to restart the recorder.
//
// The main window creates the dialog and scans the folder (ScanUpgradeFolder), posts the firmware notice
// with the dialog as its sender, and runs it modally when the operator confirms; it deletes it afterwards.
#pragma once

#include "FwImage.h"

#include "AppState.h"
#include "SkinButton.h"
#include "SkinCheckButton.h"
#include "SkinSlider.h"
#include "SkinStatic.h"

#include "afxwin.h"

#include <atomic>

#define IDD_FW_UPGRADE 109

class CFwUpgradeDlg : public CDialog
{
    DECLARE_MESSAGE_MAP()

public:
    enum
    {
        IDD = IDD_FW_UPGRADE
    };

    // pMainDlg: the application state (resource module, storage root, the main window for the notice);
    // hSocket: the connection's socket; pHello: the connection's log-in answer (null: no connection).
    CFwUpgradeDlg(CAppState* pMainDlg, SOCKET hSocket, BYTE byOpacity, const HelloAck* pHello,
                  CWnd* pParent = nullptr);
    ~CFwUpgradeDlg() override;

    // Sets the row count, clears the slots and checks every entry of <storage root>/Upgrade/; returns how
    // many files a slot took.
    int ScanUpgradeFolder();
    // One file: TRUE when a row's slot took it.
    BOOL CheckUpgradeImage(LPCSTR pszPath);
    // Requests the next checked row from m_nCurRow on, or ends the run.
    void SendFwUpdateReq();
    // The worker's body, and the thread procedure that passes the dialog through.
    void Thread_FwUpgrade();
    static unsigned FwUpgradeThreadProc(void* pParam);
    // Start is shown, and enabled when some enabled row is checked.
    void UpdateFwStartButton();
    // Stops the worker before the window goes.
    BOOL DestroyWindow() override;

    CSkinTextButton m_btnStart;
    CSkinTextButton m_btnStop;
    CSkinTextButton m_btnClose;
    CSkinCheckButton m_chkRow[FW_MAX_ROWS];
    CSkinStatic m_lblName[FW_MAX_ROWS];
    CSkinProgress m_progRow[FW_MAX_ROWS];
    CSkinStatic m_lblStatus[FW_MAX_ROWS];
    SOCKET m_hSocket;
    CAppState* m_pMainDlg;
    BYTE m_byOpacity;
    BYTE m_bSixRows = 0;
    FwRowSlot m_aSlot[FW_SLOT_COUNT];
    int m_nCurRow = 0;
    int m_nSucceeded = 0;
    // Shared with the worker: the main thread sets the stop flag and waits for the id to read 0; the worker
    // reads the flag before each packet and clears the id as its last access to the dialog.
    std::atomic<unsigned> m_nThreadID{0};
    std::atomic<BYTE> m_bStop{1};
    std::atomic<int> m_nFwPhase{0}; // 0 none, 1 sending, 3 the recorder has the data
    CRect m_rcPhase{19, 155, 361, 177};
    CBitmap m_bmpBack;
    CBitmap m_bmpPhase;
    CRect m_rcBack{0, 0, 398, 222};
    CRect m_rcDrag{0, 0, 398, 222};
    HelloAck m_hello;
    BOOL m_bHasConnection;
    // The step of the waits for the worker's end (tests may shorten it).
    DWORD m_dwStopWaitMs = 50;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // FwWindowProc: the recorder's answers, then the base handling.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;
    // The window's handle while it exists, null as it goes: the main window registers it on the link as
    // LINK_WND_FIRMWARE, so the receive thread reaches the dialog only while it is there (main thread).
    virtual void RegisterLinkWindow(HWND /*hWnd*/) {}

    void BuildFwRows();
    void OnFwStart();
    void OnFwStop();
    void OnFwClose();
    void OnRowCheck(UINT nId);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

private:
    int RowCount() const { return FwRowCount(m_bSixRows); }
    CString LoadText(UINT nId) const;
    void SetRowStatus(int nRow, UINT nStringId);
    void SetPhase(int nPhase);
    void HandleFwMessage(UINT message, WPARAM wParam);
    void StartWorker();
    void WaitForWorker();
    void OnWorkerEnd(int nResult);
    uintptr_t m_hThread = 0;
    // A request is out and its row has not ended yet (main thread).
    bool m_bRequested = false;
    // The operator stopped the row that is out (main thread): nothing more of it is sent.
    bool m_bRowStopped = false;
    // The row whose image the worker sends; set before the worker starts.
    int m_nSendRow = 0;
};
