// The physics manager's frame hooks: the fixed step (simulate, record the step's events, write the awake
// bodies' poses back parent first, deliver the recorded trigger, collision and joint-break messages), the
// reset of interpolated bodies before the fixed steps, the interpolation and extrapolation of poses between
// steps, and the zero step while paused.

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/TimeManager.h"

using namespace physkit;

namespace
{
    // Game objects whose supported messages carry this bit hear "OnDidVelocityChange" after pose writes.
    constexpr int kSupportsVelocityChange = 32;

    void SendToGameObject(Nerin::Component* component, const MessageIdentifier& message, MessageData& data)
    {
        if (component == nullptr)
            return;
        if (Nerin::GameObject* go = component->GetGameObjectPtr())
            go->SendMessageAny(message, data);
    }

    Nerin::GameObject* GameObjectOf(Nerin::Component* component) { return component ? component->GetGameObjectPtr() : nullptr; }

    // The body a collider's shape hangs on, or the collider itself without one.
    Nerin::Component* BodyOrSelf(Collider* collider)
    {
        if (collider == nullptr)
            return nullptr;
        Rigidbody* body = collider->GetRigidbody();
        return body != nullptr ? static_cast<Nerin::Component*>(body) : collider;
    }

    void DeliverTrigger(const RecordedTrigger& record)
    {
        const MessageIdentifier& message = record.status == kTriggerEnter ? kEnterTrigger : record.status == kTriggerLeave ? kExitTrigger : kStayTrigger;
        Collider* trigger = record.trigger;
        Collider* other = record.other;
        if (trigger == nullptr || other == nullptr)
            return;
        Nerin::Component* otherBody = BodyOrSelf(other);
        Nerin::Component* triggerBody = BodyOrSelf(trigger);
        MessageData withOther;
        withOther.SetPointer(other, ClassID(Collider));
        MessageData withTrigger;
        withTrigger.SetPointer(trigger, ClassID(Collider));
        SendToGameObject(trigger, message, withOther);
        SendToGameObject(otherBody, message, withTrigger);
        // A collider below its body hears it on its own object only when it is a trigger itself.
        if (GameObjectOf(other) != GameObjectOf(otherBody) && other->GetIsTrigger())
            SendToGameObject(other, message, withTrigger);
        if (GameObjectOf(trigger) != GameObjectOf(triggerBody))
            SendToGameObject(triggerBody, message, withOther);
    }

    // "OnJointBreak" to the joint's game object when it is active, then the joint goes; a joint that no
    // longer exists is dropped.
    void DeliverJointBreak(const RecordedJointBreak& record)
    {
        if (record.joint == 0)
            return;
        if (Nerin::Joint* joint = PPtr<Nerin::Joint>(record.joint); joint != nullptr && joint->IsActive())
        {
            MessageData data;
            data.SetFloat(record.breakForce);
            joint->GetGameObject().SendMessageAny(kJointBreak, data);
        }
        if (Nerin::Joint* joint = PPtr<Nerin::Joint>(record.joint); joint != nullptr && joint->GetGameObjectPtr() != nullptr)
        {
            SetDisableImmediateDestruction(false);
            DestroyObjectHighLevel(joint);
            SetDisableImmediateDestruction(true);
        }
    }

    void DeliverCollision(Collision& collision)
    {
        const struct
        {
            int bit;
            const MessageIdentifier* message;
        } kEvents[] = {{kContactStartTouch, &kEnterContact}, {kContactEndTouch, &kExitContact}, {kContactTouch, &kStayContact}};
        for (const auto& event : kEvents)
        {
            if (!(collision.events & event.bit))
                continue;
            for (int side = 0; side < 2; ++side)
            {
                collision.flipped = side == 1;
                Nerin::Component* receiver = collision.rigidbodies[side] != nullptr ? static_cast<Nerin::Component*>(collision.rigidbodies[side])
                                                                                    : collision.colliders[side];
                MessageData data;
                data.SetPointer(&collision, kMessageParamCollision);
                SendToGameObject(receiver, *event.message, data);
            }
        }
    }

    // Spherical interpolation along the shorter arc, exact down to nearly equal rotations (the math
    // library's Slerp blends linearly below about 36 degrees, visibly off for a body turning fast).
    Quaternionf SlerpExact(const Quaternionf& from, const Quaternionf& to, float t)
    {
        float cosine = Dot(from, to);
        const Quaternionf end = cosine < 0.0F ? -to : to;
        cosine = std::fabs(cosine);
        if (cosine > 0.9995F)
            return Normalize(Lerp(from, end, t));
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        return Normalize(from * (std::sin((1.0F - t) * angle) / sine) + end * (std::sin(t * angle) / sine));
    }

    // Mutes or restores the "OnTransformChanged" handler of the colliders' or the bodies' classes
    // (Collider or Rigidbody and every class below it).
    void SetTransformHandlers(int baseClassID, bool enabled)
    {
        if (!Nerin::HasMessageHandler())
            return;
        // The class tree is fixed once the classes are registered: each list is found once.
        static std::vector<int> s_Colliders, s_Rigidbodies;
        std::vector<int>& classes = baseClassID == ClassID(Collider) ? s_Colliders : s_Rigidbodies;
        if (classes.empty())
            Object::FindAllDerivedClasses(baseClassID, classes, false);
        MessageHandler& handler = Nerin::GetMessageHandler();
        for (int classID : classes)
            handler.SetMessageCallbackEnabled(kTransformChanged.messageID, classID, enabled);
    }
} // namespace

// Inside the step: its events, as the kit left them, become this manager's records; nothing is sent yet.
// A broken joint's component lets go of its kit joint, which goes now.
void PhysicsManager::RecordStepEvents()
{
    PhysicsKit* kit = GetDynamicsSDK();
    const SceneEvents events = kit->GetSceneEvents(GetDynamicsScene());
    for (size_t i = 0; i < events.triggerCount; ++i)
    {
        const TriggerPair& pair = events.triggers[i];
        RecordedTrigger& record = m_RecordedTriggers.emplace_back();
        record.status = int(pair.events);
        record.trigger = static_cast<Collider*>(pair.triggerUserData);
        record.other = static_cast<Collider*>(pair.otherUserData);
    }
    for (size_t i = 0; i < events.pairCount; ++i)
    {
        const ContactPair& pair = events.pairs[i];
        Collision& collision = m_RecordedCollisions.emplace_back();
        collision.events = int(pair.events);
        collision.flipped = false;
        for (int side = 0; side < 2; ++side)
        {
            collision.rigidbodies[side] = static_cast<Rigidbody*>(pair.actorUserData[side]);
            collision.colliders[side] = static_cast<Collider*>(pair.firstShapeUserData[side]);
        }
        collision.sumNormalForce = pair.sumNormalForce;
        collision.sumFrictionForce = pair.sumFrictionForce;
        collision.relativeVelocity = pair.relativeVelocity;
        collision.contacts.reserve(pair.pointCount);
        for (uint32_t p = pair.firstPoint; p < pair.firstPoint + pair.pointCount; ++p)
        {
            const physkit::ContactPoint& point = events.points[p];
            ::ContactPoint& contact = collision.contacts.emplace_back();
            contact.thisCollider = static_cast<Collider*>(point.shapeUserData[0]);
            contact.otherCollider = static_cast<Collider*>(point.shapeUserData[1]);
            contact.point = point.point;
            contact.normal = point.normal;
        }
    }
    // The broken kit joints go once every break is recorded.
    std::vector<JointHandle> broken;
    for (size_t i = 0; i < events.jointBreakCount; ++i)
    {
        const JointBreak& jointBreak = events.jointBreaks[i];
        Nerin::Joint* joint = static_cast<Nerin::Joint*>(jointBreak.userData);
        if (joint != nullptr)
            joint->ClearKitJointAfterBreak();
        RecordedJointBreak& record = m_RecordedJointBreaks.emplace_back();
        record.breakForce = jointBreak.breakForce;
        record.joint = joint != nullptr ? joint->GetInstanceID() : 0;
        broken.push_back(jointBreak.joint);
    }
    for (JointHandle joint : broken)
        kit->ReleaseJoint(joint);
}

void PhysicsManager::SetTransformMessageEnabled(bool enabled)
{
    SetTransformHandlers(ClassID(Collider), enabled);
    m_TransformMessagesEnabled = enabled;
}

void PhysicsManager::ProcessRecordedReports()
{
    const bool previous = GetDisableImmediateDestruction();
    SetDisableImmediateDestruction(true);
    // By index, re-reading the size: what a handler's own queries or steps record is delivered too.
    for (size_t i = 0; i < m_RecordedTriggers.size(); ++i)
    {
        const RecordedTrigger record = m_RecordedTriggers[i];
        DeliverTrigger(record);
    }
    m_RecordedTriggers.clear();
    for (size_t i = 0; i < m_RecordedCollisions.size(); ++i)
    {
        // A copy: a handler that records more would move the list's records.
        Collision collision = m_RecordedCollisions[i];
        DeliverCollision(collision);
    }
    m_RecordedCollisions.clear();
    for (size_t i = 0; i < m_RecordedJointBreaks.size(); ++i)
    {
        const RecordedJointBreak record = m_RecordedJointBreaks[i];
        DeliverJointBreak(record);
    }
    m_RecordedJointBreaks.clear();
    SetDisableImmediateDestruction(previous);
}

void PhysicsManager::PhysicsFixedUpdate()
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolationList.begin(); node != m_InterpolationList.end(); node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        info.disabled = 0;
        if (info.body->GetInterpolation() == 1)
        {
            info.position = kit->GetGlobalPosition(info.body->GetActor());
            info.rotation = kit->GetGlobalRotation(info.body->GetActor());
        }
    }

    kit->Simulate(GetDynamicsScene(), GetTimeManager().GetFixedDeltaTime());
    RecordStepEvents();

    SetTransformMessageEnabled(false);
    if (m_WalkStale)
        GatherWalk();
    // Placing a body moves its own children only, which lie in deeper lists: the poses of one list's
    // bodies are read before any of them is placed. The last list (deeper still) may hold bodies below
    // each other, and a handler that moved a body or heard its velocity may have changed another: those
    // poses are read at their body's turn.
    uint32_t start = 0;
    for (int depth = 0; depth < kDepthListCount; ++depth)
    {
        const uint32_t end = m_WalkDepthEnds[depth];
        bool oneByOne = depth == kDepthListCount - 1;
        if (!oneByOne && end > start)
            kit->GetPosesIfAwake(&m_WalkActors[start], end - start, &m_WalkPoses[start]);
        m_WalkReadAgain = false;
        for (uint32_t i = start; i < end; ++i)
        {
            PoseIfAwake& pose = m_WalkPoses[i];
            if (oneByOne)
                pose.awake = kit->GetPoseIfAwake(m_WalkActors[i], pose.position, pose.rotation, pose.bodyFlags);
            oneByOne = PlaceBody(*m_WalkBodies[i], m_WalkTransforms[i], pose) || m_WalkReadAgain || oneByOne;
            // A body made, gone or re-sorted by a handler: the lists themselves say what is left.
            if (m_WalkStale)
            {
                PlaceBodiesFromLists(depth);
                depth = kDepthListCount;
                break;
            }
        }
        start = end;
    }
    SetTransformMessageEnabled(true);

    ProcessRecordedReports();
}

void PhysicsManager::GatherWalk()
{
    m_WalkBodies.clear();
    m_WalkTransforms.clear();
    m_WalkActors.clear();
    for (int depth = 0; depth < kDepthListCount; ++depth)
    {
        List<Rigidbody>& list = m_DepthLists[depth];
        for (ListNode<Rigidbody>* node = list.begin(); node != list.end(); node = node->GetNext())
        {
            m_WalkBodies.push_back(node->GetData());
            m_WalkTransforms.push_back(node->GetData()->QueryTransform());
            m_WalkActors.push_back(node->GetData()->GetActor());
        }
        m_WalkDepthEnds[depth] = uint32_t(m_WalkBodies.size());
    }
    m_WalkPoses.resize(m_WalkBodies.size());
    m_WalkStale = false;
}

// The lists' bodies from the depth on, each pose read at its body's turn.
void PhysicsManager::PlaceBodiesFromLists(int firstDepth)
{
    PhysicsKit* kit = GetDynamicsSDK();
    for (int depth = firstDepth; depth < kDepthListCount; ++depth)
    {
        List<Rigidbody>& list = m_DepthLists[depth];
        for (ListNode<Rigidbody>* node = list.begin(); node != list.end();)
        {
            ListNode<Rigidbody>* next = node->GetNext();
            Rigidbody& body = *node->GetData();
            PoseIfAwake pose;
            pose.awake = kit->GetPoseIfAwake(body.GetActor(), pose.position, pose.rotation, pose.bodyFlags);
            PlaceBody(body, nullptr, pose);
            node = next;
        }
    }
}

// Writes the pose of an awake body without a kinematic target to its Transform (the one given when it is
// still its game object's, else the one found now); true when its game object heard "OnDidVelocityChange".
bool PhysicsManager::PlaceBody(Rigidbody& body, Transform* transform, const PoseIfAwake& pose)
{
    if (!pose.awake || body.GetKinematicTargetFlag())
        return false;
    if (transform == nullptr || transform->GetGameObjectPtr() != body.GetGameObjectPtr())
        transform = body.QueryTransform();
    if (transform == nullptr)
        return false;
    m_SimulatedBodyBeingPlaced = (pose.bodyFlags & kBodyKinematic) ? nullptr : &body;
    transform->SetPositionAndRotationSafe(pose.position, pose.rotation);
    m_SimulatedBodyBeingPlaced = nullptr;
    Nerin::GameObject& go = body.GetGameObject();
    if (!(go.GetSupportedMessages() & kSupportsVelocityChange))
        return false;
    Vector3f velocity = GetDynamicsSDK()->GetLinearVelocity(body.GetActor());
    MessageData data;
    data.SetPointer(&velocity, kMessageParamVector3);
    go.SendMessageAny(kDidVelocityChange, data);
    return true;
}

void PhysicsManager::PhysicsResetInterpolatedTransformPosition()
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolationList.begin(); node != m_InterpolationList.end(); node = node->GetNext())
    {
        Rigidbody& body = *node->GetData()->body;
        const ActorHandle actor = body.GetActor();
        if (!kit->IsSleeping(actor) && body.QueryTransform() != nullptr)
            body.GetTransform().SetPositionAndRotationSafeWithoutNotification(kit->GetGlobalPosition(actor), kit->GetGlobalRotation(actor));
    }
}

void PhysicsManager::PhysicsDynamicUpdate()
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    SetTransformMessageEnabled(false);
    SetTransformHandlers(ClassID(Rigidbody), false);

    const TimeManager& time = GetTimeManager();
    const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
    const float step = time.GetFixedDeltaTime();
    float t = step > 0.0F ? elapsed / step : 0.0F;
    t = t > 0.0F ? (t < 1.0F ? t : 1.0F) : 0.0F;

    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolationList.begin(); node != m_InterpolationList.end();)
    {
        ListNode<RigidbodyInterpolationInfo>* next = node->GetNext();
        RigidbodyInterpolationInfo& info = *node->GetData();
        Rigidbody& body = *info.body;
        const ActorHandle actor = body.GetActor();
        node = next;
        if (info.disabled != 0 || kit->IsSleeping(actor) || body.QueryTransform() == nullptr)
            continue;
        const Vector3f position = kit->GetGlobalPosition(actor);
        const Quaternionf rotation = kit->GetGlobalRotation(actor);
        if (body.GetInterpolation() == 1)
        {
            body.GetTransform().SetPositionAndRotationSafe(position * t + info.position * (1.0F - t), SlerpExact(info.rotation, rotation, t));
        }
        else if (body.GetInterpolation() == 2)
        {
            const Vector3f extrapolated = position + kit->GetLinearVelocity(actor) * elapsed;
            const Vector3f omega = kit->GetAngularVelocity(actor);
            const float speed = Magnitude(omega);
            Quaternionf turned = rotation;
            if (speed > 0.00001F)
            {
                const float half = speed * elapsed * 0.5F;
                const Vector3f axis = omega / speed * std::sin(half);
                Quaternionf delta(axis.x, axis.y, axis.z, std::cos(half));
                const float length = std::sqrt(delta.x * delta.x + delta.y * delta.y + delta.z * delta.z + delta.w * delta.w);
                delta = length < 0.00001F ? Quaternionf::identity : Quaternionf(delta.x / length, delta.y / length, delta.z / length, delta.w / length);
                turned = delta * rotation;
            }
            body.GetTransform().SetPositionAndRotationSafe(extrapolated, turned);
        }
    }

    SetTransformHandlers(ClassID(Rigidbody), true);
    SetTransformMessageEnabled(true);
}

void PhysicsManager::PhysicsRefreshWhenPaused()
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    kit->Simulate(GetDynamicsScene(), 0.0F);
    RecordStepEvents();
    ProcessRecordedReports();
}
