// The PCM devices behind DirectSound and waveIn: ALSA's "default" playback and capture devices, opened
// non-blocking so that a stop request is never held up by the device, or the test's sound card in memory.
#include "sounddev.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>

namespace
{

using SteadyClock = std::chrono::steady_clock;

// ALSA prints its own complaints on stderr when there is no card; they are not ours to show.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The error handler is one setting for the whole process, so it is installed once, however many
// devices are opened and from whichever thread.
void QuietAlsa()
{
    static std::once_flag s_quiet;
    std::call_once(s_quiet, [] { snd_lib_error_set_handler(&QuietAlsaError); });
}

// Eight-bit wave data is unsigned and sixteen-bit is signed little-endian. Any width other than 8
// is taken as 16, so the format should have passed a check like IsPlainPcm first.
snd_pcm_format_t AlsaFormat(const WAVEFORMATEX& format)
{
    return format.wBitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
}

// How long a wait for the device lasts before a stop request is looked at again.
constexpr int kDeviceWaitMs = 20;

class AlsaOut : public zr::PcmOut
{
public:
    explicit AlsaOut(snd_pcm_t* pPcm) : m_pPcm(pPcm) {}
    ~AlsaOut() override { snd_pcm_close(m_pPcm); }

    bool Configure(const WAVEFORMATEX& format) override
    {
        // Until this is set, Write refuses all data, since it divides by the frame size.
        m_nFrameBytes = format.nBlockAlign;
        // 60 ms in the device: short enough that the buffer's cursor is near what is heard.
        return snd_pcm_set_params(m_pPcm, AlsaFormat(format), SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels,
                                  format.nSamplesPerSec, 1, 60000) >= 0;
    }

    // Hands over the whole block, in as many pieces as the device takes. False means an abort or
    // an error that could not be recovered, and part of the block may already be queued by then.
    // Only whole frames count: of 10 bytes with 4-byte frames, 2 frames are written and the last 2
    // bytes are left out.
    bool Write(const BYTE* pData, size_t nBytes, const std::atomic<bool>& bAbort) override
    {
        if (m_nFrameBytes == 0)
            return false;
        snd_pcm_uframes_t nFrames = nBytes / m_nFrameBytes;
        while (nFrames > 0)
        {
            if (bAbort)
                return false;
            snd_pcm_sframes_t r = snd_pcm_writei(m_pPcm, pData, nFrames);
            // The device was opened non-blocking, so a full buffer shows up as -EAGAIN. The wait
            // is bounded so that bAbort is read again at least every kDeviceWaitMs.
            if (r == -EAGAIN)
            {
                snd_pcm_wait(m_pPcm, kDeviceWaitMs);
                continue;
            }
            if (r < 0)
            {
                // An underrun (the buffer was stopped for a while) or a suspend: start the stream afresh.
                if (snd_pcm_recover(m_pPcm, int(r), 1) < 0)
                    return false;
                continue;
            }
            // The device may take fewer frames than offered; the next pass goes on from the first
            // one not taken.
            pData += size_t(r) * m_nFrameBytes;
            nFrames -= snd_pcm_uframes_t(r);
        }
        return true;
    }

    // Dropping discards what is queued and leaves the stream stopped. Without the prepare after
    // it, the next Write would find a stream that accepts no data.
    void Drop() override
    {
        snd_pcm_drop(m_pPcm);
        snd_pcm_prepare(m_pPcm);
    }

private:
    snd_pcm_t* m_pPcm;
    size_t m_nFrameBytes = 0;
};

class AlsaIn : public zr::PcmIn
{
public:
    explicit AlsaIn(snd_pcm_t* pPcm) : m_pPcm(pPcm) {}
    ~AlsaIn() override { snd_pcm_close(m_pPcm); }

    bool Configure(const WAVEFORMATEX& format) override
    {
        m_nFrameBytes = format.nBlockAlign;
        // The 1 lets ALSA resample when the card lacks the asked rate; the last figure is the
        // latency in microseconds, here 100 ms.
        return snd_pcm_set_params(m_pPcm, AlsaFormat(format), SND_PCM_ACCESS_RW_INTERLEAVED, format.nChannels,
                                  format.nSamplesPerSec, 1, 100000) >= 0;
    }

    // Prepare comes first because Stop leaves the stream in a state from which it cannot be
    // started directly.
    bool Start() override { return snd_pcm_prepare(m_pPcm) >= 0 && snd_pcm_start(m_pPcm) >= 0; }

    void Stop() override { snd_pcm_drop(m_pPcm); }

    // Returns as soon as any frames have arrived, so the result may be less than nBytes, but it is
    // a whole number of frames. Zero means an abort, a failed recovery, no format yet, or room for
    // less than one frame.
    size_t Read(BYTE* pData, size_t nBytes, const std::atomic<bool>& bAbort) override
    {
        if (m_nFrameBytes == 0)
            return 0;
        const snd_pcm_uframes_t nFrames = nBytes / m_nFrameBytes;
        while (nFrames > 0 && !bAbort)
        {
            snd_pcm_sframes_t r = snd_pcm_readi(m_pPcm, pData, nFrames);
            if (r == -EAGAIN)
            {
                snd_pcm_wait(m_pPcm, kDeviceWaitMs);
                continue;
            }
            if (r < 0)
            {
                // An overrun (nobody read for a while): what was lost is lost; capture goes on.
                if (snd_pcm_recover(m_pPcm, int(r), 1) < 0 || snd_pcm_start(m_pPcm) < 0)
                    return 0;
                continue;
            }
            if (r > 0)
                return size_t(r) * m_nFrameBytes;
        }
        return 0;
    }

private:
    snd_pcm_t* m_pPcm;
    size_t m_nFrameBytes = 0;
};

} // namespace

// ---- the test card ----------------------------------------------------------------------------------------

struct zr::TestSoundCard::State
{
    // Guards all the fields below, and also the queue level inside TestOut. The one condition
    // variable serves both directions, so waiters must test their own condition again after
    // waking.
    std::mutex m;
    std::condition_variable cv;

    // Looked at when a device is opened or counted; a device already open keeps working after this
    // turns false.
    bool bOutPresent = true;
    Pace outPace = Pace::Clock;
    int nOutPercent = 100;
    // Bytes that may still be written at the Manual pace; the Clock pace neither checks nor spends
    // them.
    size_t nOutCredit = 0;
    // Collects from all outputs opened on this card, in the order their writes were accepted,
    // until ClearPlayed.
    std::vector<BYTE> played;
    // Devices open now; the field below counts openings and never goes down.
    int nOpenOutputs = 0;
    int nOutputsOpened = 0;

    bool bInPresent = true;
    Pace inPace = Pace::Clock;
    int nInPercent = 100;
    // Counted in frames, unlike the output's credit, which is in bytes.
    size_t nInFed = 0;
    // Maps a frame number to a 16-bit sample; when empty, the input is silent. It runs with the
    // lock held, so it must not call back into the card, or it would deadlock.
    std::function<short(unsigned long long)> signal;
    int nOpenInputs = 0;
    int nInputsOpened = 0;
};

namespace
{

// Guards only the pointer to the installed card, not the card's contents. It is never held
// together with a card's own lock, so the two cannot deadlock.
std::mutex g_cardLock;
std::shared_ptr<zr::TestSoundCard::State> g_card;

// Hands out a copy of the pointer, so the state outlives a card that is removed or destroyed while
// the caller uses it.
std::shared_ptr<zr::TestSoundCard::State> CurrentCard()
{
    std::lock_guard<std::mutex> lock(g_cardLock);
    return g_card;
}

// Bytes per second of a format at a pace in percent (at least 1).
double PacedRate(const WAVEFORMATEX& format, int nPercent)
{
    // For example, 176400 bytes per second at 50 percent gives 88200. The lower bound keeps Write
    // from dividing by zero.
    return std::max(1.0, double(format.nAvgBytesPerSec) * std::max(1, nPercent) / 100.0);
}

// The test card's output: a device queue of two periods that empties at the paced rate, or takes only what
// the test granted; everything it takes is kept.
class TestOut : public zr::PcmOut
{
public:
    explicit TestOut(std::shared_ptr<zr::TestSoundCard::State> pCard) : m_pCard(std::move(pCard)) {}
    ~TestOut() override
    {
        std::lock_guard<std::mutex> lock(m_pCard->m);
        --m_pCard->nOpenOutputs;
        m_pCard->cv.notify_all();
    }

    bool Configure(const WAVEFORMATEX& format) override
    {
        m_format = format;
        // At 44100 Hz, 16-bit stereo, a period is 3528 bytes and the queue 7056, or 40 ms of
        // sound.
        m_nCapacity = 2 * zr::SoundPeriodBytes(format);
        m_tLast = SteadyClock::now();
        return true;
    }

    // Takes the block whole or not at all: after an abort, nothing of it is in the played data and
    // no credit is spent.
    bool Write(const BYTE* pData, size_t nBytes, const std::atomic<bool>& bAbort) override
    {
        State& card = *m_pCard;
        std::unique_lock<std::mutex> lock(card.m);
        for (;;)
        {
            if (bAbort)
                return false;
            // The pace is read anew on each pass, so a test can switch it while a writer is
            // waiting.
            if (card.outPace == zr::TestSoundCard::Pace::Manual)
            {
                // Credit is spent by whole blocks. With 3000 bytes granted, a 3528-byte block
                // waits and the 3000 stay available.
                if (card.nOutCredit >= nBytes)
                {
                    card.nOutCredit -= nBytes;
                    break;
                }
                // Setting bAbort does not signal the condition variable, so the wait is kept short
                // to notice it.
                card.cv.wait_for(lock, std::chrono::milliseconds(5));
                continue;
            }
            const double rate = PacedRate(m_format, card.nOutPercent);
            Drain(rate);
            // An empty queue accepts a block of any size; otherwise one larger than the capacity
            // would wait forever.
            if (m_level == 0 || m_level + double(nBytes) <= double(m_nCapacity))
            {
                m_level += double(nBytes);
                break;
            }
            // The time until enough has drained: a full 7056-byte queue and a 3528-byte block at
            // 176400 bytes per second give 20 ms, cut to 5 ms so an abort is seen.
            const double wait = (m_level + double(nBytes) - double(m_nCapacity)) / rate;
            card.cv.wait_for(lock, std::chrono::duration<double>(std::min(wait, 0.005)));
        }
        // Recorded on acceptance, not when the queue drains, so a later Drop does not take it
        // back.
        card.played.insert(card.played.end(), pData, pData + nBytes);
        card.cv.notify_all();
        return true;
    }

    void Drop() override
    {
        std::lock_guard<std::mutex> lock(m_pCard->m);
        m_level = 0;
        m_tLast = SteadyClock::now();
    }

private:
    using State = zr::TestSoundCard::State;

    // Empties the queue by the time passed since the last look. Called under the card's lock.
    void Drain(double rate)
    {
        const SteadyClock::time_point now = SteadyClock::now();
        // Stopping at zero means idle time earns no extra room for later writes.
        m_level = std::max(0.0, m_level - std::chrono::duration<double>(now - m_tLast).count() * rate);
        m_tLast = now;
    }

    std::shared_ptr<State> m_pCard;
    WAVEFORMATEX m_format{};
    size_t m_nCapacity = 0;
    double m_level = 0;
    SteadyClock::time_point m_tLast;
};

// The test card's input: the signal, sample by sample from 0, at the paced rate or as far as it was fed.
class TestIn : public zr::PcmIn
{
public:
    explicit TestIn(std::shared_ptr<zr::TestSoundCard::State> pCard) : m_pCard(std::move(pCard)) {}
    ~TestIn() override
    {
        std::lock_guard<std::mutex> lock(m_pCard->m);
        --m_pCard->nOpenInputs;
        m_pCard->cv.notify_all();
    }

    bool Configure(const WAVEFORMATEX& format) override
    {
        m_format = format;
        return true;
    }

    // Restarts both the clock and the signal's frame number; frames fed but not yet read are kept.
    bool Start() override
    {
        std::lock_guard<std::mutex> lock(m_pCard->m);
        m_tStart = SteadyClock::now();
        m_nGiven = 0;
        return true;
    }

    void Stop() override {}

    // Waits until at least one frame is ready, then gives what is ready up to the size asked. Zero
    // means an abort or room for less than one frame.
    size_t Read(BYTE* pData, size_t nBytes, const std::atomic<bool>& bAbort) override
    {
        State& card = *m_pCard;
        const size_t nFrameBytes = m_format.nBlockAlign;
        size_t nFrames = nFrameBytes ? nBytes / nFrameBytes : 0;
        std::unique_lock<std::mutex> lock(card.m);
        while (nFrames > 0)
        {
            if (bAbort)
                return 0;
            size_t nReady = Ready(card);
            if (nReady > 0)
            {
                nFrames = std::min(nFrames, nReady);
                break;
            }
            card.cv.wait_for(lock, std::chrono::milliseconds(5));
        }
        // The lock has been held since Ready was asked, so nFrames cannot exceed nInFed and the
        // subtraction does not wrap.
        if (card.inPace == zr::TestSoundCard::Pace::Manual)
            card.nInFed -= nFrames;
        for (size_t f = 0; f < nFrames; ++f, ++m_nGiven)
        {
            // One sample per frame, repeated on each channel.
            const short sample = card.signal ? card.signal(m_nGiven) : 0;
            for (WORD c = 0; c < m_format.nChannels; ++c)
            {
                // Eight-bit samples keep the high byte, shifted to unsigned: -32768 becomes 0, 0
                // becomes 128 and 32767 becomes 255. Sixteen-bit ones go out low byte first.
                if (m_format.wBitsPerSample == 8)
                {
                    *pData++ = BYTE((sample >> 8) + 128);
                }
                else
                {
                    *pData++ = BYTE(sample & 0xFF);
                    *pData++ = BYTE((sample >> 8) & 0xFF);
                }
            }
        }
        return nFrames * nFrameBytes;
    }

private:
    using State = zr::TestSoundCard::State;

    // Frames the input may give now. Called under the card's lock.
    size_t Ready(const State& card) const
    {
        if (card.inPace == zr::TestSoundCard::Pace::Manual)
            return card.nInFed;
        const double seconds = std::chrono::duration<double>(SteadyClock::now() - m_tStart).count();
        // Counted from the start rather than from the last read, so dropped fractions are not
        // lost. At 8000 Hz, half a second makes 4000 frames due; with 3900 given, 100 are ready. A
        // new percentage applies to the whole time since Start, so lowering it can hold the input
        // back for a while.
        const double due = seconds * m_format.nSamplesPerSec * std::max(1, card.nInPercent) / 100.0;
        return due > double(m_nGiven) ? size_t(due - double(m_nGiven)) : 0;
    }

    std::shared_ptr<State> m_pCard;
    WAVEFORMATEX m_format{};
    SteadyClock::time_point m_tStart = SteadyClock::now();
    unsigned long long m_nGiven = 0;
};

} // namespace

namespace zr
{

TestSoundCard::TestSoundCard() : m_state(std::make_shared<State>()) {}

// Uninstalls the card only if it is still the current one, so a card installed later stays.
// Devices still open share the state and remain usable.
TestSoundCard::~TestSoundCard()
{
    std::lock_guard<std::mutex> lock(g_cardLock);
    if (g_card == m_state)
        g_card.reset();
}

void TestSoundCard::SetOutputPresent(bool bPresent)
{
    std::lock_guard<std::mutex> lock(m_state->m);
    m_state->bOutPresent = bPresent;
}

void TestSoundCard::SetOutputPace(Pace pace, int nPercent)
{
    std::lock_guard<std::mutex> lock(m_state->m);
    m_state->outPace = pace;
    m_state->nOutPercent = nPercent;
    m_state->cv.notify_all();
}

void TestSoundCard::GrantOutput(size_t nBytes)
{
    std::lock_guard<std::mutex> lock(m_state->m);
    m_state->nOutCredit += nBytes;
    m_state->cv.notify_all();
}

std::vector<BYTE> TestSoundCard::Played() const
{
    std::lock_guard<std::mutex> lock(m_state->m);
    return m_state->played;
}

size_t TestSoundCard::PlayedBytes() const
{
    std::lock_guard<std::mutex> lock(m_state->m);
    return m_state->played.size();
}

void TestSoundCard::ClearPlayed()
{
    std::lock_guard<std::mutex> lock(m_state->m);
    m_state->played.clear();
}

// True once the bytes kept since the last ClearPlayed reach nBytes, at once if they already do;
// false if the timeout passes first.
bool TestSoundCard::WaitPlayed(size_t nBytes, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_state->m);
    return m_state->cv.wait_for(lock, timeout, [&] { return m_state->played.size() >= nBytes; });
}

int TestSoundCard::OpenOutputs() const
{
    std::lock_guard<std::mutex> lock(m_state->m);
    return m_state->nOpenOutputs;
}

int TestSoundCard::OutputsOpened() const
{
    std::lock_guard<std::mutex> lock(m_state->m);
    return m_state->nOutputsOpened;
}

void TestSoundCard::SetInputPresent(bool bPresent)
{
    std::lock_guard<std::mutex> lock(m_state->m);
    m_state->bInPresent = bPresent;
}

void TestSoundCard::SetInputPace(Pace pace, int nPercent)
{
    std::lock_guard<std::mutex> lock(m_state->m);
    m_state->inPace = pace;
    m_state->nInPercent = nPercent;
    m_state->cv.notify_all();
}

void TestSoundCard::SetInputSignal(std::function<short(unsigned long long)> signal)
{
    std::lock_guard<std::mutex> lock(m_state->m);
    m_state->signal = std::move(signal);
}

void TestSoundCard::FeedInput(size_t nFrames)
{
    std::lock_guard<std::mutex> lock(m_state->m);
    m_state->nInFed += nFrames;
    m_state->cv.notify_all();
}

// Frames fed and not yet read; only reads at the Manual pace lower it.
size_t TestSoundCard::InputLeft() const
{
    std::lock_guard<std::mutex> lock(m_state->m);
    return m_state->nInFed;
}

int TestSoundCard::OpenInputs() const
{
    std::lock_guard<std::mutex> lock(m_state->m);
    return m_state->nOpenInputs;
}

int TestSoundCard::InputsOpened() const
{
    std::lock_guard<std::mutex> lock(m_state->m);
    return m_state->nInputsOpened;
}

// Affects later openings and counts only; devices already open stay with their card. Null sends
// later openings to ALSA.
void SetTestSoundCard(TestSoundCard* pCard)
{
    std::lock_guard<std::mutex> lock(g_cardLock);
    g_card = pCard ? pCard->m_state : nullptr;
}

// Returns -1 when no test card is installed, which differs from 0, an installed card without an
// output.
int TestCardOutputCount()
{
    std::shared_ptr<TestSoundCard::State> pCard = CurrentCard();
    if (!pCard)
        return -1;
    std::lock_guard<std::mutex> lock(pCard->m);
    return pCard->bOutPresent ? 1 : 0;
}

int TestCardInputCount()
{
    std::shared_ptr<TestSoundCard::State> pCard = CurrentCard();
    if (!pCard)
        return -1;
    std::lock_guard<std::mutex> lock(pCard->m);
    return pCard->bInPresent ? 1 : 0;
}

// An installed test card takes precedence, and if its output is absent there is no fallback to
// ALSA. The device comes back without a format, so Configure must precede Write.
std::unique_ptr<PcmOut> OpenPcmOut()
{
    if (std::shared_ptr<TestSoundCard::State> pCard = CurrentCard())
    {
        std::lock_guard<std::mutex> lock(pCard->m);
        if (!pCard->bOutPresent)
            return nullptr;
        // Counted here and taken back in the TestOut destructor, so each TestOut must be created
        // through this function.
        ++pCard->nOpenOutputs;
        ++pCard->nOutputsOpened;
        return std::make_unique<TestOut>(pCard);
    }
    QuietAlsa();
    snd_pcm_t* pPcm = nullptr;
    if (snd_pcm_open(&pPcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    return std::make_unique<AlsaOut>(pPcm);
}

std::unique_ptr<PcmIn> OpenPcmIn()
{
    if (std::shared_ptr<TestSoundCard::State> pCard = CurrentCard())
    {
        std::lock_guard<std::mutex> lock(pCard->m);
        if (!pCard->bInPresent)
            return nullptr;
        ++pCard->nOpenInputs;
        ++pCard->nInputsOpened;
        return std::make_unique<TestIn>(pCard);
    }
    QuietAlsa();
    snd_pcm_t* pPcm = nullptr;
    if (snd_pcm_open(&pPcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0)
        return nullptr;
    return std::make_unique<AlsaIn>(pPcm);
}

// A fiftieth of a second, rounded down to whole frames but at least one frame. For 11025 Hz,
// 16-bit stereo: 44100 / 50 is 882, which becomes 880 with 4-byte frames. An alignment of zero
// counts as 1 to avoid dividing by zero.
DWORD SoundPeriodBytes(const WAVEFORMATEX& format)
{
    const DWORD nAlign = std::max<DWORD>(1, format.nBlockAlign);
    return std::max(nAlign, format.nAvgBytesPerSec / 50 / nAlign * nAlign);
}

bool IsPlainPcm(const WAVEFORMATEX* pFormat)
{
    if (pFormat == nullptr || pFormat->wFormatTag != WAVE_FORMAT_PCM)
        return false;
    const WAVEFORMATEX& f = *pFormat;
    if ((f.nChannels != 1 && f.nChannels != 2) || (f.wBitsPerSample != 8 && f.wBitsPerSample != 16))
        return false;
    if (f.nSamplesPerSec < 1000 || f.nSamplesPerSec > 192000)
        return false;
    // The derived fields must agree with the basic ones, since buffer sizes and pacing are
    // computed from them: 2 channels of 16 bits need an alignment of 4, and at 44100 Hz 176400
    // bytes per second.
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
           f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

} // namespace zr
