// waveIn over a PCM input: the device's own thread fills the queued buffers in order while recording runs
// and gives each one back through the callback procedure; stop, reset and close requests are carried out by
// that thread too, so that callbacks never overlap and arrive in order.
#include "afxsound.h"
#include "sounddev.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace
{

// Records sound into buffers the program queues and hands each one back through its callback.
// Calls on an open handle find their WaveInDevice in g_devices; its worker thread alone reads the
// input, takes buffers off the queue and sends WIM_DATA. Program threads change the queue and
// flags under m_lock and wake the worker through m_cv, while stop and reset take a numbered ticket
// and wait until it is served. The usual order is open, prepare, add, start, then reset and close,
// since close is refused while buffers are queued.
class WaveInDevice
{
public:
    WaveInDevice(HWAVEIN hSelf, std::unique_ptr<zr::PcmIn> pIn, const WAVEFORMATEX& format,
                 LPWAVEINPROC pfnProc, DWORD_PTR dwInstance)
        : m_hSelf(hSelf), m_pIn(std::move(pIn)), m_pfnProc(pfnProc), m_dwInstance(dwInstance),
          m_nPeriod(zr::SoundPeriodBytes(format))
    {
        // Started in the body, once all members the loop uses are initialised.
        m_worker = std::thread([this] { WorkLoop(); });
    }

    ~WaveInDevice() { Shut(); }

    WaveInDevice(const WaveInDevice&) = delete;
    WaveInDevice& operator=(const WaveInDevice&) = delete;

    void Callback(UINT uMsg, DWORD_PTR dwParam1)
    {
        if (m_pfnProc != nullptr)
            m_pfnProc(m_hSelf, uMsg, m_dwInstance, dwParam1, 0);
    }

    // The worker changes the queued flag too, so it is tested and the header marked under the
    // lock; a buffer still in the queue is left alone.
    MMRESULT Prepare(LPWAVEHDR pwh)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (pwh->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        pwh->dwFlags |= WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    MMRESULT Unprepare(LPWAVEHDR pwh)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        if (pwh->dwFlags & WHDR_INQUEUE)
            return WAVERR_STILLPLAYING;
        pwh->dwFlags &= ~WHDR_PREPARED;
        return MMSYSERR_NOERROR;
    }

    MMRESULT Add(LPWAVEHDR pwh)
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (!(pwh->dwFlags & WHDR_PREPARED))
                return WAVERR_UNPREPARED;
            if (pwh->dwFlags & WHDR_INQUEUE)
                return WAVERR_STILLPLAYING;
            // Queued and done exclude each other, and a queued header is refused above, so a
            // buffer is never in the queue twice.
            pwh->dwFlags = (pwh->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
            pwh->dwBytesRecorded = 0;
            m_queue.push_back(pwh);
        }
        m_cv.notify_all();
        return MMSYSERR_NOERROR;
    }

    MMRESULT Start()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            if (m_bRecording)
                return MMSYSERR_NOERROR;
            if (!m_pIn->Start())
                return MMSYSERR_ERROR;
            m_bRecording = true;
        }
        m_cv.notify_all();
        return MMSYSERR_NOERROR;
    }

    // Stop (bAll false) or reset (bAll true), carried out by the device's thread; returns once it is done.
    MMRESULT Request(bool bAll)
    {
        if (std::this_thread::get_id() == m_worker.get_id())
            return MMSYSERR_ERROR; // from inside the callback: the thread cannot wait for itself
        std::unique_lock<std::mutex> lock(m_lock);
        // Tickets let one pass serve several callers. With 4 served, a stop takes 5 and a reset 6;
        // the worker then treats both as a reset, sets m_nServed to 6 and both waits end.
        const unsigned long long nTicket = ++m_nRequests;
        if (bAll)
            m_nResetsAsked = nTicket;
        // The worker looks at requests only between reads, so this flag is there to cut a running
        // read short.
        m_bAbortRead = true;
        m_cv.notify_all();
        m_cv.wait(lock, [&] { return m_nServed >= nTicket; });
        return MMSYSERR_NOERROR;
    }

    MMRESULT Close()
    {
        if (std::this_thread::get_id() == m_worker.get_id())
            return MMSYSERR_ERROR;
        {
            std::lock_guard<std::mutex> lock(m_lock);
            // Buffers still queued would not come back once the worker has ended, so the program
            // must reset first.
            if (!m_queue.empty())
                return WAVERR_STILLPLAYING;
        }
        Shut();
        // The worker has been joined, so this callback cannot overlap a WIM_DATA and none follows
        // it.
        Callback(WIM_CLOSE, 0);
        return MMSYSERR_NOERROR;
    }

private:
    // Can run twice, from Close and again from the destructor; the second time the thread is no
    // longer joinable and there is nothing to wait for.
    void Shut()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_bQuit = true;
            m_bAbortRead = true;
        }
        m_cv.notify_all();
        if (m_worker.joinable())
            m_worker.join();
    }

    // Takes the buffers a stop or reset returns, marked done. Called under the lock.
    void ServeRequests(std::vector<LPWAVEHDR>& returned)
    {
        if (m_nServed == m_nRequests)
            return;
        // True when a reset is among the unserved tickets: with 4 served, a last reset of 6
        // counts, while one of 3 is already done.
        const bool bReset = m_nResetsAsked > m_nServed;
        if (bReset)
        {
            returned.assign(m_queue.begin(), m_queue.end());
            m_queue.clear();
        }
        else if (!m_queue.empty() && m_queue.front()->dwBytesRecorded > 0)
        {
            // A stop returns only the buffer that already holds data; untouched ones stay queued
            // for the next start.
            returned.push_back(m_queue.front());
            m_queue.pop_front();
        }
        for (LPWAVEHDR pwh : returned)
            pwh->dwFlags = (pwh->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        if (m_bRecording)
            m_pIn->Stop();
        m_bRecording = false;
        m_bAbortRead = false;
        // Not m_nServed yet: the waiting callers may go on only after the buffers were delivered.
        m_nServedPending = m_nRequests;
    }

    void WorkLoop()
    {
        std::vector<BYTE> scratch(m_nPeriod);
        std::vector<LPWAVEHDR> returned;
        std::unique_lock<std::mutex> lock(m_lock);
        for (;;)
        {
            ServeRequests(returned);
            // The second test matters when a request returned no buffer: its caller must still be
            // released.
            if (!returned.empty() || m_nServedPending > m_nServed)
            {
                Deliver(lock, returned);
                m_nServed = m_nServedPending;
                m_cv.notify_all();
                continue;
            }
            // Tested after the requests, so that a caller already waiting in Request is not left
            // behind.
            if (m_bQuit)
                break;
            if (!m_bRecording || m_queue.empty())
            {
                // No condition is needed here, as each wake-up goes through all the tests again.
                m_cv.wait(lock);
                continue;
            }
            LPWAVEHDR pwh = m_queue.front();
            // Asks for one period at most and never beyond the buffer: with a period of 1000 and a
            // buffer of 2500 bytes, full reads ask for 1000, 1000 and 500.
            const size_t nWant = std::min<size_t>(m_nPeriod, pwh->dwBufferLength - pwh->dwBytesRecorded);
            // The lock is released for the read, so buffers can be added or a stop requested
            // meanwhile. The data goes to scratch and is copied into the buffer under the lock.
            lock.unlock();
            const size_t nGot = m_pIn->Read(scratch.data(), nWant, m_bAbortRead);
            lock.lock();
            // Only this thread takes buffers out of the queue, so pwh is still its head.
            memcpy(pwh->lpData + pwh->dwBytesRecorded, scratch.data(), nGot);
            pwh->dwBytesRecorded += DWORD(nGot);
            if (pwh->dwBytesRecorded >= pwh->dwBufferLength)
            {
                m_queue.pop_front();
                pwh->dwFlags = (pwh->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
                returned.push_back(pwh);
                Deliver(lock, returned);
            }
        }
    }

    // Gives the returned buffers to the procedure, in order, without the lock.
    void Deliver(std::unique_lock<std::mutex>& lock, std::vector<LPWAVEHDR>& returned)
    {
        std::vector<LPWAVEHDR> batch;
        // Emptied before the lock is released, so the loop does not deliver the same buffers
        // again.
        batch.swap(returned);
        // m_lock is not recursive and the procedure may queue a buffer on this device again, so
        // holding the lock here would deadlock.
        lock.unlock();
        for (LPWAVEHDR pwh : batch)
            Callback(WIM_DATA, reinterpret_cast<DWORD_PTR>(pwh));
        lock.lock();
    }

    const HWAVEIN m_hSelf;
    std::unique_ptr<zr::PcmIn> m_pIn;
    const LPWAVEINPROC m_pfnProc;
    const DWORD_PTR m_dwInstance;
    const DWORD m_nPeriod;
    std::mutex m_lock;
    std::condition_variable m_cv;
    std::deque<LPWAVEHDR> m_queue;
    bool m_bRecording = false;
    bool m_bQuit = false;
    // Atomic because the worker uses it for Read without holding the lock.
    std::atomic<bool> m_bAbortRead{false};
    unsigned long long m_nRequests = 0;      // stop and reset requests made
    unsigned long long m_nResetsAsked = 0;   // the ticket of the last reset
    unsigned long long m_nServedPending = 0; // requests taken, their buffers not yet delivered
    unsigned long long m_nServed = 0;        // requests whose buffers were delivered
    std::thread m_worker;
};

std::mutex g_devicesLock;
std::map<uintptr_t, std::shared_ptr<WaveInDevice>> g_devices;
uintptr_t g_nextHandle = 0x57490001; // never reused

// The returned share keeps the device alive for the caller even if another thread closes the
// handle and removes it from the map.
std::shared_ptr<WaveInDevice> Find(HWAVEIN hwi)
{
    std::lock_guard<std::mutex> lock(g_devicesLock);
    auto it = g_devices.find(reinterpret_cast<uintptr_t>(hwi));
    return it == g_devices.end() ? nullptr : it->second;
}

bool HeaderFits(LPWAVEHDR pwh, UINT cbwh)
{
    return pwh != nullptr && cbwh >= sizeof(WAVEHDR) && pwh->lpData != nullptr && pwh->dwBufferLength > 0;
}

} // namespace

UINT waveInGetNumDevs()
{
    const int nTest = zr::TestCardInputCount();
    // A test card's count wins, zero included; only a negative one leads to trying the real input.
    if (nTest >= 0)
        return UINT(nTest);
    return zr::OpenPcmIn() ? 1u : 0u;
}

MMRESULT waveInOpen(LPHWAVEIN phwi, UINT uDeviceID, LPCWAVEFORMATEX pwfx, DWORD_PTR dwCallback,
                    DWORD_PTR dwInstance, DWORD fdwOpen)
{
    if (phwi == nullptr)
        return MMSYSERR_INVALPARAM;
    *phwi = nullptr;
    if (uDeviceID != 0 && uDeviceID != WAVE_MAPPER)
        return MMSYSERR_BADDEVICEID;
    const DWORD nKind = fdwOpen & CALLBACK_TYPEMASK;
    if ((nKind != CALLBACK_FUNCTION && nKind != CALLBACK_NULL) || (nKind == CALLBACK_FUNCTION && !dwCallback))
        return MMSYSERR_INVALFLAG;
    if (!zr::IsPlainPcm(pwfx))
        return WAVERR_BADFORMAT;
    std::unique_ptr<zr::PcmIn> pIn = zr::OpenPcmIn();
    if (!pIn)
        return MMSYSERR_NODRIVER;
    if (!pIn->Configure(*pwfx))
        return WAVERR_BADFORMAT;
    LPWAVEINPROC pfnProc = nKind == CALLBACK_FUNCTION ? reinterpret_cast<LPWAVEINPROC>(dwCallback) : nullptr;
    std::shared_ptr<WaveInDevice> pDevice;
    {
        std::lock_guard<std::mutex> lock(g_devicesLock);
        const uintptr_t handle = g_nextHandle++;
        *phwi = reinterpret_cast<HWAVEIN>(handle);
        pDevice = std::make_shared<WaveInDevice>(*phwi, std::move(pIn), *pwfx, pfnProc, dwInstance);
        g_devices[handle] = pDevice;
    }
    // The device is registered first and g_devicesLock is released, so the procedure can already
    // use the handle in waveIn calls. WIM_OPEN runs on the opening thread, not on the worker.
    pDevice->Callback(WIM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveInDevice> pDevice = Find(hwi);
    if (!pDevice)
        return MMSYSERR_INVALHANDLE;
    return HeaderFits(pwh, cbwh) ? pDevice->Prepare(pwh) : MMSYSERR_INVALPARAM;
}

MMRESULT waveInUnprepareHeader(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveInDevice> pDevice = Find(hwi);
    if (!pDevice)
        return MMSYSERR_INVALHANDLE;
    return HeaderFits(pwh, cbwh) ? pDevice->Unprepare(pwh) : MMSYSERR_INVALPARAM;
}

MMRESULT waveInAddBuffer(HWAVEIN hwi, LPWAVEHDR pwh, UINT cbwh)
{
    std::shared_ptr<WaveInDevice> pDevice = Find(hwi);
    if (!pDevice)
        return MMSYSERR_INVALHANDLE;
    return HeaderFits(pwh, cbwh) ? pDevice->Add(pwh) : MMSYSERR_INVALPARAM;
}

MMRESULT waveInStart(HWAVEIN hwi)
{
    std::shared_ptr<WaveInDevice> pDevice = Find(hwi);
    return pDevice ? pDevice->Start() : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInStop(HWAVEIN hwi)
{
    std::shared_ptr<WaveInDevice> pDevice = Find(hwi);
    return pDevice ? pDevice->Request(false) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInReset(HWAVEIN hwi)
{
    std::shared_ptr<WaveInDevice> pDevice = Find(hwi);
    return pDevice ? pDevice->Request(true) : MMSYSERR_INVALHANDLE;
}

MMRESULT waveInClose(HWAVEIN hwi)
{
    std::shared_ptr<WaveInDevice> pDevice = Find(hwi);
    if (!pDevice)
        return MMSYSERR_INVALHANDLE;
    // The handle stays in the map until Close succeeds, so it can still be found during WIM_CLOSE,
    // and a refused close can be tried again after a reset.
    const MMRESULT mmr = pDevice->Close();
    if (mmr == MMSYSERR_NOERROR)
    {
        std::lock_guard<std::mutex> lock(g_devicesLock);
        g_devices.erase(reinterpret_cast<uintptr_t>(hwi));
    }
    return mmr;
}
