// Printing: the default printer's device context (CPrintDialog with PD_RETURNDEFAULT shows nothing and
// returns it), the print information of a job (CPrintInfo), and the document and page calls on a printer
// DC (StartDoc, StartPage, EndPage, EndDoc, AbortDoc; CDC has the same as members).
//
// A printer DC draws with the GDI calls of afxgdi.h in any mapping mode (the log prints use MM_TWIPS); its
// device is the printer's printable area at the printer's resolution (GetDeviceCaps HORZRES, VERTRES,
// LOGPIXELSX, LOGPIXELSY). Rectangle and DrawText reach the paper; other drawing calls do nothing on it.
// Pages go out as the printer's own drawing (vector and text), one per StartPage/EndPage pair; a document
// without pages produces nothing. The job is the desktop's default printer through Qt's printing support;
// tests send it to a PDF file instead (zr::SetPrinterForTesting).
//
// Everything here runs on the UI thread.
#pragma once

#include "afxgdi.h"
#include "afxwnd.h"

// Flags of PRINTDLG.Flags.
#define PD_ALLPAGES 0x00000000
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_RETURNDC 0x00000100
#define PD_RETURNDEFAULT 0x00000400
#define PD_USEDEVMODECOPIES 0x00040000

struct PRINTDLG
{
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
};

// The default printer's device context, null when there is none. The caller ends it with DeleteDC.
HDC CreateDefaultPrinterDC();

// The print dialog. Only the PD_RETURNDEFAULT form is supported: DoModal shows nothing and gives IDOK with
// the default printer's DC in m_pd.hDC, or IDCANCEL when there is no default printer. The dialog deletes
// the DC it made when it goes.
class CPrintDialog
{
public:
    explicit CPrintDialog(BOOL bPrintSetupOnly,
                          DWORD dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION,
                          CWnd* pParentWnd = nullptr);
    ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    INT_PTR DoModal();
    // The DC DoModal made (still owned by the dialog).
    HDC GetPrinterDC() const { return m_pd.hDC; }
    // A further DC of the default printer, owned by the caller.
    HDC CreatePrinterDC();

    PRINTDLG m_pd;
};

// The state of one print job, as the printing loop keeps it.
class CPrintInfo
{
public:
    CPrintInfo() = default;

    void SetMinPage(UINT nMinPage) { m_nMinPage = nMinPage; }
    void SetMaxPage(UINT nMaxPage) { m_nMaxPage = nMaxPage; }
    UINT GetMinPage() const { return m_nMinPage; }
    UINT GetMaxPage() const { return m_nMaxPage; }
    UINT GetFromPage() const { return m_nMinPage; }
    UINT GetToPage() const { return m_nMaxPage; }

    BOOL m_bContinuePrinting = TRUE;
    BOOL m_bPreview = FALSE;
    UINT m_nCurPage = 1;
    CRect m_rectDraw;

private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
};

int StartDocA(HDC hdc, const DOCINFO* pDocInfo);
inline int StartDoc(HDC hdc, const DOCINFO* pDocInfo)
{
    return StartDocA(hdc, pDocInfo);
}
// 1 when the page started.
int StartPage(HDC hdc);
// Above 0 when the page went to the printer; 0 or less on failure (the job should then be aborted).
int EndPage(HDC hdc);
// Above 0 when the document went to the printer.
int EndDoc(HDC hdc);
// Ends the job without printing what it holds.
int AbortDoc(HDC hdc);

namespace zr
{
// Test seam: where print jobs go. PRINT_TO_SYSTEM (the default): the desktop's default printer;
// PRINT_TO_NOTHING: there is no default printer; PRINT_TO_PDF: there is one, and each job writes the PDF
// file pszPdfPath (replacing it; a job without pages or an aborted one leaves no file).
enum PrinterSeam
{
    PRINT_TO_SYSTEM,
    PRINT_TO_NOTHING,
    PRINT_TO_PDF,
};
void SetPrinterForTesting(PrinterSeam seam, const char* pszPdfPath = nullptr);
// Jobs started (StartDoc succeeded) since the program began.
int PrintJobsStarted();
} // namespace zr
