// Sound out and sound in over the test sound card: the streaming buffer's cursor, notifications, stop at the
// end, stop and resume, locks that wrap; capture buffers filled in order and returned by stop, reset and
// close; and the no-device paths.
#include "afxsound.h"
#include "afxsync.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
using namespace std::chrono_literals;

// Runs the playback and capture calls against a test sound card instead of real hardware. With
// manual pace the card moves only the bytes or frames a test grants, so cursors, notifications and
// returned buffers can be checked at exact places. Playback tests grant output, wait on event
// handles and then compare what the card played with the buffer's content. Capture tests feed a
// computed signal and follow the headers that come back through a callback on another thread. Both
// fixtures install the card before opening anything, and check in TearDown that nothing stays open
// before they remove it.
bool Signalled(HANDLE h, DWORD ms = 0)
{
    return WaitForSingleObject(h, ms) == WAIT_OBJECT_0;
}

// ---------------------------------------------------------------------------------------------------------
// Playback

constexpr DWORD kBlock = 640; // 20 ms
constexpr DWORD kBlocks = 4;
// 4 * 640 = 2560 bytes, so valid offsets run from 0 to 2559.
constexpr DWORD kSize = kBlock * kBlocks;

class SoundBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The card takes only what GrantOutput allows, which lets a test hold the cursor at a
        // chosen byte.
        m_card.SetOutputPace(zr::TestSoundCard::Pace::Manual);
        zr::SetTestSoundCard(&m_card);
        m_format = zrtest::Pcm8kMono();
        ASSERT_EQ(DirectSoundCreate(nullptr, &m_pDS, nullptr), DS_OK);
        ASSERT_EQ(m_pDS->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS;
        desc.dwBufferBytes = kSize;
        desc.lpwfxFormat = &m_format;
        ASSERT_EQ(m_pDS->CreateSoundBuffer(&desc, &m_pBuffer, nullptr), DS_OK);
        ASSERT_EQ(m_pBuffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<LPVOID*>(&m_pNotify)),
                  DS_OK);
        // One entry for each block, and one more for the stop notification.
        DSBPOSITIONNOTIFY notes[kBlocks + 1];
        for (DWORD i = 0; i < kBlocks; ++i)
        {
            // Auto-reset: a successful wait consumes the signal, so a later check of the same
            // event sees only a new notification.
            m_hBlock[i] = CreateEvent(nullptr, FALSE, FALSE, nullptr);
            // The position is the last byte of the block: 639, 1279, 1919 and 2559. Granting one
            // whole block of 640 bytes therefore passes exactly one of them.
            notes[i] = {(i + 1) * kBlock - 1, m_hBlock[i]};
        }
        m_hStop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        notes[kBlocks] = {DSBPN_OFFSETSTOP, m_hStop};
        ASSERT_EQ(m_pNotify->SetNotificationPositions(kBlocks + 1, notes), DS_OK);
        // Each byte of the buffer holds its own offset's low bits, so what was played shows where it came
        // from.
        for (DWORD i = 0; i < kSize; ++i)
            m_content.push_back(BYTE(i * 7 + 1));
        Fill(0, m_content.data(), kSize);
    }

    // Also runs when an ASSERT ends SetUp early, hence the null checks on the interfaces. The
    // buffer goes before the event handles it was told to signal, and the card is uninstalled last
    // because the check of open outputs and the releases still concern it.
    void TearDown() override
    {
        if (m_pNotify)
            m_pNotify->Release();
        if (m_pBuffer)
            m_pBuffer->Release();
        if (m_pDS)
            m_pDS->Release();
        EXPECT_EQ(m_card.OpenOutputs(), 0);
        for (HANDLE h : m_hBlock)
            CloseHandle(h);
        CloseHandle(m_hStop);
        zr::SetTestSoundCard(nullptr);
    }

    // Copies data into the buffer at an offset, wrapping past its end where needed. An ASSERT that
    // fails here leaves only this helper; the calling test goes on with the failure recorded.
    void Fill(DWORD nOffset, const BYTE* pData, DWORD nBytes)
    {
        LPVOID p1 = nullptr, p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        // A range that crosses the end comes back as two parts: the first runs to the end of the
        // buffer, the second starts at offset 0.
        ASSERT_EQ(m_pBuffer->Lock(nOffset, nBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        memcpy(p1, pData, n1);
        // Without a wrap there is no second part, and p2 must not be copied to.
        if (n2 > 0)
            memcpy(p2, pData + n1, n2);
        // Unlock takes the same two pointers and sizes that Lock gave.
        ASSERT_EQ(m_pBuffer->Unlock(p1, n1, p2, n2), DS_OK);
    }

    DWORD PlayCursor()
    {
        DWORD play = 0, write = 0;
        m_pBuffer->GetCurrentPosition(&play, &write);
        return play;
    }

    bool Playing()
    {
        DWORD status = 0;
        m_pBuffer->GetStatus(&status);
        return (status & DSBSTATUS_PLAYING) != 0;
    }

    // The range is half open and does not wrap; for a wrapped stretch the caller joins two ranges.
    // nTo may be kSize but not more.
    std::vector<BYTE> ContentFrom(DWORD nFrom, DWORD nTo) const
    {
        return std::vector<BYTE>(m_content.begin() + nFrom, m_content.begin() + nTo);
    }

    zr::TestSoundCard m_card;
    WAVEFORMATEX m_format{};
    IDirectSound* m_pDS = nullptr;
    IDirectSoundBuffer* m_pBuffer = nullptr;
    IDirectSoundNotify* m_pNotify = nullptr;
    HANDLE m_hBlock[kBlocks] = {};
    HANDLE m_hStop = nullptr;
    std::vector<BYTE> m_content;
};

TEST_F(SoundBufferTest, EachNotificationFiresAsTheCursorPassesItsByteAndTheEndStopsTheBuffer)
{
    ASSERT_EQ(m_pBuffer->Play(0, 0, 0), DS_OK);
    for (DWORD i = 0; i < kBlocks; ++i)
    {
        // Each grant brings the total to (i + 1) * 640 bytes, just past the byte that this block's
        // event watches.
        m_card.GrantOutput(kBlock);
        ASSERT_TRUE(Signalled(m_hBlock[i], 5000)) << "block " << i;
        // Nothing further is passed yet: the device took exactly what was granted.
        for (DWORD j = i + 1; j < kBlocks; ++j)
            EXPECT_FALSE(Signalled(m_hBlock[j])) << "block " << j;
        // The last block is left out because the buffer stops after it: the stop event fires and
        // the cursor returns to 0 instead of reading 2560.
        if (i + 1 < kBlocks)
        {
            EXPECT_FALSE(Signalled(m_hStop));
            DWORD play = 0, write = 0;
            m_pBuffer->GetCurrentPosition(&play, &write);
            EXPECT_EQ(play, (i + 1) * kBlock);
            // Plain comparison is enough here: the largest play position checked is 1920, and 320
            // bytes more give 2240, still short of the wrap at 2560.
            EXPECT_GE(write, play);
            EXPECT_LE(write - play, kBlock / 2); // the stretch with the device: 20 ms at most
        }
    }
    // Without looping, the buffer stops after its last byte and its cursor reads 0.
    ASSERT_TRUE(Signalled(m_hStop, 5000));
    EXPECT_FALSE(Playing());
    EXPECT_EQ(PlayCursor(), 0u);
    // Compared only after the stop event, when the whole content has gone to the card.
    EXPECT_EQ(m_card.Played(), m_content);
}

TEST_F(SoundBufferTest, PlayStartsAtTheSetPositionAndLoopingWraps)
{
    // Starts at byte 1920. The 1280 bytes granted below are then 1920 to 2559, followed by 0 to
    // 639 after the wrap.
    ASSERT_EQ(m_pBuffer->SetCurrentPosition(3 * kBlock), DS_OK);
    ASSERT_EQ(m_pBuffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    m_card.GrantOutput(2 * kBlock);
    ASSERT_TRUE(m_card.WaitPlayed(2 * kBlock, 5s));
    // Byte 639 is passed only after the wrap, so this event shows that the buffer's own
    // notifications follow the cursor round, beyond the card having received the bytes.
    ASSERT_TRUE(Signalled(m_hBlock[0], 5000));
    EXPECT_TRUE(Playing()); // looping: the end is passed without a stop
    EXPECT_FALSE(Signalled(m_hStop));
    std::vector<BYTE> expected = ContentFrom(3 * kBlock, kSize);
    std::vector<BYTE> wrapped = ContentFrom(0, kBlock);
    expected.insert(expected.end(), wrapped.begin(), wrapped.end());
    EXPECT_EQ(m_card.Played(), expected);
    // The stop event, still unsignalled after the wrap, fires on an explicit stop.
    ASSERT_EQ(m_pBuffer->Stop(), DS_OK);
    EXPECT_TRUE(Signalled(m_hStop, 5000));
}

TEST_F(SoundBufferTest, StopKeepsTheCursorAndPlayGoesOnFromThere)
{
    ASSERT_EQ(m_pBuffer->Play(0, 0, 0), DS_OK);
    m_card.GrantOutput(kBlock);
    ASSERT_TRUE(Signalled(m_hBlock[0], 5000));
    // The feeder now waits for the device with the next stretch; Stop cuts that stretch off.
    ASSERT_EQ(m_pBuffer->Stop(), DS_OK);
    EXPECT_TRUE(Signalled(m_hStop, 5000));
    EXPECT_FALSE(Playing());
    // The cursor counts only what the device took: the stretch that was cut off must be played
    // again, or the resumed sound would have a gap.
    EXPECT_EQ(PlayCursor(), kBlock);
    ASSERT_EQ(m_pBuffer->Stop(), DS_OK); // stopping a stopped buffer notifies nothing
    // The wait above consumed the first signal, and the 20 ms leave time for an unwanted second
    // one to arrive.
    EXPECT_FALSE(Signalled(m_hStop, 20));

    ASSERT_EQ(m_pBuffer->Play(0, 0, 0), DS_OK);
    // 2560 - 640 = 1920 bytes remain. Together with the first block they must give the content
    // exactly once.
    m_card.GrantOutput(kSize - kBlock);
    ASSERT_TRUE(Signalled(m_hStop, 5000));
    EXPECT_EQ(m_card.Played(), m_content); // nothing twice, nothing missing
}

TEST_F(SoundBufferTest, LockWrapsPastTheEndAndNotificationsCannotChangeWhilePlaying)
{
    std::vector<BYTE> patch(kBlock, 0xA5);
    // Starts at 2560 - 320 = 2240: 320 bytes fill 2240 to 2559, and the other 320 go to 0 to 319.
    Fill(kSize - kBlock / 2, patch.data(), kBlock); // half at the end, half at the start
    std::vector<BYTE> expected = m_content;
    memset(expected.data() + kSize - kBlock / 2, 0xA5, kBlock / 2);
    memset(expected.data(), 0xA5, kBlock / 2);

    LPVOID p1 = nullptr, p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(m_pBuffer->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    // The size passed in is 0, so the full 2560 bytes come from the flag alone, and from offset 0
    // there is no second part.
    EXPECT_EQ(n1, kSize);
    EXPECT_EQ(n2, 0u);
    EXPECT_EQ(std::vector<BYTE>(static_cast<BYTE*>(p1), static_cast<BYTE*>(p1) + n1), expected);
    LPVOID q1 = nullptr;
    DWORD m1 = 0;
    EXPECT_EQ(m_pBuffer->Lock(0, 4, &q1, &m1, nullptr, nullptr, 0), DSERR_INVALIDCALL); // one lock at a time
    ASSERT_EQ(m_pBuffer->Unlock(p1, n1, p2, n2), DS_OK);

    ASSERT_EQ(m_pBuffer->Play(0, 0, 0), DS_OK);
    // Would move the stop event to byte 0. Because the call is refused during playback, the
    // positions from SetUp stay in force and m_hStop still reports the end below.
    DSBPOSITIONNOTIFY note{0, m_hStop};
    EXPECT_EQ(m_pNotify->SetNotificationPositions(1, &note), DSERR_INVALIDCALL);
    m_card.GrantOutput(kSize);
    ASSERT_TRUE(Signalled(m_hStop, 5000));
    EXPECT_EQ(m_card.Played(), expected);
}

TEST(SoundOutput, WithoutADeviceNothingIsCreated)
{
    zr::TestSoundCard card;
    card.SetOutputPresent(false);
    zr::SetTestSoundCard(&card);
    // Starts as a non-null dummy, so the check below proves that the failed call wrote null to the
    // output.
    IDirectSound* pDS = reinterpret_cast<IDirectSound*>(1);
    EXPECT_EQ(DirectSoundCreate(nullptr, &pDS, nullptr), DSERR_NODRIVER);
    EXPECT_EQ(pDS, nullptr);
    EXPECT_EQ(waveOutGetNumDevs(), 0u);
    // The count follows the card's present state: adding the output changes the answer from 0 to 1
    // without any new setup.
    card.SetOutputPresent(true);
    EXPECT_EQ(waveOutGetNumDevs(), 1u);
    zr::SetTestSoundCard(nullptr);
}

TEST(SoundOutput, RealTimePaceTakesTheFormatsByteRate)
{
    zr::TestSoundCard card;
    // No manual pace is set here, so the card takes data at its own timed rate and no bytes have
    // to be granted.
    zr::SetTestSoundCard(&card);
    WAVEFORMATEX format = zrtest::Pcm8kMono();
    IDirectSound* pDS = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &pDS, nullptr), DS_OK);
    ASSERT_EQ(pDS->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwBufferBytes = 3200; // 200 ms
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* pBuffer = nullptr;
    ASSERT_EQ(pDS->CreateSoundBuffer(&desc, &pBuffer, nullptr), DS_OK);
    IDirectSoundNotify* pNotify = nullptr;
    // The description above leaves out DSBCAPS_CTRLPOSITIONNOTIFY, and a buffer made without that
    // flag offers no notification interface.
    EXPECT_EQ(pBuffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<LPVOID*>(&pNotify)),
              E_NOINTERFACE);
    // Taken before Play, so that the measured time includes the first stretch.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(pBuffer->Play(0, 0, 0), DS_OK);
    ASSERT_TRUE(card.WaitPlayed(3200, 10s));
    // The device queue holds two 20 ms stretches, so the last one goes in 40 ms before its end at the latest.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 150ms);
    pBuffer->Release();
    pDS->Release();
    EXPECT_EQ(card.OpenOutputs(), 0);
    EXPECT_EQ(card.OutputsOpened(), 1);
    zr::SetTestSoundCard(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// Capture

// What the capture procedure saw, in order.
struct CaptureLog
{
    // The callback appends on the device's thread while the test reads, so every access to the
    // vectors during capture must hold this lock.
    std::mutex lock;
    std::vector<UINT> messages;
    std::vector<WAVEHDR*> returned;
    // Grows together with messages, one entry for each call. The returned list grows only for
    // WIM_DATA, so its indexes differ from those of the other two.
    std::vector<std::thread::id> threads;
};

// The instance value is the log's address that SetUp passed to waveInOpen, so the log must outlive
// the open handle. For WIM_DATA the first parameter is the header coming back.
void CALLBACK CaptureProc(HWAVEIN, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR)
{
    auto* pLog = reinterpret_cast<CaptureLog*>(dwInstance);
    std::lock_guard<std::mutex> lock(pLog->lock);
    pLog->messages.push_back(uMsg);
    pLog->threads.push_back(std::this_thread::get_id());
    if (uMsg == WIM_DATA)
        pLog->returned.push_back(reinterpret_cast<WAVEHDR*>(dwParam1));
}

class CaptureTest : public ::testing::Test
{
protected:
    static constexpr DWORD kFrames = 400; // 50 ms per buffer

    void SetUp() override
    {
        m_card.SetInputPace(zr::TestSoundCard::Pace::Manual);
        // Every frame number has its own predictable value: frame 0 gives -1000, frame 400 gives
        // 200. A lost or repeated frame shows up as a wrong sample.
        m_card.SetInputSignal([](unsigned long long n) { return short(n * 3 - 1000); });
        zr::SetTestSoundCard(&m_card);
        WAVEFORMATEX format = zrtest::Pcm8kMono();
        ASSERT_EQ(waveInOpen(&m_hIn, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&CaptureProc),
                             reinterpret_cast<DWORD_PTR>(&m_log), CALLBACK_FUNCTION),
                  MMSYSERR_NOERROR);
        for (int i = 0; i < 3; ++i)
        {
            // The header below points into this vector's storage, so the vector must not be
            // resized while the device holds the buffer. 400 frames of two bytes make 800 bytes.
            m_data[i].assign(kFrames * 2, 0);
            m_hdr[i] = WAVEHDR{};
            m_hdr[i].lpData = reinterpret_cast<LPSTR>(m_data[i].data());
            m_hdr[i].dwBufferLength = kFrames * 2;
            // A header must be prepared before it can be queued; the order of queuing is the order
            // in which the buffers fill.
            ASSERT_EQ(waveInPrepareHeader(m_hIn, &m_hdr[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
            ASSERT_EQ(waveInAddBuffer(m_hIn, &m_hdr[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        }
    }

    void TearDown() override
    {
        // A test that closes the device itself sets the handle to null, which keeps it from being
        // closed twice.
        if (m_hIn != nullptr)
        {
            // Reset first: closing is refused while buffers are still queued.
            waveInReset(m_hIn);
            waveInClose(m_hIn);
        }
        EXPECT_EQ(m_card.OpenInputs(), 0);
        zr::SetTestSoundCard(nullptr);
    }

    size_t Returned()
    {
        std::lock_guard<std::mutex> lock(m_log.lock);
        return m_log.returned.size();
    }

    bool WaitReturned(size_t n)
    {
        // The condition takes the log's lock afresh on each check and drops it again, so the
        // callback can get in between checks.
        return zrtest::PumpUntil([&] { return Returned() >= n; }, 10s);
    }

    // Sample k of what the signal gave.
    static short Sample(unsigned long long k) { return short(k * 3 - 1000); }

    static short SampleAt(const std::vector<BYTE>& data, size_t i)
    {
        // Samples are stored low byte first: 0x18 followed by 0xFC gives 0xFC18, which is -1000 as
        // a short.
        return short(data[2 * i] | (data[2 * i + 1] << 8));
    }

    zr::TestSoundCard m_card;
    CaptureLog m_log;
    HWAVEIN m_hIn = nullptr;
    std::vector<BYTE> m_data[3];
    WAVEHDR m_hdr[3];
};

TEST_F(CaptureTest, BuffersFillInOrderAndComeBackOnTheDevicesThread)
{
    ASSERT_EQ(waveInStart(m_hIn), MMSYSERR_NOERROR);
    // 1200 frames fill the three buffers of 400 exactly.
    m_card.FeedInput(3 * kFrames);
    ASSERT_TRUE(WaitReturned(3));
    {
        std::lock_guard<std::mutex> lock(m_log.lock);
        ASSERT_EQ(m_log.messages.front(), (UINT)WIM_OPEN);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(m_log.returned[i], &m_hdr[i]);
            // Offset by one because entry 0 belongs to WIM_OPEN; the data messages start at entry
            // 1.
            EXPECT_NE(m_log.threads[i + 1], std::this_thread::get_id());
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        // Masked to two flags, so that other bits, such as the one for a prepared header, do not
        // matter.
        EXPECT_EQ(m_hdr[i].dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
        EXPECT_EQ(m_hdr[i].dwBytesRecorded, kFrames * 2);
        // Every 37th sample is enough to catch a shift; the expected value counts on across
        // buffers, so buffer 1 starts at frame 400.
        for (DWORD k = 0; k < kFrames; k += 37)
            ASSERT_EQ(SampleAt(m_data[i], k), Sample(i * kFrames + k)) << "buffer " << i << " sample " << k;
    }
    // A buffer given back may go round again.
    ASSERT_EQ(waveInUnprepareHeader(m_hIn, &m_hdr[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInPrepareHeader(m_hIn, &m_hdr[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(m_hIn, &m_hdr[0], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    m_card.FeedInput(kFrames);
    ASSERT_TRUE(WaitReturned(4));
    // The signal goes on rather than starting over: the reused buffer begins with frame 1200,
    // whose value is 3 * 1200 - 1000 = 2600.
    EXPECT_EQ(SampleAt(m_data[0], 0), Sample(3 * kFrames));
}

TEST_F(CaptureTest, StopReturnsThePartBufferResetReturnsTheRestAndCloseWaitsForThem)
{
    ASSERT_EQ(waveInStart(m_hIn), MMSYSERR_NOERROR);
    // 560 frames: 400 fill the first buffer and 160 go into the second, which makes 320 bytes
    // there.
    m_card.FeedInput(kFrames + 160);
    ASSERT_TRUE(WaitReturned(1));
    // Every frame fed was taken: the second buffer holds 160 of them (the stop comes after they are in).
    ASSERT_TRUE(zrtest::PumpUntil([&] { return m_card.InputLeft() == 0; }, 10s));
    ASSERT_EQ(waveInStop(m_hIn), MMSYSERR_NOERROR);
    ASSERT_EQ(Returned(), 2u); // returned before waveInStop came back
    EXPECT_EQ(m_hdr[1].dwBytesRecorded, 320u);
    EXPECT_TRUE(m_hdr[2].dwFlags & WHDR_INQUEUE); // the empty one stays with the device
    EXPECT_EQ(waveInUnprepareHeader(m_hIn, &m_hdr[2], sizeof(WAVEHDR)), (MMRESULT)WAVERR_STILLPLAYING);
    // The third buffer is still queued, so the close is refused and the handle stays usable for
    // the reset below.
    EXPECT_EQ(waveInClose(m_hIn), (MMRESULT)WAVERR_STILLPLAYING);

    ASSERT_EQ(waveInReset(m_hIn), MMSYSERR_NOERROR);
    ASSERT_EQ(Returned(), 3u);
    // Reset marks even an untouched buffer as done, with 0 bytes recorded, so that its owner can
    // take it back.
    EXPECT_EQ(m_hdr[2].dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    EXPECT_EQ(m_hdr[2].dwBytesRecorded, 0u);
    ASSERT_EQ(waveInClose(m_hIn), MMSYSERR_NOERROR);
    // The copy lets the test try the dead handle, while the null in m_hIn tells TearDown that
    // nothing is left to close.
    const HWAVEIN hClosed = m_hIn;
    m_hIn = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_log.lock);
        EXPECT_EQ(m_log.messages.back(), (UINT)WIM_CLOSE);
    }
    EXPECT_EQ(waveInStart(hClosed), (MMRESULT)MMSYSERR_INVALHANDLE);
    EXPECT_EQ(m_card.OpenInputs(), 0);
}

TEST(SoundInput, WithoutADeviceOpenFailsAndUnservedCallbacksAreRefused)
{
    zr::TestSoundCard card;
    card.SetInputPresent(false);
    zr::SetTestSoundCard(&card);
    WAVEFORMATEX format = zrtest::Pcm8kMono();
    HWAVEIN hIn = reinterpret_cast<HWAVEIN>(1);
    EXPECT_EQ(waveInOpen(&hIn, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NODRIVER);
    EXPECT_EQ(hIn, nullptr);
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    card.SetInputPresent(true);
    // The device is present again, so this refusal comes from the callback kind and not from a
    // missing card.
    EXPECT_EQ(waveInOpen(&hIn, WAVE_MAPPER, &format, 1234, 0, CALLBACK_THREAD), (MMRESULT)MMSYSERR_INVALFLAG);
    zr::SetTestSoundCard(nullptr);
}

} // namespace
