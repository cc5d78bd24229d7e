// The clock a player paces its pictures by: the tick it reads and its wait for a picture's due time. The
// remote-playback pacing object and the local player each run on one; without one of their own they run on
// the system's tick count (SystemPlayClock), and a test gives them a clock it moves itself.
#pragma once

#include "afxwin.h"

class CPlayClock
{
public:
    virtual ~CPlayClock() = default;
    // Milliseconds.
    virtual ULONGLONG Now() = 0;
    // Waits until hWake is set or nMs have passed on this clock.
    virtual void Wait(HANDLE hWake, DWORD nMs) = 0;
};

// The system's tick count, and a wait on the event.
CPlayClock& SystemPlayClock();
