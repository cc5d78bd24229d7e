// Talk over the test sound card's input (a known tone, fed as the test decides) and a loopback socket: each
// captured buffer of 8,000 bytes becomes one A_MIKE_DATA of 4,000 mu-law bytes, sent at most every 100 ms;
// the chunk list keeps at most 200; no microphone means nothing is sent; and the capture stops cleanly with
// buffers still at the device.
#include "audiomike.h"
#include "g711.h"
#include "mediahost.h"
#include "protocol.h"
#include "test_support.h"

#include "../link/SocketPair.h"

#include "afxsound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <vector>

using namespace std::chrono_literals;

namespace
{

short Tone(unsigned long long n)
{
    return short(std::lround(9000.0 * std::sin(2.0 * 3.14159265358979 * 440.0 * double(n) / 8000.0)));
}

// One packet as the recorder reads it: the four header words (host order) and the payload.
struct Packet
{
    uint32_t words[4] = {};
    std::vector<BYTE> payload;
};

bool ReadPacket(SOCKET s, Packet& packet)
{
    BYTE head[PACKET_HEADER_SIZE];
    if (!SocketPair::ReadAll(s, head, sizeof(head)))
        return false;
    for (int i = 0; i < 4; ++i)
        packet.words[i] = (uint32_t(head[4 * i]) << 24) | (uint32_t(head[4 * i + 1]) << 16) |
                          (uint32_t(head[4 * i + 2]) << 8) | head[4 * i + 3];
    packet.payload.resize(packet.words[1] & 0xFFFF);
    return packet.payload.empty() ||
           SocketPair::ReadAll(s, packet.payload.data(), int(packet.payload.size()));
}

// True when something has arrived after the time (a silence can only be waited out).
bool Readable(SOCKET s, DWORD ms)
{
    Sleep(ms);
    u_long n = 0;
    return ioctlsocket(s, FIONREAD, &n) == 0 && n > 0;
}

class AudioMikeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_card.SetInputPace(zr::TestSoundCard::Pace::Manual);
        m_card.SetInputSignal(&Tone);
        zr::SetTestSoundCard(&m_card);
    }

    void TearDown() override
    {
        if (m_pMike != nullptr)
        {
            m_pMike->DestroyWindow();
            delete m_pMike;
        }
        EXPECT_EQ(m_card.OpenInputs(), 0);
        zr::SetTestSoundCard(nullptr);
    }

    zr::TestSoundCard m_card;
    CMainDlgMedia m_owner;
    SocketPair m_pair;
    CAudioMikeThread* m_pMike = nullptr;
};

TEST_F(AudioMikeTest, EachCapturedBufferGoesAsOneMessageOfMuLaw)
{
    m_pMike = new CAudioMikeThread(&m_owner, m_pair.client);
    ASSERT_NE(m_pMike->m_pSoundIn, nullptr);
    EXPECT_EQ(m_pMike->m_pSoundIn->m_bRecording.load(), 1);
    EXPECT_EQ(m_pMike->m_pSoundIn->m_nBuffers.load(), 3);
    constexpr int kBuffers = 3;
    const auto fed = std::chrono::steady_clock::now();
    m_card.FeedInput(kBuffers * CAudioMikeThread::FRAMES_PER_BUFFER);
    std::vector<std::chrono::steady_clock::time_point> arrived;
    for (int b = 0; b < kBuffers; ++b)
    {
        Packet packet;
        ASSERT_TRUE(ReadPacket(m_pair.server, packet)) << "buffer " << b;
        arrived.push_back(std::chrono::steady_clock::now());
        EXPECT_EQ(packet.words[0], 0x8980u); // A_MIKE_DATA, no audio flag
        EXPECT_EQ(packet.words[1], 0x40000000u | 4000u);
        EXPECT_EQ(packet.words[2], 0u);
        EXPECT_EQ(packet.words[3], 0u);
        ASSERT_EQ(packet.payload.size(), 4000u);
        for (size_t i = 0; i < packet.payload.size(); ++i)
            ASSERT_EQ(packet.payload[i], LinearToUlaw(Tone(b * 4000ull + i)))
                << "buffer " << b << " byte " << i;
    }
    // At most one message every 100 ms: the third went 200 ms after the first at the earliest (a late read
    // only makes it later).
    EXPECT_GE(arrived[kBuffers - 1] - fed, 200ms);
}

TEST_F(AudioMikeTest, TheListKeepsTheNewest200Chunks)
{
    m_card.SetInputPresent(false);
    m_pMike = new CAudioMikeThread(&m_owner, m_pair.client);
    // The sender stands still: nothing is taken from the list.
    m_pMike->m_bStop = 1;
    SetEvent(m_pMike->m_hEvent);
    ASSERT_TRUE(zrtest::PumpUntil([&] { return m_pMike->m_nThreadID.load() == 0; }, 10s));
    std::vector<BYTE> pcm(8000);
    for (int n = 0; n < 210; ++n)
    {
        // Buffer n: every sample 8 * n, so that its chunk tells which buffer it was.
        for (size_t i = 0; i < pcm.size(); i += 2)
        {
            pcm[i] = BYTE((8 * n) & 0xFF);
            pcm[i + 1] = BYTE((8 * n) >> 8);
        }
        CSoundBuffer buffer(pcm.data(), UINT(pcm.size()));
        EXPECT_EQ(m_pMike->EncodeMicChunk(&buffer, nullptr), 0);
        ASSERT_LE(m_pMike->m_nChunkCount, CAudioMikeThread::MAX_CHUNKS);
    }
    EXPECT_EQ(m_pMike->m_nChunkCount, 200);
    ASSERT_NE(m_pMike->m_pChunkHead, nullptr);
    EXPECT_EQ(m_pMike->m_pChunkHead->m_nBytes, 4000u);
    EXPECT_EQ(m_pMike->m_pChunkHead->m_pData[0], LinearToUlaw(short(8 * 10))); // 0 to 9 went
    EXPECT_EQ(m_pMike->m_pChunkTail->m_pData[0], LinearToUlaw(short(8 * 209)));
    int n = 0;
    for (MicChunk* p = m_pMike->m_pChunkHead; p != nullptr; p = p->m_pNext)
        ++n;
    EXPECT_EQ(n, 200);
}

TEST_F(AudioMikeTest, WithoutAMicrophoneTheSenderRunsAndSendsNothing)
{
    m_card.SetInputPresent(false);
    m_pMike = new CAudioMikeThread(&m_owner, m_pair.client);
    EXPECT_EQ(m_pMike->m_pSoundIn->m_bRecording.load(), 0);
    EXPECT_EQ(m_pMike->m_pSoundIn->m_hWaveIn, nullptr);
    EXPECT_NE(m_pMike->m_nThreadID.load(), 0u);
    EXPECT_FALSE(Readable(m_pair.server, 300));
}

TEST_F(AudioMikeTest, DestroyingWhileBuffersAreAtTheDeviceFreesThem)
{
    m_pMike = new CAudioMikeThread(&m_owner, m_pair.client);
    // One buffer and a half: one chunk, one buffer half filled, one waiting.
    m_card.FeedInput(CAudioMikeThread::FRAMES_PER_BUFFER * 3 / 2);
    Packet packet;
    ASSERT_TRUE(ReadPacket(m_pair.server, packet));
    CSoundIn* pSoundIn = m_pMike->m_pSoundIn;
    ASSERT_TRUE(zrtest::PumpUntil([&] { return pSoundIn->m_nBuffers.load() == 3; }, 10s));
    m_pMike->DestroyWindow();
    EXPECT_EQ(m_pMike->m_pSoundIn, nullptr);
    EXPECT_EQ(m_pMike->m_nThreadID.load(), 0u);
    EXPECT_EQ(m_card.OpenInputs(), 0);
    delete m_pMike;
    m_pMike = nullptr;
    // Nothing more was sent after the destruction began.
    EXPECT_FALSE(Readable(m_pair.server, 200));
}

TEST(SoundIn, StopGivesEveryBufferBackAndClosesTheDevice)
{
    zr::TestSoundCard card;
    card.SetInputPace(zr::TestSoundCard::Pace::Manual);
    zr::SetTestSoundCard(&card);
    {
        CSoundIn in(nullptr);
        EXPECT_NE(in.m_nThreadId.load(), 0u);
        in.m_format.m_nFramesPerBuffer = 800;
        ASSERT_TRUE(in.Start(nullptr));
        EXPECT_FALSE(in.Start(nullptr)); // already recording
        EXPECT_EQ(in.m_nBuffers.load(), 3);
        card.FeedInput(800 * 2 + 100);
        in.Stop();
        EXPECT_EQ(in.m_bRecording.load(), 0);
        EXPECT_EQ(in.m_nBuffers.load(), 0);
        EXPECT_EQ(card.OpenInputs(), 0);
        // A second start opens the device again.
        ASSERT_TRUE(in.Start(nullptr));
        EXPECT_EQ(card.OpenInputs(), 1);
    }
    EXPECT_EQ(card.OpenInputs(), 0);
    zr::SetTestSoundCard(nullptr);
}

TEST(SoundIn, FormatAndBlocks)
{
    CWaveFormat format;
    EXPECT_EQ(format.m_wfx.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(format.m_wfx.nSamplesPerSec, 8000u);
    EXPECT_EQ(format.m_wfx.nBlockAlign, 2);
    EXPECT_EQ(format.m_wfx.nAvgBytesPerSec, 16000u);
    EXPECT_EQ(format.m_nFramesPerBuffer, 20u);
    format.SetChannels(2);
    format.SetSamplesPerSec(11025);
    EXPECT_EQ(format.m_wfx.nBlockAlign, 4);
    EXPECT_EQ(format.m_wfx.nAvgBytesPerSec, 44100u);
    format.SetBitsPerSample(8);
    EXPECT_EQ(format.m_wfx.nBlockAlign, 2);

    CSoundBuffer owned(64, true);
    EXPECT_NE(owned.m_pData, nullptr);
    EXPECT_EQ(owned.m_nSize, 64u);
    BYTE data[16] = {};
    CSoundBuffer wrapped(data, 16);
    EXPECT_EQ(wrapped.m_pData, data);
    EXPECT_FALSE(wrapped.m_bOwnsData);
    CSoundBuffer none(nullptr, 16);
    EXPECT_EQ(none.m_nSize, 0u);
}

} // namespace
