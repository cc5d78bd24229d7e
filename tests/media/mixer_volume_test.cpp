// The speaker mixer over the platform's master mixer: a mixer in memory stands in for the sound card; the
// real card path must fail quietly when there is none.
#include "MixerVolume.h"

#include <gtest/gtest.h>

namespace
{

class MixerVolumeTest : public ::testing::Test
{
protected:
    void SetUp() override { zr::SetFakeMixerForTesting(&m_fake); }
    void TearDown() override { zr::SetFakeMixerForTesting(nullptr); }
    zr::FakeMixer m_fake;
};

TEST_F(MixerVolumeTest, OpenFindsTheSpeakerLine)
{
    m_fake.nChannels = 2;
    CMixerVolume mixer;
    EXPECT_NE(mixer.m_hMixer, nullptr);
    EXPECT_EQ(mixer.m_nChannels, 2u);
    EXPECT_EQ(mixer.m_mmr, MMSYSERR_NOERROR);
}

TEST_F(MixerVolumeTest, VolumeWrittenIsReadBackUnchanged)
{
    CMixerVolume mixer;
    for (DWORD v : {0u, 1u, 40000u, 65535u})
    {
        EXPECT_TRUE(mixer.SetVolume(v));
        EXPECT_EQ(mixer.GetVolume(), v);
        EXPECT_EQ(m_fake.nVolume, v);
    }
}

TEST_F(MixerVolumeTest, MuteRoundTripAndRestoreOfTheStartState)
{
    m_fake.nVolume = 12345;
    m_fake.bMute = true;
    CMixerVolume mixer;
    // Start-up: save what is found, switch mute off.
    const DWORD savedVolume = mixer.GetVolume();
    const bool savedMute = mixer.GetMute();
    EXPECT_TRUE(mixer.SetMute(false));
    EXPECT_FALSE(mixer.GetMute());
    // The user changes both while the program runs.
    mixer.SetVolume(500);
    EXPECT_TRUE(mixer.SetMute(true));
    EXPECT_TRUE(mixer.GetMute());
    // Shut-down puts the start state back.
    mixer.SetVolume(savedVolume);
    mixer.SetMute(savedMute);
    EXPECT_EQ(m_fake.nVolume, 12345u);
    EXPECT_TRUE(m_fake.bMute);
}

TEST_F(MixerVolumeTest, MissingControlsFailAsTheCallersExpect)
{
    m_fake.bHasVolume = false;
    m_fake.bHasMute = false;
    CMixerVolume mixer;
    EXPECT_EQ(mixer.GetVolume(), 0xFFFFFFFFu);
    EXPECT_FALSE(mixer.SetVolume(10));
    EXPECT_FALSE(mixer.GetMute());
    EXPECT_FALSE(mixer.SetMute(true));
    EXPECT_EQ(mixer.m_mmr, MIXERR_INVALCONTROL);
}

TEST_F(MixerVolumeTest, NoSoundCardFailsQuietly)
{
    m_fake.bPresent = false;
    CMixerVolume mixer;
    EXPECT_EQ(mixer.m_hMixer, nullptr);
    EXPECT_NE(mixer.m_mmr, MMSYSERR_NOERROR);
    EXPECT_EQ(mixer.GetVolume(), 0xFFFFFFFFu);
    EXPECT_FALSE(mixer.SetVolume(0xFFFFFFFFu));
    EXPECT_FALSE(mixer.GetMute());
    EXPECT_FALSE(mixer.SetMute(false));
    EXPECT_FALSE(mixer.Close());
}

TEST_F(MixerVolumeTest, ClosedHandleIsNeverReused)
{
    CMixerVolume first;
    const HMIXER old = first.m_hMixer;
    ASSERT_TRUE(first.Close());
    CMixerVolume second;
    EXPECT_NE(second.m_hMixer, old);
    MIXERLINE line = {};
    line.cbStruct = sizeof(line);
    line.dwComponentType = MIXERLINE_COMPONENTTYPE_DST_SPEAKERS;
    EXPECT_EQ(mixerGetLineInfo(reinterpret_cast<HMIXEROBJ>(old), &line, MIXER_GETLINEINFOF_COMPONENTTYPE),
              MMSYSERR_INVALHANDLE);
}

// The real sound card: on a machine without one (CI) every call fails quietly; with one, a volume written
// reads back and the state is restored.
TEST(MixerVolumeCardTest, RealCardPathIsSafe)
{
    zr::SetFakeMixerForTesting(nullptr);
    CMixerVolume mixer;
    if (mixer.m_hMixer == nullptr)
    {
        EXPECT_EQ(mixer.GetVolume(), 0xFFFFFFFFu);
        EXPECT_FALSE(mixer.SetMute(false));
        return;
    }
    const DWORD volume = mixer.GetVolume();
    const bool mute = mixer.GetMute();
    if (volume != 0xFFFFFFFFu)
    {
        mixer.SetVolume(volume);
        EXPECT_NEAR(double(mixer.GetVolume()), double(volume), 65535.0 / 30);
    }
    mixer.SetMute(mute);
}

} // namespace
