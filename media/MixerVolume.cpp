/*
 * Reads and sets the volume and the mute switch of the speaker line through the Windows mixer API.
 * Open, called by the constructor, stores the mixer handle and the line id. The getters and
 * setters first call FindControl, which leaves the id of the wanted control in m_dwControlID, and
 * then move one value through a details block. Volume and mute share that id field, so the lookup
 * has to come right before the transfer. The result of the latest mixer call stays in m_mmr.
 */
#include "MixerVolume.h"

#include <cstring>

namespace
{
// The details block of one control's single (uniform) value.
MIXERCONTROLDETAILS DetailsFor(DWORD dwControlID, void* pValue, DWORD cbValue)
{
    MIXERCONTROLDETAILS details;
    memset(&details, 0, sizeof(details));
    details.cbStruct = sizeof(details);
    details.dwControlID = dwControlID;
    details.cChannels = 1;
    details.cMultipleItems = 0;
    details.cbDetails = cbValue;
    // The block only points at the caller's value, so that variable must live until the mixer call
    // has returned.
    details.paDetails = pValue;
    return details;
}
} // namespace

CMixerVolume::CMixerVolume()
{
    Open();
}

CMixerVolume::~CMixerVolume()
{
    Close();
}

bool CMixerVolume::Open()
{
    // A mixer already open is closed first, so no handle is left behind.
    if (m_hMixer != nullptr)
    {
        Close();
    }
    m_mmr = MMSYSERR_NOERROR;
    m_hMixer = nullptr;
    m_nChannels = 1;
    m_mmr = mixerOpen(&m_hMixer, 0, 0, 0, MIXER_OBJECTF_MIXER | CALLBACK_NULL);
    if (m_mmr != MMSYSERR_NOERROR)
    {
        m_hMixer = nullptr;
        return false;
    }
    MIXERLINE line;
    memset(&line, 0, sizeof(line));
    line.cbStruct = sizeof(line);
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    m_mmr = mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(m_hMixer), &line,
                             MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE);
    if (m_mmr != MMSYSERR_NOERROR)
    {
        // The mixer handle stays open on this path; the next Open or the destructor closes it.
        return false;
    }
    m_nChannels = line.cChannels;
    m_dwLineID = line.dwLineID;
    return true;
}

bool CMixerVolume::Close()
{
    m_mmr = mixerClose(m_hMixer);
    // The handle is forgotten even when the close failed, so it cannot be used or closed a second
    // time.
    m_hMixer = nullptr;
    return m_mmr == MMSYSERR_NOERROR;
}

bool CMixerVolume::FindControl(DWORD dwControlType)
{
    MIXERCONTROL control;
    memset(&control, 0, sizeof(control));
    control.cbStruct = sizeof(control);
    MIXERLINECONTROLS controls;
    memset(&controls, 0, sizeof(controls));
    controls.cbStruct = sizeof(controls);
    controls.dwLineID = m_dwLineID;
    controls.dwControlType = dwControlType;
    // ONEBYTYPE asks for a single control, so one local MIXERCONTROL is enough room for the
    // answer.
    controls.cControls = 1;
    controls.cbmxctrl = sizeof(control);
    controls.pamxctrl = &control;
    m_mmr = mixerGetLineControls(reinterpret_cast<HMIXEROBJ>(m_hMixer), &controls,
                                 MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE);
    if (m_mmr != MMSYSERR_NOERROR)
    {
        return false;
    }
    m_dwControlID = control.dwControlID;
    return true;
}

DWORD CMixerVolume::GetVolume()
{
    if (!FindControl(MIXERCONTROL_CONTROLTYPE_VOLUME))
    {
        return 0xFFFFFFFFu;
    }
    MIXERCONTROLDETAILS_UNSIGNED value = {0};
    MIXERCONTROLDETAILS details = DetailsFor(m_dwControlID, &value, sizeof(value));
    m_mmr = mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details,
                                   MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    // 0 is also the lowest real volume; m_mmr tells a silent speaker from a failed read.
    return m_mmr == MMSYSERR_NOERROR ? value.dwValue : 0;
}

bool CMixerVolume::SetVolume(DWORD dwValue)
{
    if (!FindControl(MIXERCONTROL_CONTROLTYPE_VOLUME))
    {
        return false;
    }
    MIXERCONTROLDETAILS_UNSIGNED value = {dwValue};
    MIXERCONTROLDETAILS details = DetailsFor(m_dwControlID, &value, sizeof(value));
    m_mmr = mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details,
                                   MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
    // True here means that a volume control was found; whether the write itself worked is told by
    // m_mmr alone.
    return true;
}

bool CMixerVolume::GetMute()
{
    if (!FindControl(MIXERCONTROL_CONTROLTYPE_MUTE))
    {
        return false;
    }
    MIXERCONTROLDETAILS_BOOLEAN value = {0};
    MIXERCONTROLDETAILS details = DetailsFor(m_dwControlID, &value, sizeof(value));
    m_mmr = mixerGetControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details,
                                   MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE);
    // A failed read counts as not muted, as does a line without a mute switch.
    return m_mmr == MMSYSERR_NOERROR && value.fValue != 0;
}

bool CMixerVolume::SetMute(bool bMute)
{
    if (!FindControl(MIXERCONTROL_CONTROLTYPE_MUTE))
    {
        return false;
    }
    MIXERCONTROLDETAILS_BOOLEAN value = {bMute ? 1 : 0};
    MIXERCONTROLDETAILS details = DetailsFor(m_dwControlID, &value, sizeof(value));
    m_mmr = mixerSetControlDetails(reinterpret_cast<HMIXEROBJ>(m_hMixer), &details,
                                   MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE);
    return m_mmr == MMSYSERR_NOERROR;
}
