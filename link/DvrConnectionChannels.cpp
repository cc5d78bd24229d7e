// The channels live view streams: the main window asks for the channels its video window shows, and only
// those channels are streamed and decoded.
#include "DvrConnection.h"

namespace
{
void StoreBE32(BYTE* p, DWORD dwValue)
{
    p[0] = BYTE(dwValue >> 24);
    p[1] = BYTE(dwValue >> 16);
    p[2] = BYTE(dwValue >> 8);
    p[3] = BYTE(dwValue);
}
} // namespace

void CDvrConnection::RequestLiveChannels(WORD wChannels)
{
    int nChannels = m_hello.channel_num;
    if (nChannels > MAX_CHANNELS || nChannels <= 0)
        nChannels = MAX_CHANNELS;
    const WORD wShown = (WORD)(wChannels & ((1u << nChannels) - 1));
    if (m_bQueueLockAlive)
    {
        // Channels that are no longer shown: their decoders go, together. While live view is frozen they
        // stay with their pictures: no frame comes to draw a channel again until the freeze ends, so a
        // channel shown again meanwhile shows its frozen picture. The end of the freeze lets them go.
        if (m_bLiveFreeze == 0)
            StopDecodersOutside(wShown);
        StartDecodersOf(wShown);
    }
    BYTE mask[4];
    StoreBE32(mask, wChannels);
    SendRequest(LIVE_REQ, mask, sizeof(mask));
}

void CDvrConnection::EndLiveFreeze(WORD wShown)
{
    m_bLiveFreeze = 0;
    // The channels the page does not show are not streamed: a decoder kept for one would show its frozen
    // picture, however old, when the channel came back, until the channel's next key frame; and it would
    // hold its picture and codec memory all that time.
    if (m_bQueueLockAlive)
        StopDecodersOutside(wShown);
}

void CDvrConnection::StopDecodersOutside(WORD wShown)
{
    WORD wStop = 0;
    {
        zr::CsLock queue(&m_csQueue);
        for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        {
            if (!((wShown >> ch) & 1) && m_pDecoder[ch] != nullptr)
                wStop |= (WORD)(1u << ch);
        }
    }
    if (wStop != 0)
        Media().StopDecoders(&m_csQueue, m_pDecoder, wStop);
}

void CDvrConnection::StartDecodersOf(WORD wShown)
{
    WORD wStart = 0;
    {
        zr::CsLock queue(&m_csQueue);
        for (int ch = 0; ch < MAX_CHANNELS; ++ch)
        {
            if (((wShown >> ch) & 1) && m_pDecoder[ch] == nullptr)
            {
                wStart |= (WORD)(1u << ch);
                // A new decoder starts at the channel's next key frame.
                m_bWaitKeyFrame[ch] = 1;
            }
        }
    }
    for (int ch = 0; ch < MAX_CHANNELS; ++ch)
    {
        if ((wStart >> ch) & 1)
            Media().StartDecoder(&m_csQueue, &m_pDecoder[ch], (UINT)ch);
    }
}
