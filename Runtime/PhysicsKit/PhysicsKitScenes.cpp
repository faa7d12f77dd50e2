// Scenes: their worlds, gravity and timing, the group tables and ignored pairs that filter their contacts,
// and their counts.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>

#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

namespace physkit::bullet
{
SceneHandle BulletPhysicsKit::CreateScene(const SceneDesc& desc)
{
    KitLock lock(m_Lock);
    auto scene = std::make_unique<Scene>();
    scene->desc = desc;
    if (desc.softBodies)
        scene->configuration = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
    else
        scene->configuration = std::make_unique<btDefaultCollisionConfiguration>();
    scene->dispatcher = std::make_unique<SceneDispatcher>(scene->configuration.get(), *scene);
    scene->broadphase = std::make_unique<btDbvtBroadphase>();
    scene->solver = std::make_unique<IslandSolver>();
    if (desc.softBodies)
        scene->world = std::make_unique<btSoftRigidDynamicsWorld>(scene->dispatcher.get(), scene->broadphase.get(),
                                                                  scene->solver.get(), scene->configuration.get());
    else
        scene->world = std::make_unique<btDiscreteDynamicsWorld>(scene->dispatcher.get(), scene->broadphase.get(),
                                                                 scene->solver.get(), scene->configuration.get());
    struct Filter : btOverlapFilterCallback
    {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override
        {
            if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
                return false;
            return s_Kit == nullptr || s_Kit->ObjectsCollide(static_cast<btCollisionObject*>(p0->m_clientObject),
                                                             static_cast<btCollisionObject*>(p1->m_clientObject));
        }
    };
    scene->filter = std::make_unique<Filter>();
    scene->world->getPairCache()->setOverlapFilterCallback(scene->filter.get());
    scene->dispatcher->setNearCallback(&NearCallback);
    scene->world->setInternalTickCallback(&StepWheels, scene.get(), true);
    scene->world->setInternalTickCallback(&AfterInternalStep, scene.get(), false);
    scene->world->setGravity(ToBt(desc.gravity));
    scene->world->getSolverInfo().m_restitutionVelocityThreshold = -GetParameter(Parameter::BounceThreshold);
    std::fill(std::begin(scene->groupCollision), std::end(scene->groupCollision), 0xFFFFFFFFU);
    Scene* raw = scene.get();
    const uint32_t handle = m_Scenes.Add(std::move(scene));
    if (handle == 0)
        return SceneHandle{};
    m_SceneHandles.push_back(handle);
    // Material 0, the default of shapes without one.
    auto material = std::make_unique<Material>();
    material->scene = handle;
    material->index = 0;
    material->desc.dynamicFriction = 0.5F;
    material->desc.staticFriction = 0.5F;
    raw->materials.push_back(m_Materials.Add(std::move(material)));
    return SceneHandle{handle};
}

// Two bodies that collide through their own shapes meet no compound child-pair callback: their
// shapes are filtered here, each step, and a pair filtered out drops its contacts.
void BulletPhysicsKit::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const btCollisionObject* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const btCollisionObject* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const Scene& scene = static_cast<SceneDispatcher&>(dispatcher).scene;
    // A pair Bullet leaves alone in this pass (neither body awake) keeps what it has: without an algorithm
    // there is nothing to drop, and one it has passed the filter when last asked, which answers the same
    // while nothing it reads changed since the scene's last pass began. Its shapes stay unread.
    if (!dispatcher.needsCollision(o0, o1) &&
        (pair.m_algorithm == nullptr || (s_Kit != nullptr && scene.shapeFilterChangesSeen == s_Kit->m_ShapeFilterChanges)))
        return;
    const btCollisionShape* a = o0->getCollisionShape();
    const btCollisionShape* b = o1->getCollisionShape();
    if (!a->isCompound() && !b->isCompound() && s_Kit != nullptr && !ShapesCollideInScene(scene, o0, o1))
    {
        if (pair.m_algorithm != nullptr)
        {
            pair.m_algorithm->~btCollisionAlgorithm();
            dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
            pair.m_algorithm = nullptr;
        }
        return;
    }
    s_NearPair[0] = o0;
    s_NearPair[1] = o1;
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    s_NearPair[0] = s_NearPair[1] = nullptr;
}

void BulletPhysicsKit::DestroyScene(uint32_t handle)
{
    Scene* scene = m_Scenes.Get(handle);
    if (scene == nullptr)
        return;
    for (uint32_t joint : std::vector<uint32_t>(scene->joints))
        ReleaseJoint(JointHandle{joint});
    for (uint32_t cloth : std::vector<uint32_t>(scene->cloths))
        ReleaseCloth(ClothHandle{cloth});
    for (uint32_t actor : std::vector<uint32_t>(scene->actors))
        ReleaseActor(ActorHandle{actor});
    for (uint32_t material : scene->materials)
        m_Materials.Remove(material);
    ForgetReportedManifolds(*scene);
    scene->world.reset();
    m_Scenes.Remove(handle);
}

void BulletPhysicsKit::ReleaseScene(SceneHandle scene)
{
    KitLock lock(m_Lock);
    if (m_Scenes.Get(scene.value) == nullptr)
        return;
    DestroyScene(scene.value);
    m_SceneHandles.erase(std::remove(m_SceneHandles.begin(), m_SceneHandles.end(), scene.value), m_SceneHandles.end());
}

void BulletPhysicsKit::SetGravity(SceneHandle handle, const Vector3f& gravity)
{
    KitLock lock(m_Lock);
    Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr)
        return;
    scene->desc.gravity = gravity;
    scene->world->setGravity(ToBt(gravity));
    for (uint32_t c : scene->cloths)
        if (Cloth* cloth = m_Cloths.Get(c))
            cloth->body->SetSceneGravity(gravity);
    for (uint32_t a : scene->actors)
        if (Actor* actor = m_Actors.Get(a); actor && actor->dynamic)
            ApplyBodyGravity(*actor, *scene);
}

Vector3f BulletPhysicsKit::GetGravity(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    return scene ? scene->desc.gravity : Vector3f(0.0F, 0.0F, 0.0F);
}

void BulletPhysicsKit::SetTiming(SceneHandle handle, float maxTimestep, int maxIterations, bool fixedTimestep)
{
    KitLock lock(m_Lock);
    if (Scene* scene = m_Scenes.Get(handle.value))
    {
        scene->desc.maxTimestep = maxTimestep;
        scene->desc.maxIterations = maxIterations;
        scene->desc.fixedTimestep = fixedTimestep;
    }
}

uint32_t BulletPhysicsKit::PairFlags(const Scene& scene, int group1, int group2)
{
    auto found = scene.actorGroupPairFlags.find(Ordered(uint32_t(group1), uint32_t(group2)));
    return found == scene.actorGroupPairFlags.end() ? 0 : found->second;
}

void BulletPhysicsKit::SetGroupCollisionFlag(SceneHandle handle, int group1, int group2, bool collide)
{
    KitLock lock(m_Lock);
    Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr || group1 < 0 || group1 > 31 || group2 < 0 || group2 > 31)
        return;
    if (collide)
    {
        scene->groupCollision[group1] |= 1U << group2;
        scene->groupCollision[group2] |= 1U << group1;
    }
    else
    {
        scene->groupCollision[group1] &= ~(1U << group2);
        scene->groupCollision[group2] &= ~(1U << group1);
    }
    ++m_ShapeFilterChanges;
}

bool BulletPhysicsKit::GetGroupCollisionFlag(SceneHandle handle, int group1, int group2) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    return scene && group1 >= 0 && group1 <= 31 && group2 >= 0 && group2 <= 31 && GroupsCollide(*scene, group1, group2);
}

void BulletPhysicsKit::SetActorGroupPairFlags(SceneHandle handle, int group1, int group2, uint32_t events)
{
    KitLock lock(m_Lock);
    if (Scene* scene = m_Scenes.Get(handle.value))
    {
        scene->actorGroupPairFlags[Ordered(uint32_t(group1), uint32_t(group2))] = events;
        scene->reportedManifoldsStale = true;
    }
}

uint32_t BulletPhysicsKit::GetActorGroupPairFlags(SceneHandle handle, int group1, int group2) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    return scene ? PairFlags(*scene, group1, group2) : 0;
}

void BulletPhysicsKit::SetActorPairIgnored(ActorHandle a, ActorHandle b, bool ignore)
{
    KitLock lock(m_Lock);
    Actor* actorA = m_Actors.Get(a.value);
    Actor* actorB = m_Actors.Get(b.value);
    if (actorA == nullptr || actorB == nullptr || actorA->scene != actorB->scene)
        return;
    Scene* scene = m_Scenes.Get(actorA->scene);
    if (ignore)
        scene->ignoredActors.insert(Ordered(a.value, b.value));
    else
        scene->ignoredActors.erase(Ordered(a.value, b.value));
    RefreshPairs(*scene, *actorA);
}

void BulletPhysicsKit::SetShapePairIgnored(ShapeHandle a, ShapeHandle b, bool ignore)
{
    KitLock lock(m_Lock);
    Shape* shapeA = m_Shapes.Get(a.value);
    Shape* shapeB = m_Shapes.Get(b.value);
    if (shapeA == nullptr || shapeB == nullptr)
        return;
    Actor* actor = m_Actors.Get(shapeA->actor);
    Scene* scene = actor ? m_Scenes.Get(actor->scene) : nullptr;
    if (scene == nullptr)
        return;
    if (ignore)
        scene->ignoredShapes.insert(Ordered(a.value, b.value));
    else
        scene->ignoredShapes.erase(Ordered(a.value, b.value));
    ++m_ShapeFilterChanges;
    RefreshPairs(*scene, *actor);
}

// Drops the actor's cached pairs, so that filters are asked again.
void BulletPhysicsKit::RefreshPairs(Scene& scene, Actor& actor)
{
    if (actor.body->getBroadphaseHandle())
    {
        ProxyPlaces places(*this);
        scene.world->refreshBroadphaseProxy(actor.body.get());
    }
}

int BulletPhysicsKit::GetActorCount(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    return scene ? int(scene->actors.size()) : 0;
}

int BulletPhysicsKit::GetDynamicActorCount(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr)
        return 0;
    int count = 0;
    for (uint32_t a : scene->actors)
        count += m_Actors.Get(a)->dynamic ? 1 : 0;
    return count;
}

int BulletPhysicsKit::GetStaticShapeCount(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr)
        return 0;
    int count = 0;
    for (uint32_t a : scene->actors)
        if (const Actor* actor = m_Actors.Get(a); !actor->dynamic)
            count += int(actor->shapes.size());
    return count;
}

int BulletPhysicsKit::GetJointCount(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    return scene ? int(scene->joints.size()) : 0;
}

int BulletPhysicsKit::GetClothCount(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    return scene ? int(scene->cloths.size()) : 0;
}

std::vector<ActorHandle> BulletPhysicsKit::GetActors(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    std::vector<ActorHandle> actors;
    if (const Scene* scene = m_Scenes.Get(handle.value))
        for (uint32_t a : scene->actors)
            actors.push_back(ActorHandle{a});
    return actors;
}
} // namespace physkit::bullet
