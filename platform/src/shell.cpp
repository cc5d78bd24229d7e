// The folder browser over the toolkit's folder chooser, the item-id lists it hands back and the shell
// allocator that frees them.
#include "afxshell.h"

#include "afxfile.h"
#include "filedlghost.h"
#include "wndinternal.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace
{
// What an item holds: its first byte tells, the rest is the folder's path and a zero.
constexpr BYTE kItemFolder = 1;
constexpr BYTE kItemComputer = 2;
// The item's bytes before its payload: cb and the kind.
constexpr size_t kItemHeader = sizeof(USHORT) + 1;

class CShellMalloc : public IMalloc
{
public:
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override { return m_nRefs > 1 ? --m_nRefs : 1; }
    void* Alloc(SIZE_T cb) override { return std::malloc(cb != 0 ? cb : 1); }
    void* Realloc(void* pv, SIZE_T cb) override { return std::realloc(pv, cb != 0 ? cb : 1); }
    void Free(void* pv) override { std::free(pv); }

private:
    std::atomic<ULONG> m_nRefs{1};
};

CShellMalloc& ShellMalloc()
{
    static CShellMalloc s_malloc;
    return s_malloc;
}

// A list of one item of the kind with the path (the computer's is empty), then the terminating zero.
LPITEMIDLIST MakeIdList(BYTE kind, const std::string& path)
{
    const size_t cbItem = kItemHeader + path.size() + 1;
    if (cbItem > 0xFFFF)
        return nullptr;
    auto* p = static_cast<BYTE*>(ShellMalloc().Alloc(cbItem + sizeof(USHORT)));
    if (p == nullptr)
        return nullptr;
    const USHORT cb = USHORT(cbItem);
    std::memcpy(p, &cb, sizeof(cb));
    p[sizeof(USHORT)] = kind;
    std::memcpy(p + kItemHeader, path.c_str(), path.size() + 1);
    const USHORT end = 0;
    std::memcpy(p + cbItem, &end, sizeof(end));
    return reinterpret_cast<LPITEMIDLIST>(p);
}

// The list's item, checked: its kind and its path; false for an empty or damaged list.
bool ReadIdList(LPCITEMIDLIST pidl, BYTE* pKind, std::string* pPath)
{
    if (pidl == nullptr)
        return false;
    const auto* p = reinterpret_cast<const BYTE*>(pidl);
    USHORT cb = 0;
    std::memcpy(&cb, p, sizeof(cb));
    if (cb < kItemHeader + 1)
        return false;
    const BYTE kind = p[sizeof(USHORT)];
    const char* pszPath = reinterpret_cast<const char*>(p + kItemHeader);
    const size_t nMax = cb - kItemHeader;
    const size_t n = strnlen(pszPath, nMax);
    if (n == nMax || (kind != kItemFolder && kind != kItemComputer))
        return false;
    *pKind = kind;
    pPath->assign(pszPath, n);
    return true;
}

// The folder the browser starts in: the root's folder, the file system's root for the computer.
QString StartFolder(LPCITEMIDLIST pidlRoot)
{
    BYTE kind = 0;
    std::string path;
    if (ReadIdList(pidlRoot, &kind, &path) && kind == kItemFolder &&
        QFileInfo(QString::fromStdString(path)).isDir())
        return QString::fromStdString(path);
    return QDir::rootPath();
}

// The chosen folder's own name into the caller's MAX_PATH buffer, never cutting a character.
void CopyDisplayName(LPSTR pszDisplayName, const QString& folder)
{
    if (pszDisplayName == nullptr)
        return;
    const QString name = QFileInfo(folder).fileName();
    const QByteArray bytes = (name.isEmpty() ? folder : name).toUtf8();
    size_t n = std::min<size_t>(size_t(bytes.size()), MAX_PATH - 1);
    if (n < size_t(bytes.size()))
        while (n > 0 && (static_cast<unsigned char>(bytes[qsizetype(n)]) & 0xC0) == 0x80)
            --n;
    std::memcpy(pszDisplayName, bytes.constData(), n);
    pszDisplayName[n] = '\0';
}

std::mutex g_hookLock;
std::function<void(HWND)> g_hook; // under g_hookLock

std::function<void(HWND)> BrowserHook()
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    return g_hook;
}

LPITEMIDLIST RunBrowser(LPBROWSEINFOA lpbi)
{
    zr::HostedFileDialog spec;
    spec.hOwner = lpbi->hwndOwner;
    spec.caption = "Browse For Folder";
    spec.label = lpbi->lpszTitle != nullptr ? lpbi->lpszTitle : "";
    const QString start = StartFolder(lpbi->pidlRoot);
    spec.configure = [start](QFileDialog* pDialog)
    {
        pDialog->setFileMode(QFileDialog::Directory);
        pDialog->setOption(QFileDialog::ShowDirsOnly, true);
        pDialog->setDirectory(start);
    };
    const BFFCALLBACK lpfn = lpbi->lpfn;
    const LPARAM lpData = lpbi->lParam;
    // The dialog runs inside this call: the handlers may refer to its locals.
    HWND hBrowser = nullptr;
    spec.initialized = [&](HWND hWnd)
    {
        hBrowser = hWnd;
        if (lpfn != nullptr)
            lpfn(hWnd, BFFM_INITIALIZED, 0, lpData);
        if (const auto hook = BrowserHook())
            hook(hWnd);
    };
    spec.selectionChanged = [&](const QString& path)
    {
        if (lpfn == nullptr || hBrowser == nullptr)
            return;
        LPITEMIDLIST pidl = MakeIdList(kItemFolder, path.toStdString());
        if (pidl == nullptr)
            return;
        lpfn(hBrowser, BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl), lpData);
        ShellMalloc().Free(pidl);
    };
    const QStringList chosen = zr::RunHostedFileDialog(spec);
    if (chosen.isEmpty() || !QFileInfo(chosen.first()).isDir())
        return nullptr;
    CopyDisplayName(lpbi->pszDisplayName, chosen.first());
    return MakeIdList(kItemFolder, chosen.first().toStdString());
}
} // namespace

HRESULT SHGetMalloc(LPMALLOC* ppMalloc)
{
    if (ppMalloc == nullptr)
        return E_INVALIDARG;
    ShellMalloc().AddRef();
    *ppMalloc = &ShellMalloc();
    return S_OK;
}

void CoTaskMemFree(void* pv)
{
    ShellMalloc().Free(pv);
}

HRESULT SHGetSpecialFolderLocation(HWND, int nFolder, LPITEMIDLIST* ppidl)
{
    if (ppidl == nullptr)
        return E_INVALIDARG;
    *ppidl = nullptr;
    switch (nFolder)
    {
    case CSIDL_DRIVES:
        *ppidl = MakeIdList(kItemComputer, "");
        break;
    case CSIDL_DESKTOP:
    case CSIDL_PERSONAL:
        *ppidl = MakeIdList(kItemFolder, MapWindowsPath("C:\\"));
        break;
    default:
        return E_INVALIDARG;
    }
    return *ppidl != nullptr ? S_OK : E_OUTOFMEMORY;
}

LPITEMIDLIST SHBrowseForFolderA(LPBROWSEINFOA lpbi)
{
    if (lpbi == nullptr)
        return nullptr;
    if (!zr::IsGuiThread())
    {
        // The browser is a window of the GUI thread; the caller waits for the answer.
        return reinterpret_cast<LPITEMIDLIST>(
            zr::RunOnGuiAndWait([lpbi]() -> LRESULT { return reinterpret_cast<LRESULT>(RunBrowser(lpbi)); }));
    }
    return RunBrowser(lpbi);
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath)
{
    if (pszPath == nullptr)
        return FALSE;
    pszPath[0] = '\0';
    BYTE kind = 0;
    std::string path;
    if (!ReadIdList(pidl, &kind, &path) || kind != kItemFolder || path.empty() || path.size() >= MAX_PATH)
        return FALSE;
    std::memcpy(pszPath, path.c_str(), path.size() + 1);
    return TRUE;
}

namespace zr
{
void SetFolderBrowserHook(std::function<void(HWND hBrowser)> fn)
{
    std::lock_guard<std::mutex> lock(g_hookLock);
    g_hook = std::move(fn);
}

std::string FolderShownByBrowser(HWND hBrowser)
{
    QFileDialog* pDialog = FileDialogOfHost(hBrowser);
    return pDialog != nullptr ? pDialog->directory().absolutePath().toStdString() : std::string();
}

void AnswerFolderBrowser(HWND hBrowser, const char* pszFolder)
{
    const bool bCancel = pszFolder == nullptr;
    const QString folder = bCancel ? QString() : QString::fromUtf8(pszFolder);
    PostEffect(
        [hBrowser, bCancel, folder]()
        {
            QPointer<QFileDialog> pDialog = FileDialogOfHost(hBrowser);
            if (pDialog.isNull())
                return;
            if (bCancel)
            {
                pDialog->reject();
                return;
            }
            if (!QFileInfo(folder).isDir())
                return;
            if (auto* pEdit = pDialog->findChild<QLineEdit*>("fileNameEdit"))
                pEdit->setText(folder);
            else
                pDialog->selectFile(folder);
            static_cast<QDialog*>(pDialog.data())->accept(); // the file dialog's own check
        });
}
} // namespace zr
