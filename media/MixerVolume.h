// CMixerVolume: the master volume and the mute switch of the PC's speakers. The main window creates one at
// start-up, saves what it finds, and puts it back at shut-down. Without a sound card every call fails
// quietly: the volume read gives all bits set.
#pragma once

#include "afxmixer.h"
#include "afxwin.h"

class CMixerVolume
{
public:
    CMixerVolume();
    virtual ~CMixerVolume();
    CMixerVolume(const CMixerVolume&) = delete;
    CMixerVolume& operator=(const CMixerVolume&) = delete;

    // Opens mixer 0 and finds its speaker line. FALSE when either fails.
    bool Open();
    bool Close();
    // The speaker volume (one value for all channels); 0xFFFFFFFF when there is no volume control, 0 when
    // its value cannot be read.
    DWORD GetVolume();
    // FALSE only when there is no volume control.
    bool SetVolume(DWORD dwValue);
    // TRUE when the mute switch is on; FALSE when there is none or it cannot be read.
    bool GetMute();
    // TRUE when the switch was set.
    bool SetMute(bool bMute);

    HMIXER m_hMixer = nullptr;
    DWORD m_nChannels = 1;
    DWORD m_dwControlID = 0;
    DWORD m_dwLineID = 0;
    DWORD m_mmr = 0; // result of the last mixer call

protected:
    // Finds the speaker line's control of the type; FALSE when there is none.
    bool FindControl(DWORD dwControlType);
};
