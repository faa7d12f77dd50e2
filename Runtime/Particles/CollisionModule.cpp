// The collision module's behaviour: planes from the six plane transforms, detection against them or
// against the physics world (batched rays, and at quality 1 and 2 a rotating window of rays with the
// other particles served from the plane cache), and the response to each hit.

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/ParticleSystem.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Particles/PlaneColliderCache.h"

namespace
{
    // Counts level loads; each module empties its cache when it last saw another count. Written and
    // read on the main thread while no particle job runs.
    uint32_t s_LevelLoadCount = 0;

    constexpr float kNoHit = FLT_MAX;
    constexpr float kWorldContactOffset = 0.00001F;

    // One particle's detection result (28 bytes).
    struct CollisionHitRecord
    {
        Vector3f normal;
        float distance;
        uint8_t exactHit;
        int32_t colliderInstanceID;
        int32_t rigidBodyOrColliderInstanceID;
    };
    static_assert(sizeof(CollisionHitRecord) == 28, "collision hit records are 28 bytes");

    typedef dynamic_array<CollisionHitRecord, 16, kMemParticlesTempId> HitRecordArray;

    struct CollisionInfo
    {
        size_t raysCast = 0;
        size_t cacheLookups = 0;
        size_t planeHits = 0;
        HitRecordArray hits;
    };

    struct ParticleSystemCollisionParameters
    {
        float bounceFactor;
        float energyLoss;
        float minKillSpeedSqr;
        float particleRadius;
        float dampingFactor;
        PlaneColliderCache_dense_hashmap* planeCache;
        IRaycast* raycast;
        size_t rayBudget;
        size_t firstRay;
        float voxelSize;
        uint32_t layerMask;
    };

    void CollisionMarkNoHit(CollisionHitRecord& record, bool exact, int32_t id)
    {
        record.normal = Vector3f(0.0F, 0.0F, 0.0F);
        record.distance = kNoHit;
        record.exactHit = exact ? 1 : 0;
        record.colliderInstanceID = id;
        record.rigidBodyOrColliderInstanceID = id;
    }

    void PlaneCollision(const ParticleSystemState& state, const ParticleSystemParticles& ps, size_t first, float radius, CollisionInfo& info)
    {
        const size_t count = ps.array_size();
        for (size_t i = first; i < count; ++i)
        {
            CollisionHitRecord& record = info.hits[i];
            CollisionMarkNoHit(record, false, 0);
            for (const Plane& plane : state.collisionPlanes)
            {
                if (Dot(plane.normal, ps.position[i]) + plane.distance <= radius)
                {
                    record.normal = plane.normal;
                    record.distance = plane.distance;
                    ++info.planeHits;
                    break;
                }
            }
        }
    }

    Vector3f CollisionPreviousPosition(const ParticleSystemParticles& ps, size_t i, float dt)
    {
        return ps.position[i] - (ps.velocity[i] + ps.animatedVelocity[i]) * dt;
    }

    void CollisionReadCache(const ParticleSystemCollisionParameters& params, const ParticleSystemState& state, bool localSpace,
                   const ParticleSystemParticles& ps, size_t from, size_t to, float dt, CollisionInfo& info)
    {
        for (size_t i = from; i < to; ++i)
        {
            CollisionHitRecord& record = info.hits[i];
            CollisionMarkNoHit(record, false, -1);
            Vector3f previous = CollisionPreviousPosition(ps, i, dt);
            Vector3f current = ps.position[i];
            if (localSpace)
            {
                previous = state.localToWorld.MultiplyPoint3(previous);
                current = state.localToWorld.MultiplyPoint3(current);
            }
            Plane plane;
            int32_t collider, body;
            if (params.planeCache->Find(previous, current - previous, plane, collider, body, params.voxelSize))
            {
                record.normal = plane.normal;
                record.distance = plane.distance;
                record.colliderInstanceID = collider;
                record.rigidBodyOrColliderInstanceID = body;
            }
        }
    }

    void WorldCollision(const ParticleSystemCollisionParameters& params, const ParticleSystemState& state, bool localSpace,
                        const ParticleSystemParticles& ps, size_t first, float dt, CollisionInfo& info)
    {
        const size_t count = ps.array_size();
        const bool cached = params.planeCache != nullptr;
        const size_t windowStart = cached ? params.firstRay : first;
        const size_t windowEnd = cached ? std::min(count, params.firstRay + params.rayBudget) : count;
        const size_t rays = windowEnd - windowStart;
        info.raysCast = rays;
        info.cacheLookups = (windowStart - first) + (count - windowEnd);

        dynamic_array<BatchedRaycast, 4, kMemParticlesTempId> segments(rays);
        for (size_t j = 0; j < rays; ++j)
        {
            const size_t i = windowStart + j;
            const Vector3f previous = CollisionPreviousPosition(ps, i, dt);
            Vector3f end = ps.position[i];
            if (cached)
            {
                const Vector3f motion = end - previous;
                const float length = Magnitude(motion);
                end = length > 0.0F ? previous + motion * (std::max(4.0F * params.voxelSize, params.voxelSize) / length) : previous;
            }
            BatchedRaycast& segment = segments[j];
            segment.key = uint32_t(i);
            segment.from = localSpace ? state.localToWorld.MultiplyPoint3(previous) : previous;
            segment.to = localSpace ? state.localToWorld.MultiplyPoint3(end) : end;
            CollisionMarkNoHit(info.hits[i], !cached, -1);
        }

        dynamic_array<BatchedRaycastResult, 4, kMemParticlesTempId> results(rays);
        const size_t hitCount = rays > 0 ? params.raycast->BatchIntersect(segments.data(), rays, results.data(), params.layerMask, cached) : 0;
        for (size_t h = 0; h < hitCount && h < rays; ++h)
        {
            const BatchedRaycastResult& result = results[h];
            if (result.index >= rays)
                continue;
            Vector3f point = result.point;
            Vector3f normal = result.normal;
            if (localSpace)
            {
                point = state.worldToLocal.MultiplyPoint3(point);
                normal = state.worldToLocal.MultiplyVector3(normal);
            }
            const BatchedRaycast& segment = segments[result.index];
            CollisionHitRecord& record = info.hits[segment.key];
            record.normal = normal;
            record.distance = -Dot(point, normal);
            record.colliderInstanceID = result.collider;
            record.rigidBodyOrColliderInstanceID = result.body;
            if (cached)
                params.planeCache->Replace(segment.from, segment.to - segment.from, Plane(normal, record.distance), result.collider, result.body,
                                           params.voxelSize);
        }
        if (cached)
        {
            CollisionReadCache(params, state, localSpace, ps, first, windowStart, dt, info);
            CollisionReadCache(params, state, localSpace, ps, windowEnd, count, dt, info);
        }
    }
}

CollisionModule::CollisionModule()
    : ParticleSystemModule(false), type(0), dampen(0.0F), bounce(1.0F), energyLossOnCollision(0.0F), minKillSpeed(0.0F),
      particleRadius(0.01F), quality(0), voxelSize(0.5F), collisionMessages(false), m_PlaneCache(new PlaneColliderCache_dense_hashmap),
      m_CacheGeneration(s_LevelLoadCount)
{
}

CollisionModule::~CollisionModule() = default;

void CollisionModule::LevelWasLoaded()
{
    ++s_LevelLoadCount;
}

void CollisionModule::AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state)
{
    if (m_CacheGeneration != s_LevelLoadCount)
    {
        m_PlaneCache->Clear();
        m_CacheGeneration = s_LevelLoadCount;
    }
    const Matrix4x4f toSimulation = roState.useLocalSpace ? state.worldToLocal : Matrix4x4f();
    state.collisionPlanes.resize_uninitialized(0);
    for (const PPtr<Transform>& slot : planes)
    {
        if (slot.GetInstanceID() == 0)
            continue;
        const Transform* transform = slot;
        if (transform == nullptr)
            continue;
        const Vector3f normal = toSimulation.MultiplyVector3(RotateVectorByQuat(transform->GetRotation(), Vector3f(0.0F, 1.0F, 0.0F)));
        const Vector3f point = toSimulation.MultiplyPoint3(transform->GetPosition());
        Plane plane(normal, -Dot(normal, point));
        plane.NormalizeRobust();
        state.collisionPlanes.push_back(plane);
    }
}

void CollisionModule::FreeCache(ParticleSystemState& state)
{
    state.collisionPlanes.clear_dealloc();
}

void CollisionModule::Update(ParticleSystem& system, ParticleSystemParticles& ps, size_t fromIndex, float dt)
{
    const ParticleSystemReadOnlyState& ro = *system.m_ReadOnlyState;
    ParticleSystemState& state = *system.m_State;
    size_t count = ps.array_size();
    if (fromIndex >= count)
        return;
    ps.SetUsesCollisionEvents(collisionMessages);

    ParticleSystemCollisionParameters params;
    params.bounceFactor = 1.0F - bounce;
    params.energyLoss = energyLossOnCollision;
    params.minKillSpeedSqr = minKillSpeed * minKillSpeed;
    params.particleRadius = particleRadius;
    params.dampingFactor = 1.0F - dampen;
    params.planeCache = quality > 0 ? m_PlaneCache.get() : nullptr;
    params.raycast = GetRaycastInterface();
    params.rayBudget = state.rayBudget;
    params.firstRay = state.nextParticleToRaycast;
    if (params.firstRay < fromIndex || params.firstRay >= count)
        params.firstRay = fromIndex;
    params.voxelSize = voxelSize;
    params.layerMask = collidesWith.m_Bits;

    const bool worldMode = type != 0;
    CollisionInfo info;
    info.hits.resize_uninitialized(count);
    if (!worldMode)
        PlaneCollision(state, ps, fromIndex, particleRadius, info);
    else if (params.raycast != nullptr)
        WorldCollision(params, state, ro.useLocalSpace, ps, fromIndex, dt, info);

    state.nextParticleToRaycast = state.rayBudget + params.firstRay;
    state.rayBudget = state.rayBudget > info.raysCast ? state.rayBudget - info.raysCast : 0;
    if (info.raysCast == 0 && info.cacheLookups == 0 && info.planeHits == 0)
        return;

    const float radius = worldMode ? kWorldContactOffset : particleRadius;
    const std::span<const ParticleSystemSubEmitterData> collisionSubEmitters = state.SubEmitters(kParticleSystemSubTypeCollision);
    const bool events = ps.GetUsesCollisionEvents();
    for (size_t i = fromIndex; i < count;)
    {
        const CollisionHitRecord& record = info.hits[i];
        if (record.distance == kNoHit)
        {
            ++i;
            continue;
        }
        const Vector3f& n = record.normal;
        const Vector3f v = ps.velocity[i] + ps.animatedVelocity[i];
        Vector3f hitPosition;
        if (worldMode)
        {
            const Vector3f dv = v * dt;
            const float approach = Dot(n, dv);
            if ((!record.exactHit && approach >= 0.0F) || approach == 0.0F)
            {
                ++i;
                continue;
            }
            const Vector3f previous = ps.position[i] - dv;
            const float t = -(Dot(n, previous) + record.distance) / approach;
            if (!record.exactHit && (t < 0.0F || t > 1.0F))
            {
                ++i;
                continue;
            }
            hitPosition = previous + dv * t + n * kWorldContactOffset;
        }
        else
        {
            const float distance = Dot(n, ps.position[i]) + record.distance;
            const float approach = Dot(n, v);
            if (distance > radius || approach == 0.0F)
            {
                ++i;
                continue;
            }
            hitPosition = ps.position[i] + v * (-(distance - radius) / approach);
        }

        // The response: position and velocity mirrored about the surface, damped, the normal part bounced.
        const Vector3f r = ps.position[i] - hitPosition;
        const Vector3f reflected = (r + n * (-2.0F * Dot(n, r))) * params.dampingFactor;
        ps.position[i] = hitPosition + reflected - n * (Dot(reflected, n) * params.bounceFactor);
        const Vector3f w = (v + n * (-2.0F * Dot(n, v))) * params.dampingFactor;
        ps.velocity[i] = w - n * (Dot(w, n) * params.bounceFactor) - ps.animatedVelocity[i];
        for (size_t j = 0; j < collisionSubEmitters.size(); ++j)
        {
            ParticleSystemEmissionState emissionState;
            ParticleSystem::RecordEmit(system, ps, emissionState, collisionSubEmitters[j], kParticleSystemSubTypeCollision, int(j), i, 0.0F, 0.0001F,
                                       1.0F);
        }
        ps.lifetime[i] -= params.energyLoss * ps.startLifetime[i];
        if (events && record.colliderInstanceID != 0)
        {
            Vector3f position = hitPosition, normal = n, velocity = v;
            if (ro.useLocalSpace)
            {
                position = state.localToWorld.MultiplyPoint3(position);
                normal = state.localToWorld.MultiplyVector3(normal);
                velocity = state.localToWorld.MultiplyVector3(velocity);
            }
            ps.collisionEvents.AddEvent(ParticleCollisionEvent(position, normal, velocity, record.colliderInstanceID, record.rigidBodyOrColliderInstanceID));
        }
        if (ps.lifetime[i] < 0.0F || params.minKillSpeedSqr > SqrMagnitude(ps.velocity[i] + ps.animatedVelocity[i]))
        {
            info.hits[i] = info.hits[count - 1];
            ParticleSystem::KillParticle(system, ps, i, count);
            continue;
        }
        ++i;
    }
    ps.array_resize(count);
    if (events)
        ps.collisionEvents.SortCollisionEventThreadArray();
}
