// Printing over Qt's printing support (afxprint.h): the default printer's DC, the document and page calls,
// and the drawing of a printer DC's pages.
#include "gdi_internal.h"

#include "afxprint.h"

#include <QPageLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QPrinterInfo>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace zr::gdi
{
// Drives a QPrinter through GDI-style document and page calls. CreateDefaultPrinterDC picks a
// printer, hangs a PrintJob on a new DC and returns its handle; the document calls find that job
// again through JobOf. The expected order is StartDoc, then StartPage and EndPage around each
// page, then EndDoc or AbortDoc, tracked by the started and pageOpen flags. Drawing code gets its
// painter from PrinterPainter, which gives one only while a page is open.
struct PrintJob
{
    // Declared before the painter, so it is destroyed after it: a painter must not outlive the
    // device it paints on.
    std::unique_ptr<QPrinter> printer;
    std::unique_ptr<QPainter> painter;
    std::string pdfPath;    // the test seam's file, empty for a real printer
    bool started = false;   // StartDoc succeeded
    bool pageOpen = false;
    int pages = 0;
};

// The painter stays owned by the job and dies in EndDoc or AbortDoc, so callers must not keep the
// pointer. Null means draw nothing.
QPainter* PrinterPainter(Dc& dc)
{
    PrintJob* job = dc.printJob.get();
    if (!job || !job->pageOpen || !job->painter || !job->painter->isActive())
        return nullptr;
    return job->painter.get();
}

void PrinterFillRect(Dc& dc, const QRect& outer, const QRect& inner, bool bPen, COLORREF crPen, bool bBrush,
                     COLORREF crBrush)
{
    QPainter* p = PrinterPainter(dc);
    if (!p)
        return;
    p->save();
    if (dc.st.hasClip)
        p->setClipRegion(dc.st.clip);
    if (bBrush && !inner.isEmpty())
        p->fillRect(inner, QColor::fromRgb(ToPixel(crBrush)));
    if (bPen)
    {
        QPainterPath ring;
        // The border is what is left of outer without inner: 10 x 10 around 8 x 8 leaves 36 pixels
        // for the pen colour.
        ring.addRegion(QRegion(outer).subtracted(QRegion(inner)));
        p->fillPath(ring, QColor::fromRgb(ToPixel(crPen)));
    }
    p->restore();
}
} // namespace zr::gdi

using namespace zr::gdi;

namespace
{
// Guards the seam and its path, which must be read as a pair; the job counter is atomic and needs
// no lock.
std::mutex g_seamLock;
zr::PrinterSeam g_seam = zr::PRINT_TO_SYSTEM;
std::string g_pdfPath;
std::atomic<int> g_jobsStarted{0};

std::unique_ptr<QPrinter> NewPrinter(std::string& pdfPath)
{
    zr::PrinterSeam seam;
    {
        std::lock_guard g(g_seamLock);
        seam = g_seam;
        pdfPath = g_pdfPath;
    }
    if (seam == zr::PRINT_TO_NOTHING)
        return nullptr;
    if (seam == zr::PRINT_TO_PDF)
    {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageSize(QPageSize(QPageSize::A4));
        printer->setOutputFileName(QString::fromStdString(pdfPath));
        return printer;
    }
    // Without this, a path left from the seam would stay in the job and AbortDoc would delete that
    // file after printing to a real printer.
    pdfPath.clear();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return nullptr;
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

PrintJob* JobOf(HDC hdc)
{
    auto dc = FindDc(hdc);
    return dc && dc->kind == DcKind::Printer ? dc->printJob.get() : nullptr;
}

void RemovePdf(const PrintJob& job)
{
    if (!job.pdfPath.empty())
        std::remove(job.pdfPath.c_str());
}
} // namespace

HDC CreateDefaultPrinterDC()
{
    auto job = std::make_shared<PrintJob>();
    job->printer = NewPrinter(job->pdfPath);
    if (!job->printer || !job->printer->isValid())
        return nullptr;
    auto dc = std::make_shared<Dc>();
    dc->kind = DcKind::Printer;
    dc->printing = true;
    dc->dpi = job->printer->resolution();
    // The printable area in device pixels: 8 inches at 600 dpi give 4800.
    dc->deviceSize = job->printer->pageLayout().paintRectPixels(dc->dpi).size();
    dc->st.pen = StockObject(BLACK_PEN);
    dc->st.brush = StockObject(WHITE_BRUSH);
    dc->st.font = StockObject(SYSTEM_FONT);
    dc->printJob = std::move(job);
    return static_cast<HDC>(AddDc(dc));
}

// Returns 0 for a handle without a job or a document already started. No output begins here;
// StartPage does that.
int StartDocA(HDC hdc, const DOCINFO* pDocInfo)
{
    PrintJob* job = JobOf(hdc);
    if (!job || job->started)
        return 0;
    if (pDocInfo && pDocInfo->lpszDocName)
        job->printer->setDocName(QString::fromUtf8(pDocInfo->lpszDocName));
    job->started = true;
    ++g_jobsStarted;
    return 1;
}

int StartPage(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->started || job->pageOpen)
        return 0;
    // The first page comes from begin(), later ones from newPage(): three pages take one begin and
    // two newPage calls.
    if (!job->painter)
    {
        // The painter begins with the first page, so a document without pages produces nothing.
        job->painter = std::make_unique<QPainter>();
        if (!job->painter->begin(job->printer.get()))
            return 0;
    }
    else if (!job->printer->newPage())
    {
        return 0;
    }
    job->pageOpen = true;
    ++job->pages;
    return 1;
}

int EndPage(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->pageOpen)
        return -1;
    // The painter stays active for the next page; clearing the flag is what stops drawing between
    // pages.
    job->pageOpen = false;
    return job->painter && job->painter->isActive() ? 1 : -1;
}

int EndDoc(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job || !job->started)
        return -1;
    job->started = false;
    job->pageOpen = false;
    if (!job->painter)
        return 1; // nothing to print
    // Ended explicitly, because the destructor could not report a failure. The printer stays with
    // the DC for another StartDoc.
    const bool ok = job->painter->end();
    job->painter.reset();
    return ok ? 1 : -1;
}

int AbortDoc(HDC hdc)
{
    PrintJob* job = JobOf(hdc);
    if (!job)
        return -1;
    const bool bBegun = job->painter != nullptr;
    job->started = false;
    job->pageOpen = false;
    if (bBegun)
    {
        // Abort comes before end(), which would otherwise complete the document; the file is
        // removed once the painter has let go of it.
        job->printer->abort();
        if (job->painter->isActive())
            job->painter->end();
        job->painter.reset();
        RemovePdf(*job);
    }
    return 1;
}

// ---- MFC ----

CPrintDialog::CPrintDialog(BOOL /*bPrintSetupOnly*/, DWORD dwFlags, CWnd* pParentWnd) : m_pd{}
{
    m_pd.lStructSize = sizeof m_pd;
    m_pd.Flags = dwFlags;
    m_pd.hwndOwner = pParentWnd != nullptr ? pParentWnd->GetSafeHwnd() : nullptr;
    m_pd.nCopies = 1;
}

// The dialog owns m_pd.hDC, so a caller that wants to keep the DC must clear the field first.
CPrintDialog::~CPrintDialog()
{
    if (m_pd.hDC != nullptr)
        ::DeleteDC(m_pd.hDC);
}

INT_PTR CPrintDialog::DoModal()
{
    // Only the default printer, without a dialog.
    if ((m_pd.Flags & PD_RETURNDEFAULT) == 0)
        return IDCANCEL;
    if (m_pd.hDC != nullptr)
        ::DeleteDC(m_pd.hDC);
    m_pd.hDC = CreateDefaultPrinterDC();
    return m_pd.hDC != nullptr ? IDOK : IDCANCEL;
}

// Unlike DoModal, this does not store the DC, so the caller must delete it.
HDC CPrintDialog::CreatePrinterDC()
{
    return CreateDefaultPrinterDC();
}

int CDC::StartDoc(LPDOCINFO lpDocInfo)
{
    return ::StartDocA(m_hDC, lpDocInfo);
}

int CDC::StartDoc(LPCTSTR lpszDocName)
{
    DOCINFO di{};
    di.cbSize = sizeof di;
    di.lpszDocName = lpszDocName;
    return ::StartDocA(m_hDC, &di);
}

int CDC::StartPage()
{
    return ::StartPage(m_hDC);
}

int CDC::EndPage()
{
    return ::EndPage(m_hDC);
}

int CDC::EndDoc()
{
    return ::EndDoc(m_hDC);
}

int CDC::AbortDoc()
{
    return ::AbortDoc(m_hDC);
}

namespace zr
{
// Affects only DCs created later, since each job holds its own copy of the path.
void SetPrinterForTesting(PrinterSeam seam, const char* pszPdfPath)
{
    std::lock_guard g(g_seamLock);
    g_seam = seam;
    g_pdfPath = pszPdfPath != nullptr ? pszPdfPath : "";
}

int PrintJobsStarted()
{
    return g_jobsStarted.load();
}
} // namespace zr
