// Physics and Rigidbody binding file. Queries with a direction refuse one not longer than
// Vector3f::epsilon before anything else (no hit, or a new empty array) and otherwise run along the
// normalised direction, the distance unchanged. Hit records cross in the engine's own 48-byte layout;
// their collider pointers become wrappers before a script sees them.

#include <vector>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NewDynamics.bindings.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

typedef ScriptingObjectPtr RigidbodyWrapper;
typedef ScriptingObjectPtr ColliderWrapper;

namespace
{
// The direction a query runs along, or false when it is too short to give one.
bool NormalisedDirection(const Vector3f& direction, Vector3f& normalised)
{
    const float length = Magnitude(direction);
    if (!(length > Vector3f::epsilon))
        return false;
    normalised = direction / length;
    return true;
}

MonoArray* EmptyHitArray()
{
    return ConvertNativeRaycastHitsToManaged(nullptr, 0);
}

// A hit record handed back through an out parameter: its collider pointer replaced by the wrapper.
bool ReturnHit(bool hitSomething, RaycastHit& hit)
{
    if (!hitSomething)
    {
        hit.collider = nullptr;
        return false;
    }
    Collider* collider = hit.collider;
    hit.collider = nullptr;
    if (collider != nullptr)
        mono_gc_wbarrier_generic_store(reinterpret_cast<void*>(&hit.collider), ObjectToScriptingObjectImpl(collider));
    return true;
}

Rigidbody& Self(RigidbodyWrapper self)
{
    return ResolveBindingObjectOrRaise<Rigidbody>(self);
}
} // namespace

// Physics

static void Physics_CUSTOM_INTERNAL_get_gravity(Vector3f& value) { value = GetPhysicsManager().GetGravity(); }
static void Physics_CUSTOM_INTERNAL_set_gravity(const Vector3f& value) { GetPhysicsManager().SetGravity(value); }
static float Physics_Get_Custom_PropMinPenetrationForPenalty() { return GetPhysicsManager().GetMinPenetrationForPenalty(); }
static void Physics_Set_Custom_PropMinPenetrationForPenalty(float value) { GetPhysicsManager().SetMinPenetrationForPenalty(value); }
static float Physics_Get_Custom_PropBounceThreshold() { return GetPhysicsManager().GetBounceThreshold(); }
static void Physics_Set_Custom_PropBounceThreshold(float value) { GetPhysicsManager().SetBounceThreshold(value); }
static float Physics_Get_Custom_PropSleepVelocity() { return GetPhysicsManager().GetSleepVelocity(); }
static void Physics_Set_Custom_PropSleepVelocity(float value) { GetPhysicsManager().SetSleepVelocity(value); }
static float Physics_Get_Custom_PropSleepAngularVelocity() { return GetPhysicsManager().GetSleepAngularVelocity(); }
static void Physics_Set_Custom_PropSleepAngularVelocity(float value) { GetPhysicsManager().SetSleepAngularVelocity(value); }
static float Physics_Get_Custom_PropMaxAngularVelocity() { return GetPhysicsManager().GetMaxAngularVelocity(); }
static void Physics_Set_Custom_PropMaxAngularVelocity(float value) { GetPhysicsManager().SetMaxAngularVelocity(value); }
static int Physics_Get_Custom_PropSolverIterationCount() { return GetPhysicsManager().GetSolverIterationCount(); }
static void Physics_Set_Custom_PropSolverIterationCount(int value) { GetPhysicsManager().SetSolverIterationCount(value); }

static bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f& origin, const Vector3f& direction, RaycastHit& hit, float distance,
                                                          int layerMask)
{
    hit.collider = nullptr;
    Vector3f unit;
    if (!NormalisedDirection(direction, unit))
        return false;
    return ReturnHit(GetPhysicsManager().Raycast(Ray(origin, unit), distance, hit, uint32_t(layerMask)), hit);
}

static bool Physics_CUSTOM_INTERNAL_CALL_Internal_CapsuleCast(const Vector3f& point1, const Vector3f& point2, float radius,
                                                              const Vector3f& direction, RaycastHit& hit, float distance, int layerMask)
{
    hit.collider = nullptr;
    Vector3f unit;
    if (!NormalisedDirection(direction, unit))
        return false;
    return ReturnHit(GetPhysicsManager().CapsuleCast(point1, point2, radius, unit, distance, hit, uint32_t(layerMask)), hit);
}

static bool Physics_CUSTOM_INTERNAL_CALL_Internal_RaycastTest(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask)
{
    Vector3f unit;
    if (!NormalisedDirection(direction, unit))
        return false;
    return GetPhysicsManager().RaycastTest(Ray(origin, unit), distance, uint32_t(layerMask));
}

static MonoArray* Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask)
{
    Vector3f unit;
    if (!NormalisedDirection(direction, unit))
        return EmptyHitArray();
    return ConvertNativeRaycastHitsToManaged(GetPhysicsManager().RaycastAll(Ray(origin, unit), distance, uint32_t(layerMask)));
}

static MonoArray* Physics_CUSTOM_INTERNAL_CALL_OverlapSphere(const Vector3f& center, float radius, int layerMask)
{
    const std::vector<Collider*>& colliders = GetPhysicsManager().OverlapSphere(center, radius, uint32_t(layerMask));
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr klass = manager != nullptr ? manager->ClassIDToScriptingClass(56) : nullptr;
    if (klass == nullptr)
        klass = mono_get_object_class();
    // The manager's list is shared: take the wrappers from a copy, since making one can run script code.
    const std::vector<Collider*> found(colliders);
    MonoArray* array = mono_array_new(mono_domain_get(), klass, found.size());
    for (size_t i = 0; i < found.size(); ++i)
        mono_array_setref(array, i, ObjectToScriptingObjectImpl(found[i]));
    return array;
}

static MonoArray* Physics_CUSTOM_INTERNAL_CALL_CapsuleCastAll(const Vector3f& point1, const Vector3f& point2, float radius,
                                                             const Vector3f& direction, float distance, int layerMask)
{
    Vector3f unit;
    if (!NormalisedDirection(direction, unit))
        return EmptyHitArray();
    return ConvertNativeRaycastHitsToManaged(GetPhysicsManager().CapsuleCastAll(point1, point2, radius, unit, distance, uint32_t(layerMask)));
}

static bool Physics_CUSTOM_INTERNAL_CALL_CheckSphere(const Vector3f& center, float radius, int layerMask)
{
    return GetPhysicsManager().SphereTest(center, radius, uint32_t(layerMask));
}

static bool Physics_CUSTOM_INTERNAL_CALL_CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask)
{
    return GetPhysicsManager().CapsuleTest(start, end, radius, uint32_t(layerMask));
}

// The penalty force no longer exists: it reads 0 and takes any value.
static float Physics_Get_Custom_PropPenetrationPenaltyForce() { return 0.0F; }
static void Physics_Set_Custom_PropPenetrationPenaltyForce(float) {}

static void Physics_CUSTOM_IgnoreCollision(ColliderWrapper collider1, ColliderWrapper collider2, unsigned char ignore)
{
    Collider& second = ResolveBindingObjectOrRaise<Collider>(collider2);
    Collider& first = ResolveBindingObjectOrRaise<Collider>(collider1);
    GetPhysicsManager().IgnoreCollision(first, second, ignore != 0);
}

static void Physics_CUSTOM_IgnoreLayerCollision(int layer1, int layer2, unsigned char ignore)
{
    GetPhysicsManager().IgnoreCollision(layer1, layer2, ignore != 0);
}

static bool Physics_CUSTOM_GetIgnoreLayerCollision(int layer1, int layer2) { return GetPhysicsManager().GetIgnoreCollision(layer1, layer2); }

// Rigidbody

static void Rigidbody_CUSTOM_INTERNAL_get_velocity(RigidbodyWrapper self, Vector3f& value) { value = Self(self).GetVelocity(); }
static void Rigidbody_CUSTOM_INTERNAL_set_velocity(RigidbodyWrapper self, const Vector3f& value) { Self(self).SetVelocity(value); }
static void Rigidbody_CUSTOM_INTERNAL_get_angularVelocity(RigidbodyWrapper self, Vector3f& value) { value = Self(self).GetAngularVelocity(); }
static void Rigidbody_CUSTOM_INTERNAL_set_angularVelocity(RigidbodyWrapper self, const Vector3f& value) { Self(self).SetAngularVelocity(value); }
static float Rigidbody_Get_Custom_PropDrag(RigidbodyWrapper self) { return Self(self).GetDrag(); }
static void Rigidbody_Set_Custom_PropDrag(RigidbodyWrapper self, float value) { Self(self).SetDrag(value); }
static float Rigidbody_Get_Custom_PropAngularDrag(RigidbodyWrapper self) { return Self(self).GetAngularDrag(); }
static void Rigidbody_Set_Custom_PropAngularDrag(RigidbodyWrapper self, float value) { Self(self).SetAngularDrag(value); }
static float Rigidbody_Get_Custom_PropMass(RigidbodyWrapper self) { return Self(self).GetMass(); }
static void Rigidbody_Set_Custom_PropMass(RigidbodyWrapper self, float value) { Self(self).SetMass(value); }
static void Rigidbody_CUSTOM_INTERNAL_CALL_SetDensity(RigidbodyWrapper self, float density) { Self(self).SetDensity(density); }
static bool Rigidbody_Get_Custom_PropUseGravity(RigidbodyWrapper self) { return Self(self).GetUseGravity(); }
static void Rigidbody_Set_Custom_PropUseGravity(RigidbodyWrapper self, unsigned char value) { Self(self).SetUseGravity(value != 0); }
static bool Rigidbody_Get_Custom_PropIsKinematic(RigidbodyWrapper self) { return Self(self).GetIsKinematic(); }
static void Rigidbody_Set_Custom_PropIsKinematic(RigidbodyWrapper self, unsigned char value) { Self(self).SetIsKinematic(value != 0); }
static bool Rigidbody_Get_Custom_PropFreezeRotation(RigidbodyWrapper self) { return Self(self).GetFreezeRotation(); }
static void Rigidbody_Set_Custom_PropFreezeRotation(RigidbodyWrapper self, unsigned char value) { Self(self).SetFreezeRotation(value != 0); }
static int Rigidbody_Get_Custom_PropConstraints(RigidbodyWrapper self) { return Self(self).GetConstraints(); }
static void Rigidbody_Set_Custom_PropConstraints(RigidbodyWrapper self, int value) { Self(self).SetConstraints(value); }
static int Rigidbody_Get_Custom_PropCollisionDetectionMode(RigidbodyWrapper self) { return Self(self).GetCollisionDetectionMode(); }
static void Rigidbody_Set_Custom_PropCollisionDetectionMode(RigidbodyWrapper self, int value) { Self(self).SetCollisionDetectionMode(value); }

static void Rigidbody_CUSTOM_INTERNAL_CALL_AddForce(RigidbodyWrapper self, const Vector3f& force, int mode) { Self(self).AddForce(force, mode); }
static void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeForce(RigidbodyWrapper self, const Vector3f& force, int mode)
{
    Self(self).AddRelativeForce(force, mode);
}
static void Rigidbody_CUSTOM_INTERNAL_CALL_AddTorque(RigidbodyWrapper self, const Vector3f& torque, int mode) { Self(self).AddTorque(torque, mode); }
static void Rigidbody_CUSTOM_INTERNAL_CALL_AddRelativeTorque(RigidbodyWrapper self, const Vector3f& torque, int mode)
{
    Self(self).AddRelativeTorque(torque, mode);
}
static void Rigidbody_CUSTOM_INTERNAL_CALL_AddForceAtPosition(RigidbodyWrapper self, const Vector3f& force, const Vector3f& position, int mode)
{
    Self(self).AddForceAtPosition(force, position, mode);
}
static void Rigidbody_CUSTOM_INTERNAL_CALL_AddExplosionForce(RigidbodyWrapper self, float force, const Vector3f& position, float radius,
                                                             float upwardsModifier, int mode)
{
    Self(self).AddExplosionForce(force, position, radius, upwardsModifier, mode);
}

static Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(RigidbodyWrapper self, const Vector3f& position)
{
    Vector3f closest = position;
    float squaredDistance = 0.0F;
    Self(self).ClosestPointOnBounds(position, closest, squaredDistance);
    return closest;
}

static Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetRelativePointVelocity(RigidbodyWrapper self, const Vector3f& point)
{
    return Self(self).GetRelativePointVelocity(point);
}
static Vector3f Rigidbody_CUSTOM_INTERNAL_CALL_GetPointVelocity(RigidbodyWrapper self, const Vector3f& point) { return Self(self).GetPointVelocity(point); }

static void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(RigidbodyWrapper self, Vector3f& value) { value = Self(self).GetCenterOfMass(); }
static void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(RigidbodyWrapper self, const Vector3f& value) { Self(self).SetCenterOfMass(value); }
static void Rigidbody_CUSTOM_INTERNAL_get_worldCenterOfMass(RigidbodyWrapper self, Vector3f& value) { value = Self(self).GetWorldCenterOfMass(); }
static void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(RigidbodyWrapper self, Quaternionf& value)
{
    value = Self(self).GetInertiaTensorRotation();
}
static void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(RigidbodyWrapper self, const Quaternionf& value)
{
    Self(self).SetInertiaTensorRotation(value);
}
static void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(RigidbodyWrapper self, Vector3f& value) { value = Self(self).GetInertiaTensor(); }
static void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(RigidbodyWrapper self, const Vector3f& value) { Self(self).SetInertiaTensor(value); }
static bool Rigidbody_Get_Custom_PropDetectCollisions(RigidbodyWrapper self) { return Self(self).GetDetectCollisions(); }
static void Rigidbody_Set_Custom_PropDetectCollisions(RigidbodyWrapper self, unsigned char value) { Self(self).SetDetectCollisions(value != 0); }
static bool Rigidbody_Get_Custom_PropUseConeFriction(RigidbodyWrapper self) { return Self(self).GetUseConeFriction(); }
static void Rigidbody_Set_Custom_PropUseConeFriction(RigidbodyWrapper self, unsigned char value) { Self(self).SetUseConeFriction(value != 0); }
static void Rigidbody_CUSTOM_INTERNAL_get_position(RigidbodyWrapper self, Vector3f& value) { value = Self(self).GetPosition(); }
static void Rigidbody_CUSTOM_INTERNAL_set_position(RigidbodyWrapper self, const Vector3f& value) { Self(self).SetPosition(value); }
static void Rigidbody_CUSTOM_INTERNAL_get_rotation(RigidbodyWrapper self, Quaternionf& value) { value = Self(self).GetRotation(); }
static void Rigidbody_CUSTOM_INTERNAL_set_rotation(RigidbodyWrapper self, const Quaternionf& value) { Self(self).SetRotation(value); }
static void Rigidbody_CUSTOM_INTERNAL_CALL_MovePosition(RigidbodyWrapper self, const Vector3f& position) { Self(self).MovePosition(position); }
static void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(RigidbodyWrapper self, const Quaternionf& rotation) { Self(self).MoveRotation(rotation); }
static int Rigidbody_Get_Custom_PropInterpolation(RigidbodyWrapper self) { return Self(self).GetInterpolation(); }
static void Rigidbody_Set_Custom_PropInterpolation(RigidbodyWrapper self, int value) { Self(self).SetInterpolation(value); }
static void Rigidbody_CUSTOM_INTERNAL_CALL_Sleep(RigidbodyWrapper self) { Self(self).Sleep(); }
static bool Rigidbody_CUSTOM_INTERNAL_CALL_IsSleeping(RigidbodyWrapper self) { return Self(self).IsSleeping(); }
static void Rigidbody_CUSTOM_INTERNAL_CALL_WakeUp(RigidbodyWrapper self) { Self(self).WakeUp(); }
static int Rigidbody_Get_Custom_PropSolverIterationCount(RigidbodyWrapper self) { return Self(self).GetSolverIterationCount(); }
static void Rigidbody_Set_Custom_PropSolverIterationCount(RigidbodyWrapper self, int value) { Self(self).SetSolverIterationCount(value); }
static float Rigidbody_Get_Custom_PropSleepVelocity(RigidbodyWrapper self) { return Self(self).GetSleepVelocity(); }
static void Rigidbody_Set_Custom_PropSleepVelocity(RigidbodyWrapper self, float value) { Self(self).SetSleepVelocity(value); }
static float Rigidbody_Get_Custom_PropSleepAngularVelocity(RigidbodyWrapper self) { return Self(self).GetSleepAngularVelocity(); }
static void Rigidbody_Set_Custom_PropSleepAngularVelocity(RigidbodyWrapper self, float value) { Self(self).SetSleepAngularVelocity(value); }
static float Rigidbody_Get_Custom_PropMaxAngularVelocity(RigidbodyWrapper self) { return Self(self).GetMaxAngularVelocity(); }
static void Rigidbody_Set_Custom_PropMaxAngularVelocity(RigidbodyWrapper self, float value) { Self(self).SetMaxAngularVelocity(value); }

static bool Rigidbody_CUSTOM_INTERNAL_CALL_SweepTest(RigidbodyWrapper self, const Vector3f& direction, RaycastHit& hit, float distance)
{
    hit.collider = nullptr;
    Vector3f unit;
    if (!NormalisedDirection(direction, unit))
        return false;
    Rigidbody& body = Self(self);
    return ReturnHit(body.SweepTest(unit, distance, hit), hit);
}

static MonoArray* Rigidbody_CUSTOM_INTERNAL_CALL_SweepTestAll(RigidbodyWrapper self, const Vector3f& direction, float distance)
{
    Vector3f unit;
    if (!NormalisedDirection(direction, unit))
        return EmptyHitArray();
    Rigidbody& body = Self(self);
    return ConvertNativeRaycastHitsToManaged(body.SweepTestAll(unit, distance));
}

NERIN_BINDING_FILE(NewDynamics)
