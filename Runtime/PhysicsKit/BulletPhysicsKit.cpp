// The physics kit over Bullet. A scene is a discrete dynamics world (a soft-rigid one when it may hold
// cloth) stepped once per Simulate; an actor is a rigid body over a compound shape whose children are the
// actor's solid shapes, placed relative to the body's centre of mass; an actor whose only solid shape is
// convex and sits at the centre of mass collides through that shape itself (Bullet's compound pairs cost
// several times a direct one), its compound still listing it. Trigger shapes are ghost objects outside the
// world that follow their actor and are tested against it after each step. Filtering by actor (disabled
// collision, ignored pairs) happens in the broadphase filter, by shape (the 32×32 group table, ignored
// shape pairs) in the compound child-pair callbacks and, for two bodies without compounds, in the near
// callback. The material combine modes are applied when a
// contact point is made. Reports compare each step's touching pairs and trigger overlaps with the last.
// Cooked meshes are shared records; each mesh shape wraps its mesh in a Bullet shape of its own (a scaled
// BVH triangle mesh of scale 1, or a convex hull of the cooked hull's points). Wheel shapes have no child
// in the compound: the scene steps them (WheelAction.h) at the start of each of its internal steps.
// Revolute and D6 joints are six-axis spring constraints (each axis locked, limited or free, springs for
// position drives, motors for velocity drives); distance joints are a one-row constraint of our own.
// Cloths are soft bodies of the soft-rigid worlds (ClothBody.h); their anchors name shapes and are dropped
// with the shape.

#include "Runtime/PhysicsKit/PhysicsKit.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <set>

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletSoftBody/btSoftBodyRigidBodyCollisionConfiguration.h>
#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>
#include <LinearMath/btAlignedAllocator.h>

#include "Runtime/Allocator/AllocatorLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/PhysicsKit/ClothBody.h"
#include "Runtime/PhysicsKit/CookedMesh.h"
#include "Runtime/PhysicsKit/WheelAction.h"

namespace physkit
{
namespace
{
    bool s_CreationFails = false;

    void* KitAlloc(size_t size, int alignment)
    {
        return malloc_internal(size, std::max(alignment, 16), kMemPhysics, kAllocateOptionNone, __FILE__, __LINE__);
    }
    void KitFree(void* ptr) { free_alloc_internal(ptr, kMemPhysics); }

    btVector3 ToBt(const Vector3f& v) { return btVector3(v.x, v.y, v.z); }
    Vector3f FromBt(const btVector3& v) { return Vector3f(v.x(), v.y(), v.z()); }
    btQuaternion ToBt(const Quaternionf& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
    Quaternionf FromBt(const btQuaternion& q) { return Quaternionf(q.x(), q.y(), q.z(), q.w()); }

    constexpr uint32_t kIndexBits = 20;
    constexpr uint32_t kIndexMask = (1U << kIndexBits) - 1;

    // Records in slots; a handle is (generation << 20) | (slot + 1).
    template<class T>
    class SlotTable
    {
    public:
        uint32_t Add(std::unique_ptr<T> item)
        {
            uint32_t slot;
            if (!m_Free.empty())
            {
                slot = m_Free.back();
                m_Free.pop_back();
            }
            else
            {
                slot = uint32_t(m_Items.size());
                m_Items.emplace_back();
                m_Generations.push_back(1);
            }
            m_Items[slot] = std::move(item);
            return (m_Generations[slot] << kIndexBits) | (slot + 1);
        }
        T* Get(uint32_t handle) const
        {
            const uint32_t slot = (handle & kIndexMask) - 1;
            if (handle == 0 || slot >= m_Items.size() || m_Generations[slot] != handle >> kIndexBits)
                return nullptr;
            return m_Items[slot].get();
        }
        int Count() const { return int(m_Items.size() - m_Free.size()); }
        template<class F>
        void ForEach(F visit) const
        {
            for (uint32_t slot = 0; slot < uint32_t(m_Items.size()); ++slot)
                if (m_Items[slot])
                    visit((m_Generations[slot] << kIndexBits) | (slot + 1), *m_Items[slot]);
        }
        void Remove(uint32_t handle)
        {
            if (Get(handle) == nullptr)
                return;
            const uint32_t slot = (handle & kIndexMask) - 1;
            m_Items[slot].reset();
            m_Generations[slot] = ((m_Generations[slot] + 1) & 0xFFF) == 0 ? 1 : m_Generations[slot] + 1;
            m_Free.push_back(slot);
        }

    private:
        std::vector<std::unique_ptr<T>> m_Items;
        std::vector<uint32_t> m_Generations;
        std::vector<uint32_t> m_Free;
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
        uint32_t actor = 0;
        ShapeDesc desc;
        // Height fields: the field kept alive and Bullet's terrain shape, held inside `shape` at the
        // offset that puts the first sample at the shape's origin.
        std::shared_ptr<HeightFieldData> heightField;
        std::unique_ptr<btHeightfieldTerrainShape> terrain;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btGhostObject> ghost; // triggers only
        // Mesh shapes keep their mesh alive.
        std::shared_ptr<TriangleMeshData> triangleMesh;
        std::shared_ptr<ConvexMeshData> convexMesh;
        std::unique_ptr<WheelAction> wheel;
    };

    struct Actor
    {
        uint32_t handle = 0;
        uint32_t scene = 0;
        bool dynamic = false;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> body;
        std::vector<uint32_t> shapes;
        uint32_t actorFlags = 0;
        uint32_t bodyFlags = 0;
        uint16_t group = 0;
        void* userData = nullptr;
        float mass = 0.0F;
        Vector3f inertia = Vector3f(0.0F, 0.0F, 0.0F);
        btTransform massLocal = btTransform::getIdentity();
        float maxAngularVelocity = 7.0F;
        int solverIterationCount = 4;
        bool hasTarget = false;
        btTransform target = btTransform::getIdentity();
        // Continuous collision detection: the radius of the sphere swept along each step, 0 for none.
        float ccdRadius = 0.0F;
        // The union of the shapes' world bounds, kept up to date as it moves and its shapes change (empty:
        // min above max).
        btVector3 boundsMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
        btVector3 boundsMax = -btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    };

    struct Material
    {
        uint32_t scene = 0;
        uint16_t index = 0;
        MaterialDesc desc;
    };

    typedef std::pair<uint32_t, uint32_t> Pair;
    Pair Ordered(uint32_t a, uint32_t b) { return a < b ? Pair(a, b) : Pair(b, a); }

    struct Scene
    {
        SceneDesc desc;
        std::unique_ptr<btCollisionConfiguration> configuration;
        std::unique_ptr<btCollisionDispatcher> dispatcher;
        std::unique_ptr<btBroadphaseInterface> broadphase;
        std::unique_ptr<btConstraintSolver> solver;
        std::unique_ptr<btOverlapFilterCallback> filter;
        std::unique_ptr<btDiscreteDynamicsWorld> world;
        uint32_t groupCollision[32];
        std::map<Pair, uint32_t> actorGroupPairFlags;
        std::vector<uint32_t> materials; // handle by index, 0 free
        std::vector<uint32_t> actors;
        std::set<Pair> ignoredActors;
        std::set<Pair> ignoredShapes;
        SceneReport* report = nullptr;
        std::vector<WheelAction*> wheels;
        std::vector<Pair> touching;     // actor pairs touching after the last step, sorted
        std::set<Pair> triggerOverlaps; // (trigger shape, other shape)
        // Kept between steps, so that a steady step does not touch the heap: the manifolds by actor pair,
        // the pairs of the step (the first `reportCount` are live) and the next touching set.
        std::vector<std::pair<Pair, int>> manifoldScratch;
        std::vector<ContactPair> reportScratch;
        size_t reportCount = 0;
        std::vector<Pair> touchingScratch;
        std::vector<uint32_t> joints;
        // The union of the world bounds of all shapes, which clips the queries: grown as actors change, and
        // gathered again from the actors' bounds by the next query once an actor on its edge has changed.
        mutable btVector3 boundsMin, boundsMax;
        mutable bool boundsStale = true;
        // The trigger shapes in actor, then shape order, gathered again by the next query after shapes change.
        mutable std::vector<uint32_t> triggers;
        mutable bool triggersStale = true;
        std::vector<uint32_t> cloths;
    };

    // A distance joint: rows along the line between the anchors that keep the distance above the minimum
    // and below the maximum; with a spring the rows give way to the spring's force beyond the bounds,
    // applied before each internal step (BulletPhysicsKit::StepJointSprings).
    class DistanceConstraint final : public btTypedConstraint
    {
    public:
        DistanceConstraint(btRigidBody& a, btRigidBody& b, const btVector3& pivotA, const btVector3& pivotB)
            : btTypedConstraint(POINT2POINT_CONSTRAINT_TYPE, a, b), m_PivotA(pivotA), m_PivotB(pivotB)
        {
        }
        float minDistance = 0.0F;
        float maxDistance = 0.0F;
        bool useMin = false;
        bool useMax = false;
        bool soft = false;

        // World anchors, the unit line from A's to B's and the distance.
        void Line(btVector3& pA, btVector3& pB, btVector3& n, float& d) const
        {
            pA = m_rbA.getCenterOfMassTransform() * m_PivotA;
            pB = m_rbB.getCenterOfMassTransform() * m_PivotB;
            n = pB - pA;
            d = n.length();
            n = d > 1e-6F ? n / d : btVector3(0, 1, 0);
        }
        // The distance past the active bound (positive beyond the maximum), false inside both.
        bool Excess(float d, float& excess) const
        {
            if (useMax && d > maxDistance)
                excess = d - maxDistance;
            else if (useMin && d < minDistance)
                excess = d - minDistance;
            else
                return false;
            return true;
        }
        // A row for each bound that can be reached: the maximum, and a minimum above zero.
        int RowCount() const { return soft ? 0 : (useMax ? 1 : 0) + (useMin && minDistance > 0.0F ? 1 : 0); }
        void getInfo1(btConstraintInfo1* info) override
        {
            info->m_numConstraintRows = RowCount();
            info->nub = 6 - info->m_numConstraintRows;
        }
        // Each row only pulls (maximum) or only pushes (minimum). Short of its bound it lets the anchors
        // close the gap within the step and no more, so a fast approach stops at the bound; beyond it
        // it corrects the excess.
        void getInfo2(btConstraintInfo2* info) override
        {
            btVector3 pA, pB, n;
            float d;
            Line(pA, pB, n, d);
            const btVector3 rA = pA - m_rbA.getCenterOfMassPosition();
            const btVector3 rB = pB - m_rbB.getCenterOfMassPosition();
            const btVector3 angularA = rA.cross(n);
            const btVector3 angularB = rB.cross(n);
            int row = 0;
            for (int bound = 0; bound < 2; ++bound)
            {
                const bool isMax = bound == 0;
                if (isMax ? !useMax : !(useMin && minDistance > 0.0F))
                    continue;
                const int s = row * info->rowskip;
                for (int k = 0; k < 3; ++k)
                {
                    info->m_J1linearAxis[s + k] = n[k];
                    info->m_J1angularAxis[s + k] = angularA[k];
                    info->m_J2linearAxis[s + k] = -n[k];
                    info->m_J2angularAxis[s + k] = -angularB[k];
                }
                // The anchors' closing speed along the line is n . (vA - vB); positive error pulls.
                const float excess = d - (isMax ? maxDistance : minDistance);
                const bool violated = isMax ? excess > 0.0F : excess < 0.0F;
                info->m_constraintError[s] = info->fps * (violated ? info->erp : 1.0F) * excess;
                info->m_lowerLimit[s] = isMax ? 0.0F : -SIMD_INFINITY;
                info->m_upperLimit[s] = isMax ? SIMD_INFINITY : 0.0F;
                info->cfm[s] = 0.0F;
                ++row;
            }
        }
        void setParam(int, btScalar, int) override {}
        btScalar getParam(int, int) const override { return 0.0F; }

    private:
        btVector3 m_PivotA;
        btVector3 m_PivotB;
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
        int state = kJointSimulating;

        JointDesc& Desc() { return type == JointType::Revolute ? static_cast<JointDesc&>(revolute) : type == JointType::Distance ? static_cast<JointDesc&>(distance) : d6; }
        const JointDesc& Desc() const { return const_cast<Joint*>(this)->Desc(); }
    };

    class BulletPhysicsKit;
    BulletPhysicsKit* s_Kit = nullptr;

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

    float Combine(int modeA, int modeB, float a, float b)
    {
        switch (std::max(modeA, modeB))
        {
            case kCombineMin: return std::min(a, b);
            case kCombineMultiply: return a * b;
            case kCombineMax: return std::max(a, b);
            default: return 0.5F * (a + b);
        }
    }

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

    bool ShapePairCallback(const btCollisionShape* a, const btCollisionShape* b);

    bool NonNegativeFinite(float v) { return std::isfinite(v) && v >= 0.0F; }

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

    typedef std::lock_guard<std::recursive_mutex> KitLock;

    class BulletPhysicsKit final : public PhysicsKit, public WheelWorld
    {
    public:
        BulletPhysicsKit()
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
        }
        ~BulletPhysicsKit() override
        {
            for (uint32_t handle : m_SceneHandles)
                DestroyScene(handle);
            gCompoundChildShapePairCallback = nullptr;
            gCompoundCompoundChildShapePairCallback = nullptr;
            gContactAddedCallback = nullptr;
        }

        // Shape-level filtering, for the compound callbacks.
        bool ShapesCollide(const btCollisionShape* a, const btCollisionShape* b) const
        {
            const Shape* sa = m_Shapes.Get(uint32_t(a->getUserIndex()));
            const Shape* sb = m_Shapes.Get(uint32_t(b->getUserIndex()));
            if (sa == nullptr || sb == nullptr)
                return true;
            if ((sa->desc.flags | sb->desc.flags) & kShapeDisableCollision)
                return false;
            const Actor* actor = m_Actors.Get(sa->actor);
            const Scene* scene = actor ? m_Scenes.Get(actor->scene) : nullptr;
            if (scene == nullptr)
                return true;
            if (!GroupsCollide(*scene, sa->desc.group, sb->desc.group))
                return false;
            return scene->ignoredShapes.count(Ordered(sa->handle, sb->handle)) == 0;
        }

        // Actor-level filtering, for the broadphase and the queries.
        bool ObjectsCollide(const btCollisionObject* a, const btCollisionObject* b) const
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

        const Actor* OwnerActor(const btCollisionObject* object) const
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
        uint32_t HitShape(const btCollisionObject* object, int childIndex) const
        {
            if (object->getUserIndex2() == kKindTrigger)
                return uint32_t(object->getUserIndex());
            if (object->getUserIndex2() != kKindBody)
                return 0;
            if (!object->getCollisionShape()->isCompound())
                return uint32_t(object->getCollisionShape()->getUserIndex());
            const btCompoundShape* compound = static_cast<const btCompoundShape*>(object->getCollisionShape());
            if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
                return LoneHeightField(*compound);
            return uint32_t(compound->getChildShape(childIndex)->getUserIndex());
        }
        // A height field reports its cell instead of the compound's child; its actor holds it alone.
        uint32_t LoneHeightField(const btCompoundShape& compound) const
        {
            if (compound.getNumChildShapes() != 1)
                return 0;
            const Shape* shape = m_Shapes.Get(uint32_t(compound.getChildShape(0)->getUserIndex()));
            return shape != nullptr && shape->heightField ? shape->handle : 0;
        }

        static bool GroupsCollide(const Scene& scene, int a, int b)
        {
            return (scene.groupCollision[a & 31] >> (b & 31) & 1) != 0;
        }

        static bool ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                                 const btCollisionObjectWrapper* wrap1, int, int)
        {
            if (s_Kit)
                s_Kit->CombineMaterials(point, wrap0, wrap1);
            return true;
        }

        void CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1) const
        {
            const Shape* s0 = m_Shapes.Get(uint32_t(wrap0->getCollisionShape()->getUserIndex()));
            const Shape* s1 = m_Shapes.Get(uint32_t(wrap1->getCollisionShape()->getUserIndex()));
            if (s0 == nullptr || s1 == nullptr)
                return;
            const Actor* actor = m_Actors.Get(s0->actor);
            const Scene* scene = actor ? m_Scenes.Get(actor->scene) : nullptr;
            if (scene == nullptr)
                return;
            const MaterialDesc m0 = MaterialOf(*scene, s0->desc.materialIndex);
            const MaterialDesc m1 = MaterialOf(*scene, s1->desc.materialIndex);
            float friction = Combine(m0.frictionCombineMode, m1.frictionCombineMode, m0.dynamicFriction, m1.dynamicFriction);
            if ((m0.flags | m1.flags) & kMaterialDisableFriction)
                friction = 0.0F;
            float restitution = Combine(m0.restitutionCombineMode, m1.restitutionCombineMode, m0.restitution, m1.restitution);
            // Slow approaches do not bounce.
            const btRigidBody* b0 = btRigidBody::upcast(wrap0->getCollisionObject());
            const btRigidBody* b1 = btRigidBody::upcast(wrap1->getCollisionObject());
            btVector3 relative(0, 0, 0);
            if (b0)
                relative += b0->getVelocityInLocalPoint(point.getPositionWorldOnA() - b0->getCenterOfMassPosition());
            if (b1)
                relative -= b1->getVelocityInLocalPoint(point.getPositionWorldOnB() - b1->getCenterOfMassPosition());
            if (std::fabs(relative.dot(point.m_normalWorldOnB)) < -GetParameter(Parameter::BounceThreshold))
                restitution = 0.0F;
            point.m_combinedFriction = std::max(friction, 0.0F);
            point.m_combinedRestitution = restitution;
        }

        MaterialDesc MaterialOf(const Scene& scene, uint16_t index) const
        {
            uint32_t handle = index < scene.materials.size() ? scene.materials[index] : 0;
            if (const Material* material = m_Materials.Get(handle))
                return material->desc;
            if (const Material* fallback = m_Materials.Get(scene.materials.empty() ? 0 : scene.materials[0]))
                return fallback->desc;
            return MaterialDesc();
        }

        // Parameters.
        void Lock() const override { m_Lock.lock(); }
        void Unlock() const override { m_Lock.unlock(); }

        void SetParameter(Parameter parameter, float value) override
        {
            KitLock lock(m_Lock);
            if (parameter >= Parameter::Count)
                return;
            m_Parameters[int(parameter)] = value;
            if (parameter == Parameter::BounceThreshold)
                for (uint32_t handle : m_SceneHandles)
                    m_Scenes.Get(handle)->world->getSolverInfo().m_restitutionVelocityThreshold = -value;
        }
        float GetParameter(Parameter parameter) const override
        {
            KitLock lock(m_Lock);
            return parameter < Parameter::Count ? m_Parameters[int(parameter)] : 0.0F;
        }

        // Scenes.
        SceneHandle CreateScene(const SceneDesc& desc) override
        {
            KitLock lock(m_Lock);
            auto scene = std::make_unique<Scene>();
            scene->desc = desc;
            if (desc.softBodies)
                scene->configuration = std::make_unique<btSoftBodyRigidBodyCollisionConfiguration>();
            else
                scene->configuration = std::make_unique<btDefaultCollisionConfiguration>();
            scene->dispatcher = std::make_unique<btCollisionDispatcher>(scene->configuration.get());
            scene->broadphase = std::make_unique<btDbvtBroadphase>();
            scene->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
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
            scene->world->setGravity(ToBt(desc.gravity));
            scene->world->getSolverInfo().m_restitutionVelocityThreshold = -GetParameter(Parameter::BounceThreshold);
            std::fill(std::begin(scene->groupCollision), std::end(scene->groupCollision), 0xFFFFFFFFU);
            Scene* raw = scene.get();
            const uint32_t handle = m_Scenes.Add(std::move(scene));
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
        static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
        {
            const btCollisionShape* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject)->getCollisionShape();
            const btCollisionShape* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject)->getCollisionShape();
            if (!a->isCompound() && !b->isCompound() && s_Kit != nullptr && !s_Kit->ShapesCollide(a, b))
            {
                if (pair.m_algorithm != nullptr)
                {
                    pair.m_algorithm->~btCollisionAlgorithm();
                    dispatcher.freeCollisionAlgorithm(pair.m_algorithm);
                    pair.m_algorithm = nullptr;
                }
                return;
            }
            btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
        }

        static void StepWheels(btDynamicsWorld* world, btScalar seconds)
        {
            for (WheelAction* wheel : static_cast<Scene*>(world->getWorldUserInfo())->wheels)
                wheel->Step(seconds);
            if (s_Kit)
                s_Kit->StepJointSprings(*static_cast<Scene*>(world->getWorldUserInfo()), seconds);
        }

        void DestroyScene(uint32_t handle)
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
            scene->world.reset();
            m_Scenes.Remove(handle);
        }

        void ReleaseScene(SceneHandle scene) override
        {
            KitLock lock(m_Lock);
            if (m_Scenes.Get(scene.value) == nullptr)
                return;
            DestroyScene(scene.value);
            m_SceneHandles.erase(std::remove(m_SceneHandles.begin(), m_SceneHandles.end(), scene.value), m_SceneHandles.end());
        }

        void SetGravity(SceneHandle handle, const Vector3f& gravity) override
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
        Vector3f GetGravity(SceneHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            return scene ? scene->desc.gravity : Vector3f(0.0F, 0.0F, 0.0F);
        }
        void SetTiming(SceneHandle handle, float maxTimestep, int maxIterations, bool fixedTimestep) override
        {
            KitLock lock(m_Lock);
            if (Scene* scene = m_Scenes.Get(handle.value))
            {
                scene->desc.maxTimestep = maxTimestep;
                scene->desc.maxIterations = maxIterations;
                scene->desc.fixedTimestep = fixedTimestep;
            }
        }

        void Simulate(SceneHandle handle, float seconds) override
        {
            KitLock lock(m_Lock);
            Scene* scene = m_Scenes.Get(handle.value);
            if (scene == nullptr)
                return;
            if (seconds > 0.0F)
                for (uint32_t a : scene->actors)
                {
                    Actor* actor = m_Actors.Get(a);
                    if (actor == nullptr || !actor->hasTarget)
                        continue;
                    // A kinematic body moves to its target during the step: the world derives its velocity
                    // from the last pose (the interpolation pose) and the new one.
                    const btTransform current = actor->body->getWorldTransform();
                    actor->body->setInterpolationWorldTransform(current);
                    actor->body->setWorldTransform(actor->target * actor->massLocal);
                    actor->body->activate(true);
                    actor->hasTarget = false;
                }
            std::vector<std::pair<uint32_t, btVector3>> continuous;
            for (uint32_t a : scene->actors)
                if (const Actor* actor = m_Actors.Get(a); actor && actor->dynamic && actor->ccdRadius > 0.0F && !(actor->bodyFlags & kBodyKinematic))
                    continuous.push_back({a, actor->body->getWorldTransform().getOrigin()});
            PrepareJointBreaks(*scene, seconds);
            for (uint32_t c : scene->cloths)
                if (Cloth* cloth = m_Cloths.Get(c))
                {
                    cloth->body->BeforeStep(seconds, cloth->shapeChangesSeen != m_ShapeChanges);
                    cloth->shapeChangesSeen = m_ShapeChanges;
                }
            if (!(seconds > 0.0F))
                // No motion, but the contacts of bodies placed since the last step are found.
                scene->world->performDiscreteCollisionDetection();
            else if (scene->desc.fixedTimestep)
                scene->world->stepSimulation(seconds, scene->desc.maxIterations, scene->desc.maxTimestep);
            else
                scene->world->stepSimulation(seconds, 0);
            SweepContinuousBodies(*scene, continuous);
            for (uint32_t c : scene->cloths)
                if (Cloth* cloth = m_Cloths.Get(c))
                    cloth->body->AfterStep(seconds);
            for (uint32_t a : scene->actors)
            {
                Actor* actor = m_Actors.Get(a);
                if (actor == nullptr || !actor->dynamic)
                    continue;
                if (actor->bodyFlags & kBodyKinematic)
                    continue;
                const btVector3 w = actor->body->getAngularVelocity();
                const float speed = w.length();
                if (actor->maxAngularVelocity >= 0.0F && speed > actor->maxAngularVelocity)
                    actor->body->setAngularVelocity(w * (actor->maxAngularVelocity / speed));
            }
            for (uint32_t a : scene->actors)
                if (Actor* actor = m_Actors.Get(a))
                    PlaceTriggers(*actor);
            // The step moved the dynamic bodies, and the scene's bounds with them.
            for (uint32_t a : scene->actors)
                if (Actor* actor = m_Actors.Get(a); actor && actor->dynamic)
                    ActorBoundsChanged(*actor);
            Report(*scene, seconds);
            ReportJointBreaks(*scene, seconds);
        }

        // The next report record of the step, reusing an earlier step's record and its point storage.
        static ContactPair& NextReport(Scene& scene)
        {
            if (scene.reportCount == scene.reportScratch.size())
                scene.reportScratch.emplace_back();
            ContactPair& pair = scene.reportScratch[scene.reportCount++];
            pair.points.clear();
            pair.events = 0;
            pair.sumNormalForce = pair.sumFrictionForce = Vector3f(0.0F, 0.0F, 0.0F);
            return pair;
        }

        void Report(Scene& scene, float seconds)
        {
            btDispatcher* dispatcher = scene.world->getDispatcher();
            std::vector<std::pair<Pair, int>>& manifolds = scene.manifoldScratch;
            manifolds.clear();
            for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
            {
                const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
                if (manifold->getNumContacts() == 0)
                    continue;
                const btCollisionObject* o0 = manifold->getBody0();
                const btCollisionObject* o1 = manifold->getBody1();
                if (o0->getUserIndex2() != kKindBody || o1->getUserIndex2() != kKindBody)
                    continue;
                manifolds.push_back({Ordered(uint32_t(o0->getUserIndex()), uint32_t(o1->getUserIndex())), i});
            }
            std::sort(manifolds.begin(), manifolds.end());

            scene.reportCount = 0;
            std::vector<Pair>& touching = scene.touchingScratch;
            touching.clear();
            // Only the pairs whose events will be delivered get a record and their points.
            bool recorded = false;
            for (size_t m = 0; m < manifolds.size(); ++m)
            {
                const Pair key = manifolds[m].first;
                if (touching.empty() || touching.back() != key)
                {
                    touching.push_back(key);
                    const uint32_t events = std::binary_search(scene.touching.begin(), scene.touching.end(), key) ? kContactTouch : kContactStartTouch;
                    recorded = Reported(scene, key, events);
                    if (recorded)
                    {
                        ContactPair& pair = NextReport(scene);
                        pair.actors[0] = ActorHandle{key.first};
                        pair.actors[1] = ActorHandle{key.second};
                        pair.events = events;
                    }
                }
                if (!recorded)
                    continue;
                ContactPair& pair = scene.reportScratch[scene.reportCount - 1];
                const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(manifolds[m].second);
                const btCollisionObject* o0 = manifold->getBody0();
                const btCollisionObject* o1 = manifold->getBody1();
                const bool swapped = uint32_t(o0->getUserIndex()) > uint32_t(o1->getUserIndex());
                for (int p = 0; p < manifold->getNumContacts(); ++p)
                {
                    const btManifoldPoint& point = manifold->getContactPoint(p);
                    ContactPoint contact;
                    const btVector3 normal = swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
                    contact.normal = FromBt(normal);
                    contact.point = FromBt(swapped ? point.getPositionWorldOnA() : point.getPositionWorldOnB());
                    contact.separation = point.getDistance();
                    uint32_t s0 = HitShape(o0, point.m_index0);
                    uint32_t s1 = HitShape(o1, point.m_index1);
                    contact.shapes[0] = ShapeHandle{swapped ? s1 : s0};
                    contact.shapes[1] = ShapeHandle{swapped ? s0 : s1};
                    pair.points.push_back(contact);
                    // A zero step applies no impulse, hence no force.
                    if (seconds > 0.0F)
                    {
                        pair.sumNormalForce += FromBt(normal * (point.getAppliedImpulse() / seconds));
                        const btVector3 friction = point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                                   point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2;
                        pair.sumFrictionForce += FromBt((swapped ? -friction : friction) / seconds);
                    }
                }
            }
            for (const Pair& key : scene.touching)
            {
                if (std::binary_search(touching.begin(), touching.end(), key))
                    continue;
                if (!Reported(scene, key, kContactEndTouch))
                    continue;
                ContactPair& ended = NextReport(scene);
                ended.actors[0] = ActorHandle{key.first};
                ended.actors[1] = ActorHandle{key.second};
                ended.events = kContactEndTouch;
            }
            // Pairs in actor order, the ended ones among them.
            std::sort(scene.reportScratch.begin(), scene.reportScratch.begin() + std::ptrdiff_t(scene.reportCount),
                      [](const ContactPair& x, const ContactPair& y) {
                          return Ordered(x.actors[0].value, x.actors[1].value) < Ordered(y.actors[0].value, y.actors[1].value);
                      });
            std::swap(scene.touching, touching);

            std::set<Pair> overlaps = TriggerOverlaps(scene);
            std::vector<std::pair<Pair, uint32_t>> triggerEvents;
            for (const Pair& key : overlaps)
                triggerEvents.push_back({key, scene.triggerOverlaps.count(key) ? uint32_t(kTriggerStay) : uint32_t(kTriggerEnter)});
            for (const Pair& key : scene.triggerOverlaps)
                if (!overlaps.count(key) && m_Shapes.Get(key.first) && m_Shapes.Get(key.second))
                    triggerEvents.push_back({key, kTriggerLeave});
            std::sort(triggerEvents.begin(), triggerEvents.end());
            scene.triggerOverlaps = std::move(overlaps);

            if (scene.report == nullptr)
                return;
            for (size_t r = 0; r < scene.reportCount; ++r)
            {
                const ContactPair& pair = scene.reportScratch[r];
                const Actor* a0 = m_Actors.Get(pair.actors[0].value);
                const Actor* a1 = m_Actors.Get(pair.actors[1].value);
                if (a0 == nullptr || a1 == nullptr)
                    continue;
                if (GetActorGroupPairFlags(SceneHandle{a0->scene}, a0->group, a1->group) & pair.events)
                    scene.report->OnContact(pair);
            }
            for (const auto& [key, events] : triggerEvents)
                scene.report->OnTrigger(ShapeHandle{key.first}, ShapeHandle{key.second}, events);
        }

        // Whether the report hears `events` of the pair of actors `key`: both actors live, and the
        // events among those of their groups' pair.
        bool Reported(const Scene& scene, const Pair& key, uint32_t events) const
        {
            if (scene.report == nullptr)
                return false;
            const Actor* a0 = m_Actors.Get(key.first);
            const Actor* a1 = m_Actors.Get(key.second);
            return a0 != nullptr && a1 != nullptr && (PairFlags(scene, a0->group, a1->group) & events) != 0;
        }

        static uint32_t PairFlags(const Scene& scene, int group1, int group2)
        {
            auto found = scene.actorGroupPairFlags.find(Ordered(uint32_t(group1), uint32_t(group2)));
            return found == scene.actorGroupPairFlags.end() ? 0 : found->second;
        }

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
                const uint32_t shape = uint32_t(other->getCollisionShape()->getUserIndex());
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

        std::set<Pair> TriggerOverlaps(Scene& scene) const
        {
            std::set<Pair> overlaps;
            for (uint32_t a : scene.actors)
            {
                const Actor* actor = m_Actors.Get(a);
                if (actor == nullptr || (actor->actorFlags & kActorDisableCollision))
                    continue;
                for (uint32_t s : actor->shapes)
                {
                    const Shape* trigger = m_Shapes.Get(s);
                    if (trigger == nullptr || !trigger->ghost)
                        continue;
                    ContactCollector collector;
                    collector.kit = this;
                    collector.self = trigger->ghost.get();
                    scene.world->contactTest(trigger->ghost.get(), collector);
                    for (uint32_t other : collector.shapes)
                    {
                        const Shape* otherShape = m_Shapes.Get(other);
                        if (otherShape == nullptr || otherShape->ghost)
                            continue;
                        const Actor* otherActor = m_Actors.Get(otherShape->actor);
                        // Triggers between two bodies that never move report nothing.
                        if (otherActor && !actor->dynamic && !otherActor->dynamic)
                            continue;
                        if (!ShapesCollide(trigger->shape.get(), otherShape->shape.get()))
                            continue;
                        overlaps.insert({s, other});
                    }
                }
            }
            return overlaps;
        }

        void SetReport(SceneHandle handle, SceneReport* report) override
        {
            KitLock lock(m_Lock);
            if (Scene* scene = m_Scenes.Get(handle.value))
                scene->report = report;
        }
        void SetGroupCollisionFlag(SceneHandle handle, int group1, int group2, bool collide) override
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
        }
        bool GetGroupCollisionFlag(SceneHandle handle, int group1, int group2) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            return scene && group1 >= 0 && group1 <= 31 && group2 >= 0 && group2 <= 31 && GroupsCollide(*scene, group1, group2);
        }
        void SetActorGroupPairFlags(SceneHandle handle, int group1, int group2, uint32_t events) override
        {
            KitLock lock(m_Lock);
            if (Scene* scene = m_Scenes.Get(handle.value))
                scene->actorGroupPairFlags[Ordered(uint32_t(group1), uint32_t(group2))] = events;
        }
        uint32_t GetActorGroupPairFlags(SceneHandle handle, int group1, int group2) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            return scene ? PairFlags(*scene, group1, group2) : 0;
        }
        void SetActorPairIgnored(ActorHandle a, ActorHandle b, bool ignore) override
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
        void SetShapePairIgnored(ShapeHandle a, ShapeHandle b, bool ignore) override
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
            RefreshPairs(*scene, *actor);
        }
        // Drops the actor's cached pairs, so that filters are asked again.
        void RefreshPairs(Scene& scene, Actor& actor)
        {
            if (actor.body->getBroadphaseHandle())
                scene.world->refreshBroadphaseProxy(actor.body.get());
        }

        int GetActorCount(SceneHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            return scene ? int(scene->actors.size()) : 0;
        }
        int GetDynamicActorCount(SceneHandle handle) const override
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
        int GetStaticShapeCount(SceneHandle handle) const override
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
        int GetJointCount(SceneHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            return scene ? int(scene->joints.size()) : 0;
        }
        int GetClothCount(SceneHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            return scene ? int(scene->cloths.size()) : 0;
        }
        std::vector<ActorHandle> GetActors(SceneHandle handle) const override
        {
            KitLock lock(m_Lock);
            std::vector<ActorHandle> actors;
            if (const Scene* scene = m_Scenes.Get(handle.value))
                for (uint32_t a : scene->actors)
                    actors.push_back(ActorHandle{a});
            return actors;
        }

        // Materials.
        MaterialHandle CreateMaterial(SceneHandle handle, const MaterialDesc& desc) override
        {
            KitLock lock(m_Lock);
            Scene* scene = m_Scenes.Get(handle.value);
            if (scene == nullptr)
                return MaterialHandle{};
            size_t index = 1;
            while (index < scene->materials.size() && scene->materials[index] != 0)
                ++index;
            if (index >= 0xFFFF)
                return MaterialHandle{};
            if (index == scene->materials.size())
                scene->materials.push_back(0);
            auto material = std::make_unique<Material>();
            material->scene = handle.value;
            material->index = uint16_t(index);
            material->desc = desc;
            scene->materials[index] = m_Materials.Add(std::move(material));
            return MaterialHandle{scene->materials[index]};
        }
        void ReleaseMaterial(MaterialHandle handle) override
        {
            KitLock lock(m_Lock);
            Material* material = m_Materials.Get(handle.value);
            if (material == nullptr || material->index == 0)
                return;
            if (Scene* scene = m_Scenes.Get(material->scene))
                scene->materials[material->index] = 0;
            m_Materials.Remove(handle.value);
        }
        uint16_t GetMaterialIndex(MaterialHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Material* material = m_Materials.Get(handle.value);
            return material ? material->index : 0xFFFF;
        }
        MaterialHandle GetMaterialFromIndex(SceneHandle handle, uint16_t index) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            if (scene == nullptr || index >= scene->materials.size())
                return MaterialHandle{};
            return MaterialHandle{scene->materials[index]};
        }
        bool GetMaterialDesc(MaterialHandle handle, MaterialDesc& desc) const override
        {
            KitLock lock(m_Lock);
            const Material* material = m_Materials.Get(handle.value);
            if (material == nullptr)
                return false;
            desc = material->desc;
            return true;
        }
        void SetMaterialDesc(MaterialHandle handle, const MaterialDesc& desc) override
        {
            KitLock lock(m_Lock);
            if (Material* material = m_Materials.Get(handle.value))
                material->desc = desc;
        }

        // Actors.
        ActorHandle CreateActor(SceneHandle sceneHandle, const ActorDesc& desc) override
        {
            KitLock lock(m_Lock);
            Scene* scene = m_Scenes.Get(sceneHandle.value);
            if (scene == nullptr)
                return ActorHandle{};
            auto actor = std::make_unique<Actor>();
            Actor& a = *actor;
            a.scene = sceneHandle.value;
            a.dynamic = desc.body != nullptr;
            a.actorFlags = desc.flags;
            a.group = desc.group;
            a.userData = desc.userData;
            a.compound = std::make_unique<btCompoundShape>(true, 0);
            btRigidBody::btRigidBodyConstructionInfo info(0.0F, nullptr, a.compound.get());
            a.body = std::make_unique<btRigidBody>(info);
            const btTransform pose(ToBt(desc.rotation), ToBt(desc.position));
            if (a.dynamic)
            {
                const BodyDesc& body = *desc.body;
                a.mass = body.mass;
                a.inertia = body.massSpaceInertia;
                a.massLocal = btTransform(ToBt(body.massLocalRotation), ToBt(body.massLocalPosition));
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
            a.handle = handle;
            a.body->setUserIndex(int(handle));
            a.body->setUserIndex2(kKindBody);
            if (a.dynamic)
            {
                a.bodyFlags = desc.body->flags;
                ApplyMass(a);
                ApplyBodyFlags(a, *scene);
                a.body->setLinearVelocity(ToBt(desc.body->linearVelocity));
                a.body->setAngularVelocity(ToBt(desc.body->angularVelocity));
                scene->world->addRigidBody(a.body.get());
                if (desc.body->sleeping)
                    a.body->setActivationState(ISLAND_SLEEPING);
                else
                    WakeUp(ActorHandle{handle}, desc.body->wakeUpCounter);
            }
            else
            {
                a.body->setCollisionFlags(a.body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
                scene->world->addRigidBody(a.body.get());
            }
            scene->actors.push_back(handle);
            return ActorHandle{handle};
        }

        void ReleaseActor(ActorHandle handle) override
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
                scene->actors.erase(std::remove(scene->actors.begin(), scene->actors.end(), handle.value), scene->actors.end());
                for (auto it = scene->ignoredActors.begin(); it != scene->ignoredActors.end();)
                    it = it->first == handle.value || it->second == handle.value ? scene->ignoredActors.erase(it) : std::next(it);
            }
            m_Actors.Remove(handle.value);
        }

        SceneHandle GetActorScene(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = m_Actors.Get(handle.value);
            return actor ? SceneHandle{actor->scene} : SceneHandle{};
        }
        bool IsDynamic(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = m_Actors.Get(handle.value);
            return actor && actor->dynamic;
        }

        bool SaveBodyToDesc(ActorHandle handle, BodyDesc& desc) const override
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

        void* GetUserData(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = m_Actors.Get(handle.value);
            return actor ? actor->userData : nullptr;
        }
        void SetUserData(ActorHandle handle, void* userData) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = m_Actors.Get(handle.value))
                actor->userData = userData;
        }
        uint32_t GetActorFlags(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = m_Actors.Get(handle.value);
            return actor ? actor->actorFlags : 0;
        }
        void SetActorFlags(ActorHandle handle, uint32_t flags) override
        {
            KitLock lock(m_Lock);
            Actor* actor = m_Actors.Get(handle.value);
            if (actor == nullptr)
                return;
            const bool collisionChanged = ((actor->actorFlags ^ flags) & kActorDisableCollision) != 0;
            actor->actorFlags = flags;
            if (collisionChanged)
            {
                RefreshPairs(*m_Scenes.Get(actor->scene), *actor);
                actor->body->activate(true);
            }
        }
        uint32_t GetBodyFlags(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->bodyFlags : 0;
        }
        void SetBodyFlags(ActorHandle handle, uint32_t flags) override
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
                scene.world->addRigidBody(actor->body.get());
                actor->hasTarget = false;
                actor->body->activate(true);
            }
            else
                ApplyBodyFlags(*actor, scene);
        }
        uint16_t GetActorGroup(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = m_Actors.Get(handle.value);
            return actor ? actor->group : 0;
        }
        void SetActorGroup(ActorHandle handle, uint16_t group) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = m_Actors.Get(handle.value))
                actor->group = group;
        }

        // Mass.
        float GetMass(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->mass : 0.0F;
        }
        void SetMass(ActorHandle handle, float mass) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
            {
                actor->mass = mass;
                ApplyMass(*actor);
            }
        }
        Vector3f GetMassSpaceInertia(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->inertia : Vector3f(0.0F, 0.0F, 0.0F);
        }
        void SetMassSpaceInertia(ActorHandle handle, const Vector3f& inertia) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
            {
                actor->inertia = inertia;
                ApplyMass(*actor);
            }
        }
        Vector3f GetCenterOfMassLocal(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? FromBt(actor->massLocal.getOrigin()) : Vector3f(0.0F, 0.0F, 0.0F);
        }
        void SetCenterOfMassLocal(ActorHandle handle, const Vector3f& position) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
            {
                btTransform massLocal = actor->massLocal;
                massLocal.setOrigin(ToBt(position));
                SetMassLocal(*actor, massLocal);
            }
        }
        Quaternionf GetMassFrameRotation(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? FromBt(actor->massLocal.getRotation()) : Quaternionf::identity;
        }
        void SetMassFrameRotation(ActorHandle handle, const Quaternionf& rotation) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
            {
                btTransform massLocal = actor->massLocal;
                massLocal.setRotation(ToBt(rotation).normalized());
                SetMassLocal(*actor, massLocal);
            }
        }
        Vector3f GetCenterOfMassGlobal(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = m_Actors.Get(handle.value);
            return actor ? FromBt(actor->body->getWorldTransform().getOrigin()) : Vector3f(0.0F, 0.0F, 0.0F);
        }
        void UpdateMassFromShapes(ActorHandle handle, float density, float totalMass) override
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

        // Damping, caps and sleep thresholds.
        float GetLinearDamping(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->body->getLinearDamping() : 0.0F;
        }
        void SetLinearDamping(ActorHandle handle, float damping) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
                actor->body->setDamping(damping, actor->body->getAngularDamping());
        }
        float GetAngularDamping(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->body->getAngularDamping() : 0.0F;
        }
        void SetAngularDamping(ActorHandle handle, float damping) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
                actor->body->setDamping(actor->body->getLinearDamping(), damping);
        }
        float GetMaxAngularVelocity(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->maxAngularVelocity : 0.0F;
        }
        void SetMaxAngularVelocity(ActorHandle handle, float radiansPerSecond) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
                actor->maxAngularVelocity = radiansPerSecond;
        }
        float GetSleepLinearVelocity(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->body->getLinearSleepingThreshold() : 0.0F;
        }
        void SetSleepLinearVelocity(ActorHandle handle, float velocity) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
                actor->body->setSleepingThresholds(velocity, actor->body->getAngularSleepingThreshold());
        }
        float GetSleepAngularVelocity(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->body->getAngularSleepingThreshold() : 0.0F;
        }
        void SetSleepAngularVelocity(ActorHandle handle, float velocity) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
                actor->body->setSleepingThresholds(actor->body->getLinearSleepingThreshold(), velocity);
        }
        int GetSolverIterationCount(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? actor->solverIterationCount : 0;
        }
        void SetSolverIterationCount(ActorHandle handle, int count) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
                actor->solverIterationCount = std::clamp(count, 1, 255);
        }

        // Poses.
        btTransform ActorPose(const Actor& actor) const { return actor.body->getWorldTransform() * actor.massLocal.inverse(); }
        void SetActorPose(Actor& actor, const btTransform& pose)
        {
            actor.body->setWorldTransform(pose * actor.massLocal);
            actor.body->setInterpolationWorldTransform(actor.body->getWorldTransform());
            if (Scene* scene = m_Scenes.Get(actor.scene))
                scene->world->updateSingleAabb(actor.body.get());
            PlaceTriggers(actor);
            ActorBoundsChanged(actor);
        }
        Vector3f GetGlobalPosition(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = m_Actors.Get(handle.value);
            return actor ? FromBt(ActorPose(*actor).getOrigin()) : Vector3f(0.0F, 0.0F, 0.0F);
        }
        Quaternionf GetGlobalRotation(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = m_Actors.Get(handle.value);
            return actor ? FromBt(ActorPose(*actor).getRotation()) : Quaternionf::identity;
        }
        void SetGlobalPosition(ActorHandle handle, const Vector3f& position) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = m_Actors.Get(handle.value))
            {
                btTransform pose = ActorPose(*actor);
                pose.setOrigin(ToBt(position));
                SetActorPose(*actor, pose);
            }
        }
        void SetGlobalRotation(ActorHandle handle, const Quaternionf& rotation) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = m_Actors.Get(handle.value))
            {
                btTransform pose = ActorPose(*actor);
                pose.setRotation(ToBt(rotation).normalized());
                SetActorPose(*actor, pose);
            }
        }
        void MoveGlobalPosition(ActorHandle handle, const Vector3f& position) override
        {
            KitLock lock(m_Lock);
            Actor* actor = Dynamic(handle);
            if (actor == nullptr || !(actor->bodyFlags & kBodyKinematic))
                return;
            if (!actor->hasTarget)
                actor->target = ActorPose(*actor);
            actor->target.setOrigin(ToBt(position));
            actor->hasTarget = true;
        }
        void MoveGlobalRotation(ActorHandle handle, const Quaternionf& rotation) override
        {
            KitLock lock(m_Lock);
            Actor* actor = Dynamic(handle);
            if (actor == nullptr || !(actor->bodyFlags & kBodyKinematic))
                return;
            if (!actor->hasTarget)
                actor->target = ActorPose(*actor);
            actor->target.setRotation(ToBt(rotation).normalized());
            actor->hasTarget = true;
        }

        // Velocities and forces.
        Vector3f GetLinearVelocity(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? FromBt(actor->body->getLinearVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
        }
        void SetLinearVelocity(ActorHandle handle, const Vector3f& velocity) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
                actor->body->setLinearVelocity(ToBt(velocity) * actor->body->getLinearFactor());
        }
        Vector3f GetAngularVelocity(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor ? FromBt(actor->body->getAngularVelocity()) : Vector3f(0.0F, 0.0F, 0.0F);
        }
        void SetAngularVelocity(ActorHandle handle, const Vector3f& velocity) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
                actor->body->setAngularVelocity(ToBt(velocity) * actor->body->getAngularFactor());
        }
        Vector3f GetPointVelocity(ActorHandle handle, const Vector3f& worldPoint) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            if (actor == nullptr)
                return Vector3f(0.0F, 0.0F, 0.0F);
            return FromBt(actor->body->getVelocityInLocalPoint(ToBt(worldPoint) - actor->body->getCenterOfMassPosition()));
        }

        void AddForce(ActorHandle handle, const Vector3f& force, int mode, bool wakeUp) override
        {
            KitLock lock(m_Lock);
            Actor* actor = Dynamic(handle);
            if (actor == nullptr || (actor->bodyFlags & kBodyKinematic))
                return;
            ApplyLinear(*actor, ToBt(force), mode);
            if (wakeUp)
                WakeUp(handle, kDefaultWakeCounter);
        }
        void AddLocalForce(ActorHandle handle, const Vector3f& force, int mode, bool wakeUp) override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            if (actor != nullptr)
                AddForce(handle, FromBt(ActorPose(*actor).getBasis() * ToBt(force)), mode, wakeUp);
        }
        void AddTorque(ActorHandle handle, const Vector3f& torque, int mode, bool wakeUp) override
        {
            KitLock lock(m_Lock);
            Actor* actor = Dynamic(handle);
            if (actor == nullptr || (actor->bodyFlags & kBodyKinematic))
                return;
            ApplyAngular(*actor, ToBt(torque), mode);
            if (wakeUp)
                WakeUp(handle, kDefaultWakeCounter);
        }
        void AddLocalTorque(ActorHandle handle, const Vector3f& torque, int mode, bool wakeUp) override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            if (actor != nullptr)
                AddTorque(handle, FromBt(ActorPose(*actor).getBasis() * ToBt(torque)), mode, wakeUp);
        }
        void AddForceAtPosition(ActorHandle handle, const Vector3f& force, const Vector3f& worldPoint, int mode, bool wakeUp) override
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

        void ApplyLinear(Actor& actor, const btVector3& value, int mode)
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
        void ApplyAngular(Actor& actor, const btVector3& value, int mode)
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

        bool IsSleeping(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Actor* actor = Dynamic(handle);
            return actor && actor->body->getActivationState() == ISLAND_SLEEPING;
        }
        void PutToSleep(ActorHandle handle) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
            {
                actor->body->setLinearVelocity(btVector3(0, 0, 0));
                actor->body->setAngularVelocity(btVector3(0, 0, 0));
                actor->body->setActivationState(ISLAND_SLEEPING);
            }
        }
        void WakeUp(ActorHandle handle, float wakeCounter) override
        {
            KitLock lock(m_Lock);
            if (Actor* actor = Dynamic(handle))
            {
                actor->body->activate(true);
                actor->body->setDeactivationTime(gDeactivationTime - wakeCounter);
            }
        }

        // Joints.
        static bool FiniteVector(const Vector3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

        // Actors of a joint in `scene`: a null handle is the world; false for a stale one, one of another
        // scene or two equal actors.
        bool UsableJointActors(uint32_t scene, const JointDesc& desc) const
        {
            if (desc.actor[0] == desc.actor[1])
                return false;
            for (int i = 0; i < 2; ++i)
            {
                if (!desc.actor[i])
                    continue;
                const Actor* actor = m_Actors.Get(desc.actor[i].value);
                if (actor == nullptr || actor->scene != scene)
                    return false;
            }
            for (int i = 0; i < 2; ++i)
                if (!FiniteVector(desc.localAnchor[i]) || !FiniteVector(desc.localAxis[i]) || !FiniteVector(desc.localNormal[i]))
                    return false;
            return true;
        }

        // The joint frame of side i in its actor's space: origin the anchor, columns the axis, the normal
        // made orthogonal to it, and their cross product.
        static btTransform JointFrame(const JointDesc& desc, int i)
        {
            btVector3 x = ToBt(desc.localAxis[i]);
            x = x.length2() > 1e-12F ? x.normalized() : btVector3(1, 0, 0);
            btVector3 y = ToBt(desc.localNormal[i]);
            y -= x * x.dot(y);
            if (y.length2() < 1e-12F)
            {
                btVector3 z;
                btPlaneSpace1(x, y, z);
            }
            y.normalize();
            const btVector3 z = x.cross(y);
            btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
            return btTransform(basis, ToBt(desc.localAnchor[i]));
        }

        // The Euler angles (x, then y, then z) of Bullet's six-axis constraint for a rotation.
        static btVector3 EulerXYZ(const Quaternionf& rotation)
        {
            btQuaternion q = ToBt(rotation);
            if (q.length2() < 1e-12F)
                return btVector3(0, 0, 0);
            const btMatrix3x3 m(q.normalized());
            const float s = m[0][2];
            if (s >= 1.0F)
                return btVector3(0, SIMD_HALF_PI, std::atan2(m[1][0], m[1][1]));
            if (s <= -1.0F)
                return btVector3(0, -SIMD_HALF_PI, -std::atan2(m[1][0], m[1][1]));
            return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(s), std::atan2(-m[0][1], m[0][0]));
        }

        static void SetAxisRange(btGeneric6DofSpring2Constraint& c, int axis, int motion, float low, float high)
        {
            // Bullet leaves an axis free when its lower limit is above the upper.
            if (motion == kD6Locked)
                low = high = 0.0F;
            else if (motion == kD6Free)
                low = 1.0F, high = -1.0F;
            c.setLimit(axis, low, high);
        }

        static void SetSoftness(btGeneric6DofSpring2Constraint& c, int axis, float spring, float damping, float step)
        {
            if (!(spring > 0.0F))
                return;
            const float h = step > 0.0F ? step : 1.0F / 50.0F;
            const float denominator = h * spring + std::max(damping, 0.0F);
            c.setParam(BT_CONSTRAINT_STOP_ERP, h * spring / denominator, axis);
            c.setParam(BT_CONSTRAINT_STOP_CFM, 1.0F / denominator, axis);
        }

        static void SetDrive(btGeneric6DofSpring2Constraint& c, int axis, const JointDriveDesc& drive, float position, float velocity)
        {
            if (drive.driveType & kD6DrivePosition)
            {
                c.enableSpring(axis, true);
                c.setStiffness(axis, drive.spring);
                c.setDamping(axis, drive.damping);
                c.setEquilibriumPoint(axis, position);
            }
            if (drive.driveType & kD6DriveVelocity)
            {
                c.enableMotor(axis, true);
                c.setTargetVelocity(axis, velocity);
                c.setMaxMotorForce(axis, drive.forceLimit);
            }
        }

        void ConfigureRevolute(btGeneric6DofSpring2Constraint& c, const RevoluteJointDesc& d, float step)
        {
            for (int axis = 0; axis < 5; ++axis)
                SetAxisRange(c, axis == 3 ? 5 : axis, kD6Locked, 0.0F, 0.0F);
            // The hinge turns about the frames' x axis: Bullet's first angle, the one with a full turn.
            int motion = kD6Free;
            float low = d.limit.low.value, high = d.limit.high.value;
            if (d.flags & kRevoluteLimitEnabled)
            {
                low = std::max(low, -SIMD_PI);
                high = std::min(high, SIMD_PI);
                motion = low <= -SIMD_PI && high >= SIMD_PI ? kD6Free : kD6Limited;
                c.setBounce(3, std::max(d.limit.low.restitution, d.limit.high.restitution));
            }
            SetAxisRange(c, 3, motion, low, high);
            if (d.flags & kRevoluteMotorEnabled)
            {
                c.enableMotor(3, true);
                c.setTargetVelocity(3, std::clamp(d.motor.velTarget, -1e6F, 1e6F));
                c.setMaxMotorForce(3, d.motor.maxForce);
            }
            if (d.flags & kRevoluteSpringEnabled)
            {
                c.enableSpring(3, true);
                c.setStiffness(3, d.spring.spring, false);
                c.setDamping(3, d.spring.damper, false);
                c.setEquilibriumPoint(3, d.spring.targetValue);
            }
            (void)step;
        }

        void ConfigureD6(btGeneric6DofSpring2Constraint& c, const D6JointDesc& d, float step)
        {
            const int linear[3] = {d.xMotion, d.yMotion, d.zMotion};
            for (int axis = 0; axis < 3; ++axis)
            {
                SetAxisRange(c, axis, linear[axis], -d.linearLimit.value, d.linearLimit.value);
                c.setBounce(axis, d.linearLimit.restitution);
                SetSoftness(c, axis, d.linearLimit.spring, d.linearLimit.damping, step);
            }
            JointLimitSoftPairDesc twist = d.twistLimit;
            SetAxisRange(c, 3, d.twistMotion, std::max(twist.low.value, -SIMD_PI), std::min(twist.high.value, SIMD_PI));
            c.setBounce(3, std::max(twist.low.restitution, twist.high.restitution));
            SetSoftness(c, 3, std::max(twist.low.spring, twist.high.spring), std::max(twist.low.damping, twist.high.damping), step);
            // The middle angle of Bullet's order stays inside a quarter turn.
            const float swing1 = std::min(std::fabs(d.swing1Limit.value), SIMD_HALF_PI - 0.01F);
            SetAxisRange(c, 4, d.swing1Motion, -swing1, swing1);
            c.setBounce(4, d.swing1Limit.restitution);
            SetSoftness(c, 4, d.swing1Limit.spring, d.swing1Limit.damping, step);
            const float swing2 = std::min(std::fabs(d.swing2Limit.value), SIMD_PI);
            SetAxisRange(c, 5, d.swing2Motion, -swing2, swing2);
            c.setBounce(5, d.swing2Limit.restitution);
            SetSoftness(c, 5, d.swing2Limit.spring, d.swing2Limit.damping, step);

            const JointDriveDesc* linearDrives[3] = {&d.xDrive, &d.yDrive, &d.zDrive};
            for (int axis = 0; axis < 3; ++axis)
                SetDrive(c, axis, *linearDrives[axis], (&d.drivePosition.x)[axis], (&d.driveLinearVelocity.x)[axis]);
            const btVector3 target = EulerXYZ(d.driveOrientation);
            const bool slerp = (d.flags & kD6SlerpDrive) != 0;
            const JointDriveDesc* angularDrives[3] = {slerp ? &d.slerpDrive : &d.twistDrive, slerp ? &d.slerpDrive : &d.swingDrive,
                                                      slerp ? &d.slerpDrive : &d.swingDrive};
            for (int axis = 0; axis < 3; ++axis)
                SetDrive(c, axis + 3, *angularDrives[axis], target[axis], (&d.driveAngularVelocity.x)[axis]);
        }

        // The internal step of a scene: the seconds of its substeps.
        static float InternalStep(const Scene& scene, float seconds)
        {
            return scene.desc.fixedTimestep ? scene.desc.maxTimestep : seconds;
        }

        static float BreakingImpulse(const JointDesc& desc, float step)
        {
            const float limit = std::min(desc.maxForce, desc.maxTorque);
            return limit >= 3.4028235e38F || !(step > 0.0F) ? SIMD_INFINITY : limit * step;
        }

        // Removes the joint's constraint from its world.
        void Unbuild(Joint& joint)
        {
            if (!joint.constraint)
                return;
            if (Scene* scene = m_Scenes.Get(joint.scene))
                scene->world->removeConstraint(joint.constraint.get());
            joint.constraint.reset();
        }

        // Builds the constraint from the description; an unbound joint whose actors are there again
        // simulates. A broken joint stays broken.
        void Build(Joint& joint)
        {
            Unbuild(joint);
            if (joint.state == kJointBroken)
                return;
            Scene* scene = m_Scenes.Get(joint.scene);
            const JointDesc& desc = joint.Desc();
            Actor* actors[2] = {m_Actors.Get(desc.actor[0].value), m_Actors.Get(desc.actor[1].value)};
            for (int i = 0; i < 2; ++i)
                if (scene == nullptr || (desc.actor[i] && actors[i] == nullptr))
                {
                    joint.state = kJointUnbound;
                    return;
                }
            joint.state = kJointSimulating;
            btRigidBody& bodyA = actors[0] ? *actors[0]->body : btTypedConstraint::getFixedBody();
            btRigidBody& bodyB = actors[1] ? *actors[1]->body : btTypedConstraint::getFixedBody();
            btTransform frameA = JointFrame(desc, 0);
            btTransform frameB = JointFrame(desc, 1);
            if (actors[0])
                frameA = actors[0]->massLocal.inverse() * frameA;
            if (actors[1])
                frameB = actors[1]->massLocal.inverse() * frameB;
            const float step = InternalStep(*scene, scene->desc.maxTimestep);
            if (joint.type == JointType::Distance)
            {
                auto c = std::make_unique<DistanceConstraint>(bodyA, bodyB, frameA.getOrigin(), frameB.getOrigin());
                const DistanceJointDesc& d = joint.distance;
                c->minDistance = d.minDistance;
                c->maxDistance = d.maxDistance;
                c->useMin = (d.flags & kDistanceMinEnabled) != 0;
                c->useMax = (d.flags & kDistanceMaxEnabled) != 0;
                c->soft = (d.flags & kDistanceSpringEnabled) && (d.spring.spring > 0.0F || d.spring.damper > 0.0F);
                joint.constraint = std::move(c);
            }
            else
            {
                auto c = std::make_unique<btGeneric6DofSpring2Constraint>(bodyA, bodyB, frameA, frameB, RO_XYZ);
                if (joint.type == JointType::Revolute)
                    ConfigureRevolute(*c, joint.revolute, step);
                else
                    ConfigureD6(*c, joint.d6, step);
                joint.constraint = std::move(c);
            }
            joint.constraint->setUserConstraintId(int(joint.handle));
            joint.constraint->enableFeedback(true);
            joint.constraint->setBreakingImpulseThreshold(SIMD_INFINITY);
            scene->world->addConstraint(joint.constraint.get(), true);
            for (Actor* actor : actors)
                if (actor && actor->dynamic)
                    actor->body->activate(true);
        }

        Joint* JointOf(JointHandle handle) const { return m_Joints.Get(handle.value); }

        JointHandle CreateJoint(SceneHandle sceneHandle, const JointDesc& desc) override
        {
            KitLock lock(m_Lock);
            Scene* scene = m_Scenes.Get(sceneHandle.value);
            if (scene == nullptr || !UsableJointActors(sceneHandle.value, desc))
                return JointHandle{};
            auto joint = std::make_unique<Joint>();
            joint->scene = sceneHandle.value;
            joint->type = desc.type;
            switch (desc.type)
            {
                case JointType::Revolute: joint->revolute = static_cast<const RevoluteJointDesc&>(desc); break;
                case JointType::Distance: joint->distance = static_cast<const DistanceJointDesc&>(desc); break;
                case JointType::D6: joint->d6 = static_cast<const D6JointDesc&>(desc); break;
                default: return JointHandle{};
            }
            Joint* raw = joint.get();
            const uint32_t handle = m_Joints.Add(std::move(joint));
            raw->handle = handle;
            scene->joints.push_back(handle);
            Build(*raw);
            return JointHandle{handle};
        }
        void ReleaseJoint(JointHandle handle) override
        {
            KitLock lock(m_Lock);
            Joint* joint = JointOf(handle);
            if (joint == nullptr)
                return;
            Unbuild(*joint);
            if (Scene* scene = m_Scenes.Get(joint->scene))
                scene->joints.erase(std::remove(scene->joints.begin(), scene->joints.end(), handle.value), scene->joints.end());
            m_Joints.Remove(handle.value);
        }
        int GetJointState(JointHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Joint* joint = JointOf(handle);
            return joint ? joint->state : kJointUnbound;
        }
        bool SaveJointToDesc(JointHandle handle, JointDesc& desc) const override
        {
            KitLock lock(m_Lock);
            const Joint* joint = JointOf(handle);
            if (joint == nullptr || joint->type != desc.type)
                return false;
            switch (joint->type)
            {
                case JointType::Revolute: static_cast<RevoluteJointDesc&>(desc) = joint->revolute; break;
                case JointType::Distance: static_cast<DistanceJointDesc&>(desc) = joint->distance; break;
                case JointType::D6: static_cast<D6JointDesc&>(desc) = joint->d6; break;
            }
            return true;
        }
        void LoadJointFromDesc(JointHandle handle, const JointDesc& desc) override
        {
            KitLock lock(m_Lock);
            Joint* joint = JointOf(handle);
            if (joint == nullptr || joint->type != desc.type || !UsableJointActors(joint->scene, desc))
                return;
            switch (joint->type)
            {
                case JointType::Revolute: joint->revolute = static_cast<const RevoluteJointDesc&>(desc); break;
                case JointType::Distance: joint->distance = static_cast<const DistanceJointDesc&>(desc); break;
                case JointType::D6: joint->d6 = static_cast<const D6JointDesc&>(desc); break;
            }
            Build(*joint);
        }
        void SetJointBreakable(JointHandle handle, float maxForce, float maxTorque) override
        {
            KitLock lock(m_Lock);
            if (Joint* joint = JointOf(handle))
            {
                joint->Desc().maxForce = maxForce;
                joint->Desc().maxTorque = maxTorque;
            }
        }
        uint32_t GetJointFlags(JointHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Joint* joint = JointOf(handle);
            if (joint == nullptr)
                return 0;
            return joint->type == JointType::Revolute ? joint->revolute.flags : joint->type == JointType::Distance ? joint->distance.flags : joint->d6.flags;
        }
        void SetJointFlags(JointHandle handle, uint32_t flags) override
        {
            KitLock lock(m_Lock);
            Joint* joint = JointOf(handle);
            if (joint == nullptr)
                return;
            (joint->type == JointType::Revolute ? joint->revolute.flags : joint->type == JointType::Distance ? joint->distance.flags : joint->d6.flags) = flags;
            Build(*joint);
        }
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
        void SetRevoluteLimits(JointHandle handle, const JointLimitPairDesc& limits) override
        {
            ChangeRevolute(handle, [&](RevoluteJointDesc& d) { d.limit = limits; });
        }
        void SetRevoluteMotor(JointHandle handle, const JointMotorDesc& motor) override
        {
            ChangeRevolute(handle, [&](RevoluteJointDesc& d) { d.motor = motor; });
        }
        void SetRevoluteSpring(JointHandle handle, const SpringDesc& spring) override
        {
            ChangeRevolute(handle, [&](RevoluteJointDesc& d) { d.spring = spring; });
        }
        float GetRevoluteAngle(JointHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Joint* joint = JointOf(handle);
            if (joint == nullptr || joint->type != JointType::Revolute || !joint->constraint)
                return 0.0F;
            auto* c = static_cast<btGeneric6DofSpring2Constraint*>(joint->constraint.get());
            c->calculateTransforms();
            return c->getAngle(0);
        }
        float GetRevoluteVelocity(JointHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Joint* joint = JointOf(handle);
            if (joint == nullptr || joint->type != JointType::Revolute || !joint->constraint)
                return 0.0F;
            auto* c = static_cast<btGeneric6DofSpring2Constraint*>(joint->constraint.get());
            c->calculateTransforms();
            const btVector3 axis = c->getCalculatedTransformA().getBasis().getColumn(0);
            return (c->getRigidBodyA().getAngularVelocity() - c->getRigidBodyB().getAngularVelocity()).dot(axis);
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
        void SetDrivePosition(JointHandle handle, const Vector3f& position) override
        {
            ChangeD6(handle, [&](D6JointDesc& d) { d.drivePosition = position; });
        }
        void SetDriveOrientation(JointHandle handle, const Quaternionf& orientation) override
        {
            ChangeD6(handle, [&](D6JointDesc& d) { d.driveOrientation = orientation; });
        }
        void SetDriveLinearVelocity(JointHandle handle, const Vector3f& velocity) override
        {
            ChangeD6(handle, [&](D6JointDesc& d) { d.driveLinearVelocity = velocity; });
        }
        void SetDriveAngularVelocity(JointHandle handle, const Vector3f& velocity) override
        {
            ChangeD6(handle, [&](D6JointDesc& d) { d.driveAngularVelocity = velocity; });
        }

        // Joints whose actor goes stop acting: unbound until a description names live actors again.
        void UnbindJointsOf(Scene& scene, uint32_t actor)
        {
            for (uint32_t j : scene.joints)
                if (Joint* joint = m_Joints.Get(j); joint && (joint->Desc().actor[0].value == actor || joint->Desc().actor[1].value == actor))
                {
                    Unbuild(*joint);
                    if (joint->state == kJointSimulating)
                        joint->state = kJointUnbound;
                }
        }
        // The actor's mass frame moved: its joints' frames follow.
        void RebuildJointsOf(const Actor& actor)
        {
            if (Scene* scene = m_Scenes.Get(actor.scene))
                for (uint32_t j : scene->joints)
                    if (Joint* joint = m_Joints.Get(j); joint && joint->constraint &&
                                                        (joint->Desc().actor[0].value == actor.handle || joint->Desc().actor[1].value == actor.handle))
                        Build(*joint);
        }

        // Before each internal step: the distance joints' springs pull (or push) their anchors back
        // within the bounds.
        void StepJointSprings(Scene& scene, float seconds)
        {
            for (uint32_t j : scene.joints)
            {
                Joint* joint = m_Joints.Get(j);
                if (joint == nullptr || joint->type != JointType::Distance || !joint->constraint || !joint->constraint->isEnabled())
                    continue;
                auto* c = static_cast<DistanceConstraint*>(joint->constraint.get());
                if (!c->soft)
                    continue;
                btVector3 pA, pB, n;
                float d, excess;
                c->Line(pA, pB, n, d);
                if (!c->Excess(d, excess))
                    continue;
                btRigidBody& a = c->getRigidBodyA();
                btRigidBody& b = c->getRigidBodyB();
                const btVector3 rA = pA - a.getCenterOfMassPosition();
                const btVector3 rB = pB - b.getCenterOfMassPosition();
                const float speed = n.dot(b.getVelocityInLocalPoint(rB) - a.getVelocityInLocalPoint(rA));
                const SpringDesc& spring = joint->distance.spring;
                const btVector3 impulse = n * ((spring.spring * excess + spring.damper * speed) * seconds);
                if (!a.isStaticOrKinematicObject())
                {
                    a.activate(true);
                    a.applyImpulse(impulse, rA);
                }
                if (!b.isStaticOrKinematicObject())
                {
                    b.activate(true);
                    b.applyImpulse(-impulse, rB);
                }
            }
        }

        // Gives each simulating joint its breaking impulse for the coming step.
        void PrepareJointBreaks(Scene& scene, float seconds)
        {
            const float step = InternalStep(scene, seconds);
            for (uint32_t j : scene.joints)
                if (Joint* joint = m_Joints.Get(j); joint && joint->constraint)
                    joint->constraint->setBreakingImpulseThreshold(BreakingImpulse(joint->Desc(), step));
        }

        // Joints Bullet disabled in the step are broken; the report hears each with the force of its
        // breaking row and may have it released.
        void ReportJointBreaks(Scene& scene, float seconds)
        {
            const float step = InternalStep(scene, seconds);
            std::vector<std::pair<uint32_t, float>> broken;
            for (uint32_t j : scene.joints)
            {
                Joint* joint = m_Joints.Get(j);
                if (joint == nullptr || !joint->constraint || joint->constraint->isEnabled() || joint->state != kJointSimulating)
                    continue;
                joint->state = kJointBroken;
                const float impulse = std::max(std::fabs(joint->constraint->getAppliedImpulse()), joint->constraint->getBreakingImpulseThreshold());
                broken.push_back({j, step > 0.0F ? impulse / step : 0.0F});
                Unbuild(*joint);
            }
            for (const auto& [handle, force] : broken)
            {
                Joint* joint = m_Joints.Get(handle);
                if (joint && scene.report && scene.report->OnJointBreak(JointHandle{handle}, force, joint->Desc().userData))
                    ReleaseJoint(JointHandle{handle});
            }
        }

        // Shapes.
        bool IsValidShapeDesc(const ShapeDesc& desc) const override { KitLock lock(m_Lock); return IsUsableShape(desc); }
        // Valid geometry, and for mesh shapes a live mesh.
        bool IsUsableShape(const ShapeDesc& desc) const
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
        ShapeHandle CreateShape(ActorHandle actorHandle, const ShapeDesc& desc) override
        {
            KitLock lock(m_Lock);
            Actor* actor = m_Actors.Get(actorHandle.value);
            if (actor == nullptr || !IsUsableShape(desc))
                return ShapeHandle{};
            auto shape = std::make_unique<Shape>();
            shape->actor = actorHandle.value;
            Shape* raw = shape.get();
            const uint32_t handle = m_Shapes.Add(std::move(shape));
            raw->handle = handle;
            actor->shapes.push_back(handle);
            BuildShape(*raw, *actor, desc);
            ShapesChanged(*actor);
            return ShapeHandle{handle};
        }
        void SetShapeDesc(ShapeHandle handle, const ShapeDesc& desc) override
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
                shape->shape = std::make_unique<btSphereShape>(desc.radius);
                shape->shape->setUserIndex(int(shape->handle));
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
        void BuildShape(Shape& record, Actor& actor, const ShapeDesc& desc)
        {
            record.desc = desc;
            record.triangleMesh.reset();
            record.convexMesh.reset();
            record.shape.reset();
            record.terrain.reset();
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
                    record.terrain->setUserIndex(int(record.handle));
                    // Bullet centres the field on its box: move it back so that sample (0, 0) is at the origin.
                    const btVector3 offset(0.5F * float(field.rows - 1) * desc.rowScale, 0.5F * (std::min(low, high) + std::max(low, high)),
                                           0.5F * float(field.columns - 1) * desc.columnScale);
                    auto holder = std::make_unique<btCompoundShape>(false, 1);
                    holder->addChildShape(btTransform(btQuaternion::getIdentity(), offset), record.terrain.get());
                    record.shape = std::move(holder);
                    break;
                }
                case ShapeType::Box: record.shape = std::make_unique<btBoxShape>(ToBt(desc.halfExtents)); break;
                case ShapeType::Sphere:
                case ShapeType::Wheel: record.shape = std::make_unique<btSphereShape>(desc.radius); break;
                case ShapeType::TriangleMesh:
                    record.triangleMesh = m_TriangleMeshes.Get(desc.triangleMesh.value)->data;
                    record.shape = std::make_unique<btScaledBvhTriangleMeshShape>(record.triangleMesh->bvh.get(), btVector3(1, 1, 1));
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
            record.shape->setUserIndex(int(record.handle));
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
            }
            else
            {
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
        // Bullet's swept-sphere test stands for the shapes' continuous detection: the largest radius asked.
        void ApplyContinuousDetection(Actor& actor)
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

        // Bullet sweeps only convex bodies, and every body here is a compound: the step's motion of each
        // continuous body is swept with its sphere afterwards, and a body that passed through something
        // is put back where the sphere first touched it, without the velocity into that surface.
        void SweepContinuousBodies(Scene& scene, const std::vector<std::pair<uint32_t, btVector3>>& starts)
        {
            for (const auto& [handle, start] : starts)
            {
                Actor* actor = m_Actors.Get(handle);
                if (actor == nullptr || !actor->dynamic || actor->compound->getNumChildShapes() == 0)
                    continue;
                btTransform pose = actor->body->getWorldTransform();
                const btVector3 motion = pose.getOrigin() - start;
                if (!(motion.length() > actor->ccdRadius))
                    continue;
                btSphereShape sphere(actor->ccdRadius);
                SweepCollector collector;
                collector.kit = this;
                collector.ignoreActor = handle;
                collector.hits.clear();
                btTransform from(btQuaternion::getIdentity(), start);
                btTransform to(btQuaternion::getIdentity(), pose.getOrigin());
                scene.world->convexSweepTest(&sphere, from, to, collector, 0.0F);
                const SweepHit* first = nullptr;
                for (const SweepHit& hit : collector.hits)
                {
                    const Shape* shape = m_Shapes.Get(hit.shape.value);
                    if (shape && !shape->ghost && (!first || hit.fraction < first->fraction) &&
                        ShapesCollide(actor->compound->getChildShape(0), shape->shape.get()))
                        first = &hit;
                }
                if (first == nullptr || !(first->fraction < 1.0F))
                    continue;
                pose.setOrigin(start + motion * first->fraction);
                actor->body->setWorldTransform(pose);
                actor->body->setInterpolationWorldTransform(pose);
                const btVector3 normal = ToBt(first->normal);
                const btVector3 velocity = actor->body->getLinearVelocity();
                const float into = velocity.dot(normal);
                if (into < 0.0F)
                    actor->body->setLinearVelocity(velocity - normal * into);
                scene.world->updateSingleAabb(actor->body.get());
            }
        }
        void ReleaseShape(ShapeHandle shape) override { KitLock lock(m_Lock); ReleaseShapeRecord(shape.value, true); }

        void RemoveWheel(Shape& shape, Actor& actor)
        {
            if (!shape.wheel)
                return;
            if (Scene* scene = m_Scenes.Get(actor.scene))
                scene->wheels.erase(std::remove(scene->wheels.begin(), scene->wheels.end(), shape.wheel.get()), scene->wheels.end());
            shape.wheel.reset();
        }

        float ShapeVolume(const Shape& shape) const
        {
            return shape.desc.type == ShapeType::ConvexMesh && shape.convexMesh ? shape.convexMesh->volume : Volume(shape.desc);
        }

        void ReleaseShapeRecord(uint32_t handle, bool refresh)
        {
            Shape* shape = m_Shapes.Get(handle);
            if (shape == nullptr)
                return;
            ++m_ShapeChanges;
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
                if (scene)
                    for (auto it = scene->ignoredShapes.begin(); it != scene->ignoredShapes.end();)
                        it = it->first == handle || it->second == handle ? scene->ignoredShapes.erase(it) : std::next(it);
                m_Shapes.Remove(handle);
                ApplyContinuousDetection(*actor);
                ShapesChanged(*actor);
                return;
            }
            m_Shapes.Remove(handle);
        }

        std::vector<ShapeHandle> GetShapes(ActorHandle handle) const override
        {
            KitLock lock(m_Lock);
            std::vector<ShapeHandle> shapes;
            if (const Actor* actor = m_Actors.Get(handle.value))
                for (uint32_t s : actor->shapes)
                    shapes.push_back(ShapeHandle{s});
            return shapes;
        }
        ActorHandle GetShapeActor(ShapeHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Shape* shape = m_Shapes.Get(handle.value);
            return shape ? ActorHandle{shape->actor} : ActorHandle{};
        }
        bool GetShapeDesc(ShapeHandle handle, ShapeDesc& desc) const override
        {
            KitLock lock(m_Lock);
            const Shape* shape = m_Shapes.Get(handle.value);
            if (shape == nullptr)
                return false;
            desc = shape->desc;
            return true;
        }
        void* GetShapeUserData(ShapeHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Shape* shape = m_Shapes.Get(handle.value);
            return shape ? shape->desc.userData : nullptr;
        }
        btTransform ShapeWorldPose(const Shape& shape) const
        {
            const Actor* actor = m_Actors.Get(shape.actor);
            return actor ? ActorPose(*actor) * LocalPose(shape.desc) : LocalPose(shape.desc);
        }
        Bounds GetShapeWorldBounds(ShapeHandle handle) const override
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

        bool RaycastShape(ShapeHandle handle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                          RayHit& hit) const override
        {
            KitLock lock(m_Lock);
            const Shape* shape = m_Shapes.Get(handle.value);
            btVector3 dir = ToBt(direction);
            if (shape == nullptr || shape->desc.type == ShapeType::Wheel || !(dir.length2() > 0.0F) || !(maxDistance > 0.0F) ||
                !std::isfinite(dir.length2()))
                return false;
            dir.normalize();
            const btTransform pose = ShapeWorldPose(*shape);
            btVector3 boxMin, boxMax;
            shape->shape->getAabb(pose, boxMin, boxMax);
            // Started well outside the shape: the convex cast misses from within the collision margin.
            const btVector3 slack(1.0F, 1.0F, 1.0F);
            const btVector3 from = ToBt(origin);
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
        static void TriangleHitCoordinates(const Shape& shape, const btTransform& pose, uint32_t triangle, const btVector3& point, RayHit& hit)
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

        // Queries.
        // The union of an actor's shapes' world bounds, empty (min above max) without shapes.
        void ActorBounds(const Actor& actor, btVector3& min, btVector3& max) const
        {
            min = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
            max = -min;
            for (uint32_t s : actor.shapes)
            {
                Bounds bounds = GetShapeWorldBounds(ShapeHandle{s});
                min.setMin(ToBt(bounds.min));
                max.setMax(ToBt(bounds.max));
            }
        }

        // After an actor moved or its shapes changed: its own bounds again, and the scene's take them in,
        // unless its old ones reached their edge (the union might shrink): the next query gathers them again.
        void ActorBoundsChanged(Actor& actor)
        {
            const btVector3 oldMin = actor.boundsMin, oldMax = actor.boundsMax;
            ActorBounds(actor, actor.boundsMin, actor.boundsMax);
            const Scene* scene = m_Scenes.Get(actor.scene);
            if (scene == nullptr || scene->boundsStale)
                return;
            for (int i = 0; i < 3; ++i)
                if (!(oldMin[i] > scene->boundsMin[i]) || !(oldMax[i] < scene->boundsMax[i]))
                {
                    scene->boundsStale = true;
                    return;
                }
            scene->boundsMin.setMin(actor.boundsMin);
            scene->boundsMax.setMax(actor.boundsMax);
        }

        void ShapesChanged(Actor& actor)
        {
            if (const Scene* scene = m_Scenes.Get(actor.scene))
                scene->triggersStale = true;
            ActorBoundsChanged(actor);
        }

        // The scene's bounds, a metre larger on every side; gathered again from the actors' own.
        btVector3 SceneBoundsMin(const Scene& scene, btVector3& max) const
        {
            if (scene.boundsStale)
            {
                scene.boundsMin = btVector3(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
                scene.boundsMax = -scene.boundsMin;
                for (uint32_t a : scene.actors)
                {
                    const Actor* actor = m_Actors.Get(a);
                    scene.boundsMin.setMin(actor->boundsMin);
                    scene.boundsMax.setMax(actor->boundsMax);
                }
                scene.boundsStale = false;
            }
            max = scene.boundsMax + btVector3(1, 1, 1);
            return scene.boundsMin - btVector3(1, 1, 1);
        }

        const std::vector<uint32_t>& SceneTriggers(const Scene& scene) const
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

        bool ShapeInMask(uint32_t shape, uint32_t groupMask) const
        {
            const Shape* record = m_Shapes.Get(shape);
            return record && (groupMask >> (record->desc.group & 31) & 1) &&
                   !(record->desc.flags & kShapeDisableCollision);
        }

        std::vector<RayHit> Raycast(SceneHandle handle, const Vector3f& origin, const Vector3f& direction, float maxDistance,
                                        uint32_t groupMask, bool closestOnly, bool hitTriggers) const override
        {
            KitLock lock(m_Lock);
            std::vector<RayHit> hits;
            const Scene* scene = m_Scenes.Get(handle.value);
            btVector3 dir = ToBt(direction);
            if (scene == nullptr || dir.length2() <= 0.0F || !(maxDistance > 0.0F))
                return hits;
            dir.normalize();
            const btVector3 from = ToBt(origin);
            btVector3 boxMax;
            const btVector3 boxMin = SceneBoundsMin(*scene, boxMax);
            float t0, t1;
            if (!ClipToBox(from, dir, std::min(maxDistance, 3.4028235e38F), boxMin, boxMax, t0, t1))
                return hits;
            const btVector3 start = from + dir * t0;
            const btVector3 end = from + dir * t1;
            struct Collector : btCollisionWorld::RayResultCallback
            {
                const BulletPhysicsKit* kit;
                uint32_t mask;
                std::vector<std::pair<float, RayHit>> hits;
                btVector3 start, end;
                bool needsCollision(btBroadphaseProxy* proxy) const override
                {
                    return static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex2() == kKindBody;
                }
                btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
                {
                    const btCollisionObject* object = result.m_collisionObject;
                    const Actor* actor = kit->OwnerActor(object);
                    if (actor && (actor->actorFlags & kActorDisableCollision))
                        return m_closestHitFraction;
                    const uint32_t shape = kit->ResolveHitShape(object, result.m_localShapeInfo, start.lerp(end, result.m_hitFraction));
                    if (!kit->ShapeInMask(shape, mask) || (kit->m_Shapes.Get(shape)->desc.flags & kShapeDisableRaycast))
                        return m_closestHitFraction;
                    btVector3 normal = normalInWorldSpace ? result.m_hitNormalLocal
                                                          : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
                    RayHit hit;
                    hit.shape = ShapeHandle{shape};
                    hit.point = FromBt(start.lerp(end, result.m_hitFraction));
                    hit.normal = FromBt(normal.normalized());
                    hits.push_back({result.m_hitFraction, hit});
                    m_collisionObject = object;
                    return m_closestHitFraction;
                }
            } collector;
            collector.kit = this;
            collector.mask = groupMask;
            collector.start = start;
            collector.end = end;
            scene->world->rayTest(start, end, collector);
            if (hitTriggers)
                for (uint32_t s : SceneTriggers(*scene))
                {
                    const Shape* shape = m_Shapes.Get(s);
                    if ((m_Actors.Get(shape->actor)->actorFlags & kActorDisableCollision) || (shape->desc.flags & kShapeDisableRaycast))
                        continue;
                    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), start),
                                                    btTransform(btQuaternion::getIdentity(), end), shape->ghost.get(),
                                                    shape->shape.get(), shape->ghost->getWorldTransform(), collector);
                }
            // The world's ray test finds the shapes, but stops within their collision margins and bends
            // the normals of round shapes: each hit is taken again from the shape's own exact test.
            for (auto& [fraction, hit] : collector.hits)
            {
                hit.distance = t0 + fraction * (t1 - t0);
                RayHit exact;
                if (RaycastShape(hit.shape, origin, direction, maxDistance, exact))
                    hit = exact;
            }
            std::sort(collector.hits.begin(), collector.hits.end(),
                      [](const auto& x, const auto& y) { return x.second.distance < y.second.distance; });
            // The world reports a triangle mesh once for every triangle the ray crosses; each shape is
            // one hit, its nearest.
            for (auto& [fraction, hit] : collector.hits)
            {
                if (std::any_of(hits.begin(), hits.end(), [&](const RayHit& listed) { return listed.shape == hit.shape; }))
                    continue;
                hits.push_back(hit);
                if (closestOnly)
                    break;
            }
            return hits;
        }

        // A capsule between two points: the shape along its y axis and the pose that lays it there.
        static btCapsuleShape MakeCapsule(const Vector3f& start, const Vector3f& end, float radius, btTransform& pose)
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

        std::vector<ShapeHandle> OverlapCapsule(SceneHandle handle, const Vector3f& start, const Vector3f& end, float radius,
                                                uint32_t groupMask, bool hitTriggers) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            if (scene == nullptr || !(radius >= 0.0F))
                return {};
            btTransform pose;
            btCapsuleShape capsule = MakeCapsule(start, end, radius, pose);
            return OverlapConvex(*scene, capsule, pose, groupMask, hitTriggers);
        }

        std::vector<SweepHit> SweepCapsule(SceneHandle handle, const Vector3f& start, const Vector3f& end, float radius,
                                           const Vector3f& motion, uint32_t groupMask, int maxHits) const override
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

        std::vector<ShapeHandle> OverlapSphere(SceneHandle handle, const Vector3f& center, float radius, uint32_t groupMask,
                                               bool hitTriggers) const override
        {
            KitLock lock(m_Lock);
            const Scene* scene = m_Scenes.Get(handle.value);
            if (scene == nullptr || !(radius >= 0.0F))
                return {};
            btSphereShape sphere(std::max(radius, 1e-6F));
            return OverlapConvex(*scene, sphere, btTransform(btQuaternion::getIdentity(), ToBt(center)), groupMask, hitTriggers);
        }

        std::vector<ShapeHandle> OverlapConvex(const Scene& sceneRef, btCollisionShape& probeShape, const btTransform& pose,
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

        std::vector<ShapeHandle> OverlapBounds(SceneHandle handle, const Bounds& bounds, uint32_t groupMask, bool staticOnly) const override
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

        // Sweeps one convex shape from `pose` along `motion`, clipped to the scene; fractions of `motion`.
        void Sweep(const Scene& scene, const btConvexShape& shape, const btTransform& pose, const btVector3& motion, float radius,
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
            const float startAt = t0;
            btTransform from = pose;
            from.setOrigin(pose.getOrigin() + dir * startAt);
            btTransform to = pose;
            to.setOrigin(pose.getOrigin() + dir * t1);
            collector.hits.clear();
            scene.world->convexSweepTest(&shape, from, to, collector, 0.0F);
            for (SweepHit hit : collector.hits)
            {
                hit.fraction = (startAt + hit.fraction * (t1 - startAt)) / length;
                out.push_back(hit);
            }
        }

        std::vector<SweepHit> SweepSphere(SceneHandle handle, const Vector3f& center, float radius, const Vector3f& motion,
                                          uint32_t groupMask, bool closestOnly) const override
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

        std::vector<SweepHit> LinearSweep(ActorHandle handle, const Vector3f& motion, int maxHits) const override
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

        static void SortHits(std::vector<SweepHit>& hits, int maxHits)
        {
            std::stable_sort(hits.begin(), hits.end(), [](const SweepHit& x, const SweepHit& y) { return x.fraction < y.fraction; });
            if (int(hits.size()) > maxHits)
                hits.resize(size_t(maxHits));
        }

        // The shape a query hit. A triangle mesh reports its own part and triangle in the shape info
        // (part >= 0) instead of the compound's child: the child is then the mesh shape whose triangle
        // lies nearest the hit point.
        uint32_t ResolveHitShape(const btCollisionObject* object, const btCollisionWorld::LocalShapeInfo* info, const btVector3& point) const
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

        // Cooked meshes.
        TriangleMeshHandle CreateTriangleMesh(Stream& stream) override
        {
            KitLock lock(m_Lock);
            auto data = std::make_shared<TriangleMeshData>();
            if (!ReadCookedMesh(stream, kCookedTriangleMeshTag, data->cooked))
                return TriangleMeshHandle{};
            data->indices.assign(data->cooked.triangles.begin(), data->cooked.triangles.end());
            data->arrays = std::make_unique<btTriangleIndexVertexArray>(int(data->indices.size() / 3), data->indices.data(), int(3 * sizeof(int)),
                                                                        int(data->cooked.vertices.size() / 3), data->cooked.vertices.data(),
                                                                        int(3 * sizeof(float)));
            data->bvh = std::make_unique<btBvhTriangleMeshShape>(data->arrays.get(), true, true);
            auto holder = std::make_unique<MeshHolder<TriangleMeshData>>();
            holder->data = std::move(data);
            return TriangleMeshHandle{m_TriangleMeshes.Add(std::move(holder))};
        }
        ConvexMeshHandle CreateConvexMesh(Stream& stream) override
        {
            KitLock lock(m_Lock);
            auto data = std::make_shared<ConvexMeshData>();
            if (!ReadCookedMesh(stream, kCookedConvexMeshTag, data->cooked))
                return ConvexMeshHandle{};
            data->volume = std::fabs(EnclosedVolume(data->cooked));
            auto holder = std::make_unique<MeshHolder<ConvexMeshData>>();
            holder->data = std::move(data);
            return ConvexMeshHandle{m_ConvexMeshes.Add(std::move(holder))};
        }
        // Height fields.
        static bool FillHeightField(HeightFieldData& data, const HeightFieldDesc& desc)
        {
            if (desc.samples == nullptr || desc.rows < 2 || desc.columns < 2)
                return false;
            data.rows = desc.rows;
            data.columns = desc.columns;
            const size_t count = size_t(desc.rows) * size_t(desc.columns);
            data.samples.assign(desc.samples, desc.samples + count);
            data.heights.assign(count, 0);
            for (int x = 0; x < desc.rows; ++x)
                for (int z = 0; z < desc.columns; ++z)
                    data.heights[size_t(z) * size_t(desc.rows) + size_t(x)] =
                        int16_t(uint16_t(data.samples[size_t(x) * size_t(desc.columns) + size_t(z)] & 0xFFFFU));
            return true;
        }
        HeightFieldHandle CreateHeightField(const HeightFieldDesc& desc) override
        {
            KitLock lock(m_Lock);
            auto data = std::make_shared<HeightFieldData>();
            if (!FillHeightField(*data, desc))
                return HeightFieldHandle{};
            auto holder = std::make_unique<MeshHolder<HeightFieldData>>();
            holder->data = std::move(data);
            return HeightFieldHandle{m_HeightFields.Add(std::move(holder))};
        }
        bool LoadHeightFieldFromDesc(HeightFieldHandle handle, const HeightFieldDesc& desc) override
        {
            KitLock lock(m_Lock);
            MeshHolder<HeightFieldData>* holder = m_HeightFields.Get(handle.value);
            if (holder == nullptr)
                return false;
            auto data = std::make_shared<HeightFieldData>();
            if (!FillHeightField(*data, desc))
                return false;
            holder->data = std::move(data);
            // Shapes on the field are rebuilt on the new samples.
            std::vector<uint32_t> users;
            m_Shapes.ForEach([&](uint32_t shapeHandle, Shape& shape) {
                if (shape.desc.type == ShapeType::HeightField && shape.desc.heightField.value == handle.value)
                    users.push_back(shapeHandle);
            });
            for (uint32_t user : users)
            {
                Shape* shape = m_Shapes.Get(user);
                Actor* actor = shape ? m_Actors.Get(shape->actor) : nullptr;
                if (actor == nullptr)
                    continue;
                actor->compound->removeChildShape(shape->shape.get());
                ApplyBodyShape(*actor);
                const ShapeDesc desc2 = shape->desc;
                BuildShape(*shape, *actor, desc2);
            }
            return true;
        }
        bool UpdateHeightFieldBlock(HeightFieldHandle handle, int x, int z, int countX, int countZ, int stride, const uint32_t* samples) override
        {
            KitLock lock(m_Lock);
            MeshHolder<HeightFieldData>* holder = m_HeightFields.Get(handle.value);
            if (holder == nullptr || samples == nullptr || x < 0 || z < 0 || countX < 0 || countZ < 0 || stride < countZ * 4)
                return false;
            HeightFieldData& data = *holder->data;
            if (int64_t(x) + countX > data.rows || int64_t(z) + countZ > data.columns)
                return false;
            const uint8_t* rows = reinterpret_cast<const uint8_t*>(samples);
            for (int i = 0; i < countX; ++i)
                for (int j = 0; j < countZ; ++j)
                {
                    uint32_t sample;
                    std::memcpy(&sample, rows + size_t(i) * size_t(stride) + size_t(j) * 4, 4);
                    const size_t sx = size_t(x + i);
                    const size_t sz = size_t(z + j);
                    data.samples[sx * size_t(data.columns) + sz] = sample;
                    data.heights[sz * size_t(data.rows) + sx] = int16_t(uint16_t(sample & 0xFFFFU));
                }
            return true;
        }
        void ReleaseHeightField(HeightFieldHandle handle) override { KitLock lock(m_Lock); m_HeightFields.Remove(handle.value); }
        int GetHeightFieldCount() const override { KitLock lock(m_Lock); return m_HeightFields.Count(); }

        void ReleaseTriangleMesh(TriangleMeshHandle mesh) override { KitLock lock(m_Lock); m_TriangleMeshes.Remove(mesh.value); }
        void ReleaseConvexMesh(ConvexMeshHandle mesh) override { KitLock lock(m_Lock); m_ConvexMeshes.Remove(mesh.value); }
        int GetTriangleMeshCount() const override { KitLock lock(m_Lock); return m_TriangleMeshes.Count(); }
        int GetConvexMeshCount() const override { KitLock lock(m_Lock); return m_ConvexMeshes.Count(); }
        float GetConvexMeshVolume(ConvexMeshHandle mesh) const override
        {
            KitLock lock(m_Lock);
            const MeshHolder<ConvexMeshData>* holder = m_ConvexMeshes.Get(mesh.value);
            return holder ? holder->data->volume : 0.0F;
        }

        // Cloth.
        ClothMeshHandle CreateClothMesh(Stream& stream) override
        {
            KitLock lock(m_Lock);
            auto data = std::make_shared<ClothMeshData>();
            if (!ReadCookedMesh(stream, kCookedClothMeshTag, data->cooked))
                return ClothMeshHandle{};
            auto holder = std::make_unique<MeshHolder<ClothMeshData>>();
            holder->data = std::move(data);
            return ClothMeshHandle{m_ClothMeshes.Add(std::move(holder))};
        }
        void ReleaseClothMesh(ClothMeshHandle mesh) override { KitLock lock(m_Lock); m_ClothMeshes.Remove(mesh.value); }
        int GetClothMeshCount() const override { KitLock lock(m_Lock); return m_ClothMeshes.Count(); }

        ClothHandle CreateCloth(SceneHandle sceneHandle, const ClothDesc& desc) override
        {
            KitLock lock(m_Lock);
            Scene* scene = m_Scenes.Get(sceneHandle.value);
            const MeshHolder<ClothMeshData>* mesh = m_ClothMeshes.Get(desc.mesh.value);
            if (scene == nullptr || mesh == nullptr || !scene->desc.softBodies)
                return ClothHandle{};
            auto cloth = std::make_unique<Cloth>();
            cloth->body = ClothBody::Create(static_cast<btSoftRigidDynamicsWorld&>(*scene->world), mesh->data->cooked, desc, scene->desc.gravity);
            if (!cloth->body)
                return ClothHandle{};
            cloth->scene = sceneHandle.value;
            cloth->mesh = desc.mesh.value;
            cloth->meshData = mesh->data;
            cloth->shapeChangesSeen = m_ShapeChanges;
            const uint32_t handle = m_Cloths.Add(std::move(cloth));
            scene->cloths.push_back(handle);
            return ClothHandle{handle};
        }
        void ReleaseCloth(ClothHandle handle) override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            if (cloth == nullptr)
                return;
            if (Scene* scene = m_Scenes.Get(cloth->scene))
                scene->cloths.erase(std::remove(scene->cloths.begin(), scene->cloths.end(), handle.value), scene->cloths.end());
            m_Cloths.Remove(handle.value);
        }
        std::vector<ClothHandle> GetCloths(SceneHandle handle) const override
        {
            KitLock lock(m_Lock);
            std::vector<ClothHandle> cloths;
            if (const Scene* scene = m_Scenes.Get(handle.value))
                for (uint32_t c : scene->cloths)
                    cloths.push_back(ClothHandle{c});
            return cloths;
        }
        int GetClothParticleCount(SceneHandle handle) const override
        {
            KitLock lock(m_Lock);
            int particles = 0;
            if (const Scene* scene = m_Scenes.Get(handle.value))
                for (uint32_t c : scene->cloths)
                    if (const Cloth* cloth = m_Cloths.Get(c))
                        particles += cloth->body->GetParticleCount();
            return particles;
        }
        ClothMeshHandle GetClothMesh(ClothHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            return cloth ? ClothMeshHandle{cloth->mesh} : ClothMeshHandle{};
        }
        void* GetClothUserData(ClothHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            return cloth ? cloth->body->GetDesc().userData : nullptr;
        }
        bool SaveClothToDesc(ClothHandle handle, ClothDesc& desc) const override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            if (cloth == nullptr)
                return false;
            desc = cloth->body->GetDesc();
            return true;
        }
        // A call on a live cloth's body, nothing for a stale handle.
        template<class F>
        void WithCloth(ClothHandle handle, F&& call)
        {
            KitLock lock(m_Lock);
            if (Cloth* cloth = m_Cloths.Get(handle.value))
                call(*cloth->body);
        }
        uint32_t GetClothFlags(ClothHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            return cloth ? cloth->body->GetDesc().flags : 0;
        }
        void SetClothFlags(ClothHandle h, uint32_t flags) override { WithCloth(h, [&](ClothBody& c) { c.SetFlags(flags); }); }
        void SetClothBendingStiffness(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetBendingStiffness(v); }); }
        void SetClothStretchingStiffness(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetStretchingStiffness(v); }); }
        void SetClothDampingCoefficient(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetDamping(v); }); }
        void SetClothThickness(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetThickness(v); }); }
        void SetClothSelfCollisionThickness(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetSelfCollisionThickness(v); }); }
        void SetClothFriction(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetFriction(v); }); }
        void SetClothPressure(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetPressure(v); }); }
        float GetClothDensity(ClothHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            return cloth ? cloth->body->GetDesc().density : 0.0F;
        }
        void SetClothTearFactor(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetTearFactor(v); }); }
        void SetClothAttachmentTearFactor(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetAttachmentTearFactor(v); }); }
        void SetClothCollisionResponseCoefficient(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetCollisionResponse(v); }); }
        void SetClothAttachmentResponseCoefficient(ClothHandle h, float v) override { WithCloth(h, [&](ClothBody& c) { c.SetAttachmentResponse(v); }); }
        void SetClothExternalAcceleration(ClothHandle h, const Vector3f& v) override { WithCloth(h, [&](ClothBody& c) { c.SetExternalAcceleration(v); }); }
        Vector3f GetClothExternalAcceleration(ClothHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            return cloth ? cloth->body->GetExternalAcceleration() : Vector3f(0.0F, 0.0F, 0.0F);
        }
        bool IsClothSleeping(ClothHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            return cloth != nullptr && cloth->body->IsSleeping();
        }
        void PutClothToSleep(ClothHandle h) override { WithCloth(h, [&](ClothBody& c) { c.PutToSleep(); }); }
        void WakeUpCloth(ClothHandle h, float) override { WithCloth(h, [&](ClothBody& c) { c.WakeUp(); }); }
        void AddClothDirectedForceAtPos(ClothHandle h, const Vector3f& position, const Vector3f& force, float radius, int mode) override
        {
            WithCloth(h, [&](ClothBody& c) { c.AddDirectedForce(position, force, radius, mode); });
        }
        void AttachClothToShape(ClothHandle h, ShapeHandle shapeHandle, uint32_t flags) override
        {
            KitLock lock(m_Lock);
            Cloth* cloth = m_Cloths.Get(h.value);
            const Shape* shape = m_Shapes.Get(shapeHandle.value);
            Actor* actor = shape ? m_Actors.Get(shape->actor) : nullptr;
            if (cloth == nullptr || actor == nullptr || actor->scene != cloth->scene || shape->ghost || !shape->shape ||
                shape->desc.type == ShapeType::Wheel)
                return;
            cloth->body->Attach(shapeHandle.value, *shape->shape, ShapeWorldPose(*shape), *actor->body, flags);
        }
        void DetachClothFromShape(ClothHandle h, ShapeHandle shape) override { WithCloth(h, [&](ClothBody& c) { c.Detach(shape.value); }); }
        int GetClothAttachmentCount(ClothHandle handle) const override
        {
            KitLock lock(m_Lock);
            const Cloth* cloth = m_Cloths.Get(handle.value);
            return cloth ? cloth->body->GetAttachmentCount() : 0;
        }
        void SetClothConstrainCoefficients(ClothHandle h, const ClothConstrainCoefficients* coefficients, uint32_t stride) override
        {
            WithCloth(h, [&](ClothBody& c) { c.SetCoefficients(coefficients, stride); });
        }
        void SetClothPositions(ClothHandle h, const void* p, uint32_t stride) override { WithCloth(h, [&](ClothBody& c) { c.SetPositions(p, stride); }); }
        void SetClothConstrainPositions(ClothHandle h, const void* p, uint32_t stride) override
        {
            WithCloth(h, [&](ClothBody& c) { c.SetConstrainPositions(p, stride); });
        }
        void SetClothConstrainNormals(ClothHandle h, const void* n, uint32_t stride) override
        {
            WithCloth(h, [&](ClothBody& c) { c.SetConstrainNormals(n, stride); });
        }

        // Wheels.
        bool GetWheelContact(ShapeHandle wheel, WheelContact& contact) const override
        {
            KitLock lock(m_Lock);
            const Shape* shape = m_Shapes.Get(wheel.value);
            if (shape == nullptr || !shape->wheel || !shape->wheel->GetContact().otherShape)
            {
                contact = WheelContact();
                return false;
            }
            contact = shape->wheel->GetContact();
            return true;
        }
        float GetWheelAxleSpeed(ShapeHandle wheel) const override
        {
            KitLock lock(m_Lock);
            const Shape* shape = m_Shapes.Get(wheel.value);
            return shape && shape->wheel ? shape->wheel->GetAxleSpeed() : 0.0F;
        }
        btTransform WheelPose(uint32_t wheel) const override
        {
            const Shape* shape = m_Shapes.Get(wheel);
            return shape ? ShapeWorldPose(*shape) : btTransform::getIdentity();
        }
        bool CastWheelRay(uint32_t wheel, const btVector3& from, const btVector3& to, GroundHit& out) const override
        {
            const Shape* shape = m_Shapes.Get(wheel);
            const Actor* actor = shape ? m_Actors.Get(shape->actor) : nullptr;
            const Scene* scene = actor ? m_Scenes.Get(actor->scene) : nullptr;
            if (scene == nullptr)
                return false;
            struct Collector : btCollisionWorld::RayResultCallback
            {
                const BulletPhysicsKit* kit;
                const Shape* wheel;
                const Actor* actor;
                const Scene* scene;
                btVector3 from, to;
                GroundHit hit;
                bool found = false;
                bool needsCollision(btBroadphaseProxy* proxy) const override
                {
                    const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                    return object->getUserIndex2() == kKindBody && kit->ObjectsCollide(actor->body.get(), object);
                }
                btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
                {
                    const btCollisionObject* object = result.m_collisionObject;
                    const btVector3 point = from.lerp(to, result.m_hitFraction);
                    const uint32_t s = kit->ResolveHitShape(object, result.m_localShapeInfo, point);
                    const Shape* other = kit->m_Shapes.Get(s);
                    if (other == nullptr || !kit->ShapesCollide(wheel->shape.get(), other->shape.get()) || result.m_hitFraction > m_closestHitFraction)
                        return m_closestHitFraction;
                    m_closestHitFraction = result.m_hitFraction;
                    m_collisionObject = object;
                    found = true;
                    hit.shape = s;
                    hit.body = const_cast<btRigidBody*>(btRigidBody::upcast(object));
                    if (hit.body != nullptr && hit.body->isStaticOrKinematicObject())
                        hit.body = nullptr;
                    hit.point = point;
                    hit.normal = normalInWorldSpace ? result.m_hitNormalLocal : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
                    hit.distance = (point - from).length();
                    return m_closestHitFraction;
                }
            } collector;
            collector.kit = this;
            collector.wheel = shape;
            collector.actor = actor;
            collector.scene = scene;
            collector.from = from;
            collector.to = to;
            scene->world->rayTest(from, to, collector);
            if (!collector.found)
                return false;
            out = collector.hit;
            return true;
        }

    private:
        static btTransform LocalPose(const ShapeDesc& desc)
        {
            return btTransform(ToBt(desc.localRotation).normalized(), ToBt(desc.localPosition));
        }

        Actor* Dynamic(ActorHandle handle) const
        {
            Actor* actor = m_Actors.Get(handle.value);
            return actor && actor->dynamic ? actor : nullptr;
        }

        void PlaceTriggers(Actor& actor)
        {
            for (uint32_t s : actor.shapes)
                if (Shape* shape = m_Shapes.Get(s); shape && shape->ghost)
                    shape->ghost->setWorldTransform(ActorPose(actor) * LocalPose(shape->desc));
        }

        void SetMassLocal(Actor& actor, const btTransform& massLocal)
        {
            const btTransform pose = ActorPose(actor);
            actor.massLocal = massLocal;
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
        // sits at the centre of mass. True when the body's shape changed: its pairs then need refreshing.
        static bool ApplyBodyShape(Actor& actor)
        {
            btCollisionShape* shape = actor.compound.get();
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
                    shape = only;
            }
            if (actor.body->getCollisionShape() == shape)
                return false;
            actor.body->setCollisionShape(shape);
            return true;
        }

        static void ApplyMass(Actor& actor)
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

        void ApplyBodyGravity(Actor& actor, const Scene& scene)
        {
            actor.body->setGravity((actor.bodyFlags & kBodyDisableGravity) ? btVector3(0, 0, 0) : ToBt(scene.desc.gravity));
        }

        void ApplyBodyFlags(Actor& actor, const Scene& scene)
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

        // Taken by every call: batched raycasts on job threads meet the main thread's calls here.
        mutable std::recursive_mutex m_Lock;
        float m_Parameters[int(Parameter::Count)] = {};
        SlotTable<Scene> m_Scenes;
        SlotTable<Actor> m_Actors;
        SlotTable<Shape> m_Shapes;
        SlotTable<Material> m_Materials;
        SlotTable<Joint> m_Joints;
        SlotTable<MeshHolder<TriangleMeshData>> m_TriangleMeshes;
        SlotTable<MeshHolder<HeightFieldData>> m_HeightFields;
        SlotTable<MeshHolder<ConvexMeshData>> m_ConvexMeshes;
        SlotTable<MeshHolder<ClothMeshData>> m_ClothMeshes;
        SlotTable<Cloth> m_Cloths;
        // Shapes released or changed so far: cloths refresh their distance caches when it moved.
        uint64_t m_ShapeChanges = 0;
        std::vector<uint32_t> m_SceneHandles;
    };

    bool ShapePairCallback(const btCollisionShape* a, const btCollisionShape* b)
    {
        return s_Kit == nullptr || s_Kit->ShapesCollide(a, b);
    }
} // namespace

PhysicsKit* CreatePhysicsKit()
{
    if (s_CreationFails || s_Kit != nullptr)
        return nullptr;
    btAlignedAllocSetCustomAligned(&KitAlloc, &KitFree);
    s_Kit = new BulletPhysicsKit();
    return s_Kit;
}

void ReleasePhysicsKit(PhysicsKit* kit)
{
    if (kit == nullptr || kit != s_Kit)
        return;
    delete s_Kit;
    s_Kit = nullptr;
}

void SetPhysicsKitCreationFailsForTesting(bool fails) { s_CreationFails = fails; }

PhysicsKit* GetCurrentPhysicsKit() { return s_Kit; }
} // namespace physkit
