// The common file dialogs over the toolkit's own file dialog, modal the way the program's dialogs are.
#include "afxfiledlg.h"

#include "afxfile.h"
#include "filedlghost.h"
#include "wndinternal.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace
{
// Kept per thread, so CommDlgExtendedError reports on the calling thread's own last dialog.
// RunFileDialog copies the value back when the dialog ran on the GUI thread.
thread_local DWORD t_dwLastError = 0;

// The Win32 list "a\0b\0c\0d\0\0" as its strings.
std::vector<std::string> SplitDoubleNul(LPCSTR p)
{
    std::vector<std::string> parts;
    if (p == nullptr)
        return parts;
    // An empty string ends the list, so the text must close with two zeros: "A\0*.a\0\0" gives "A"
    // and "*.a".
    while (*p != '\0')
    {
        parts.emplace_back(p);
        p += parts.back().size() + 1;
    }
    return parts;
}

QString FromText(const std::string& text)
{
    return QString::fromUtf8(text.data(), int(text.size()));
}

// The folder to start in: a Windows-shaped path is mapped; an empty or missing one gives none.
QString StartFolder(LPCSTR lpstrInitialDir)
{
    if (lpstrInitialDir == nullptr || *lpstrInitialDir == '\0')
        return QString();
    const std::string mapped = MapWindowsPath(lpstrInitialDir);
    if (mapped.empty())
        return QString();
    return FromText(mapped);
}

// Sets the toolkit dialog up from the structure: mode, filters, start folder and name, default extension.
void ConfigureDialog(QFileDialog* pDialog, LPOPENFILENAMEA lpofn, bool bOpen)
{
    // FitFileListColumns looks up the toolkit's own child widgets by name, so the dialog has to be
    // built from them and not be the platform's native one.
    pDialog->setOption(QFileDialog::DontUseNativeDialog, true);
    pDialog->setAcceptMode(bOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    pDialog->setFileMode(bOpen && (lpofn->Flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                     : QFileDialog::AnyFile);
    if (!bOpen && (lpofn->Flags & OFN_OVERWRITEPROMPT) == 0)
        pDialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    if (lpofn->lpstrTitle != nullptr && *lpofn->lpstrTitle != '\0')
        pDialog->setWindowTitle(QString::fromUtf8(lpofn->lpstrTitle));
    else
        pDialog->setWindowTitle(bOpen ? "Open" : "Save As");
    QStringList filters;
    for (const std::string& filter : zr::FileDialogFilters(lpofn->lpstrFilter))
        filters << FromText(filter);
    if (!filters.isEmpty())
    {
        pDialog->setNameFilters(filters);
        // The caller's index counts from 1: 2 picks the second filter. 0 means the first one, and
        // so does an index past the end, through the fallback of value().
        const int nIndex = lpofn->nFilterIndex >= 1 ? int(lpofn->nFilterIndex) - 1 : 0;
        pDialog->selectNameFilter(filters.value(nIndex, filters.first()));
    }
    const QString folder = StartFolder(lpofn->lpstrInitialDir);
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        pDialog->setDirectory(folder);
    // The start name may hold a folder of its own.
    const size_t nNameLength = strnlen(lpofn->lpstrFile, lpofn->nMaxFile);
    // A length equal to nMaxFile means no terminating zero was found. Such a name is left out,
    // because MapWindowsPath takes no length.
    if (nNameLength > 0 && nNameLength < lpofn->nMaxFile)
        pDialog->selectFile(FromText(MapWindowsPath(lpofn->lpstrFile)));
    if (lpofn->lpstrDefExt != nullptr && *lpofn->lpstrDefExt != '\0')
        pDialog->setDefaultSuffix(QString::fromUtf8(lpofn->lpstrDefExt));
}

// The chosen path into the structure (name offsets, title); FALSE when none was chosen or it does not fit.
BOOL StoreChosen(LPOPENFILENAMEA lpofn, const QString& chosen)
{
    if (chosen.isEmpty())
        return FALSE;

    const QByteArray path = chosen.toUtf8();
    // The extra byte is the terminating zero: a path of 260 bytes needs nMaxFile of at least 261.
    // The length is counted in UTF-8 bytes, not in characters.
    if (DWORD(path.size()) + 1 > lpofn->nMaxFile)
    {
        // The size it needs, in the first two bytes, when they fit.
        if (lpofn->nMaxFile >= 2)
        {
            // The size includes the terminating zero and is capped at 65535, what a WORD can hold.
            // A path of 300 bytes reports 301. It is copied bytewise because a char buffer need
            // not be aligned for a WORD.
            const WORD wNeeded = WORD(std::min<qsizetype>(path.size() + 1, 0xFFFF));
            std::memcpy(lpofn->lpstrFile, &wNeeded, sizeof(wNeeded));
        }
        t_dwLastError = FNERR_BUFFERTOOSMALL;
        return FALSE;
    }
    std::memcpy(lpofn->lpstrFile, path.constData(), size_t(path.size()) + 1);
    const int nSlash = path.lastIndexOf('/');
    // Without a slash lastIndexOf gives -1, so the name starts at 0.
    const int nOffset = nSlash + 1;
    const int nDot = path.lastIndexOf('.');
    lpofn->nFileOffset = WORD(nOffset);
    // For "/a/b.txt" the name starts at 3 and the extension at 5. For "/a.d/b" the last dot
    // belongs to the folder, so the offset is 6, the terminating zero. A name whose only dot comes
    // first counts as having no extension.
    lpofn->nFileExtension = WORD(nDot > nOffset ? nDot + 1 : path.size());
    if (lpofn->lpstrFileTitle != nullptr && lpofn->nMaxFileTitle > 0)
    {
        const QByteArray name = path.mid(nOffset);
        // Unlike the path, a title that is too long is cut to fit and the call still succeeds.
        const size_t n = std::min<size_t>(size_t(name.size()), lpofn->nMaxFileTitle - 1);
        std::memcpy(lpofn->lpstrFileTitle, name.constData(), n);
        lpofn->lpstrFileTitle[n] = '\0';
    }
    return TRUE;
}

// As wide as the list's columns and the side panel need to show whole, up to the width of the work area of
// the owner's monitor (the primary one without an owner).
void OpenWideEnough(QFileDialog* pDialog, HWND hOwner)
{
    // The present width is part of the limit, so the dialog is never made narrower. A result of 0,
    // when the list's widgets are not found, changes nothing.
    const int nWidth =
        zr::FitFileListColumns(pDialog, std::max(zr::WorkAreaWidthOf(hOwner), pDialog->width()));
    if (nWidth > pDialog->width())
        pDialog->resize(nWidth, pDialog->height());
}

BOOL RunFileDialog(LPOPENFILENAMEA lpofn, bool bOpen)
{
    // Cleared before anything else, so a cancelled dialog leaves 0 and a caller can tell it from a
    // failure, since both return FALSE.
    t_dwLastError = 0;
    if (lpofn == nullptr || lpofn->lStructSize < sizeof(OPENFILENAMEA) || lpofn->lpstrFile == nullptr ||
        lpofn->nMaxFile == 0)
    {
        t_dwLastError = lpofn == nullptr || lpofn->lStructSize < sizeof(OPENFILENAMEA) ? CDERR_STRUCTSIZE
                                                                                       : CDERR_INITIALIZATION;
        return FALSE;
    }
    if (!zr::IsGuiThread())
    {
        // The dialog is a window of the GUI thread; the caller waits for the answer.
        DWORD dwError = 0;
        // The lambda may capture locals by reference because this thread waits here until it has
        // run.
        const LRESULT result = zr::RunOnGuiAndWait(
            [&]() -> LRESULT
            {
                const BOOL ok = RunFileDialog(lpofn, bOpen);
                // The inner call set the GUI thread's copy of the error. It travels through
                // dwError, as the caller's thread has a copy of its own.
                dwError = t_dwLastError;
                return ok;
            });
        t_dwLastError = dwError;
        return result != 0 ? TRUE : FALSE;
    }

    // The owner's top-level window is disabled while the dialog runs, as under any modal dialog.
    HWND hOwner = nullptr;
    if (lpofn->hwndOwner != nullptr && IsWindow(lpofn->hwndOwner))
        hOwner = zr::TopLevelOfWindow(lpofn->hwndOwner);
    // The run number ties together the steps that follow: EndModalRun brings the owner back, and
    // ForgetModalRun comes last, once the dialog is deleted.
    const unsigned nRun = zr::BeginModalRun(hOwner);

    // As a child of the owner's widget the dialog is destroyed with it, possibly while the loop
    // below runs. The QPointer then turns null, which is why it is tested again after each stage.
    QPointer<QFileDialog> dialog = new QFileDialog(hOwner != nullptr ? zr::WidgetOfWindow(hOwner) : nullptr);
    zr::SetModalRunToolkitBox(nRun, dialog);
    // The dialog must outlive its closing, since the selected files are read from it after the
    // loop.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    ConfigureDialog(dialog, lpofn, bOpen);
    OpenWideEnough(dialog, hOwner);

    bool bDone = false;
    // Stays Rejected if the dialog is destroyed without finishing, so that counts as a cancel.
    int nResult = QDialog::Rejected;
    QObject::connect(dialog.data(), &QDialog::finished,
                     [&](int result)
                     {
                         nResult = result;
                         bDone = true;
                         zr::EnsureWake();
                     });
    dialog->show();
    zr::MarkModalForWindowManager(dialog);
    dialog->raise();
    dialog->activateWindow();
    zr::RunLoopUntil([&]() { return bDone || dialog.isNull(); });

    QString chosen;
    if (!dialog.isNull())
    {
        if (nResult == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = QDir::cleanPath(dialog->selectedFiles().first());
    }
    // The owner comes back before the dialog goes, so the focus returns to it (or to a box that runs over
    // it).
    zr::EndModalRun(nRun);
    if (!dialog.isNull())
    {
        dialog->hide();
        delete dialog.data();
    }
    zr::ForgetModalRun(nRun);
    // A cancel arrives here as an empty path: StoreChosen returns FALSE and leaves both the
    // caller's buffer and the error at 0 untouched.
    return StoreChosen(lpofn, chosen);
}
} // namespace

namespace zr
{
// Turns name and pattern pairs into the toolkit's form: "Text\0*.txt;*.log\0\0" becomes "Text
// (*.txt *.log)".
std::vector<std::string> FileDialogFilters(LPCSTR lpstrFilter)
{
    std::vector<std::string> filters;
    const std::vector<std::string> parts = SplitDoubleNul(lpstrFilter);
    // Steps by pairs; a last name without a pattern is dropped.
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
    {
        std::string patterns = parts[i + 1];
        for (char& c : patterns)
        {
            if (c == ';')
                c = ' ';
        }
        // A pattern of nothing but separators, such as ";", is blank by now and gives no filter.
        if (patterns.find_first_not_of(' ') == std::string::npos)
            continue;
        filters.push_back(parts[i] + " (" + patterns + ")");
    }
    return filters;
}
} // namespace zr

BOOL GetOpenFileNameA(LPOPENFILENAMEA lpofn)
{
    return RunFileDialog(lpofn, true);
}

BOOL GetSaveFileNameA(LPOPENFILENAMEA lpofn)
{
    return RunFileDialog(lpofn, false);
}

DWORD CommDlgExtendedError()
{
    return t_dwLastError;
}

// ---- CFileDialog -------------------------------------------------------------------------------------

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName, DWORD dwFlags,
                         LPCTSTR lpszFilter, CWnd* pParentWnd)
    : CDialog(0, pParentWnd), m_bOpenFileDialog(bOpenFileDialog)
{
    std::memset(&m_ofn, 0, sizeof(m_ofn));
    std::memset(m_szFileName, 0, sizeof(m_szFileName));
    std::memset(m_szFileTitle, 0, sizeof(m_szFileTitle));
    if (lpszFileName != nullptr)
    {
        // A longer name is cut to leave the last byte, which the memset above made the terminating
        // zero.
        const size_t n = strnlen(lpszFileName, sizeof(m_szFileName) - 1);
        std::memcpy(m_szFileName, lpszFileName, n);
    }
    if (lpszFilter != nullptr)
    {
        // MFC's '|' separators become the Win32 list's zeros.
        m_strFilter = lpszFilter;
        for (char& c : m_strFilter)
        {
            if (c == '|')
                c = '\0';
        }
        // Two zeros are added whatever the filter ends with, so SplitDoubleNul finds the end even
        // when the closing "||" is absent. Surplus zeros do no harm, as reading stops at the first
        // empty string.
        m_strFilter.push_back('\0');
        m_strFilter.push_back('\0');
    }
    if (lpszDefExt != nullptr)
        m_strDefExt = lpszDefExt;
    m_ofn.lStructSize = sizeof(m_ofn);
    // The structure points into this object's own buffers and strings, so those must stay in
    // place, and m_strFilter and m_strDefExt unchanged, for as long as m_ofn is used.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof(m_szFileName);
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = sizeof(m_szFileTitle);
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
    m_ofn.lpstrFilter = m_strFilter.empty() ? nullptr : m_strFilter.c_str();
    m_ofn.lpstrDefExt = lpszDefExt != nullptr ? m_strDefExt.c_str() : nullptr;
}

INT_PTR CFileDialog::DoModal()
{
    HWND hOwner = nullptr;
    CWnd::GetSafeOwner(m_pParentWnd, &hOwner);
    m_ofn.hwndOwner = hOwner;
    // Both the flag and a template name are needed; otherwise the plain dialog runs and no child
    // window is created.
    if ((m_ofn.Flags & OFN_ENABLETEMPLATE) != 0 && m_ofn.lpTemplateName != nullptr)
        return DoModalWithTemplate(hOwner);
    const BOOL ok = m_bOpenFileDialog ? GetOpenFileNameA(&m_ofn) : GetSaveFileNameA(&m_ofn);
    return ok ? IDOK : IDCANCEL;
}

INT_PTR CFileDialog::DoModalWithTemplate(HWND hOwner)
{
    if (!zr::IsGuiThread())
        return zr::RunOnGuiAndWait([this, hOwner]() -> LRESULT { return DoModalWithTemplate(hOwner); });
    t_dwLastError = 0;
    if (m_ofn.lStructSize < sizeof(OPENFILENAMEA) || m_ofn.lpstrFile == nullptr || m_ofn.nMaxFile == 0)
    {
        t_dwLastError = m_ofn.lStructSize < sizeof(OPENFILENAMEA) ? CDERR_STRUCTSIZE : CDERR_INITIALIZATION;
        return IDCANCEL;
    }
    // The template is named by its id (a name that is no id gives no template).
    const uintptr_t nTemplate = reinterpret_cast<uintptr_t>(m_ofn.lpTemplateName);
    // Remembered because createChild below makes this object a child of the host window; the
    // caller's parent is put back after the run.
    CWnd* const pOwner = m_pParentWnd;
    zr::HostedFileDialog spec;
    spec.hOwner = hOwner;
    spec.caption = m_ofn.lpstrTitle != nullptr && *m_ofn.lpstrTitle != '\0' ? m_ofn.lpstrTitle
                   : m_bOpenFileDialog                                      ? "Open"
                                                                            : "Save As";
    spec.configure = [this](QFileDialog* pDialog)
    { ConfigureDialog(pDialog, &m_ofn, m_bOpenFileDialog != FALSE); };
    spec.createChild = [this, nTemplate](HWND hHost) -> HWND
    {
        // Set before Create, so that OnOK and OnCancel can reach the host as soon as the child
        // exists.
        m_hHost = hHost;
        // A resource id fits in 16 bits, so a larger value is a pointer to a name. Returning null
        // still lets the dialog run, just without a child below the list.
        if (nTemplate == 0 || nTemplate > 0xFFFF || !Create(UINT(nTemplate), CWnd::FromHandle(hHost)))
            return nullptr;
        return m_hWnd;
    };
    spec.selectionChanged = [this](const QString& path)
    {
        // Stored before the handler is called, so an override of OnFileNameChange that asks
        // GetPathName gets the new selection.
        m_strSelection = QDir::cleanPath(path).toStdString();
        OnFileNameChange();
    };
    spec.folderChanged = [this](const QString& folder)
    {
        m_strFolder = QDir::cleanPath(folder).toStdString();
        // A selection from the previous folder no longer applies, so GetPathName is empty until
        // something is selected here.
        m_strSelection.clear();
        OnFolderChange();
    };
    // While this is set, GetPathName and GetFolderPath answer from the live selection and folder
    // instead of the finished result.
    m_bRunning = true;
    const QStringList chosen = zr::RunHostedFileDialog(spec);
    m_bRunning = false;
    m_hHost = nullptr;
    m_strSelection.clear();
    m_strFolder.clear();
    if (m_hWnd != nullptr)
        DestroyWindow();
    m_pParentWnd = pOwner;
    // The list is empty after a cancel, and value(0) then gives an empty path, which StoreChosen
    // turns into FALSE. A path too long for the buffer also ends as IDCANCEL.
    return StoreChosen(&m_ofn, chosen.value(0)) ? IDOK : IDCANCEL;
}

// The child does not end itself: its OK goes to the host, which has the toolkit dialog check and
// accept the choice, and that ends the run.
void CFileDialog::OnOK()
{
    if (m_hHost != nullptr && IsWindow(m_hHost))
        ::SendMessage(m_hHost, WM_COMMAND, IDOK, 0);
}

// Handed to the host likewise, which hides the list and ends the modal run with IDCANCEL.
void CFileDialog::OnCancel()
{
    if (m_hHost != nullptr && IsWindow(m_hHost))
        ::SendMessage(m_hHost, WM_COMMAND, IDCANCEL, 0);
}

CString CFileDialog::GetPathName() const
{
    if (m_bRunning)
        return CString(m_strSelection.c_str());
    return CString(m_ofn.lpstrFile != nullptr ? m_ofn.lpstrFile : "");
}

// Meaningful only while the templated dialog runs; before and after it the result is empty.
CString CFileDialog::GetFolderPath() const
{
    return CString(m_bRunning ? m_strFolder.c_str() : "");
}

CString CFileDialog::GetFileName() const
{
    const CString path = GetPathName();
    const int nSlash = path.ReverseFind('/');
    return nSlash >= 0 ? path.Mid(nSlash + 1) : path;
}

// Only the last dot counts: "a.tar.gz" gives "gz", without the dot.
CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    const int nDot = name.ReverseFind('.');
    return nDot >= 0 ? name.Mid(nDot + 1) : CString();
}

// Drops the last extension, "a.tar.gz" giving "a.tar", whereas the lpstrFileTitle buffer filled by
// StoreChosen keeps it.
CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int nDot = name.ReverseFind('.');
    return nDot >= 0 ? name.Left(nDot) : name;
}
