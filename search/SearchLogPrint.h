// Printing of a log list: one job on the default printer at once, no dialog. Each page carries the title in
// a framed box, up to 33 rows of five framed cells and the footer "- n / m -"; the page is laid out in
// twips (1,440 to the inch, y negative downward from the top of the printable area). Without a default
// printer nothing happens and nothing is reported.
//
// The printer knows nothing of the lists: a view hands it its layout, document name, title and a row
// source (the remote lists here, the client's own log of the local search later). A row source may pass a
// row over (a record that no longer passes its list's rule): the row still counts toward its page's 33
// but nothing is drawn for it.
//
// UI thread only; a job lives inside one PrintLog call.
#pragma once

#include "SearchLogRecords.h"

#include "afxprint.h"

#include <functional>
#include <string>

constexpr int LOG_PRINT_ROWS_PER_PAGE = 33;

// Where the title box and the cells stand, in twips.
struct LogPrintLayout
{
    int nTitleLeft;
    int nTitleRight;
    int nEdges[6]; // the five cells' edges before the 300 twips that move them right
};
// The remote lists: title 3,200-8,200, cells from the edges 100, 850, 3,000, 4,850, 6,000, 10,700.
extern const LogPrintLayout REMOTE_LOG_PRINT_LAYOUT;
// The client's own log: title 3,700-7,700, edges 100, 800, 3,400, 6,500, 7,800, 10,500.
extern const LogPrintLayout LOCAL_LOG_PRINT_LAYOUT;

class CLogPrinter
{
public:
    // Row r's five texts; false passes the row over.
    using RowSource = std::function<bool(int nRow, LogRowTexts& texts)>;

    CLogPrinter(const LogPrintLayout& layout, std::string strDocName, std::string strTitle, int nRowCount,
                RowSource rows);
    ~CLogPrinter();
    CLogPrinter(const CLogPrinter&) = delete;
    CLogPrinter& operator=(const CLogPrinter&) = delete;

    // The whole job.
    void PrintLog();

    void SetPrintPageCount(CPrintInfo* pInfo);
    void CreatePrintObjects(CDC* pDC, CPrintInfo* pInfo);
    void PrintLogPage(CDC* pDC, CPrintInfo* pInfo);
    void PrintLogHeader(CDC* pDC);
    void PrintLogBody(CDC* pDC, int nPage);
    void PrintLogFooter(CDC* pDC, int nPage);
    void DeletePrintObjects(CDC* pDC, CPrintInfo* pInfo);

    int m_nPageCount = 1; // page total of the job, shown in the footer
    int m_nPrintRow = 0;  // the next row to print
    int m_nRowCount;
    CPen* m_pPrintPen = nullptr;
    CFont* m_pTitleFont = nullptr;
    CFont* m_pBodyFont = nullptr;
    CFont* m_pFooterFont = nullptr;

private:
    // Runs the pages of a started document; false when an EndPage failed.
    bool PrintPages(CDC& dc, CPrintInfo& info);

    LogPrintLayout m_layout;
    std::string m_strDocName;
    std::string m_strTitle;
    RowSource m_rows;
};
