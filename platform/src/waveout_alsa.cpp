// How many sound outputs the computer has: every playback device of every ALSA sound card counts once.
#include "afxmixer.h"
#include "sounddev.h"

#include <alsa/asoundlib.h>

#include <atomic>
#include <string>

namespace
{
std::atomic<int> g_nFakeCount{-1};

// Playback devices of one card; 0 when its control interface cannot be opened.
UINT PlaybackDevicesOfCard(int nCard)
{
    snd_ctl_t* pCtl = nullptr;
    const std::string name = "hw:" + std::to_string(nCard);
    if (snd_ctl_open(&pCtl, name.c_str(), 0) < 0)
        return 0;
    snd_pcm_info_t* pInfo = nullptr;
    if (snd_pcm_info_malloc(&pInfo) < 0)
    {
        snd_ctl_close(pCtl);
        return 0;
    }
    UINT nCount = 0;
    int nDevice = -1;
    while (snd_ctl_pcm_next_device(pCtl, &nDevice) >= 0 && nDevice >= 0)
    {
        snd_pcm_info_set_device(pInfo, unsigned(nDevice));
        snd_pcm_info_set_subdevice(pInfo, 0);
        snd_pcm_info_set_stream(pInfo, SND_PCM_STREAM_PLAYBACK);
        if (snd_ctl_pcm_info(pCtl, pInfo) >= 0)
            ++nCount;
    }
    snd_pcm_info_free(pInfo);
    snd_ctl_close(pCtl);
    return nCount;
}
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
    UINT nCount = 0;
    int nCard = -1;
    while (snd_card_next(&nCard) >= 0 && nCard >= 0)
        nCount += PlaybackDevicesOfCard(nCard);
    return nCount;
}
