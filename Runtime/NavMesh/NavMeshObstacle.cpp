#include "Runtime/NavMesh/NavMeshObstacle.h"

#include <algorithm>
#include <cmath>

#include "Runtime/NavigationKit/Crowd/Crowd.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/NavMesh/NavMeshManager.h"
#include "Runtime/NavMesh/NavMeshUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(NavMeshObstacle, &NavMeshObstacle::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NavMeshObstacle)
INSTANTIATE_TEMPLATE_TRANSFER(NavMeshObstacle)

namespace
{
void ObstacleTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<NavMeshObstacle*>(static_cast<Object*>(receiver))->TransformChanged(data.data.intValue);
}

void ObstacleVelocityChanged(void* receiver, int, MessageData& data)
{
    if (data.data.pointer != nullptr)
        static_cast<NavMeshObstacle*>(static_cast<Object*>(receiver))->OnVelocityChanged(*static_cast<const Vector3f*>(data.data.pointer));
}

dtCrowd* ObstacleCrowd()
{
    return GetNavMeshManager().GetCrowdSystem();
}
} // namespace

NavMeshObstacle::NavMeshObstacle(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_ObstacleHandle(-1), m_Radius(0.5F), m_Height(2.0F), m_ManagerHandle(-1)
{
}

NavMeshObstacle::~NavMeshObstacle() {}

void NavMeshObstacle::InitializeClass()
{
    Nerin::GameObject::RegisterMessageHandler(ClassID(NavMeshObstacle), kTransformChanged, &ObstacleTransformChanged, kMessageParamInt);
    Nerin::GameObject::RegisterMessageHandler(ClassID(NavMeshObstacle), kDidVelocityChange, &ObstacleVelocityChanged, kMessageParamVector3);
}

void NavMeshObstacle::Reset()
{
    Super::Reset();
    // The crowd slot stays: adding a component resets it again after attaching it, which has already put
    // it in the crowd, and the awake that follows does not add it a second time.
    m_Velocity = Vector3f(0.0F, 0.0F, 0.0F);
    m_Radius = 0.5F;
    m_Height = 2.0F;
}

void NavMeshObstacle::SmartReset()
{
    Super::SmartReset();
    float radius = 0.0F, height = 0.0F, top = 0.0F;
    NavSizeFromLocalBounds(GetGameObjectPtr(), radius, height, top);
    SetRadius(radius);
    SetHeight(height);
}

void NavMeshObstacle::CheckConsistency()
{
    Super::CheckConsistency();
    m_Radius = std::max(m_Radius, kNavMinDimension);
    m_Height = std::max(m_Height, kNavMinDimension);
}

int NavMeshObstacle::CalculateSupportedMessages()
{
    return 32;
}

void NavMeshObstacle::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (ObstacleCrowd() != nullptr && m_ObstacleHandle != -1)
    {
        PushPosition();
        PushDimensions();
    }
}

void NavMeshObstacle::AddToManager()
{
    GetNavMeshManager().RegisterObstacle(*this, m_ManagerHandle);
    AddToCrowdSystem();
}

void NavMeshObstacle::RemoveFromManager()
{
    GetNavMeshManager().UnregisterObstacle(m_ManagerHandle);
    if (dtCrowd* crowd = ObstacleCrowd())
        crowd->RemoveObstacle(m_ObstacleHandle);
    m_ObstacleHandle = -1;
}

void NavMeshObstacle::AddToCrowdSystem()
{
    if (m_ObstacleHandle != -1 || !IsWorldPlaying())
        return;
    NavMeshManager& manager = GetNavMeshManager();
    dtCrowd* crowd = manager.GetCrowdSystem();
    if (manager.GetInternalNavMeshQuery() == nullptr || crowd == nullptr)
        return;
    m_ObstacleHandle = crowd->AddObstacle();
    if (m_ObstacleHandle == -1)
        return;
    PushPosition();
    PushDimensions();
}

Vector3f NavMeshObstacle::GetScaledDimensions() const
{
    const Vector3f s = GetTransform().GetWorldScaleLossy();
    return Vector3f(std::max(std::fabs(s.x), std::fabs(s.z)) * m_Radius, std::fabs(s.y) * m_Height, 0.0F);
}

void NavMeshObstacle::PushPosition()
{
    if (dtCrowd* crowd = ObstacleCrowd())
        crowd->SetObstaclePosition(m_ObstacleHandle, GetTransform().GetPosition().GetPtr());
}

void NavMeshObstacle::PushDimensions()
{
    if (dtCrowd* crowd = ObstacleCrowd())
        crowd->SetObstacleDimensions(m_ObstacleHandle, GetScaledDimensions().GetPtr());
}

void NavMeshObstacle::SetRadius(float value)
{
    m_Radius = std::max(value, kNavMinDimension);
    if (m_ObstacleHandle != -1)
        PushDimensions();
}

void NavMeshObstacle::SetHeight(float value)
{
    m_Height = std::max(value, kNavMinDimension);
    if (m_ObstacleHandle != -1)
        PushDimensions();
}

void NavMeshObstacle::SetVelocity(const Vector3f& velocity)
{
    m_Velocity = velocity;
    if (dtCrowd* crowd = ObstacleCrowd())
        crowd->SetObstacleVelocity(m_ObstacleHandle, velocity.GetPtr());
}

void NavMeshObstacle::OnVelocityChanged(const Vector3f& velocity)
{
    SetVelocity(velocity);
}

void NavMeshObstacle::TransformChanged(int changeMask)
{
    if (m_ObstacleHandle == -1)
        return;
    if (changeMask & 1)
        PushPosition();
    if (changeMask & 8)
        PushDimensions();
}
