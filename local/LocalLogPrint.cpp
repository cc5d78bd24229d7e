// Printing of the client's own event log (LocalLogPrint.h): the log printer of the log lists with the local
// layout and document name.
#include "LocalLogPrint.h"

#include "SearchLogPrint.h"

#include <utility>

void PrintLocalLog(const std::string& strTitle, int nRows, const LocalLogPrintRows& rows)
{
    CLogPrinter printer(LOCAL_LOG_PRINT_LAYOUT, "Local Log", strTitle, nRows,
                        [&rows](int nRow, LogRowTexts& texts)
                        {
                            LocalLogRowTexts row;
                            if (!rows || !rows(nRow, row))
                                return false;
                            for (size_t c = 0; c < texts.size(); ++c)
                                texts[c] = std::move(row.text[c]);
                            return true;
                        });
    printer.PrintLog();
}
