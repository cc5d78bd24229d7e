// The master mixer over ALSA's simple mixer interface ("Master" of the default card), or over the test's
// mixer in memory. Volumes are scaled linearly between ALSA's range and 0..65535.

#include "afxmixer.h"

#include <alsa/asoundlib.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace
{

constexpr DWORD kLineId = 0xFFFF0000u; // destination 0
// Control IDs start at 1, leaving 0 free to mean "no such control" in mixerGetLineControlsA.
constexpr DWORD kVolumeId = 1;
constexpr DWORD kMuteId = 2;
constexpr DWORD kVolumeMax = 65535;

// What the mixer functions need from a device. The getters and setters return false when the
// control is missing or the operation fails; volumes cross this interface as 0..kVolumeMax,
// whatever range the device uses itself.
class MixerDevice
{
public:
    virtual ~MixerDevice() = default;
    virtual DWORD Channels() = 0;
    virtual bool HasVolume() = 0;
    virtual bool HasMute() = 0;
    virtual bool GetVolume(DWORD* pValue) = 0;
    virtual bool SetVolume(DWORD nValue) = 0;
    virtual bool GetMute(bool* pMute) = 0;
    virtual bool SetMute(bool bMute) = 0;
};

// Everything below runs under this lock (the fake's state included).
std::mutex g_lock;
// Not owned. It is consulted when a device is opened, so changing it does not redirect handles
// that are already open.
zr::FakeMixer* g_pFake = nullptr;
// Handle value to device. The map owns the device, so erasing an entry closes it.
std::map<uintptr_t, std::unique_ptr<MixerDevice>> g_open;
uintptr_t g_nextHandle = 0x4D580001; // never reused

// Reads and writes the test's FakeMixer directly, so a test sees each change at once. The
// FakeMixer must outlive the handles opened on it.
class FakeDevice : public MixerDevice
{
public:
    explicit FakeDevice(zr::FakeMixer* p) : m_p(p) {}
    DWORD Channels() override { return m_p->nChannels; }
    bool HasVolume() override { return m_p->bHasVolume; }
    bool HasMute() override { return m_p->bHasMute; }
    bool GetVolume(DWORD* pValue) override
    {
        *pValue = m_p->nVolume;
        return m_p->bHasVolume;
    }
    bool SetVolume(DWORD nValue) override
    {
        if (m_p->bHasVolume)
        {
            m_p->nVolume = nValue > kVolumeMax ? kVolumeMax : nValue;
        }
        return m_p->bHasVolume;
    }
    bool GetMute(bool* pMute) override
    {
        *pMute = m_p->bMute;
        return m_p->bHasMute;
    }
    bool SetMute(bool bMute) override
    {
        if (m_p->bHasMute)
        {
            m_p->bMute = bMute;
        }
        return m_p->bHasMute;
    }

private:
    zr::FakeMixer* m_p;
};

// Open must have succeeded before any other method is called, because they use m_pElem without
// checking it.
class AlsaDevice : public MixerDevice
{
public:
    ~AlsaDevice() override
    {
        // Also covers an Open that failed after snd_mixer_open, where the mixer is already held.
        if (m_pMixer)
        {
            snd_mixer_close(m_pMixer);
        }
    }

    bool Open()
    {
        if (snd_mixer_open(&m_pMixer, 0) < 0)
        {
            m_pMixer = nullptr;
            return false;
        }
        // The order is fixed: attach the card, register the simple element class, then load. The
        // elements exist to be searched after the load.
        if (snd_mixer_attach(m_pMixer, "default") < 0 || snd_mixer_selem_register(m_pMixer, nullptr, nullptr) < 0 ||
            snd_mixer_load(m_pMixer) < 0)
        {
            return false;
        }
        snd_mixer_selem_id_t* pId = nullptr;
        // This memory is on the stack and vanishes when Open returns, so pId must not be stored.
        snd_mixer_selem_id_alloca(&pId);
        snd_mixer_selem_id_set_index(pId, 0);
        snd_mixer_selem_id_set_name(pId, "Master");
        m_pElem = snd_mixer_find_selem(m_pMixer, pId);
        if (m_pElem == nullptr)
        {
            return false;
        }
        // If the range cannot be read, equal limits mark it as unusable. GetVolume and SetVolume
        // test for m_nMax <= m_nMin and fail, which also keeps the scaling from dividing by zero.
        if (HasVolume() && snd_mixer_selem_get_playback_volume_range(m_pElem, &m_nMin, &m_nMax) < 0)
        {
            m_nMin = m_nMax = 0;
        }
        // A "Master" element with neither a volume nor a switch offers nothing to control and
        // counts as no device.
        return HasVolume() || HasMute();
    }

    DWORD Channels() override
    {
        DWORD n = 0;
        for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c)
        {
            if (snd_mixer_selem_has_playback_channel(m_pElem, snd_mixer_selem_channel_id_t(c)))
            {
                ++n;
            }
        }
        // Reports at least one channel, even if ALSA names none.
        return n ? n : 1;
    }
    bool HasVolume() override { return snd_mixer_selem_has_playback_volume(m_pElem) != 0; }
    bool HasMute() override { return snd_mixer_selem_has_playback_switch(m_pElem) != 0; }

    bool GetVolume(DWORD* pValue) override
    {
        // Takes in pending ALSA events first, so that a change made by another program is seen
        // instead of the value cached here.
        Refresh();
        long v = 0;
        if (!HasVolume() || m_nMax <= m_nMin ||
            snd_mixer_selem_get_playback_volume(m_pElem, FirstChannel(), &v) < 0)
        {
            return false;
        }
        // Adding half the range before dividing rounds to nearest. With a range of 0..87 and v =
        // 44: (44 * 65535 + 43) / 87 = 33144. The product is formed in long long because it may
        // not fit a 32-bit long.
        const long long scaled = ((long long)(v - m_nMin) * kVolumeMax + (m_nMax - m_nMin) / 2) / (m_nMax - m_nMin);
        *pValue = DWORD(scaled < 0 ? 0 : (scaled > kVolumeMax ? kVolumeMax : scaled));
        return true;
    }
    bool SetVolume(DWORD nValue) override
    {
        if (!HasVolume() || m_nMax <= m_nMin)
        {
            return false;
        }
        if (nValue > kVolumeMax)
        {
            nValue = kVolumeMax;
        }
        // The inverse of the scaling in GetVolume, again rounded to nearest. With a range of
        // 0..87, 33144 gives (33144 * 87 + 32767) / 65535 = 44, the step it was read from.
        const long v = m_nMin + long(((long long)nValue * (m_nMax - m_nMin) + kVolumeMax / 2) / kVolumeMax);
        return snd_mixer_selem_set_playback_volume_all(m_pElem, v) >= 0;
    }
    bool GetMute(bool* pMute) override
    {
        Refresh();
        int on = 1;
        if (!HasMute() || snd_mixer_selem_get_playback_switch(m_pElem, FirstChannel(), &on) < 0)
        {
            return false;
        }
        *pMute = on == 0; // the switch is "sound on"
        return true;
    }
    bool SetMute(bool bMute) override
    {
        // The sense is inverted, as in GetMute: muting turns the playback switch off.
        return HasMute() && snd_mixer_selem_set_playback_switch_all(m_pElem, bMute ? 0 : 1) >= 0;
    }

private:
    void Refresh() { snd_mixer_handle_events(m_pMixer); }
    // One channel stands for the whole line when reading, while the setters write all channels. If
    // the channels differ, the reading is that of the first one present.
    snd_mixer_selem_channel_id_t FirstChannel()
    {
        for (int c = 0; c <= SND_MIXER_SCHN_LAST; ++c)
        {
            if (snd_mixer_selem_has_playback_channel(m_pElem, snd_mixer_selem_channel_id_t(c)))
            {
                return snd_mixer_selem_channel_id_t(c);
            }
        }
        return SND_MIXER_SCHN_MONO;
    }

    snd_mixer_t* m_pMixer = nullptr;
    snd_mixer_elem_t* m_pElem = nullptr;
    long m_nMin = 0;
    long m_nMax = 0;
};

// ALSA prints its own complaints on stderr when there is no card; they are not ours to show.
void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Opens a fresh device, or returns null if there is none. Call it with g_lock held, since it reads
// g_pFake.
std::unique_ptr<MixerDevice> OpenDevice()
{
    if (g_pFake != nullptr)
    {
        // A fake marked as absent gives no device at all; the real card is not tried in its place.
        if (!g_pFake->bPresent)
        {
            return nullptr;
        }
        return std::make_unique<FakeDevice>(g_pFake);
    }
    static std::once_flag s_quiet;
    // The error handler is global to the ALSA library, so it is set once, before the first mixer
    // is opened.
    std::call_once(s_quiet, [] { snd_lib_error_set_handler(&SilentAlsaError); });
    auto pDevice = std::make_unique<AlsaDevice>();
    if (!pDevice->Open())
    {
        return nullptr;
    }
    return pDevice;
}

// The device of an open handle (a device number is not a handle here: every call wants an open mixer).
MixerDevice* Lookup(HMIXEROBJ hmxobj)
{
    auto it = g_open.find(reinterpret_cast<uintptr_t>(hmxobj));
    // The pointer is good until the entry is erased, so callers keep g_lock for as long as they
    // use it.
    return it == g_open.end() ? nullptr : it->second.get();
}

void CopyName(CHAR* pDest, size_t nSize, const char* pszText)
{
    // Clearing the whole field and copying at most nSize - 1 characters guarantees a terminating
    // zero, even for a text that is too long.
    memset(pDest, 0, nSize);
    strncpy(pDest, pszText, nSize - 1);
}

// Describes one control if the ID is known and the device has it. The record is cleared before
// that is decided, so the caller's contents are lost even when this returns false.
bool FillControl(MixerDevice* pDevice, DWORD nId, MIXERCONTROLA* pControl)
{
    memset(pControl, 0, sizeof(*pControl));
    pControl->cbStruct = sizeof(*pControl);
    pControl->dwControlID = nId;
    if (nId == kVolumeId && pDevice->HasVolume())
    {
        pControl->dwControlType = MIXERCONTROL_CONTROLTYPE_VOLUME;
        CopyName(pControl->szShortName, sizeof(pControl->szShortName), "Volume");
        CopyName(pControl->szName, sizeof(pControl->szName), "Master Volume");
        pControl->Bounds.dwMinimum = 0;
        pControl->Bounds.dwMaximum = kVolumeMax;
        // Counts the values, not the intervals: 0..65535 has 65536 of them.
        pControl->Metrics.cSteps = kVolumeMax + 1;
        return true;
    }
    if (nId == kMuteId && pDevice->HasMute())
    {
        pControl->dwControlType = MIXERCONTROL_CONTROLTYPE_MUTE;
        CopyName(pControl->szShortName, sizeof(pControl->szShortName), "Mute");
        CopyName(pControl->szName, sizeof(pControl->szName), "Master Mute");
        pControl->Bounds.dwMinimum = 0;
        pControl->Bounds.dwMaximum = 1;
        pControl->Metrics.cSteps = 2;
        return true;
    }
    return false;
}

// The records of a details call: cChannels records (at least one) of at least nRecord bytes each.
bool DetailsFit(const MIXERCONTROLDETAILS* pDetails, DWORD nRecord)
{
    // The upper limit on cChannels bounds the loop that fills the records. The caller vouches that
    // paDetails really has room for cChannels * cbDetails bytes.
    return pDetails != nullptr && pDetails->paDetails != nullptr && pDetails->cbDetails >= nRecord &&
           pDetails->cChannels >= 1 && pDetails->cChannels <= 32;
}

} // namespace

namespace zr
{
void SetFakeMixerForTesting(FakeMixer* pFake)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_pFake = pFake;
}

size_t OpenMixerHandlesForTesting()
{
    std::lock_guard<std::mutex> lock(g_lock);
    return g_open.size();
}
} // namespace zr

UINT mixerGetNumDevs()
{
    std::lock_guard<std::mutex> lock(g_lock);
    // Presence is tested by really opening the device. The temporary is destroyed at the end of
    // the statement, which closes it again.
    return OpenDevice() ? 1u : 0u;
}

MMRESULT mixerOpen(LPHMIXER phmx, UINT uMxId, DWORD_PTR, DWORD_PTR, DWORD)
{
    if (phmx == nullptr)
    {
        return MMSYSERR_INVALPARAM;
    }
    *phmx = nullptr;
    // There is a single device, number 0. The output handle has already been cleared, so it is
    // null on this and later failures.
    if (uMxId != 0)
    {
        return MMSYSERR_BADDEVICEID;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    std::unique_ptr<MixerDevice> pDevice = OpenDevice();
    if (!pDevice)
    {
        return MMSYSERR_NODRIVER;
    }
    // A handle number is used up just when the open succeeded.
    const uintptr_t handle = g_nextHandle++;
    g_open[handle] = std::move(pDevice);
    *phmx = reinterpret_cast<HMIXER>(handle);
    return MMSYSERR_NOERROR;
}

MMRESULT mixerClose(HMIXER hmx)
{
    std::lock_guard<std::mutex> lock(g_lock);
    // erase returns the number of entries removed, so an unknown or already closed handle gives 0
    // and is reported as invalid. Removing the entry destroys the device and closes its mixer.
    return g_open.erase(reinterpret_cast<uintptr_t>(hmx)) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE;
}

MMRESULT mixerGetLineInfoA(HMIXEROBJ hmxobj, LPMIXERLINEA pmxl, DWORD fdwInfo)
{
    std::lock_guard<std::mutex> lock(g_lock);
    MixerDevice* pDevice = Lookup(hmxobj);
    if (pDevice == nullptr)
    {
        return MMSYSERR_INVALHANDLE;
    }
    if (pmxl == nullptr || pmxl->cbStruct < sizeof(MIXERLINEA))
    {
        return MMSYSERR_INVALPARAM;
    }
    // The query form merely decides which input field must match; each accepted query ends in the
    // same master line. Flag bits outside the mask are ignored.
    switch (fdwInfo & MIXER_GETLINEINFOF_QUERYMASK)
    {
    case MIXER_GETLINEINFOF_COMPONENTTYPE:
        if (pmxl->dwComponentType != MIXERLINE_COMPONENTTYPE_DST_SPEAKERS)
        {
            return MIXERR_INVALLINE;
        }
        break;
    case MIXER_GETLINEINFOF_DESTINATION:
        if (pmxl->dwDestination != 0)
        {
            return MMSYSERR_INVALPARAM;
        }
        break;
    case MIXER_GETLINEINFOF_LINEID:
        if (pmxl->dwLineID != kLineId)
        {
            return MIXERR_INVALLINE;
        }
        break;
    default:
        return MMSYSERR_INVALFLAG;
    }
    // Saved across the memset. The caller's size may be larger than MIXERLINEA, in which case the
    // bytes beyond it are left untouched.
    const DWORD cbStruct = pmxl->cbStruct;
    memset(pmxl, 0, sizeof(MIXERLINEA));
    pmxl->cbStruct = cbStruct;
    pmxl->dwLineID = kLineId;
    pmxl->fdwLine = MIXERLINE_LINEF_ACTIVE;
    pmxl->dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    pmxl->cChannels = pDevice->Channels();
    // Counts by the same HasVolume and HasMute tests that FillControl applies, so the number
    // agrees with the controls that can be queried.
    pmxl->cControls = (pDevice->HasVolume() ? 1 : 0) + (pDevice->HasMute() ? 1 : 0);
    CopyName(pmxl->szShortName, sizeof(pmxl->szShortName), "Master");
    CopyName(pmxl->szName, sizeof(pmxl->szName), "Master");
    CopyName(pmxl->Target.szPname, sizeof(pmxl->Target.szPname), "Master");
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetLineControlsA(HMIXEROBJ hmxobj, LPMIXERLINECONTROLSA pmxlc, DWORD fdwControls)
{
    std::lock_guard<std::mutex> lock(g_lock);
    MixerDevice* pDevice = Lookup(hmxobj);
    if (pDevice == nullptr)
    {
        return MMSYSERR_INVALHANDLE;
    }
    // One record is filled at most, so room for one is enough whatever cControls says.
    if (pmxlc == nullptr || pmxlc->pamxctrl == nullptr || pmxlc->cbmxctrl < sizeof(MIXERCONTROLA) ||
        pmxlc->cControls < 1)
    {
        return MMSYSERR_INVALPARAM;
    }
    DWORD nId = 0;
    switch (fdwControls & MIXER_GETLINECONTROLSF_QUERYMASK)
    {
    case MIXER_GETLINECONTROLSF_ONEBYTYPE:
        if (pmxlc->dwLineID != kLineId)
        {
            return MIXERR_INVALLINE;
        }
        // Any other control type becomes 0, which FillControl refuses, so the caller gets
        // MIXERR_INVALCONTROL.
        nId = pmxlc->dwControlType == MIXERCONTROL_CONTROLTYPE_VOLUME ? kVolumeId
              : pmxlc->dwControlType == MIXERCONTROL_CONTROLTYPE_MUTE ? kMuteId
                                                                      : 0;
        break;
    case MIXER_GETLINECONTROLSF_ONEBYID:
        // The ID alone selects the control; dwLineID is not checked here but is filled in on
        // success.
        nId = pmxlc->dwControlID;
        break;
    default:
        return MMSYSERR_INVALFLAG;
    }
    if (!FillControl(pDevice, nId, pmxlc->pamxctrl))
    {
        return MIXERR_INVALCONTROL;
    }
    pmxlc->dwLineID = kLineId;
    return MMSYSERR_NOERROR;
}

MMRESULT mixerGetControlDetailsA(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD)
{
    std::lock_guard<std::mutex> lock(g_lock);
    MixerDevice* pDevice = Lookup(hmxobj);
    if (pDevice == nullptr)
    {
        return MMSYSERR_INVALHANDLE;
    }
    // 4 is the size of the DWORD volume and LONG mute values copied below.
    if (!DetailsFit(pmxcd, 4))
    {
        return MMSYSERR_INVALPARAM;
    }
    BYTE* pRecords = static_cast<BYTE*>(pmxcd->paDetails);
    if (pmxcd->dwControlID == kVolumeId && pDevice->HasVolume())
    {
        DWORD nValue = 0;
        if (!pDevice->GetVolume(&nValue))
        {
            return MMSYSERR_ERROR;
        }
        // Each channel record gets the same value. Records are cbDetails apart, which may exceed
        // 4: with cbDetails = 8 and two channels the values land at offsets 0 and 8. memcpy makes
        // no demand on the alignment of the caller's buffer.
        for (DWORD c = 0; c < pmxcd->cChannels; ++c)
        {
            memcpy(pRecords + size_t(c) * pmxcd->cbDetails, &nValue, sizeof(nValue));
        }
        return MMSYSERR_NOERROR;
    }
    if (pmxcd->dwControlID == kMuteId && pDevice->HasMute())
    {
        bool bMute = false;
        if (!pDevice->GetMute(&bMute))
        {
            return MMSYSERR_ERROR;
        }
        // Widened from bool to LONG, so that the four bytes copied into each record hold exactly 0
        // or 1.
        const LONG fValue = bMute ? 1 : 0;
        for (DWORD c = 0; c < pmxcd->cChannels; ++c)
        {
            memcpy(pRecords + size_t(c) * pmxcd->cbDetails, &fValue, sizeof(fValue));
        }
        return MMSYSERR_NOERROR;
    }
    return MIXERR_INVALCONTROL;
}

MMRESULT mixerSetControlDetails(HMIXEROBJ hmxobj, LPMIXERCONTROLDETAILS pmxcd, DWORD)
{
    std::lock_guard<std::mutex> lock(g_lock);
    MixerDevice* pDevice = Lookup(hmxobj);
    if (pDevice == nullptr)
    {
        return MMSYSERR_INVALHANDLE;
    }
    if (!DetailsFit(pmxcd, 4))
    {
        return MMSYSERR_INVALPARAM;
    }
    if (pmxcd->dwControlID == kVolumeId && pDevice->HasVolume())
    {
        DWORD nValue;
        // Just the first record is read and applied to all channels, so differing values in
        // further records have no effect.
        memcpy(&nValue, pmxcd->paDetails, sizeof(nValue));
        return pDevice->SetVolume(nValue) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
    }
    if (pmxcd->dwControlID == kMuteId && pDevice->HasMute())
    {
        LONG fValue;
        memcpy(&fValue, pmxcd->paDetails, sizeof(fValue));
        // Any nonzero value mutes, not just 1.
        return pDevice->SetMute(fValue != 0) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
    }
    return MIXERR_INVALCONTROL;
}
