// The MFC wrappers of GDI: CGdiObject and its kinds, CDC.
#include "gdi_internal.h"

#include "afxgdi.h"

#include <cstring>
#include <unordered_map>

namespace zr::gdi
{
namespace
{
// Attached wrappers (permanent) and temporary wrappers made by FromHandle, by handle.
struct WrapperMaps
{
    // Guards all four maps. It is not recursive, so code that holds it must not call Attach,
    // Detach or FromHandle.
    std::mutex lock;
    // Plain pointers, not owned: Attach adds the wrapper and Detach takes it out again.
    std::unordered_map<const void*, CGdiObject*> objects;
    // Owned by the map. A temporary wrapper stays until ForgetTempObjectWrapper is called for its
    // handle.
    std::unordered_map<const void*, std::unique_ptr<CGdiObject>> tempObjects;
    std::unordered_map<const void*, CDC*> dcs;
    std::unordered_map<const void*, std::unique_ptr<CDC>> tempDcs;
};

// The maps are allocated once and not freed, so a wrapper with static storage that is destroyed at
// program exit can still unregister itself through a live mutex and map.
WrapperMaps& Maps()
{
    static WrapperMaps* m = new WrapperMaps;
    return *m;
}
} // namespace

// Drops the temporary wrapper of a handle that has been deleted. Pointers that FromHandle gave out
// for that wrapper dangle after this call; a wrapper attached to the handle is not touched.
void ForgetTempObjectWrapper(HGDIOBJ h)
{
    // Declared outside the locked block, so the wrapper is destroyed after the lock is released.
    std::unique_ptr<CGdiObject> temp;
    {
        WrapperMaps& m = Maps();
        std::lock_guard g(m.lock);
        auto it = m.tempObjects.find(h);
        if (it == m.tempObjects.end())
            return;
        temp = std::move(it->second);
        m.tempObjects.erase(it);
    }
    // With the handle cleared, the destructor's DeleteObject returns at once instead of deleting
    // the same handle a second time.
    temp->m_hObject = nullptr; // the handle is already gone
}

// The same for DCs: the wrapper leaves the map under the lock and dies outside it, with both
// handles cleared so that ~CDC does not call DeleteDC.
void ForgetTempDcWrapper(HDC hdc)
{
    std::unique_ptr<CDC> temp;
    {
        WrapperMaps& m = Maps();
        std::lock_guard g(m.lock);
        auto it = m.tempDcs.find(hdc);
        if (it == m.tempDcs.end())
            return;
        temp = std::move(it->second);
        m.tempDcs.erase(it);
    }
    temp->m_hDC = nullptr;
    temp->m_hAttribDC = nullptr;
}
} // namespace zr::gdi

using namespace zr::gdi;

namespace
{
// Makes an empty wrapper of the class that matches the handle's type. The typed FromHandle
// functions depend on this choice, because they downcast without a check.
std::unique_ptr<CGdiObject> NewWrapperFor(HGDIOBJ h)
{
    switch (GetObjectType(h))
    {
    case OBJ_PEN:
        return std::make_unique<CPen>();
    case OBJ_BRUSH:
        return std::make_unique<CBrush>();
    case OBJ_FONT:
        return std::make_unique<CFont>();
    case OBJ_BITMAP:
        return std::make_unique<CBitmap>();
    case OBJ_REGION:
        return std::make_unique<CRgn>();
    // A handle of another type, or one that is not recognised, still gets a plain wrapper, so
    // FromHandle gives a non-null result for a non-null handle.
    default:
        return std::make_unique<CGdiObject>();
    }
}

// The last wrapper attached to a handle wins: an earlier entry for the same handle is replaced.
void RegisterObject(HGDIOBJ h, CGdiObject* obj)
{
    WrapperMaps& m = Maps();
    std::lock_guard g(m.lock);
    m.objects[h] = obj;
}

void UnregisterObject(HGDIOBJ h, CGdiObject* obj)
{
    WrapperMaps& m = Maps();
    std::lock_guard g(m.lock);
    auto it = m.objects.find(h);
    // Two wrappers can hold one handle, for example the same stock object. If A attached first and
    // B second, the entry is B's, and A's Detach must leave it there.
    if (it != m.objects.end() && it->second == obj)
        m.objects.erase(it);
}
} // namespace

// ---- CGdiObject ----

CGdiObject::~CGdiObject()
{
    // An attached wrapper owns its handle: unless Detach was called before, the object is deleted
    // with the wrapper. An empty wrapper does nothing here.
    DeleteObject();
}

// Takes over the handle and makes this the wrapper that FromHandle returns for it. The Create
// functions pass their result straight in, so a failed creation arrives as null and becomes FALSE,
// with the wrapper unchanged. A handle already held is overwritten, not deleted; call DeleteObject
// or Detach first.
BOOL CGdiObject::Attach(HGDIOBJ hObject)
{
    if (!hObject)
        return FALSE;
    m_hObject = hObject;
    RegisterObject(hObject, this);
    return TRUE;
}

// Gives the handle back to the caller, who now has to delete it. Returns null when the wrapper was
// empty.
HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    if (h)
        UnregisterObject(h, this);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    // Detach runs first, so the map entry and m_hObject are cleared before the handle dies and
    // FromHandle can't return this wrapper for a deleted object.
    return ::DeleteObject(Detach());
}

int CGdiObject::GetObject(int nCount, LPVOID lpObject) const
{
    return ::GetObject(m_hObject, nCount, lpObject);
}

UINT CGdiObject::GetObjectType() const
{
    return UINT(::GetObjectType(m_hObject));
}

// Stock handles are shared, so several wrappers may hold the same one; UnregisterObject allows for
// that.
BOOL CGdiObject::CreateStockObject(int nIndex)
{
    return Attach(::GetStockObject(nIndex));
}

// Finds the wrapper of a handle: the attached one if there is one, else the temporary one, which
// is made on first use. The caller must not delete the result, and should not keep a temporary
// wrapper beyond the life of its handle. Lookup and insertion share one lock, so two threads can't
// make two temporary wrappers for one handle.
CGdiObject* CGdiObject::FromHandle(HGDIOBJ hObject)
{
    if (!hObject)
        return nullptr;
    WrapperMaps& m = Maps();
    std::lock_guard g(m.lock);
    auto it = m.objects.find(hObject);
    if (it != m.objects.end())
        return it->second;
    auto t = m.tempObjects.find(hObject);
    if (t != m.tempObjects.end())
        return t->second.get();
    std::unique_ptr<CGdiObject> w = NewWrapperFor(hObject);
    // Set directly and not through Attach, which would lock the mutex a second time and enter the
    // wrapper as a permanent one.
    w->m_hObject = hObject;
    // Taken before the move, which leaves w empty.
    CGdiObject* result = w.get();
    m.tempObjects[hObject] = std::move(w);
    return result;
}

// ---- CPen ----

CPen::CPen(int nPenStyle, int nWidth, COLORREF crColor)
{
    // The result is dropped here, so whoever needs to know whether the pen was made has to look at
    // the handle.
    CreatePen(nPenStyle, nWidth, crColor);
}
CPen* CPen::FromHandle(HPEN hPen)
{
    // The cast is unchecked: hPen must be a pen's handle. Null passes through as null. The other
    // typed FromHandle functions work the same way.
    return static_cast<CPen*>(CGdiObject::FromHandle(hPen));
}
BOOL CPen::CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
{
    return Attach(::CreatePen(nPenStyle, nWidth, crColor));
}
BOOL CPen::CreatePenIndirect(LOGPEN* lpLogPen)
{
    return Attach(::CreatePenIndirect(lpLogPen));
}
int CPen::GetLogPen(LOGPEN* pLogPen)
{
    return ::GetObject(m_hObject, sizeof(LOGPEN), pLogPen);
}

// ---- CBrush ----

CBrush::CBrush(COLORREF crColor)
{
    CreateSolidBrush(crColor);
}
CBrush::CBrush(int nIndex, COLORREF crColor)
{
    CreateHatchBrush(nIndex, crColor);
}
CBrush::CBrush(CBitmap* pBitmap)
{
    // A null pBitmap makes CreatePatternBrush return FALSE, which leaves the brush without a
    // handle.
    CreatePatternBrush(pBitmap);
}
CBrush* CBrush::FromHandle(HBRUSH hBrush)
{
    return static_cast<CBrush*>(CGdiObject::FromHandle(hBrush));
}
BOOL CBrush::CreateSolidBrush(COLORREF crColor)
{
    return Attach(::CreateSolidBrush(crColor));
}
BOOL CBrush::CreateHatchBrush(int nIndex, COLORREF crColor)
{
    return Attach(::CreateHatchBrush(nIndex, crColor));
}
BOOL CBrush::CreatePatternBrush(CBitmap* pBitmap)
{
    return pBitmap ? Attach(::CreatePatternBrush(static_cast<HBITMAP>(pBitmap->m_hObject))) : FALSE;
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lpLogBrush)
{
    return Attach(::CreateBrushIndirect(lpLogBrush));
}
BOOL CBrush::CreateSysColorBrush(int nIndex)
{
    return Attach(::GetSysColorBrush(nIndex));
}
int CBrush::GetLogBrush(LOGBRUSH* pLogBrush)
{
    return ::GetObject(m_hObject, sizeof(LOGBRUSH), pLogBrush);
}

// ---- CFont ----

CFont* CFont::FromHandle(HFONT hFont)
{
    return static_cast<CFont*>(CGdiObject::FromHandle(hFont));
}
BOOL CFont::CreateFontIndirect(const LOGFONT* lpLogFont)
{
    return Attach(::CreateFontIndirect(lpLogFont));
}
BOOL CFont::CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                       BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision,
                       BYTE nClipPrecision, BYTE nQuality, BYTE nPitchAndFamily, LPCTSTR lpszFacename)
{
    return Attach(::CreateFont(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                               cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily,
                               lpszFacename));
}
BOOL CFont::CreatePointFont(int nPointSize, LPCTSTR lpszFaceName, CDC* pDC)
{
    // Zeroed, so the copy of at most LF_FACESIZE - 1 characters below is terminated even when the
    // name is too long. Without a name the face stays empty.
    LOGFONT lf{};
    // Zero would mean ANSI_CHARSET, so the character set has to be given explicitly.
    lf.lfCharSet = DEFAULT_CHARSET;
    // Still in tenths of a point here; CreatePointFontIndirect turns it into pixels.
    lf.lfHeight = nPointSize;
    if (lpszFaceName)
        std::strncpy(lf.lfFaceName, lpszFaceName, LF_FACESIZE - 1);
    return CreatePointFontIndirect(&lf, pDC);
}
BOOL CFont::CreatePointFontIndirect(const LOGFONT* lpLogFont, CDC* pDC)
{
    if (!lpLogFont)
        return FALSE;
    // Works on a copy, because the height is rewritten and the caller's structure is const.
    LOGFONT lf = *lpLogFont;
    // lfHeight holds tenths of a point: the pixel height at the device's resolution.
    const int dpi = pDC && pDC->m_hDC ? ::GetDeviceCaps(pDC->m_hDC, LOGPIXELSY) : 96;
    // 720 is 72 points per inch times ten. A 12 point font comes in as 120, and 120 * 96 / 720
    // gives 16 pixels at 96 dpi, or 100 pixels at 600 dpi. The negative sign asks for character
    // height, not cell height; abs makes the sign of the input irrelevant.
    lf.lfHeight = -std::abs(MulDiv(lf.lfHeight, dpi, 720));
    return CreateFontIndirect(&lf);
}
int CFont::GetLogFont(LOGFONT* pLogFont)
{
    return ::GetObject(m_hObject, sizeof(LOGFONT), pLogFont);
}

// ---- CBitmap (LoadBitmap is in gdi_loadbitmap.cpp) ----

CBitmap* CBitmap::FromHandle(HBITMAP hBitmap)
{
    return static_cast<CBitmap*>(CGdiObject::FromHandle(hBitmap));
}
BOOL CBitmap::CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
{
    return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
}
BOOL CBitmap::CreateBitmapIndirect(LPBITMAP lpBitmap)
{
    return Attach(::CreateBitmapIndirect(lpBitmap));
}
BOOL CBitmap::CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight)
{
    // The bitmap takes its format from pDC's DC, so a null pDC gives FALSE.
    return pDC ? Attach(::CreateCompatibleBitmap(pDC->m_hDC, nWidth, nHeight)) : FALSE;
}
int CBitmap::GetBitmap(BITMAP* pBitMap)
{
    return ::GetObject(m_hObject, sizeof(BITMAP), pBitMap);
}
DWORD CBitmap::SetBitmapBits(DWORD dwCount, const void* lpBits)
{
    return DWORD(::SetBitmapBits(static_cast<HBITMAP>(m_hObject), dwCount, lpBits));
}
DWORD CBitmap::GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
{
    return DWORD(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), LONG(dwCount), lpBits));
}

// ---- CRgn ----

CRgn* CRgn::FromHandle(HRGN hRgn)
{
    return static_cast<CRgn*>(CGdiObject::FromHandle(hRgn));
}
BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2)
{
    return Attach(::CreateRectRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateRectRgnIndirect(LPCRECT lpRect)
{
    return Attach(::CreateRectRgnIndirect(lpRect));
}
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return Attach(::CreateEllipticRgn(x1, y1, x2, y2));
}
BOOL CRgn::CreateEllipticRgnIndirect(LPCRECT lpRect)
{
    return Attach(::CreateEllipticRgnIndirect(lpRect));
}
BOOL CRgn::CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
}
BOOL CRgn::CreatePolygonRgn(LPPOINT lpPoints, int nCount, int nMode)
{
    return Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
}
// The result replaces the contents of the region this object already holds; no region is created,
// so one of the Create functions must have succeeded before. A null operand is passed on as a null
// handle.
int CRgn::CombineRgn(const CRgn* pRgn1, const CRgn* pRgn2, int nCombineMode)
{
    return ::CombineRgn(*this, pRgn1 ? HRGN(*pRgn1) : nullptr, pRgn2 ? HRGN(*pRgn2) : nullptr, nCombineMode);
}
int CRgn::CopyRgn(const CRgn* pRgnSrc)
{
    // RGN_COPY reads just the first source, so the second one is null.
    return ::CombineRgn(*this, pRgnSrc ? HRGN(*pRgnSrc) : nullptr, nullptr, RGN_COPY);
}
BOOL CRgn::EqualRgn(const CRgn* pRgn) const
{
    return pRgn ? ::EqualRgn(*this, *pRgn) : FALSE;
}
int CRgn::OffsetRgn(int x, int y)
{
    return ::OffsetRgn(*this, x, y);
}
int CRgn::GetRgnBox(LPRECT lpRect) const
{
    return ::GetRgnBox(*this, lpRect);
}
BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(*this, x, y);
}
BOOL CRgn::RectInRegion(LPCRECT lpRect) const
{
    return ::RectInRegion(*this, lpRect);
}
void CRgn::SetRectRgn(int x1, int y1, int x2, int y2)
{
    ::SetRectRgn(*this, x1, y1, x2, y2);
}
void CRgn::SetRectRgn(LPCRECT lpRect)
{
    // A null rectangle leaves the region as it is.
    if (lpRect)
        ::SetRectRgn(*this, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
}

// ---- CDC ----

CDC::~CDC()
{
    // Deletes the DC that is still attached. A DC that has to be given back in another way must be
    // detached before this destructor runs.
    if (m_hDC)
        DeleteDC();
}

// Both handles are set to the same DC; drawing calls and queries such as GetTextColor go through
// m_hDC. As with objects, a DC already held is overwritten and not deleted, and the newest wrapper
// of a handle replaces an older one in the map.
BOOL CDC::Attach(HDC hDC)
{
    if (!hDC)
        return FALSE;
    m_hDC = hDC;
    m_hAttribDC = hDC;
    WrapperMaps& m = Maps();
    std::lock_guard g(m.lock);
    m.dcs[hDC] = this;
    return TRUE;
}

// Both handles are cleared and the caller becomes responsible for the DC. The map entry is removed
// if it still points to this wrapper.
HDC CDC::Detach()
{
    HDC h = m_hDC;
    if (h)
    {
        WrapperMaps& m = Maps();
        std::lock_guard g(m.lock);
        auto it = m.dcs.find(h);
        if (it != m.dcs.end() && it->second == this)
            m.dcs.erase(it);
    }
    m_hDC = nullptr;
    m_hAttribDC = nullptr;
    return h;
}

// Works as CGdiObject::FromHandle does: attached wrapper first, then the temporary one, made on
// demand and owned by the map until ForgetTempDcWrapper.
CDC* CDC::FromHandle(HDC hDC)
{
    if (!hDC)
        return nullptr;
    WrapperMaps& m = Maps();
    std::lock_guard g(m.lock);
    auto it = m.dcs.find(hDC);
    if (it != m.dcs.end())
        return it->second;
    auto t = m.tempDcs.find(hDC);
    if (t != m.tempDcs.end())
        return t->second.get();
    auto w = std::make_unique<CDC>();
    // Filled in by hand, since Attach would lock the mutex that is already held.
    w->m_hDC = hDC;
    w->m_hAttribDC = hDC;
    CDC* result = w.get();
    m.tempDcs[hDC] = std::move(w);
    return result;
}

BOOL CDC::CreateCompatibleDC(CDC* pDC)
{
    // Without a pDC the null handle asks for a memory DC compatible with the screen.
    return Attach(::CreateCompatibleDC(pDC ? pDC->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    // Detached first, so no map entry points here while the DC is being deleted.
    return ::DeleteDC(Detach());
}

int CDC::SaveDC()
{
    return ::SaveDC(m_hDC);
}
BOOL CDC::RestoreDC(int nSavedDC)
{
    return ::RestoreDC(m_hDC, nSavedDC);
}
int CDC::GetDeviceCaps(int nIndex) const
{
    return ::GetDeviceCaps(m_hDC, nIndex);
}

CGdiObject* CDC::SelectStockObject(int nIndex)
{
    // Returns the wrapper of the object that was selected before, so that the caller can select it
    // back.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}
// Returns the former pen, often through a temporary wrapper; the cast holds because selecting a
// pen hands back a pen. A null pPen changes nothing and returns null. The brush, font and bitmap
// overloads follow the same pattern.
CPen* CDC::SelectObject(CPen* pPen)
{
    return pPen ? static_cast<CPen*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pPen->m_hObject)))
                : nullptr;
}
CBrush* CDC::SelectObject(CBrush* pBrush)
{
    return pBrush ? static_cast<CBrush*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pBrush->m_hObject)))
                  : nullptr;
}
CFont* CDC::SelectObject(CFont* pFont)
{
    return pFont ? static_cast<CFont*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pFont->m_hObject)))
                 : nullptr;
}
CBitmap* CDC::SelectObject(CBitmap* pBitmap)
{
    return pBitmap ? static_cast<CBitmap*>(CGdiObject::FromHandle(::SelectObject(m_hDC, pBitmap->m_hObject)))
                   : nullptr;
}
// Unlike the other overloads this sets the clip region and returns its complexity, not the former
// object. Null removes the clip.
int CDC::SelectObject(CRgn* pRgn)
{
    return pRgn ? ::SelectClipRgn(m_hDC, static_cast<HRGN>(pRgn->m_hObject))
                : ::SelectClipRgn(m_hDC, nullptr);
}
CGdiObject* CDC::SelectObject(CGdiObject* pObject)
{
    return pObject ? CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject)) : nullptr;
}
// Works on bare handles and makes no wrapper, neither for the new object nor for the former one.
HGDIOBJ CDC::SelectObject(HGDIOBJ hObject)
{
    return ::SelectObject(m_hDC, hObject);
}
// The result may be a temporary wrapper owned by the map; it must not be deleted. The same goes
// for the current brush, font and bitmap.
CPen* CDC::GetCurrentPen() const
{
    return static_cast<CPen*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_PEN)));
}
CBrush* CDC::GetCurrentBrush() const
{
    return static_cast<CBrush*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}
CFont* CDC::GetCurrentFont() const
{
    return static_cast<CFont*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_FONT)));
}
CBitmap* CDC::GetCurrentBitmap() const
{
    return static_cast<CBitmap*>(CGdiObject::FromHandle(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

COLORREF CDC::SetTextColor(COLORREF crColor)
{
    return ::SetTextColor(m_hDC, crColor);
}
COLORREF CDC::GetTextColor() const
{
    return ::GetTextColor(m_hDC);
}
COLORREF CDC::SetBkColor(COLORREF crColor)
{
    return ::SetBkColor(m_hDC, crColor);
}
COLORREF CDC::GetBkColor() const
{
    return ::GetBkColor(m_hDC);
}
int CDC::SetBkMode(int nBkMode)
{
    return ::SetBkMode(m_hDC, nBkMode);
}
int CDC::GetBkMode() const
{
    return ::GetBkMode(m_hDC);
}
int CDC::SetROP2(int nDrawMode)
{
    return ::SetROP2(m_hDC, nDrawMode);
}
int CDC::GetROP2() const
{
    return ::GetROP2(m_hDC);
}
int CDC::SetStretchBltMode(int nStretchMode)
{
    return ::SetStretchBltMode(m_hDC, nStretchMode);
}
int CDC::GetStretchBltMode() const
{
    return ::GetStretchBltMode(m_hDC);
}
int CDC::SetPolyFillMode(int nPolyFillMode)
{
    return ::SetPolyFillMode(m_hDC, nPolyFillMode);
}
UINT CDC::SetTextAlign(UINT nFlags)
{
    return ::SetTextAlign(m_hDC, nFlags);
}
UINT CDC::GetTextAlign() const
{
    return ::GetTextAlign(m_hDC);
}
CPoint CDC::SetBrushOrg(int x, int y)
{
    // Preset, so a call that fails without writing returns (0, 0) and not stray values. The origin
    // and extent functions below do the same.
    POINT old{0, 0};
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return old;
}

int CDC::SetMapMode(int nMapMode)
{
    return ::SetMapMode(m_hDC, nMapMode);
}
int CDC::GetMapMode() const
{
    return ::GetMapMode(m_hDC);
}
CPoint CDC::SetWindowOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetWindowOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetWindowOrg() const
{
    POINT p{0, 0};
    ::GetWindowOrgEx(m_hDC, &p);
    return p;
}
// Moves the origin by the given amounts and returns where it was before the move.
CPoint CDC::OffsetWindowOrg(int nWidth, int nHeight)
{
    POINT old{0, 0};
    ::OffsetWindowOrgEx(m_hDC, nWidth, nHeight, &old);
    return old;
}
CPoint CDC::SetViewportOrg(int x, int y)
{
    POINT old{0, 0};
    ::SetViewportOrgEx(m_hDC, x, y, &old);
    return old;
}
CPoint CDC::GetViewportOrg() const
{
    POINT p{0, 0};
    ::GetViewportOrgEx(m_hDC, &p);
    return p;
}
CPoint CDC::OffsetViewportOrg(int nWidth, int nHeight)
{
    POINT old{0, 0};
    ::OffsetViewportOrgEx(m_hDC, nWidth, nHeight, &old);
    return old;
}
CSize CDC::SetWindowExt(int cx, int cy)
{
    SIZE old{0, 0};
    ::SetWindowExtEx(m_hDC, cx, cy, &old);
    return old;
}
CSize CDC::GetWindowExt() const
{
    SIZE s{0, 0};
    ::GetWindowExtEx(m_hDC, &s);
    return s;
}
CSize CDC::SetViewportExt(int cx, int cy)
{
    SIZE old{0, 0};
    ::SetViewportExtEx(m_hDC, cx, cy, &old);
    return old;
}
CSize CDC::GetViewportExt() const
{
    SIZE s{0, 0};
    ::GetViewportExtEx(m_hDC, &s);
    return s;
}
void CDC::LPtoDP(LPPOINT lpPoints, int nCount) const
{
    ::LPtoDP(m_hDC, lpPoints, nCount);
}
// Treats the rectangle as two points, left/top and right/bottom, which relies on RECT having the
// layout of two POINTs in a row. The result is not normalised: with an upward y axis, top and
// bottom can change order.
void CDC::LPtoDP(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CDC::LPtoDP(LPSIZE lpSize) const
{
    if (!lpSize)
        return;
    // A size has no position, so it is mapped as the distance between two points and the origins
    // cancel out. With a viewport origin of (10, 20) in MM_TEXT, a size of 30 x 40 maps to (10,
    // 20) and (40, 60), which is 30 x 40 again.
    POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::LPtoDP(m_hDC, p, 2);
    lpSize->cx = p[1].x - p[0].x;
    lpSize->cy = p[1].y - p[0].y;
}
void CDC::DPtoLP(LPPOINT lpPoints, int nCount) const
{
    ::DPtoLP(m_hDC, lpPoints, nCount);
}
void CDC::DPtoLP(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(lpRect), 2);
}
void CDC::DPtoLP(LPSIZE lpSize) const
{
    if (!lpSize)
        return;
    // The same difference in the other direction. At two device pixels per unit and a viewport
    // origin of x = 10, a width of 30 maps its ends to -5 and 10, so cx becomes 15.
    POINT p[2] = {{0, 0}, {lpSize->cx, lpSize->cy}};
    ::DPtoLP(m_hDC, p, 2);
    lpSize->cx = p[1].x - p[0].x;
    lpSize->cy = p[1].y - p[0].y;
}

int CDC::SelectClipRgn(CRgn* pRgn)
{
    return ::SelectClipRgn(m_hDC, pRgn ? HRGN(*pRgn) : nullptr);
}
int CDC::SelectClipRgn(CRgn* pRgn, int nMode)
{
    // Null is meaningful with RGN_COPY, where it removes the clip region; the other modes need a
    // region.
    return ::ExtSelectClipRgn(m_hDC, pRgn ? HRGN(*pRgn) : nullptr, nMode);
}
int CDC::IntersectClipRect(int x1, int y1, int x2, int y2)
{
    return ::IntersectClipRect(m_hDC, x1, y1, x2, y2);
}
int CDC::IntersectClipRect(LPCRECT r)
{
    // ERROR is also what the API returns on failure, so callers need one check for both.
    return r ? ::IntersectClipRect(m_hDC, r->left, r->top, r->right, r->bottom) : ERROR;
}
int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2)
{
    return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2);
}
int CDC::ExcludeClipRect(LPCRECT r)
{
    return r ? ::ExcludeClipRect(m_hDC, r->left, r->top, r->right, r->bottom) : ERROR;
}
int CDC::GetClipBox(LPRECT lpRect) const
{
    return ::GetClipBox(m_hDC, lpRect);
}
BOOL CDC::PtVisible(int x, int y) const
{
    return ::PtVisible(m_hDC, x, y);
}
BOOL CDC::RectVisible(LPCRECT lpRect) const
{
    return ::RectVisible(m_hDC, lpRect);
}

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop)
{
    // A null source is allowed for raster operations that read no source, such as PATCOPY or
    // BLACKNESS.
    return ::BitBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, dwRop);
}
BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop)
{
    return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, pSrcDC ? pSrcDC->m_hDC : nullptr, xSrc, ySrc, nSrcWidth,
                        nSrcHeight, dwRop);
}
BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop)
{
    return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
}
int CDC::StretchDIBits(int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                       int nSrcWidth, int nSrcHeight, const void* lpBits, const BITMAPINFO* lpBitsInfo,
                       UINT nUsage, DWORD dwRop)
{
    return ::StretchDIBits(m_hDC, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight,
                           lpBits, lpBitsInfo, nUsage, dwRop);
}

// An opaque text call without characters paints the rectangle in the background colour, so no
// brush has to be made, selected and freed.
void CDC::FillSolidRect(LPCRECT lpRect, COLORREF clr)
{
    // As MFC does it: the background colour becomes clr.
    ::SetBkColor(m_hDC, clr);
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
}
void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr)
{
    // Negative sizes extend to the left or upwards: x = 10 with cx = -1 gives 10 to 9, swapped to
    // 9 to 10, which is the single pixel column 9. Draw3dRect depends on this.
    RECT r{x, y, x + cx, y + cy};
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    FillSolidRect(&r, clr);
}
void CDC::FillRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FillRect(m_hDC, lpRect, pBrush ? HBRUSH(*pBrush) : nullptr);
}
void CDC::FrameRect(LPCRECT lpRect, CBrush* pBrush)
{
    ::FrameRect(m_hDC, lpRect, pBrush ? HBRUSH(*pBrush) : nullptr);
}
void CDC::InvertRect(LPCRECT lpRect)
{
    ::InvertRect(m_hDC, lpRect);
}
void CDC::DrawFocusRect(LPCRECT lpRect)
{
    ::DrawFocusRect(m_hDC, lpRect);
}
// The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge.
BOOL CDC::DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags)
{
    return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags);
}
void CDC::Draw3dRect(LPCRECT lpRect, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    if (lpRect)
        Draw3dRect(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top,
                   clrTopLeft, clrBottomRight);
}
void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight)
{
    // At (0, 0) with size 10 x 5, the top line covers columns 0 to 8 and the left line rows 0 to
    // 3. Column 9 and row 4 then take the second colour in full, so the top right and bottom left
    // corners belong to clrBottomRight. That colour also stays behind as the DC's background
    // colour.
    FillSolidRect(x, y, cx - 1, 1, clrTopLeft);
    FillSolidRect(x, y, 1, cy - 1, clrTopLeft);
    FillSolidRect(x + cx, y, -1, cy, clrBottomRight);
    FillSolidRect(x, y + cy, cx, -1, clrBottomRight);
}
BOOL CDC::Rectangle(int x1, int y1, int x2, int y2)
{
    return ::Rectangle(m_hDC, x1, y1, x2, y2);
}
BOOL CDC::Rectangle(LPCRECT r)
{
    return r ? ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom) : FALSE;
}
BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3)
{
    return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
}
BOOL CDC::RoundRect(LPCRECT r, POINT point)
{
    // point holds the width and height of the ellipse that rounds the corners.
    return r ? ::RoundRect(m_hDC, r->left, r->top, r->right, r->bottom, point.x, point.y) : FALSE;
}
BOOL CDC::Ellipse(int x1, int y1, int x2, int y2)
{
    return ::Ellipse(m_hDC, x1, y1, x2, y2);
}
BOOL CDC::Ellipse(LPCRECT r)
{
    return r ? ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom) : FALSE;
}
CPoint CDC::MoveTo(int x, int y)
{
    POINT old{0, 0};
    ::MoveToEx(m_hDC, x, y, &old);
    return old;
}
BOOL CDC::LineTo(int x, int y)
{
    return ::LineTo(m_hDC, x, y);
}
// Although const, this moves the DC's position to (0, 0) for a moment to learn the old one, then
// restores it. If the first move fails, the second is skipped and (0, 0) is returned.
CPoint CDC::GetCurrentPosition() const
{
    POINT p{0, 0};
    HDC h = m_hDC;
    // Read the position without moving it.
    if (::MoveToEx(h, 0, 0, &p))
        ::MoveToEx(h, p.x, p.y, nullptr);
    return p;
}
BOOL CDC::Polyline(const POINT* lpPoints, int nCount)
{
    return ::Polyline(m_hDC, lpPoints, nCount);
}
BOOL CDC::Polygon(const POINT* lpPoints, int nCount)
{
    return ::Polygon(m_hDC, lpPoints, nCount);
}
BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush)
{
    // Both the region and the brush are required; if either is null nothing is drawn and the
    // result is FALSE.
    return pRgn && pBrush ? ::FillRgn(m_hDC, *pRgn, *pBrush) : FALSE;
}
BOOL CDC::FrameRgn(CRgn* pRgn, CBrush* pBrush, int nWidth, int nHeight)
{
    return pRgn && pBrush ? ::FrameRgn(m_hDC, *pRgn, *pBrush, nWidth, nHeight) : FALSE;
}
BOOL CDC::PaintRgn(CRgn* pRgn)
{
    // Takes no brush argument: the region is filled with the brush selected in the DC.
    return pRgn ? ::PaintRgn(m_hDC, *pRgn) : FALSE;
}
BOOL CDC::InvertRgn(CRgn* pRgn)
{
    return pRgn ? ::InvertRgn(m_hDC, *pRgn) : FALSE;
}
COLORREF CDC::SetPixel(int x, int y, COLORREF crColor)
{
    return ::SetPixel(m_hDC, x, y, crColor);
}
BOOL CDC::SetPixelV(int x, int y, COLORREF crColor)
{
    // Reports just success or failure, while SetPixel returns the colour that was really set.
    return ::SetPixelV(m_hDC, x, y, crColor);
}
COLORREF CDC::GetPixel(int x, int y) const
{
    return ::GetPixel(m_hDC, x, y);
}

// An nCount of -1 means the string ends at its terminator. With DT_CALCRECT nothing is drawn and
// lpRect is changed to fit the text, which is why it is not const.
int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat)
{
    return ::DrawText(m_hDC, lpszString, nCount, lpRect, nFormat);
}
int CDC::DrawText(const CString& str, LPRECT lpRect, UINT nFormat)
{
    return ::DrawText(m_hDC, str, str.GetLength(), lpRect, nFormat);
}
BOOL CDC::TextOut(int x, int y, LPCTSTR lpszString, int nCount)
{
    return ::TextOut(m_hDC, x, y, lpszString, nCount);
}
BOOL CDC::TextOut(int x, int y, const CString& str)
{
    return ::TextOut(m_hDC, x, y, str, str.GetLength());
}
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR lpszString, UINT nCount,
                     int* lpDxWidths)
{
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
}
BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, const CString& str, int* lpDxWidths)
{
    // A null lpDxWidths leaves the spacing to the font; otherwise it needs one advance for each
    // character of str.
    return ::ExtTextOut(m_hDC, x, y, nOptions, lpRect, str, UINT(str.GetLength()), lpDxWidths);
}
CSize CDC::GetTextExtent(LPCTSTR lpszString, int nCount) const
{
    // Stays 0 x 0 if the measuring fails without writing. The measure depends on the font selected
    // in the DC, so select that font first.
    SIZE s{0, 0};
    ::GetTextExtentPoint32(m_hDC, lpszString, nCount, &s);
    return s;
}
CSize CDC::GetTextExtent(const CString& str) const
{
    return GetTextExtent(str, str.GetLength());
}
BOOL CDC::GetTextMetrics(LPTEXTMETRIC lpMetrics) const
{
    return ::GetTextMetrics(m_hDC, lpMetrics);
}
