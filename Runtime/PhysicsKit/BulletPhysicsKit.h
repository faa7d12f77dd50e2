#pragma once
// The physics kit over Bullet. A scene is a discrete dynamics world (a soft-rigid one when it may hold
// cloth) stepped once per Simulate; an actor is a rigid body over a compound shape whose children are the
// actor's solid shapes, placed relative to the body's centre of mass; an actor whose only solid shape is
// convex and sits at the centre of mass collides through that shape itself (Bullet's compound pairs cost
// several times a direct one), its compound still listing it; for a box, sphere or capsule it collides
// through the one Bullet shape that every shape of that geometry shares (the step then reads one shape
// for all of them), and the body names the shape record. Trigger shapes are ghost objects outside the
// world that follow their actor and are tested against it after each step. Filtering by actor (disabled
// collision, ignored pairs) happens in the broadphase filter, by shape (the 32×32 group table, ignored
// shape pairs) in the compound child-pair callbacks and, for two bodies without compounds, in the near
// callback. The material combine modes are applied when a
// contact point is made, and a contact with a terrain's or a smooth mesh's triangle takes the surface's
// normal at inner edges. Islands are solved with their bodies' iteration counts and cone friction
// (IslandSolver.h); anisotropic friction is Bullet's, on each body's collision object. A step's events compare its touching pairs and trigger overlaps with the last
// step's; the touching pairs come from the manifolds of the reporting pairs, which Bullet's manifold
// callbacks keep listed as they gain their first point and lose their last.
// Cooked meshes are shared records; each mesh shape wraps its mesh in a Bullet shape of its own (a scaled
// BVH triangle mesh of scale 1, or a convex hull of the cooked hull's points). Wheel shapes have no child
// in the compound: the scene steps them (WheelAction.h) at the start of each of its internal steps.
// Revolute and D6 joints are six-axis spring constraints (each axis locked, limited or free, springs for
// position drives, motors for velocity drives); a D6 joint whose linear motions are locked and angular ones
// limited is a cone-twist constraint (an elliptical swing cone), a D6's limited linear motions are one
// radial row of our own (a sphere, not a box), and distance joints are a one-row constraint of our own.
// Before each internal step the kit turns a limited hinge's frame to its unwrapped angle and applies slerp
// drives; after it, it projects joints beyond their projection distances and breaks those whose force or
// torque passed their limits (PhysicsKitJointSteps.cpp).
// Cloths are soft bodies of the soft-rigid worlds (ClothBody.h); their anchors name shapes and are dropped
// with the shape.
//
// The kit is one class, BulletPhysicsKit, over the files of this folder by topic: the kit object, its
// lock, parameters and Bullet's filter callbacks (BulletPhysicsKit.cpp), scenes (PhysicsKitScenes.cpp), the
// step and its events (PhysicsKitStep.cpp), actors and their bodies (PhysicsKitBodies.cpp), materials
// (PhysicsKitMaterials.cpp), shapes (PhysicsKitShapes.cpp), queries (PhysicsKitQueries.cpp), joints
// (PhysicsKitJoints.cpp, PhysicsKitJointSteps.cpp), cooked meshes and height fields (PhysicsKitMeshes.cpp), cloth (PhysicsKitCloth.cpp)
// and wheels (PhysicsKitWheels.cpp). Internal to the kit.

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>

#include "Runtime/Handles/SlotTable.h"
#include "Runtime/PhysicsKit/ClothBody.h"
#include "Runtime/PhysicsKit/CookedMesh.h"
#include "Runtime/PhysicsKit/IslandSolver.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/PhysicsKit/WheelAction.h"

namespace physkit::bullet
{
inline btVector3 ToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3f FromBt(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternionf& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternionf FromBt(const btQuaternion& q) { return Quaternionf(q.x(), q.y(), q.z(), q.w()); }

// Places of one size, side by side in blocks of the kit's memory, for the objects every step walks (the
// rigid bodies, the actors, the shapes): Bullet's passes and the kit's own run at the speed of a scene whose objects
// were made in one go. A freed place is taken again first.
class PlacePool
{
public:
    explicit PlacePool(size_t placeBytes) : m_PlaceBytes((placeBytes + 15) / 16 * 16) {}
    PlacePool(const PlacePool&) = delete;
    PlacePool& operator=(const PlacePool&) = delete;
    ~PlacePool();
    // Room for one object, 16-byte aligned; null when the kit's memory is out.
    void* Take();
    void Give(void* place);
    bool Owns(const void* place) const;

private:
    static constexpr size_t kPlacesPerBlock = 256;
    size_t m_PlaceBytes;
    // By address, for Owns; the places are handed out from the last one made.
    std::vector<void*> m_Blocks;
    char* m_LastBlock = nullptr;
    std::vector<void*> m_Free;
    size_t m_UsedInLastBlock = kPlacesPerBlock;
};
// Ends an object made in a pool's place and gives the place back.
template<class T>
struct PooledDelete
{
    PlacePool* pool = nullptr;
    void operator()(T* object) const
    {
        object->~T();
        pool->Give(object);
    }
};

// The kit's records in the shared slot table (index plus generation, zero is null), each record in a
// block (or pool place) of its own so that it stays in place while the table grows. Add answers 0 when
// every slot of the handles' range is taken; the record is then gone.
template<class T, class Delete = std::default_delete<T>>
class RecordTable
{
public:
    typedef std::unique_ptr<T, Delete> Owner;
    uint32_t Add(Owner record) { return m_Slots.Add(std::move(record)); }
    T* Get(uint32_t handle) const
    {
        const Owner* record = m_Slots.Get(handle);
        return record != nullptr ? record->get() : nullptr;
    }
    int Count() const { return int(m_Slots.Count()); }
    template<class F>
    void ForEach(F visit) const
    {
        m_Slots.ForEach([&](uint32_t handle, const Owner& record) { visit(handle, *record); });
    }
    void Remove(uint32_t handle) { m_Slots.Remove(handle); }

private:
    handles::SlotTable<Owner, 20> m_Slots;
};

enum ObjectKind
{
    kKindBody = 1,
    kKindTrigger = 2,
    kKindQuery = 3,
};

struct Scene;

// A cooked triangle mesh with its BVH over the arrays it owns.
struct TriangleMeshData
{
    CookedMesh cooked;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> arrays;
    std::unique_ptr<btBvhTriangleMeshShape> bvh;
    // The angles at the triangles' shared edges, made once a smooth shape uses the mesh; the BVH shape
    // points at them.
    std::unique_ptr<btTriangleInfoMap> internalEdges;
};
// A height field's samples as given (x then z) and their heights in Bullet's order (z then x); shapes
// read the heights in place, so a block update changes them at once.
struct HeightFieldData
{
    int rows = 0;
    int columns = 0;
    std::vector<uint32_t> samples;
    std::vector<int16_t> heights;
};
struct ConvexMeshData
{
    CookedMesh cooked;
    float volume = 0.0F;
};
struct ClothMeshData
{
    CookedMesh cooked;
};
struct Cloth
{
    uint32_t scene = 0;
    uint32_t mesh = 0;
    std::shared_ptr<ClothMeshData> meshData; // kept alive while the cloth lives
    std::unique_ptr<ClothBody> body;
    uint64_t shapeChangesSeen = 0;
};
template<class T>
struct MeshHolder
{
    std::shared_ptr<T> data;
};

struct Shape
{
    uint32_t handle = 0;
    // What the step's pair filter and material combining read of the description (ShapeFilterKey, the
    // material index), beside the handle and scene in the record's first bytes, so that they read one
    // line of the record. Set with the description's naming (NameShapeRecord).
    int filterKey = 0;
    uint32_t actor = 0;
    uint16_t materialIndex = 0;
    // The actor's scene, which outlives the shape.
    const Scene* scene = nullptr;
    ShapeDesc desc;
    // Height fields: the field kept alive and Bullet's terrain shape, held inside `shape` at the
    // offset that puts the first sample at the shape's origin.
    std::shared_ptr<HeightFieldData> heightField;
    std::unique_ptr<btHeightfieldTerrainShape> terrain;
    // The angles at the terrain's shared edges (the terrain shape points at them), made again before the
    // next step after the field's samples changed.
    std::unique_ptr<btTriangleInfoMap> terrainEdges;
    std::unique_ptr<btCollisionShape> shape;
    // Boxes, spheres and capsules: the kit's Bullet shape of the same geometry, shared with every other
    // shape of it (one of the users m_SharedShapes counts), through which the body collides while this is
    // its lone shape at its centre of mass. It names no record: the body names this one.
    btCollisionShape* shared = nullptr;
    std::array<uint32_t, 4> sharedKey{};
    std::unique_ptr<btGhostObject> ghost; // triggers only
    // Mesh shapes keep their mesh alive.
    std::shared_ptr<TriangleMeshData> triangleMesh;
    std::shared_ptr<ConvexMeshData> convexMesh;
    std::unique_ptr<WheelAction> wheel;
};

typedef std::unique_ptr<btRigidBody, PooledDelete<btRigidBody>> PooledBody;

// What the step reads of every body before and after Bullet's step, and the pose reads, come first, in
// the record's first cache line or two.
struct Actor
{
    // Made before the body, which collides through it, and so gone after it.
    std::unique_ptr<btCompoundShape> compound;
    PooledBody body;
    uint32_t bodyFlags = 0;
    float maxAngularVelocity = 7.0F;
    // Continuous collision detection: the radius of the sphere swept along each step, 0 for none.
    float ccdRadius = 0.0F;
    // Whether a shape of it is a trigger, whose ghost follows it.
    bool hasTriggers = false;
    // Whether the centre of mass frame is the actor's own (as for a lone shape at its centre): its pose is
    // then the body's.
    bool massAtOrigin = true;
    bool dynamic = false;
    // The linear velocity as the last step began, before its solver changed it.
    btVector3 velocityBeforeStep = btVector3(0, 0, 0);
    uint32_t handle = 0;
    uint32_t scene = 0;
    std::vector<uint32_t> shapes;
    uint32_t actorFlags = 0;
    uint16_t group = 0;
    void* userData = nullptr;
    float mass = 0.0F;
    Vector3f inertia = Vector3f(0.0F, 0.0F, 0.0F);
    btTransform massLocal = btTransform::getIdentity();
    int solverIterationCount = 6;
    bool hasTarget = false;
    btTransform target = btTransform::getIdentity();
};

struct Material
{
    uint32_t scene = 0;
    uint16_t index = 0;
    MaterialDesc desc;
};

typedef std::pair<uint32_t, uint32_t> Pair;
inline Pair Ordered(uint32_t a, uint32_t b) { return a < b ? Pair(a, b) : Pair(b, a); }

// A Bullet shape made for a shape record names it by handle (its user index) and by address (its user
// pointer), which material combining reads without a table look-up; the record owns the Bullet shape, so
// the address never outlives it. Its second user index holds what the step's pair filter reads of the
// record's description (ShapeFilterKey), so that the filter of a pair of compound children reads no
// record. A description changes only through a new Bullet shape or a new naming. Bullet's own shapes and
// the kit's shared shapes name none: a body colliding through a shared shape names the record it stands
// for by its own user pointer (null while it collides through its compound), so that what is read of a
// collider never comes from the shared shape (ShapeRecordOf).
constexpr int kShapeKeyCollisionDisabled = 1 << 5;
inline int ShapeFilterKey(const ShapeDesc& desc) { return (desc.group & 31) | ((desc.flags & kShapeDisableCollision) ? kShapeKeyCollisionDisabled : 0); }
inline void NameShapeRecord(btCollisionShape& shape, Shape& record)
{
    shape.setUserIndex(int(record.handle));
    shape.setUserPointer(&record);
    shape.setUserIndex2(ShapeFilterKey(record.desc));
    record.filterKey = ShapeFilterKey(record.desc);
    record.materialIndex = record.desc.materialIndex;
}
// The record of `shape` as `object` collides through it: the shape's own, or for a shared shape the one
// the body names; null for Bullet's own shapes and for objects other than the kit's bodies.
inline const Shape* ShapeRecordOf(const btCollisionShape* shape, const btCollisionObject* object)
{
    if (const void* record = shape->getUserPointer())
        return static_cast<const Shape*>(record);
    return object != nullptr && object->getUserIndex2() == kKindBody && shape == object->getCollisionShape()
               ? static_cast<const Shape*>(object->getUserPointer())
               : nullptr;
}
// Its handle, 0 for none.
inline uint32_t ShapeHandleOf(const btCollisionShape* shape, const btCollisionObject* object)
{
    const Shape* record = ShapeRecordOf(shape, object);
    return record != nullptr ? record->handle : 0;
}

// The dispatcher of a scene's world knows its scene, for the step's pair filter.
struct SceneDispatcher : btCollisionDispatcher
{
    SceneDispatcher(btCollisionConfiguration* configuration, const Scene& owner) : btCollisionDispatcher(configuration), scene(owner) {}
    const Scene& scene;
};

struct Scene
{
    SceneDesc desc;
    std::unique_ptr<btCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<IslandSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    uint32_t groupCollision[32];
    std::map<Pair, uint32_t> actorGroupPairFlags;
    std::vector<uint32_t> materials; // handle by index, 0 free
    std::vector<uint32_t> actors;
    // The dynamic actors, in creation order: what each step looks at besides Bullet's own lists.
    std::vector<Actor*> dynamicActors;
    // Kinematic actors given a target since the last step.
    std::vector<uint32_t> kinematicTargets;
    std::set<Pair> ignoredActors;
    std::set<Pair> ignoredShapes;
    std::vector<WheelAction*> wheels;

    // Contact events. Bullet tells the kit when a manifold (the contact of two collision objects) gains
    // its first point and loses its last; the manifolds with points of the pairs that report (their
    // groups' pair flags are not 0) are listed here, their places in the kit's index. A change of groups
    // or flags marks the list stale, and the next step gathers it again from all manifolds.
    std::vector<const btPersistentManifold*> reportedManifolds;
    bool reportedManifoldsStale = false;
    std::vector<Pair> touching; // reporting actor pairs touching after the last step, sorted
    std::set<Pair> triggerOverlaps; // (trigger shape, other shape)
    // The last step's events (GetSceneEvents), and the manifolds and pairs of the step being reported;
    // kept between steps, so that a steady step does not touch the heap.
    std::vector<ContactPair> contactEvents;
    std::vector<ContactPoint> pointEvents;
    std::vector<TriggerPair> triggerEvents;
    std::vector<JointBreak> jointBreakEvents;
    std::vector<std::pair<Pair, const btPersistentManifold*>> manifoldScratch;
    std::vector<Pair> touchingScratch;

    std::vector<uint32_t> joints;
    // Bodies made or released since the broadphase's trees were last rebuilt: many of them (a level's
    // colliders made one by one and then put in place) leave the trees badly shaped for rays, and the next
    // step rebuilds them (RefreshBroadphase).
    uint32_t broadphaseChanges = 0;
    // The trigger shapes in actor, then shape order, gathered again by the next query after shapes change,
    // and the union of their world bounds, gathered again after they moved.
    mutable std::vector<uint32_t> triggers;
    mutable bool triggersStale = true;
    mutable btVector3 triggerBoundsMin, triggerBoundsMax;
    mutable bool triggerBoundsStale = true;
    std::vector<uint32_t> cloths;
    // The kit's friction changes its bodies' anisotropic friction was last set for.
    uint64_t frictionChangesSeen = 0;
    // m_ShapeFilterChanges as the scene's last collision pass began (0, which it never is, before the first).
    uint64_t shapeFilterChangesSeen = 0;
};

// A joint: its description (the one of its kind) and the Bullet constraint built from it. Bullet's
// body A is actor 0 (or the fixed body) and B actor 1: the constraint's rows lie along actor 0's joint
// frame, whose directions follow the lever from its centre to the anchor, which keeps the solver well
// conditioned for a light body on a long arm. Its angles are A's turn relative to B, as the kit's.
struct Joint
{
    uint32_t handle = 0;
    uint32_t scene = 0;
    JointType type = JointType::D6;
    RevoluteJointDesc revolute;
    DistanceJointDesc distance;
    D6JointDesc d6;
    std::unique_ptr<btTypedConstraint> constraint;
    // Beside the main constraint: a D6's spherical linear limit, or the rows that keep a cone's swing or
    // a limited hinge from passing its limit within a step.
    std::unique_ptr<btTypedConstraint> limit;
    // The forces of the last internal step on body A, of the constraint and of the limit.
    btJointFeedback feedback[2];
    // The frames in the bodies' centre-of-mass spaces, before any turn the kit gives them.
    btTransform frameA = btTransform::getIdentity();
    btTransform frameB = btTransform::getIdentity();
    bool coneTwist = false;
    // A limited hinge: its unwrapped angle (radians) and the turn of frame A about the axis that keeps
    // Bullet's angle near zero.
    bool unwrapped = false;
    float angle = 0.0F;
    float turn = 0.0F;
    // The force or torque that broke the joint.
    float breakLoad = 0.0F;
    int state = kJointSimulating;

    JointDesc& Desc() { return type == JointType::Revolute ? static_cast<JointDesc&>(revolute) : type == JointType::Distance ? static_cast<JointDesc&>(distance) : d6; }
    const JointDesc& Desc() const { return const_cast<Joint*>(this)->Desc(); }
};

typedef std::lock_guard<std::recursive_mutex> KitLock;

class BulletPhysicsKit final : public PhysicsKit, public WheelWorld
{
public:
    // The kit that exists, null when none; the callbacks Bullet calls without a context reach it here.
    static BulletPhysicsKit* s_Kit;
    // While one lives, the kit's allocator takes Bullet's allocations of a broadphase proxy's size from
    // the kit's proxy pool (around adding a body to a world and refreshing its proxy, under the lock).
    struct ProxyPlaces
    {
        explicit ProxyPlaces(BulletPhysicsKit& kit) { s_ProxyPool = &kit.m_ProxyPlaces; }
        ~ProxyPlaces() { s_ProxyPool = nullptr; }
        ProxyPlaces(const ProxyPlaces&) = delete;
        ProxyPlaces& operator=(const ProxyPlaces&) = delete;
    };
    static PlacePool* s_ProxyPool;
    bool OwnsProxyPlace(const void* place) const { return m_ProxyPlaces.Owns(place); }
    void GiveProxyPlace(void* place) { m_ProxyPlaces.Give(place); }

    struct ContactCollector : btCollisionWorld::ContactResultCallback
    {
        const BulletPhysicsKit* kit = nullptr;
        const btCollisionObject* self = nullptr;
        uint32_t groupMask = 0xFFFFFFFF;
        bool useMask = false;
        std::set<uint32_t> shapes;
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const btCollisionObject* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (other->getUserIndex2() != kKindBody && other->getUserIndex2() != kKindTrigger)
                return false;
            return self->getUserIndex2() == kKindQuery || kit->ObjectsCollide(self, other);
        }
        btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override
        {
            if (point.getDistance() > 0.0F)
                return 0;
            const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
            const uint32_t shape = ShapeHandleOf(other->getCollisionShape(), other->getCollisionObject());
            (void)index0;
            (void)index1;
            const Shape* record = kit->m_Shapes.Get(shape);
            if (record == nullptr)
                return 0;
            if (useMask && !(groupMask >> (record->desc.group & 31) & 1))
                return 0;
            shapes.insert(shape);
            return 0;
        }
    };

    template<class Change>
    void ChangeRevolute(JointHandle handle, Change change)
    {
        KitLock lock(m_Lock);
        Joint* joint = JointOf(handle);
        if (joint == nullptr || joint->type != JointType::Revolute)
            return;
        change(joint->revolute);
        Build(*joint);
    }

    template<class Change>
    void ChangeD6(JointHandle handle, Change change)
    {
        KitLock lock(m_Lock);
        Joint* joint = JointOf(handle);
        if (joint == nullptr || joint->type != JointType::D6)
            return;
        change(joint->d6);
        Build(*joint);
    }

    struct SweepCollector : btCollisionWorld::ConvexResultCallback
    {
        const BulletPhysicsKit* kit;
        uint32_t mask = 0xFFFFFFFF;
        uint32_t ignoreActor = 0;
        btVector3 start, end;
        btVector3 offset; // from the swept shape's pose to the hit point frame, unused when zero
        std::vector<SweepHit> hits;
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (object->getUserIndex2() != kKindBody)
                return false;
            const Actor* actor = kit->OwnerActor(object);
            return actor && actor->handle != ignoreActor && !(actor->actorFlags & kActorDisableCollision);
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
        {
            const uint32_t shape = kit->ResolveHitShape(result.m_hitCollisionObject, result.m_localShapeInfo, result.m_hitPointLocal);
            if (!kit->ShapeInMask(shape, mask))
                return m_closestHitFraction;
            btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                  : result.m_hitCollisionObject->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            SweepHit hit;
            hit.shape = ShapeHandle{shape};
            hit.point = FromBt(result.m_hitPointLocal);
            hit.normal = FromBt(normal.normalized());
            hit.fraction = result.m_hitFraction;
            hits.push_back(hit);
            return m_closestHitFraction;
        }
    };

    // Every solid shape of a body (none of another object), with its world pose.
    template<class Visit>
    void ForEachSolidShape(const btCollisionObject* object, Visit& visit) const
    {
        if (object->getUserIndex2() != kKindBody)
            return;
        const Actor* actor = m_Actors.Get(uint32_t(object->getUserIndex()));
        if (actor == nullptr)
            return;
        const btCollisionShape* shape = object->getCollisionShape();
        if (shape != actor->compound.get())
        {
            if (const Shape* record = ShapeRecordOf(shape, object))
                visit(*actor, *record, object->getWorldTransform());
            return;
        }
        for (int i = 0; i < actor->compound->getNumChildShapes(); ++i)
            if (const Shape* record = m_Shapes.Get(uint32_t(actor->compound->getChildShape(i)->getUserIndex())))
                visit(*actor, *record, object->getWorldTransform() * actor->compound->getChildTransform(i));
    }

    // Every solid shape of the bodies whose broadphase bounds the ray from `from` along unit `dir` over
    // [0, length] crosses (widened by a cast shape's bounds), in the broadphase's order (CastBroadphaseRay).
    template<class Visit>
    void ForEachShapeAlong(const Scene& scene, const btVector3& from, const btVector3& dir, float length, Visit&& visit,
                           const btVector3& castMin = btVector3(0, 0, 0), const btVector3& castMax = btVector3(0, 0, 0)) const
    {
        struct Along final : btBroadphaseRayCallback
        {
            const BulletPhysicsKit* kit = nullptr;
            std::remove_reference_t<Visit>* visit = nullptr;
            bool process(const btBroadphaseProxy* proxy) override
            {
                kit->ForEachSolidShape(static_cast<const btCollisionObject*>(proxy->m_clientObject), *visit);
                return true;
            }
        } along;
        along.kit = this;
        along.visit = &visit;
        CastBroadphaseRay(scene, from, dir, length, along, castMin, castMax);
    }

    // A call on a live cloth's body, nothing for a stale handle.
    template<class F>
    void WithCloth(ClothHandle handle, F&& call)
    {
        KitLock lock(m_Lock);
        if (Cloth* cloth = m_Cloths.Get(handle.value))
            call(*cloth->body);
    }

    // The kit object (BulletPhysicsKit.cpp).
    BulletPhysicsKit();
    ~BulletPhysicsKit() override;
    // The two bodies of the pair the near callback dispatches, null outside it: the compound child-pair
    // callbacks meet the other body's shared shape by itself and find the record it stands for there.
    static const btCollisionObject* s_NearPair[2];
    static const Shape* ShapeRecordInPair(const btCollisionShape* shape);
    bool ShapesCollide(const btCollisionShape* a, const btCollisionShape* b) const;
    // The same for the shapes two of the scene's bodies collide through, from their filter keys alone.
    static bool ShapesCollideInScene(const Scene& scene, const btCollisionObject* a, const btCollisionObject* b);
    bool ObjectsCollide(const btCollisionObject* a, const btCollisionObject* b) const;
    const Actor* OwnerActor(const btCollisionObject* object) const;
    uint32_t HitShape(const btCollisionObject* object, int childIndex) const;
    uint32_t LoneHeightField(const btCompoundShape& compound) const;
    static bool GroupsCollide(const Scene& scene, int a, int b);
    void Lock() const override;
    void Unlock() const override;
    void SetParameter(Parameter parameter, float value) override;
    float GetParameter(Parameter parameter) const override;

    // Materials (PhysicsKitMaterials.cpp).
    static bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                             const btCollisionObjectWrapper* wrap1, int, int);
    void CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1) const;
    // Contacts with a triangle of a height field, or of a mesh that asks for smooth sphere collisions, take
    // the normal of the surface instead of that of an inner edge between two triangles.
    void SmoothInternalEdges(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                             const btCollisionObjectWrapper* wrap1, int part1, int index1) const;
    void BuildTerrainEdges(Shape& shape);
    const MaterialDesc& MaterialOf(const Scene& scene, uint16_t index) const;
    MaterialHandle CreateMaterial(SceneHandle handle, const MaterialDesc& desc) override;
    void ReleaseMaterial(MaterialHandle handle) override;
    uint16_t GetMaterialIndex(MaterialHandle handle) const override;
    MaterialHandle GetMaterialFromIndex(SceneHandle handle, uint16_t index) const override;
    bool GetMaterialDesc(MaterialHandle handle, MaterialDesc& desc) const override;
    void SetMaterialDesc(MaterialHandle handle, const MaterialDesc& desc) override;

    // Scenes (PhysicsKitScenes.cpp).
    SceneHandle CreateScene(const SceneDesc& desc) override;
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
    void DestroyScene(uint32_t handle);
    void ReleaseScene(SceneHandle scene) override;
    void SetGravity(SceneHandle handle, const Vector3f& gravity) override;
    Vector3f GetGravity(SceneHandle handle) const override;
    void SetTiming(SceneHandle handle, float maxTimestep, int maxIterations, bool fixedTimestep) override;
    static uint32_t PairFlags(const Scene& scene, int group1, int group2);
    SceneEvents GetSceneEvents(SceneHandle handle) const override;
    void SetGroupCollisionFlag(SceneHandle handle, int group1, int group2, bool collide) override;
    bool GetGroupCollisionFlag(SceneHandle handle, int group1, int group2) const override;
    void SetActorGroupPairFlags(SceneHandle handle, int group1, int group2, uint32_t events) override;
    uint32_t GetActorGroupPairFlags(SceneHandle handle, int group1, int group2) const override;
    void SetActorPairIgnored(ActorHandle a, ActorHandle b, bool ignore) override;
    void SetShapePairIgnored(ShapeHandle a, ShapeHandle b, bool ignore) override;
    void RefreshPairs(Scene& scene, Actor& actor);
    int GetActorCount(SceneHandle handle) const override;
    int GetDynamicActorCount(SceneHandle handle) const override;
    int GetStaticShapeCount(SceneHandle handle) const override;
    int GetJointCount(SceneHandle handle) const override;
    int GetClothCount(SceneHandle handle) const override;
    std::vector<ActorHandle> GetActors(SceneHandle handle) const override;

    // The step and its events (PhysicsKitStep.cpp).
    static void StepWheels(btDynamicsWorld* world, btScalar seconds);
    void Simulate(SceneHandle handle, float seconds) override;
    static void ManifoldStarted(btPersistentManifold* const& manifold);
    static void ManifoldEnded(btPersistentManifold* const& manifold);
    void TrackManifold(const btPersistentManifold* manifold);
    void UntrackManifold(const btPersistentManifold* manifold);
    void GatherReportedManifolds(Scene& scene);
    void ForgetReportedManifolds(Scene& scene);
    void Report(Scene& scene, float seconds);
    bool Reported(const Scene& scene, const Pair& key, uint32_t events) const;
    btVector3 VelocityAtContact(const Actor& actor) const;
    void* FirstShapeUserData(const Actor& actor) const;
    void ReportTriggers(Scene& scene);
    std::set<Pair> TriggerOverlaps(Scene& scene) const;
    void SweepContinuousBodies(Scene& scene, const std::vector<std::pair<uint32_t, btVector3>>& starts);
    static void RefreshBroadphase(Scene& scene);

    // Actors and their bodies (PhysicsKitBodies.cpp).
    ActorHandle CreateActor(SceneHandle sceneHandle, const ActorDesc& desc) override;
    void ReleaseActor(ActorHandle handle) override;
    SceneHandle GetActorScene(ActorHandle handle) const override;
    bool IsDynamic(ActorHandle handle) const override;
    bool SaveBodyToDesc(ActorHandle handle, BodyDesc& desc) const override;
    void* GetUserData(ActorHandle handle) const override;
    void SetUserData(ActorHandle handle, void* userData) override;
    uint32_t GetActorFlags(ActorHandle handle) const override;
    void SetActorFlags(ActorHandle handle, uint32_t flags) override;
    uint32_t GetBodyFlags(ActorHandle handle) const override;
    void SetBodyFlags(ActorHandle handle, uint32_t flags) override;
    uint16_t GetActorGroup(ActorHandle handle) const override;
    void SetActorGroup(ActorHandle handle, uint16_t group) override;
    float GetMass(ActorHandle handle) const override;
    void SetMass(ActorHandle handle, float mass) override;
    Vector3f GetMassSpaceInertia(ActorHandle handle) const override;
    void SetMassSpaceInertia(ActorHandle handle, const Vector3f& inertia) override;
    Vector3f GetCenterOfMassLocal(ActorHandle handle) const override;
    void SetCenterOfMassLocal(ActorHandle handle, const Vector3f& position) override;
    Quaternionf GetMassFrameRotation(ActorHandle handle) const override;
    void SetMassFrameRotation(ActorHandle handle, const Quaternionf& rotation) override;
    Vector3f GetCenterOfMassGlobal(ActorHandle handle) const override;
    void UpdateMassFromShapes(ActorHandle handle, float density, float totalMass) override;
    float GetLinearDamping(ActorHandle handle) const override;
    void SetLinearDamping(ActorHandle handle, float damping) override;
    float GetAngularDamping(ActorHandle handle) const override;
    void SetAngularDamping(ActorHandle handle, float damping) override;
    float GetMaxAngularVelocity(ActorHandle handle) const override;
    void SetMaxAngularVelocity(ActorHandle handle, float radiansPerSecond) override;
    float GetSleepLinearVelocity(ActorHandle handle) const override;
    void SetSleepLinearVelocity(ActorHandle handle, float velocity) override;
    float GetSleepAngularVelocity(ActorHandle handle) const override;
    void SetSleepAngularVelocity(ActorHandle handle, float velocity) override;
    int GetSolverIterationCount(ActorHandle handle) const override;
    void SetSolverIterationCount(ActorHandle handle, int count) override;
    btTransform ActorPose(const Actor& actor) const;
    void SetActorPose(Actor& actor, const btTransform& pose);
    Vector3f GetGlobalPosition(ActorHandle handle) const override;
    Quaternionf GetGlobalRotation(ActorHandle handle) const override;
    bool GetPoseIfAwake(ActorHandle handle, Vector3f& position, Quaternionf& rotation, uint32_t& bodyFlags) const override;
    void GetPosesIfAwake(const ActorHandle* actors, size_t count, PoseIfAwake* poses) const override;
    bool PoseIfAwakeLocked(ActorHandle handle, Vector3f& position, Quaternionf& rotation, uint32_t& bodyFlags) const;
    void SetGlobalPosition(ActorHandle handle, const Vector3f& position) override;
    void SetGlobalRotation(ActorHandle handle, const Quaternionf& rotation) override;
    void MoveGlobalPosition(ActorHandle handle, const Vector3f& position) override;
    void MoveGlobalRotation(ActorHandle handle, const Quaternionf& rotation) override;
    Vector3f GetLinearVelocity(ActorHandle handle) const override;
    void SetLinearVelocity(ActorHandle handle, const Vector3f& velocity) override;
    Vector3f GetAngularVelocity(ActorHandle handle) const override;
    void SetAngularVelocity(ActorHandle handle, const Vector3f& velocity) override;
    Vector3f GetPointVelocity(ActorHandle handle, const Vector3f& worldPoint) const override;
    void AddForce(ActorHandle handle, const Vector3f& force, int mode, bool wakeUp) override;
    void AddLocalForce(ActorHandle handle, const Vector3f& force, int mode, bool wakeUp) override;
    void AddTorque(ActorHandle handle, const Vector3f& torque, int mode, bool wakeUp) override;
    void AddLocalTorque(ActorHandle handle, const Vector3f& torque, int mode, bool wakeUp) override;
    void AddForceAtPosition(ActorHandle handle, const Vector3f& force, const Vector3f& worldPoint, int mode, bool wakeUp) override;
    void ApplyLinear(Actor& actor, const btVector3& value, int mode);
    void ApplyAngular(Actor& actor, const btVector3& value, int mode);
    bool IsSleeping(ActorHandle handle) const override;
    void PutToSleep(ActorHandle handle) override;
    void WakeUp(ActorHandle handle, float wakeCounter) override;

    // Joints (PhysicsKitJoints.cpp).
    static bool FiniteVector(const Vector3f& v);
    bool UsableJointActors(uint32_t scene, const JointDesc& desc) const;
    static btTransform JointFrame(const JointDesc& desc, int i);
    static btVector3 EulerXYZ(const Quaternionf& rotation);
    // The angles of a rotation matrix Rx * Ry * Rz.
    static btVector3 EulerXYZ(const btMatrix3x3& m);
    // The angle in (-pi, pi].
    static float WrapAngle(float radians) { return btNormalizeAngle(radians); }
    static void SetAxisRange(btGeneric6DofSpring2Constraint& c, int axis, int motion, float low, float high);
    static void SetSoftness(btGeneric6DofSpring2Constraint& c, int axis, float spring, float damping, float step);
    static void SetDrive(btGeneric6DofSpring2Constraint& c, int axis, const JointDriveDesc& drive, float position, float velocity);
    void ConfigureRevolute(btGeneric6DofSpring2Constraint& c, const RevoluteJointDesc& d, float step);
    void ConfigureD6(btGeneric6DofSpring2Constraint& c, const D6JointDesc& d, float step);
    static bool IsConeTwist(const D6JointDesc& d);
    static void ConfigureConeTwist(btConeTwistConstraint& c, const D6JointDesc& d, float step);
    static float InternalStep(const Scene& scene, float seconds);
    void Unbuild(Joint& joint);
    void Build(Joint& joint);
    Joint* JointOf(JointHandle handle) const;
    JointHandle CreateJoint(SceneHandle sceneHandle, const JointDesc& desc) override;
    void ReleaseJoint(JointHandle handle) override;
    int GetJointState(JointHandle handle) const override;
    bool SaveJointToDesc(JointHandle handle, JointDesc& desc) const override;
    void LoadJointFromDesc(JointHandle handle, const JointDesc& desc) override;
    void SetJointBreakable(JointHandle handle, float maxForce, float maxTorque) override;
    uint32_t GetJointFlags(JointHandle handle) const override;
    void SetJointFlags(JointHandle handle, uint32_t flags) override;
    void SetRevoluteLimits(JointHandle handle, const JointLimitPairDesc& limits) override;
    void SetRevoluteMotor(JointHandle handle, const JointMotorDesc& motor) override;
    void SetRevoluteSpring(JointHandle handle, const SpringDesc& spring) override;
    float GetRevoluteAngle(JointHandle handle) const override;
    float GetRevoluteVelocity(JointHandle handle) const override;
    void SetDrivePosition(JointHandle handle, const Vector3f& position) override;
    void SetDriveOrientation(JointHandle handle, const Quaternionf& orientation) override;
    void SetDriveLinearVelocity(JointHandle handle, const Vector3f& velocity) override;
    void SetDriveAngularVelocity(JointHandle handle, const Vector3f& velocity) override;
    void UnbindJointsOf(Scene& scene, uint32_t actor);
    void RebuildJointsOf(const Actor& actor);
    void StepJointSprings(Scene& scene, float seconds);
    void ReportJointBreaks(Scene& scene, float seconds);

    // The joints' work around each internal step (PhysicsKitJointSteps.cpp).
    static void AfterInternalStep(btDynamicsWorld* world, btScalar seconds);
    void BeforeJointStep(Scene& scene, float seconds);
    void AfterJointStep(Scene& scene, float seconds);
    void UnwrapHinge(Joint& joint, float seconds);
    void DriveSlerp(Joint& joint, float seconds);
    void Project(Joint& joint);
    void TestBreak(Joint& joint);

    // Shapes (PhysicsKitShapes.cpp).
    bool IsValidShapeDesc(const ShapeDesc& desc) const override;
    bool IsUsableShape(const ShapeDesc& desc) const;
    ShapeHandle CreateShape(ActorHandle actorHandle, const ShapeDesc& desc) override;
    void SetShapeDesc(ShapeHandle handle, const ShapeDesc& desc) override;
    void BuildShape(Shape& record, Actor& actor, const ShapeDesc& desc);
    void ApplyContinuousDetection(Actor& actor);
    void ReleaseShape(ShapeHandle shape) override;
    void RemoveWheel(Shape& shape, Actor& actor);
    float ShapeVolume(const Shape& shape) const;
    void ReleaseShapeRecord(uint32_t handle, bool refresh);
    std::vector<ShapeHandle> GetShapes(ActorHandle handle) const override;
    ActorHandle GetShapeActor(ShapeHandle handle) const override;
    bool GetShapeDesc(ShapeHandle handle, ShapeDesc& desc) const override;
    void* GetShapeUserData(ShapeHandle handle) const override;
    btTransform ShapeWorldPose(const Shape& shape) const;
    Bounds GetShapeWorldBounds(ShapeHandle handle) const override;
    int GetSharedShapeCount() const override;

    // Queries (PhysicsKitQueries.cpp).
    bool RaycastShape(ShapeHandle handle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                      RayHit& hit) const override;
    bool RayAgainstShape(const Shape& shape, const btTransform& pose, const btVector3& from, const btVector3& dir, float maxDistance,
                         RayHit& hit) const;
    void CastBroadphaseRay(const Scene& scene, const btVector3& from, const btVector3& dir, float length,
                           btBroadphaseRayCallback& callback, const btVector3& castMin, const btVector3& castMax) const;
    static void TriangleHitCoordinates(const Shape& shape, const btTransform& pose, uint32_t triangle, const btVector3& point, RayHit& hit);
    void ShapesChanged(Actor& actor);
    btVector3 SceneBoundsMin(const Scene& scene, btVector3& max) const;
    const std::vector<uint32_t>& SceneTriggers(const Scene& scene) const;
    bool ShapeInMask(uint32_t shape, uint32_t groupMask) const;
    std::vector<RayHit> Raycast(SceneHandle handle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                    uint32_t groupMask, bool closestOnly, bool hitTriggers) const override;
    static btCapsuleShape MakeCapsule(const Vector3f& start, const Vector3f& end, float radius, btTransform& pose);
    std::vector<ShapeHandle> OverlapCapsule(SceneHandle handle, const Vector3f& start, const Vector3f& end, float radius,
                                            uint32_t groupMask, bool hitTriggers) const override;
    std::vector<SweepHit> SweepCapsule(SceneHandle handle, const Vector3f& start, const Vector3f& end, float radius,
                                       const Vector3f& motion, uint32_t groupMask, int maxHits) const override;
    std::vector<ShapeHandle> OverlapSphere(SceneHandle handle, const Vector3f& center, float radius, uint32_t groupMask,
                                           bool hitTriggers) const override;
    std::vector<ShapeHandle> OverlapConvex(const Scene& sceneRef, btCollisionShape& probeShape, const btTransform& pose,
                                           uint32_t groupMask, bool hitTriggers) const;
    std::vector<ShapeHandle> OverlapBounds(SceneHandle handle, const Bounds& bounds, uint32_t groupMask, bool staticOnly) const override;
    void Sweep(const Scene& scene, const btConvexShape& shape, const btTransform& pose, const btVector3& motion, float radius,
               SweepCollector& collector, std::vector<SweepHit>& out) const;
    std::vector<SweepHit> SweepSphere(SceneHandle handle, const Vector3f& center, float radius, const Vector3f& motion,
                                      uint32_t groupMask, bool closestOnly) const override;
    std::vector<SweepHit> LinearSweep(ActorHandle handle, const Vector3f& motion, int maxHits) const override;
    static void SortHits(std::vector<SweepHit>& hits, int maxHits);
    uint32_t ResolveHitShape(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info, const btVector3& point) const;

    // Cooked meshes and height fields (PhysicsKitMeshes.cpp).
    TriangleMeshHandle CreateTriangleMesh(Stream& stream) override;
    ConvexMeshHandle CreateConvexMesh(Stream& stream) override;
    static bool FillHeightField(HeightFieldData& data, const HeightFieldDesc& desc);
    HeightFieldHandle CreateHeightField(const HeightFieldDesc& desc) override;
    bool LoadHeightFieldFromDesc(HeightFieldHandle handle, const HeightFieldDesc& desc) override;
    bool UpdateHeightFieldBlock(HeightFieldHandle handle, int x, int z, int countX, int countZ, int stride, const uint32_t* samples) override;
    void ReleaseHeightField(HeightFieldHandle handle) override;
    int GetHeightFieldCount() const override;
    void ReleaseTriangleMesh(TriangleMeshHandle mesh) override;
    void ReleaseConvexMesh(ConvexMeshHandle mesh) override;
    int GetTriangleMeshCount() const override;
    int GetConvexMeshCount() const override;
    float GetConvexMeshVolume(ConvexMeshHandle mesh) const override;

    // Cloth (PhysicsKitCloth.cpp).
    ClothMeshHandle CreateClothMesh(Stream& stream) override;
    void ReleaseClothMesh(ClothMeshHandle mesh) override;
    int GetClothMeshCount() const override;
    ClothHandle CreateCloth(SceneHandle sceneHandle, const ClothDesc& desc) override;
    void ReleaseCloth(ClothHandle handle) override;
    std::vector<ClothHandle> GetCloths(SceneHandle handle) const override;
    int GetClothParticleCount(SceneHandle handle) const override;
    ClothMeshHandle GetClothMesh(ClothHandle handle) const override;
    void* GetClothUserData(ClothHandle handle) const override;
    bool SaveClothToDesc(ClothHandle handle, ClothDesc& desc) const override;
    uint32_t GetClothFlags(ClothHandle handle) const override;
    void SetClothFlags(ClothHandle h, uint32_t flags) override;
    void SetClothBendingStiffness(ClothHandle h, float v) override;
    void SetClothStretchingStiffness(ClothHandle h, float v) override;
    void SetClothDampingCoefficient(ClothHandle h, float v) override;
    void SetClothThickness(ClothHandle h, float v) override;
    void SetClothSelfCollisionThickness(ClothHandle h, float v) override;
    void SetClothFriction(ClothHandle h, float v) override;
    void SetClothPressure(ClothHandle h, float v) override;
    float GetClothDensity(ClothHandle handle) const override;
    void SetClothTearFactor(ClothHandle h, float v) override;
    void SetClothAttachmentTearFactor(ClothHandle h, float v) override;
    void SetClothCollisionResponseCoefficient(ClothHandle h, float v) override;
    void SetClothAttachmentResponseCoefficient(ClothHandle h, float v) override;
    void SetClothExternalAcceleration(ClothHandle h, const Vector3f& v) override;
    Vector3f GetClothExternalAcceleration(ClothHandle handle) const override;
    bool IsClothSleeping(ClothHandle handle) const override;
    void PutClothToSleep(ClothHandle h) override;
    void WakeUpCloth(ClothHandle h, float) override;
    void AddClothDirectedForceAtPos(ClothHandle h, const Vector3f& position, const Vector3f& force, float radius, int mode) override;
    void AttachClothToShape(ClothHandle h, ShapeHandle shapeHandle, uint32_t flags) override;
    void DetachClothFromShape(ClothHandle h, ShapeHandle shape) override;
    int GetClothAttachmentCount(ClothHandle handle) const override;
    void SetClothConstrainCoefficients(ClothHandle h, const ClothConstrainCoefficients* coefficients, uint32_t stride) override;
    void SetClothPositions(ClothHandle h, const void* p, uint32_t stride) override;
    void SetClothConstrainPositions(ClothHandle h, const void* p, uint32_t stride) override;
    void SetClothConstrainNormals(ClothHandle h, const void* n, uint32_t stride) override;

    // Wheels (PhysicsKitWheels.cpp).
    bool GetWheelContact(ShapeHandle wheel, WheelContact& contact) const override;
    float GetWheelAxleSpeed(ShapeHandle wheel) const override;
    btTransform WheelPose(uint32_t wheel) const override;
    bool CastWheelRay(uint32_t wheel, const btVector3& from, const btVector3& to, GroundHit& out) const override;

private:
    // Actors and their bodies (PhysicsKitBodies.cpp).
    Actor* Dynamic(ActorHandle handle) const;
    void PlaceTriggers(Actor& actor);
    void SetMassLocal(Actor& actor, const btTransform& massLocal);
    bool ApplyBodyShape(Actor& actor);
    static void ApplyMass(Actor& actor);
    void ApplyBodyGravity(Actor& actor, const Scene& scene);
    void ApplyBodyFlags(Actor& actor, const Scene& scene);

    // Shapes (PhysicsKitShapes.cpp).
    static btTransform LocalPose(const ShapeDesc& desc);
    void ShareShape(Shape& record);
    void UnshareShape(Shape& record);
    void ApplySolverSettings(Actor& actor);
    void ApplyAnisotropicFriction(Actor& actor, const Scene& scene) const;

    // Taken by every call: batched raycasts on job threads meet the main thread's calls here.
    mutable std::recursive_mutex m_Lock;
    float m_Parameters[int(Parameter::Count)] = {};
    // Bullet's broadphase proxies of the kit's bodies, which the step reads beside the bodies: while a
    // body joins a broadphase (ProxyPlaces) the kit's allocator takes a proxy's place here, and gives
    // back what it took. First of the pools, so that it is the last to go.
    PlacePool m_ProxyPlaces{sizeof(btDbvtProxy)};
    // The Bullet shapes that the boxes, spheres and capsules of one geometry share (by shape type and the
    // bits of their half extents, or radius and height; the margin follows from them), with the number of
    // shape records using each; one goes with its last user. Never changed in place: a shape whose
    // geometry changes takes the shared shape of its new geometry. Declared before the records, so that
    // it outlives every body colliding through one.
    struct SharedShape
    {
        std::unique_ptr<btCollisionShape> shape;
        uint32_t users = 0;
    };
    std::map<std::array<uint32_t, 4>, SharedShape> m_SharedShapes;
    // Before the records too: the actors, their bodies and the shapes live in them.
    PlacePool m_Bodies{sizeof(btRigidBody)};
    PlacePool m_ActorPlaces{sizeof(Actor)};
    PlacePool m_ShapePlaces{sizeof(Shape)};
    RecordTable<Scene> m_Scenes;
    RecordTable<Actor, PooledDelete<Actor>> m_Actors;
    RecordTable<Shape, PooledDelete<Shape>> m_Shapes;
    RecordTable<Material> m_Materials;
    RecordTable<Joint> m_Joints;
    RecordTable<MeshHolder<TriangleMeshData>> m_TriangleMeshes;
    RecordTable<MeshHolder<HeightFieldData>> m_HeightFields;
    RecordTable<MeshHolder<ConvexMeshData>> m_ConvexMeshes;
    RecordTable<MeshHolder<ClothMeshData>> m_ClothMeshes;
    RecordTable<Cloth> m_Cloths;
    // The reported manifolds of every scene: their scene and place in its list.
    struct ManifoldPlace
    {
        Scene* scene;
        uint32_t index;
    };
    std::unordered_map<const btPersistentManifold*, ManifoldPlace> m_ReportedManifolds;
    // Shapes released or changed so far: cloths refresh their distance caches when it moved.
    uint64_t m_ShapeChanges = 0;
    // Changes of materials, shapes and mass frames so far: a scene sets its bodies' anisotropic friction
    // again when it moved.
    uint64_t m_FrictionChanges = 0;
    // Counts changes to what the step's pair filter reads: shape groups, flags and Bullet shapes, the group
    // table, ignored shape pairs, a body's switch between its compound and its lone shape.
    uint64_t m_ShapeFilterChanges = 1;
    // Terrain shapes whose field's samples changed since the last step: their edge angles are made again.
    std::vector<uint32_t> m_StaleTerrainEdges;
    // Stands for a mesh or terrain shape's own collision object while Bullet's edge adjustment reads it.
    mutable btCollisionObject m_EdgeProxy;
    std::vector<uint32_t> m_SceneHandles;
};
} // namespace physkit::bullet
