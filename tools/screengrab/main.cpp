// zr_screengrab OUT.png: grabs the whole X screen of $DISPLAY into a PNG file. Exit code 0 on success.
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zr_screengrab OUT.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
    {
        std::fprintf(stderr, "zr_screengrab: no screen on DISPLAY\n");
        return 1;
    }
    // Window 0 is the root window: the whole screen as the X server shows it.
    QPixmap shot = screen->grabWindow(0);
    if (shot.isNull() || !shot.save(QString::fromLocal8Bit(argv[1]), "PNG"))
    {
        std::fprintf(stderr, "zr_screengrab: cannot grab or write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
