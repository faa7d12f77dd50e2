// The kit object: its making and release, the lock every call takes, the SDK parameters and the filters
// Bullet asks which objects and which shapes collide.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <LinearMath/btAlignedAllocator.h>

#include "Runtime/Allocator/AllocatorLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace physkit::bullet
{
namespace
{
    bool s_CreationFails = false;

    void* KitAlloc(size_t size, int alignment)
    {
        if (BulletPhysicsKit::s_ProxyPool != nullptr && size == sizeof(btDbvtProxy) && alignment <= 16)
            if (void* place = BulletPhysicsKit::s_ProxyPool->Take())
                return place;
        return malloc_internal(size, std::max(alignment, 16), kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
    }
    void KitFree(void* ptr)
    {
        if (ptr != nullptr && BulletPhysicsKit::s_Kit != nullptr && BulletPhysicsKit::s_Kit->OwnsProxyPlace(ptr))
        {
            BulletPhysicsKit::s_Kit->GiveProxyPlace(ptr);
            return;
        }
        free_alloc_internal(ptr, kMemPhysics);
    }

    bool ShapePairCallback(const btCollisionShape* a, const btCollisionShape* b)
    {
        return BulletPhysicsKit::s_Kit == nullptr || BulletPhysicsKit::s_Kit->ShapesCollide(a, b);
    }
} // namespace

BulletPhysicsKit* BulletPhysicsKit::s_Kit = nullptr;
PlacePool* BulletPhysicsKit::s_ProxyPool = nullptr;

BulletPhysicsKit::BulletPhysicsKit()
{
    m_Parameters[int(Parameter::SkinWidth)] = 0.025F;
    m_Parameters[int(Parameter::DefaultSleepLinVelSquared)] = 0.15F * 0.15F;
    m_Parameters[int(Parameter::DefaultSleepAngVelSquared)] = 0.14F * 0.14F;
    m_Parameters[int(Parameter::BounceThreshold)] = -2.0F;
    m_Parameters[int(Parameter::MaxAngularVelocity)] = 7.0F;
    m_Parameters[int(Parameter::ContinuousCD)] = 0.0F;
    m_Parameters[int(Parameter::CCDEpsilon)] = 0.01F;
    m_Parameters[int(Parameter::ImprovedSpringSolver)] = 1.0F;
    gDeactivationTime = kDefaultWakeCounter;
    gCompoundChildShapePairCallback = &ShapePairCallback;
    gCompoundCompoundChildShapePairCallback = &ShapePairCallback;
    gContactAddedCallback = &ContactAdded;
    gContactStartedCallback = &ManifoldStarted;
    gContactEndedCallback = &ManifoldEnded;
}

BulletPhysicsKit::~BulletPhysicsKit()
{
    for (uint32_t handle : m_SceneHandles)
        DestroyScene(handle);
    gCompoundChildShapePairCallback = nullptr;
    gCompoundCompoundChildShapePairCallback = nullptr;
    gContactAddedCallback = nullptr;
    gContactStartedCallback = nullptr;
    gContactEndedCallback = nullptr;
}

// Shape-level filtering, for the compound callbacks and every touching pair of the step.
const btCollisionObject* BulletPhysicsKit::s_NearPair[2] = {nullptr, nullptr};

// A shape's record, or for a shared shape the record named by the body of the near callback's pair that
// collides through it.
const Shape* BulletPhysicsKit::ShapeRecordInPair(const btCollisionShape* shape)
{
    if (const Shape* record = ShapeRecordOf(shape, nullptr))
        return record;
    for (const btCollisionObject* object : s_NearPair)
        if (object != nullptr && object->getCollisionShape() == shape)
            return ShapeRecordOf(shape, object);
    return nullptr;
}

bool BulletPhysicsKit::ShapesCollide(const btCollisionShape* a, const btCollisionShape* b) const
{
    const Shape* sa = ShapeRecordInPair(a);
    const Shape* sb = ShapeRecordInPair(b);
    if (sa == nullptr || sb == nullptr)
        return true;
    if ((sa->desc.flags | sb->desc.flags) & kShapeDisableCollision)
        return false;
    const Scene* scene = sa->scene;
    if (scene == nullptr)
        return true;
    if (!GroupsCollide(*scene, sa->desc.group, sb->desc.group))
        return false;
    return scene->ignoredShapes.empty() || scene->ignoredShapes.count(Ordered(sa->handle, sb->handle)) == 0;
}

bool BulletPhysicsKit::ShapesCollideInScene(const Scene& scene, const btCollisionObject* a, const btCollisionObject* b)
{
    const Shape* sa = ShapeRecordOf(a->getCollisionShape(), a);
    const Shape* sb = ShapeRecordOf(b->getCollisionShape(), b);
    if (sa == nullptr || sb == nullptr)
        return true;
    const int keyA = sa->filterKey;
    const int keyB = sb->filterKey;
    if ((keyA | keyB) & kShapeKeyCollisionDisabled)
        return false;
    if (!GroupsCollide(scene, keyA & 31, keyB & 31))
        return false;
    return scene.ignoredShapes.empty() || scene.ignoredShapes.count(Ordered(sa->handle, sb->handle)) == 0;
}

// Actor-level filtering, for the broadphase and the queries.
bool BulletPhysicsKit::ObjectsCollide(const btCollisionObject* a, const btCollisionObject* b) const
{
    const Actor* actorA = OwnerActor(a);
    const Actor* actorB = OwnerActor(b);
    if (actorA == nullptr || actorB == nullptr)
        return true;
    if (actorA == actorB)
        return false;
    if ((actorA->actorFlags | actorB->actorFlags) & kActorDisableCollision)
        return false;
    const Scene* scene = m_Scenes.Get(actorA->scene);
    if (scene && scene->ignoredActors.count(Ordered(actorA->handle, actorB->handle)))
        return false;
    if (a->getUserIndex2() == kKindTrigger && b->getUserIndex2() == kKindTrigger)
        return false;
    return true;
}

const Actor* BulletPhysicsKit::OwnerActor(const btCollisionObject* object) const
{
    if (object->getUserIndex2() == kKindBody)
        return m_Actors.Get(uint32_t(object->getUserIndex()));
    if (object->getUserIndex2() == kKindTrigger)
        if (const Shape* shape = m_Shapes.Get(uint32_t(object->getUserIndex())))
            return m_Actors.Get(shape->actor);
    return nullptr;
}

// The shape of a hit: the compound child `childIndex` of a body, the shape of a body without a
// compound, or a trigger's own shape.
uint32_t BulletPhysicsKit::HitShape(const btCollisionObject* object, int childIndex) const
{
    if (object->getUserIndex2() == kKindTrigger)
        return uint32_t(object->getUserIndex());
    if (object->getUserIndex2() != kKindBody)
        return 0;
    if (!object->getCollisionShape()->isCompound())
        return ShapeHandleOf(object->getCollisionShape(), object);
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
    if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
        return LoneHeightField(*compound);
    return uint32_t(compound->getChildShape(childIndex)->getUserIndex());
}

// A height field reports its cell instead of the compound's child; its actor holds it alone.
uint32_t BulletPhysicsKit::LoneHeightField(const btCompoundShape& compound) const
{
    if (compound.getNumChildShapes() != 1)
        return 0;
    const Shape* shape = m_Shapes.Get(uint32_t(compound.getChildShape(0)->getUserIndex()));
    return shape != nullptr && shape->heightField ? shape->handle : 0;
}

bool BulletPhysicsKit::GroupsCollide(const Scene& scene, int a, int b)
{
    return (scene.groupCollision[a & 31] >> (b & 31) & 1) != 0;
}

void BulletPhysicsKit::Lock() const { m_Lock.lock(); }

void BulletPhysicsKit::Unlock() const { m_Lock.unlock(); }

void BulletPhysicsKit::SetParameter(Parameter parameter, float value)
{
    KitLock lock(m_Lock);
    if (parameter >= Parameter::Count)
        return;
    m_Parameters[int(parameter)] = value;
    if (parameter == Parameter::BounceThreshold)
        for (uint32_t handle : m_SceneHandles)
            m_Scenes.Get(handle)->world->getSolverInfo().m_restitutionVelocityThreshold = -value;
}

float BulletPhysicsKit::GetParameter(Parameter parameter) const
{
    KitLock lock(m_Lock);
    return parameter < Parameter::Count ? m_Parameters[int(parameter)] : 0.0F;
}
} // namespace physkit::bullet

namespace physkit
{
PhysicsKit* CreatePhysicsKit()
{
    if (bullet::s_CreationFails || bullet::BulletPhysicsKit::s_Kit != nullptr)
        return nullptr;
    btAlignedAllocSetCustomAligned(&bullet::KitAlloc, &bullet::KitFree);
    bullet::BulletPhysicsKit::s_Kit = new bullet::BulletPhysicsKit();
    return bullet::BulletPhysicsKit::s_Kit;
}

void ReleasePhysicsKit(PhysicsKit* kit)
{
    if (kit == nullptr || kit != bullet::BulletPhysicsKit::s_Kit)
        return;
    delete bullet::BulletPhysicsKit::s_Kit;
    bullet::BulletPhysicsKit::s_Kit = nullptr;
}

void SetPhysicsKitCreationFailsForTesting(bool fails) { bullet::s_CreationFails = fails; }

PhysicsKit* GetCurrentPhysicsKit() { return bullet::BulletPhysicsKit::s_Kit; }
} // namespace physkit
