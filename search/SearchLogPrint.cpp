// Printing of a log list (SearchLogPrint.h).
#include "SearchLogPrint.h"

#include <cstdio>
#include <utility>

// kCellShift is added to the cell edges but not to the title's: the first remote cell is drawn
// from 400 to 1,150 twips and the last from 6,300 to 11,000.
const LogPrintLayout REMOTE_LOG_PRINT_LAYOUT = {3200, 8200, {100, 850, 3000, 4850, 6000, 10700}};
const LogPrintLayout LOCAL_LOG_PRINT_LAYOUT = {3700, 7700, {100, 800, 3400, 6500, 7800, 10500}};

namespace
{
constexpr int kCellShift = 300;
constexpr int kTitleTop = -900, kTitleBottom = -1400;
// Row k of a page starts at kFirstRowTop - 400 * k. The 33rd row therefore ends at -1,800 - 33 *
// 400 = -15,000, 500 twips above the footer box; taller rows or more rows per page must still
// clear it.
constexpr int kFirstRowTop = -1800, kRowHeight = 400;
constexpr RECT kFooterBox = {5000, -15500, 7000, -15700};
// Log texts are printed as they are: an ampersand in them is a character, not a mark.
constexpr UINT kTextFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;

// The caller owns the font. A negative height asks for the character height in logical units, so
// under MM_TWIPS -400 is 20 points and -200 is 10.
CFont* NewFont(int nHeight)
{
    auto* pFont = new CFont;
    pFont->CreateFont(nHeight, 0, 0, 0, 400, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "System");
    return pFont;
}

void DrawBoxText(CDC* pDC, RECT rc, const std::string& text)
{
    if (!text.empty())
        pDC->DrawText(text.c_str(), (int)text.size(), &rc, kTextFormat);
}
} // namespace

CLogPrinter::CLogPrinter(const LogPrintLayout& layout, std::string strDocName, std::string strTitle, int nRowCount,
                         RowSource rows)
    : m_nRowCount(nRowCount < 0 ? 0 : nRowCount), m_layout(layout), m_strDocName(std::move(strDocName)),
      m_strTitle(std::move(strTitle)), m_rows(std::move(rows))
{
}

CLogPrinter::~CLogPrinter()
{
    DeletePrintObjects(nullptr, nullptr);
}

void CLogPrinter::PrintLog()
{
    // PD_RETURNDEFAULT makes DoModal fill in the default printer without showing a window.
    CPrintDialog dialog(FALSE, PD_RETURNDEFAULT, nullptr);
    if (dialog.DoModal() == IDCANCEL)
        return; // no default printer
    CDC dc;
    dc.Attach(dialog.GetPrinterDC());
    DOCINFO di{};
    di.cbSize = 20;
    di.lpszDocName = m_strDocName.c_str();
    const int nDoc = dc.StartDoc(&di);
    CPrintInfo info;
    info.m_rectDraw.SetRect(0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES));
    SetPrintPageCount(&info);
    CreatePrintObjects(&dc, &info);
    const bool bPagesOk = nDoc != 0 && PrintPages(dc, info);
    // The drawing routines have put the old pen and fonts back by now, so none of these objects is
    // still selected in the DC when it is deleted.
    DeletePrintObjects(&dc, &info);
    if (bPagesOk)
        dc.EndDoc();
    else
        dc.AbortDoc();
    dc.Detach();
}

bool CLogPrinter::PrintPages(CDC& dc, CPrintInfo& info)
{
    for (UINT nPage = info.GetMinPage(); nPage <= info.GetMaxPage() && info.m_bContinuePrinting; ++nPage)
    {
        dc.StartPage();
        // PrintLogPage takes the page number from m_nCurPage, so it is set before the call.
        info.m_nCurPage = nPage;
        PrintLogPage(&dc, &info);
        if (dc.EndPage() <= 0)
            return false;
    }
    return true;
}

void CLogPrinter::SetPrintPageCount(CPrintInfo* pInfo)
{
    m_nPrintRow = 0;
    // Rounds up: 33 rows give 65 / 33 = 1 page, 34 give 66 / 33 = 2, and no rows give 0 pages.
    m_nPageCount = (m_nRowCount + LOG_PRINT_ROWS_PER_PAGE - 1) / LOG_PRINT_ROWS_PER_PAGE;
    pInfo->SetMaxPage((UINT)m_nPageCount);
}

void CLogPrinter::CreatePrintObjects(CDC* pDC, CPrintInfo* /*pInfo*/)
{
    // Frees what an earlier call created, so that a second call does not leak.
    DeletePrintObjects(pDC, nullptr);
    m_pPrintPen = new CPen(PS_SOLID, 5, RGB(0, 0, 0));
    m_pTitleFont = NewFont(-400);
    m_pBodyFont = NewFont(-200);
    m_pFooterFont = NewFont(-200);
    pDC->SetMapMode(MM_TWIPS);
}

void CLogPrinter::PrintLogPage(CDC* pDC, CPrintInfo* pInfo)
{
    PrintLogHeader(pDC);
    PrintLogBody(pDC, (int)pInfo->m_nCurPage);
    PrintLogFooter(pDC, (int)pInfo->m_nCurPage);
    // PrintLogBody has moved m_nPrintRow on by now; this ends the loop in PrintPages after the
    // page with the last row.
    if (m_nPrintRow >= m_nRowCount)
        pInfo->m_bContinuePrinting = FALSE;
}

void CLogPrinter::PrintLogHeader(CDC* pDC)
{
    CFont* pOldFont = pDC->SelectObject(m_pTitleFont);
    CPen* pOldPen = pDC->SelectObject(m_pPrintPen);
    const RECT box = {m_layout.nTitleLeft, kTitleTop, m_layout.nTitleRight, kTitleBottom};
    pDC->Rectangle(&box);
    DrawBoxText(pDC, box, m_strTitle);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldFont);
}

// Goes on from m_nPrintRow and ignores the page number, so the pages must be printed once and in
// ascending order after SetPrintPageCount has set the row back to 0.
void CLogPrinter::PrintLogBody(CDC* pDC, int /*nPage*/)
{
    CFont* pOldFont = pDC->SelectObject(m_pBodyFont);
    CPen* pOldPen = pDC->SelectObject(m_pPrintPen);
    RECT cells[5];
    for (int c = 0; c < 5; ++c)
        cells[c] = {m_layout.nEdges[c] + kCellShift, kFirstRowTop, m_layout.nEdges[c + 1] + kCellShift,
                    kFirstRowTop - kRowHeight};
    for (int k = 0; k < LOG_PRINT_ROWS_PER_PAGE && m_nPrintRow < m_nRowCount; ++k, ++m_nPrintRow)
    {
        LogRowTexts texts;
        const bool bDrawn = m_rows && m_rows(m_nPrintRow, texts);
        for (int c = 0; c < 5; ++c)
        {
            if (bDrawn)
            {
                pDC->Rectangle(&cells[c]);
                DrawBoxText(pDC, cells[c], texts[(size_t)c]);
            }
            // Moved down for a passed-over row too, which leaves a blank strip in its place.
            cells[c].top -= kRowHeight;
            cells[c].bottom -= kRowHeight;
        }
    }
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldFont);
}

void CLogPrinter::PrintLogFooter(CDC* pDC, int nPage)
{
    CFont* pOldFont = pDC->SelectObject(m_pFooterFont);
    char text[64];
    std::snprintf(text, sizeof text, "- %d / %d -", nPage, m_nPageCount);
    DrawBoxText(pDC, kFooterBox, text);
    pDC->SelectObject(pOldFont);
}

void CLogPrinter::DeletePrintObjects(CDC* /*pDC*/, CPrintInfo* /*pInfo*/)
{
    delete m_pPrintPen;
    delete m_pTitleFont;
    delete m_pBodyFont;
    delete m_pFooterFont;
    m_pPrintPen = nullptr;
    m_pTitleFont = nullptr;
    m_pBodyFont = nullptr;
    m_pFooterFont = nullptr;
}
