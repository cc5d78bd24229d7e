// The GDI engine behind afxgdi.h: handle tables, object records, device contexts and the pixel loops.
// Internal to the platform layer.
#pragma once

#include "surface.h"
#include "wintypes.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTransform>

class QPainter;

namespace zr
{
struct TextDrawn; // afxgdi.h
}

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zr::gdi
{

enum class ObjKind
{
    Bitmap,
    Font,
    Pen,
    Brush,
    Region,
};

struct GdiObj
{
    explicit GdiObj(ObjKind k) : kind(k) {}
    virtual ~GdiObj() = default;
    const ObjKind kind;
    bool stock = false;
};

struct BitmapObj : GdiObj
{
    BitmapObj() : GdiObj(ObjKind::Bitmap) {}
    // Guards image while it is drawn into or read, from any thread.
    std::mutex lock;
    // Format_RGB32 or Format_ARGB32_Premultiplied; never shared with another QImage, so its bits stay put.
    QImage image;
    bool mono = false;    // a 1-bit bitmap: pixels are only black or white
    bool dib = false;     // made by CreateDIBSection: GetObject reports its bits
    int dibBitCount = 32; // bits per pixel GetObject reports for it
    std::atomic<void*> selectedInto{nullptr};
};

struct FontObj : GdiObj
{
    FontObj() : GdiObj(ObjKind::Font) {}
    // The LOGFONT fields (kept as in afxgdi.h, declared here without it).
    long height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    unsigned char italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0, clipPrecision = 0,
                  quality = 0, pitchAndFamily = 0;
    char faceName[32] = {};
    // The Qt font is made from these fields at each use (ResolveFont), so font objects can exist before the
    // GUI application does and QFont objects are never shared between threads.
};

struct PenObj : GdiObj
{
    PenObj() : GdiObj(ObjKind::Pen) {}
    unsigned style = 0; // PS_*
    int width = 1;
    COLORREF colour = 0;
};

struct BrushObj : GdiObj
{
    BrushObj() : GdiObj(ObjKind::Brush) {}
    unsigned style = 0; // BS_*
    COLORREF colour = 0;
    int hatch = 0;
    std::shared_ptr<BitmapObj> pattern; // BS_PATTERN
};

struct RegionObj : GdiObj
{
    RegionObj() : GdiObj(ObjKind::Region) {}
    std::mutex lock;
    QRegion region;
};

// The object table. Handles are never reused while the program runs, so a stale handle is detected.
void* AddObject(std::shared_ptr<GdiObj> obj);
std::shared_ptr<GdiObj> FindObject(const void* h);
template <class T> std::shared_ptr<T> Find(const void* h, ObjKind k)
{
    auto o = FindObject(h);
    if (!o || o->kind != k)
        return nullptr;
    return std::static_pointer_cast<T>(o);
}
bool RemoveObject(const void* h);
// GDI objects and DCs in the tables.
size_t CountObjectsAndDcs();

// Stock objects, created once.
void* StockObject(int index);
HFONT SystemFontHandle();

QFont ResolveFont(const FontObj& f);
void FillFontDefaults(FontObj& f, long height, long weight, const char* face, unsigned char quality);

enum class DcKind
{
    Memory,
    Surface,
    Info,
    Printer, // a print job's pages (print.cpp); raster drawing does nothing on it
};

struct PrintJob; // print.cpp

struct DcState
{
    void* pen = nullptr;
    void* brush = nullptr;
    void* font = nullptr;
    void* bitmap = nullptr; // memory DCs
    COLORREF textColour = 0x000000;
    COLORREF bkColour = 0xFFFFFF;
    int bkMode = 2;      // OPAQUE
    int rop2 = 13;       // R2_COPYPEN
    int stretchMode = 1; // BLACKONWHITE
    int polyFillMode = 1;
    unsigned textAlign = 0;
    QPoint pos;      // current position, logical
    int mapMode = 1; // MM_TEXT
    QPoint windowOrg, viewportOrg;
    QSize windowExt{1, 1}, viewportExt{1, 1};
    QPoint brushOrg;
    bool hasClip = false;
    QRegion clip; // device units
};

struct Dc
{
    DcKind kind = DcKind::Memory;
    WindowSurface* surface = nullptr;
    std::shared_ptr<void> surfaceOwner; // keeps the surface alive while the DC exists
    HWND hwnd = nullptr;
    std::shared_ptr<BitmapObj> bitmap; // the selected bitmap of a memory DC
    std::shared_ptr<BitmapObj> defaultBitmap; // the 1 x 1 bitmap a memory DC starts with; the DC owns it
    void* defaultBitmapHandle = nullptr;
    bool hasSystemClip = false;
    QRegion systemClip;
    bool printing = false;
    int dpi = 96;            // device pixels per inch (the mapping modes' inch)
    QSize deviceSize;        // a printer's printable area in device pixels
    std::shared_ptr<PrintJob> printJob;
    DcState st;
    std::vector<DcState> saved;
};

void* AddDc(std::shared_ptr<Dc> dc);
std::shared_ptr<Dc> FindDc(const void* h);
bool RemoveDc(const void* h);

// The painter of a printer DC's open page; null when no page is open (drawing then does nothing).
QPainter* PrinterPainter(Dc& dc);
// Rectangle on a printer page: the interior in the brush's colour (when it has one), then the ring between
// outer and inner in the pen's colour (when it has a pen). Device pixels.
void PrinterFillRect(Dc& dc, const QRect& outer, const QRect& inner, bool bPen, COLORREF crPen, bool bBrush,
                     COLORREF crBrush);
// The factor from logical to device units along x (1 in MM_TEXT).
double DeviceScale(const DcState& st);

// Mapping between logical and device coordinates of a DC.
QTransform LogicalToDevice(const DcState& st);
QPoint ToDevice(const DcState& st, QPoint p);
QRect ToDeviceRect(const DcState& st, int l, int t, int r, int b); // normalised, [l,r) x [t,b)
QPoint ToLogical(const DcState& st, QPoint p);

// A drawing target of a DC, with its lock held for the lifetime of the object.
class Target
{
public:
    // Locks the DC's target (and src's, when given and different) for one operation. When a window's
    // surface is written, the part written (Wrote, else the whole clip) goes to the screen: it is added to
    // the surface's pending area and one coalesced repaint is queued as the operation ends, so a DC kept
    // for the window's life shows what it draws without being released.
    explicit Target(Dc& dc, Dc* src = nullptr, bool writes = true);
    ~Target();
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    // The operation writes at most this device rectangle (several calls add up).
    void Wrote(const QRect& device) { m_written |= device; }

    QImage* image = nullptr;    // null when there is nothing to draw into
    QImage* srcImage = nullptr; // the source DC's image (blits)
    bool mono = false;
    bool srcMono = false;
    QRegion clip; // device clip, within the image bounds
    QRect bounds;

private:
    std::mutex* m_lock1 = nullptr;
    std::mutex* m_lock2 = nullptr;
    WindowSurface* m_surface = nullptr; // the window surface written, if any
    HWND m_hWnd = nullptr;              // its window
    QRect m_written;
};

inline uint32_t ToPixel(COLORREF c)
{
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
inline COLORREF FromPixel(uint32_t p)
{
    return ((p >> 16) & 0xFFu) | (p & 0xFF00u) | ((p & 0xFFu) << 16);
}
inline uint32_t MonoOf(uint32_t p)
{
    const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return (r * 30 + g * 59 + b * 11) >= 12800 ? 0xFFFFFFFFu : 0xFF000000u;
}

// A new monochrome bitmap (black pixels), not yet in the handle table.
std::shared_ptr<BitmapObj> NewMonoBitmap(int w, int h);

// Fills a region of device pixels of a DC (within its clip) with one colour.
void FillDeviceRegion(Dc& dc, const QRegion& device, COLORREF colour);

// Applies a binary raster operation (R2_*) to a destination pixel.
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst);
// Applies a ternary raster operation (the byte in bits 16..23 of a ROP code).
uint32_t ApplyRop3(unsigned rop3, uint32_t pat, uint32_t src, uint32_t dst);
// The brush colour at device pixel (x, y), or false where the brush leaves the pixel alone.
bool BrushPixel(const BrushObj* brush, const DcState& st, int x, int y, uint32_t& out);

// The test seam of the text drawing (textseam.cpp, zr::SetTextDrawnHookForTesting).
bool TextSeamOn(); // a test's hook is set

struct SeamLine
{
    QPoint pos; // top-left of the line's cell, device
    QString text;
};

// One text's drawing as the seam measures it: made before the drawing, given the target's pixels before the
// glyphs go on (an opaque background already filled) and after, then told to the hook with no target locked.
class TextProbe
{
public:
    // box: the text's own rectangle in device pixels, null where it has none (unclipped text).
    TextProbe(const Dc& dc, const QFont& font, const QString& asked, UINT format, std::vector<SeamLine> lines,
              const QRect* box);
    ~TextProbe();
    TextProbe(const TextProbe&) = delete;
    TextProbe& operator=(const TextProbe&) = delete;
    void Before(const QImage& image);
    void After(const QImage& image);
    void Report();

private:
    std::vector<SeamLine> m_lines;
    QRect m_rect, m_box, m_callerClip, m_ink, m_area;
    QImage m_before, m_after;
    std::unique_ptr<zr::TextDrawn> m_drawn;
};

// What the screen shows under hWnd's own surface in area (hWnd's client coordinates): its parents' surfaces
// and the windows stacked below it, composed as the screen composes them, opaque. *pShown: the part of
// hWnd's client area that its parents leave visible.
QImage ComposeUnderWindow(HWND hWnd, const QRect& area, QRect* pShown);

} // namespace zr::gdi
