/*
 * Supplies one shared clock, built on first use, that reads GetTickCount64 and waits with
 * WaitForSingleObject.
 */
#include "playclock.h"

namespace
{
class CSystemPlayClock : public CPlayClock
{
public:
    ULONGLONG Now() override { return GetTickCount64(); }
    void Wait(HANDLE hWake, DWORD nMs) override { WaitForSingleObject(hWake, nMs); }
};
} // namespace

CPlayClock& SystemPlayClock()
{
    static CSystemPlayClock clock;
    return clock;
}
