#include "Tests/Runtime/Dynamics/DynamicsTestSupport.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/DynamicsModule.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Deformation/DeformationModule.h"
#include "Runtime/Filters/Misc/LineRenderersModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Player/TimeManager.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"

namespace
{
std::string NameOf(Nerin::Component* component)
{
    return component != nullptr && component->GetGameObjectPtr() != nullptr ? component->GetGameObject().GetName() : std::string();
}

void Record(void* receiver, int messageID, MessageData& data)
{
    ReceivedMessage received;
    received.receiver = NameOf(static_cast<Transform*>(static_cast<Object*>(receiver)));
    received.message = Nerin::GetMessageHandler().MessageIDToName(messageID);
    received.immediateDestructionRefused = GetDisableImmediateDestruction();
    if (data.type == kMessageParamCollision)
    {
        const Collision& collision = *static_cast<const Collision*>(data.data.pointer);
        received.flipped = collision.flipped;
        const int other = collision.flipped ? 0 : 1;
        received.other = collision.rigidbodies[other] ? NameOf(collision.rigidbodies[other]) : NameOf(collision.colliders[other]);
        received.relativeVelocity = collision.relativeVelocity;
    }
    else if (data.type == kMessageParamVector3)
        received.velocity = *static_cast<const Vector3f*>(data.data.pointer);
    else if (data.type == kMessageParamFloat)
        received.force = data.data.floatValue;
    else
        received.other = NameOf(static_cast<Collider*>(data.data.pointer));
    ReceivedMessages().push_back(received);
}

void RecordControllerHit(void* receiver, int messageID, MessageData&)
{
    Nerin::Component& component = *static_cast<Nerin::Component*>(static_cast<Object*>(receiver));
    ReceivedMessage received;
    received.receiver = NameOf(&component);
    received.message = Nerin::GetMessageHandler().MessageIDToName(messageID);
    received.immediateDestructionRefused = GetDisableImmediateDestruction();
    received.position = component.GetGameObject().GetComponent<Transform>().GetPosition();
    ReceivedMessages().push_back(received);
    if (ControllerHitHook())
        ControllerHitHook()(component);
}

void RegisterRecorders()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(MeshFilter), kControllerColliderHit, &RecordControllerHit, kMessageParamScriptObject);
    for (const MessageIdentifier* message : {&kEnterTrigger, &kExitTrigger, &kStayTrigger})
        Nerin::GameObject::RegisterMessageHandler(ClassID(Transform), *message, &Record, ClassID(Collider));
    for (const MessageIdentifier* message : {&kEnterContact, &kExitContact, &kStayContact})
        Nerin::GameObject::RegisterMessageHandler(ClassID(Transform), *message, &Record, kMessageParamCollision);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Transform), kDidVelocityChange, &Record, kMessageParamVector3);
    Nerin::GameObject::RegisterMessageHandler(ClassID(Transform), kJointBreak, &Record, kMessageParamFloat);
}

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kMeshModule, &kRenderersModule, &kLineRenderersModule, &kDeformationModule, &kDynamicsModule}, EngineTestEnvironment::kWithMessageHandlers, &RegisterRecorders));
}

std::vector<ReceivedMessage>& ReceivedMessages()
{
    static std::vector<ReceivedMessage> s_Messages;
    return s_Messages;
}

std::function<void(Nerin::Component&)>& ControllerHitHook()
{
    static std::function<void(Nerin::Component&)> s_Hook;
    return s_Hook;
}

void PhysicsTest::SetUp()
{
    ReceivedMessages().clear();
    ControllerHitHook() = nullptr;
    SetManagerPtrInContext(ManagerContext::kTimeManager, MakeObject(ClassID(TimeManager)));
    manager = static_cast<PhysicsManager*>(MakeObject(ClassID(PhysicsManager)));
    manager->Reset();
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, manager);
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicsTest::TearDown()
{
    SetManagerPtrInContext(ManagerContext::kPhysicsManager, nullptr);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            DestroySingleObject(object);
    m_Objects.clear();
}

Object* PhysicsTest::MakeObject(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
    m_Objects.push_back(object->GetInstanceID());
    return object;
}

void PhysicsTest::Forget(Object* object)
{
    m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object->GetInstanceID()), m_Objects.end());
}
