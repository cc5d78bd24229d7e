// Sound out and sound in through the real ALSA library, on a machine without a sound card: the test's ALSA
// configuration makes the default device ALSA's file plugin over a clock device (clock_pcm.cpp), so that what
// is played lands in a file and what is captured comes from one. The default devices count as present when
// they open, whether or not a card is listed, and not when they do not open.
#include "afxmixer.h"
#include "afxsound.h"
#include "afxsync.h"
#include "test_support.h"

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace
{
using namespace std::chrono_literals;
namespace fs = std::filesystem;

std::vector<BYTE> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& path, const std::vector<BYTE>& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// Bytes that show where each came from: sample k is k * 5 - 3000 (16-bit little-endian).
std::vector<BYTE> Ramp(size_t nSamples)
{
    std::vector<BYTE> data;
    for (size_t k = 0; k < nSamples; ++k)
    {
        const short s = short(k * 5 - 3000);
        data.push_back(BYTE(s & 0xFF));
        data.push_back(BYTE((s >> 8) & 0xFF));
    }
    return data;
}

class AlsaDefaultDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test main gives every test program a configuration folder of its own, which ALSA reads too.
        const char* pszConfig = std::getenv("XDG_CONFIG_HOME");
        ASSERT_NE(pszConfig, nullptr);
        m_dir = fs::path(pszConfig) / "alsa";
        fs::create_directories(m_dir);
        fs::remove(Played());
        WriteAll(Microphone(), {});
    }

    void TearDown() override
    {
        fs::remove(m_dir / "asoundrc");
        snd_config_update_free_global();
    }

    // The default device: ALSA's file plugin over the clock device, or a card that is not there.
    void UseDefault(bool bPresent)
    {
        std::ofstream rc(m_dir / "asoundrc");
        if (bPresent)
            rc << "pcm_type.zrclock { lib \"" << ZR_CLOCK_DEVICE << "\" }\n"
               << "pcm.!default {\n  type file\n  slave.pcm { type zrclock }\n  file \"" << Played().string()
               << "\"\n  infile \"" << Microphone().string() << "\"\n  format \"raw\"\n}\n";
        else
            rc << "pcm.!default { type hw card 31 }\nctl.!default { type hw card 31 }\n";
        rc.close();
        // ALSA keeps the configuration it read; the next open reads the new one.
        snd_config_update_free_global();
    }

    fs::path Played() const { return m_dir / "played.raw"; }
    fs::path Microphone() const { return m_dir / "microphone.raw"; }

    fs::path m_dir;
};

TEST_F(AlsaDefaultDevice, CountsWhenItOpensWithNoCardListed)
{
    int nCard = -1;
    const bool bCardListed = snd_card_next(&nCard) >= 0 && nCard >= 0;
    UseDefault(true);
    EXPECT_EQ(waveOutGetNumDevs(), 1u) << "a card is listed: " << bCardListed;
    EXPECT_EQ(waveInGetNumDevs(), 1u);

    UseDefault(false);
    EXPECT_EQ(waveOutGetNumDevs(), 0u) << "a card is listed: " << bCardListed;
    EXPECT_EQ(waveInGetNumDevs(), 0u);
    IDirectSound* pDS = nullptr;
    EXPECT_EQ(DirectSoundCreate(nullptr, &pDS, nullptr), DSERR_NODRIVER);
    WAVEFORMATEX format = zrtest::Pcm8kMono();
    HWAVEIN hIn = nullptr;
    EXPECT_EQ(waveInOpen(&hIn, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), (MMRESULT)MMSYSERR_NODRIVER);
    // The mixer of a default device without a master control opens nothing and fails quietly.
    HMIXER hMixer = nullptr;
    EXPECT_EQ(mixerOpen(&hMixer, 0, 0, 0, 0), (MMRESULT)MMSYSERR_NODRIVER);
}

TEST_F(AlsaDefaultDevice, ABufferPlayedToItsEndReachesTheDeviceWholeAndInOrder)
{
    UseDefault(true);
    const std::vector<BYTE> sound = Ramp(4000); // half a second
    IDirectSound* pDS = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &pDS, nullptr), DS_OK);
    ASSERT_EQ(pDS->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
    WAVEFORMATEX format = zrtest::Pcm8kMono();
    DSBUFFERDESC desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DSBCAPS_CTRLPOSITIONNOTIFY;
    desc.dwBufferBytes = DWORD(sound.size());
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* pBuffer = nullptr;
    ASSERT_EQ(pDS->CreateSoundBuffer(&desc, &pBuffer, nullptr), DS_OK);
    IDirectSoundNotify* pNotify = nullptr;
    ASSERT_EQ(pBuffer->QueryInterface(IID_IDirectSoundNotify, reinterpret_cast<LPVOID*>(&pNotify)), DS_OK);
    HANDLE hStop = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    DSBPOSITIONNOTIFY note{DSBPN_OFFSETSTOP, hStop};
    ASSERT_EQ(pNotify->SetNotificationPositions(1, &note), DS_OK);
    LPVOID p1 = nullptr, p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    ASSERT_EQ(pBuffer->Lock(0, desc.dwBufferBytes, &p1, &n1, &p2, &n2, 0), DS_OK);
    memcpy(p1, sound.data(), n1);
    ASSERT_EQ(pBuffer->Unlock(p1, n1, p2, n2), DS_OK);

    ASSERT_EQ(pBuffer->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(WaitForSingleObject(hStop, 10000), WAIT_OBJECT_0);
    // The stream is closed with the last reference, and the file plugin writes out what it holds.
    pNotify->Release();
    pBuffer->Release();
    pDS->Release();
    CloseHandle(hStop);
    EXPECT_EQ(ReadAll(Played()), sound);
}

struct Captured
{
    std::mutex lock;
    std::vector<WAVEHDR*> returned;
};

void CALLBACK OnCaptured(HWAVEIN, UINT uMsg, DWORD_PTR dwInstance, DWORD_PTR dwParam1, DWORD_PTR)
{
    auto* pCaptured = reinterpret_cast<Captured*>(dwInstance);
    std::lock_guard<std::mutex> lock(pCaptured->lock);
    if (uMsg == WIM_DATA)
        pCaptured->returned.push_back(reinterpret_cast<WAVEHDR*>(dwParam1));
}

TEST_F(AlsaDefaultDevice, CaptureFillsTheBuffersWithWhatTheDeviceGivesInOrder)
{
    const std::vector<BYTE> microphone = Ramp(8000);
    WriteAll(Microphone(), microphone);
    UseDefault(true);
    WAVEFORMATEX format = zrtest::Pcm8kMono();
    Captured captured;
    HWAVEIN hIn = nullptr;
    ASSERT_EQ(waveInOpen(&hIn, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&OnCaptured),
                         reinterpret_cast<DWORD_PTR>(&captured), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    constexpr DWORD kBytes = 2400; // 150 ms, more than one read of the device
    std::vector<BYTE> data[2];
    WAVEHDR hdr[2];
    for (int i = 0; i < 2; ++i)
    {
        data[i].assign(kBytes, 0xAA);
        hdr[i] = WAVEHDR{};
        hdr[i].lpData = reinterpret_cast<LPSTR>(data[i].data());
        hdr[i].dwBufferLength = kBytes;
        ASSERT_EQ(waveInPrepareHeader(hIn, &hdr[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        ASSERT_EQ(waveInAddBuffer(hIn, &hdr[i], sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    }
    ASSERT_EQ(waveInStart(hIn), MMSYSERR_NOERROR);
    auto returned = [&]
    {
        std::lock_guard<std::mutex> lock(captured.lock);
        return captured.returned.size();
    };
    EXPECT_TRUE(zrtest::PumpUntil([&] { return returned() >= 2; }, 10s));
    EXPECT_EQ(waveInReset(hIn), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(hIn), MMSYSERR_NOERROR);

    ASSERT_EQ(returned(), 2u);
    EXPECT_EQ(captured.returned[0], &hdr[0]);
    EXPECT_EQ(captured.returned[1], &hdr[1]);
    EXPECT_EQ(data[0], std::vector<BYTE>(microphone.begin(), microphone.begin() + kBytes));
    EXPECT_EQ(data[1], std::vector<BYTE>(microphone.begin() + kBytes, microphone.begin() + 2 * kBytes));
}

} // namespace
