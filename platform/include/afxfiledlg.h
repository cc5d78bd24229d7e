// The common file dialogs: GetOpenFileName / GetSaveFileName and MFC's CFileDialog over them.
//
// The dialog is the toolkit's own (not the desktop's), and modal the way the program's dialogs are: its owner
// is disabled while it runs and everything else keeps running. Paths in and out are the program's own: the
// start folder may be Windows-shaped (it is mapped), the chosen file comes back as a full Linux path.
// Filters are the Win32 pairs of description and pattern list ("Logs\0*.log;*.txt\0\0"); CFileDialog takes
// MFC's form with '|' between the parts ("(*.log)|*.log|").
//
// A CFileDialog with a custom template (OFN_ENABLETEMPLATE and lpTemplateName, a dialog template id) shows
// the template's controls below the file list: the template becomes a child dialog whose window is the
// CFileDialog object's own, so a derived class exchanges data with them and initialises them in
// OnInitDialog as with any dialog, and hears of the selection through OnFileNameChange and OnFolderChange.
#pragma once

#include "afxdlg.h"
#include "afxstr.h"
#include "afxwnd.h"

#include <string>
#include <vector>

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_EXPLORER 0x00080000
#define OFN_ENABLESIZING 0x00800000

// CommDlgExtendedError codes.
#define CDERR_GENERALCODES 0x0000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAMEA
{
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based; 0 picks the first filter
    LPSTR lpstrFile;    // in: the start name (may be empty); out: the chosen full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out: the chosen name without its folder (optional)
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;    // out: where the name starts in lpstrFile
    WORD nFileExtension; // out: where the extension starts (the terminating zero when there is none)
    LPCSTR lpstrDefExt;  // added to a name typed without one (NULL or empty: nothing)
    LPARAM lCustData;
    void* lpfnHook; // not used
    LPCSTR lpTemplateName;
};
typedef OPENFILENAMEA OPENFILENAME;
typedef OPENFILENAMEA* LPOPENFILENAMEA;
typedef OPENFILENAMEA* LPOPENFILENAME;

// TRUE with the chosen file; FALSE when cancelled or on an error (CommDlgExtendedError tells which; 0 after
// a cancel). A path that does not fit nMaxFile gives FNERR_BUFFERTOOSMALL with the size it needs in the first
// two bytes of lpstrFile. Called from another thread, the dialog runs on the GUI thread.
BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn);
BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn);
DWORD CommDlgExtendedError();
inline BOOL GetOpenFileName(LPOPENFILENAMEA lpofn)
{
    return GetOpenFileNameA(lpofn);
}
inline BOOL GetSaveFileName(LPOPENFILENAMEA lpofn)
{
    return GetSaveFileNameA(lpofn);
}

class CFileDialog : public CDialog
{
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                         CWnd* pParentWnd = nullptr);
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK or IDCANCEL.
    INT_PTR DoModal() override;
    // The chosen file (while a dialog with a template runs: the selection): full path, name, extension
    // without the dot, name without the extension.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    // The folder the dialog shows (a dialog with a template, while it runs; else empty).
    CString GetFolderPath() const;

    // Set before DoModal to change what the constructor filled in (lpstrInitialDir, lpstrTitle, Flags...).
    OPENFILENAMEA m_ofn;
    BOOL m_bOpenFileDialog;

protected:
    // A dialog with a template: the selection moved to a file or folder (GetPathName) / the dialog entered a
    // folder (also once when it opens). Called on the GUI thread.
    virtual void OnFileNameChange() {}
    virtual void OnFolderChange() {}
    // The template's Enter and Escape: the file dialog's own Open and Cancel.
    void OnOK() override;
    void OnCancel() override;

    char m_szFileName[MAX_PATH];
    char m_szFileTitle[MAX_PATH];
    std::string m_strFilter;
    std::string m_strDefExt;

private:
    INT_PTR DoModalWithTemplate(HWND hOwner);

    std::string m_strSelection; // while a dialog with a template runs
    std::string m_strFolder;
    bool m_bRunning = false;
    HWND m_hHost = nullptr;
};

namespace zr
{
// The filter pairs of an OPENFILENAME filter as the toolkit dialog names them: "description (patterns)",
// the patterns separated by blanks; a pair without a pattern list is left out.
std::vector<std::string> FileDialogFilters(LPCSTR lpstrFilter);
} // namespace zr
