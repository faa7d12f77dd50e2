#include "Runtime/Particles/ParticleCollisionEvents.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

namespace
{
// The component the body ID names, when it is still alive (never loads).
Nerin::Component* FindBody(int32_t instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr || !object->IsDerivedFrom(ClassID(Component)))
        return nullptr;
    return static_cast<Nerin::Component*>(object);
}

int32_t GameObjectInstanceIDOfBody(int32_t instanceID)
{
    Nerin::Component* body = FindBody(instanceID);
    return body != nullptr ? body->GetGameObjectInstanceID() : 0;
}

void SendParticleCollision(Nerin::GameObject& receiver, Nerin::GameObject& other)
{
    MessageData data;
    data.SetPointer(&other, ClassID(GameObject));
    receiver.SendMessageAny(kParticleCollisionEvent, data);
}
}

bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
{
    return a.rigidBodyOrColliderInstanceID < b.rigidBodyOrColliderInstanceID;
}

void CollisionEvents::SortCollisionEventThreadArray()
{
    EventArray& events = GetCollisionEventThreadArray();
    if (!events.empty())
        std::sort(events.begin(), events.end(), SortCollisionEventsByGameObject);
}

void CollisionEvents::SwapCollisionEventArrays()
{
    m_CurrentThreadArray = (m_CurrentThreadArray + 1) % 2;
    GetCollisionEventThreadArray().clear_dealloc();
}

int CollisionEvents::GetCollisionEvents(int32_t gameObjectInstanceID, MonoParticleCollisionEvent* out, int32_t capacity) const
{
    // Events whose body went count as game object 0; they are never handed out.
    if (gameObjectInstanceID == 0 || capacity <= 0)
        return 0;
    const EventArray& events = GetCollisionEventScriptArray();
    size_t i = 0;
    while (i < events.size() && GameObjectInstanceIDOfBody(events[i].rigidBodyOrColliderInstanceID) != gameObjectInstanceID)
        ++i;
    int copied = 0;
    for (; i < events.size() && copied < capacity; ++i)
    {
        const ParticleCollisionEvent& event = events[i];
        if (GameObjectInstanceIDOfBody(event.rigidBodyOrColliderInstanceID) != gameObjectInstanceID)
            break;
        MonoParticleCollisionEvent& record = out[copied++];
        record.intersection = event.intersection;
        record.normal = event.normal;
        record.velocity = event.velocity;
        record.colliderInstanceID = event.colliderInstanceID;
    }
    return copied;
}

void CollisionEvents::SendCollisionEvents(Nerin::Component& system) const
{
    const EventArray& events = GetCollisionEventScriptArray();
    Nerin::GameObject* self = system.GetGameObjectPtr();
    if (events.empty() || self == nullptr)
        return;
    int32_t lastSent = -1;
    for (size_t i = 0; i < events.size(); ++i)
    {
        const int32_t bodyID = events[i].rigidBodyOrColliderInstanceID;
        if (bodyID == lastSent)
            continue;
        Nerin::Component* body = FindBody(bodyID);
        Nerin::GameObject* other = body != nullptr ? body->GetGameObjectPtr() : nullptr;
        if (other == nullptr)
            continue;
        lastSent = bodyID;
        SendParticleCollision(*self, *other);
        SendParticleCollision(*other, *self);
    }
}

void CollisionEvents::Clear()
{
    m_Events[0].clear_dealloc();
    m_Events[1].clear_dealloc();
}
