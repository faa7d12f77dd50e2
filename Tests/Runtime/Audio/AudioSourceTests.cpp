// Audio sources: the stored settings against bytes written by Python's struct module, old curve times,
// the limits, and playback on the real kit (no-sound output): play, resume, restart, one-shots, clip
// changes, refusals, the groups a source hangs under, the paused registry and the pause of the whole
// audio with its clock.

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Interfaces/IMovieAudio.h"
#include "Runtime/Movies/MoviePlayback.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
AudioSource* NewStoredSource()
{
    auto* source = static_cast<AudioSource*>(Object::Produce(ClassID(AudioSource), 0, kMemBaseObject, kObjectCreateDefault));
    source->Reset();
    return source;
}

std::vector<uint8_t> PythonSourceBytes(bool big)
{
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/make_source.py", run.Argument("source.bin") + (big ? " '>'" : " '<'")));
    return run.ReadBytes("source.bin");
}

void SetStoredValues(AudioSource& source)
{
    source.SetPlayOnAwake(false);
    source.SetVolume(0.5F);
    source.SetPitch(-2.0F);
    source.SetLoop(true);
    source.SetPriority(7);
    source.SetDopplerLevel(2.5F);
    source.SetMinDistance(3.0F);
    source.SetMaxDistance(40.0F);
    source.SetPan(-0.25F);
    source.SetRolloffMode(1);
    source.SetBypassEffects(true);
    source.SetBypassReverbZones(true);
    AnimationCurve rolloff;
    AnimationCurve::Keyframe keys[3] = {AnimationCurve::Keyframe(0.0F, 1.0F), AnimationCurve::Keyframe(0.5F, 0.25F),
                                        AnimationCurve::Keyframe(1.0F, 0.0F)};
    keys[1].inSlope = keys[1].outSlope = -1.0F;
    rolloff.Assign(keys, keys + 3);
    source.SetCustomRolloffCurve(rolloff);
    source.SetPanLevel(0.75F);
    source.SetSpread(180.0F);
}

TypeTree SourceTree(AudioSource& source, int version)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, reinterpret_cast<char*>(&source), int(sizeof(source)));
    proxy.BeginTransfer("Base", "AudioSource", reinterpret_cast<char*>(&source), kNoTransferFlags);
    source.Transfer(proxy);
    proxy.EndTransfer();
    tree.m_Version = version;
    return tree;
}

// The fields of a version-1 source after the behaviour's, as a stand-in for its stored type tree.
struct VersionOneSourceLayout
{
    PPtr<Object> gameObject;
    uint8_t enabled = 1;
    PPtr<AudioClip> clip;
    bool playOnAwake = true;
    float volume = 1.0F, pitch = 1.0F, minVolume = 0.0F, maxVolume = 1.0F, rolloffFactor = 1.0F;
    bool loop = false;
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(gameObject, "m_GameObject");
        transfer.Transfer(enabled, "m_Enabled");
        transfer.Align();
        transfer.Transfer(clip, "m_audioClip");
        transfer.Transfer(playOnAwake, "m_PlayOnAwake");
        transfer.Align();
        transfer.Transfer(volume, "m_Volume");
        transfer.Transfer(pitch, "m_Pitch");
        transfer.Transfer(minVolume, "m_MinVolume");
        transfer.Transfer(maxVolume, "m_MaxVolume");
        transfer.Transfer(rolloffFactor, "m_RolloffFactor");
        transfer.Transfer(loop, "Loop");
    }
};

// A mono 16-bit clip of `seconds` at 44.1 kHz, long enough to keep playing through a test.
AudioClip* NewToneClip(int seconds = 20)
{
    auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
    clip->Reset();
    const std::vector<uint8_t> wav = MonoWav(44100 * seconds, 44100);
    EXPECT_TRUE(clip->SetAudioData(wav.data(), wav.size(), false, false, AudioClip::kDecompressOnLoad, false, 20, 0));
    return clip;
}

class AudioSourceTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        StartManager();
        m_Object = CreateGameObject("speaker", "Transform", "AudioSource", nullptr);
        m_Source = m_Object->QueryComponent<AudioSource>();
        m_Clip = NewToneClip();
        m_Source->SetAudioClip(m_Clip);
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Object);
        DestroySingleObject(m_Clip);
        AudioManagerTest::TearDown();
    }

    AudioKitSystem& Kit() { return *m_Manager->GetKitSystem(); }
    bool ChannelPaused(AudioKitChannel channel)
    {
        bool paused = false;
        EXPECT_EQ(Kit().ChannelGetPaused(channel, &paused), kAudioKitOk);
        return paused;
    }
    bool ChannelAlive(AudioKitChannel channel)
    {
        bool paused = false;
        return Kit().ChannelGetPaused(channel, &paused) == kAudioKitOk;
    }

    Nerin::GameObject* m_Object = nullptr;
    AudioSource* m_Source = nullptr;
    AudioClip* m_Clip = nullptr;
};
} // namespace

TEST(AudioSourceLayout, VersionThreeMatchesPythonBytesInBothByteOrders)
{
    AudioSource* written = NewStoredSource();
    SetStoredValues(*written);
    EXPECT_EQ(WriteObjectBytes(*written), PythonSourceBytes(false));
    DestroySingleObject(written);

    for (bool big : {false, true})
    {
        AudioSource* read = NewStoredSource();
        ASSERT_TRUE(ReadAllObjectBytes(*read, PythonSourceBytes(big), big)) << big;
        EXPECT_FALSE(read->GetPlayOnAwake());
        EXPECT_EQ(read->GetVolume(), 0.5F);
        EXPECT_EQ(read->GetPitch(), -2.0F);
        EXPECT_TRUE(read->GetLoop());
        EXPECT_FALSE(read->GetMute());
        EXPECT_EQ(read->GetPriority(), 7);
        EXPECT_EQ(read->GetDopplerLevel(), 2.5F);
        EXPECT_EQ(read->GetMinDistance(), 3.0F);
        EXPECT_EQ(read->GetMaxDistance(), 40.0F);
        EXPECT_EQ(read->GetPan(), -0.25F);
        EXPECT_EQ(read->GetRolloffMode(), 1);
        EXPECT_TRUE(read->GetBypassEffects());
        EXPECT_FALSE(read->GetBypassListenerEffects());
        EXPECT_TRUE(read->GetBypassReverbZones());
        ASSERT_EQ(read->GetCustomRolloffCurve().GetKeyCount(), 3);
        EXPECT_EQ(read->GetCustomRolloffCurve().GetKey(1).value, 0.25F);
        EXPECT_EQ(read->GetCustomRolloffCurve().GetKey(1).outSlope, -1.0F);
        EXPECT_EQ(read->GetPanLevel(), 0.75F);
        EXPECT_EQ(read->GetSpread(), 180.0F);
        DestroySingleObject(read);
    }
}

TEST(AudioSourceLayout, VersionTwoCurveTimesAreDividedByMaxDistance)
{
    AudioSource* read = NewStoredSource();
    const TypeTree tree = SourceTree(*read, 2);
    ASSERT_TRUE(SafeReadObjectBytes(*read, tree, PythonSourceBytes(false)));
    const AnimationCurve& curve = read->GetCustomRolloffCurve();
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_FLOAT_EQ(curve.GetKey(1).time, 0.5F / 40.0F);
    EXPECT_FLOAT_EQ(curve.GetKey(2).time, 1.0F / 40.0F);
    EXPECT_EQ(curve.GetKey(1).value, 0.25F);
    DestroySingleObject(read);

    AudioSource* current = NewStoredSource();
    ASSERT_TRUE(SafeReadObjectBytes(*current, SourceTree(*current, 3), PythonSourceBytes(false)));
    EXPECT_EQ(current->GetCustomRolloffCurve().GetKey(2).time, 1.0F);
    DestroySingleObject(current);
}

TEST(AudioSourceLayout, VersionOneRolloffBecomesACustomCurve)
{
    VersionOneSourceLayout layout;
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, reinterpret_cast<char*>(&layout), int(sizeof(layout)));
    proxy.BeginTransfer("Base", "AudioSource", reinterpret_cast<char*>(&layout), kNoTransferFlags);
    layout.Transfer(proxy);
    proxy.EndTransfer();

    struct Key
    {
        float time, value, inSlope, outSlope;
    };
    struct Case
    {
        float volume, minVolume, maxVolume, rolloffFactor, maxDistance;
        std::vector<Key> keys;
    };
    // Worked by hand from gain(d) = clamp(volume / ((d - 1) * factor + 1)) between the volumes (the volume
    // itself where the divisor is not positive), slopes over h = t / 10 on either side. Factor 1 and max
    // distance 1 give 1 everywhere; factor 2 keeps the volume (0.8) until the divisor turns positive at
    // 0.5, caps at the max volume, falls as 0.8 / (2d - 1) and ends on the min volume.
    const Case kCases[] = {
        {1.0F, 0.0F, 1.0F, 1.0F, 1.0F, {{0.0F, 1.0F, 0, 0}, {0.1F, 1.0F, 0, 0}, {0.2F, 1.0F, 0, 0}, {0.4F, 1.0F, 0, 0}, {0.8F, 1.0F, 0, 0}, {1.0F, 1.0F, 0, 0}}},
        {0.8F, 0.1F, 1.0F, 2.0F, 12.0F,
         {{0.0F, 0.8F, 0, 0},
          {0.1F, 0.8F, 0, 0},
          {0.2F, 0.8F, 0, 0},
          {0.4F, 0.8F, 0, 0},
          {0.8F, 1.0F, 0, 0},
          {1.6F, 0.363636F, -0.386847F, -0.2886F},
          {3.2F, 0.148148F, -0.062247F, -0.049056F},
          {6.4F, 0.1F, 0, 0},
          {12.0F, 0.1F, 0, 0}}},
    };
    for (const Case& c : kCases)
    {
        // Behaviour fields, null clip, play on awake, then volume, pitch 1, the volumes, the factor, no loop.
        std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0};
        for (float f : {c.volume, 1.0F, c.minVolume, c.maxVolume, c.rolloffFactor})
        {
            uint8_t b[4];
            std::memcpy(b, &f, 4);
            bytes.insert(bytes.end(), b, b + 4);
        }
        bytes.push_back(0);

        AudioSource* source = NewStoredSource();
        // Version 1 stores no max distance: the curve spans the one the source has.
        source->SetMaxDistance(c.maxDistance);
        ASSERT_TRUE(SafeReadObjectBytes(*source, tree, bytes));
        EXPECT_EQ(source->GetRolloffMode(), 2);
        const AnimationCurve& curve = source->GetCustomRolloffCurve();
        ASSERT_EQ(curve.GetKeyCount(), int(c.keys.size())) << "factor " << c.rolloffFactor;
        for (size_t i = 0; i < c.keys.size(); ++i)
        {
            const AnimationCurve::Keyframe& key = curve.GetKey(int(i));
            EXPECT_NEAR(key.time, c.keys[i].time, 1e-5F) << "factor " << c.rolloffFactor << " key " << i;
            EXPECT_NEAR(key.value, c.keys[i].value, 1e-5F) << "factor " << c.rolloffFactor << " key " << i;
            // The first and last keys' slopes are the curve's own.
            if (i == 0 || i + 1 == c.keys.size())
                continue;
            EXPECT_NEAR(key.inSlope, c.keys[i].inSlope, 1e-3F) << "factor " << c.rolloffFactor << " key " << i;
            EXPECT_NEAR(key.outSlope, c.keys[i].outSlope, 1e-3F) << "factor " << c.rolloffFactor << " key " << i;
        }
        DestroySingleObject(source);
    }
}

TEST(AudioSourceSettings, DefaultsOfANewSource)
{
    AudioSource* source = NewStoredSource();
    EXPECT_TRUE(source->GetPlayOnAwake());
    EXPECT_EQ(source->GetVolume(), 1.0F);
    EXPECT_EQ(source->GetPriority(), 128);
    EXPECT_EQ(source->GetMaxDistance(), 500.0F);
    EXPECT_EQ(source->GetInsideConeAngle(), 360.0F);
    EXPECT_EQ(source->GetOutsideConeVolume(), 1.0F);
    const AnimationCurve& rolloff = source->GetCustomRolloffCurve();
    ASSERT_EQ(rolloff.GetKeyCount(), 2);
    EXPECT_EQ(rolloff.GetKey(0).value, 1.0F);
    EXPECT_EQ(rolloff.GetKey(1).time, 1.0F);
    EXPECT_EQ(rolloff.GetKey(1).value, 0.0F);
    EXPECT_EQ(source->GetPanLevel(), 1.0F);
    EXPECT_EQ(source->GetSpread(), 0.0F);
    DestroySingleObject(source);
}

TEST(AudioSourceSettings, LimitsOfTheSettersAndOfCheckConsistency)
{
    AudioSource* source = NewStoredSource();
    source->SetSpread(400.0F);
    EXPECT_EQ(source->GetCustomSpreadCurve().GetKey(0).value, 1.0F);
    EXPECT_EQ(source->GetSpread(), 360.0F);
    source->SetPanLevel(-1.0F);
    EXPECT_EQ(source->GetPanLevel(), 0.0F);

    source->SetPitch(4.0F);
    EXPECT_EQ(source->GetPitch(), 4.0F);
    source->CheckConsistency();
    EXPECT_EQ(source->GetPitch(), 3.0F);

    source->SetMinDistance(10.0F);
    source->SetMaxDistance(2.0F);
    EXPECT_EQ(source->GetMaxDistance(), 10.0F);
    source->CheckConsistency();
    EXPECT_EQ(source->GetMaxDistance(), 10.0F + 0.000001F);

    AnimationCurve loud;
    const AnimationCurve::Keyframe key(0.0F, 7.0F);
    loud.Assign(&key, &key + 1);
    source->SetCustomRolloffCurve(loud);
    source->GetCustomPanLevelCurve().GetKeys().clear();
    source->CheckConsistency();
    ASSERT_EQ(source->GetCustomRolloffCurve().GetKeyCount(), 1);
    EXPECT_EQ(source->GetCustomRolloffCurve().GetKey(0).value, 1.0F);
    EXPECT_EQ(source->GetPanLevel(), 1.0F);
    DestroySingleObject(source);
}

TEST(AudioSourceSettings, InfiniteAndNaNPitchesAreRefused)
{
    AudioSource* source = NewStoredSource();
    source->SetPitch(1.5F);
    struct Case
    {
        float pitch;
        const char* message;
    };
    const Case cases[] = {
        {std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {-std::numeric_limits<float>::infinity(), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"},
        {std::numeric_limits<float>::quiet_NaN(), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!"},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        source->SetPitch(c.pitch);
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
        EXPECT_EQ(source->GetPitch(), 1.5F);
    }
    DestroySingleObject(source);
}

TEST_F(AudioSourceTest, PlayRegistersAndRestartsFromTheStoredPositionOnANewChannel)
{
    EXPECT_FALSE(m_Source->IsPlaying());
    m_Source->Play();
    const AudioKitChannel first = m_Source->GetMainChannel();
    ASSERT_TRUE(first);
    EXPECT_FALSE(ChannelPaused(first));
    EXPECT_TRUE(m_Source->IsPlaying());
    EXPECT_TRUE(m_Manager->IsSourceActive(m_Source));
    void* userData = nullptr;
    Kit().ChannelGetUserData(first, &userData);
    EXPECT_EQ(GetChannelOwnerFromUserData(userData), static_cast<AudioChannelOwner*>(m_Source));

    m_Source->SetSamplePosition(0);
    m_Source->SetSecPosition(10.0F);
    m_Source->Play();
    const AudioKitChannel second = m_Source->GetMainChannel();
    EXPECT_FALSE(second == first);
    EXPECT_FALSE(ChannelAlive(first));
    unsigned position = 0;
    Kit().ChannelGetPosition(second, &position, kAudioKitTimeUnitPcm);
    EXPECT_GE(position, 441000U);
    EXPECT_LT(position, 441000U + 44100U);
}

TEST_F(AudioSourceTest, PauseThenPlayResumesTheSameChannel)
{
    m_Source->Play();
    const AudioKitChannel channel = m_Source->GetMainChannel();
    m_Source->Pause();
    EXPECT_TRUE(ChannelPaused(channel));
    EXPECT_TRUE(m_Source->IsPaused());
    EXPECT_FALSE(m_Source->IsPlaying());
    m_Source->Play();
    EXPECT_TRUE(m_Source->GetMainChannel() == channel);
    EXPECT_FALSE(ChannelPaused(channel));
    EXPECT_TRUE(m_Source->IsPlaying());
}

TEST_F(AudioSourceTest, OneShotsIgnorePauseAndEndOnlyWithStopIncludingOneShots)
{
    m_Source->SetAudioClip(nullptr);
    m_Source->SetLoop(true);
    AudioClip* shot = NewToneClip(5);
    m_Source->PlayOneShot(*shot, 0.5F);
    ASSERT_EQ(m_Source->GetOneShots().size(), 1U);
    const AudioKitChannel channel = m_Source->GetOneShots()[0]->channel;
    EXPECT_FALSE(m_Source->GetMainChannel());
    EXPECT_TRUE(m_Manager->IsSourceActive(m_Source));
    void* userData = nullptr;
    Kit().ChannelGetUserData(channel, &userData);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(userData) & 1U, 1U);
    EXPECT_EQ(GetChannelOwnerFromUserData(userData), static_cast<AudioChannelOwner*>(m_Source));
    uint32_t mode = 0;
    Kit().ChannelGetMode(channel, &mode);
    EXPECT_NE(mode & kAudioKitLoopOff, 0U);
    float volume = 0.0F;
    Kit().ChannelGetVolume(channel, &volume);
    EXPECT_EQ(volume, 0.5F);

    m_Source->Pause();
    EXPECT_FALSE(ChannelPaused(channel));
    m_Source->Stop(false);
    EXPECT_TRUE(ChannelAlive(channel));
    EXPECT_TRUE(m_Manager->IsSourceActive(m_Source));
    m_Source->Stop(true);
    EXPECT_FALSE(ChannelAlive(channel));
    EXPECT_TRUE(m_Source->GetOneShots().empty());
    EXPECT_FALSE(m_Manager->IsSourceActive(m_Source));
    DestroySingleObject(shot);
}

TEST_F(AudioSourceTest, SettingTheSameClipKeepsPlayingAndAnotherStops)
{
    m_Source->Play();
    const AudioKitChannel channel = m_Source->GetMainChannel();
    m_Source->SetAudioClip(m_Clip);
    EXPECT_TRUE(m_Source->GetMainChannel() == channel);
    EXPECT_TRUE(ChannelAlive(channel));

    AudioClip* other = NewToneClip(1);
    m_Source->SetAudioClip(other);
    EXPECT_FALSE(m_Source->GetMainChannel());
    EXPECT_FALSE(ChannelAlive(channel));
    EXPECT_FALSE(m_Source->IsPlaying());
    EXPECT_FALSE(m_Manager->IsSourceActive(m_Source));
    m_Source->SetAudioClip(nullptr);
    DestroySingleObject(other);
}

TEST_F(AudioSourceTest, GroupsHangUnderTheTargetOfTheFlagsAndBypassedEffectsLeaveTheWetGroupLoose)
{
    m_Source->Play();
    m_Source->PlayOneShot(*m_Clip, 1.0F);
    struct Row
    {
        bool bypassListenerEffects, ignoreListenerVolume;
        AudioManager::ChannelGroupSlot target;
    };
    const Row rows[] = {
        {false, false, AudioManager::kGroupFXUseVolume},
        {false, true, AudioManager::kGroupFXIgnoreVolume},
        {true, false, AudioManager::kGroupNoFXUseVolume},
        {true, true, AudioManager::kGroupNoFXIgnoreVolume},
    };
    auto parentOf = [&](AudioKitChannelGroup group) {
        AudioKitChannelGroup parent;
        EXPECT_EQ(Kit().ChannelGroupGetParentGroup(group, &parent), kAudioKitOk);
        return parent;
    };
    const AudioKitChannelGroup dry = m_Source->GetDryGroup(), wet = m_Source->GetWetGroup();
    ASSERT_TRUE(dry);
    ASSERT_TRUE(wet);
    for (const Row& row : rows)
    {
        m_Source->SetBypassListenerEffects(row.bypassListenerEffects);
        m_Source->SetIgnoreListenerVolume(row.ignoreListenerVolume);
        const AudioKitChannelGroup target = m_Manager->GetChannelGroup(row.target);
        // Bypassed and back again: clearing the bypass hangs the dry group under the wet group again.
        for (bool bypass : {false, true, false})
        {
            SCOPED_TRACE(testing::Message() << "listener effects bypassed " << row.bypassListenerEffects << ", listener volume ignored "
                                            << row.ignoreListenerVolume << ", effects bypassed " << bypass);
            m_Source->SetBypassEffects(bypass);
            EXPECT_TRUE(m_Source->GetDryGroup() == dry);
            EXPECT_TRUE(m_Source->GetWetGroup() == wet);
            for (AudioKitChannel channel : {m_Source->GetMainChannel(), m_Source->GetOneShots()[0]->channel})
            {
                AudioKitChannelGroup group;
                ASSERT_EQ(Kit().ChannelGetChannelGroup(channel, &group), kAudioKitOk);
                EXPECT_TRUE(group == dry);
            }
            if (bypass)
            {
                EXPECT_TRUE(parentOf(dry) == target);
                EXPECT_FALSE(parentOf(wet));
            }
            else
            {
                EXPECT_TRUE(parentOf(dry) == wet);
                EXPECT_TRUE(parentOf(wet) == target);
            }
        }
    }
}

TEST_F(AudioSourceTest, DisabledSourcesWarnAndDisabledAudioPlaysNothingSilently)
{
    m_Source->SetEnabled(false);
    {
        LogCapture log;
        m_Source->Play();
        m_Source->PlayOneShot(*m_Clip, 1.0F);
        EXPECT_EQ(log.Count("Can not play a disabled audio source"), 2);
    }
    EXPECT_FALSE(m_Source->GetMainChannel());
    EXPECT_TRUE(m_Source->GetOneShots().empty());
    m_Manager->m_DisableAudio = true;
    LogCapture log;
    m_Source->SetEnabled(true);
    m_Source->Play();
    m_Source->PlayOneShot(*m_Clip, 1.0F);
    EXPECT_FALSE(m_Source->GetMainChannel());
    EXPECT_TRUE(m_Source->GetOneShots().empty());
    EXPECT_EQ(log.Count("Can not play a disabled audio source"), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeStartsOnlyInAPlayingWorld)
{
    for (bool playing : {false, true})
    {
        SetIsWorldPlaying(playing);
        Nerin::GameObject* go = CreateGameObject("awake", "Transform", nullptr);
        auto* source = static_cast<AudioSource*>(AddComponent(*go, "AudioSource", nullptr));
        ASSERT_NE(source, nullptr);
        EXPECT_FALSE(source->GetMainChannel());
        source->SetAudioClip(m_Clip);
        source->SetEnabled(false);
        source->SetEnabled(true);
        EXPECT_EQ(bool(source->GetMainChannel()), playing) << playing;
        DestroyObjectHighLevel(go);
    }
    SetIsWorldPlaying(false);
}

TEST_F(AudioSourceTest, PlaysWhilePausedGoToThePausedRegistryUnlessTheSourceIgnoresThePause)
{
    m_Manager->SetPause(true);
    m_Source->Play();
    EXPECT_TRUE(ChannelPaused(m_Source->GetMainChannel()));
    EXPECT_TRUE(m_Manager->IsSourcePaused(m_Source));
    EXPECT_FALSE(m_Manager->IsSourceActive(m_Source));
    m_Source->Stop(true);
    EXPECT_FALSE(m_Manager->IsSourcePaused(m_Source));

    m_Source->SetIgnoreListenerPause(true);
    m_Source->Play();
    EXPECT_FALSE(ChannelPaused(m_Source->GetMainChannel()));
    EXPECT_TRUE(m_Manager->IsSourceActive(m_Source));

    m_Manager->SetPause(false);
    EXPECT_FALSE(ChannelPaused(m_Source->GetMainChannel()));
}

TEST_F(AudioSourceTest, ThePauseOfAllAudioPausesAndResumesSourcesAndOneShots)
{
    m_Source->Play();
    Nerin::GameObject* other = CreateGameObject("self paused", "Transform", "AudioSource", nullptr);
    auto* selfPaused = other->QueryComponent<AudioSource>();
    selfPaused->SetAudioClip(m_Clip);
    selfPaused->Play();
    selfPaused->Pause();
    Nerin::GameObject* shots = CreateGameObject("one-shots", "Transform", "AudioSource", nullptr);
    auto* shotSource = shots->QueryComponent<AudioSource>();
    shotSource->PlayOneShot(*m_Clip, 1.0F);
    const AudioKitChannel shot = shotSource->GetOneShots()[0]->channel;

    m_Manager->SetPause(true);
    m_Manager->SetPause(true);
    EXPECT_TRUE(m_Manager->IsPaused());
    EXPECT_TRUE(ChannelPaused(m_Source->GetMainChannel()));
    EXPECT_TRUE(m_Manager->IsSourcePaused(m_Source));
    EXPECT_TRUE(m_Manager->IsSourceActive(selfPaused));
    EXPECT_TRUE(m_Manager->IsSourceActive(shotSource));
    EXPECT_TRUE(ChannelPaused(shot));
    const double frozen = m_Manager->GetDSPTime();
    EXPECT_EQ(m_Manager->GetDSPTime(), frozen);

    m_Manager->SetPause(false);
    EXPECT_FALSE(m_Manager->IsPaused());
    EXPECT_FALSE(ChannelPaused(m_Source->GetMainChannel()));
    EXPECT_TRUE(m_Manager->IsSourceActive(m_Source));
    EXPECT_TRUE(ChannelPaused(selfPaused->GetMainChannel()));
    EXPECT_FALSE(selfPaused->IsPlaying());
    EXPECT_FALSE(ChannelPaused(shot));
    const double resumed = m_Manager->GetDSPTime();
    EXPECT_GE(resumed, frozen);
    EXPECT_LT(resumed, frozen + 0.5);

    DestroyObjectHighLevel(other);
    DestroyObjectHighLevel(shots);
}

TEST_F(AudioSourceTest, EndedChannelsAreForgottenByTheFrameUpdate)
{
    AudioClip* brief = NewToneClip(1);
    m_Source->SetAudioClip(brief);
    m_Source->Play();
    const AudioKitChannel channel = m_Source->GetMainChannel();
    Kit().ChannelStop(channel);
    m_Manager->Update();
    EXPECT_EQ(m_Source->GetUpdateMode(), 2);
    EXPECT_FALSE(m_Source->GetMainChannel());
    EXPECT_TRUE(m_Manager->IsSourceActive(m_Source));
    m_Source->SetAudioClip(nullptr);
    DestroySingleObject(brief);
}

TEST_F(AudioSourceTest, ARelativeDelayCountsFromTheNextAudioUpdate)
{
    m_Source->Play(-1.5);
    const AudioKitChannel channel = m_Source->GetMainChannel();
    EXPECT_TRUE(ChannelPaused(channel));
    EXPECT_FALSE(m_Source->HasScheduledStart());
    const uint64_t rate = uint64_t(m_Manager->GetOutputRate());
    const uint64_t before = m_Manager->GetDSPClock();
    m_Manager->Update();
    const uint64_t after = m_Manager->GetDSPClock();
    uint64_t start = 0;
    ASSERT_EQ(Kit().ChannelGetDelay(channel, kAudioKitDelayDSPClockStart, &start), kAudioKitOk);
    EXPECT_GE(start, before + rate * 3 / 2);
    EXPECT_LE(start, after + rate * 3 / 2);
    EXPECT_TRUE(m_Source->HasScheduledStart());
    EXPECT_FALSE(ChannelPaused(channel));
    EXPECT_TRUE(m_Source->IsPlaying());
    m_Source->Stop(true);
    EXPECT_FALSE(m_Source->HasScheduledStart());
}

TEST_F(AudioSourceTest, AScheduledStartKeepsItsAudioTimeAcrossAPause)
{
    const double at = m_Manager->GetDSPTime() + 2.0;
    const uint64_t rate = uint64_t(m_Manager->GetOutputRate());
    m_Source->Play(at);
    m_Manager->Update();
    const AudioKitChannel channel = m_Source->GetMainChannel();
    uint64_t start = 0;
    ASSERT_EQ(Kit().ChannelGetDelay(channel, kAudioKitDelayDSPClockStart, &start), kAudioKitOk);
    EXPECT_EQ(start, uint64_t(at * double(rate)) + m_Manager->GetAccumulatedPauseTicks());

    m_Manager->SetPause(true);
    const double frozen = m_Manager->GetDSPTime();
    // The no-sound output mixes in real time: wait for one more block, so the pause has a length.
    const uint64_t pausedAt = m_Manager->GetDSPClock();
    while (m_Manager->GetDSPClock() == pausedAt)
        std::this_thread::yield();
    EXPECT_EQ(m_Manager->GetDSPTime(), frozen);
    m_Manager->SetPause(false);
    EXPECT_GT(m_Manager->GetAccumulatedPauseTicks(), 0U);
    uint64_t moved = 0;
    ASSERT_EQ(Kit().ChannelGetDelay(channel, kAudioKitDelayDSPClockStart, &moved), kAudioKitOk);
    EXPECT_EQ(moved - start, m_Manager->GetAccumulatedPauseTicks());
    EXPECT_EQ(moved - m_Manager->GetAccumulatedPauseTicks(), uint64_t(at * double(rate)));
    EXPECT_FALSE(ChannelPaused(channel));
}

TEST_F(AudioSourceTest, TheRolloffCallbackReadsTheSourcesCurrentSettings)
{
    m_Source->Play();
    m_Source->PlayOneShot(*m_Clip, 1.0F);
    const AudioKitChannel channels[2] = {m_Source->GetMainChannel(), m_Source->GetOneShots()[0]->channel};
    m_Source->SetRolloffMode(1);
    m_Source->SetMinDistance(1.0F);
    m_Source->SetMaxDistance(11.0F);
    for (const AudioKitChannel& channel : channels)
    {
        EXPECT_FLOAT_EQ(AudioRolloffCallback(Kit(), channel, 6.0F), 0.5F);
        EXPECT_EQ(AudioRolloffCallback(Kit(), channel, 20.0F), 0.0F);
    }
    m_Source->SetRolloffMode(0);
    EXPECT_FLOAT_EQ(AudioRolloffCallback(Kit(), channels[0], 4.0F), 0.25F);
    // A custom curve is read at distance / MaxDistance; with MaxDistance 0 the gain is 1.
    m_Source->SetRolloffMode(2);
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0F, 1.0F), AnimationCurve::Keyframe(1.0F, 0.0F)};
    keys[0].outSlope = keys[1].inSlope = -1.0F;
    AnimationCurve line;
    line.Assign(keys, keys + 2);
    m_Source->SetCustomRolloffCurve(line);
    m_Source->SetMinDistance(0.0F);
    m_Source->SetMaxDistance(0.0F);
    for (const AudioKitChannel& channel : channels)
        EXPECT_EQ(AudioRolloffCallback(Kit(), channel, 30.0F), 1.0F);
    m_Source->SetMaxDistance(60.0F);
    EXPECT_FLOAT_EQ(AudioRolloffCallback(Kit(), channels[1], 30.0F), 0.5F);
}

// A movie's sound track: the clip is an endless 16-bit stream of the movie's channels and rate that the kit
// reads from the movie queue in whole requests (what does not fill one stays queued); the source hands
// the movie its main channel and keeps the pitch within [0, 3].
TEST_F(AudioSourceTest, AMovieClipStreamsTheQueueAndLimitsThePitch)
{
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_AUDIO_TEST_SCRIPTS) + "/make_ogg.py", run.Argument("tone.ogg") + " 2"));
    const std::vector<uint8_t> ogg = run.ReadBytes("tone.ogg");
    MoviePlayback playback;
    ASSERT_TRUE(playback.LoadMovieData(ogg.data(), ogg.size()));
    ASSERT_EQ(2, playback.GetMovieAudioChannelCount());

    auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
    clip->Reset();
    clip->InitMovieStream(&playback);
    playback.SetMovieAudioClip(clip);
    EXPECT_FALSE(clip->GetSound());
    ASSERT_TRUE(clip->ReadyToPlay());
    ASSERT_TRUE(clip->GetSound());
    EXPECT_TRUE(clip->IsKitStream());
    EXPECT_EQ(2, clip->GetChannelCount());
    EXPECT_EQ(playback.GetMovieAudioRate(), clip->GetFrequency());
    EXPECT_EQ(kAudioKitFormatPcm16, clip->GetFormat());

    m_Source->SetAudioClip(clip);
    m_Source->SetPitch(4.0F);
    EXPECT_EQ(3.0F, m_Source->GetPitch());
    m_Source->SetPitch(-1.0F);
    EXPECT_EQ(0.0F, m_Source->GetPitch());
    m_Source->SetPitch(1.0F);
    m_Source->Play();
    ASSERT_NE(nullptr, playback.GetAudioChannel());
    EXPECT_EQ(m_Source, playback.GetAudioChannel()->GetUserData());
    EXPECT_TRUE(playback.GetAudioChannel()->IsPlaying());

    // The kit's stream reads 4096-byte requests (1024 stereo frames) ahead of the mixer.
    const std::vector<uint8_t> pcm(16384, 0x20);
    ASSERT_TRUE(clip->QueueAudioData(pcm.data(), pcm.size()));
    for (int i = 0; i < 2000 && clip->GetQueuedAudioSize() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(0u, clip->GetQueuedAudioSize());
    ASSERT_TRUE(clip->QueueAudioData(pcm.data(), 8000));
    for (int i = 0; i < 2000 && clip->GetQueuedAudioSize() != 8000 - 4096; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(size_t(8000 - 4096), clip->GetQueuedAudioSize());

    m_Source->Stop(true);
    m_Source->SetAudioClip(m_Clip);
    DestroySingleObject(clip);
    EXPECT_EQ(nullptr, playback.GetMovieAudioClip());
}
