// The toolkit's file dialog inside a modal window of the program's own (see filedlghost.h).
#include "filedlghost.h"

#include "afxdlg.h"
#include "afxshell.h"
#include "wndinternal.h"
#include "wndwidget.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QLocale>
#include <QPointer>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdio>

namespace zr
{
namespace
{
constexpr int kListWidth = 640;
constexpr int kListHeight = 400;
constexpr int kLabelHeight = 24;
constexpr int kListColumns = 4;         // name, size, type, date modified
constexpr int kMeasuredEntries = 2000;  // a folder's first entries are enough to size its columns by
constexpr int kNameColumnAtLeast = 160; // what the name column keeps when the screen is too narrow for all

// The patterns of the dialog's chosen filter ("Pictures (*.jpg *.bmp)": *.jpg and *.bmp); none: every file.
QStringList FilterPatterns(const QFileDialog* pDialog)
{
    const QString filter = pDialog->selectedNameFilter();
    const qsizetype nOpen = filter.lastIndexOf('('), nClose = filter.lastIndexOf(')');
    const QString patterns =
        nOpen >= 0 && nClose > nOpen ? filter.mid(nOpen + 1, nClose - nOpen - 1) : filter;
    return patterns.split(' ', Qt::SkipEmptyParts);
}

// What the file list shows of the folder the dialog is in: its folders, then its files that pass the filter.
QFileInfoList ListedEntries(const QFileDialog* pDialog)
{
    QDir dir(pDialog->directory());
    dir.setNameFilters(FilterPatterns(pDialog));
    QDir::Filters filters = QDir::AllDirs | QDir::NoDotAndDotDot;
    if (!pDialog->testOption(QFileDialog::ShowDirsOnly))
        filters |= QDir::Files;
    dir.setFilter(filters);
    dir.setSorting(QDir::Name | QDir::DirsFirst);
    QFileInfoList entries = dir.entryInfoList();
    if (entries.size() > kMeasuredEntries)
        entries.resize(kMeasuredEntries);
    return entries;
}

// An entry's text in a column of the list, as the list's model words it.
QString ColumnText(const QFileDialog* pDialog, const QFileInfo& info, int nColumn)
{
    switch (nColumn)
    {
    case 0:
        return info.fileName();
    case 1:
        return info.isDir() ? QString() : QLocale::system().formattedDataSize(info.size());
    case 2:
        return pDialog->iconProvider() != nullptr ? pDialog->iconProvider()->type(info) : QString();
    default:
        return QLocale::system().toString(info.lastModified(), QLocale::ShortFormat);
    }
}

// The width of a view's cell that shows text whole (with an icon before it, for bIcon), as its items are
// drawn.
int CellWidth(const QAbstractItemView* pView, const QString& text, bool bIcon)
{
    QStyleOptionViewItem option;
    option.initFrom(pView);
    option.font = pView->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    if (bIcon)
    {
        const int nIcon = pView->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, pView);
        option.features |= QStyleOptionViewItem::HasDecoration;
        option.decorationSize = pView->iconSize().isValid() ? pView->iconSize() : QSize(nIcon, nIcon);
    }
    return pView->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), pView).width();
}

// The room across that the frames and layout margins of the widgets from pInner's parent up to pOuter take.
int RoomAround(const QWidget* pInner, const QWidget* pOuter)
{
    int nRoom = 0;
    for (const QWidget* w = pInner->parentWidget(); w != nullptr; w = w->parentWidget())
    {
        if (const auto* pFrame = qobject_cast<const QFrame*>(w); pFrame != nullptr)
            nRoom += 2 * pFrame->frameWidth();
        if (w->layout() != nullptr)
            nRoom += w->layout()->contentsMargins().left() + w->layout()->contentsMargins().right();
        if (w == pOuter)
            break;
    }
    return nRoom;
}

// The width the side panel needs for its places' names (the places are there from the start).
int SidePanelWidth(const QListView* pSidebar)
{
    const QAbstractItemView* pPlaces = pSidebar;
    return pPlaces->sizeHintForColumn(0) + 2 * pSidebar->frameWidth();
}

// The width each column of the list needs for the texts of the listed entries and for its heading.
std::array<int, kListColumns> ColumnWidths(const QFileDialog* pDialog, const QTreeView* pList)
{
    std::array<int, kListColumns> widths{};
    for (int c = 0; c < kListColumns; ++c)
        widths[size_t(c)] = pList->header()->sectionSizeHint(c);
    const int nIndent = pList->rootIsDecorated() ? pList->indentation() : 0;
    for (const QFileInfo& info : ListedEntries(pDialog))
        for (int c = 0; c < kListColumns; ++c)
            widths[size_t(c)] =
                std::max(widths[size_t(c)],
                         CellWidth(pList, ColumnText(pDialog, info, c), c == 0) + (c == 0 ? nIndent : 0));
    return widths;
}

// Embedded in another window, the toolkit dialog would hand Tab to that window, which keeps the focus to
// itself: Tab moves through the dialog's own widgets instead.
class EmbeddedFileDialog : public QFileDialog
{
public:
    explicit EmbeddedFileDialog(QWidget* parent) : QFileDialog(parent)
    {
        setWindowFlags(Qt::Widget);
        setSizeGripEnabled(false); // the window around it has a fixed size
    }

protected:
    bool focusNextPrevChild(bool next) override
    {
        QWidget* from = focusWidget() != nullptr ? focusWidget() : this;
        QWidget* w = from;
        do
        {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (w != this && isAncestorOf(w) && w->isVisibleTo(this) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) != 0)
            {
                w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        } while (w != from && w != nullptr);
        return false;
    }
};

// The toolkit's dialog takes its input from the window system itself, not through the host's messages: while
// the host is disabled (a box runs over it, the link's notice say) its clicks, wheel turns and keys are eaten
// at the host's native window, before the toolkit hands them on to the dialog's buttons and list. The filter
// watches the host's widget too, to sit on its native window from the show on (the window may be made anew
// until then).
class CDisabledHostFilter : public QObject
{
public:
    CDisabledHostFilter(HWND hHost, QWidget* pHost) : QObject(pHost), m_hHost(hHost)
    {
        pHost->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override
    {
        const QEvent::Type type = pEvent->type();
        if (type == QEvent::Show || type == QEvent::WinIdChange)
        {
            if (auto* pHost = qobject_cast<QWidget*>(pWatched);
                pHost != nullptr && pHost->windowHandle() != nullptr)
                pHost->windowHandle()->installEventFilter(this);
        }
        else if ((IsInputEvent(type) || type == QEvent::ShortcutOverride) && !::IsWindowEnabled(m_hHost))
            return true;
        return QObject::eventFilter(pWatched, pEvent);
    }

private:
    HWND m_hHost;
};

// The modal window: the file list on top, the caller's child window below it.
class CFileDialogHost : public CDialog
{
public:
    explicit CFileDialogHost(const HostedFileDialog& spec) : m_spec(spec)
    {
        m_pszTemplateText = "DIALOG 0\nSTYLE WS_POPUP|WS_CAPTION|WS_SYSMENU|DS_MODALFRAME\nSIZE 640 400\n";
    }

    const HostedFileDialog& m_spec;
    QPointer<QFileDialog> m_dialog;
    QStringList m_chosen;
    QString m_folder; // the folder last reported

protected:
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        SetWindowText(m_spec.caption.c_str());
        QWidget* host = WidgetOfWindow(m_hWnd);
        new CDisabledHostFilter(m_hWnd, host);
        const int nTop = AddLabel(host);
        m_dialog = new EmbeddedFileDialog(host);
        m_dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        if (m_spec.configure)
            m_spec.configure(m_dialog);
        Connect();
        HWND hChild = m_spec.createChild ? m_spec.createChild(m_hWnd) : nullptr;
        Layout(nTop, hChild);
        m_dialog->show();
        if (m_spec.initialized)
            m_spec.initialized(m_hWnd);
        // The dialog's first folder counts as a folder change, as every later one does.
        if (m_dialog)
            FolderShown(m_dialog->directory().absolutePath());
        return TRUE;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == BFFM_SETSELECTIONA)
        {
            ShowFolder(wParam, lParam);
            return 0;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

    // Enter on the window itself: the dialog's own Open, which checks what was typed.
    void OnOK() override
    {
        if (m_dialog)
            static_cast<QDialog*>(m_dialog.data())->accept(); // the file dialog's own check
    }

    void OnCancel() override
    {
        if (m_dialog)
            m_dialog->hide();
        EndDialog(IDCANCEL);
    }

private:
    // The folder browser's selection: the folder named by a path (bPath) or an item list.
    void ShowFolder(WPARAM bPath, LPARAM lParam)
    {
        char szPath[MAX_PATH] = "";
        if (lParam == 0 || !m_dialog)
            return;
        if (bPath)
            std::snprintf(szPath, sizeof szPath, "%s", reinterpret_cast<LPCSTR>(lParam));
        else if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(lParam), szPath))
            return;
        const QString folder = QString::fromUtf8(szPath);
        if (folder.isEmpty() || !QFileInfo(folder).isDir())
            return;
        m_dialog->setDirectory(folder);
        FolderShown(m_dialog->directory().absolutePath());
    }

    int AddLabel(QWidget* host)
    {
        if (m_spec.label.empty())
            return 0;
        auto* label = new QLabel(QString::fromStdString(m_spec.label), host);
        label->setGeometry(8, 0, kListWidth - 16, kLabelHeight);
        label->show();
        return kLabelHeight;
    }

    void Connect()
    {
        QObject::connect(m_dialog.data(), &QDialog::finished, m_dialog.data(),
                         [this](int result)
                         {
                             if (result == QDialog::Accepted && m_dialog)
                                 for (const QString& path : m_dialog->selectedFiles())
                                     m_chosen << QDir::cleanPath(path);
                             EndDialog(result == QDialog::Accepted ? IDOK : IDCANCEL);
                         });
        // A cleared selection (the list refilled) is no selection of its own.
        if (m_spec.selectionChanged)
            QObject::connect(m_dialog.data(), &QFileDialog::currentChanged, m_dialog.data(),
                             [this](const QString& path)
                             {
                                 if (!path.isEmpty())
                                     m_spec.selectionChanged(path);
                             });
        // Every way into another folder (a double click, a typed folder, the parent and history buttons)
        // moves the root of the dialog's file model; the dialog's own signal misses some of them.
        if (auto* pModel = m_dialog->findChild<QFileSystemModel*>())
            QObject::connect(pModel, &QFileSystemModel::rootPathChanged, m_dialog.data(),
                             [this](const QString& folder) { FolderShown(folder); });
        else
            QObject::connect(m_dialog.data(), &QFileDialog::directoryEntered, m_dialog.data(),
                             [this](const QString& folder) { FolderShown(folder); });
    }

    // The width of the work area of the screen the dialog opens on (its owner's).
    int WorkAreaWidth() const
    {
        const HWND hOn = m_spec.hOwner != nullptr && ::IsWindow(m_spec.hOwner) ? m_spec.hOwner : m_hWnd;
        return std::max(kListWidth, WorkAreaWidthOf(hOn));
    }

    void FolderShown(const QString& folder)
    {
        const QString cleaned = QDir::cleanPath(folder);
        if (cleaned == m_folder)
            return;
        m_folder = cleaned;
        if (m_spec.folderChanged)
            m_spec.folderChanged(cleaned);
    }

    // The list fills the width, as wide as its columns need to show whole (up to the screen's width); the
    // child keeps its own size and sits below the list.
    void Layout(int nTop, HWND hChild)
    {
        CRect rcChild(0, 0, 0, 0);
        if (hChild != nullptr && ::IsWindow(hChild))
            ::GetWindowRect(hChild, &rcChild);
        const int nWidth =
            std::max({kListWidth, rcChild.Width(), FitFileListColumns(m_dialog, WorkAreaWidth())});
        m_dialog->setGeometry(0, nTop, nWidth, kListHeight);
        if (hChild != nullptr && ::IsWindow(hChild))
        {
            ::SetWindowPos(hChild, nullptr, 0, nTop + kListHeight, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            ::ShowWindow(hChild, SW_SHOW);
        }
        SetWindowPos(nullptr, 0, 0, nWidth, nTop + kListHeight + rcChild.Height(), SWP_NOMOVE | SWP_NOZORDER);
        CenterWindow();
    }
};
} // namespace

QStringList RunHostedFileDialog(const HostedFileDialog& spec)
{
    CFileDialogHost host(spec);
    host.m_pParentWnd =
        spec.hOwner != nullptr && ::IsWindow(spec.hOwner) ? CWnd::FromHandle(spec.hOwner) : nullptr;
    const INT_PTR nResult = host.DoModal();
    if (host.m_dialog)
        delete host.m_dialog.data();
    return nResult == IDOK ? host.m_chosen : QStringList();
}

int WorkAreaWidthOf(HWND hOn)
{
    MONITORINFO mi{};
    mi.cbSize = sizeof(mi);
    if (!::GetMonitorInfo(::MonitorFromWindow(hOn, MONITOR_DEFAULTTOPRIMARY), &mi))
        return 0;
    return int(mi.rcWork.right - mi.rcWork.left);
}

int FitFileListColumns(QFileDialog* pDialog, int nMaxWidth)
{
    auto* pList = pDialog->findChild<QTreeView*>("treeView");
    auto* pSidebar = pDialog->findChild<QListView*>("sidebar");
    auto* pSplitter = pDialog->findChild<QSplitter*>("splitter");
    if (pList == nullptr || pSidebar == nullptr || pSplitter == nullptr)
        return 0;
    std::array<int, kListColumns> widths = ColumnWidths(pDialog, pList);
    const int nSidebar = SidePanelWidth(pSidebar);
    const int nScrollBar = pList->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pList);
    const int nAround = RoomAround(pList, pSplitter) + 2 * pList->frameWidth() + nScrollBar +
                        pSplitter->handleWidth() + nSidebar + RoomAround(pSplitter, pDialog);
    int nColumns = 0;
    for (int n : widths)
        nColumns += n;
    // Too wide for the screen: the name column gives way, down to a width that still names the files.
    if (nAround + nColumns > nMaxWidth)
    {
        const int nLess =
            std::min(nAround + nColumns - nMaxWidth, std::max(0, widths[0] - kNameColumnAtLeast));
        widths[0] -= nLess;
        nColumns -= nLess;
    }
    for (int c = 0; c < kListColumns; ++c)
        pList->header()->resizeSection(c, widths[size_t(c)]);
    pSplitter->setSizes({nSidebar, nColumns + 2 * pList->frameWidth() + nScrollBar});
    return nAround + nColumns;
}

QFileDialog* FileDialogOfHost(HWND hHost)
{
    QWidget* host = WidgetOfWindow(hHost);
    if (host == nullptr)
        return nullptr;
    return host->findChild<QFileDialog*>(QString(), Qt::FindDirectChildrenOnly);
}
} // namespace zr
