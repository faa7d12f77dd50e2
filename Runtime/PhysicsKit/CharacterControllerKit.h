#pragma once
// Capsule character controllers over the physics kit: an upright capsule (along +y) at a double-precision
// position, moved by explicit requests rather than simulated. Each controller owns a kinematic actor with
// one capsule shape in its scene, so bodies and queries meet it; the controller's own sweeps never see it.
//
// Move sweeps the capsule through the scene's non-trigger shapes of the given groups in three passes: up
// by the motion's upward part and, for a sideways motion, the step offset; along the horizontal motion
// sliding along what it touches (a few iterations); then down by the lift achieved plus the motion's
// downward part. The sweeps use the capsule grown by the skin width, so the capsule itself stops a skin
// width short of every surface and clears steps up to the step offset. Surfaces whose normal's y is below the slope limit
// are walls: a lifted move that would land on one is retried without the lift, so a step never lands
// the capsule on a steep surface. Move returns the collision flags, calls the hit report once per touched
// shape (before it returns) and never pushes anything.
//
// Handles go stale when released: calls on a stale handle do nothing or answer the neutral value. The
// manager borrows the kit, which must outlive it. Main thread; calls take the kit's lock.

#include <cstdint>
#include <memory>

#include "Runtime/Math/Vector3.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"

namespace physkit
{
struct ControllerTag;
typedef Handle<ControllerTag> ControllerHandle;

struct ExtendedVec3
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

enum ControllerCollisionFlags : uint32_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

// One shape the capsule touched during a move: where, the surface normal there (towards the capsule), and
// the direction and requested length of the sweep that touched it.
struct ControllerShapeHit
{
    ControllerHandle controller;
    ShapeHandle shape;
    ExtendedVec3 worldPosition;
    Vector3f worldNormal = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f direction = Vector3f(0.0F, 0.0F, 0.0F);
    float length = 0.0F;
};

// Called synchronously inside Move. The answers ask for a push of the touched object; the controller never
// pushes, whatever they are.
class ControllerHitReport
{
public:
    virtual ~ControllerHitReport() = default;
    virtual int OnShapeHit(const ControllerShapeHit& hit) = 0;
    virtual int OnControllerHit(ControllerHandle controller, ControllerHandle other) = 0;
};

struct CapsuleControllerDesc
{
    ExtendedVec3 position;       // the capsule's centre
    int upDirection = 1;         // only y (1) is supported
    float slopeLimit = 0.707F;   // cosine of the steepest walkable slope; 0 for no limit
    float skinWidth = 0.1F;      // gap kept to every surface; negative is refused
    float stepOffset = 0.5F;     // highest step climbed; negative is refused
    ControllerHitReport* callback = nullptr;
    int interactionMode = 2;     // controllers meet each other through the group filter
    void* userData = nullptr;
    float radius = 0.5F;         // positive
    float height = 1.0F;         // of the cylinder between the caps; positive
    int climbingMode = 1;        // 1: constrained (a step never lands on a steep surface)
    uint16_t group = 0;          // the shape group of the capsule
};

class ControllerManager
{
public:
    explicit ControllerManager(PhysicsKit& kit);
    ~ControllerManager(); // releases every controller still alive
    ControllerManager(const ControllerManager&) = delete;
    ControllerManager& operator=(const ControllerManager&) = delete;

    // Null (and nothing made) for a refused description: negative skin width or step offset, a radius or
    // height that is not positive and finite, a position that is not finite, an up axis other than y.
    ControllerHandle CreateController(SceneHandle scene, const CapsuleControllerDesc& desc);
    void ReleaseController(ControllerHandle controller);
    int GetControllerCount() const;

    // Moves by `motion` (world units) against the shapes whose group is in `activeGroups`. A motion
    // shorter than `minDistance` moves nothing and answers 0. `sharpness` is accepted for the interface
    // and not used (positions are never smoothed). Returns ControllerCollisionFlags.
    uint32_t Move(ControllerHandle controller, const Vector3f& motion, uint32_t activeGroups, float minDistance, float sharpness = 1.0F);
    // Teleports the capsule's centre; false for a stale handle.
    bool SetPosition(ControllerHandle controller, const ExtendedVec3& position);
    // The centre after the last move or placement (positions are not smoothed: both are the same).
    ExtendedVec3 GetFilteredPosition(ControllerHandle controller) const;
    ExtendedVec3 GetDebugPosition(ControllerHandle controller) const;
    ActorHandle GetActor(ControllerHandle controller) const;
    void SetStepOffset(ControllerHandle controller, float offset);
    // Whether the capsule's actor takes part in collisions and queries; its own moves still sweep.
    void SetCollision(ControllerHandle controller, bool enabled);
    void SetRadius(ControllerHandle controller, float radius);
    void SetHeight(ControllerHandle controller, float height);
    // Moves see the live scene at every sweep; kept for callers that announce scene changes.
    void ReportSceneChanged(ControllerHandle controller);
    void* GetUserData(ControllerHandle controller) const;
    // The description the controller was made with, changed by the setters since.
    bool GetDesc(ControllerHandle controller, CapsuleControllerDesc& desc) const;

private:
    struct Controller;
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
};
} // namespace physkit
