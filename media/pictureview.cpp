// The picture control's loader and drawing, and the modal viewer of one saved picture.
#include "pictureview.h"

#include "mediahost.h"
#include "yuv.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// Turns a picture file into a GDI bitmap and paints it stretched in a control, a modal viewer or
// the open dialog. LoadPicture picks a reader by file name: libtiff for TIFF, an OLE picture for
// BMP and JPEG. A bitmap travels with its owner pointer, because an OLE picture owns its bitmap
// while a TIFF bitmap is deleted directly; FreePicture makes that choice. The dialogs lend the
// loader a device context through SetDC just for the load, and a failed load leaves the size at
// zero.
BEGIN_MESSAGE_MAP(CPreviewStatic, CStatic)
ON_WM_CTLCOLOR_REFLECT()
ON_MESSAGE(WM_QUERYNEWPALETTE, OnQueryNewPalette)
ON_MESSAGE(WM_PALETTECHANGED, OnPaletteChanged)
END_MESSAGE_MAP()

namespace
{
// The kinds the loader tells from a file's name.
enum class PictureKind
{
    None,
    Tiff,
    Ole,
};

// Decided on the lower-cased name of the file itself, so that a folder named like a picture does not
// change how its files are read.
PictureKind KindOfPath(const char* pszPath)
{
    std::string name(pszPath);
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    // TIFF is tested first and the extension may stand anywhere in the name: "a.tif.bmp" is read
    // as TIFF, while "a.jpeg" matches nothing.
    if (name.find(".tif") != std::string::npos)
        return PictureKind::Tiff;
    if (name.find(".bmp") != std::string::npos || name.find(".jpg") != std::string::npos)
        return PictureKind::Ole;
    return PictureKind::None;
}

// A bitmap from a bottom-up 24-bit DIB: on the given DC's format, or 32-bit without one.
HBITMAP MakeBitmap(CDC* pDC, const BITMAPINFO& bi, const BYTE* pBits)
{
    // CBM_INIT makes GDI fill the new bitmap from the DIB at once, converted to the format of the
    // DC.
    if (pDC != nullptr && pDC->GetSafeHdc() != nullptr)
        return CreateDIBitmap(pDC->GetSafeHdc(), &bi.bmiHeader, CBM_INIT, pBits, &bi, DIB_RGB_COLORS);
    HBITMAP hbm = CreateBitmap(bi.bmiHeader.biWidth, bi.bmiHeader.biHeight, 1, 32, nullptr);
    // This DC only serves SetDIBits. The bitmap is not selected into it, because SetDIBits
    // requires a bitmap that is in no DC.
    HDC hdc = CreateCompatibleDC(nullptr);
    if (hbm != nullptr)
        SetDIBits(hdc, hbm, 0, UINT(bi.bmiHeader.biHeight), pBits, &bi, DIB_RGB_COLORS);
    DeleteDC(hdc);
    return hbm;
}
} // namespace

CPreviewStatic::~CPreviewStatic()
{
    FreePicture(m_hBitmap, m_pPicture);
}

void CPreviewStatic::FreePicture(HBITMAP& hBitmap, IPicture*& pOwner)
{
    // Only one of the two is freed: releasing the owner already destroys the bitmap, and deleting
    // it as well would free it twice. Both variables are cleared afterwards, so calling this again
    // does nothing.
    if (pOwner != nullptr)
        pOwner->Release(); // frees the bitmap it holds
    else if (hBitmap != nullptr)
        DeleteObject(hBitmap);
    pOwner = nullptr;
    hBitmap = nullptr;
}

HBITMAP CPreviewStatic::LoadPicture(const char* pszPath, IPicture** ppOwner)
{
    // Cleared before the first return that follows, so after a failed load the caller can pass its
    // bitmap and owner to FreePicture.
    if (ppOwner != nullptr)
        *ppOwner = nullptr;
    if (pszPath == nullptr || ppOwner == nullptr)
        return nullptr;
    HANDLE hFile = CreateFile(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hFile == INVALID_HANDLE_VALUE)
        return nullptr;
    switch (KindOfPath(pszPath))
    {
    case PictureKind::Tiff:
        // The file was opened with share mode 0, so this handle must be closed before libtiff
        // opens the same path itself.
        CloseHandle(hFile);
        return LoadTiff(pszPath);
    case PictureKind::Ole:
        // LoadOlePicture takes over the file handle and closes it on every path.
        return LoadOlePicture(hFile, ppOwner);
    default:
        CloseHandle(hFile);
        return nullptr;
    }
}

HBITMAP CPreviewStatic::LoadTiff(const char* pszPath)
{
    TIFF* tif = TIFFOpen(pszPath, "r");
    if (tif == nullptr)
        return nullptr;
    // The sizes start at zero, so a file without these tags fails the limits test below.
    uint32_t w = 0, h = 0;
    uint16_t spp = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    HBITMAP hbm = nullptr;
    // The raster is sized from the file's header: only within the readers' limits.
    if (w > 0 && h > 0 && w <= uint32_t(PICTURE_MAX_SIDE) && h <= uint32_t(PICTURE_MAX_SIDE) &&
        (long long)w * h <= PICTURE_MAX_PIXELS)
    {
        std::unique_ptr<uint32_t[]> raster(new (std::nothrow) uint32_t[size_t(w) * h]);
        // The last argument, 0, lets libtiff go on after a read error, so a partly damaged picture
        // can still be shown. The raster starts at the bottom left, as a DIB with a positive
        // height does, so the rows are copied without turning them over.
        if (raster && TIFFReadRGBAImage(tif, w, h, raster.get(), 0) == 1)
        {
            // Has to run while the alpha byte is still there, since the copy below drops the
            // fourth byte of each pixel.
            PremultiplyAlpha(reinterpret_cast<BYTE*>(raster.get()), w, h);
            // DIB rows are padded to a multiple of four bytes. A width of 5 needs 15 bytes and
            // gets (15 + 3) & ~3 = 16; a width of 4 needs 12 and stays at 12.
            const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
            std::vector<BYTE> dib(stride * h, 0);
            const BYTE* src = reinterpret_cast<const BYTE*>(raster.get());
            // The raster has no row padding but the DIB has. At width 5, pixel x = 2, y = 1 is
            // read from byte (5 + 2) * 4 = 28 and written to byte 16 + 6 = 22.
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    std::memcpy(&dib[y * stride + x * 3], src + (size_t(y) * w + x) * 4, 3);
            BITMAPINFO bi{};
            bi.bmiHeader = {sizeof(BITMAPINFOHEADER), LONG(w), LONG(h), 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            hbm = MakeBitmap(m_pDC, bi, dib.data());
        }
    }
    TIFFClose(tif);
    return hbm;
}

HBITMAP CPreviewStatic::LoadOlePicture(HANDLE hFile, IPicture** ppOwner)
{
    DWORD high = 0;
    const DWORD size = GetFileSize(hFile, &high);
    // A nonzero high part means a file of 4 GB or more, whose low part alone could look
    // acceptable.
    if (size == INVALID_FILE_SIZE || high != 0 || size == 0 || size > PICTURE_FILE_MAX)
    {
        CloseHandle(hFile);
        return nullptr;
    }
    // CreateStreamOnHGlobal needs movable memory.
    HGLOBAL hGlobal = GlobalAlloc(GMEM_MOVEABLE, size);
    if (hGlobal == nullptr)
    {
        CloseHandle(hFile);
        return nullptr;
    }
    DWORD read = 0;
    const BOOL ok = ReadFile(hFile, GlobalLock(hGlobal), size, &read, nullptr);
    GlobalUnlock(hGlobal);
    CloseHandle(hFile);
    // A short read counts as a failure, so the decoder sees the whole file or nothing.
    if (!ok || read != size)
    {
        GlobalFree(hGlobal);
        return nullptr;
    }
    IStream* pStream = nullptr;
    // TRUE hands the memory to the stream. Up to here each failure frees it by hand; from here on
    // the last release of the stream does, and a GlobalFree would free it twice.
    if (FAILED(CreateStreamOnHGlobal(hGlobal, TRUE, &pStream)))
    {
        GlobalFree(hGlobal);
        return nullptr;
    }
    void* pv = nullptr;
    const HRESULT hr = OleLoadPicture(pStream, LONG(size), FALSE, IID_IPicture, &pv);
    // Gives up this method's own reference whether or not the load succeeded.
    pStream->Release();
    if (FAILED(hr) || pv == nullptr)
        return nullptr;
    auto* pPicture = static_cast<IPicture*>(pv);
    OLE_HANDLE handle = 0;
    // The handle stays the property of the picture. The owner goes to the caller even if the
    // handle is null, so the caller has to release it in that case too.
    pPicture->get_Handle(&handle);
    *ppOwner = pPicture;
    return reinterpret_cast<HBITMAP>(handle);
}

// Returns TRUE even without a picture, so a caller learns the outcome from m_nWidth and m_nHeight,
// which are then 0.
BOOL CPreviewStatic::LoadFile(const char* pszPath)
{
    FreePicture(m_hBitmap, m_pPicture);
    m_hBitmap = LoadPicture(pszPath, &m_pPicture);
    BITMAP bm{};
    // GetObject also turns down a handle that it cannot describe as a bitmap.
    if (m_hBitmap != nullptr && GetObject(m_hBitmap, sizeof(bm), &bm) != 0)
    {
        m_nWidth = bm.bmWidth;
        m_nHeight = bm.bmHeight;
        m_nBitsPixel = bm.bmBitsPixel;
        Draw();
    }
    else
    {
        m_nWidth = m_nHeight = 0;
        m_nBitsPixel = 0;
        DrawEmpty();
    }
    return TRUE;
}

void CPreviewStatic::DrawEmpty()
{
    // The control may be loaded before its window exists; there is nothing to paint then.
    if (GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    FillRect(dc.GetSafeHdc(), &rc, GetSysColorBrush(COLOR_BTNFACE));
}

void CPreviewStatic::Draw()
{
    if (GetSafeHwnd() == nullptr)
        return;
    CClientDC dc(this);
    CRect rc;
    GetClientRect(&rc);
    DrawPicture(&dc, m_hBitmap, rc.left, rc.top, rc.right, rc.bottom, TRUE);
}

void CPreviewStatic::DrawPicture(CDC* pDC, HBITMAP hBitmap, int nLeft, int nTop, int nRight, int nBottom,
                                 BOOL bStretch)
{
    if (pDC == nullptr || hBitmap == nullptr)
        return;
    BITMAP bm{};
    if (GetObject(hBitmap, sizeof(bm), &bm) == 0)
        return;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return;
    HGDIOBJ old = SelectObject(memDC.GetSafeHdc(), hBitmap);
    if (bStretch)
    {
        // COLORONCOLOR drops surplus rows and columns when shrinking instead of combining their
        // bits, which would spoil a colour picture.
        pDC->SetStretchBltMode(COLORONCOLOR);
        pDC->StretchBlt(nLeft, nTop, nRight - nLeft, nBottom - nTop, &memDC, 0, 0, bm.bmWidth, bm.bmHeight,
                        SRCCOPY);
    }
    else
        pDC->BitBlt(nLeft, nTop, nRight - nLeft, nBottom - nTop, &memDC, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that DC is destroyed; while it is selected, it
    // can be neither deleted nor selected into another DC.
    SelectObject(memDC.GetSafeHdc(), old);
}

// The control gets its own colour request back from its parent and uses it as the moment to paint.
// Draw paints through a client DC of its own, and the null brush keeps the background fill from
// covering the picture.
HBRUSH CPreviewStatic::CtlColor(CDC*, UINT)
{
    Draw();
    return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
}

LRESULT CPreviewStatic::OnQueryNewPalette(WPARAM, LPARAM)
{
    return TRUE;
}

LRESULT CPreviewStatic::OnPaletteChanged(WPARAM, LPARAM)
{
    return TRUE;
}

// ---- the viewer ----

BEGIN_MESSAGE_MAP(CPictureViewDlg, CDialog)
ON_WM_NCHITTEST()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPictureViewDlg::CPictureViewDlg(CMainDlgMedia* pParent)
    : CDialog(IDD_PICTURE_VIEW, pParent != nullptr ? pParent->GetMainWindow() : nullptr), m_pMainDlg(pParent)
{
}

CPictureViewDlg::~CPictureViewDlg()
{
    CPreviewStatic::FreePicture(m_hBitmap, m_pPicture);
}

void CPictureViewDlg::DoDataExchange(CDataExchange*) {}

BOOL CPictureViewDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Loading comes first because SizeToPicture works from the size it notes. m_pszPath must
    // therefore be set before the dialog is shown.
    LoadFromPath();
    SizeToPicture();
    return TRUE;
}

namespace
{
// The viewer's frame around the picture.
constexpr int kExtraWidth = 44;
constexpr int kExtraHeight = 76;

// The picture's size, made smaller in its own proportions where the viewer would not fit on the work area.
SIZE PictureSizeForRoom(int nWidth, int nHeight, int nRoomW, int nRoomH)
{
    if (nWidth + kExtraWidth <= nRoomW && nHeight + kExtraHeight <= nRoomH)
        return SIZE{nWidth, nHeight};
    // Keeps the division below from a zero size and the scale from becoming zero or negative when
    // the room is no larger than the frame.
    if (nWidth <= 0 || nHeight <= 0 || nRoomW <= kExtraWidth || nRoomH <= kExtraHeight)
        return SIZE{nWidth, nHeight};
    // The tighter direction sets the scale for both. A 2000 x 1000 picture in a room of 1044 x 776
    // has the ratios 1000 / 2000 = 0.5 and 700 / 1000 = 0.7, so it becomes 1000 x 500.
    const double scale =
        std::min(double(nRoomW - kExtraWidth) / nWidth, double(nRoomH - kExtraHeight) / nHeight);
    return SIZE{LONG(nWidth * scale), LONG(nHeight * scale)};
}

// The least move that brings [nPos, nPos + nSize) within [nLow, nHigh) (to nLow when it cannot fit).
LONG OntoRange(LONG nPos, LONG nSize, LONG nLow, LONG nHigh)
{
    // The high end is handled first and the low end last, so the low end wins when both cannot be
    // met. In the range 0 to 1000, size 300 at 900 moves to 700, and size 1200 ends at 0.
    if (nPos + nSize > nHigh)
        nPos = nHigh - nSize;
    return std::max(nPos, nLow);
}
} // namespace

RECT FitPictureViewer(const RECT& rcWork, POINT ptPlace, int nWidth, int nHeight)
{
    const SIZE pic =
        PictureSizeForRoom(nWidth, nHeight, rcWork.right - rcWork.left, rcWork.bottom - rcWork.top);
    // A 640 x 480 picture gives a viewer of 684 x 556. Placed at (900, 100) on a work area of 1280
    // x 720 from the origin, it moves left to 596 and keeps its y of 100, since 656 is within 720.
    const LONG w = pic.cx + kExtraWidth;
    const LONG h = pic.cy + kExtraHeight;
    const LONG x = OntoRange(ptPlace.x, w, rcWork.left, rcWork.right);
    const LONG y = OntoRange(ptPlace.y, h, rcWork.top, rcWork.bottom);
    return RECT{x, y, x + w, y + h};
}

void CPictureViewDlg::SizeToPicture()
{
    CRect rc;
    GetWindowRect(&rc);
    // Sized where it was placed; the work area it would lie on decides whether it must move or shrink.
    RECT rcSized{rc.left, rc.top, rc.left + m_nWidth + kExtraWidth, rc.top + m_nHeight + kExtraHeight};
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // A rectangle that touches no monitor gets the nearest one, so the viewer is brought back onto
    // a screen.
    HMONITOR hMonitor = MonitorFromRect(&rcSized, MONITOR_DEFAULTTONEAREST);
    if (m_nWidth > 0 && m_nHeight > 0 && hMonitor != nullptr && GetMonitorInfo(hMonitor, &info))
        rcSized = FitPictureViewer(info.rcWork, POINT{rc.left, rc.top}, m_nWidth, m_nHeight);
    SetWindowPos(nullptr, rcSized.left, rcSized.top, rcSized.right - rcSized.left, rcSized.bottom - rcSized.top,
                 SWP_NOZORDER);
}

void CPictureViewDlg::LoadFromPath()
{
    CPreviewStatic::FreePicture(m_hBitmap, m_pPicture);
    CClientDC dc(this);
    m_loader.SetDC(&dc);
    m_hBitmap = m_loader.LoadPicture(m_pszPath, &m_pPicture);
    // The DC ends with this method, so the loader must not keep its address.
    m_loader.SetDC(nullptr);
    BITMAP bm{};
    if (m_hBitmap == nullptr || GetObject(m_hBitmap, sizeof(bm), &bm) == 0)
    {
        // Needed even when the bitmap is null, because an OLE owner may have been returned without
        // a usable bitmap.
        CPreviewStatic::FreePicture(m_hBitmap, m_pPicture);
        m_nWidth = m_nHeight = 0;
        // Posted, not sent: this runs inside OnInitDialog, and the close waits until the dialog
        // handles its messages.
        PostMessage(WM_CLOSE);
        return;
    }
    m_nWidth = bm.bmWidth;
    m_nHeight = bm.bmHeight;
}

LRESULT CPictureViewDlg::OnNcHitTest(CPoint point)
{
    // The picture drags the viewer too: without a window manager the viewer has no caption to be dragged by.
    const LRESULT hit = CDialog::OnNcHitTest(point);
    // Mouse presses on the viewer's own client area therefore arrive as caption messages, not as
    // client clicks.
    return hit == HTCLIENT ? HTCAPTION : hit;
}

BOOL CPictureViewDlg::OnEraseBkgnd(CDC* pDC)
{
    // The picture is painted as the background, and TRUE tells Windows that no further erasing is
    // needed.
    if (m_hBitmap != nullptr)
    {
        CRect rc;
        GetClientRect(&rc);
        CPreviewStatic::DrawPicture(pDC, m_hBitmap, rc.left, rc.top, rc.right, rc.bottom, TRUE);
    }
    return TRUE;
}

// ---- the open dialog ----

BEGIN_MESSAGE_MAP(CPreviewFileDlg, CFileDialog)
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_SETFOCUS()
END_MESSAGE_MAP()

CPreviewFileDlg::CPreviewFileDlg(BOOL bOpenFileDialog, const char* pszDefExt, const char* pszFileName, DWORD dwFlags,
                                 const char* pszFilter, CWnd* pParent)
    : CFileDialog(bOpenFileDialog, pszDefExt, pszFileName, dwFlags, pszFilter, pParent)
{
    // The template is given by its number, carried in the pointer as MAKEINTRESOURCE does. It is
    // used only because OFN_ENABLETEMPLATE is set below.
    m_ofn.lpTemplateName = reinterpret_cast<LPCSTR>(uintptr_t(IDD_PREVIEW_FILE));
    m_ofn.Flags |= OFN_EXPLORER | OFN_ENABLETEMPLATE;
}

void CPreviewFileDlg::DoDataExchange(CDataExchange* pDX)
{
    CFileDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 392, m_preview);
    DDX_Control(pDX, 390, m_stSize);
    DDX_Control(pDX, 391, m_stFrame);
}

BOOL CPreviewFileDlg::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    constexpr int kWidth = 656, kHeight = 340;
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER);
    // The picture and its frame centred in the template, the size text above them.
    m_preview.SetWindowPos(nullptr, (kWidth - 360) / 2, (kHeight - 240) / 2, 360, 240,
                           SWP_NOZORDER | SWP_SHOWWINDOW);
    // The picture lies at (148, 50) and its frame at (128, 30), which leaves a border of 20 on
    // each side. The size text ends at 10 + 19 = 29, just above the frame.
    m_stFrame.SetWindowPos(nullptr, (kWidth - 400) / 2, (kHeight - 280) / 2, 400, 280, SWP_NOZORDER);
    m_stSize.SetWindowPos(nullptr, 248, 10, 160, 19, SWP_NOZORDER);
    return TRUE;
}

void CPreviewFileDlg::OnFileNameChange()
{
    CFileDialog::OnFileNameChange();
    const CString path = GetPathName();
    CClientDC dc(this);
    // With this DC a TIFF is converted to the dialog's own format; without one it would become a
    // 32-bit bitmap.
    m_preview.SetDC(&dc);
    m_preview.LoadFile(path);
    m_preview.SetDC(nullptr); // the DC ends here
    ShowSize();
}

void CPreviewFileDlg::OnFolderChange()
{
    CFileDialog::OnFolderChange();
    m_preview.LoadFile("");
    ShowSize();
}

// Reads the size that LoadFile noted, so it has to run after it; without a picture it shows "(0 x
// 0)".
void CPreviewFileDlg::ShowSize()
{
    CString text;
    text.Format("(%d x %d)", m_preview.m_nWidth, m_preview.m_nHeight);
    if (m_stSize.GetSafeHwnd() != nullptr)
        m_stSize.SetWindowText(text);
}

BOOL CPreviewFileDlg::OnQueryNewPalette()
{
    // Windows sends palette messages to top-level windows, so the dialog passes them on to its
    // child controls.
    m_preview.SendMessage(WM_QUERYNEWPALETTE);
    m_stSize.SendMessage(WM_QUERYNEWPALETTE);
    return CFileDialog::OnQueryNewPalette();
}

void CPreviewFileDlg::OnPaletteChanged(CWnd* pFocusWnd)
{
    CFileDialog::OnPaletteChanged(pFocusWnd);
    // The message carries the handle of the window that changed the palette, which may be null
    // here.
    const WPARAM wParam = reinterpret_cast<WPARAM>(pFocusWnd != nullptr ? pFocusWnd->GetSafeHwnd() : nullptr);
    m_preview.SendMessage(WM_PALETTECHANGED, wParam);
    m_stSize.SendMessage(WM_PALETTECHANGED, wParam);
}

void CPreviewFileDlg::OnSetFocus(CWnd* pOldWnd)
{
    CFileDialog::OnSetFocus(pOldWnd);
    m_preview.SendMessage(WM_QUERYNEWPALETTE);
    m_stSize.SendMessage(WM_QUERYNEWPALETTE);
}
