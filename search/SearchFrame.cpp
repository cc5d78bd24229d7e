// The parts of a search frame's bookkeeping that both frames keep the same way (SearchFrame.h).
#include "SearchFrame.h"

#include "SkinListCtrl.h"
#include "afxlistview.h"

#include <algorithm>
#include <cstring>

CListCtrl* FindReportList(CWnd* pView)
{
    if (pView == nullptr || pView->GetSafeHwnd() == nullptr)
        return nullptr;
    for (HWND h = ::GetWindow(pView->GetSafeHwnd(), GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT))
    {
        if (auto* pList = dynamic_cast<CListCtrl*>(CWnd::FromHandlePermanent(h)))
            return pList;
    }
    return nullptr;
}

void SetupReportList(CWnd* pView, int nColumns, const int* pWidths, int nMaxColumns)
{
    CListCtrl* pList = FindReportList(pView);
    if (pList == nullptr)
        return;
    if (auto* pSkin = dynamic_cast<CSkinListCtrl*>(pList))
        pSkin->m_crText = RGB(60, 60, 120);
    pList->SetExtendedStyle(pList->GetExtendedStyle() | 0x121);
    nColumns = std::clamp(nColumns, 1, nMaxColumns);
    for (int i = 0; i < nColumns; ++i)
    {
        pList->InsertColumn(i, "", LVCFMT_LEFT, pWidths[i]);
        pList->SetColumnWidth(i, pWidths[i]);
    }
}

void SetReportText(CWnd* pView, int nColumn, LPCSTR pszText, int nMaxText)
{
    CListCtrl* pList = FindReportList(pView);
    if (pList == nullptr || nColumn < 0)
        return;
    char text[256] = {};
    if (pszText != nullptr)
        std::strncpy(text, pszText, (size_t)std::clamp(nMaxText, 0, (int)sizeof(text) - 1));
    if (nColumn == 0)
    {
        pList->InsertItem(pList->GetItemCount(), text);
        return;
    }
    const int nLast = pList->GetItemCount() - 1;
    if (nLast >= 0)
        pList->SetItemText(nLast, nColumn, text);
}
