// zr_mainwin_check: the checks of the main window's end-to-end test (mainwin_test.sh), each a sub-command.
//
//   zr_mainwin_check layout W H
//       For a main window of W x H: the centre of each button the test clicks ("button ID X Y") and the video
//       area ("video LEFT TOP RIGHT BOTTOM"), client coordinates, from the main window's own layout tables.
//   zr_mainwin_check controls W H
//       For a main window of W x H: the centre of every control of the main window, in client coordinates,
//       from the main window's own layout table ("control ID X Y"), so that a test can rest the pointer on any
//       button by its place and click it.
//   zr_mainwin_check cells SHOT.png LEFT TOP RIGHT BOTTOM
//       The cells shown in that rectangle of the screenshot (the video area): the areas the video window's grey
//       gaps separate, counted, and the channel code read in each ("cells N" and "channels C1 C2 ...", in
//       reading order, -1 where no code can be read), and the recorded time each cell's picture carries in its
//       time code ("times T1 T2 ...", seconds of the day, -1 where a cell shows none: live pictures).
//   zr_mainwin_check clock SHOT.png LEFT TOP W H MODULE
//       The live clock of the main window at (LEFT, TOP), W x H, read cell by cell against the digit strips of
//       the resource module: "clock HH:MM:SS YYYY-MM-DD" (24-hour). Exit code 1 when a cell matches no digit.
//   zr_mainwin_check skin SHOT.png X Y W H MODULE ID
//       How much of the W x H rectangle of the screenshot at (X, Y) shows the top-left W x H of bitmap ID of
//       the resource module (a button strip's first frame, a dialog's background): "skin PERCENT", the share
//       of its pixels within a small tolerance of the bitmap's. Text drawn over the bitmap lowers the share.
//   zr_mainwin_check reds SHOT.png X Y W H
//   zr_mainwin_check cyans SHOT.png X Y W H
//       How many pixels of the W x H rectangle of the screenshot at (X, Y) are plainly red (red above 150,
//       green and blue below 110) or plainly cyan (red below 90, green above 160, blue above 190): "reds N",
//       "cyans N". A red dot is the recorder's sign for recording; a cyan frame marks a chosen button.
//   zr_mainwin_check ring SHOT.png X Y W H
//       The share of the outer two rows and columns of the W x H rectangle of the screenshot at (X, Y) that is
//       pure red (red above 220, green and blue below 50), as a window's red border draws it: "ring PERCENT".
//       The simulator's channel colours are not that red.
//   zr_mainwin_check greytop SHOT.png X Y W H
//       The first row of the W x H rectangle of the screenshot at (X, Y) where the simulator's test picture shows
//       the top edge of its code's mid-grey margin: four rows running with at least 80 % of their W pixels mid
//       grey (neither dark nor light, no hue). "greytop ROW" (screen row), or "greytop -1" when none does. A
//       zoomed picture puts that edge lower the more it magnifies and moves it when the zoomed part moves.
//   zr_mainwin_check bmp PATH W H
//       Writes a W x H picture (a colour gradient) as a BMP file, as a saved picture to look at.
#include "../check_common.h"
#include "MainLayout.h"
#include "channel_code.h"
#include "time_code.h"

#include <QImage>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using e2e::LoadShot;
using e2e::Luma;
using e2e::ToInts;

int Usage()
{
    std::fprintf(stderr, "usage: zr_mainwin_check layout W H\n"
                         "       zr_mainwin_check controls W H\n"
                         "       zr_mainwin_check cells SHOT.png LEFT TOP RIGHT BOTTOM\n"
                         "       zr_mainwin_check clock SHOT.png LEFT TOP W H MODULE\n"
                         "       zr_mainwin_check skin SHOT.png X Y W H MODULE ID\n"
                         "       zr_mainwin_check reds|cyans SHOT.png X Y W H\n"
                         "       zr_mainwin_check ring SHOT.png X Y W H\n"
                         "       zr_mainwin_check greytop SHOT.png X Y W H\n"
                         "       zr_mainwin_check bmp PATH W H\n");
    return 2;
}

// ---- layout -----------------------------------------------------------------------------------------------

int Layout(int w, int h)
{
    std::vector<int> ids;
    for (int id = 300; id <= 329; ++id)
        if (id < 316 || id >= 320)
            ids.push_back(id);
    for (int id = 340; id <= 347; ++id)
        ids.push_back(id);
    for (int id : {361, 363, 365, 369, 370, 371, 372, 373, 374, 378, 393, 394, 1070, 1071, 1072})
        ids.push_back(id);
    for (int id : ids)
    {
        const MainControlSpec* pSpec = FindMainControl(id);
        if (pSpec == nullptr)
        {
            std::fprintf(stderr, "the main window's layout has no control %d\n", id);
            return 1;
        }
        const RECT rc = GetMainControlRect(*pSpec, w, h);
        std::printf("button %d %d %d\n", id, int((rc.left + rc.right) / 2), int((rc.top + rc.bottom) / 2));
    }
    const RECT rcVideo = GetMainVideoArea(w, h);
    std::printf("video %d %d %d %d\n", int(rcVideo.left), int(rcVideo.top), int(rcVideo.right),
                int(rcVideo.bottom));
    return 0;
}

int Controls(int w, int h)
{
    for (int i = 0; i < GetMainControlCount(); ++i)
    {
        const MainControlSpec& spec = GetMainControl(i);
        const RECT rc = GetMainControlRect(spec, w, h);
        std::printf("control %d %d %d\n", spec.nId, int((rc.left + rc.right) / 2), int((rc.top + rc.bottom) / 2));
    }
    return 0;
}

// ---- cells ------------------------------------------------------------------------------------------------

// The grey the video window shows between its cells.
constexpr QRgb kGap = 0x969696;

struct Cell
{
    QRect box;
    int pixels;
};

// The areas of non-gap pixels (4-connected) in the rectangle, larger than a small fraction of it.
std::vector<Cell> FindCells(const QImage& shot, const QRect& area)
{
    const int w = area.width(), h = area.height();
    std::vector<int> label(size_t(w) * size_t(h), 0);
    auto isGap = [&](int x, int y) { return (shot.pixel(area.left() + x, area.top() + y) & 0xFFFFFF) == kGap; };
    std::vector<Cell> cells;
    std::vector<int> stack;
    int next = 0;
    for (int y0 = 0; y0 < h; ++y0)
    {
        for (int x0 = 0; x0 < w; ++x0)
        {
            if (label[size_t(y0) * w + x0] != 0 || isGap(x0, y0))
                continue;
            ++next;
            Cell cell{QRect(x0, y0, 1, 1), 0};
            int minX = x0, maxX = x0, minY = y0, maxY = y0;
            stack.assign(1, y0 * w + x0);
            label[size_t(y0) * w + x0] = next;
            while (!stack.empty())
            {
                const int at = stack.back();
                stack.pop_back();
                const int x = at % w, y = at / w;
                ++cell.pixels;
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
                const int nx[4] = {x - 1, x + 1, x, x};
                const int ny[4] = {y, y, y - 1, y + 1};
                for (int k = 0; k < 4; ++k)
                {
                    if (nx[k] < 0 || ny[k] < 0 || nx[k] >= w || ny[k] >= h)
                        continue;
                    int& l = label[size_t(ny[k]) * w + nx[k]];
                    if (l != 0 || isGap(nx[k], ny[k]))
                        continue;
                    l = next;
                    stack.push_back(ny[k] * w + nx[k]);
                }
            }
            cell.box = QRect(area.left() + minX, area.top() + minY, maxX - minX + 1, maxY - minY + 1);
            if (cell.pixels > w * h / 200)
                cells.push_back(cell);
        }
    }
    std::sort(cells.begin(), cells.end(),
              [](const Cell& a, const Cell& b)
              { return a.box.top() != b.box.top() ? a.box.top() < b.box.top() : a.box.left() < b.box.left(); });
    return cells;
}

// The picture of a cell: the cell less the dark title strip (camera name and size) along its top edge.
QRect PictureOf(const QImage& shot, const QRect& cell)
{
    int top = cell.top();
    const int limit = cell.top() + cell.height() / 4;
    for (; top < limit; ++top)
    {
        int dark = 0;
        for (int x = cell.left(); x <= cell.right(); ++x)
            dark += Luma(shot.pixel(x, top)) < 30 ? 1 : 0;
        if (dark * 10 < cell.width() * 6)
            break;
    }
    return QRect(cell.left(), top, cell.width(), cell.bottom() + 1 - top);
}

int Cells(const char* path, int left, int top, int right, int bottom)
{
    const QImage shot = LoadShot(path);
    const QRect area(left, top, right - left, bottom - top);
    if (shot.isNull() || !shot.rect().contains(area))
    {
        std::fprintf(stderr, "the area lies outside the screenshot\n");
        return 1;
    }
    const std::vector<Cell> cells = FindCells(shot, area);
    std::printf("cells %zu\nchannels", cells.size());
    for (const Cell& cell : cells)
    {
        const int channel = zrsim::ReadChannelCodeWith(cell.box.width(), cell.box.height(),
                                                        [&](int x, int y)
                                                        {
                                                            const QRgb c =
                                                                shot.pixel(cell.box.left() + x, cell.box.top() + y);
                                                            return (29 * qBlue(c) + 150 * qGreen(c) + 77 * qRed(c)) >> 8;
                                                        });
        std::printf(" %d", channel);
    }
    std::printf("\ntimes");
    for (const Cell& cell : cells)
    {
        // The time code's place is a fraction of the picture's height: the cell's title strip is not part of it.
        const QRect picture = PictureOf(shot, cell.box);
        const long code = zrsim::ReadTimeCodeWith(picture.width(), picture.height(),
                                                  [&](int x, int y)
                                                  { return Luma(shot.pixel(picture.left() + x, picture.top() + y)); });
        std::printf(" %ld", code < 0 ? -1L : code / 32);
    }
    std::printf("\n");
    return 0;
}

// ---- clock ------------------------------------------------------------------------------------------------

int Clock(const char* path, int left, int top, int w, int h, const char* pszModule)
{
    const QImage shot = LoadShot(path);
    HMODULE hModule = zr::LoadResourceModuleFromPath(pszModule);
    if (shot.isNull() || hModule == nullptr)
    {
        std::fprintf(stderr, "cannot read the screenshot or the module %s\n", pszModule);
        return 1;
    }
    const std::vector<QImage> time = e2e::StripFrames(hModule, 1591, 17, 20);
    const std::vector<QImage> date = e2e::StripFrames(hModule, 1590, 8, 11);
    if (time.size() != 14 || date.size() != 11 || left < 0 || top < 0 || left + w > shot.width() ||
        top + h > shot.height())
        return 1;
    // The time row: the AM/PM code, hour, colon, minute, colon, second; the date row: ten cells from x 98.
    const int kTimeX[9] = {29, 46, 63, 80, 97, 114, 131, 148, 165};
    int f[9];
    for (int i = 0; i < 9; ++i)
        f[i] = e2e::FrameAt(shot, left + kTimeX[i], top + h - 43, time);
    int d[10];
    for (int i = 0; i < 10; ++i)
        d[i] = e2e::FrameAt(shot, left + 98 + 8 * i, top + h - 20, date);
    for (int v : f)
        if (v < 0)
        {
            std::fprintf(stderr, "a cell of the clock's time shows no digit\n");
            return 1;
        }
    auto digit = [](int frame) { return frame <= 9 ? frame : 0; }; // a blank hour tens counts as 0
    int hour = digit(f[1]) * 10 + digit(f[2]);
    if (f[0] == 10 && hour == 12)
        hour = 0;
    else if (f[0] == 11 && hour != 12)
        hour += 12;
    std::printf("clock %02d:%d%d:%d%d ", hour, f[4], f[5], f[7], f[8]);
    for (int v : d)
        std::printf("%c", v < 0 ? '?' : v == 10 ? '-' : char('0' + v));
    std::printf("\n");
    return 0;
}

// ---- skin -------------------------------------------------------------------------------------------------

int Skin(const char* path, int x, int y, int w, int h, const char* pszModule, const char* pszId)
{
    const QImage shot = LoadShot(path);
    HMODULE hModule = zr::LoadResourceModuleFromPath(pszModule);
    long id = 0;
    if (shot.isNull() || hModule == nullptr || !e2e::ToLong(pszId, 1, 65535, &id))
    {
        std::fprintf(stderr, "cannot read the screenshot, the module %s or the id %s\n", pszModule, pszId);
        return 1;
    }
    const QImage bitmap = e2e::ModuleBitmap(hModule, UINT(id));
    if (bitmap.isNull() || w <= 0 || h <= 0 || w > bitmap.width() || h > bitmap.height() || x < 0 || y < 0 ||
        x + w > shot.width() || y + h > shot.height())
    {
        std::fprintf(stderr, "no bitmap %ld of at least %d x %d, or the rectangle leaves the screenshot\n", id, w, h);
        return 1;
    }
    long same = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const QRgb a = shot.pixel(x + i, y + j);
            const QRgb b = bitmap.pixel(i, j);
            same += std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
                    std::abs(qBlue(a) - qBlue(b)) <= 8;
        }
    std::printf("skin %ld\n", same * 100 / (long(w) * h));
    return 0;
}

int Tint(const std::string& tint, const char* path, int x, int y, int w, int h)
{
    const QImage shot = LoadShot(path);
    if (shot.isNull() || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > shot.width() || y + h > shot.height())
    {
        std::fprintf(stderr, "cannot read the screenshot, or the rectangle leaves it\n");
        return 1;
    }
    long count = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
        {
            const QRgb c = shot.pixel(x + i, y + j);
            count += tint == "reds" ? qRed(c) > 150 && qGreen(c) < 110 && qBlue(c) < 110
                                    : qRed(c) < 90 && qGreen(c) > 160 && qBlue(c) > 190;
        }
    std::printf("%s %ld\n", tint.c_str(), count);
    return 0;
}

int Ring(const char* path, int x, int y, int w, int h)
{
    const QImage shot = LoadShot(path);
    if (shot.isNull() || w <= 4 || h <= 4 || x < 0 || y < 0 || x + w > shot.width() || y + h > shot.height())
    {
        std::fprintf(stderr, "cannot read the screenshot, or the rectangle leaves it\n");
        return 1;
    }
    long red = 0, all = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (i < 2 || j < 2 || i >= w - 2 || j >= h - 2)
            {
                const QRgb c = shot.pixel(x + i, y + j);
                ++all;
                red += qRed(c) > 220 && qGreen(c) < 50 && qBlue(c) < 50;
            }
    std::printf("ring %ld\n", red * 100 / all);
    return 0;
}

bool MidGrey(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    const int lo = std::min({r, g, b}), hi = std::max({r, g, b});
    return lo >= 95 && hi <= 165 && hi - lo <= 24;
}

int GreyTop(const char* path, int x, int y, int w, int h)
{
    const QImage shot = LoadShot(path);
    if (shot.isNull() || w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > shot.width() || y + h > shot.height())
    {
        std::fprintf(stderr, "cannot read the screenshot, or the rectangle leaves it\n");
        return 1;
    }
    constexpr int kRun = 4;
    int run = 0;
    for (int j = 0; j < h; ++j)
    {
        int grey = 0;
        for (int i = 0; i < w; ++i)
            grey += MidGrey(shot.pixel(x + i, y + j));
        run = grey * 5 >= w * 4 ? run + 1 : 0;
        if (run == kRun)
        {
            std::printf("greytop %d\n", y + j - kRun + 1);
            return 0;
        }
    }
    std::printf("greytop -1\n");
    return 0;
}

int WriteBmp(const char* path, int w, int h)
{
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192)
        return 2;
    QImage picture(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / w, y * 255 / h, 160));
    return picture.save(QString::fromLocal8Bit(path), "BMP") ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Usage();
    const std::string command = argv[1];
    int v[5];
    if (command == "layout" && argc == 4 && ToInts(argv + 2, 2, v))
        return Layout(v[0], v[1]);
    if (command == "controls" && argc == 4 && ToInts(argv + 2, 2, v) && v[0] > 0 && v[1] > 0)
        return Controls(v[0], v[1]);
    if (command == "cells" && argc == 7 && ToInts(argv + 3, 4, v))
        return Cells(argv[2], v[0], v[1], v[2], v[3]);
    if (command == "clock" && argc == 8 && ToInts(argv + 3, 4, v))
        return Clock(argv[2], v[0], v[1], v[2], v[3], argv[7]);
    if (command == "skin" && argc == 9 && ToInts(argv + 3, 4, v))
        return Skin(argv[2], v[0], v[1], v[2], v[3], argv[7], argv[8]);
    if ((command == "reds" || command == "cyans") && argc == 7 && ToInts(argv + 3, 4, v))
        return Tint(command, argv[2], v[0], v[1], v[2], v[3]);
    if (command == "ring" && argc == 7 && ToInts(argv + 3, 4, v))
        return Ring(argv[2], v[0], v[1], v[2], v[3]);
    if (command == "greytop" && argc == 7 && ToInts(argv + 3, 4, v))
        return GreyTop(argv[2], v[0], v[1], v[2], v[3]);
    if (command == "bmp" && argc == 5 && ToInts(argv + 3, 2, v))
        return WriteBmp(argv[2], v[0], v[1]);
    return Usage();
}
