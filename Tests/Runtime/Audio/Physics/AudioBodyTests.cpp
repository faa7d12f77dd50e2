// A listener on or below a rigid body follows it in the fixed steps, not in the frame updates; one
// without a body in its parents updates every frame.

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
const ::testing::Environment* const s_BodyEnvironment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kMeshModule, &kRenderersModule, &kDynamicsModule, &kAudioModule}, EngineTestEnvironment::kWithMessageHandlers));

class AudioBodyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Time = Make<TimeManager>(ClassID(TimeManager));
        m_Time->Reset();
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        m_Time->SetDeltaTimeHack(0.5F);
        m_Physics = Make<PhysicsManager>(ClassID(PhysicsManager));
        m_Physics->Reset();
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, m_Physics);
        m_Physics->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Audio = Make<AudioManager>(ClassID(AudioManager));
        m_Audio->Reset();
        SetManagerPtrInContext(ManagerContext::kAudioManager, m_Audio);
        m_Audio->AwakeFromLoad(kDidLoadFromDisk);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyObjectHighLevel(*it);
        SetManagerPtrInContext(ManagerContext::kAudioManager, nullptr);
        DestroySingleObject(m_Audio);
        SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
        DestroySingleObject(m_Physics);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
    }
    template<class T>
    T* Make(int classID)
    {
        return static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
    }
    Nerin::GameObject* Object3(const char* name, const char* a, const char* b = nullptr)
    {
        Nerin::GameObject* go = CreateGameObject(name, "Transform", a, b, nullptr);
        m_Objects.push_back(go);
        return go;
    }
    float KitListenerX()
    {
        AudioKitVector p;
        EXPECT_EQ(m_Audio->GetKitSystem()->Get3DListenerAttributes(0, &p, nullptr, nullptr, nullptr), kAudioKitOk);
        return p.x;
    }

    TimeManager* m_Time = nullptr;
    PhysicsManager* m_Physics = nullptr;
    AudioManager* m_Audio = nullptr;
    std::vector<Nerin::GameObject*> m_Objects;
};
} // namespace

TEST_F(AudioBodyTest, AListenerOnOrBelowABodyUpdatesInTheFixedStepsOnly)
{
    Nerin::GameObject* body = Object3("body", "Rigidbody");
    Nerin::GameObject* child = Object3("ears below", "AudioListener");
    child->GetComponent<Transform>().SetParent(&body->GetComponent<Transform>());
    for (Nerin::GameObject* ears : {child, body})
    {
        SCOPED_TRACE(ears->GetName());
        if (ears == body)
        {
            child->QueryComponent<AudioListener>()->SetEnabled(false);
            AddComponents(*body, "AudioListener", nullptr);
        }
        auto* listener = ears->QueryComponent<AudioListener>();
        ASSERT_EQ(m_Audio->GetAudioListener(), listener);
        const float x = ears == child ? 4.0F : 9.0F;
        ears->GetComponent<Transform>().SetPosition(Vector3f(x, 0.0F, 0.0F));
        m_Audio->Update();
        EXPECT_EQ(listener->GetUpdateMode(), 1);
        EXPECT_NE(KitListenerX(), x) << "no frame update";
        m_Audio->FixedUpdate();
        EXPECT_EQ(KitListenerX(), x) << "the fixed step updates it";
    }
}

TEST_F(AudioBodyTest, AListenerBesideABodyUpdatesEveryFrame)
{
    Object3("body", "Rigidbody");
    Nerin::GameObject* ears = Object3("ears", "AudioListener");
    ears->GetComponent<Transform>().SetPosition(Vector3f(3.0F, 0.0F, 0.0F));
    m_Audio->FixedUpdate();
    EXPECT_EQ(ears->QueryComponent<AudioListener>()->GetUpdateMode(), 2);
    EXPECT_NE(KitListenerX(), 3.0F);
    m_Audio->Update();
    EXPECT_EQ(KitListenerX(), 3.0F);
}
