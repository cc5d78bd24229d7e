// Image lists: images and their masks kept as bitmaps, drawn through the DC layer; the drag image as a
// frameless top window that follows the pointer.
#include "afximagelist.h"

#include "gdiobjects.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

// Exists from Create until DeleteImageList; a null m_pImpl is how the methods recognise a list
// that was not created.
struct CImageList::Impl
{
    int cx = 0;
    int cy = 0;
    UINT nFlags = 0;
    // Per image: the image (transparent pixels black) and its mask (white where transparent).
    std::vector<std::pair<QImage, QImage>> images;
};

namespace
{
// The drag image's window: the picture with its transparent pixels cut out of the window's shape.
class DragImageWidget : public QWidget
{
public:
    // The flags keep the window above others and let mouse input through to whatever lies beneath,
    // so the picture under the pointer does not take the drag's own events or the focus.
    explicit DragImageWidget(const QImage& image, const QImage& mask)
        : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus),
          m_image(image)
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(image.size());
        // The mask is white where the image is transparent.
        setMask(QBitmap::fromImage(mask.convertToFormat(QImage::Format_Mono), Qt::ThresholdDither));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, m_image);
    }

private:
    QImage m_image;
};

// The one drag in progress, shared by all image lists. A null image means no BeginDrag is in
// effect, and a null widget means DragEnter has not yet run for it.
struct DragState
{
    QImage image;
    QImage mask;
    QPoint hotSpot;
    HWND hwndLock = nullptr;
    DragImageWidget* widget = nullptr;
};

DragState& Drag()
{
    static DragState state;
    return state;
}

// A point of the lock window's client area (or of the screen) in screen coordinates.
QPoint ToScreen(HWND hwndLock, CPoint point)
{
    POINT pt{point.x, point.y};
    // Without a lock window the point is taken as screen coordinates already.
    if (hwndLock != nullptr)
        ClientToScreen(hwndLock, &pt);
    return QPoint(pt.x, pt.y);
}

void PlaceDragWidget(const QPoint& ptScreen)
{
    DragState& d = Drag();
    // The hot spot stays under the pointer: a pointer at (100, 80) with hot spot (8, 8) puts the
    // window's corner at (92, 72).
    if (d.widget != nullptr)
        d.widget->move(ptScreen - d.hotSpot);
}

// Draws a QImage at (x, y) of a DC with a raster operation, through a temporary bitmap.
void BlitImage(HDC hdc, int x, int y, const QImage& image, DWORD dwRop)
{
    HBITMAP hbm = CreateBitmapFromImage(image);
    HDC hdcImage = hbm != nullptr ? CreateCompatibleDC(hdc) : nullptr;
    if (hdcImage != nullptr)
    {
        // The old bitmap is selected back before the DC is deleted, so hbm is no longer in use by
        // a DC when DeleteObject gets it.
        HGDIOBJ hOld = SelectObject(hdcImage, hbm);
        BitBlt(hdc, x, y, image.width(), image.height(), hdcImage, 0, 0, dwRop);
        SelectObject(hdcImage, hOld);
        DeleteDC(hdcImage);
    }
    if (hbm != nullptr)
        DeleteObject(hbm);
}
} // namespace

CImageList::CImageList() = default;

CImageList::~CImageList()
{
    DeleteImageList();
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int /*nInitial*/, int /*nGrow*/)
{
    // An existing list is not replaced; call DeleteImageList before creating it again.
    if (m_pImpl || cx <= 0 || cy <= 0)
        return FALSE;
    m_pImpl = std::make_unique<Impl>();
    m_pImpl->cx = cx;
    m_pImpl->cy = cy;
    m_pImpl->nFlags = nFlags;
    return TRUE;
}

int CImageList::Add(CBitmap* pbmImage, COLORREF crMask)
{
    if (!m_pImpl || pbmImage == nullptr)
        return -1;
    const QImage source = CopyImageOfBitmap(static_cast<HBITMAP>(pbmImage->GetSafeHandle()));
    if (source.isNull())
        return -1;
    // Each call adds one image of the list's size. A larger bitmap is clipped to its top left
    // part, and a smaller one leaves black around it, which turns transparent if crMask is black.
    QImage image(m_pImpl->cx, m_pImpl->cy, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter p(&image);
        p.drawImage(0, 0, source.convertToFormat(QImage::Format_RGB32));
    }
    QImage mask(image.size(), QImage::Format_RGB32);
    mask.fill(Qt::black);
    if (m_pImpl->nFlags & ILC_MASK)
    {
        const QRgb key = qRgb(GetRValue(crMask), GetGValue(crMask), GetBValue(crMask));
        for (int y = 0; y < image.height(); ++y)
        {
            auto* pImage = reinterpret_cast<QRgb*>(image.scanLine(y));
            auto* pMask = reinterpret_cast<QRgb*>(mask.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
            {
                // The top byte is masked off so that just red, green and blue are compared. A
                // match becomes black in the image and white in the mask, the pair that Draw's two
                // raster operations need.
                if ((pImage[x] & 0xFFFFFF) == (key & 0xFFFFFF))
                {
                    pImage[x] = qRgb(0, 0, 0);
                    pMask[x] = qRgb(255, 255, 255);
                }
            }
        }
    }
    m_pImpl->images.emplace_back(image, mask);
    return int(m_pImpl->images.size()) - 1;
}

BOOL CImageList::Remove(int nImage)
{
    if (!m_pImpl)
        return FALSE;
    if (nImage == -1)
    {
        m_pImpl->images.clear();
        return TRUE;
    }
    if (nImage < 0 || nImage >= int(m_pImpl->images.size()))
        return FALSE;
    // Later images move down by one, so indexes the caller kept for them change.
    m_pImpl->images.erase(m_pImpl->images.begin() + nImage);
    return TRUE;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_pImpl)
        return FALSE;
    m_pImpl.reset();
    return TRUE;
}

int CImageList::GetImageCount() const
{
    return m_pImpl ? int(m_pImpl->images.size()) : 0;
}

HIMAGELIST CImageList::GetSafeHandle() const
{
    // The handle is the address of the Impl, so it is null without a list and goes stale after
    // DeleteImageList.
    return reinterpret_cast<HIMAGELIST>(m_pImpl.get());
}

BOOL CImageList::Draw(CDC* pDC, int nImage, POINT pt, UINT nStyle)
{
    if (!m_pImpl || pDC == nullptr || nImage < 0 || nImage >= int(m_pImpl->images.size()))
        return FALSE;
    const auto& [image, mask] = m_pImpl->images[size_t(nImage)];
    const HDC hdc = pDC->GetSafeHdc();
    if (nStyle & ILD_MASK)
        BlitImage(hdc, pt.x, pt.y, mask, SRCCOPY);
    else if (nStyle & ILD_IMAGE)
        BlitImage(hdc, pt.x, pt.y, image, SRCCOPY);
    else
    {
        // AND with the mask keeps the target where the mask is white and blackens it elsewhere; OR
        // then adds the image. Over a target of 0x336699, a transparent pixel gives 0x336699 &
        // 0xFFFFFF | 0 = 0x336699, and an opaque 0x102030 gives 0x336699 & 0 | 0x102030 =
        // 0x102030. The order matters: the AND would erase an image drawn first.
        BlitImage(hdc, pt.x, pt.y, mask, SRCAND);
        BlitImage(hdc, pt.x, pt.y, image, SRCPAINT);
    }
    return TRUE;
}

BOOL CImageList::BeginDrag(int nImage, CPoint ptHotSpot)
{
    if (!m_pImpl || nImage < 0 || nImage >= int(m_pImpl->images.size()))
        return FALSE;
    // Drops any earlier drag and its window, which would still show the old picture. A bad index
    // has returned before this, so it leaves a running drag alone.
    EndDrag();
    DragState& d = Drag();
    // QImage copies hold their own reference to the pixels, so the drag survives changes to the
    // list or its deletion.
    d.image = m_pImpl->images[size_t(nImage)].first;
    d.mask = m_pImpl->images[size_t(nImage)].second;
    d.hotSpot = QPoint(ptHotSpot.x, ptHotSpot.y);
    return TRUE;
}

BOOL CImageList::DragEnter(CWnd* pWndLock, CPoint point)
{
    DragState& d = Drag();
    if (d.image.isNull())
        return FALSE;
    d.hwndLock = pWndLock != nullptr ? pWndLock->GetSafeHwnd() : nullptr;
    // The window is built on the first entry and reused after DragLeave, which just hides it.
    if (d.widget == nullptr)
        d.widget = new DragImageWidget(d.image, d.mask);
    // Placed before it is shown, so it does not appear at its previous position first.
    PlaceDragWidget(ToScreen(d.hwndLock, point));
    d.widget->show();
    d.widget->raise();
    return TRUE;
}

BOOL CImageList::DragMove(CPoint pt)
{
    DragState& d = Drag();
    if (d.widget == nullptr)
        return FALSE;
    PlaceDragWidget(ToScreen(d.hwndLock, pt));
    return TRUE;
}

BOOL CImageList::DragLeave(CWnd* /*pWndLock*/)
{
    DragState& d = Drag();
    if (d.widget == nullptr)
        return FALSE;
    d.widget->hide();
    return TRUE;
}

void CImageList::EndDrag()
{
    DragState& d = Drag();
    // The only place where the widget is deleted. Without a drag this has nothing to delete, so
    // BeginDrag can call it unconditionally.
    delete d.widget;
    d.widget = nullptr;
    d.image = QImage();
    d.mask = QImage();
    d.hwndLock = nullptr;
}

namespace zr
{
BOOL GetDragImageRectForTesting(RECT* pRect)
{
    const DragState& d = Drag();
    if (d.widget == nullptr || !d.widget->isVisible())
        return FALSE;
    const QRect g = d.widget->geometry();
    // Right and bottom come from x + width and y + height because RECT edges are exclusive, while
    // QRect::right() and bottom() name the last pixel inside.
    if (pRect != nullptr)
        *pRect = RECT{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()};
    return TRUE;
}
} // namespace zr
