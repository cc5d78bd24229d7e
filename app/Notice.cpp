// CMainDlg as the host of the notices: the notice box on the screen, the connection's state that the table
// reads, and the actions that notices ask for.
#include "MainDlg.h"
#include "NoticeTable.h"

#include "DvrConnection.h"
#include "RemoteSearchDlg.h"
#include "SkinMsgBox.h"

#include <cstring>

namespace
{
// The handle, among hFirst, the windows after it and all their descendants, whose window object is pWnd;
// null when there is none. Only the handles are walked: pWnd itself is never touched, since it may be gone.
HWND FindWindowOfObject(HWND hFirst, const CWnd* pWnd, int nDepth)
{
    // The walk takes the given window and its later siblings, so the caller has to pass the first
    // sibling to cover them all. A null hFirst, as a window without children yields, ends the
    // search at once.
    for (HWND h = hFirst; h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        // FromHandlePermanent looks only in the map of attached objects and makes no temporary
        // wrapper, so the test is a plain comparison of addresses.
        if (CWnd::FromHandlePermanent(h) == pWnd)
        {
            return h;
        }
        // The first call runs at depth 0. Windows at depth 32 are still compared, but their
        // children are not visited, which bounds the recursion.
        if (nDepth < 32)
        {
            if (HWND hFound = FindWindowOfObject(::GetWindow(h, GW_CHILD), pWnd, nDepth + 1))
            {
                return hFound;
            }
        }
    }
    return nullptr;
}

// One host serves one call of ShowNotice or ShowStorageNotice and lives on its stack. The open box
// is kept in the main window instead, so a second host made while a modal box pumps messages sees
// that a notice is already up.
class CMainNoticeHost : public INoticeHost
{
public:
    CMainNoticeHost(CMainDlg& main, CWnd* pSender) : m_main(main), m_pSender(pSender) {}
    ~CMainNoticeHost() override { ReleaseMeasureDC(); }

    bool IsNoticeOpen() override { return m_main.m_pNoticeDlg != nullptr; }

    // Takes a snapshot. The caller has to ask again after a modal box, since the connection can
    // change while messages are handled. Without a connection only the version fields are filled
    // in.
    NoticeState GetNoticeState() override
    {
        NoticeState state;
        state.dwFileVersionMS = m_main.m_dwFileVersionMS;
        state.dwFileVersionLS = m_main.m_dwFileVersionLS;
        const CDvrConnection* pConn = m_main.m_pConnection;
        if (pConn == nullptr)
        {
            return state;
        }
        state.bConnection = true;
        state.bLoggedIn = pConn->m_bHello == 1;
        // The right counts only for a logged-in connection; before that GetRight is not asked.
        state.bSystemRight = state.bLoggedIn && pConn->GetRight(RIGHT_ROW_SYSTEM) == 1;
        state.bPlayResumeValid = pConn->m_playResume.m_bValid == 1;
        state.bDbBusy = pConn->m_bDbBusy != 0;
        state.nTransNeedMB = static_cast<int>(pConn->m_nTransNeedMB);
        state.nTransFreeMB = static_cast<int>(pConn->m_nTransFreeMB);
        if (const CRemoteSearchDlg* pFrame = m_main.GetRemoteSearchFrame())
        {
            state.bSearchOpen = state.bLoggedIn;
            state.nSpaceLeftMB = pFrame->m_nSpareMB;
        }
        return state;
    }

    CString LoadNoticeText(UINT nStringId) override
    {
        CString strText;
        m_main.LoadResString(strText, nStringId);
        return strText;
    }

    void Disconnect() override { m_main.CarryOutNoticeAction(NOTICE_ACTION_DISCONNECT); }

    void BeginNotice() override
    {
        // From here on IsNoticeOpen answers true. The parent is chosen at this moment, because the
        // sender may have gone since it asked for the notice.
        m_main.m_pNoticeDlg =
            new CSkinMsgBox(LiveSender(), m_main.m_byOpacity[OPACITY_NOTICE], m_main.m_hResDll);
        if (m_main.m_hWnd != nullptr)
        {
            m_hMeasureDC = ::GetDC(m_main.m_hWnd);
        }
    }

    // Needs a BeginNotice before it; with no box it answers IDCANCEL, so no caller takes the
    // result for an agreement.
    int RunNoticeBox(const NoticeSpec& spec) override
    {
        CSkinMsgBox* pBox = m_main.m_pNoticeDlg;
        if (pBox == nullptr)
        {
            return IDCANCEL;
        }
        pBox->m_nLines = spec.nLines;
        pBox->m_nMode = spec.nMode;
        for (int i = 0; i < 3; ++i)
        {
            // Lines beyond nLines are emptied and get width 0, so nothing from an earlier run of
            // the same box remains.
            const bool bUsed = i < spec.nLines;
            CopyTextField(pBox->m_szLine[i], CSkinMsgBox::kMaxLine,
                          bUsed ? static_cast<LPCTSTR>(spec.strLine[i]) : "");
            pBox->m_nLineWidth[i] = 0;
            // The length comes from the box's own copy, so the measured width belongs to the text
            // that the box holds. The width stays 0 when there is no device context or the
            // measuring fails.
            const int nLength = static_cast<int>(std::strlen(pBox->m_szLine[i]));
            SIZE size = {0, 0};
            if (bUsed && nLength > 0 && m_hMeasureDC != nullptr &&
                GetTextExtentPoint32A(m_hMeasureDC, pBox->m_szLine[i], nLength, &size))
            {
                pBox->m_nLineWidth[i] = size.cx;
            }
        }
        return static_cast<int>(pBox->DoModal());
    }

    // With the pointer already null a second call does nothing. The firmware rule in RunAfterBox
    // depends on this: it ends the notice early, and RunNotice ends it once more.
    void EndNotice() override
    {
        delete m_main.m_pNoticeDlg;
        m_main.m_pNoticeDlg = nullptr;
        ReleaseMeasureDC();
    }

    // Zero stands for an unknown size in BuildDiskSpaceNotice, so old figures do not turn up in a
    // later disk-space box. The current box is not affected, as its lines are formatted already.
    void ClearTransferSizes() override
    {
        if (CDvrConnection* pConn = m_main.m_pConnection)
        {
            pConn->m_nTransNeedMB = 0;
            pConn->m_nTransFreeMB = 0;
        }
    }

    void CarryOut(NoticeAction nAction) override { m_main.CarryOutNoticeAction(nAction); }

    // The notice goes out as a message because the current one still holds m_pNoticeDlg; a direct
    // RunNotice would return without showing anything.
    void PostNotice(int nCategory, int nCode) override
    {
        m_main.PostMainMessage(WM_SHOW_NOTICE, reinterpret_cast<WPARAM>(static_cast<CWnd*>(&m_main)),
                               MAKE_NOTICE(nCategory, nCode));
    }

    // The dialog object outlives DoModal and is freed only by EndPasswordPrompt, so each call here
    // needs one there, whatever the result.
    int RunPasswordPrompt(CString& strPassword) override
    {
        m_pPasswordDlg = new CPasswordDlg(&m_main, m_main.m_byOpacity[OPACITY_MAIN_DIALOGS]);
        m_main.m_pPasswordDlg = m_pPasswordDlg;
        const int nResult = static_cast<int>(m_pPasswordDlg->DoModal());
        strPassword = m_pPasswordDlg->m_strPassword;
        return nResult;
    }

    void EndPasswordPrompt() override
    {
        delete m_pPasswordDlg;
        m_pPasswordDlg = nullptr;
        m_main.m_pPasswordDlg = nullptr;
        if (m_main.m_hWnd != nullptr)
        {
            m_main.EnableWindow(TRUE);
        }
    }

    // Without a connection there is nothing to compare with, and the answer is false. This covers
    // a link that went down while the prompt was open.
    bool IsLoginPassword(const CString& strPassword) override
    {
        const CDvrConnection* pConn = m_main.m_pConnection;
        return pConn != nullptr &&
               pConn->IsLoginPassword(static_cast<LPCTSTR>(strPassword),
                                      static_cast<size_t>(strPassword.GetLength()));
    }

    // The spec is copied with its finished texts, so the box can be shown later without the folder
    // or file names it was built from.
    void KeepBox(const NoticeSpec& spec) override { m_main.m_keptBoxes.push_back(spec); }

    // Boxes come out in the order in which they were kept. The first is copied out before it is
    // erased, and pSpec is left alone when there is none.
    bool TakeKeptBox(NoticeSpec* pSpec) override
    {
        if (m_main.m_keptBoxes.empty())
        {
            return false;
        }
        *pSpec = m_main.m_keptBoxes.front();
        m_main.m_keptBoxes.erase(m_main.m_keptBoxes.begin());
        // It answers the user in the main window, whoever sent the notice before it.
        m_pSender = nullptr;
        return true;
    }

private:
    // Looked up again at each use instead of being remembered, because a sender found once may be
    // destroyed later.
    CWnd* LiveSender() { return ChooseNoticeParent(&m_main, m_pSender); }

    void ReleaseMeasureDC()
    {
        if (m_hMeasureDC != nullptr)
        {
            ::ReleaseDC(m_main.m_hWnd, m_hMeasureDC);
            m_hMeasureDC = nullptr;
        }
    }

    CMainDlg& m_main;
    // May point to a window object that no longer exists, so it is only compared until
    // ChooseNoticeParent has found it among the live windows.
    CWnd* m_pSender;
    // Null outside BeginNotice and EndNotice, and also when the main window has no handle.
    HDC m_hMeasureDC = nullptr;
    CPasswordDlg* m_pPasswordDlg = nullptr;
};

// Lets the text builders take a plain function pointer: the context they pass back is the notice
// host.
CString LoadThroughHost(void* pContext, UINT nStringId)
{
    return static_cast<INoticeHost*>(pContext)->LoadNoticeText(nStringId);
}

} // namespace

// Returns the sender only when a live window belongs to it, otherwise the main window. The early
// tests compare pointers and never look into pSender.
CWnd* ChooseNoticeParent(CWnd* pMain, CWnd* pSender)
{
    if (pSender == nullptr || pSender == pMain || pMain == nullptr || pMain->GetSafeHwnd() == nullptr)
    {
        return pMain;
    }
    // The search starts at the first sibling of the main window, so it also reaches dialogs that
    // are separate top-level windows and not children of it.
    const HWND hFound = FindWindowOfObject(::GetWindow(pMain->GetSafeHwnd(), GW_HWNDFIRST), pSender, 0);
    return hFound != nullptr && ::IsWindow(hFound) ? pSender : pMain;
}

namespace
{
// Forgets how the last remote playback was started, and the cached log records, so the next remote search
// frame starts without a remembered view.
void ForgetRemotePlayback(CDvrConnection* pConn)
{
    // The arrays are freed here, then their pointers are nulled and their counts zeroed, so a
    // second call finds nothing to free.
    PlayResume& resume = pConn->m_playResume;
    resume.m_bValid = 0;
    resume.m_bFromLog = 0;
    resume.m_nSourceView = 0;
    resume.m_byFill = 0;
    resume.m_nEventKind = 0;
    resume.m_tStart = 0;
    resume.m_nEventRow = 0;
    resume.m_dwChannelMask = 0;
    delete[] resume.m_pResumeMonths;
    delete[] resume.m_pCachedMonths;
    delete[] resume.m_pResumeEvents;
    delete[] resume.m_pCachedEvents;
    resume.m_pResumeMonths = nullptr;
    resume.m_pCachedMonths = nullptr;
    resume.m_pResumeEvents = nullptr;
    resume.m_pCachedEvents = nullptr;
    resume.m_nResumeMonths = 0;
    resume.m_nCachedMonths = 0;
    resume.m_nResumeEvents = 0;
    resume.m_nCachedEvents = 0;
    // The loop variable is a reference to the array element; with a copy, the null would not reach
    // the connection and a freed pointer would stay there.
    for (BYTE*& pRecord : pConn->m_pLogRecords)
    {
        delete[] pRecord;
        pRecord = nullptr;
    }
    pConn->m_nLogCount = 0;
}
} // namespace

// The category travels in the high word and the code in the low word: 0x00060005 gives category 6,
// code 5.
LRESULT CMainDlg::OnShowNotice(WPARAM wParam, LPARAM lParam)
{
    ShowNotice(reinterpret_cast<CWnd*>(wParam), HIWORD(lParam), LOWORD(lParam));
    return 0;
}

void CMainDlg::ShowNotice(CWnd* pSender, int nCategory, int nCode)
{
    // A firmware notice that will be dropped (another box is up) still lets its dialog go, so FirmUp works
    // again.
    if (nCategory == NOTICE_FW_FILE && m_pNoticeDlg != nullptr)
        CarryOutFirmwareNoticeAction(NOTICE_ACTION_DELETE_FW_DIALOG);
    CMainNoticeHost host(*this, pSender);
    RunNotice(host, nCategory, nCode);
}

void CMainDlg::ShowStorageNotice(int nKind, const CString& strFolder, const CString& strFiles)
{
    // A null sender makes the main window the parent. The texts are built before anyone checks for
    // an open box, so that a box that has to wait can be kept complete.
    CMainNoticeHost host(*this, nullptr);
    const NoticeSpec spec = BuildStorageNotice(static_cast<StorageNotice>(nKind), strFolder, strFiles,
                                               LoadThroughHost, &host);
    RunNoticeBoxOnly(host, spec);
}

// Carries out what RunAfterBox and RunSystemOff decide through the host. An unknown action does
// nothing.
void CMainDlg::CarryOutNoticeAction(int nAction)
{
    switch (nAction)
    {
    // The connection may have ended since the decision was taken, so it is tested again here.
    case NOTICE_ACTION_FORGET_PLAYBACK:
        if (m_pConnection != nullptr)
        {
            ForgetRemotePlayback(m_pConnection);
        }
        break;
    case NOTICE_ACTION_DISCONNECT:
        Disconnect();
        break;
    case NOTICE_ACTION_OPEN_REMOTE_SEARCH:
        OpenRemoteSearch(0, 0, 0);
        break;
    case NOTICE_ACTION_RESEND_SETUP:
    case NOTICE_ACTION_REBOOT:
    case NOTICE_ACTION_INIT_SETUP:
    case NOTICE_ACTION_REPEAT_RELAY:
        CarryOutRecorderNoticeAction(nAction);
        break;
    case NOTICE_ACTION_RUN_FW_DIALOG:
    case NOTICE_ACTION_DELETE_FW_DIALOG:
        CarryOutFirmwareNoticeAction(nAction);
        break;
    default:
        break;
    }
}
