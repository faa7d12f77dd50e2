// Queries: rays, overlaps and sweeps against a scene, and a ray against one shape. A scene's rays find their
// bodies in the broadphase and test each solid shape there by itself, exactly where its kind allows, so
// that they hit what the contacts touch at any size.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <cmath>

namespace physkit::bullet
{
namespace
{
    // Clips the ray from `origin` along unit `direction` over [0, length] to the box; false when it misses.
    bool ClipToBox(const btVector3& origin, const btVector3& direction, float length, const btVector3& boxMin,
                   const btVector3& boxMax, float& t0, float& t1)
    {
        t0 = 0.0F;
        t1 = length;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (std::fabs(direction[axis]) < 1e-30F)
            {
                if (origin[axis] < boxMin[axis] || origin[axis] > boxMax[axis])
                    return false;
                continue;
            }
            float a = (boxMin[axis] - origin[axis]) / direction[axis];
            float b = (boxMax[axis] - origin[axis]) / direction[axis];
            if (a > b)
                std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            if (t0 > t1)
                return false;
        }
        return true;
    }
} // namespace

bool BulletPhysicsKit::RaycastShape(ShapeHandle handle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                  RayHit& hit) const
{
    KitLock lock(m_Lock);
    const Shape* shape = m_Shapes.Get(handle.value);
    btVector3 dir = ToBt(direction);
    if (shape == nullptr || shape->desc.type == ShapeType::Wheel || !(dir.length2() > 0.0F) || !(maxDistance > 0.0F) ||
        !std::isfinite(dir.length2()))
        return false;
    dir.normalize();
    return RayAgainstShape(*shape, ShapeWorldPose(*shape), ToBt(origin), dir, maxDistance, hit);
}

// The exact hit of a ray from `from` along unit `dir` on one shape at `pose`, within `maxDistance`: spheres
// and boxes by their own equations, the other shapes by Bullet's ray test of the shape alone. A ray that
// starts inside a sphere or a box does not hit it.
bool BulletPhysicsKit::RayAgainstShape(const Shape& shapeRecord, const btTransform& pose, const btVector3& from, const btVector3& dir,
                                       float maxDistance, RayHit& hit) const
{
    const Shape* shape = &shapeRecord;
    const ShapeHandle handle{shape->handle};
    btVector3 boxMin, boxMax;
    shape->shape->getAabb(pose, boxMin, boxMax);
    // Started well outside the shape: the convex cast misses from within the collision margin.
    const btVector3 slack(1.0F, 1.0F, 1.0F);
    float t0, t1;
    // Clipped to the shape's bounds, so that long rays keep their precision.
    if (!ClipToBox(from, dir, std::min(maxDistance, 3.4028235e38F), boxMin - slack, boxMax + slack, t0, t1))
        return false;
    const btVector3 start = from + dir * t0;
    const btVector3 end = from + dir * t1;
    if (shape->desc.type == ShapeType::Sphere)
    {
        // Exactly, where the convex cast would stop within its tolerance.
        const btVector3 offset = start - pose.getOrigin();
        const float b = offset.dot(dir);
        const float c = offset.length2() - shape->desc.radius * shape->desc.radius;
        const float discriminant = b * b - c;
        if (discriminant < 0.0F || c <= 0.0F)
            return false;
        const float t = -b - std::sqrt(discriminant);
        if (t < 0.0F || t > t1 - t0)
            return false;
        const btVector3 point = start + dir * t;
        hit = RayHit();
        hit.shape = handle;
        hit.distance = t0 + t;
        hit.point = FromBt(point);
        hit.normal = FromBt((point - pose.getOrigin()).normalized());
        return true;
    }
    if (shape->desc.type == ShapeType::Box)
    {
        // The slabs of the box in its own frame.
        const btTransform inverse = pose.inverse();
        const btVector3 localFrom = inverse * start;
        const btVector3 localDir = inverse.getBasis() * dir;
        const btVector3 half = ToBt(shape->desc.halfExtents);
        float enter = 0.0F, leave = t1 - t0;
        int axisIn = -1;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (std::fabs(localDir[axis]) < 1e-30F)
            {
                if (std::fabs(localFrom[axis]) > half[axis])
                    return false;
                continue;
            }
            float a = (-half[axis] - localFrom[axis]) / localDir[axis];
            float b = (half[axis] - localFrom[axis]) / localDir[axis];
            if (a > b)
                std::swap(a, b);
            if (a > enter)
            {
                enter = a;
                axisIn = axis;
            }
            leave = std::min(leave, b);
            if (enter > leave)
                return false;
        }
        if (axisIn < 0)
            return false; // starts inside
        btVector3 normal(0, 0, 0);
        normal[axisIn] = localDir[axisIn] > 0.0F ? -1.0F : 1.0F;
        hit = RayHit();
        hit.shape = handle;
        hit.distance = t0 + enter;
        hit.point = FromBt(start + dir * enter);
        hit.normal = FromBt(pose.getBasis() * normal);
        return true;
    }
    btCollisionObject probe;
    probe.setCollisionShape(shape->shape.get());
    probe.setWorldTransform(pose);
    // The closest hit, and for triangle meshes the triangle it is on.
    struct ClosestTriangleResult : btCollisionWorld::ClosestRayResultCallback
    {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int triangle = -1;
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
        {
            const btScalar fraction = ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
            triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
            return fraction;
        }
    } result(start, end);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), start), btTransform(btQuaternion::getIdentity(), end),
                                    &probe, shape->shape.get(), pose, result);
    if (!result.hasHit())
        return false;
    hit = RayHit();
    hit.shape = handle;
    hit.distance = t0 + result.m_closestHitFraction * (t1 - t0);
    const btVector3 point = start.lerp(end, result.m_closestHitFraction);
    hit.point = FromBt(point);
    hit.normal = FromBt(result.m_hitNormalWorld.normalized());
    if (shape->desc.type == ShapeType::TriangleMesh && shape->triangleMesh && result.triangle >= 0)
        TriangleHitCoordinates(*shape, pose, uint32_t(result.triangle), point, hit);
    return true;
}

// The face index and (u, v) of a hit point on a triangle of a mesh shape: the point's coordinates
// along the triangle's two edges from its first corner.
void BulletPhysicsKit::TriangleHitCoordinates(const Shape& shape, const btTransform& pose, uint32_t triangle, const btVector3& point, RayHit& hit)
{
    const CookedMesh& mesh = shape.triangleMesh->cooked;
    const size_t t = size_t(triangle) * 3;
    if (t + 2 >= mesh.triangles.size())
        return;
    const btVector3 scaling = shape.shape->getLocalScaling();
    auto corner = [&](size_t k) {
        const float* v = &mesh.vertices[size_t(mesh.triangles[t + k]) * 3];
        return pose * (btVector3(v[0], v[1], v[2]) * scaling);
    };
    const btVector3 c0 = corner(0);
    const btVector3 e1 = corner(1) - c0;
    const btVector3 e2 = corner(2) - c0;
    const btVector3 d = point - c0;
    const double d11 = e1.dot(e1), d12 = e1.dot(e2), d22 = e2.dot(e2);
    const double d1 = d.dot(e1), d2 = d.dot(e2);
    const double determinant = d11 * d22 - d12 * d12;
    hit.faceIndex = triangle;
    if (!(std::fabs(determinant) > 0.0))
        return; // a degenerate triangle: its first corner
    hit.u = float((d22 * d1 - d12 * d2) / determinant);
    hit.v = float((d11 * d2 - d12 * d1) / determinant);
}

void BulletPhysicsKit::ShapesChanged(Actor& actor)
{
    ++m_FrictionChanges;
    if (const Scene* scene = m_Scenes.Get(actor.scene))
    {
        scene->triggersStale = true;
        scene->triggerBoundsStale = true;
    }
    actor.hasTriggers = false;
    for (uint32_t s : actor.shapes)
        if (const Shape* shape = m_Shapes.Get(s); shape && shape->ghost)
            actor.hasTriggers = true;
}

// The scene's bounds, a metre larger on every side: those of the broadphase, which holds every body, and
// those of the triggers, gathered again after they moved.
btVector3 BulletPhysicsKit::SceneBoundsMin(const Scene& scene, btVector3& max) const
{
    btVector3 min;
    scene.broadphase->getBroadphaseAabb(min, max);
    const std::vector<uint32_t>& triggers = SceneTriggers(scene);
    if (!triggers.empty())
    {
        if (scene.triggerBoundsStale)
        {
            scene.triggerBoundsMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
            scene.triggerBoundsMax = -scene.triggerBoundsMin;
            for (uint32_t s : triggers)
            {
                const Shape* shape = m_Shapes.Get(s);
                btVector3 shapeMin, shapeMax;
                shape->shape->getAabb(shape->ghost->getWorldTransform(), shapeMin, shapeMax);
                scene.triggerBoundsMin.setMin(shapeMin);
                scene.triggerBoundsMax.setMax(shapeMax);
            }
            scene.triggerBoundsStale = false;
        }
        min.setMin(scene.triggerBoundsMin);
        max.setMax(scene.triggerBoundsMax);
    }
    max += btVector3(1, 1, 1);
    return min - btVector3(1, 1, 1);
}

const std::vector<uint32_t>& BulletPhysicsKit::SceneTriggers(const Scene& scene) const
{
    if (scene.triggersStale)
    {
        scene.triggers.clear();
        for (uint32_t a : scene.actors)
            for (uint32_t s : m_Actors.Get(a)->shapes)
                if (m_Shapes.Get(s)->ghost)
                    scene.triggers.push_back(s);
        scene.triggersStale = false;
    }
    return scene.triggers;
}

bool BulletPhysicsKit::ShapeInMask(uint32_t shape, uint32_t groupMask) const
{
    const Shape* record = m_Shapes.Get(shape);
    return record && (groupMask >> (record->desc.group & 31) & 1) &&
           !(record->desc.flags & kShapeDisableCollision);
}

// Hands the ray to the broadphase, clipped to the scene's bounds so that long rays keep their precision:
// the callback meets every object whose bounds it crosses, widened by the bounds of a shape cast along it
// (castMin, castMax about the shape's origin).
void BulletPhysicsKit::CastBroadphaseRay(const Scene& scene, const btVector3& from, const btVector3& dir, float length,
                                         btBroadphaseRayCallback& callback, const btVector3& castMin, const btVector3& castMax) const
{
    btVector3 boxMax;
    const btVector3 boxMin = SceneBoundsMin(scene, boxMax) + castMin;
    boxMax += castMax;
    float t0, t1;
    if (!ClipToBox(from, dir, length, boxMin, boxMax, t0, t1))
        return;
    for (int axis = 0; axis < 3; ++axis)
    {
        callback.m_rayDirectionInverse[axis] = dir[axis] == 0.0F ? BT_LARGE_FLOAT : 1.0F / dir[axis];
        callback.m_signs[axis] = callback.m_rayDirectionInverse[axis] < 0.0F;
    }
    callback.m_lambda_max = t1 - t0;
    scene.broadphase->rayTest(from + dir * t0, from + dir * t1, callback, castMin, castMax);
}

std::vector<RayHit> BulletPhysicsKit::Raycast(SceneHandle handle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                uint32_t groupMask, bool closestOnly, bool hitTriggers) const
{
    KitLock lock(m_Lock);
    std::vector<RayHit> hits;
    const Scene* scene = m_Scenes.Get(handle.value);
    btVector3 dir = ToBt(direction);
    if (scene == nullptr || !(dir.length2() > 0.0F) || !std::isfinite(dir.length2()) || !(maxDistance > 0.0F))
        return hits;
    dir.normalize();
    const btVector3 from = ToBt(origin);
    const float length = std::min(maxDistance, 3.4028235e38F);
    // The nearest hit so far bounds the shapes still worth testing when only it is asked for.
    float limit = length;
    RayHit hit;
    auto test = [&](const Shape& shape, const btTransform& pose) {
        if (!ShapeInMask(shape.handle, groupMask) || (shape.desc.flags & kShapeDisableRaycast))
            return;
        if (!RayAgainstShape(shape, pose, from, dir, limit, hit))
            return;
        if (!closestOnly)
            hits.push_back(hit);
        else if (hits.empty() || hit.distance < hits.front().distance)
        {
            hits.assign(1, hit);
            limit = hit.distance;
        }
    };
    ForEachShapeAlong(*scene, from, dir, length, [&](const Actor& actor, const Shape& shape, const btTransform& pose) {
        if (!(actor.actorFlags & kActorDisableCollision))
            test(shape, pose);
    });
    if (hitTriggers)
        for (uint32_t s : SceneTriggers(*scene))
        {
            const Shape* shape = m_Shapes.Get(s);
            if (!(m_Actors.Get(shape->actor)->actorFlags & kActorDisableCollision))
                test(*shape, shape->ghost->getWorldTransform());
        }
    std::stable_sort(hits.begin(), hits.end(), [](const RayHit& x, const RayHit& y) { return x.distance < y.distance; });
    return hits;
}

// A capsule between two points: the shape along its y axis and the pose that lays it there.
btCapsuleShape BulletPhysicsKit::MakeCapsule(const Vector3f& start, const Vector3f& end, float radius, btTransform& pose)
{
    const btVector3 a = ToBt(start), b = ToBt(end);
    const btVector3 axis = b - a;
    const float length = axis.length();
    btQuaternion rotation = btQuaternion::getIdentity();
    if (length > 1e-6F)
    {
        const btVector3 up(0, 1, 0);
        const btVector3 dir = axis / length;
        const btVector3 cross = up.cross(dir);
        const float dot = up.dot(dir);
        if (cross.length2() > 1e-12F)
            rotation = btQuaternion(cross.normalized(), std::acos(std::clamp(dot, -1.0F, 1.0F)));
        else if (dot < 0.0F)
            rotation = btQuaternion(btVector3(1, 0, 0), SIMD_PI);
    }
    pose = btTransform(rotation, (a + b) * 0.5F);
    return btCapsuleShape(std::max(radius, 1e-6F), length);
}

std::vector<ShapeHandle> BulletPhysicsKit::OverlapCapsule(SceneHandle handle, const Vector3f& start, const Vector3f& end, float radius,
                                        uint32_t groupMask, bool hitTriggers) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr || !(radius >= 0.0F))
        return {};
    btTransform pose;
    btCapsuleShape capsule = MakeCapsule(start, end, radius, pose);
    return OverlapConvex(*scene, capsule, pose, groupMask, hitTriggers);
}

std::vector<SweepHit> BulletPhysicsKit::SweepCapsule(SceneHandle handle, const Vector3f& start, const Vector3f& end, float radius,
                                   const Vector3f& motion, uint32_t groupMask, int maxHits) const
{
    KitLock lock(m_Lock);
    std::vector<SweepHit> hits;
    const Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr || maxHits <= 0 || !(radius >= 0.0F))
        return hits;
    btTransform pose;
    btCapsuleShape capsule = MakeCapsule(start, end, radius, pose);
    SweepCollector collector;
    collector.kit = this;
    collector.mask = groupMask;
    Sweep(*scene, capsule, pose, ToBt(motion), radius + 0.5F * Magnitude(end - start), collector, hits);
    SortHits(hits, maxHits);
    return hits;
}

std::vector<ShapeHandle> BulletPhysicsKit::OverlapSphere(SceneHandle handle, const Vector3f& center, float radius, uint32_t groupMask,
                                       bool hitTriggers) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr || !(radius >= 0.0F))
        return {};
    btSphereShape sphere(std::max(radius, 1e-6F));
    return OverlapConvex(*scene, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), groupMask, hitTriggers);
}

std::vector<ShapeHandle> BulletPhysicsKit::OverlapConvex(const Scene& sceneRef, btCollisionShape& probeShape, const btTransform& pose,
                                       uint32_t groupMask, bool hitTriggers) const
{
    std::vector<ShapeHandle> shapes;
    const Scene* scene = &sceneRef;
    btCollisionObject probe;
    probe.setCollisionShape(&probeShape);
    probe.setWorldTransform(pose);
    probe.setUserIndex2(kKindQuery);
    ContactCollector collector;
    collector.kit = this;
    collector.self = &probe;
    collector.groupMask = groupMask;
    collector.useMask = true;
    scene->world->contactTest(&probe, collector);
    if (hitTriggers)
        for (uint32_t s : SceneTriggers(*scene))
            scene->world->contactPairTest(&probe, m_Shapes.Get(s)->ghost.get(), collector);
    for (uint32_t s : collector.shapes)
    {
        const Shape* shape = m_Shapes.Get(s);
        const Actor* actor = m_Actors.Get(shape->actor);
        if (actor && (actor->actorFlags & kActorDisableCollision))
            continue;
        if (ShapeInMask(s, groupMask) && (hitTriggers || !shape->ghost))
            shapes.push_back(ShapeHandle{s});
    }
    return shapes;
}

std::vector<ShapeHandle> BulletPhysicsKit::OverlapBounds(SceneHandle handle, const Bounds& bounds, uint32_t groupMask, bool staticOnly) const
{
    KitLock lock(m_Lock);
    std::vector<ShapeHandle> shapes;
    const Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr)
        return shapes;
    for (uint32_t a : scene->actors)
    {
        const Actor* actor = m_Actors.Get(a);
        if (staticOnly && actor->dynamic)
            continue;
        for (uint32_t s : actor->shapes)
        {
            if (!ShapeInMask(s, groupMask) || m_Shapes.Get(s)->desc.type == ShapeType::Wheel)
                continue;
            const Bounds b = GetShapeWorldBounds(ShapeHandle{s});
            if (b.min.x <= bounds.max.x && b.max.x >= bounds.min.x && b.min.y <= bounds.max.y && b.max.y >= bounds.min.y &&
                b.min.z <= bounds.max.z && b.max.z >= bounds.min.z)
                shapes.push_back(ShapeHandle{s});
        }
    }
    return shapes;
}

// Sweeps one convex shape from `pose` along `motion`, clipped to the scene; fractions of `motion`. Each
// body the swept bounds cross in the broadphase has its solid shapes cast at one by one, the nearest hit of
// each kept. A box is cast at as the part of it that the sweep's bounds reach, a metre larger on every side:
// Bullet's cast stops short of or misses a box whose corners lie far away.
void BulletPhysicsKit::Sweep(const Scene& scene, const btConvexShape& shape, const btTransform& pose, const btVector3& motion, float radius,
           SweepCollector& collector, std::vector<SweepHit>& out) const
{
    const float length = motion.length();
    if (!(length > 0.0F))
        return;
    const btVector3 dir = motion / length;
    btVector3 boxMax;
    btVector3 boxMin = SceneBoundsMin(scene, boxMax);
    boxMin -= btVector3(radius, radius, radius);
    boxMax += btVector3(radius, radius, radius);
    float t0, t1;
    if (!ClipToBox(pose.getOrigin(), dir, length, boxMin, boxMax, t0, t1))
        return;
    // Start where the caller's sweep starts unless it starts far outside the scene.
    btTransform from = pose;
    from.setOrigin(pose.getOrigin() + dir * t0);
    btTransform to = pose;
    to.setOrigin(pose.getOrigin() + dir * t1);
    // The swept shape's bounds about its own origin widen the broadphase's ray.
    btVector3 castMin, castMax;
    shape.getAabb(btTransform(pose.getBasis()), castMin, castMax);

    struct ClosestCast final : btCollisionWorld::ConvexResultCallback
    {
        btVector3 point, normal;
        bool found = false;
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
        {
            if (found && !(result.m_hitFraction < m_closestHitFraction))
                return m_closestHitFraction;
            m_closestHitFraction = result.m_hitFraction;
            point = result.m_hitPointLocal;
            normal = normalInWorldSpace ? result.m_hitNormalLocal
                                        : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            found = true;
            return m_closestHitFraction;
        }
    };
    auto castAt = [&](btCollisionObject* object, const Shape& target, const btTransform& targetPose) {
        ClosestCast cast;
        if (target.desc.type != ShapeType::Box)
        {
            btCollisionWorld::objectQuerySingle(&shape, from, to, object, target.shape.get(), targetPose, cast, 0.0F);
            return cast;
        }
        // The sweep's bounds in the box's frame, and the part of the box within them (and a metre more).
        const btTransform inverse = targetPose.inverse();
        btVector3 min0, max0, min1, max1;
        shape.getAabb(inverse * from, min0, max0);
        shape.getAabb(inverse * to, min1, max1);
        min0.setMin(min1);
        max0.setMax(max1);
        const btVector3 half = ToBt(target.desc.halfExtents);
        btVector3 low = -half, high = half;
        bool clipped = false;
        for (int axis = 0; axis < 3; ++axis)
        {
            if (min0[axis] > half[axis] || max0[axis] < -half[axis])
                return cast; // out of reach
            if (min0[axis] - 1.0F > low[axis])
                low[axis] = min0[axis] - 1.0F, clipped = true;
            if (max0[axis] + 1.0F < high[axis])
                high[axis] = max0[axis] + 1.0F, clipped = true;
        }
        if (!clipped)
        {
            btCollisionWorld::objectQuerySingle(&shape, from, to, object, target.shape.get(), targetPose, cast, 0.0F);
            return cast;
        }
        btBoxShape part((high - low) * 0.5F);
        part.setMargin(target.shape->getMargin());
        btCollisionWorld::objectQuerySingle(&shape, from, to, object, &part, targetPose * btTransform(btQuaternion::getIdentity(), (high + low) * 0.5F),
                                            cast, 0.0F);
        return cast;
    };
    ForEachShapeAlong(
        scene, from.getOrigin(), dir, t1 - t0,
        [&](const Actor& actor, const Shape& target, const btTransform& targetPose) {
            if (actor.handle == collector.ignoreActor || (actor.actorFlags & kActorDisableCollision) || !ShapeInMask(target.handle, collector.mask))
                return;
            const ClosestCast cast = castAt(actor.body.get(), target, targetPose);
            if (!cast.found)
                return;
            SweepHit hit;
            hit.shape = ShapeHandle{target.handle};
            hit.point = FromBt(cast.point);
            hit.normal = FromBt(cast.normal.normalized());
            hit.fraction = (t0 + cast.m_closestHitFraction * (t1 - t0)) / length;
            out.push_back(hit);
        },
        castMin, castMax);
}

std::vector<SweepHit> BulletPhysicsKit::SweepSphere(SceneHandle handle, const Vector3f& center, float radius, const Vector3f& motion,
                                  uint32_t groupMask, bool closestOnly) const
{
    KitLock lock(m_Lock);
    std::vector<SweepHit> hits;
    const Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr)
        return hits;
    btSphereShape sphere(std::max(radius, 1e-6F));
    SweepCollector collector;
    collector.kit = this;
    collector.mask = groupMask;
    Sweep(*scene, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), ToBt(motion), radius, collector, hits);
    SortHits(hits, closestOnly ? 1 : int(hits.size()));
    return hits;
}

std::vector<SweepHit> BulletPhysicsKit::LinearSweep(ActorHandle handle, const Vector3f& motion, int maxHits) const
{
    KitLock lock(m_Lock);
    std::vector<SweepHit> hits;
    const Actor* actor = m_Actors.Get(handle.value);
    const Scene* scene = actor ? m_Scenes.Get(actor->scene) : nullptr;
    if (scene == nullptr || maxHits <= 0)
        return hits;
    SweepCollector collector;
    collector.kit = this;
    collector.ignoreActor = handle.value;
    for (uint32_t s : actor->shapes)
    {
        const Shape* shape = m_Shapes.Get(s);
        if (shape->ghost || !shape->shape->isConvex() || shape->desc.type == ShapeType::Wheel)
            continue;
        const btTransform pose = ShapeWorldPose(*shape);
        btVector3 min, max;
        shape->shape->getAabb(pose, min, max);
        Sweep(*scene, *static_cast<const btConvexShape*>(shape->shape.get()), pose, ToBt(motion),
              (max - min).length() * 0.5F, collector, hits);
    }
    SortHits(hits, maxHits);
    return hits;
}

void BulletPhysicsKit::SortHits(std::vector<SweepHit>& hits, int maxHits)
{
    std::stable_sort(hits.begin(), hits.end(), [](const SweepHit& x, const SweepHit& y) { return x.fraction < y.fraction; });
    if (int(hits.size()) > maxHits)
        hits.resize(size_t(maxHits));
}

// The shape a query hit. A triangle mesh reports its own part and triangle in the shape info
// (part >= 0) instead of the compound's child: the child is then the mesh shape whose triangle
// lies nearest the hit point.
uint32_t BulletPhysicsKit::ResolveHitShape(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info, const btVector3& point) const
{
    if (info == nullptr || info->m_shapePart < 0 || object->getUserIndex2() != kKindBody)
        return HitShape(object, info ? info->m_triangleIndex : -1);
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    if (const uint32_t field = LoneHeightField(*compound))
        return field;
    uint32_t best = 0;
    float bestDistance = BT_LARGE_FLOAT;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const Shape* shape = m_Shapes.Get(uint32_t(compound->getChildShape(i)->getUserIndex()));
        if (shape == nullptr || !shape->triangleMesh)
            continue;
        const CookedMesh& mesh = shape->triangleMesh->cooked;
        const size_t t = size_t(info->m_triangleIndex) * 3;
        if (t + 2 >= mesh.triangles.size())
            continue;
        const btTransform pose = object->getWorldTransform() * compound->getChildTransform(i);
        auto corner = [&](size_t k) {
            const float* v = &mesh.vertices[size_t(mesh.triangles[t + k]) * 3];
            return pose * btVector3(v[0], v[1], v[2]);
        };
        const btVector3 a = corner(0);
        const btVector3 normal = (corner(1) - a).cross(corner(2) - a);
        const float distance = normal.length2() > 0.0F ? std::fabs((point - a).dot(normal.normalized())) : (point - a).length();
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = shape->handle;
        }
    }
    return best;
}
} // namespace physkit::bullet
