// zr_gallery_check: checks a screenshot of the gallery: the window's area is painted (nearly every pixel
// differs from the empty screen, and in many colours) while the screen outside it stays empty.
//
//   zr_gallery_check SHOT.png LEFT TOP WIDTH HEIGHT
#include <QColor>
#include <QImage>
#include <QSet>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6)
    {
        std::fprintf(stderr, "usage: zr_gallery_check SHOT.png LEFT TOP WIDTH HEIGHT\n");
        return 2;
    }
    QImage shot(argv[1]);
    if (shot.isNull())
    {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const QRect window(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]));
    if (!shot.rect().contains(window))
    {
        std::fprintf(stderr, "the window's area lies outside the %dx%d screenshot\n", shot.width(),
                     shot.height());
        return 1;
    }
    // The empty screen's colour, taken from the corner the window leaves free.
    const QRgb empty = shot.pixel(shot.width() - 1, shot.height() - 1);
    long painted = 0, total = 0;
    QSet<QRgb> colours;
    for (int y = window.top(); y <= window.bottom(); ++y)
        for (int x = window.left(); x <= window.right(); ++x)
        {
            const QRgb p = shot.pixel(x, y) & 0xFFFFFF;
            ++total;
            if (p != (empty & 0xFFFFFF))
                ++painted;
            if (colours.size() < 1000)
                colours.insert(p);
        }
    long outsideStray = 0;
    for (int x = 0; x < shot.width(); ++x)
        if ((shot.pixel(x, shot.height() - 1) & 0xFFFFFF) != (empty & 0xFFFFFF))
            ++outsideStray;
    const double share = total ? double(painted) / double(total) : 0.0;
    std::printf("window %dx%d at (%d, %d): %.1f %% painted, %d colours; empty screen #%06x\n", window.width(),
                window.height(), window.left(), window.top(), share * 100.0, int(colours.size()),
                unsigned(empty & 0xFFFFFF));
    bool ok = true;
    if (share < 0.95)
    {
        std::fprintf(stderr, "the window's area is not painted (%.1f %%)\n", share * 100.0);
        ok = false;
    }
    if (colours.size() < 50)
    {
        std::fprintf(stderr, "the window shows too few colours (%d): the controls did not paint\n",
                     int(colours.size()));
        ok = false;
    }
    if (outsideStray != 0)
    {
        std::fprintf(stderr,
                     "the bottom row of the screen is not empty: the window is not where it should be\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
