// Shapes: the Bullet shapes of a description, placed in their actor's compound or, for triggers, in a
// ghost object; their release, descriptions and bounds.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

namespace physkit::bullet
{
namespace
{
    float Volume(const ShapeDesc& desc)
    {
        const float pi = 3.1415927F;
        switch (desc.type)
        {
            case ShapeType::Box: return 8.0F * desc.halfExtents.x * desc.halfExtents.y * desc.halfExtents.z;
            case ShapeType::Sphere: return 4.0F / 3.0F * pi * desc.radius * desc.radius * desc.radius;
            case ShapeType::Capsule:
                return pi * desc.radius * desc.radius * desc.height + 4.0F / 3.0F * pi * desc.radius * desc.radius * desc.radius;
            default: return 0.0F;
        }
    }

    bool NonNegativeFinite(float v) { return std::isfinite(v) && v >= 0.0F; }

    uint32_t Bits(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }

    // Finite, non-negative geometry in a finite pose.
    bool IsValidShape(const ShapeDesc& desc)
    {
        const Vector3f& p = desc.localPosition;
        const Quaternionf& q = desc.localRotation;
        if (!std::isfinite(p.x + p.y + p.z) || !std::isfinite(q.x + q.y + q.z + q.w) || !std::isfinite(desc.ccdRadius))
            return false;
        switch (desc.type)
        {
            case ShapeType::Box:
                return NonNegativeFinite(desc.halfExtents.x) && NonNegativeFinite(desc.halfExtents.y) && NonNegativeFinite(desc.halfExtents.z);
            case ShapeType::Sphere: return NonNegativeFinite(desc.radius);
            case ShapeType::Capsule: return NonNegativeFinite(desc.radius) && NonNegativeFinite(desc.height);
            case ShapeType::TriangleMesh:
            case ShapeType::ConvexMesh: return true;
            case ShapeType::HeightField:
                return std::isfinite(desc.heightScale) && std::isfinite(desc.rowScale) && std::isfinite(desc.columnScale) &&
                       desc.rowScale != 0.0F && desc.columnScale != 0.0F;
            case ShapeType::Wheel:
                return NonNegativeFinite(desc.radius) && NonNegativeFinite(desc.wheel.suspensionTravel) &&
                       std::isfinite(desc.wheel.inverseWheelMass) && std::isfinite(desc.wheel.spring + desc.wheel.damper + desc.wheel.targetValue) &&
                       std::isfinite(desc.wheel.motorTorque + desc.wheel.brakeTorque + desc.wheel.steerAngle);
            default: return false;
        }
    }
} // namespace

bool BulletPhysicsKit::IsValidShapeDesc(const ShapeDesc& desc) const { KitLock lock(m_Lock); return IsUsableShape(desc); }

// Valid geometry, and for mesh shapes a live mesh.
bool BulletPhysicsKit::IsUsableShape(const ShapeDesc& desc) const
{
    if (!IsValidShape(desc))
        return false;
    if (desc.type == ShapeType::TriangleMesh)
        return m_TriangleMeshes.Get(desc.triangleMesh.value) != nullptr;
    if (desc.type == ShapeType::ConvexMesh)
        return m_ConvexMeshes.Get(desc.convexMesh.value) != nullptr;
    if (desc.type == ShapeType::HeightField)
        return m_HeightFields.Get(desc.heightField.value) != nullptr;
    return true;
}

ShapeHandle BulletPhysicsKit::CreateShape(ActorHandle actorHandle, const ShapeDesc& desc)
{
    KitLock lock(m_Lock);
    Actor* actor = m_Actors.Get(actorHandle.value);
    if (actor == nullptr || !IsUsableShape(desc))
        return ShapeHandle{};
    void* place = m_ShapePlaces.Take();
    if (place == nullptr)
        return ShapeHandle{};
    RecordTable<Shape, PooledDelete<Shape>>::Owner shape(new (place) Shape(), PooledDelete<Shape>{&m_ShapePlaces});
    shape->actor = actorHandle.value;
    shape->scene = m_Scenes.Get(actor->scene);
    Shape* raw = shape.get();
    const uint32_t handle = m_Shapes.Add(std::move(shape));
    if (handle == 0)
        return ShapeHandle{};
    raw->handle = handle;
    actor->shapes.push_back(handle);
    BuildShape(*raw, *actor, desc);
    ShapesChanged(*actor);
    return ShapeHandle{handle};
}

void BulletPhysicsKit::SetShapeDesc(ShapeHandle handle, const ShapeDesc& desc)
{
    KitLock lock(m_Lock);
    Shape* shape = m_Shapes.Get(handle.value);
    Actor* actor = shape ? m_Actors.Get(shape->actor) : nullptr;
    if (actor == nullptr || !IsUsableShape(desc))
        return;
    ++m_ShapeChanges;
    if (shape->wheel && desc.type == ShapeType::Wheel)
    {
        // A live wheel keeps its axle speed and contact.
        shape->desc = desc;
        ++m_ShapeFilterChanges;
        shape->shape = std::make_unique<btSphereShape>(desc.radius);
        NameShapeRecord(*shape->shape, *shape);
        shape->wheel->SetDesc(desc.radius, desc.wheel);
        ShapesChanged(*actor);
        return;
    }
    if (!shape->ghost)
    {
        actor->compound->removeChildShape(shape->shape.get());
        ApplyBodyShape(*actor);
    }
    shape->ghost.reset();
    RemoveWheel(*shape, *actor);
    BuildShape(*shape, *actor, desc);
    ShapesChanged(*actor);
}

// Makes the Bullet objects of a shape record from the description and puts them on the actor.
void BulletPhysicsKit::BuildShape(Shape& record, Actor& actor, const ShapeDesc& desc)
{
    record.desc = desc;
    ++m_ShapeFilterChanges;
    UnshareShape(record);
    record.triangleMesh.reset();
    record.convexMesh.reset();
    record.shape.reset();
    record.terrain.reset();
    record.terrainEdges.reset();
    record.heightField.reset();
    switch (desc.type)
    {
        case ShapeType::HeightField:
        {
            record.heightField = m_HeightFields.Get(desc.heightField.value)->data;
            const HeightFieldData& field = *record.heightField;
            const float low = -32768.0F * desc.heightScale;
            const float high = 32767.0F * desc.heightScale;
            record.terrain = std::make_unique<btHeightfieldTerrainShape>(field.rows, field.columns, field.heights.data(), desc.heightScale,
                                                                         std::min(low, high), std::max(low, high), 1, true);
            record.terrain->setLocalScaling(btVector3(desc.rowScale, 1.0F, desc.columnScale));
            NameShapeRecord(*record.terrain, record);
            // Bullet centres the field on its box: move it back so that sample (0, 0) is at the origin.
            const btVector3 offset(0.5F * float(field.rows - 1) * desc.rowScale, 0.5F * (std::min(low, high) + std::max(low, high)),
                                   0.5F * float(field.columns - 1) * desc.columnScale);
            auto holder = std::make_unique<btCompoundShape>(false, 1);
            holder->addChildShape(btTransform(btQuaternion::getIdentity(), offset), record.terrain.get());
            record.shape = std::move(holder);
            BuildTerrainEdges(record);
            break;
        }
        case ShapeType::Box: record.shape = std::make_unique<btBoxShape>(ToBt(desc.halfExtents)); break;
        case ShapeType::Sphere:
        case ShapeType::Wheel: record.shape = std::make_unique<btSphereShape>(desc.radius); break;
        case ShapeType::TriangleMesh:
            record.triangleMesh = m_TriangleMeshes.Get(desc.triangleMesh.value)->data;
            record.shape = std::make_unique<btScaledBvhTriangleMeshShape>(record.triangleMesh->bvh.get(), btVector3(1, 1, 1));
            if ((desc.meshFlags & kMeshSmoothSphereCollisions) && !record.triangleMesh->internalEdges)
            {
                record.triangleMesh->internalEdges = std::make_unique<btTriangleInfoMap>();
                btGenerateInternalEdgeInfo(record.triangleMesh->bvh.get(), record.triangleMesh->internalEdges.get());
            }
            break;
        case ShapeType::ConvexMesh:
        {
            record.convexMesh = m_ConvexMeshes.Get(desc.convexMesh.value)->data;
            const std::vector<float>& points = record.convexMesh->cooked.vertices;
            record.shape = std::make_unique<btConvexHullShape>(points.data(), int(points.size() / 3), int(3 * sizeof(float)));
            break;
        }
        default: record.shape = std::make_unique<btCapsuleShape>(desc.radius, desc.height); break;
    }
    record.shape->setMargin(std::min(record.shape->getMargin(), 0.01F));
    if (desc.type == ShapeType::Sphere || desc.type == ShapeType::Capsule)
        record.shape->setMargin(desc.radius);
    NameShapeRecord(*record.shape, record);
    Scene* scene = m_Scenes.Get(actor.scene);
    if (desc.type == ShapeType::Wheel)
    {
        // Only on a dynamic body does a wheel roll; elsewhere it is a shape that does nothing.
        if (actor.dynamic && scene)
        {
            record.wheel = std::make_unique<WheelAction>(*this, record.handle, *actor.body);
            record.wheel->SetDesc(desc.radius, desc.wheel);
            scene->wheels.push_back(record.wheel.get());
        }
        return;
    }
    if (desc.flags & kShapeTrigger)
    {
        record.ghost = std::make_unique<btGhostObject>();
        record.ghost->setCollisionShape(record.shape.get());
        record.ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        record.ghost->setUserIndex(int(record.handle));
        record.ghost->setUserIndex2(kKindTrigger);
        actor.hasTriggers = true;
    }
    else
    {
        ShareShape(record);
        actor.compound->addChildShape(actor.massLocal.inverse() * LocalPose(record.desc), record.shape.get());
        ApplyBodyShape(actor);
    }
    if (scene)
    {
        scene->world->updateSingleAabb(actor.body.get());
        RefreshPairs(*scene, actor);
    }
    PlaceTriggers(actor);
    ApplyContinuousDetection(actor);
}

// A solid box, sphere or capsule takes the shared Bullet shape of its geometry, made as BuildShape makes its
// own: the two answer alike to every test.
void BulletPhysicsKit::ShareShape(Shape& record)
{
    const ShapeDesc& desc = record.desc;
    std::array<uint32_t, 4> key{uint32_t(desc.type), 0, 0, 0};
    switch (desc.type)
    {
        case ShapeType::Box: key = {key[0], Bits(desc.halfExtents.x), Bits(desc.halfExtents.y), Bits(desc.halfExtents.z)}; break;
        case ShapeType::Sphere: key[1] = Bits(desc.radius); break;
        case ShapeType::Capsule: key = {key[0], Bits(desc.radius), Bits(desc.height), 0}; break;
        default: return;
    }
    SharedShape& shared = m_SharedShapes[key];
    if (!shared.shape)
    {
        if (desc.type == ShapeType::Box)
        {
            shared.shape = std::make_unique<btBoxShape>(ToBt(desc.halfExtents));
            shared.shape->setMargin(std::min(shared.shape->getMargin(), 0.01F));
        }
        else
        {
            if (desc.type == ShapeType::Sphere)
                shared.shape = std::make_unique<btSphereShape>(desc.radius);
            else
                shared.shape = std::make_unique<btCapsuleShape>(desc.radius, desc.height);
            shared.shape->setMargin(desc.radius);
        }
    }
    ++shared.users;
    record.shared = shared.shape.get();
    record.sharedKey = key;
}

// Lets go of the record's shared shape; the body no longer collides through it.
void BulletPhysicsKit::UnshareShape(Shape& record)
{
    if (record.shared == nullptr)
        return;
    const auto it = m_SharedShapes.find(record.sharedKey);
    if (it != m_SharedShapes.end() && --it->second.users == 0)
        m_SharedShapes.erase(it);
    record.shared = nullptr;
}

int BulletPhysicsKit::GetSharedShapeCount() const { KitLock lock(m_Lock); return int(m_SharedShapes.size()); }

// A terrain's contacts always take the surface's normal at its inner edges.
void BulletPhysicsKit::BuildTerrainEdges(Shape& shape)
{
    shape.terrainEdges = std::make_unique<btTriangleInfoMap>();
    btGenerateInternalEdgeInfo(shape.terrain.get(), shape.terrainEdges.get());
}

// Bullet's swept-sphere test stands for the shapes' continuous detection: the largest radius asked.
void BulletPhysicsKit::ApplyContinuousDetection(Actor& actor)
{
    if (!actor.dynamic)
        return;
    float radius = 0.0F;
    for (uint32_t s : actor.shapes)
        if (const Shape* shape = m_Shapes.Get(s); shape && shape->shape)
        {
            radius = std::max(radius, shape->desc.ccdRadius);
            if ((shape->desc.flags & kShapeSwept) && shape->desc.type == ShapeType::Capsule)
                radius = std::max(radius, shape->desc.radius);
        }
    actor.ccdRadius = radius;
}

void BulletPhysicsKit::ReleaseShape(ShapeHandle shape) { KitLock lock(m_Lock); ReleaseShapeRecord(shape.value, true); }

void BulletPhysicsKit::RemoveWheel(Shape& shape, Actor& actor)
{
    if (!shape.wheel)
        return;
    if (Scene* scene = m_Scenes.Get(actor.scene))
        scene->wheels.erase(std::remove(scene->wheels.begin(), scene->wheels.end(), shape.wheel.get()), scene->wheels.end());
    shape.wheel.reset();
}

float BulletPhysicsKit::ShapeVolume(const Shape& shape) const
{
    return shape.desc.type == ShapeType::ConvexMesh && shape.convexMesh ? shape.convexMesh->volume : Volume(shape.desc);
}

void BulletPhysicsKit::ReleaseShapeRecord(uint32_t handle, bool refresh)
{
    Shape* shape = m_Shapes.Get(handle);
    if (shape == nullptr)
        return;
    ++m_ShapeChanges;
    ++m_FrictionChanges;
    if (Actor* actor = m_Actors.Get(shape->actor))
    {
        if (Scene* scene = m_Scenes.Get(actor->scene))
            for (uint32_t c : scene->cloths)
                if (Cloth* cloth = m_Cloths.Get(c))
                    cloth->body->Detach(handle);
        RemoveWheel(*shape, *actor);
        actor->shapes.erase(std::remove(actor->shapes.begin(), actor->shapes.end(), handle), actor->shapes.end());
        Scene* scene = m_Scenes.Get(actor->scene);
        if (!shape->ghost)
        {
            actor->compound->removeChildShape(shape->shape.get());
            ApplyBodyShape(*actor);
            if (scene && refresh)
            {
                scene->world->updateSingleAabb(actor->body.get());
                RefreshPairs(*scene, *actor);
            }
        }
        ++m_ShapeFilterChanges;
        if (scene)
            for (auto it = scene->ignoredShapes.begin(); it != scene->ignoredShapes.end();)
                it = it->first == handle || it->second == handle ? scene->ignoredShapes.erase(it) : std::next(it);
        UnshareShape(*shape);
        m_Shapes.Remove(handle);
        ApplyContinuousDetection(*actor);
        ShapesChanged(*actor);
        return;
    }
    UnshareShape(*shape);
    m_Shapes.Remove(handle);
}

std::vector<ShapeHandle> BulletPhysicsKit::GetShapes(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    std::vector<ShapeHandle> shapes;
    if (const Actor* actor = m_Actors.Get(handle.value))
        for (uint32_t s : actor->shapes)
            shapes.push_back(ShapeHandle{s});
    return shapes;
}

ActorHandle BulletPhysicsKit::GetShapeActor(ShapeHandle handle) const
{
    KitLock lock(m_Lock);
    const Shape* shape = m_Shapes.Get(handle.value);
    return shape ? ActorHandle{shape->actor} : ActorHandle{};
}

bool BulletPhysicsKit::GetShapeDesc(ShapeHandle handle, ShapeDesc& desc) const
{
    KitLock lock(m_Lock);
    const Shape* shape = m_Shapes.Get(handle.value);
    if (shape == nullptr)
        return false;
    desc = shape->desc;
    return true;
}

void* BulletPhysicsKit::GetShapeUserData(ShapeHandle handle) const
{
    KitLock lock(m_Lock);
    const Shape* shape = m_Shapes.Get(handle.value);
    return shape ? shape->desc.userData : nullptr;
}

btTransform BulletPhysicsKit::ShapeWorldPose(const Shape& shape) const
{
    const Actor* actor = m_Actors.Get(shape.actor);
    return actor ? ActorPose(*actor) * LocalPose(shape.desc) : LocalPose(shape.desc);
}

Bounds BulletPhysicsKit::GetShapeWorldBounds(ShapeHandle handle) const
{
    KitLock lock(m_Lock);
    Bounds bounds{Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)};
    const Shape* shape = m_Shapes.Get(handle.value);
    if (shape == nullptr)
        return bounds;
    btVector3 min, max;
    shape->shape->getAabb(ShapeWorldPose(*shape), min, max);
    bounds.min = FromBt(min);
    bounds.max = FromBt(max);
    return bounds;
}

btTransform BulletPhysicsKit::LocalPose(const ShapeDesc& desc)
{
    return btTransform(ToBt(desc.localRotation).normalized(), ToBt(desc.localPosition));
}
} // namespace physkit::bullet
