// Actors and their bodies: making and release, flags, mass, damping, poses, velocities, forces and sleep.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <functional>
#include <cmath>
#include <new>

namespace physkit::bullet
{
namespace
{
    bool IsIdentity(const btTransform& transform)
    {
        const btMatrix3x3& basis = transform.getBasis();
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (basis[row][column] != (row == column ? 1.0F : 0.0F))
                    return false;
        return transform.getOrigin() == btVector3(0, 0, 0);
    }
} // namespace

PlacePool::~PlacePool()
{
    // Emptied first: a block given to the kit's allocator is not one of the pool's places.
    std::vector<void*> blocks;
    blocks.swap(m_Blocks);
    for (void* block : blocks)
        btAlignedFree(block);
}

bool PlacePool::Owns(const void* place) const
{
    const auto after = std::upper_bound(m_Blocks.begin(), m_Blocks.end(), place,
                                        [](const void* p, const void* block) { return std::less<const void*>()(p, block); });
    if (after == m_Blocks.begin())
        return false;
    const char* block = static_cast<const char*>(*(after - 1));
    return std::less<const void*>()(place, block + m_PlaceBytes * kPlacesPerBlock);
}

void* PlacePool::Take()
{
    if (!m_Free.empty())
    {
        void* place = m_Free.back();
        m_Free.pop_back();
        return place;
    }
    if (m_UsedInLastBlock == kPlacesPerBlock)
    {
        void* block = btAlignedAlloc(m_PlaceBytes * kPlacesPerBlock, 64);
        if (block == nullptr)
            return nullptr;
        m_Blocks.insert(std::upper_bound(m_Blocks.begin(), m_Blocks.end(), block, std::less<const void*>()), block);
        m_LastBlock = static_cast<char*>(block);
        m_UsedInLastBlock = 0;
    }
    return m_LastBlock + m_PlaceBytes * m_UsedInLastBlock++;
}

void PlacePool::Give(void* place) { m_Free.push_back(place); }

ActorHandle BulletPhysicsKit::CreateActor(SceneHandle sceneHandle, const ActorDesc& desc)
{
    KitLock lock(m_Lock);
    Scene* scene = m_Scenes.Get(sceneHandle.value);
    if (scene == nullptr)
        return ActorHandle{};
    void* place = m_Bodies.Take();
    void* actorPlace = place != nullptr ? m_ActorPlaces.Take() : nullptr;
    if (actorPlace == nullptr)
    {
        if (place != nullptr)
            m_Bodies.Give(place);
        return ActorHandle{};
    }
    RecordTable<Actor, PooledDelete<Actor>>::Owner actor(new (actorPlace) Actor(), PooledDelete<Actor>{&m_ActorPlaces});
    Actor& a = *actor;
    a.scene = sceneHandle.value;
    a.dynamic = desc.body != nullptr;
    a.actorFlags = desc.flags;
    a.group = desc.group;
    a.userData = desc.userData;
    a.compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(0.0F, nullptr, a.compound.get());
    a.body = PooledBody(new (place) btRigidBody(info), PooledDelete<btRigidBody>{&m_Bodies});
    const btTransform pose(ToBt(desc.rotation), ToBt(desc.position));
    if (a.dynamic)
    {
        const BodyDesc& body = *desc.body;
        a.mass = body.mass;
        a.inertia = body.massSpaceInertia;
        a.massLocal = btTransform(ToBt(body.massLocalRotation), ToBt(body.massLocalPosition));
        a.massAtOrigin = IsIdentity(a.massLocal);
        a.maxAngularVelocity = body.maxAngularVelocity >= 0.0F ? body.maxAngularVelocity : GetParameter(Parameter::MaxAngularVelocity);
        a.solverIterationCount = body.solverIterationCount;
        a.body->setDamping(body.linearDamping, body.angularDamping);
        const float sleepLinear = body.sleepLinearVelocity >= 0.0F ? body.sleepLinearVelocity
                                                                   : std::sqrt(GetParameter(Parameter::DefaultSleepLinVelSquared));
        const float sleepAngular = body.sleepAngularVelocity >= 0.0F ? body.sleepAngularVelocity
                                                                     : std::sqrt(GetParameter(Parameter::DefaultSleepAngVelSquared));
        a.body->setSleepingThresholds(sleepLinear, sleepAngular);
    }
    a.body->setWorldTransform(pose * a.massLocal);
    a.body->setInterpolationWorldTransform(a.body->getWorldTransform());
    a.body->setCollisionFlags(a.body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    a.body->setFlags(a.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    a.body->setFriction(0.5F);
    const uint32_t handle = m_Actors.Add(std::move(actor));
    if (handle == 0)
        return ActorHandle{};
    a.handle = handle;
    a.body->setUserIndex(int(handle));
    a.body->setUserIndex2(kKindBody);
    ApplySolverSettings(a);
    if (a.dynamic)
    {
        a.bodyFlags = desc.body->flags;
        ApplyMass(a);
        ApplyBodyFlags(a, *scene);
        a.body->setLinearVelocity(ToBt(desc.body->linearVelocity));
        a.body->setAngularVelocity(ToBt(desc.body->angularVelocity));
        ProxyPlaces places(*this);
        scene->world->addRigidBody(a.body.get());
        scene->dynamicActors.push_back(&a);
        if (desc.body->sleeping)
            a.body->setActivationState(ISLAND_SLEEPING);
        else
            WakeUp(ActorHandle{handle}, desc.body->wakeUpCounter);
    }
    else
    {
        a.body->setCollisionFlags(a.body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        ProxyPlaces places(*this);
        scene->world->addRigidBody(a.body.get());
    }
    scene->actors.push_back(handle);
    ++scene->broadphaseChanges;
    return ActorHandle{handle};
}

void BulletPhysicsKit::ReleaseActor(ActorHandle handle)
{
    KitLock lock(m_Lock);
    Actor* actor = m_Actors.Get(handle.value);
    if (actor == nullptr)
        return;
    for (uint32_t shape : std::vector<uint32_t>(actor->shapes))
        ReleaseShapeRecord(shape, false);
    if (Scene* scene = m_Scenes.Get(actor->scene))
    {
        UnbindJointsOf(*scene, handle.value);
        scene->world->removeRigidBody(actor->body.get());
        ++scene->broadphaseChanges;
        scene->actors.erase(std::remove(scene->actors.begin(), scene->actors.end(), handle.value), scene->actors.end());
        scene->dynamicActors.erase(std::remove(scene->dynamicActors.begin(), scene->dynamicActors.end(), actor), scene->dynamicActors.end());
        for (auto it = scene->ignoredActors.begin(); it != scene->ignoredActors.end();)
            it = it->first == handle.value || it->second == handle.value ? scene->ignoredActors.erase(it) : std::next(it);
    }
    m_Actors.Remove(handle.value);
}

SceneHandle BulletPhysicsKit::GetActorScene(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = m_Actors.Get(handle.value);
    return actor ? SceneHandle{actor->scene} : SceneHandle{};
}

bool BulletPhysicsKit::IsDynamic(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = m_Actors.Get(handle.value);
    return actor && actor->dynamic;
}

bool BulletPhysicsKit::SaveBodyToDesc(ActorHandle handle, BodyDesc& desc) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    if (actor == nullptr)
        return false;
    desc.mass = actor->mass;
    desc.massSpaceInertia = actor->inertia;
    desc.massLocalPosition = FromBt(actor->massLocal.getOrigin());
    desc.massLocalRotation = FromBt(actor->massLocal.getRotation());
    desc.linearVelocity = FromBt(actor->body->getLinearVelocity());
    desc.angularVelocity = FromBt(actor->body->getAngularVelocity());
    desc.linearDamping = actor->body->getLinearDamping();
    desc.angularDamping = actor->body->getAngularDamping();
    desc.maxAngularVelocity = actor->maxAngularVelocity;
    desc.sleepLinearVelocity = actor->body->getLinearSleepingThreshold();
    desc.sleepAngularVelocity = actor->body->getAngularSleepingThreshold();
    desc.solverIterationCount = actor->solverIterationCount;
    desc.flags = actor->bodyFlags;
    desc.sleeping = actor->body->getActivationState() == ISLAND_SLEEPING;
    desc.wakeUpCounter = std::max(0.0F, gDeactivationTime - actor->body->getDeactivationTime());
    return true;
}

void* BulletPhysicsKit::GetUserData(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = m_Actors.Get(handle.value);
    return actor ? actor->userData : nullptr;
}

void BulletPhysicsKit::SetUserData(ActorHandle handle, void* userData)
{
    KitLock lock(m_Lock);
    if (Actor* actor = m_Actors.Get(handle.value))
        actor->userData = userData;
}

uint32_t BulletPhysicsKit::GetActorFlags(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = m_Actors.Get(handle.value);
    return actor ? actor->actorFlags : 0;
}

void BulletPhysicsKit::SetActorFlags(ActorHandle handle, uint32_t flags)
{
    KitLock lock(m_Lock);
    Actor* actor = m_Actors.Get(handle.value);
    if (actor == nullptr)
        return;
    const bool collisionChanged = ((actor->actorFlags ^ flags) & kActorDisableCollision) != 0;
    actor->actorFlags = flags;
    ApplySolverSettings(*actor);
    if (collisionChanged)
    {
        RefreshPairs(*m_Scenes.Get(actor->scene), *actor);
        actor->body->activate(true);
    }
}

uint32_t BulletPhysicsKit::GetBodyFlags(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->bodyFlags : 0;
}

void BulletPhysicsKit::SetBodyFlags(ActorHandle handle, uint32_t flags)
{
    KitLock lock(m_Lock);
    Actor* actor = Dynamic(handle);
    if (actor == nullptr)
        return;
    const uint32_t old = actor->bodyFlags;
    actor->bodyFlags = flags;
    Scene& scene = *m_Scenes.Get(actor->scene);
    if ((old ^ flags) & kBodyKinematic)
    {
        // Bullet keeps kinematic bodies apart from dynamic ones in the world's lists.
        scene.world->removeRigidBody(actor->body.get());
        ApplyMass(*actor);
        ApplyBodyFlags(*actor, scene);
        {
            ProxyPlaces places(*this);
            scene.world->addRigidBody(actor->body.get());
        }
        actor->hasTarget = false;
        actor->body->activate(true);
    }
    else
        ApplyBodyFlags(*actor, scene);
}

uint16_t BulletPhysicsKit::GetActorGroup(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = m_Actors.Get(handle.value);
    return actor ? actor->group : 0;
}

void BulletPhysicsKit::SetActorGroup(ActorHandle handle, uint16_t group)
{
    KitLock lock(m_Lock);
    if (Actor* actor = m_Actors.Get(handle.value); actor && actor->group != group)
    {
        actor->group = group;
        if (Scene* scene = m_Scenes.Get(actor->scene))
            scene->reportedManifoldsStale = true;
    }
}

float BulletPhysicsKit::GetMass(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->mass : 0.0F;
}

void BulletPhysicsKit::SetMass(ActorHandle handle, float mass)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
    {
        actor->mass = mass;
        ApplyMass(*actor);
    }
}

Vector3f BulletPhysicsKit::GetMassSpaceInertia(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->inertia : Vector3f(0.0F, 0.0F, 0.0F);
}

void BulletPhysicsKit::SetMassSpaceInertia(ActorHandle handle, const Vector3f& inertia)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
    {
        actor->inertia = inertia;
        ApplyMass(*actor);
    }
}

Vector3f BulletPhysicsKit::GetCenterOfMassLocal(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? FromBt(actor->massLocal.getOrigin()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void BulletPhysicsKit::SetCenterOfMassLocal(ActorHandle handle, const Vector3f& position)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
    {
        btTransform massLocal = actor->massLocal;
        massLocal.setOrigin(ToBt(position));
        SetMassLocal(*actor, massLocal);
    }
}

Quaternionf BulletPhysicsKit::GetMassFrameRotation(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? FromBt(actor->massLocal.getRotation()) : Quaternionf::identity;
}

void BulletPhysicsKit::SetMassFrameRotation(ActorHandle handle, const Quaternionf& rotation)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
    {
        btTransform massLocal = actor->massLocal;
        massLocal.setRotation(ToBt(rotation).normalized());
        SetMassLocal(*actor, massLocal);
    }
}

Vector3f BulletPhysicsKit::GetCenterOfMassGlobal(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = m_Actors.Get(handle.value);
    return actor ? FromBt(actor->body->getWorldTransform().getOrigin()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void BulletPhysicsKit::UpdateMassFromShapes(ActorHandle handle, float density, float totalMass)
{
    KitLock lock(m_Lock);
    Actor* actor = Dynamic(handle);
    if (actor == nullptr)
        return;
    std::vector<const Shape*> solids;
    float volume = 0.0F;
    // Triangle meshes and wheels carry no mass.
    for (uint32_t s : actor->shapes)
        if (const Shape* shape = m_Shapes.Get(s);
            shape && !shape->ghost && shape->desc.type != ShapeType::TriangleMesh && shape->desc.type != ShapeType::Wheel)
        {
            solids.push_back(shape);
            volume += ShapeVolume(*shape);
        }
    if (solids.empty() || volume <= 0.0F)
        return;
    const float mass = density > 0.0F ? density * volume : totalMass;
    // A compound in the actor's own frame gives the principal axes.
    btCompoundShape frame(false, int(solids.size()));
    std::vector<btScalar> masses;
    for (const Shape* shape : solids)
    {
        frame.addChildShape(btTransform(ToBt(shape->desc.localRotation), ToBt(shape->desc.localPosition)), shape->shape.get());
        masses.push_back(mass * ShapeVolume(*shape) / volume);
    }
    btTransform principal;
    btVector3 inertia;
    frame.calculatePrincipalAxisTransform(masses.data(), principal, inertia);
    actor->mass = mass;
    actor->inertia = FromBt(inertia);
    SetMassLocal(*actor, principal);
    ApplyMass(*actor);
}

float BulletPhysicsKit::GetLinearDamping(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->body->getLinearDamping() : 0.0F;
}

void BulletPhysicsKit::SetLinearDamping(ActorHandle handle, float damping)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
        actor->body->setDamping(damping, actor->body->getAngularDamping());
}

float BulletPhysicsKit::GetAngularDamping(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->body->getAngularDamping() : 0.0F;
}

void BulletPhysicsKit::SetAngularDamping(ActorHandle handle, float damping)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
        actor->body->setDamping(actor->body->getLinearDamping(), damping);
}

float BulletPhysicsKit::GetMaxAngularVelocity(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->maxAngularVelocity : 0.0F;
}

void BulletPhysicsKit::SetMaxAngularVelocity(ActorHandle handle, float radiansPerSecond)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
        actor->maxAngularVelocity = radiansPerSecond;
}

float BulletPhysicsKit::GetSleepLinearVelocity(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->body->getLinearSleepingThreshold() : 0.0F;
}

void BulletPhysicsKit::SetSleepLinearVelocity(ActorHandle handle, float velocity)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
        actor->body->setSleepingThresholds(velocity, actor->body->getAngularSleepingThreshold());
}

float BulletPhysicsKit::GetSleepAngularVelocity(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->body->getAngularSleepingThreshold() : 0.0F;
}

void BulletPhysicsKit::SetSleepAngularVelocity(ActorHandle handle, float velocity)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
        actor->body->setSleepingThresholds(actor->body->getLinearSleepingThreshold(), velocity);
}

int BulletPhysicsKit::GetSolverIterationCount(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? actor->solverIterationCount : 0;
}

void BulletPhysicsKit::SetSolverIterationCount(ActorHandle handle, int count)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
    {
        actor->solverIterationCount = std::clamp(count, 1, 255);
        ApplySolverSettings(*actor);
    }
}

// What the island solver reads of the body (IslandSolver.h): its iteration count, for a dynamic one, and
// its cone friction flag.
void BulletPhysicsKit::ApplySolverSettings(Actor& actor)
{
    actor.body->setUserIndex3(IslandSolverSettings(actor.dynamic ? actor.solverIterationCount : 0, (actor.actorFlags & kActorForceConeFriction) != 0));
}

btTransform BulletPhysicsKit::ActorPose(const Actor& actor) const
{
    return actor.massAtOrigin ? actor.body->getWorldTransform() : actor.body->getWorldTransform() * actor.massLocal.inverse();
}

void BulletPhysicsKit::SetActorPose(Actor& actor, const btTransform& pose)
{
    actor.body->setWorldTransform(pose * actor.massLocal);
    actor.body->setInterpolationWorldTransform(actor.body->getWorldTransform());
    if (Scene* scene = m_Scenes.Get(actor.scene))
        scene->world->updateSingleAabb(actor.body.get());
    PlaceTriggers(actor);
}

Vector3f BulletPhysicsKit::GetGlobalPosition(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = m_Actors.Get(handle.value);
    return actor ? FromBt(ActorPose(*actor).getOrigin()) : Vector3f(0.0F, 0.0F, 0.0F);
}

Quaternionf BulletPhysicsKit::GetGlobalRotation(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = m_Actors.Get(handle.value);
    return actor ? FromBt(ActorPose(*actor).getRotation()) : Quaternionf::identity;
}

bool BulletPhysicsKit::GetPoseIfAwake(ActorHandle handle, Vector3f& position, Quaternionf& rotation, uint32_t& bodyFlags) const
{
    KitLock lock(m_Lock);
    return PoseIfAwakeLocked(handle, position, rotation, bodyFlags);
}

void BulletPhysicsKit::GetPosesIfAwake(const ActorHandle* actors, size_t count, PoseIfAwake* poses) const
{
    KitLock lock(m_Lock);
    for (size_t i = 0; i < count; ++i)
        poses[i].awake = PoseIfAwakeLocked(actors[i], poses[i].position, poses[i].rotation, poses[i].bodyFlags);
}

bool BulletPhysicsKit::PoseIfAwakeLocked(ActorHandle handle, Vector3f& position, Quaternionf& rotation, uint32_t& bodyFlags) const
{
    const Actor* actor = m_Actors.Get(handle.value);
    const bool dynamic = actor != nullptr && actor->dynamic;
    if (dynamic && actor->body->getActivationState() == ISLAND_SLEEPING)
        return false;
    if (actor != nullptr)
    {
        const btTransform pose = ActorPose(*actor);
        position = FromBt(pose.getOrigin());
        rotation = FromBt(pose.getRotation());
    }
    else
    {
        position = Vector3f(0.0F, 0.0F, 0.0F);
        rotation = Quaternionf::identity;
    }
    bodyFlags = dynamic ? actor->bodyFlags : 0;
    return true;
}

void BulletPhysicsKit::SetGlobalPosition(ActorHandle handle, const Vector3f& position)
{
    KitLock lock(m_Lock);
    if (Actor* actor = m_Actors.Get(handle.value))
    {
        btTransform pose = ActorPose(*actor);
        pose.setOrigin(ToBt(position));
        SetActorPose(*actor, pose);
    }
}

void BulletPhysicsKit::SetGlobalRotation(ActorHandle handle, const Quaternionf& rotation)
{
    KitLock lock(m_Lock);
    if (Actor* actor = m_Actors.Get(handle.value))
    {
        btTransform pose = ActorPose(*actor);
        pose.setRotation(ToBt(rotation).normalized());
        SetActorPose(*actor, pose);
    }
}

void BulletPhysicsKit::MoveGlobalPosition(ActorHandle handle, const Vector3f& position)
{
    KitLock lock(m_Lock);
    Actor* actor = Dynamic(handle);
    if (actor == nullptr || !(actor->bodyFlags & kBodyKinematic))
        return;
    if (!actor->hasTarget)
    {
        actor->target = ActorPose(*actor);
        if (Scene* scene = m_Scenes.Get(actor->scene))
            scene->kinematicTargets.push_back(actor->handle);
    }
    actor->target.setOrigin(ToBt(position));
    actor->hasTarget = true;
}

void BulletPhysicsKit::MoveGlobalRotation(ActorHandle handle, const Quaternionf& rotation)
{
    KitLock lock(m_Lock);
    Actor* actor = Dynamic(handle);
    if (actor == nullptr || !(actor->bodyFlags & kBodyKinematic))
        return;
    if (!actor->hasTarget)
    {
        actor->target = ActorPose(*actor);
        if (Scene* scene = m_Scenes.Get(actor->scene))
            scene->kinematicTargets.push_back(actor->handle);
    }
    actor->target.setRotation(ToBt(rotation).normalized());
    actor->hasTarget = true;
}

Vector3f BulletPhysicsKit::GetLinearVelocity(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? FromBt(actor->body->getLinearVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void BulletPhysicsKit::SetLinearVelocity(ActorHandle handle, const Vector3f& velocity)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
        actor->body->setLinearVelocity(ToBt(velocity) * actor->body->getLinearFactor());
}

Vector3f BulletPhysicsKit::GetAngularVelocity(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor ? FromBt(actor->body->getAngularVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
}

void BulletPhysicsKit::SetAngularVelocity(ActorHandle handle, const Vector3f& velocity)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
        actor->body->setAngularVelocity(ToBt(velocity) * actor->body->getAngularFactor());
}

Vector3f BulletPhysicsKit::GetPointVelocity(ActorHandle handle, const Vector3f& worldPoint) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    if (actor == nullptr)
        return Vector3f(0.0F, 0.0F, 0.0F);
    return FromBt(actor->body->getVelocityInLocalPoint(ToBt(worldPoint) - actor->body->getCenterOfMassPosition()));
}

void BulletPhysicsKit::AddForce(ActorHandle handle, const Vector3f& force, int mode, bool wakeUp)
{
    KitLock lock(m_Lock);
    Actor* actor = Dynamic(handle);
    if (actor == nullptr || (actor->bodyFlags & kBodyKinematic))
        return;
    ApplyLinear(*actor, ToBt(force), mode);
    if (wakeUp)
        WakeUp(handle, kDefaultWakeCounter);
}

void BulletPhysicsKit::AddLocalForce(ActorHandle handle, const Vector3f& force, int mode, bool wakeUp)
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    if (actor != nullptr)
        AddForce(handle, FromBt(ActorPose(*actor).getBasis() * ToBt(force)), mode, wakeUp);
}

void BulletPhysicsKit::AddTorque(ActorHandle handle, const Vector3f& torque, int mode, bool wakeUp)
{
    KitLock lock(m_Lock);
    Actor* actor = Dynamic(handle);
    if (actor == nullptr || (actor->bodyFlags & kBodyKinematic))
        return;
    ApplyAngular(*actor, ToBt(torque), mode);
    if (wakeUp)
        WakeUp(handle, kDefaultWakeCounter);
}

void BulletPhysicsKit::AddLocalTorque(ActorHandle handle, const Vector3f& torque, int mode, bool wakeUp)
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    if (actor != nullptr)
        AddTorque(handle, FromBt(ActorPose(*actor).getBasis() * ToBt(torque)), mode, wakeUp);
}

void BulletPhysicsKit::AddForceAtPosition(ActorHandle handle, const Vector3f& force, const Vector3f& worldPoint, int mode, bool wakeUp)
{
    KitLock lock(m_Lock);
    Actor* actor = Dynamic(handle);
    if (actor == nullptr || (actor->bodyFlags & kBodyKinematic))
        return;
    const btVector3 f = ToBt(force);
    const btVector3 arm = ToBt(worldPoint) - actor->body->getCenterOfMassPosition();
    ApplyLinear(*actor, f, mode);
    ApplyAngular(*actor, arm.cross(f), mode);
    if (wakeUp)
        WakeUp(handle, kDefaultWakeCounter);
}

void BulletPhysicsKit::ApplyLinear(Actor& actor, const btVector3& value, int mode)
{
    btRigidBody& body = *actor.body;
    switch (mode)
    {
        case kForce: body.applyCentralForce(value); break;
        case kImpulse:
        case kSmoothImpulse: body.applyCentralImpulse(value); break;
        case kVelocityChange:
        case kSmoothVelocityChange: body.setLinearVelocity(body.getLinearVelocity() + value * body.getLinearFactor()); break;
        case kAcceleration: body.applyCentralForce(value * actor.mass); break;
        default: break;
    }
}

void BulletPhysicsKit::ApplyAngular(Actor& actor, const btVector3& value, int mode)
{
    btRigidBody& body = *actor.body;
    switch (mode)
    {
        case kForce: body.applyTorque(value); break;
        case kImpulse:
        case kSmoothImpulse: body.applyTorqueImpulse(value); break;
        case kVelocityChange:
        case kSmoothVelocityChange: body.setAngularVelocity(body.getAngularVelocity() + value * body.getAngularFactor()); break;
        case kAcceleration:
        {
            // Torque that gives this angular acceleration: the world inertia times it.
            const btMatrix3x3& invInertia = body.getInvInertiaTensorWorld();
            if (invInertia.determinant() != 0.0F)
                body.applyTorque(invInertia.inverse() * value);
            break;
        }
        default: break;
    }
}

bool BulletPhysicsKit::IsSleeping(ActorHandle handle) const
{
    KitLock lock(m_Lock);
    const Actor* actor = Dynamic(handle);
    return actor && actor->body->getActivationState() == ISLAND_SLEEPING;
}

void BulletPhysicsKit::PutToSleep(ActorHandle handle)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
    {
        actor->body->setLinearVelocity(btVector3(0, 0, 0));
        actor->body->setAngularVelocity(btVector3(0, 0, 0));
        actor->body->setActivationState(ISLAND_SLEEPING);
    }
}

void BulletPhysicsKit::WakeUp(ActorHandle handle, float wakeCounter)
{
    KitLock lock(m_Lock);
    if (Actor* actor = Dynamic(handle))
    {
        actor->body->activate(true);
        actor->body->setDeactivationTime(gDeactivationTime - wakeCounter);
    }
}

Actor* BulletPhysicsKit::Dynamic(ActorHandle handle) const
{
    Actor* actor = m_Actors.Get(handle.value);
    return actor && actor->dynamic ? actor : nullptr;
}

void BulletPhysicsKit::PlaceTriggers(Actor& actor)
{
    if (!actor.hasTriggers)
        return;
    if (Scene* scene = m_Scenes.Get(actor.scene))
        scene->triggerBoundsStale = true;
    for (uint32_t s : actor.shapes)
        if (Shape* shape = m_Shapes.Get(s); shape && shape->ghost)
            shape->ghost->setWorldTransform(ActorPose(actor) * LocalPose(shape->desc));
}

void BulletPhysicsKit::SetMassLocal(Actor& actor, const btTransform& massLocal)
{
    const btTransform pose = ActorPose(actor);
    actor.massLocal = massLocal;
    actor.massAtOrigin = IsIdentity(massLocal);
    ++m_FrictionChanges;
    const btTransform inverse = massLocal.inverse();
    for (int i = 0; i < actor.compound->getNumChildShapes(); ++i)
        if (const Shape* shape = m_Shapes.Get(uint32_t(actor.compound->getChildShape(i)->getUserIndex())))
            actor.compound->updateChildTransform(i, inverse * LocalPose(shape->desc), false);
    actor.compound->recalculateLocalAabb();
    if (ApplyBodyShape(actor))
        if (Scene* scene = m_Scenes.Get(actor.scene))
            RefreshPairs(*scene, actor);
    SetActorPose(actor, pose);
    RebuildJointsOf(actor);
}

// The body collides through its compound, or through its only solid shape when that is convex and
// sits at the centre of mass (through the shape's shared Bullet shape where it has one, the body naming
// the record). True when the body's shape or the record it names changed: its pairs then need refreshing.
bool BulletPhysicsKit::ApplyBodyShape(Actor& actor)
{
    btCollisionShape* shape = actor.compound.get();
    Shape* lone = nullptr;
    if (actor.compound->getNumChildShapes() == 1)
    {
        btCollisionShape* only = actor.compound->getChildShape(0);
        const btTransform& local = actor.compound->getChildTransform(0);
        bool identity = true;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                identity = identity && local.getBasis()[row][column] == (row == column ? 1.0F : 0.0F);
        for (int axis = 0; axis < 3; ++axis)
            identity = identity && local.getOrigin()[axis] == 0.0F;
        if (only->isConvex() && identity)
        {
            lone = static_cast<Shape*>(only->getUserPointer());
            shape = lone != nullptr && lone->shared != nullptr ? lone->shared : only;
        }
    }
    if (actor.body->getCollisionShape() == shape && actor.body->getUserPointer() == lone)
        return false;
    ++m_ShapeFilterChanges;
    actor.body->setCollisionShape(shape);
    actor.body->setUserPointer(lone);
    return true;
}

void BulletPhysicsKit::ApplyMass(Actor& actor)
{
    if (actor.bodyFlags & kBodyKinematic)
        actor.body->setMassProps(0.0F, btVector3(0, 0, 0));
    else
    {
        // Bullet takes a mass of 0 for a static body: a dynamic one keeps a positive mass.
        const float mass = actor.mass > 1e-7F ? actor.mass : 1e-7F;
        const btVector3 inertia(std::max(actor.inertia.x, 0.0F), std::max(actor.inertia.y, 0.0F), std::max(actor.inertia.z, 0.0F));
        actor.body->setMassProps(mass, inertia);
    }
    actor.body->updateInertiaTensor();
}

void BulletPhysicsKit::ApplyBodyGravity(Actor& actor, const Scene& scene)
{
    actor.body->setGravity((actor.bodyFlags & kBodyDisableGravity) ? btVector3(0, 0, 0) : ToBt(scene.desc.gravity));
}

void BulletPhysicsKit::ApplyBodyFlags(Actor& actor, const Scene& scene)
{
    const uint32_t f = actor.bodyFlags;
    actor.body->setLinearFactor(btVector3(f & kBodyFrozenPosX ? 0 : 1, f & kBodyFrozenPosY ? 0 : 1, f & kBodyFrozenPosZ ? 0 : 1));
    actor.body->setAngularFactor(btVector3(f & kBodyFrozenRotX ? 0 : 1, f & kBodyFrozenRotY ? 0 : 1, f & kBodyFrozenRotZ ? 0 : 1));
    int collisionFlags = actor.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (f & kBodyKinematic)
        collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    actor.body->setCollisionFlags(collisionFlags);
    ApplyBodyGravity(actor, scene);
}
} // namespace physkit::bullet
