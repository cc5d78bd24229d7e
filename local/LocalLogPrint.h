// Printing of the client's own event log: one job on the default printer, document "Local Log", the title
// text, 33 rows a page of five framed cells (cell edges 100, 800, 3,400, 6,500, 7,800, 10,500 twips, each
// moved right by 300), the footer "- n / m -"; pages = (rows + 32) / 33. Without a default printer nothing
// happens. The job is the one of the recorder's log lists (CLogPrinter, SearchLogPrint.h) in the local layout.
//
// UI thread only.
#pragma once

#include "LocalLogRows.h"

#include <functional>
#include <string>

// Row r (0 the newest record) of nRows: its five texts; false passes the row over.
using LocalLogPrintRows = std::function<bool(int nRow, LocalLogRowTexts& texts)>;

void PrintLocalLog(const std::string& strTitle, int nRows, const LocalLogPrintRows& rows);

// The page total of a job of nRows rows.
inline int LocalLogPrintPages(int nRows)
{
    return nRows < 0 ? 0 : (nRows + 32) / 33;
}
