// The audio listener: registration (the newest listener is the current one), the update mode, and what
// it hands the kit: position, velocity over the time step (zero on the first update) and unit axes.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Runtime/Audio/AudioTestSupport.h"

namespace
{
class AudioListenerTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager), 0, kMemBaseObject, kObjectCreateDefault));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetDeltaTimeHack(0.5F);
        StartManager();
        m_Object = CreateGameObject("ears", "Transform", "AudioListener", nullptr);
        m_Listener = m_Object->QueryComponent<AudioListener>();
    }
    void TearDown() override
    {
        DestroyObjectHighLevel(m_Object);
        AudioManagerTest::TearDown();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
    }
    void KitListener(AudioKitVector& position, AudioKitVector& velocity, AudioKitVector& forward, AudioKitVector& up)
    {
        ASSERT_EQ(m_Manager->GetKitSystem()->Get3DListenerAttributes(0, &position, &velocity, &forward, &up), kAudioKitOk);
    }

    TimeManager* m_Time = nullptr;
    Nerin::GameObject* m_Object = nullptr;
    AudioListener* m_Listener = nullptr;
};

float Length(const AudioKitVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
} // namespace

TEST_F(AudioListenerTest, TheNewestRegisteredListenerIsTheCurrentOne)
{
    EXPECT_EQ(m_Manager->GetAudioListener(), m_Listener);
    Nerin::GameObject* other = CreateGameObject("other ears", "Transform", "AudioListener", nullptr);
    auto* second = other->QueryComponent<AudioListener>();
    EXPECT_EQ(m_Manager->GetAudioListener(), second);
    second->SetEnabled(false);
    EXPECT_EQ(m_Manager->GetAudioListener(), m_Listener);
    second->SetEnabled(true);
    EXPECT_EQ(m_Manager->GetAudioListener(), second);
    DestroyObjectHighLevel(other);
    EXPECT_EQ(m_Manager->GetAudioListener(), m_Listener);
}

TEST_F(AudioListenerTest, WithoutABodyItUpdatesEveryFrameOnly)
{
    m_Object->GetComponent<Transform>().SetPosition(Vector3f(1.0F, 2.0F, 3.0F));
    m_Manager->FixedUpdate();
    EXPECT_EQ(m_Listener->GetUpdateMode(), 2);
    AudioKitVector p, v, f, u;
    KitListener(p, v, f, u);
    EXPECT_EQ(p.x, 0.0F);
    m_Manager->Update();
    KitListener(p, v, f, u);
    EXPECT_EQ(p.x, 1.0F);
    EXPECT_EQ(p.z, 3.0F);
}

TEST_F(AudioListenerTest, FirstVelocityIsZeroThenTheDisplacementOverTheStep)
{
    Transform& transform = m_Object->GetComponent<Transform>();
    transform.SetPosition(Vector3f(5.0F, 0.0F, 0.0F));
    m_Listener->SetEnabled(false);
    m_Listener->SetEnabled(true);
    m_Manager->Update();
    AudioKitVector p, v, f, u;
    KitListener(p, v, f, u);
    EXPECT_EQ(v.x, 0.0F);
    transform.SetPosition(Vector3f(6.0F, 0.0F, -1.0F));
    m_Manager->Update();
    KitListener(p, v, f, u);
    EXPECT_FLOAT_EQ(v.x, 2.0F);
    EXPECT_FLOAT_EQ(v.z, -2.0F);
    EXPECT_EQ(m_Listener->GetLastPosition().x, 6.0F);
}

TEST_F(AudioListenerTest, ForwardAndUpAreUnitVectorsUnderScaleAndMirroring)
{
    Transform& transform = m_Object->GetComponent<Transform>();
    const Vector3f scales[] = {Vector3f(1, 1, 1), Vector3f(3, 0.5F, 7), Vector3f(-2, 1, -4)};
    for (const Vector3f& scale : scales)
    {
        transform.SetLocalScale(scale);
        transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 3.14159265F / 2.0F));
        m_Manager->Update();
        AudioKitVector p, v, f, u;
        KitListener(p, v, f, u);
        EXPECT_NEAR(Length(f), 1.0F, 1e-5F) << scale.x;
        EXPECT_NEAR(Length(u), 1.0F, 1e-5F) << scale.x;
        EXPECT_NEAR(std::fabs(f.x), 1.0F, 1e-5F) << scale.x;
        EXPECT_NEAR(std::fabs(u.y), 1.0F, 1e-5F) << scale.x;
    }
}

TEST_F(AudioListenerTest, ASourceMeasuresItsDisplacementOncePerUpdateOverTheStep)
{
    Nerin::GameObject* go = CreateGameObject("moving speaker", "Transform", "AudioSource", nullptr);
    auto* source = go->QueryComponent<AudioSource>();
    auto* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip), 0, kMemBaseObject, kObjectCreateDefault));
    clip->Reset();
    const std::vector<uint8_t> wav = MonoWav(44100 * 10, 44100);
    ASSERT_TRUE(clip->SetAudioData(wav.data(), wav.size(), true, false, AudioClip::kDecompressOnLoad, false, 20, 0));
    source->SetAudioClip(clip);
    source->Play();
    source->PlayOneShot(*clip, 1.0F);
    source->PlayOneShot(*clip, 1.0F);
    m_Manager->Update();
    EXPECT_EQ(source->GetVelocity().x, 0.0F);
    go->GetComponent<Transform>().SetPosition(Vector3f(0.0F, 1.5F, 0.0F));
    m_Manager->Update();
    EXPECT_EQ(source->GetUpdateMode(), 2);
    EXPECT_FLOAT_EQ(source->GetVelocity().y, 3.0F);
    EXPECT_EQ(source->GetOneShots().size(), 2U);
    source->SetAudioClip(nullptr);
    DestroyObjectHighLevel(go);
    DestroySingleObject(clip);
}
