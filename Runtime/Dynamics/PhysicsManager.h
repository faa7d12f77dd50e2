#pragma once
// PhysicsManager (class 55): the global manager of physics, loaded from "mainData". The kit, the active
// scene, the inactive scene (bodies of deactivated game objects) and the clothing-scene slots are
// process-wide: class initialisation makes them before any manager exists and class clean-up releases
// them. The manager keeps the project's settings; the kit holds the bounce threshold, sleep velocities,
// angular velocity cap and skin width itself, so reading them pushes them into the kit at once.
//
// When the kit cannot start, "Couldn't load physics" is logged once and the engine runs without physics:
// the accessors answer null or the null scene, setters do nothing and reads drop the kit-held settings.
// Main thread only, except that each clothing scene may be simulated by one job.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Collider;
class PhysicMaterial;
class Ray;
class Rigidbody;
class Transform;
class Vector2f;

// A body's pose of the last fixed step, for interpolation; owned by its body and linked into the
// manager's interpolation list while the body interpolates in the active scene.
struct RigidbodyInterpolationInfo
{
    explicit RigidbodyInterpolationInfo(Rigidbody* owner) : body(owner), node(this) {}
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf rotation = Quaternionf::identity;
    // Set when the body was placed rather than simulated: the next interpolation starts afresh.
    int disabled = 1;
    Rigidbody* body;
    ListNode<RigidbodyInterpolationInfo> node;
};

// One trigger event of a step: 1 entered, 2 left, 4 stayed; the colliders of the trigger shape and of the
// other shape.
struct RecordedTrigger
{
    int status = 0;
    Collider* trigger = nullptr;
    Collider* other = nullptr;
};

// One joint break of a step: the force the kit reports and the joint component's instance ID (0 when
// the kit joint had no component).
struct RecordedJointBreak
{
    float breakForce = 0.0F;
    int joint = 0;
};

class PhysicsManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(PhysicsManager)
public:
    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    void PhysicsSkinnedClothUpdate() override;
    void PhysicsRecreateScene() override;
    // One fixed step: simulate, write awake bodies' poses parent first, deliver the step's messages.
    void PhysicsFixedUpdate() override;
    // Before the first fixed step of a frame: interpolated bodies back at their simulated poses.
    void PhysicsResetInterpolatedTransformPosition() override;
    // After the fixed steps: interpolated and extrapolated poses for the frame's time.
    void PhysicsDynamicUpdate() override;
    // While the time scale is 0: a zero step, so contacts and triggers of moved bodies still arrive.
    void PhysicsRefreshWhenPaused() override;

    // Records the events of the active scene's last step into this manager's lists; a broken joint's kit
    // joint is released.
    void RecordStepEvents();
    // Delivers the recorded triggers, then the collisions, then the joint breaks ("OnJointBreak" to an
    // active game object, then the joint destroyed), with immediate destruction refused; empties the
    // lists.
    void ProcessRecordedReports();
    std::vector<RecordedTrigger>& GetRecordedTriggers() { return m_RecordedTriggers; }
    std::vector<Collision>& GetRecordedCollisions() { return m_RecordedCollisions; }
    std::vector<RecordedJointBreak>& GetRecordedJointBreaks() { return m_RecordedJointBreaks; }

    // Queries of the active scene's shapes on the layers of `layerMask`. An infinite distance reaches as
    // far as the largest float (capsules: 1,000,000).
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, uint32_t layerMask);
    bool RaycastTest(const Ray& ray, float distance, uint32_t layerMask);
    // Every hit, nearest first; the list is reused by the next call.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, uint32_t layerMask);
    bool SphereTest(const Vector3f& center, float radius, uint32_t layerMask);
    bool CapsuleTest(const Vector3f& start, const Vector3f& end, float radius, uint32_t layerMask);
    // The colliders whose shapes overlap the sphere; the list is reused by the next call.
    const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, uint32_t layerMask);
    bool CapsuleCast(const Vector3f& start, const Vector3f& end, float radius, const Vector3f& direction, float distance,
                     RaycastHit& hit, uint32_t layerMask);
    // At most 128 hits, nearest first; the list is reused by the next call.
    const std::vector<RaycastHit>& CapsuleCastAll(const Vector3f& start, const Vector3f& end, float radius, const Vector3f& direction,
                                                  float distance, uint32_t layerMask);
    // Both colliders need shapes; else an error and nothing changes.
    void IgnoreCollision(Collider& collider1, Collider& collider2, bool ignore);
    // Layers 0..31; others are refused with an error.
    void IgnoreCollision(int layer1, int layer2, bool ignore);
    bool GetIgnoreCollision(int layer1, int layer2) const;
    // Row `layer` of the layer collision matrix.
    uint32_t GetLayerCollisionMask(int layer) const;

    const Vector3f& GetGravity() const { return m_Gravity; }
    // Wakes every dynamic body of the active scene when the value differs.
    void SetGravity(const Vector3f& gravity);
    void WakeUpScene();
    float GetBounceThreshold() const;
    void SetBounceThreshold(float threshold);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float velocity);
    // 1.0 without physics.
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float penetration);
    // Given to new bodies; kept in 1..100.
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    void SetSolverIterationCount(int count);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    // Row i, bit j: layers i and j collide.
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetupCollisionLayerMatrix();
    // Scene material 0 from the default material, else friction 0.6 and no bounce.
    void SetupDefaultMaterial();
    PhysicMaterial* GetDefaultMaterial() const { return m_CachedDefaultMaterial; }
    // Cleared while the physics step writes poses back, so that bodies do not hear their own moves.
    bool GetTransformMessageEnabled() const { return m_TransformMessagesEnabled; }
    // Also mutes (or restores) the colliders' "OnTransformChanged" handlers.
    void SetTransformMessageEnabled(bool enabled);
    // The awake simulated (not kinematic) body whose own pose the step is writing to its Transform at
    // the moment, or null: it ignores its Transform's message without asking the kit.
    const Rigidbody* GetSimulatedBodyBeingPlaced() const { return m_SimulatedBodyBeingPlaced; }
    float GetSmoothedClothTime() const { return m_SmoothedClothTime; }

    // Bodies of the active scene by the depth of their Transform in its hierarchy (deeper ones in the
    // last list), and the bodies that interpolate. The nodes belong to the bodies.
    static constexpr int kDepthListCount = 64;
    void AddBody(int depth, ListNode<Rigidbody>& node);
    // A body joined or left a depth list or changed its actor: the step's walk of the lists is gathered
    // again before it next writes poses.
    void BodiesChanged() { m_WalkStale = true; }
    // A body's handler handed its Transform's move to the kit while the step writes poses: the poses the
    // step read ahead for the bodies of the depth being written are read again one by one.
    void BodyMovedWhilePlacing() { m_WalkReadAgain = true; }
    List<Rigidbody>& GetDepthList(int depth) { return m_DepthLists[depth < 0 ? 0 : depth >= kDepthListCount ? kDepthListCount - 1 : depth]; }
    List<RigidbodyInterpolationInfo>& GetInterpolationList() { return m_InterpolationList; }

    static void InitializeClass();
    static void CleanupClass();

private:
    void MakeLayerMatrixComplete();
    void GatherWalk();
    void PlaceBodiesFromLists(int firstDepth);
    bool PlaceBody(Rigidbody& body, Transform* transform, const physkit::PoseIfAwake& pose);

    Vector3f m_Gravity = Vector3f(0.0F, -9.81F, 0.0F);
    PPtr<PhysicMaterial> m_DefaultMaterial;
    PhysicMaterial* m_CachedDefaultMaterial = nullptr;
    bool m_RaycastsHitTriggers = true;
    bool m_TransformMessagesEnabled = true;
    const Rigidbody* m_SimulatedBodyBeingPlaced = nullptr;
    int m_SolverIterationCount = 6;
    float m_SmoothedClothTime = 0.0F;
    std::vector<uint32_t> m_LayerCollisionMatrix;
    List<RigidbodyInterpolationInfo> m_InterpolationList;
    List<Rigidbody> m_DepthLists[kDepthListCount];
    // The depth lists' bodies in order with their Transforms and actors, side by side, the end of each
    // list's run, and room for their poses: the step reads the poses of a depth's bodies in one kit call
    // and touches only the awake ones.
    std::vector<Rigidbody*> m_WalkBodies;
    // Their Transforms, which go only with their game objects (and their bodies with them).
    std::vector<Transform*> m_WalkTransforms;
    std::vector<physkit::ActorHandle> m_WalkActors;
    std::vector<physkit::PoseIfAwake> m_WalkPoses;
    uint32_t m_WalkDepthEnds[kDepthListCount] = {};
    bool m_WalkStale = true;
    bool m_WalkReadAgain = false;
    std::vector<RecordedTrigger> m_RecordedTriggers;
    std::vector<Collision> m_RecordedCollisions;
    std::vector<RecordedJointBreak> m_RecordedJointBreaks;
    std::vector<Collider*> m_OverlapResults;
};

// The texture coordinate of a query hit on the collider; (0, 0) for colliders without texture
// coordinates (boxes, spheres, capsules) and for none.
Vector2f CalculateRaycastTexcoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point, uint32_t faceIndex,
                                  int uvSet);

// The kit, null without physics.
physkit::PhysicsKit* GetDynamicsSDK();
physkit::SceneHandle GetDynamicsScene();
physkit::SceneHandle GetInactiveDynamicsScene();
PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();
// A clothing scene for a new skinned cloth: the first one without cloth, else the least loaded.
physkit::SceneHandle GetClothingScene();
int GetClothingSceneSlotCount();
// 1 below 2 processors, else 4 per processor, at most 32.
int ClothingSceneSlotsForProcessors(int processorCount);
// The simulation of one clothing scene for the frame; nothing while the smoothed frame time is 0.
void SimulateClothingScene(physkit::SceneHandle scene, const Vector3f& gravity, float fixedDeltaTime, float smoothedFrameTime);

void RegisterClass_PhysicsManager();
