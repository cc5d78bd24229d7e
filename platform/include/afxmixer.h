// The sound card's master mixer in the shape of the Windows mixer interface: one mixer device (0) with one
// destination line, the speakers, carrying a volume control (0..65535, one value for all channels) and a
// mute switch. Behind it is ALSA's "Master" control of the default card.
//
// Without a sound card, or a card without a master control, mixerOpen fails (MMSYSERR_NODRIVER) and every
// call on a null or closed handle fails with MMSYSERR_INVALHANDLE; nothing blocks or prints. Handles are
// never reused while the program runs.
#pragma once

#include "wintypes.h"

typedef UINT MMRESULT;

#define MMSYSERR_NOERROR 0u
#define MMSYSERR_ERROR 1u
#define MMSYSERR_BADDEVICEID 2u
#define MMSYSERR_INVALHANDLE 5u
#define MMSYSERR_NODRIVER 6u
#define MMSYSERR_NOMEM 7u
#define MMSYSERR_INVALFLAG 10u
#define MMSYSERR_INVALPARAM 11u
#define MIXERR_INVALLINE 1024u
#define MIXERR_INVALCONTROL 1025u

ZR_DECLARE_HANDLE(HMIXER);
ZR_DECLARE_HANDLE(HMIXEROBJ);
typedef HMIXER* LPHMIXER;

#define MIXER_SHORT_NAME_CHARS 16
#define MIXER_LONG_NAME_CHARS 64
#define MAXPNAMELEN 32

// How a mixer is named in the calls (only a device number or an open handle).
#define MIXER_OBJECTF_MIXER 0x00000000u
#define MIXER_OBJECTF_HMIXER 0x80000000u
#define CALLBACK_NULL 0x00000000u

// mixerGetLineInfo: which field of the record names the line.
#define MIXER_GETLINEINFOF_DESTINATION 0x00000000u
#define MIXER_GETLINEINFOF_LINEID 0x00000002u
#define MIXER_GETLINEINFOF_COMPONENTTYPE 0x00000003u
#define MIXER_GETLINEINFOF_QUERYMASK 0x0000000Fu

// mixerGetLineControls: one control by id or by type.
#define MIXER_GETLINECONTROLSF_ONEBYID 0x00000001u
#define MIXER_GETLINECONTROLSF_ONEBYTYPE 0x00000002u
#define MIXER_GETLINECONTROLSF_QUERYMASK 0x0000000Fu

#define MIXER_GETCONTROLDETAILSF_VALUE 0x00000000u
#define MIXER_SETCONTROLDETAILSF_VALUE 0x00000000u

#define MIXERLINE_COMPONENTTYPE_DST_SPEAKERS 4u
#define MIXERCONTROL_CONTROLTYPE_MUTE 0x20010002u
#define MIXERCONTROL_CONTROLTYPE_VOLUME 0x50030001u

#define MIXERLINE_LINEF_ACTIVE 0x00000001u

struct MIXERLINEA
{
    DWORD cbStruct;
    DWORD dwDestination;
    DWORD dwSource;
    DWORD dwLineID;
    DWORD fdwLine;
    DWORD_PTR dwUser;
    DWORD dwComponentType;
    DWORD cChannels;
    DWORD cConnections;
    DWORD cControls;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    struct
    {
        DWORD dwType;
        DWORD dwDeviceID;
        WORD wMid;
        WORD wPid;
        UINT vDriverVersion;
        CHAR szPname[MAXPNAMELEN];
    } Target;
};
typedef MIXERLINEA MIXERLINE;
typedef MIXERLINEA* LPMIXERLINEA;
typedef MIXERLINEA* LPMIXERLINE;

// 148 bytes, as the callers size their control records.
struct MIXERCONTROLA
{
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD dwControlType;
    DWORD fdwControl;
    DWORD cMultipleItems;
    CHAR szShortName[MIXER_SHORT_NAME_CHARS];
    CHAR szName[MIXER_LONG_NAME_CHARS];
    union
    {
        struct
        {
            LONG lMinimum;
            LONG lMaximum;
        };
        struct
        {
            DWORD dwMinimum;
            DWORD dwMaximum;
        };
        DWORD dwReserved[6];
    } Bounds;
    union
    {
        DWORD cSteps;
        DWORD cbCustomData;
        DWORD dwReserved[6];
    } Metrics;
};
static_assert(sizeof(MIXERCONTROLA) == 148);
typedef MIXERCONTROLA MIXERCONTROL;
typedef MIXERCONTROLA* LPMIXERCONTROLA;
typedef MIXERCONTROLA* LPMIXERCONTROL;

struct MIXERLINECONTROLSA
{
    DWORD cbStruct;
    DWORD dwLineID;
    union
    {
        DWORD dwControlID;
        DWORD dwControlType;
    };
    DWORD cControls;
    DWORD cbmxctrl;
    LPMIXERCONTROLA pamxctrl;
};
typedef MIXERLINECONTROLSA MIXERLINECONTROLS;
typedef MIXERLINECONTROLSA* LPMIXERLINECONTROLSA;
typedef MIXERLINECONTROLSA* LPMIXERLINECONTROLS;

struct MIXERCONTROLDETAILS
{
    DWORD cbStruct;
    DWORD dwControlID;
    DWORD cChannels;
    union
    {
        HWND hwndOwner;
        DWORD cMultipleItems;
    };
    DWORD cbDetails;
    LPVOID paDetails;
};
typedef MIXERCONTROLDETAILS* LPMIXERCONTROLDETAILS;

struct MIXERCONTROLDETAILS_UNSIGNED
{
    DWORD dwValue;
};
struct MIXERCONTROLDETAILS_BOOLEAN
{
    LONG fValue;
};

// The number of mixer devices: 1 when the master control can be opened, else 0.
UINT mixerGetNumDevs();
// Opens mixer device uMxId (only 0 exists). The callback and flags are ignored (no notifications).
MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT mixerClose(HMIXER hmx);
// With MIXER_GETLINEINFOF_COMPONENTTYPE (the speakers), MIXER_GETLINEINFOF_DESTINATION (0) or
// MIXER_GETLINEINFOF_LINEID: fills the speaker line's record.
MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo);
// With MIXER_GETLINECONTROLSF_ONEBYTYPE or ONEBYID: one control record (cbmxctrl at least 148 bytes).
MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls);
// The control's value: cChannels records of cbDetails bytes each (1 channel = one value for all), a
// MIXERCONTROLDETAILS_UNSIGNED for the volume and a MIXERCONTROLDETAILS_BOOLEAN for the mute switch.
MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails);
// Sets the control: the first record's value goes to every channel.
MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails);

inline MMRESULT mixerGetLineInfo(HMIXEROBJ hmxobj, LPMIXERLINE pmxl, DWORD fdwInfo)
{
    return mixerGetLineInfoA(hmxobj, pmxl, fdwInfo);
}
inline MMRESULT mixerGetLineControls(HMIXEROBJ hmxobj, LPMIXERLINECONTROLS pmxlc, DWORD fdwControls)
{
    return mixerGetLineControlsA(hmxobj, pmxlc, fdwControls);
}
inline MMRESULT mixerGetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD fdwDetails)
{
    return mixerGetControlDetailsA(hmxobj, pmxcd, fdwDetails);
}

namespace zr
{
// Test seam: a mixer in memory in place of the sound card. While one is set, mixerOpen opens it (or fails
// when bPresent is false); nullptr goes back to the sound card. The state is read and written under the
// mixer layer's lock.
struct FakeMixer
{
    bool bPresent = true;
    bool bHasVolume = true;
    bool bHasMute = true;
    DWORD nChannels = 2;
    DWORD nVolume = 0; // 0..65535
    bool bMute = false;
};
void SetFakeMixerForTesting(FakeMixer* pFake);
// Test seam: the mixer handles open now (mixerOpen without its mixerClose).
size_t OpenMixerHandlesForTesting();
// Test seam: the number of sound outputs waveOutGetNumDevs reports; a negative count goes back to the cards.
void SetWaveOutCountForTesting(int nCount);
} // namespace zr

// The sound outputs: 1 when ALSA's default playback device opens (a card, a sound server or a plugin; 0 when
// it does not, as on a build server without one), or the test sound card's output (afxsound.h) while one is
// set.
UINT waveOutGetNumDevs();
