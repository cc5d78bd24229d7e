// How many sound outputs the computer has: ALSA's default playback device, the one every sound is played
// on, counts once when it opens. It may be a card, a sound server or a plugin with no card behind it.
#include "afxmixer.h"
#include "sounddev.h"

#include <atomic>

namespace
{
std::atomic<int> g_nFakeCount{-1};
} // namespace

namespace zr
{
void SetWaveOutCountForTesting(int nCount)
{
    g_nFakeCount = nCount;
}
} // namespace zr

UINT waveOutGetNumDevs()
{
    const int nFake = g_nFakeCount;
    if (nFake >= 0)
        return UINT(nFake);
    const int nTestCard = zr::TestCardOutputCount();
    if (nTestCard >= 0)
        return UINT(nTestCard);
    return zr::OpenPcmOut() ? 1u : 0u;
}
