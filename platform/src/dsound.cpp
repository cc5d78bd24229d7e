// DirectSound's streaming buffer over a PCM output: the buffer's bytes live here, and a feeder thread of each
// buffer walks its play cursor through them at the device's pace, hands each stretch to the device and sets
// the position and stop notifications it passes.
#include "afxsound.h"
#include "sounddev.h"
#include "afxsync.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

const GUID IID_IDirectSoundNotify = {
    0xB0210783, 0x89CD, 0x11D0, {0xAF, 0x08, 0x00, 0xA0, 0xC9, 0x25, 0xCD, 0x16}};

namespace
{

// What a buffer is: its bytes, its cursor and its notifications, shared by the buffer object, its
// notification interface and the feeder thread. Everything below m_lock is read and written under it.
class BufferCore
{
public:
    BufferCore(std::unique_ptr<zr::PcmOut> pOut, const WAVEFORMATEX& format, DWORD nBytes, bool bNotify)
        : m_bNotify(bNotify), m_pOut(std::move(pOut)), m_format(format), m_data(nBytes, SilentByte(format)),
          m_nPeriod(zr::SoundPeriodBytes(format))
    {
        m_feeder = std::thread([this] { FeedLoop(); });
    }

    ~BufferCore()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bQuit = true;
        }
        m_bAbortWrite = true;
        m_cv.notify_all();
        m_feeder.join();
    }

    BufferCore(const BufferCore&) = delete;
    BufferCore& operator=(const BufferCore&) = delete;

    const bool m_bNotify;

    HRESULT GetCurrentPosition(LPDWORD pdwPlay, LPDWORD pdwWrite)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (pdwPlay != nullptr)
            *pdwPlay = m_nPlay;
        if (pdwWrite != nullptr)
            *pdwWrite = m_bPlaying ? m_nHanded % Size() : m_nPlay;
        return DS_OK;
    }

    HRESULT GetStatus(LPDWORD pdwStatus)
    {
        if (pdwStatus == nullptr)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_lock);
        *pdwStatus =
            (m_bPlaying ? DSBSTATUS_PLAYING : 0u) | (m_bPlaying && m_bLooping ? DSBSTATUS_LOOPING : 0u);
        return DS_OK;
    }

    HRESULT Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* pp1, LPDWORD pn1, LPVOID* pp2, LPDWORD pn2,
                 DWORD dwFlags)
    {
        if (pp1 == nullptr || pn1 == nullptr)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bLocked)
            return DSERR_INVALIDCALL;
        if (dwFlags & DSBLOCK_FROMWRITECURSOR)
            dwOffset = m_bPlaying ? m_nHanded % Size() : m_nPlay;
        if (dwFlags & DSBLOCK_ENTIREBUFFER)
            dwBytes = Size();
        if (dwOffset >= Size() || dwBytes == 0 || dwBytes > Size())
            return DSERR_INVALIDPARAM;
        const DWORD n1 = std::min(dwBytes, Size() - dwOffset);
        const DWORD n2 = dwBytes - n1;
        if (n2 > 0 && (pp2 == nullptr || pn2 == nullptr))
            return DSERR_INVALIDPARAM;
        m_scratch.assign(m_data.begin() + dwOffset, m_data.begin() + dwOffset + n1);
        m_scratch.insert(m_scratch.end(), m_data.begin(), m_data.begin() + n2);
        m_bLocked = true;
        m_nLockOffset = dwOffset;
        m_nLockFirst = n1;
        *pp1 = m_scratch.data();
        *pn1 = n1;
        if (pp2 != nullptr)
            *pp2 = n2 > 0 ? m_scratch.data() + n1 : nullptr;
        if (pn2 != nullptr)
            *pn2 = n2;
        return DS_OK;
    }

    HRESULT Unlock(LPVOID p1, DWORD n1, LPVOID p2, DWORD n2)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_bLocked || p1 != m_scratch.data() || n1 > m_nLockFirst ||
            (n2 > 0 && (p2 != m_scratch.data() + m_nLockFirst || n2 > m_scratch.size() - m_nLockFirst)))
            return DSERR_INVALIDPARAM;
        // The caller says how much it wrote; the rest of the region stays as it was.
        memcpy(m_data.data() + m_nLockOffset, m_scratch.data(), n1);
        memcpy(m_data.data(), m_scratch.data() + m_nLockFirst, n2);
        m_bLocked = false;
        return DS_OK;
    }

    HRESULT Play(DWORD dwFlags)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bLooping = (dwFlags & DSBPLAY_LOOPING) != 0;
            if (m_bPlaying)
                return DS_OK;
            m_bPlaying = true;
            m_nHanded = m_nPlay;
            ++m_nMoves;
        }
        m_cv.notify_all();
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD dwPosition)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (dwPosition >= Size())
            return DSERR_INVALIDPARAM;
        m_nPlay = dwPosition - dwPosition % std::max<DWORD>(1, m_format.nBlockAlign);
        m_nHanded = m_nPlay;
        ++m_nMoves;
        m_bAbortWrite = true;
        return DS_OK;
    }

    HRESULT Stop()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (!m_bPlaying)
            return DS_OK;
        m_bPlaying = false;
        m_nHanded = m_nPlay;
        ++m_nMoves;
        m_bAbortWrite = true;
        SignalStop();
        return DS_OK;
    }

    HRESULT SetNotificationPositions(DWORD nCount, LPCDSBPOSITIONNOTIFY pNotes)
    {
        if (nCount > 0 && pNotes == nullptr)
            return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> lock(m_lock);
        if (m_bPlaying)
            return DSERR_INVALIDCALL;
        for (DWORD i = 0; i < nCount; ++i)
        {
            if (pNotes[i].dwOffset != DSBPN_OFFSETSTOP && pNotes[i].dwOffset >= Size())
                return DSERR_INVALIDPARAM;
        }
        m_notes.assign(pNotes, pNotes + nCount);
        return DS_OK;
    }

private:
    static BYTE SilentByte(const WAVEFORMATEX& format) { return format.wBitsPerSample == 8 ? 0x80 : 0x00; }
    DWORD Size() const { return DWORD(m_data.size()); }

    // The stretch from the play cursor that goes to the device next: a period at most, not past the end of
    // the buffer and not past a notified byte, so that each notification is set as the cursor passes its
    // byte.
    DWORD StretchEnd(DWORD nFrom) const
    {
        DWORD nEnd = std::min<DWORD>(Size(), nFrom + m_nPeriod);
        for (const DSBPOSITIONNOTIFY& note : m_notes)
        {
            if (note.dwOffset != DSBPN_OFFSETSTOP && note.dwOffset >= nFrom && note.dwOffset + 1 < nEnd)
                nEnd = note.dwOffset + 1;
        }
        return nEnd;
    }

    void SignalPassed(DWORD nFrom, DWORD nTo)
    {
        for (const DSBPOSITIONNOTIFY& note : m_notes)
        {
            if (note.dwOffset != DSBPN_OFFSETSTOP && note.dwOffset >= nFrom && note.dwOffset < nTo)
                SetEvent(note.hEventNotify);
        }
    }

    void SignalStop()
    {
        for (const DSBPOSITIONNOTIFY& note : m_notes)
        {
            if (note.dwOffset == DSBPN_OFFSETSTOP)
                SetEvent(note.hEventNotify);
        }
    }

    // The feeder: while the buffer plays, one stretch at a time goes to the device (without the lock held, as
    // the device may make it wait); the cursor moves on only when nothing moved it meanwhile.
    void FeedLoop()
    {
        std::vector<BYTE> stretch;
        std::unique_lock<std::mutex> lock(m_lock);
        while (!m_bQuit)
        {
            if (!m_bPlaying || m_pOut == nullptr)
            {
                m_cv.wait(lock);
                continue;
            }
            const DWORD nFrom = m_nPlay;
            const DWORD nTo = StretchEnd(nFrom);
            const unsigned long long nMoves = m_nMoves;
            stretch.assign(m_data.begin() + nFrom, m_data.begin() + nTo);
            m_nHanded = nTo;
            m_bAbortWrite = false;
            lock.unlock();
            const bool bWritten = m_pOut->Write(stretch.data(), stretch.size(), m_bAbortWrite);
            lock.lock();
            // Stopped or moved meanwhile: the stretch is cut off and does not count as played.
            if (m_nMoves != nMoves || m_bQuit)
                continue;
            if (!bWritten)
            {
                // The device failed: the buffer goes silent as if stopped, and waits for the next Play.
                m_bPlaying = false;
                m_nHanded = m_nPlay;
                ++m_nMoves;
                SignalStop();
                continue;
            }
            m_nPlay = nTo;
            SignalPassed(nFrom, nTo);
            if (m_nPlay >= Size())
                PassEnd();
        }
    }

    void PassEnd()
    {
        m_nPlay = 0;
        m_nHanded = 0;
        if (m_bLooping)
            return;
        m_bPlaying = false;
        ++m_nMoves;
        SignalStop();
    }

    std::unique_ptr<zr::PcmOut> m_pOut;
    const WAVEFORMATEX m_format;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::vector<BYTE> m_data;
    const DWORD m_nPeriod;
    DWORD m_nPlay = 0;   // the play cursor
    DWORD m_nHanded = 0; // the end of the stretch with the device (the write cursor), up to Size()
    bool m_bPlaying = false;
    bool m_bLooping = false;
    unsigned long long m_nMoves = 0; // every start, stop and move of the cursor
    std::vector<DSBPOSITIONNOTIFY> m_notes;
    bool m_bLocked = false;
    DWORD m_nLockOffset = 0;
    DWORD m_nLockFirst = 0; // bytes of the first region
    std::vector<BYTE> m_scratch;
    bool m_bQuit = false;
    // Set by Stop, a move of the cursor and the end of the buffer object: the device gives up the stretch it
    // is waiting to take.
    std::atomic<bool> m_bAbortWrite{false};
    std::thread m_feeder;
};

class RefCounted
{
protected:
    ULONG AddRefImpl() { return ++m_nRefs; }
    template <class T> static ULONG ReleaseImpl(T* pThis)
    {
        const ULONG n = --pThis->m_nRefs;
        if (n == 0)
            delete pThis;
        return n;
    }
    std::atomic<ULONG> m_nRefs{1};
};

class SoundNotify final : public IDirectSoundNotify, private RefCounted
{
public:
    explicit SoundNotify(std::shared_ptr<BufferCore> pCore) : m_pCore(std::move(pCore)) {}
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(this); }
    HRESULT SetNotificationPositions(DWORD nCount, LPCDSBPOSITIONNOTIFY pNotes) override
    {
        return m_pCore->SetNotificationPositions(nCount, pNotes);
    }

private:
    friend class RefCounted;
    std::shared_ptr<BufferCore> m_pCore;
};

class SoundBuffer final : public IDirectSoundBuffer, private RefCounted
{
public:
    explicit SoundBuffer(std::shared_ptr<BufferCore> pCore) : m_pCore(std::move(pCore)) {}
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(this); }
    HRESULT QueryInterface(REFIID riid, LPVOID* ppv) override
    {
        if (ppv == nullptr)
            return DSERR_INVALIDPARAM;
        *ppv = nullptr;
        if (!(riid == IID_IDirectSoundNotify) || !m_pCore->m_bNotify)
            return E_NOINTERFACE;
        *ppv = static_cast<IDirectSoundNotify*>(new SoundNotify(m_pCore));
        return DS_OK;
    }
    HRESULT GetCurrentPosition(LPDWORD pPlay, LPDWORD pWrite) override
    {
        return m_pCore->GetCurrentPosition(pPlay, pWrite);
    }
    HRESULT GetStatus(LPDWORD pStatus) override { return m_pCore->GetStatus(pStatus); }
    HRESULT Lock(DWORD dwOffset, DWORD dwBytes, LPVOID* pp1, LPDWORD pn1, LPVOID* pp2, LPDWORD pn2,
                 DWORD dwFlags) override
    {
        return m_pCore->Lock(dwOffset, dwBytes, pp1, pn1, pp2, pn2, dwFlags);
    }
    HRESULT Unlock(LPVOID p1, DWORD n1, LPVOID p2, DWORD n2) override
    {
        return m_pCore->Unlock(p1, n1, p2, n2);
    }
    HRESULT Play(DWORD, DWORD, DWORD dwFlags) override { return m_pCore->Play(dwFlags); }
    HRESULT SetCurrentPosition(DWORD dwPosition) override { return m_pCore->SetCurrentPosition(dwPosition); }
    HRESULT Stop() override { return m_pCore->Stop(); }

private:
    friend class RefCounted;
    std::shared_ptr<BufferCore> m_pCore;
};

class SoundDevice final : public IDirectSound, private RefCounted
{
public:
    explicit SoundDevice(std::unique_ptr<zr::PcmOut> pOut) : m_pOut(std::move(pOut)) {}
    ULONG AddRef() override { return AddRefImpl(); }
    ULONG Release() override { return ReleaseImpl(this); }

    HRESULT SetCooperativeLevel(HWND, DWORD dwLevel) override
    {
        if (dwLevel < DSSCL_NORMAL || dwLevel > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        m_nLevel = dwLevel;
        return DS_OK;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC pDesc, IDirectSoundBuffer** ppBuffer, void* pUnkOuter) override
    {
        if (ppBuffer == nullptr)
            return DSERR_INVALIDPARAM;
        *ppBuffer = nullptr;
        if (pDesc == nullptr || pUnkOuter != nullptr ||
            pDesc->dwSize < offsetof(DSBUFFERDESC, lpwfxFormat) + sizeof(pDesc->lpwfxFormat))
            return DSERR_INVALIDPARAM;
        if (m_nLevel == 0)
            return DSERR_INVALIDCALL;
        if (!zr::IsPlainPcm(pDesc->lpwfxFormat))
            return DSERR_BADFORMAT;
        const WAVEFORMATEX& format = *pDesc->lpwfxFormat;
        if (pDesc->dwBufferBytes < DSBSIZE_MIN || pDesc->dwBufferBytes > DSBSIZE_MAX ||
            pDesc->dwBufferBytes % format.nBlockAlign != 0)
            return DSERR_INVALIDPARAM;
        // The stream opened with the device serves the first buffer; each further buffer opens its own.
        std::unique_ptr<zr::PcmOut> pOut = m_pOut ? std::move(m_pOut) : zr::OpenPcmOut();
        if (!pOut)
            return DSERR_NODRIVER;
        if (!pOut->Configure(format))
            return DSERR_BADFORMAT;
        auto pCore = std::make_shared<BufferCore>(std::move(pOut), format, pDesc->dwBufferBytes,
                                                  (pDesc->dwFlags & DSBCAPS_CTRLPOSITIONNOTIFY) != 0);
        *ppBuffer = new SoundBuffer(std::move(pCore));
        return DS_OK;
    }

private:
    friend class RefCounted;
    std::unique_ptr<zr::PcmOut> m_pOut;
    DWORD m_nLevel = 0;
};

} // namespace

HRESULT DirectSoundCreate(LPCGUID pcGuidDevice, IDirectSound** ppDS, void* pUnkOuter)
{
    if (ppDS == nullptr)
        return DSERR_INVALIDPARAM;
    *ppDS = nullptr;
    if (pcGuidDevice != nullptr || pUnkOuter != nullptr)
        return DSERR_INVALIDPARAM;
    std::unique_ptr<zr::PcmOut> pOut = zr::OpenPcmOut();
    if (!pOut)
        return DSERR_NODRIVER;
    *ppDS = new SoundDevice(std::move(pOut));
    return DS_OK;
}
