// Device contexts: window-surface DCs, memory DCs, their attributes, coordinate mapping and clipping.
#include "gdi_internal.h"

#include "afxgdi.h"

namespace zr::gdi
{
// Keeps the drawing state behind device-context handles and turns it into pixels that can be drawn
// on. A DC is made for a window surface or for memory, and the attribute, coordinate, clip and
// selection calls look it up by handle and change its DcState. Drawing code then builds a Target,
// which finds the image, holds its lock for the Target's lifetime and works out the clip in device
// pixels. When a writing Target on a surface ends, it queues the changed area and triggers the
// repaint. SaveDC and RestoreDC copy the whole DcState, so whatever lives outside it in the Dc is
// not saved.
void ForgetTempDcWrapper(HDC hdc);       // gdi_mfc.cpp
void ForgetTempObjectWrapper(HGDIOBJ h); // gdi_mfc.cpp

namespace
{
// Leaves st.bitmap alone, because only a memory DC has one and CreateCompatibleDC fills it in.
DcState DefaultState()
{
    DcState st;
    st.pen = StockObject(BLACK_PEN);
    st.brush = StockObject(WHITE_BRUSH);
    st.font = StockObject(SYSTEM_FONT);
    return st;
}

// Sets up the modes with a fixed physical scale as "units per inch" over "pixels per inch".
// MM_TWIPS at 96 dpi gives 1440 units to 96 pixels, so 15 units make one pixel.
void FixedExtents(DcState& st, int dpi)
{
    int units = 0;
    switch (st.mapMode)
    {
    case MM_LOMETRIC:
        units = 254;
        break;
    case MM_HIMETRIC:
        units = 2540;
        break;
    case MM_LOENGLISH:
        units = 100;
        break;
    case MM_HIENGLISH:
        units = 1000;
        break;
    case MM_TWIPS:
        units = 1440;
        break;
    // MM_TEXT and the two scalable modes have no fixed scale, so their extents stay as they are.
    default:
        return;
    }
    st.windowExt = QSize(units, units);
    // The negative height makes y grow upwards: in MM_LOMETRIC at 96 dpi, logical y = 254 lands 96
    // pixels above the origin.
    st.viewportExt = QSize(dpi, -dpi);
}
} // namespace

// QTransform applies the last added step first. A point therefore has the window origin
// subtracted, is then scaled, and finally has the viewport origin added; reordering the calls
// would scale the wrong offset.
QTransform LogicalToDevice(const DcState& st)
{
    QTransform t;
    t.translate(st.viewportOrg.x(), st.viewportOrg.y());
    // A zero window extent would divide by zero, so scaling is left out in that case.
    if (st.mapMode != MM_TEXT && st.windowExt.width() != 0 && st.windowExt.height() != 0)
        t.scale(double(st.viewportExt.width()) / st.windowExt.width(),
                double(st.viewportExt.height()) / st.windowExt.height());
    t.translate(-st.windowOrg.x(), -st.windowOrg.y());
    return t;
}

QPoint ToDevice(const DcState& st, QPoint p)
{
    // MM_TEXT is a pure shift, so whole-number arithmetic gives the same answer without building a
    // transform.
    if (st.mapMode == MM_TEXT)
        return p - st.windowOrg + st.viewportOrg;
    return LogicalToDevice(st).map(p);
}

QPoint ToLogical(const DcState& st, QPoint p)
{
    if (st.mapMode == MM_TEXT)
        return p - st.viewportOrg + st.windowOrg;
    bool ok = false;
    QTransform inv = LogicalToDevice(st).inverted(&ok);
    // A mapping that can't be inverted, such as one with a zero viewport extent, hands the point
    // back unchanged.
    return ok ? inv.map(p) : p;
}

// Maps two opposite corners and sorts them, since a mode with y upwards, or a caller with swapped
// edges, turns them round. Right and bottom are exclusive: in MM_TEXT, l = 10 and r = 20 give a
// width of 10, covering pixels 10 to 19.
QRect ToDeviceRect(const DcState& st, int l, int t, int r, int b)
{
    const QPoint a = ToDevice(st, QPoint(l, t));
    const QPoint c = ToDevice(st, QPoint(r, b));
    const int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
    const int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

namespace
{
// Finds the image and its mutex without locking anything. The outputs keep the caller's initial
// values when the DC has no image here, as with a printer DC, so callers must preset them.
void Resolve(Dc& d, std::mutex*& lock, QImage*& image, bool& mono)
{
    if (d.kind == DcKind::Surface && d.surface)
    {
        // A surface this thread holds for writing its pixels is drawn on under that lock.
        lock = SurfaceHeldByThisThread(d.surface) ? nullptr : &d.surface->lock;
        image = &d.surface->image;
    }
    else if (d.kind == DcKind::Memory)
    {
        // An empty d.bitmap means that the DC's own default bitmap is selected; SelectObject keeps
        // to the same convention.
        BitmapObj* b = d.bitmap ? d.bitmap.get() : d.defaultBitmap.get();
        if (b)
        {
            lock = &b->lock;
            image = &b->image;
            mono = b->mono;
        }
    }
}

// Converts other pixel formats in place, so later code can treat every pixel as 32 bits. This
// replaces the image's data, so the image's lock must already be held.
bool Usable(QImage* img)
{
    if (!img || img->isNull())
        return false;
    if (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32_Premultiplied)
        *img = img->convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return !img->isNull();
}
} // namespace

// Takes the locks of the destination and the optional source and keeps them until the destructor.
// The mutexes are not recursive, so a thread must not build a second Target on the same image
// while the first one lives.
Target::Target(Dc& dc, Dc* src, bool writes)
{
    std::mutex* l1 = nullptr;
    std::mutex* l2 = nullptr;
    QImage* img = nullptr;
    QImage* simg = nullptr;
    Resolve(dc, l1, img, mono);
    if (src)
        Resolve(*src, l2, simg, srcMono);
    // Copying within one image yields the same mutex twice, and locking it a second time would
    // hang the thread.
    if (l2 == l1)
        l2 = nullptr;
    // std::lock takes both without deadlock, even if one thread copies A to B while another copies
    // B to A.
    if (l1 && l2)
        std::lock(*l1, *l2);
    else if (l1)
        l1->lock();
    else if (l2)
        l2->lock();
    m_lock1 = l1;
    m_lock2 = l2;
    // Done after locking, because the check may convert the image. If it fails, image stays unset,
    // and callers test for that before drawing.
    if (Usable(img))
    {
        image = img;
        bounds = img->rect();
        clip = QRegion(bounds);
        // The system clip, the explicit clip and the bounds are all in device pixels, so they can
        // be intersected directly.
        if (dc.hasSystemClip)
            clip &= dc.systemClip;
        if (dc.st.hasClip)
            clip &= dc.st.clip;
        // Read-only users such as GetDeviceCaps and VisibleRegion pass writes as false, so asking
        // a question never causes a repaint.
        if (writes && dc.kind == DcKind::Surface)
        {
            m_surface = dc.surface;
            m_hWnd = dc.hwnd;
        }
    }
    if (src && Usable(simg))
        srcImage = simg;
}

// Queues the changed area while the lock is still held, then unlocks, then notifies. With no
// written rectangle recorded, the bounding box of the whole clip counts as changed.
Target::~Target()
{
    // The callback is copied under the lock but called after both unlocks; called earlier, it
    // would deadlock as soon as it took the surface's lock itself.
    std::function<void()> show;
    if (m_surface != nullptr)
    {
        // Still under the surface's lock (which also guards onDirty against the window's end).
        const QRect r = (m_written.isNull() ? clip.boundingRect() : m_written & clip.boundingRect());
        if (!r.isEmpty())
        {
            // Areas add up in pending, so several drawings before a repaint are all covered.
            m_surface->pending += r;
            show = m_surface->onDirty;
        }
        // On a surface this thread holds (LockWindowBits) the drawing goes to the screen with the written
        // pixels, when the holder shows them; the lock stays.
        if (SurfaceHeldByThisThread(m_surface))
            show = nullptr;
        else
            NoteSurfaceReleased(m_hWnd, *m_surface);
    }
    if (m_lock2)
        m_lock2->unlock();
    if (m_lock1)
        m_lock1->unlock();
    if (show)
        show();
}

// A mono bitmap is stored as 32-bit pixels with a flag, so it shares the drawing paths of colour
// ones. Sizes below 1 are raised to 1, which keeps the image from being null.
std::shared_ptr<BitmapObj> NewMonoBitmap(int w, int h)
{
    auto b = std::make_shared<BitmapObj>();
    b->image = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    b->image.fill(0xFF000000u);
    b->mono = true;
    return b;
}

} // namespace zr::gdi

using namespace zr::gdi;

// ---- the DC factory of the window system ----

HDC CreateSurfaceDC(WindowSurface* surface, HWND hWnd, std::shared_ptr<void> owner)
{
    if (!surface)
        return nullptr;
    auto dc = std::make_shared<Dc>();
    dc->kind = DcKind::Surface;
    dc->surface = surface;
    // Holding the owner in the Dc keeps what it owns alive for at least as long as the Dc itself.
    dc->surfaceOwner = std::move(owner);
    dc->hwnd = hWnd;
    dc->st = DefaultState();
    return static_cast<HDC>(AddDc(dc));
}

// Ignores unknown handles and DCs of other kinds, which makes a repeated release of a removed
// handle harmless.
void ReleaseSurfaceDC(HDC hdc)
{
    auto dc = FindDc(hdc);
    if (!dc || dc->kind != DcKind::Surface)
        return;
    RemoveDc(hdc);
    ForgetTempDcWrapper(hdc);
}

// The region is in device pixels. It is stored outside DcState, so selecting a clip or calling
// RestoreDC can't widen drawing beyond it.
void SetSurfaceDCSystemClip(HDC hdc, const QRegion& clip)
{
    if (auto dc = FindDc(hdc))
    {
        dc->hasSystemClip = true;
        dc->systemClip = clip;
    }
}

HWND WindowOfSurfaceDC(HDC hdc)
{
    auto dc = FindDc(hdc);
    return dc && dc->kind == DcKind::Surface ? dc->hwnd : nullptr;
}

HWND WindowFromDC(HDC hdc)
{
    return WindowOfSurfaceDC(hdc);
}

// ---- memory DCs ----

HDC CreateCompatibleDC(HDC hdc)
{
    // A null handle is accepted, but a non-null one must belong to a known DC. Nothing is copied
    // from it.
    if (hdc && !FindDc(hdc))
        return nullptr;
    auto dc = std::make_shared<Dc>();
    dc->kind = DcKind::Memory;
    dc->st = DefaultState();
    // A new memory DC starts with a 1x1 mono bitmap, so drawing has a valid target before the
    // caller selects one.
    dc->defaultBitmap = NewMonoBitmap(1, 1);
    // The default bitmap gets a real handle, because SelectObject returns it as the old object and
    // callers select it back later.
    dc->st.bitmap = AddObject(dc->defaultBitmap);
    dc->defaultBitmapHandle = dc->st.bitmap;
    HDC h = static_cast<HDC>(AddDc(dc));
    // This has to wait for AddDc, which supplies the handle that marks the bitmap as in use.
    dc->defaultBitmap->selectedInto = h;
    return h;
}

BOOL DeleteDC(HDC hdc)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    if (dc->kind == DcKind::Surface)
    {
        ReleaseSurfaceDC(hdc);
        return TRUE;
    }
    RemoveDc(hdc);
    ForgetTempDcWrapper(hdc);
    // The caller's bitmap survives the DC; clearing the mark lets another DC select it.
    if (dc->bitmap)
        dc->bitmap->selectedInto = nullptr;
    if (dc->defaultBitmap)
    {
        dc->defaultBitmap->selectedInto = nullptr;
        // The default bitmap belongs to the DC, so its handle goes too.
        RemoveObject(dc->defaultBitmapHandle);
        ForgetTempObjectWrapper(dc->defaultBitmapHandle);
    }
    return TRUE;
}

// Returns the new depth of the stack, which is the positive number RestoreDC accepts for this
// state. 0 means failure.
int SaveDC(HDC hdc)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->st);
    return int(dc->saved.size());
}

// A positive number names a saved state counted from 1, a negative one counts back from the
// latest. With three saved, -1 gives index 2 and drops one state, while 1 gives index 0 and drops
// all three.
BOOL RestoreDC(HDC hdc, int nSavedDC)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    const int n = int(dc->saved.size());
    const int index = nSavedDC < 0 ? n + nSavedDC : nSavedDC - 1;
    if (index < 0 || index >= n)
        return FALSE;
    // Copied out first, because the resize destroys this entry along with those saved after it.
    DcState st = dc->saved[size_t(index)];
    dc->saved.resize(size_t(index));
    // Assigning the state changes just the bitmap handle. SelectObject also switches dc->bitmap,
    // which drawing uses, and the in-use marks, and it must compare against the old state, so it
    // runs before the assignment.
    if (dc->kind == DcKind::Memory && st.bitmap != dc->st.bitmap)
        SelectObject(hdc, st.bitmap);
    dc->st = st;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    auto dc = FindDc(hdc);
    int w = 0, h = 0;
    if (dc && dc->kind == DcKind::Printer)
    {
        w = dc->deviceSize.width();
        h = dc->deviceSize.height();
    }
    else if (dc)
    {
        // The Target holds the image's lock while the size is read and gives it back at the end of
        // this block.
        Target t(*dc, nullptr, false);
        if (t.image)
        {
            w = t.image->width();
            h = t.image->height();
        }
    }
    switch (index)
    {
    case BITSPIXEL: // the device's depth, whatever bitmap a memory DC holds
        return 32;
    case PLANES:
        return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
        // An unknown DC still gets an answer here, the usual 96 dpi.
        return dc ? dc->dpi : 96;
    case HORZRES:
    case PHYSICALWIDTH:
        return w;
    case VERTRES:
    case PHYSICALHEIGHT:
        return h;
    case HORZSIZE: // millimetres
        // An inch is 25.4 mm, written as 254/10 to stay in whole numbers: 1920 pixels at 96 dpi
        // give 1920 * 254 / 960 = 508 mm. The 64-bit factor avoids overflow.
        return dc ? int(w * 254LL / (dc->dpi * 10LL)) : 0;
    case VERTSIZE:
        return dc ? int(h * 254LL / (dc->dpi * 10LL)) : 0;
    case NUMCOLORS:
        return -1;
    default:
        return 0;
    }
}

// ---- attributes ----

// A DC attribute's setter and getter; the setter refuses values outside the attribute's range and then
// gives failValue, as the getter does for an unknown DC.
#define ZR_DC_ATTR_CHECKED(SetName, GetName, Type, field, failValue, valid)                                  \
    Type SetName(HDC hdc, Type value)                                                                        \
    {                                                                                                        \
        auto dc = FindDc(hdc);                                                                               \
        if (!dc || !(valid))                                                                                 \
            return failValue;                                                                                \
        Type old = dc->st.field;                                                                             \
        dc->st.field = value;                                                                                \
        return old;                                                                                          \
    }                                                                                                        \
    Type GetName(HDC hdc)                                                                                    \
    {                                                                                                        \
        auto dc = FindDc(hdc);                                                                               \
        return dc ? dc->st.field : failValue;                                                                \
    }
// For attributes that take any value: the range check is simply true.
#define ZR_DC_ATTR(SetName, GetName, Type, field, failValue)                                                 \
    ZR_DC_ATTR_CHECKED(SetName, GetName, Type, field, failValue, true)

// Zero is a real colour (black) and a real text alignment, so these fail with their own error
// codes. The checked modes below start at 1, which leaves 0 free to mean failure.
ZR_DC_ATTR(SetTextColor, GetTextColor, COLORREF, textColour, CLR_INVALID)
ZR_DC_ATTR(SetBkColor, GetBkColor, COLORREF, bkColour, CLR_INVALID)
ZR_DC_ATTR(SetTextAlign, GetTextAlign, UINT, textAlign, GDI_ERROR)
ZR_DC_ATTR_CHECKED(SetBkMode, GetBkMode, int, bkMode, 0, value == TRANSPARENT || value == OPAQUE)
ZR_DC_ATTR_CHECKED(SetROP2, GetROP2, int, rop2, 0, value >= R2_BLACK && value <= R2_WHITE)
ZR_DC_ATTR_CHECKED(SetStretchBltMode, GetStretchBltMode, int, stretchMode, 0,
                   value >= BLACKONWHITE && value <= HALFTONE)
ZR_DC_ATTR_CHECKED(SetPolyFillMode, GetPolyFillMode, int, polyFillMode, 0,
                   value == ALTERNATE || value == WINDING)
#undef ZR_DC_ATTR
#undef ZR_DC_ATTR_CHECKED
BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    // The old origin must be read before it is overwritten. The new one is stored as given,
    // without mapping.
    if (lppt)
        *lppt = POINT{dc->st.brushOrg.x(), dc->st.brushOrg.y()};
    dc->st.brushOrg = QPoint(x, y);
    return TRUE;
}

// ---- coordinates ----

int SetMapMode(HDC hdc, int iMode)
{
    auto dc = FindDc(hdc);
    if (!dc || iMode < MM_TEXT || iMode > MM_ANISOTROPIC)
        return 0;
    int old = dc->st.mapMode;
    dc->st.mapMode = iMode;
    // Going back to MM_TEXT resets the extents to 1:1. A switch to a scalable mode keeps the
    // previous extents as its starting point until SetWindowExtEx or SetViewportExtEx changes
    // them. The origins are never touched here.
    if (iMode == MM_TEXT)
    {
        dc->st.windowExt = QSize(1, 1);
        dc->st.viewportExt = QSize(1, 1);
    }
    FixedExtents(dc->st, dc->dpi);
    return old;
}
int GetMapMode(HDC hdc)
{
    auto dc = FindDc(hdc);
    return dc ? dc->st.mapMode : 0;
}

namespace
{
// Shared by the window and viewport origin calls; the member pointer picks the field and offset
// chooses between adding to it and replacing it.
BOOL SetOrg(HDC hdc, QPoint DcState::*field, int x, int y, LPPOINT lppt, bool offset)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    QPoint& p = dc->st.*field;
    // p refers to the live field, so the old value has to be handed out before the next statement
    // changes it.
    if (lppt)
        *lppt = POINT{p.x(), p.y()};
    p = offset ? p + QPoint(x, y) : QPoint(x, y);
    return TRUE;
}
BOOL GetOrg(HDC hdc, QPoint DcState::*field, LPPOINT lppt)
{
    auto dc = FindDc(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = POINT{(dc->st.*field).x(), (dc->st.*field).y()};
    return TRUE;
}
// The old extents are reported even when the new ones are then ignored or refused.
BOOL SetExt(HDC hdc, QSize DcState::*field, int x, int y, LPSIZE lpsz)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    QSize& s = dc->st.*field;
    if (lpsz)
        *lpsz = SIZE{s.width(), s.height()};
    // Only the scalable modes take new extents; the others keep theirs, as on Windows.
    if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC)
        return TRUE;
    // A zero extent would leave a mapping with no usable scale or no inverse, so it is refused and
    // the old extents stay.
    if (x == 0 || y == 0)
        return FALSE;
    s = QSize(x, y);
    return TRUE;
}
BOOL GetExt(HDC hdc, QSize DcState::*field, LPSIZE lpsz)
{
    auto dc = FindDc(hdc);
    if (!dc || !lpsz)
        return FALSE;
    *lpsz = SIZE{(dc->st.*field).width(), (dc->st.*field).height()};
    return TRUE;
}
} // namespace

BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrg(hdc, &DcState::windowOrg, x, y, lppt, false);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT lppoint)
{
    return GetOrg(hdc, &DcState::windowOrg, lppoint);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrg(hdc, &DcState::viewportOrg, x, y, lppt, false);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT lppoint)
{
    return GetOrg(hdc, &DcState::viewportOrg, lppoint);
}
BOOL OffsetWindowOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrg(hdc, &DcState::windowOrg, x, y, lppt, true);
}
BOOL OffsetViewportOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    return SetOrg(hdc, &DcState::viewportOrg, x, y, lppt, true);
}
BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    return SetExt(hdc, &DcState::windowExt, x, y, lpsz);
}
BOOL GetWindowExtEx(HDC hdc, LPSIZE lpsize)
{
    return GetExt(hdc, &DcState::windowExt, lpsize);
}
BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE lpsz)
{
    return SetExt(hdc, &DcState::viewportExt, x, y, lpsz);
}
BOOL GetViewportExtEx(HDC hdc, LPSIZE lpsize)
{
    return GetExt(hdc, &DcState::viewportExt, lpsize);
}

// Converts the points in place. A null array is accepted when c is zero or less, since nothing is
// then read.
BOOL LPtoDP(HDC hdc, LPPOINT lppt, int c)
{
    auto dc = FindDc(hdc);
    if (!dc || (!lppt && c > 0))
        return FALSE;
    for (int i = 0; i < c; ++i)
    {
        QPoint p = ToDevice(dc->st, QPoint(lppt[i].x, lppt[i].y));
        lppt[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

// The inverse of LPtoDP; scaled modes round to whole units, so a round trip may not return the
// exact starting point.
BOOL DPtoLP(HDC hdc, LPPOINT lppt, int c)
{
    auto dc = FindDc(hdc);
    if (!dc || (!lppt && c > 0))
        return FALSE;
    for (int i = 0; i < c; ++i)
    {
        QPoint p = ToLogical(dc->st, QPoint(lppt[i].x, lppt[i].y));
        lppt[i] = POINT{p.x(), p.y()};
    }
    return TRUE;
}

// ---- clipping ----

namespace
{
int RegionType(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// The region drawing can reach: the explicit clip, else everything (the bitmap or surface bounds).
QRegion VisibleRegion(Dc& dc)
{
    QRect bounds;
    {
        // The inner block releases the image's lock before the region work, so a caller may build
        // another Target straight afterwards.
        Target t(dc, nullptr, false);
        if (t.image)
            bounds = t.image->rect();
    }
    QRegion r(bounds);
    if (dc.hasSystemClip)
        r &= dc.systemClip;
    if (dc.st.hasClip)
        r &= dc.st.clip;
    return r;
}
} // namespace

// Combines a region in device pixels with the current clip and returns the type of what is
// visible, not of the clip itself. The region is copied, so the caller may change or delete it
// later.
int ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return ERROR;
    if (!hrgn)
    {
        // A null region means "remove the clip", which makes sense for RGN_COPY alone.
        if (mode != RGN_COPY)
            return ERROR;
        dc->st.hasClip = false;
        dc->st.clip = QRegion();
        return RegionType(VisibleRegion(*dc));
    }
    auto rgn = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!rgn)
        return ERROR;
    QRegion r;
    {
        // Held just for the copy, so this lock is never nested with the image lock that
        // VisibleRegion takes.
        std::lock_guard g(rgn->lock);
        r = rgn->region;
    }
    // Without an explicit clip, the visible area stands in for it. On a 100x100 bitmap, RGN_DIFF
    // with x 0 to 49 at full height leaves x 50 to 99.
    QRegion current = dc->st.hasClip ? dc->st.clip : VisibleRegion(*dc);
    switch (mode)
    {
    case RGN_COPY:
        break;
    case RGN_AND:
        r = current & r;
        break;
    case RGN_OR:
        r = current | r;
        break;
    case RGN_XOR:
        r = current ^ r;
        break;
    case RGN_DIFF:
        r = current - r;
        break;
    default:
        // An unknown mode returns before the state is written, so the old clip stays.
        return ERROR;
    }
    dc->st.hasClip = true;
    dc->st.clip = r;
    return RegionType(VisibleRegion(*dc));
}

int SelectClipRgn(HDC hdc, HRGN hrgn)
{
    return ExtSelectClipRgn(hdc, hrgn, RGN_COPY);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return ERROR;
    QRegion current = dc->st.hasClip ? dc->st.clip : VisibleRegion(*dc);
    // The rectangle is mapped now and kept in device pixels, so later changes of map mode or
    // origin don't move the clip.
    dc->st.clip = current & QRegion(ToDeviceRect(dc->st, left, top, right, bottom));
    dc->st.hasClip = true;
    return RegionType(VisibleRegion(*dc));
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return ERROR;
    QRegion current = dc->st.hasClip ? dc->st.clip : VisibleRegion(*dc);
    dc->st.clip = current - QRegion(ToDeviceRect(dc->st, left, top, right, bottom));
    dc->st.hasClip = true;
    return RegionType(VisibleRegion(*dc));
}

int GetClipBox(HDC hdc, LPRECT lprect)
{
    auto dc = FindDc(hdc);
    if (!dc || !lprect)
        return ERROR;
    QRegion vis = VisibleRegion(*dc);
    QRect b = vis.boundingRect();
    if (vis.isEmpty())
    {
        *lprect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    QPoint a = ToLogical(dc->st, b.topLeft());
    // QRect's right() and bottom() are the last pixels inside, while a RECT's edges are exclusive:
    // a box 100 pixels wide from 0 has right() = 99 and needs 100.
    QPoint c = ToLogical(dc->st, QPoint(b.right() + 1, b.bottom() + 1));
    *lprect =
        RECT{std::min(a.x(), c.x()), std::min(a.y(), c.y()), std::max(a.x(), c.x()), std::max(a.y(), c.y())};
    return RegionType(vis);
}

// Gives 1 with a copy of the explicit clip, 0 if there is none, leaving the caller's region as it
// was, and -1 on a bad handle. The bounds and system clip are not included.
int GetClipRgn(HDC hdc, HRGN hrgn)
{
    auto dc = FindDc(hdc);
    auto rgn = Find<RegionObj>(hrgn, ObjKind::Region);
    if (!dc || !rgn)
        return -1;
    if (!dc->st.hasClip)
        return 0;
    std::lock_guard g(rgn->lock);
    rgn->region = dc->st.clip;
    return 1;
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return FALSE;
    // The point is logical but the region is in device pixels, so it is mapped first.
    return VisibleRegion(*dc).contains(ToDevice(dc->st, QPoint(x, y)));
}

BOOL RectVisible(HDC hdc, const RECT* lprect)
{
    auto dc = FindDc(hdc);
    if (!dc || !lprect)
        return FALSE;
    return VisibleRegion(*dc).intersects(
        ToDeviceRect(dc->st, lprect->left, lprect->top, lprect->right, lprect->bottom));
}

// ---- object selection ----

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ h)
{
    // Pens, brushes and fonts are remembered by handle alone, while a bitmap is also held by
    // pointer and marked as in use.
    auto dc = FindDc(hdc);
    auto obj = FindObject(h);
    if (!dc || !obj)
        return nullptr;
    HGDIOBJ old = nullptr;
    switch (obj->kind)
    {
    case ObjKind::Pen:
        old = dc->st.pen;
        dc->st.pen = h;
        return old;
    case ObjKind::Brush:
        old = dc->st.brush;
        dc->st.brush = h;
        return old;
    case ObjKind::Font:
        old = dc->st.font;
        dc->st.font = h;
        return old;
    case ObjKind::Region:
        // A region is copied into the clip, so there is no old object to return; the result is the
        // region type cast to a handle.
        return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, static_cast<HRGN>(h))));
    case ObjKind::Bitmap:
    {
        if (dc->kind != DcKind::Memory)
            return nullptr;
        auto bmp = std::static_pointer_cast<BitmapObj>(obj);
        void* expected = nullptr;
        // The exchange claims the bitmap in one atomic step, so if two threads select it into
        // different DCs, one gets it and the other fails. Selecting it again into the same DC is
        // allowed.
        if (bmp->selectedInto.load() != hdc && !bmp->selectedInto.compare_exchange_strong(expected, hdc))
            return nullptr; // a bitmap is selected into one DC at a time
        old = dc->st.bitmap;
        BitmapObj* previous = dc->bitmap ? dc->bitmap.get() : dc->defaultBitmap.get();
        // The old bitmap is freed for other DCs after the new one is claimed, so a refused
        // selection changes nothing. It must also happen before dc->bitmap is replaced, which
        // could destroy the object behind this raw pointer.
        if (previous && previous != bmp.get())
            previous->selectedInto = nullptr;
        // Selecting the default bitmap back empties dc->bitmap, the state in which Resolve falls
        // back to the default.
        if (bmp == dc->defaultBitmap)
            dc->bitmap.reset();
        else
            dc->bitmap = bmp;
        dc->st.bitmap = h;
        return old;
    }
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    auto dc = FindDc(hdc);
    if (!dc)
        return nullptr;
    switch (type)
    {
    case OBJ_PEN:
        return dc->st.pen;
    case OBJ_BRUSH:
        return dc->st.brush;
    case OBJ_FONT:
        return dc->st.font;
    case OBJ_BITMAP:
        // SelectObject accepts bitmaps for memory DCs alone, so other kinds have none to report.
        return dc->kind == DcKind::Memory ? dc->st.bitmap : nullptr;
    default:
        return nullptr;
    }
}
