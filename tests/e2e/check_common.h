// What the end-to-end checkers (zr_*_check) share: reading their numeric arguments, loading a screenshot, and
// reading pictures the program's drawing layer holds (a bitmap of the resource module, a memory bitmap).
#pragma once

#include "afxmodule.h"
#include "afxres.h"
#include "afxwin.h"

#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace e2e
{
// A whole decimal number from lo to hi.
inline bool ToLong(const char* text, long lo, long hi, long* pValue)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < lo || value > hi)
        return false;
    *pValue = value;
    return true;
}

// A place, a size or a count on the screen: -100000 to 100000.
inline bool ToInt(const char* text, int* pValue)
{
    long value = 0;
    if (!ToLong(text, -100000, 100000, &value))
        return false;
    *pValue = int(value);
    return true;
}

inline bool ToInts(char** argv, int n, int* pValues)
{
    for (int i = 0; i < n; ++i)
        if (!ToInt(argv[i], &pValues[i]))
            return false;
    return true;
}

// A screenshot in 32-bit RGB (null, with a message, when it cannot be read).
inline QImage LoadShot(const char* path)
{
    QImage shot(QString::fromLocal8Bit(path));
    if (shot.isNull())
        std::fprintf(stderr, "cannot read %s\n", path);
    return shot.convertToFormat(QImage::Format_RGB32);
}

inline int Luma(QRgb c)
{
    return (29 * qBlue(c) + 150 * qGreen(c) + 77 * qRed(c)) >> 8;
}

// The w x h pixels of a bitmap as a 32-bit image, read through hdc.
inline QImage BitmapImage(HDC hdc, HBITMAP hbm, int w, int h)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        GetDIBits(hdc, hbm, UINT(y), 1, image.scanLine(y), &bi, DIB_RGB_COLORS);
    return image;
}

// A bitmap of the resource module as an image (null when it is missing).
inline QImage ModuleBitmap(HMODULE hModule, UINT nId)
{
    HBITMAP hbm = LoadBitmap(hModule, MAKEINTRESOURCE(nId));
    if (hbm == nullptr)
        return QImage();
    BITMAP bm{};
    GetObject(hbm, sizeof bm, &bm);
    HDC hdc = CreateCompatibleDC(nullptr);
    QImage image = BitmapImage(hdc, hbm, bm.bmWidth, bm.bmHeight);
    DeleteDC(hdc);
    DeleteObject(hbm);
    return image;
}

// The frames of a strip bitmap of the module, each cx x cy, as images.
inline std::vector<QImage> StripFrames(HMODULE hModule, UINT nId, int cx, int cy)
{
    std::vector<QImage> frames;
    const QImage strip = ModuleBitmap(hModule, nId);
    for (int x = 0; x + cx <= strip.width(); x += cx)
        frames.push_back(strip.copy(x, 0, cx, cy));
    return frames;
}

// The frame of a button strip that the screenshot shows with its top left corner at (x, y): the frame most of
// whose pixels the screenshot holds (within a small tolerance, so that a caption drawn over it only lowers the
// share), -1 when no frame has at least minPercent of them. *pPercent (if given) gets the best frame's share.
inline int ClosestFrameAt(const QImage& shot, int x, int y, const std::vector<QImage>& frames, int minPercent,
                          int* pPercent = nullptr)
{
    int best = -1, bestPercent = 0;
    for (size_t f = 0; f < frames.size(); ++f)
    {
        const QImage& frame = frames[f];
        if (x < 0 || y < 0 || x + frame.width() > shot.width() || y + frame.height() > shot.height() ||
            frame.width() * frame.height() == 0)
            continue;
        long same = 0;
        for (int j = 0; j < frame.height(); ++j)
            for (int i = 0; i < frame.width(); ++i)
            {
                const QRgb a = shot.pixel(x + i, y + j), b = frame.pixel(i, j);
                same += std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
                        std::abs(qBlue(a) - qBlue(b)) <= 8;
            }
        const int percent = int(same * 100 / (long(frame.width()) * frame.height()));
        if (percent > bestPercent)
        {
            best = int(f);
            bestPercent = percent;
        }
    }
    if (pPercent != nullptr)
        *pPercent = bestPercent;
    return bestPercent >= minPercent ? best : -1;
}

// The frame the screenshot shows with its top left corner at (x, y): exact match, else -1.
inline int FrameAt(const QImage& shot, int x, int y, const std::vector<QImage>& frames)
{
    for (size_t f = 0; f < frames.size(); ++f)
    {
        const QImage& frame = frames[f];
        if (x < 0 || y < 0 || x + frame.width() > shot.width() || y + frame.height() > shot.height())
            continue;
        bool bSame = true;
        for (int j = 0; j < frame.height() && bSame; ++j)
            for (int i = 0; i < frame.width() && bSame; ++i)
                bSame = (shot.pixel(x + i, y + j) & 0xFFFFFF) == (frame.pixel(i, j) & 0xFFFFFF);
        if (bSame)
            return int(f);
    }
    return -1;
}
} // namespace e2e
