// The download requests that every backup view of the remote search frame carries (the day view, the date
// and time view, the event list): Calculate asks the recorder for the size of the view's span
// (TRANS_ON_REQ), the size answer decides whether Backup may be pressed, and Backup asks for a name, creates
// the download writer through the frame's owner, hands it to the connection and asks for the data
// (TRANS_DATA_REQ); the frame then closes and the download runs without it.
//
// A view derives from CBackupRequests next to its window class and passes itself and its size label and
// two buttons; the view builds the SegmentRecord of its span, the family does the rest.
//
// Everything runs on the UI thread: the link posts the size answer to the frame (WM_SEARCH_TRANS_SIZE),
// which hands it to the first backup view that exists.
#pragma once

#include "SearchView.h"
#include "protocol.h"

#include <string>

class CSkinStatic;
class CSkinTextButton;

// The name typed for a download: at most this many characters of it (whole UTF-8 characters).
constexpr size_t BACKUP_NAME_CHARS = 100;
constexpr size_t BACKUP_NAME_BUFFER = 260;
// The prompt's text id.
constexpr UINT BACKUP_NAME_PROMPT = 6063;

// Cuts a typed name to BACKUP_NAME_CHARS characters into a zeroed buffer of BACKUP_NAME_BUFFER bytes.
void CopyBackupName(char (&szName)[BACKUP_NAME_BUFFER], const char* pszTyped);

class CBackupRequests
{
public:
    // The size of the download as the recorder answered it, and as the view shows it (KB below 1,024 KB,
    // else whole MB, m_bTransSizeMB 1). Only the size answer writes them.
    DWORD m_nTransSizeKB = 0;
    DWORD m_nTransSizeShown = 0;
    DWORD m_bTransSizeMB = 0;

    // Tests: answers the name prompt in its place (null: the prompt runs modally over the frame). The
    // result is what the prompt's edit would hold: empty when it was not closed with OK.
    static std::string (*s_pfnAskName)(CWnd* pFrame, const char* pszPrompt);

protected:
    // rFrame: the view's pointer to its frame (set when the frame creates the view).
    CBackupRequests(CFrameViewDlg* pView, CRemoteSearchDlg* const& rFrame, CSkinStatic& size,
                    CSkinTextButton& calculate, CSkinTextButton& backup)
        : m_pView(pView), m_rFrame(rFrame), m_rSize(size), m_rCalculate(calculate), m_rBackup(backup)
    {
    }
    ~CBackupRequests() = default;

    // Calculate: TRANS_ON_REQ with the span on the frame's socket, Calculate disabled, the frame busy.
    void SendSizeRequest(const SegmentRecord& record);
    // The recorder's size (KB): the label and buttons, or the disk-full notice when the download drive would
    // keep less than 100 MB (the connection's and the frame's megabytes for its text).
    void ShowTransSize(DWORD nSizeKB);
    // Backup, once the view has closed its pickers and built the span: the name prompt, the writer handed to
    // the connection, the flags, TRANS_DATA_REQ, then (after nPauseMs) the frame's end. The view may be gone
    // when it returns.
    void RunBackup(const SegmentRecord& record, DWORD nPauseMs);
    // A changed span: an empty size label, Calculate on, Backup off.
    void ResetTransSize();

private:
    // The typed name; *pbClosedByLink tells whether the link closed the prompt.
    std::string AskName(bool* pbClosedByLink) const;

    CFrameViewDlg* m_pView;
    CRemoteSearchDlg* const& m_rFrame;
    CSkinStatic& m_rSize;
    CSkinTextButton& m_rCalculate;
    CSkinTextButton& m_rBackup;
};
