// The physics manager's scene queries (rays, spheres and capsules as a yes/no test, the closest hit or all
// hits) and the collision relation between layers. A shape's kit group is its game object's layer, so a
// layer mask is the kit's group mask and the layer collision matrix is the kit's group table.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Utilities/LogAssert.h"

using namespace physkit;

namespace
{
    constexpr int kQueryLayerCount = 32;
    constexpr float kLargestFloat = 3.4028235e38F;
    // How far a capsule with an infinite distance is swept.
    constexpr float kInfiniteSweep = 1000000.0F;
    constexpr int kMaxSweepHits = 128;

    float RayDistance(float distance) { return distance >= kLargestFloat ? kLargestFloat : distance; }

    RaycastHit ToRaycastHit(PhysicsKit& kit, const RayHit& kitHit)
    {
        RaycastHit hit;
        hit.point = kitHit.point;
        hit.normal = kitHit.normal;
        hit.distance = kitHit.distance;
        hit.faceID = kitHit.faceIndex;
        hit.barycentric = Vector2f(kitHit.u, kitHit.v);
        hit.collider = static_cast<Collider*>(kit.GetShapeUserData(kitHit.shape));
        if (hit.collider != nullptr)
            hit.collider->KitHitToSourceTriangle(hit);
        return hit;
    }

    RaycastHit ToRaycastHit(PhysicsKit& kit, const SweepHit& kitHit, float distance)
    {
        RaycastHit hit;
        hit.point = kitHit.point;
        hit.normal = kitHit.normal;
        hit.distance = kitHit.fraction * distance;
        hit.collider = static_cast<Collider*>(kit.GetShapeUserData(kitHit.shape));
        return hit;
    }

    std::vector<RaycastHit> s_RaycastAllHits;
    std::vector<RaycastHit> s_CapsuleCastAllHits;

    bool IsLayer(int layer) { return layer >= 0 && layer < kQueryLayerCount; }

    void LogLayerRangeError()
    {
        char message[64];
        std::snprintf(message, sizeof(message), "layer numbers must be between 0 and %d", kQueryLayerCount);
        ErrorString(static_cast<const char*>(message));
    }
} // namespace

bool PhysicsManager::Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return false;
    const std::vector<RayHit> hits = kit->Raycast(GetDynamicsScene(), ray.GetOrigin(), ray.GetDirection(), RayDistance(distance), layerMask, true, true);
    if (hits.empty())
        return false;
    hit = ToRaycastHit(*kit, hits.front());
    return true;
}

bool PhysicsManager::RaycastTest(const Ray& ray, float distance, uint32_t layerMask)
{
    PhysicsKit* kit = GetDynamicsSDK();
    return kit != nullptr &&
           !kit->Raycast(GetDynamicsScene(), ray.GetOrigin(), ray.GetDirection(), RayDistance(distance), layerMask, true, true).empty();
}

const std::vector<RaycastHit>& PhysicsManager::RaycastAll(const Ray& ray, float distance, uint32_t layerMask)
{
    s_RaycastAllHits.clear();
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return s_RaycastAllHits;
    for (const RayHit& kitHit : kit->Raycast(GetDynamicsScene(), ray.GetOrigin(), ray.GetDirection(), RayDistance(distance), layerMask, false, true))
        s_RaycastAllHits.push_back(ToRaycastHit(*kit, kitHit));
    return s_RaycastAllHits;
}

bool PhysicsManager::SphereTest(const Vector3f& center, float radius, uint32_t layerMask)
{
    PhysicsKit* kit = GetDynamicsSDK();
    return kit != nullptr && !kit->OverlapSphere(GetDynamicsScene(), center, radius, layerMask, true).empty();
}

bool PhysicsManager::CapsuleTest(const Vector3f& start, const Vector3f& end, float radius, uint32_t layerMask)
{
    PhysicsKit* kit = GetDynamicsSDK();
    return kit != nullptr && !kit->OverlapCapsule(GetDynamicsScene(), start, end, radius, layerMask, true).empty();
}

const std::vector<Collider*>& PhysicsManager::OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask)
{
    m_OverlapResults.clear();
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return m_OverlapResults;
    // The kit answers only shapes that really overlap the sphere, not those whose bounds merely do.
    for (ShapeHandle shape : kit->OverlapSphere(GetDynamicsScene(), center, radius, layerMask, true))
        if (Collider* collider = static_cast<Collider*>(kit->GetShapeUserData(shape)))
            m_OverlapResults.push_back(collider);
    return m_OverlapResults;
}

bool PhysicsManager::CapsuleCast(const Vector3f& start, const Vector3f& end, float radius, const Vector3f& direction, float distance,
                                 RaycastHit& hit, uint32_t layerMask)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return false;
    if (std::isinf(distance))
        distance = kInfiniteSweep;
    const std::vector<SweepHit> hits = kit->SweepCapsule(GetDynamicsScene(), start, end, radius, direction * distance, layerMask, 1);
    if (hits.empty())
        return false;
    hit = ToRaycastHit(*kit, hits.front(), distance);
    return true;
}

const std::vector<RaycastHit>& PhysicsManager::CapsuleCastAll(const Vector3f& start, const Vector3f& end, float radius, const Vector3f& direction,
                                                              float distance, uint32_t layerMask)
{
    s_CapsuleCastAllHits.clear();
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return s_CapsuleCastAllHits;
    if (std::isinf(distance))
        distance = kInfiniteSweep;
    for (const SweepHit& kitHit : kit->SweepCapsule(GetDynamicsScene(), start, end, radius, direction * distance, layerMask, kMaxSweepHits))
        s_CapsuleCastAllHits.push_back(ToRaycastHit(*kit, kitHit, distance));
    return s_CapsuleCastAllHits;
}

void PhysicsManager::IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    if (!collider1.GetShape() || !collider2.GetShape())
    {
        ErrorString("Ignore collision failed. Both colliders need to be activated when calling this IgnoreCollision");
        return;
    }
    kit->SetShapePairIgnored(collider1.GetShape(), collider2.GetShape(), ignore);
}

void PhysicsManager::IgnoreCollision(int layer1, int layer2, bool ignore)
{
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        LogLayerRangeError();
        return;
    }
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    kit->SetGroupCollisionFlag(GetDynamicsScene(), layer1, layer2, !ignore);
    uint32_t& row1 = m_LayerCollisionMatrix[size_t(layer1)];
    uint32_t& row2 = m_LayerCollisionMatrix[size_t(layer2)];
    if (ignore)
    {
        row1 &= ~(1U << layer2);
        row2 &= ~(1U << layer1);
    }
    else
    {
        row1 |= 1U << layer2;
        row2 |= 1U << layer1;
    }
}

bool PhysicsManager::GetIgnoreCollision(int layer1, int layer2) const
{
    if (!IsLayer(layer1) || !IsLayer(layer2))
    {
        LogLayerRangeError();
        return false;
    }
    PhysicsKit* kit = GetDynamicsSDK();
    return kit != nullptr && !kit->GetGroupCollisionFlag(GetDynamicsScene(), layer1, layer2);
}

uint32_t PhysicsManager::GetLayerCollisionMask(int layer) const
{
    return IsLayer(layer) && size_t(layer) < m_LayerCollisionMatrix.size() ? m_LayerCollisionMatrix[size_t(layer)] : 0;
}

Vector2f CalculateRaycastTexcoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point, uint32_t faceIndex, int uvSet)
{
    // Terrain colliders belong to the terrain module; boxes, spheres, capsules and raycast colliders carry
    // no texture coordinates.
    const Vector2f none(0.0F, 0.0F);
    Vector2f onTerrain;
    ITerrainManager* terrains = GetITerrainManager();
    if (terrains != nullptr && terrains->GetTerrainColliderTexcoord(collider, point, onTerrain))
        return onTerrain;
    if (collider == nullptr || !collider->IsDerivedFrom(ClassID(MeshCollider)))
        return none;
    const Mesh* mesh = static_cast<const MeshCollider*>(collider)->GetSharedMesh();
    uint32_t corners[3];
    if (mesh == nullptr || !mesh->ExtractTriangle(faceIndex, corners))
        return none;
    // The second channel when asked for and present, else the first; absent when the vertices are no
    // longer in memory or the channel holds no pair of floats.
    const VertexData& vertices = mesh->GetVertexData();
    auto usable = [&](ShaderChannel channel) {
        const ChannelInfo& info = vertices.GetChannel(channel);
        return vertices.GetChannelDataPtr(channel) != nullptr && info.format == kChannelFormatFloat && info.dimension >= 2;
    };
    const ShaderChannel channel = uvSet == 1 && usable(kShaderChannelTexCoord1) ? kShaderChannelTexCoord1 : kShaderChannelTexCoord0;
    if (!usable(channel))
        return none;
    const uint8_t* base = vertices.GetChannelDataPtr(channel);
    const size_t stride = vertices.GetChannelStride(channel);
    Vector2f uv[3];
    for (int k = 0; k < 3; ++k)
    {
        if (corners[k] >= vertices.GetVertexCount())
            return none;
        std::memcpy(&uv[k], base + size_t(corners[k]) * stride, sizeof(Vector2f));
    }
    const float u = barycentric.x, v = barycentric.y;
    return uv[1] * u + uv[2] * v + uv[0] * (1.0F - u - v);
}
