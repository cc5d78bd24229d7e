#include "afxplatform.h"
#include "afxsync.h"

#include <QApplication>
#include <QByteArray>
#include <csignal>
#include <thread>

namespace zr
{
void WindowSystemStartup();
void WindowSystemShutdown();
} // namespace zr

namespace
{
// Not a smart pointer: a program that ends by exit() before PlatformShutdown (the window system library does so
// when the display goes away) would destroy the application from an exit handler, after the library's own
// statics are gone, and fault there. The process's end takes it back then.
QApplication* g_app = nullptr;
std::thread::id g_guiThread;
} // namespace

void PlatformStartup(int& argc, char** argv, PlatformMode mode)
{
    if (mode == PlatformMode::Offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // A write to a pipe or socket whose reader has gone would end the process at once, without a word and
    // without a core: standard error to a closed terminal or a restarted system log, a library's own socket
    // (the display's, the sound server's, the session bus's). The write fails with EPIPE instead, and its
    // writer handles that as any failed write.
    std::signal(SIGPIPE, SIG_IGN);
    g_guiThread = std::this_thread::get_id();
    g_app = new QApplication(argc, argv);
    zr::WindowSystemStartup();
}

void PlatformShutdown()
{
    // Pending and later cross-thread sends return 0 first, so no worker hangs the exit.
    if (g_app)
        zr::WindowSystemShutdown();
    // A stopped worker may still be tearing down its per-thread text caches, which need the application.
    zr::JoinEndedThreads();
    delete g_app;
    g_app = nullptr;
}

bool PlatformIsGuiThread() { return std::this_thread::get_id() == g_guiThread; }
