// What a source's channel update and settings hand the kit: the pan-level and spread curves read at
// distance / MaxDistance from the listener, the cone along the forward axis, Doppler level and priority,
// the reverb send, a body's velocity through the physics interface, and the channel's signal data.

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

namespace
{
// Stands in for physics: one game object carries a body moving at a fixed velocity.
class OneBody final : public IPhysics
{
public:
    bool GetRigidbodyVelocity(Nerin::GameObject& gameObject, Vector3f& velocity) override
    {
        if (&gameObject != body)
            return false;
        velocity = Vector3f(5.0F, 0.0F, -2.0F);
        return true;
    }
    Nerin::GameObject* body = nullptr;
};

class AudioSource3DTest : public AudioManagerTest
{
protected:
    // The physics service installed before the test (the physics module's, when the program has it).
    IPhysics* const m_InstalledPhysics = GetIPhysics();
    void SetUp() override
    {
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetDeltaTimeHack(0.5F);
        StartManager();
        m_Ears = CreateGameObject("ears", "Transform", "AudioListener", nullptr);
        m_Object = CreateGameObject("speaker", "Transform", "AudioSource", nullptr);
        m_Source = m_Object->QueryComponent<AudioSource>();
        m_Clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
        m_Clip->Reset();
        const std::vector<uint8_t> wav = MonoWav(44100 * 10, 44100);
        EXPECT_TRUE(m_Clip->SetAudioData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, false, 20, 0));
        m_Source->SetAudioClip(m_Clip);
    }
    void TearDown() override
    {
        SetIPhysics(m_InstalledPhysics);
        m_Source->SetAudioClip(nullptr);
        DestroyObjectHighLevel(m_Object);
        DestroyObjectHighLevel(m_Ears);
        DestroySingleObject(m_Clip);
        AudioManagerTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
    }
    AudioKitSystem& Kit() { return *m_Manager->GetKitSystem(); }
    std::vector<AudioKitChannel> Channels()
    {
        std::vector<AudioKitChannel> channels{m_Source->GetMainChannel()};
        for (const AudioSource::OneShot* oneShot : m_Source->GetOneShots())
            channels.push_back(oneShot->channel);
        return channels;
    }

    TimeManager* m_Time = nullptr;
    Nerin::GameObject* m_Ears = nullptr;
    Nerin::GameObject* m_Object = nullptr;
    AudioSource* m_Source = nullptr;
    AudioClip* m_Clip = nullptr;
};

AnimationCurve Line(float from, float to)
{
    AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0F, from), AnimationCurve::Keyframe(1.0F, to)};
    keys[0].outSlope = keys[1].inSlope = to - from;
    AnimationCurve curve;
    curve.Assign(keys, keys + 2);
    return curve;
}
} // namespace

TEST_F(AudioSource3DTest, TheChannelUpdateReadsTheCurvesAtTheListenersDistanceOverMaxDistance)
{
    m_Source->SetMaxDistance(100.0F);
    m_Source->GetCustomPanLevelCurve() = Line(1.0F, 0.0F);
    m_Source->SetSpread(90.0F);
    m_Source->Play();
    m_Source->PlayOneShot(*m_Clip, 0.5F);
    struct Case
    {
        float z;        // the source's distance ahead of the listener at the origin
        float panLevel; // the curve at z / 100, clamped to its keys
    };
    const Case kCases[] = {{50.0F, 0.5F}, {25.0F, 0.75F}, {250.0F, 0.0F}, {0.0F, 1.0F}};
    for (const Case& c : kCases)
    {
        m_Object->GetComponent<Transform>().SetPosition(Vector3f(0.0F, 0.0F, c.z));
        m_Manager->Update();
        for (const AudioKitChannel& channel : Channels())
        {
            float level = -1.0F, spread = -1.0F;
            ASSERT_EQ(Kit().ChannelGet3DPanLevel(channel, &level), kAudioKitOk);
            ASSERT_EQ(Kit().ChannelGet3DSpread(channel, &spread), kAudioKitOk);
            EXPECT_NEAR(level, c.panLevel, 1e-5F) << "at " << c.z;
            EXPECT_FLOAT_EQ(spread, 90.0F);
            AudioKitVector position;
            ASSERT_EQ(Kit().ChannelGet3DAttributes(channel, &position, nullptr), kAudioKitOk);
            EXPECT_EQ(position.z, c.z);
        }
    }
    // Pan level 0 by the setter: one key of 0 at every distance.
    m_Source->SetPanLevel(-1.0F);
    m_Manager->Update();
    float level = -1.0F;
    ASSERT_EQ(Kit().ChannelGet3DPanLevel(m_Source->GetMainChannel(), &level), kAudioKitOk);
    EXPECT_EQ(level, 0.0F);
}

TEST_F(AudioSource3DTest, ConeDopplerAndPriorityReachEveryChannelAndTheConeFollowsTheForwardAxis)
{
    m_Source->Play();
    m_Source->PlayOneShot(*m_Clip, 1.0F);
    m_Source->SetInsideConeAngle(30.0F);
    m_Source->SetOutsideConeAngle(400.0F); // the kit keeps angles up to 360
    m_Source->SetOutsideConeVolume(0.3F);
    m_Source->SetDopplerLevel(2.0F);
    m_Source->SetPriority(7);
    // A quarter turn about +y takes the forward axis from +z to +x.
    m_Object->GetComponent<Transform>().SetRotation(Quaternionf(0.0F, std::sqrt(0.5F), 0.0F, std::sqrt(0.5F)));
    m_Manager->Update();
    for (const AudioKitChannel& channel : Channels())
    {
        float inside = 0.0F, outside = 0.0F, volume = 0.0F, doppler = 0.0F;
        int priority = 0;
        ASSERT_EQ(Kit().ChannelGet3DConeSettings(channel, &inside, &outside, &volume), kAudioKitOk);
        EXPECT_EQ(inside, 30.0F);
        EXPECT_EQ(outside, 360.0F);
        EXPECT_FLOAT_EQ(volume, 0.3F);
        ASSERT_EQ(Kit().ChannelGet3DDopplerLevel(channel, &doppler), kAudioKitOk);
        EXPECT_EQ(doppler, 2.0F);
        ASSERT_EQ(Kit().ChannelGetPriority(channel, &priority), kAudioKitOk);
        EXPECT_EQ(priority, 7);
        AudioKitVector cone;
        ASSERT_EQ(Kit().ChannelGet3DConeOrientation(channel, &cone), kAudioKitOk);
        EXPECT_NEAR(cone.x, 1.0F, 1e-5F);
        EXPECT_NEAR(cone.y, 0.0F, 1e-5F);
        EXPECT_NEAR(cone.z, 0.0F, 1e-5F);
    }
}

TEST_F(AudioSource3DTest, BypassingReverbZonesSendsRoomMinus10000OnEveryChannel)
{
    m_Source->Play();
    m_Source->PlayOneShot(*m_Clip, 1.0F);
    for (const bool bypass : {true, false})
    {
        m_Source->SetBypassReverbZones(bypass);
        for (const AudioKitChannel& channel : Channels())
        {
            AudioKitReverbChannelProperties send;
            send.room = 5;
            ASSERT_EQ(Kit().ChannelGetReverbProperties(channel, &send), kAudioKitOk);
            EXPECT_EQ(send.room, bypass ? -10000 : 0);
            EXPECT_EQ(send.direct, 0);
        }
    }
    // A channel started while the flag is set gets the send at once.
    m_Source->SetBypassReverbZones(true);
    m_Source->PlayOneShot(*m_Clip, 1.0F);
    AudioKitReverbChannelProperties send;
    ASSERT_EQ(Kit().ChannelGetReverbProperties(m_Source->GetOneShots().back()->channel, &send), kAudioKitOk);
    EXPECT_EQ(send.room, -10000);
}

TEST_F(AudioSource3DTest, ASourceOnABodyTakesItsVelocityAndOneBelowItItsDisplacement)
{
    Nerin::GameObject* child = CreateGameObject("child speaker", "Transform", "AudioSource", nullptr);
    child->GetComponent<Transform>().SetParent(&m_Object->GetComponent<Transform>());
    auto* below = child->QueryComponent<AudioSource>();
    below->SetAudioClip(m_Clip);
    OneBody physics;
    physics.body = m_Object;
    SetIPhysics(&physics);
    m_Source->Play();
    below->Play();
    // Riding on a body both are updated in fixed steps (the physics classes choose that mode themselves).
    m_Source->SetUpdateMode(1);
    below->SetUpdateMode(1);
    m_Object->GetComponent<Transform>().SetPosition(Vector3f(0.0F, 1.0F, 0.0F));
    m_Manager->FixedUpdate();
    EXPECT_EQ(m_Source->GetVelocity(), Vector3f(5.0F, 0.0F, -2.0F));
    EXPECT_FLOAT_EQ(below->GetVelocity().y, 2.0F); // moved 1 over the 0.5 s step
    AudioKitVector velocity;
    ASSERT_EQ(Kit().ChannelGet3DAttributes(m_Source->GetMainChannel(), nullptr, &velocity), kAudioKitOk);
    EXPECT_EQ(velocity.x, 5.0F);
    EXPECT_EQ(velocity.z, -2.0F);
    // Without physics installed the source measures its displacement too.
    SetIPhysics(nullptr);
    m_Manager->FixedUpdate();
    EXPECT_EQ(m_Source->GetVelocity(), Vector3f(0.0F, 0.0F, 0.0F));
    below->SetAudioClip(nullptr);
    DestroyObjectHighLevel(child);
}

TEST_F(AudioSource3DTest, OutputAndSpectrumDataComeFromTheMainChannel)
{
    std::vector<float> data(256, 7.0F);
    m_Source->GetOutputData(data.data(), 256, 0);
    m_Source->GetSpectrumData(data.data(), 128, 0, kAudioKitWindowHamming);
    EXPECT_EQ(data[0], 7.0F) << "without a channel the array is left alone";
    m_Source->Play();
    // The no-sound output mixes in real time: wait for more than 256 mixed frames. The first read
    // after them already holds the channel's latest samples.
    uint64_t start = m_Manager->GetDSPClock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (m_Manager->GetDSPClock() < start + 2048 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_Source->GetSpectrumData(data.data(), 128, 0, kAudioKitWindowHamming);
    float peak = 0.0F;
    for (int k = 0; k < 128; ++k)
        peak = std::max(peak, data[size_t(k)]);
    EXPECT_GT(peak, 0.0F);
    m_Source->GetOutputData(data.data(), 256, 0);
    peak = 0.0F;
    for (float v : data)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.0F);
}
