// Printing of the client's own event log (LocalLogPrint.h): waits for the log printer.
#include "LocalLogPrint.h"

void PrintLocalLog(const std::string& /*strTitle*/, int /*nRows*/, const LocalLogPrintRows& /*rows*/)
{
}
