// What of a toolkit file dialog's list shows cut, once the list shows its folder: a column narrower than the
// widest of its texts in the rows shown (or than its heading), columns that run past the list's visible
// width, a place of the side panel wider than the panel.
#pragma once

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QListView>
#include <QSettings>
#include <QTreeView>

#include "monitor_table.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zrtest
{
// Whether every file row of the list (nRows rows in all) has its size and date: the list's model fills them
// in behind the names.
inline bool FileListFilled(const QTreeView* pList, int nRows)
{
    const QAbstractItemModel* pModel = pList->model();
    const QModelIndex root = pList->rootIndex();
    if (pModel == nullptr || pModel->rowCount(root) < nRows)
        return false;
    for (int row = 0; row < pModel->rowCount(root); ++row)
        if (pModel->index(row, 3, root).data().toString().isEmpty())
            return false;
    return true;
}

// The cut texts of pDialog's list, one line each; empty when all show whole. Serves the toolkit until the
// list shows its nRows rows filled in (a missing list or rows that never come are findings too).
inline std::string CutFileListTexts(QFileDialog* pDialog, int nRows)
{
    auto* pList = pDialog->findChild<QTreeView*>("treeView");
    auto* pSidebar = pDialog->findChild<QListView*>("sidebar");
    if (pList == nullptr || pSidebar == nullptr || !pList->isVisible())
        return "no file list with its columns shown\n";
    QElapsedTimer timer;
    timer.start();
    while (!FileListFilled(pList, nRows) && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!FileListFilled(pList, nRows))
        return "the list never showed its " + std::to_string(nRows) + " rows\n";
    std::string cut;
    const QHeaderView* pHeader = pList->header();
    // The widest text of a column, as the view sizes a column to its contents.
    const QAbstractItemView* pView = pList;
    int nAll = 0;
    for (int c = 0; c < pHeader->count(); ++c)
    {
        const int nNeeds = std::max(pView->sizeHintForColumn(c), pHeader->sectionSizeHint(c));
        const int nHas = pHeader->sectionSize(c);
        nAll += pHeader->isSectionHidden(c) ? 0 : nHas;
        if (nHas < nNeeds)
            cut += "column \"" + pList->model()->headerData(c, Qt::Horizontal).toString().toStdString() +
                   "\": " + std::to_string(nHas) + " wide, its texts need " + std::to_string(nNeeds) + "\n";
    }
    if (nAll > pList->viewport()->width())
        cut += "the columns take " + std::to_string(nAll) + ", the list shows " +
               std::to_string(pList->viewport()->width()) + "\n";
    const QAbstractItemView* pPlaces = pSidebar;
    if (pSidebar->model() == nullptr || pSidebar->model()->rowCount() == 0)
        cut += "the side panel lists no places\n";
    if (pPlaces->sizeHintForColumn(0) > pSidebar->viewport()->width())
        cut += "the side panel: " + std::to_string(pSidebar->viewport()->width()) +
               " wide, its places need " + std::to_string(pPlaces->sizeHintForColumn(0)) + "\n";
    return cut;
}
// A first start of a file dialog on a 1280-wide desktop: a home folder with a long name (the side panel's
// widest place), and none of the toolkit's dialog settings kept from an earlier run, which offers the places
// / and home. The earlier HOME comes back at the end of the scope.
class FirstStartDesktop
{
public:
    explicit FirstStartDesktop(const std::string& root)
        : m_home(root + "/the operators home folder on this desk")
    {
        std::filesystem::create_directories(m_home);
        const char* pszHome = std::getenv("HOME");
        m_bHadHome = pszHome != nullptr;
        m_oldHome = m_bHadHome ? pszHome : "";
        setenv("HOME", m_home.c_str(), 1);
        QSettings("QtProject").remove("FileDialog");
    }
    ~FirstStartDesktop()
    {
        if (m_bHadHome)
            setenv("HOME", m_oldHome.c_str(), 1);
        else
            unsetenv("HOME");
    }
    FirstStartDesktop(const FirstStartDesktop&) = delete;
    FirstStartDesktop& operator=(const FirstStartDesktop&) = delete;

    // Whether the dialog's side panel lists the home folder by its name.
    bool HomeListed(QFileDialog* pDialog) const
    {
        const QString name = QString::fromStdString(std::filesystem::path(m_home).filename().string());
        const QAbstractItemModel* pPlaces = pDialog->findChild<QListView*>("sidebar")->model();
        for (int row = 0; row < pPlaces->rowCount(); ++row)
            if (pPlaces->index(row, 0).data().toString() == name)
                return true;
        return false;
    }

private:
    std::string m_home;
    std::string m_oldHome;
    bool m_bHadHome = false;
    MonitorTable m_screen{std::vector<zr::MonitorRec>{{{0, 0, 1280, 1024}, {0, 0, 1280, 994}}}};
};
} // namespace zrtest
