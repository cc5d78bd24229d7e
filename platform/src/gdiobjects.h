// Internal access to GDI objects for other parts of the platform layer (resources, window system).
#pragma once

#include "wintypes.h"

#include <QImage>
#include <QRegion>

// A new bitmap holding a copy of image (converted to Format_RGB32 unless it has alpha, then
// Format_ARGB32_Premultiplied). Null for a null image.
HBITMAP CreateBitmapFromImage(const QImage& image);
// The pixels of a bitmap (null for an unknown handle). The image belongs to the bitmap; do not keep the
// pointer past DeleteObject. Not synchronised: use on the thread that draws with the bitmap.
const QImage* ImageOfBitmap(HBITMAP hBitmap);
// A copy of the pixels of a bitmap (null image for an unknown handle); safe from any thread.
QImage CopyImageOfBitmap(HBITMAP hBitmap);

// The region of pixels whose colour is not key (alpha ignored), built from row runs.
QRegion ColourKeyMask(const QImage& image, COLORREF key);
// The same mask of a bitmap as a new region handle (null for an unknown bitmap).
HRGN ColourKeyRegion(HBITMAP hBitmap, COLORREF key);
// The QRegion of a region handle (empty for an unknown handle).
QRegion RegionOfHandle(HRGN hRgn);
// A new region handle from a QRegion.
HRGN CreateRegionFromQRegion(const QRegion& region);
