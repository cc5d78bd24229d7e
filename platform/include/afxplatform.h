// Start and end of the platform layer for a process: the program's main and the test main call these.
#pragma once

enum class PlatformMode
{
    Display,   // real top-level windows on the desktop (X11)
    Offscreen, // the same windows without a display, for tests
};

// Creates the GUI application on the calling thread, which becomes the GUI thread of the program.
void PlatformStartup(int& argc, char** argv, PlatformMode mode);
// Makes pending and later cross-thread sends return, then ends the GUI application.
void PlatformShutdown();
// True on the thread that called PlatformStartup.
bool PlatformIsGuiThread();
