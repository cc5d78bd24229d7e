// The seam between the layer's waits and the window system: waits made on the GUI thread (Sleep,
// WaitForSingleObject, WaitForMultipleObjects; critical sections are not included) serve the sends that
// worker threads queue for the GUI thread, so a GUI thread that waits for a worker cannot deadlock with a
// worker that sends to a window.
#pragma once

namespace zr
{
// Serves the cross-thread sends pending for the GUI thread. Returns true when it served at least one; a
// wait then calls it again before it goes on waiting, until it returns false. It is called without any lock
// of the layer held, and may be called again from inside itself: a send it serves may wait in turn.
using ServeSendsFn = bool (*)();
// Installs the hook (nullptr removes it: GUI-thread waits are plain waits again).
void SetServeSendsHook(ServeSendsFn fn);
// Called after a send was queued for the GUI thread: a GUI-thread wait in progress wakes at once, calls the
// hook, and goes on waiting for the rest of its time-out. Any thread may call it.
void WakeGuiWaits();
} // namespace zr
