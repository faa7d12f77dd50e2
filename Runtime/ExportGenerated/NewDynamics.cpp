// Physics, Rigidbody, joint, collider, physic material, character controller and constant force binding file
// (the joints' members are in NewDynamicsJoints.cpp). Queries with a direction refuse one not longer than
// Vector3f::epsilon before anything else (no hit, or a new empty array) and otherwise run along the
// normalised direction, the distance unchanged. Hit records cross in the engine's own 48-byte layout;
// their collider pointers become wrappers before a script sees them.

#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NewDynamics.bindings.h"
#include "Runtime/ExportGenerated/NewDynamicsJoints.h"
#include "Runtime/ExportGenerated/NewDynamicsClothBindings.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Geometry/AABB.h"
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

// ConstantForce: the four vectors are the component's own; it applies them in its next fixed update.

static ConstantForce& ForceOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<ConstantForce>(self); }
static void ConstantForce_CUSTOM_INTERNAL_get_force(ScriptingObjectPtr self, Vector3f& value) { value = ForceOf(self).m_Force; }
static void ConstantForce_CUSTOM_INTERNAL_set_force(ScriptingObjectPtr self, const Vector3f& value) { ForceOf(self).m_Force = value; }
static void ConstantForce_CUSTOM_INTERNAL_get_relativeForce(ScriptingObjectPtr self, Vector3f& value) { value = ForceOf(self).m_RelativeForce; }
static void ConstantForce_CUSTOM_INTERNAL_set_relativeForce(ScriptingObjectPtr self, const Vector3f& value) { ForceOf(self).m_RelativeForce = value; }
static void ConstantForce_CUSTOM_INTERNAL_get_torque(ScriptingObjectPtr self, Vector3f& value) { value = ForceOf(self).m_Torque; }
static void ConstantForce_CUSTOM_INTERNAL_set_torque(ScriptingObjectPtr self, const Vector3f& value) { ForceOf(self).m_Torque = value; }
static void ConstantForce_CUSTOM_INTERNAL_get_relativeTorque(ScriptingObjectPtr self, Vector3f& value) { value = ForceOf(self).m_RelativeTorque; }
static void ConstantForce_CUSTOM_INTERNAL_set_relativeTorque(ScriptingObjectPtr self, const Vector3f& value)
{
    ForceOf(self).m_RelativeTorque = value;
}

// Collider

static Collider& ColliderOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Collider>(self); }
static bool Collider_Get_Custom_PropEnabled(ScriptingObjectPtr self) { return ColliderOf(self).GetEnabled(); }
static void Collider_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char value) { ColliderOf(self).SetEnabled(value != 0); }
static ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ColliderOf(self).GetRigidbody());
}
static bool Collider_Get_Custom_PropIsTrigger(ScriptingObjectPtr self) { return ColliderOf(self).GetIsTrigger(); }
static void Collider_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, unsigned char value) { ColliderOf(self).SetIsTrigger(value != 0); }

// The collider's own material: a copy of the shared one (or a new default) made on first read and kept.
static ScriptingObjectPtr Collider_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    PhysicMaterial* shared = ColliderOf(self).GetMaterial();
    Collider& collider = ColliderOf(self);
    PhysicMaterial* instance = PhysicMaterial::GetInstantiatedMaterial(shared, &collider);
    if (instance != shared)
        ColliderOf(self).SetMaterial(PPtr<PhysicMaterial>(instance));
    return ObjectToScriptingObjectImpl(instance);
}
static void Collider_Set_Custom_PropMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    ColliderOf(self).SetMaterial(PPtr<PhysicMaterial>(GetInstanceIDFromScriptingWrapper(material)));
}
static Vector3f Collider_CUSTOM_INTERNAL_CALL_ClosestPointOnBounds(ScriptingObjectPtr self, const Vector3f& position)
{
    Vector3f closest = position;
    float squaredDistance = 0.0F;
    ColliderOf(self).ClosestPointOnBounds(position, closest, squaredDistance);
    return closest;
}
static ScriptingObjectPtr Collider_Get_Custom_PropSharedMaterial(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(static_cast<PhysicMaterial*>(ColliderOf(self).GetMaterial()));
}
static void Collider_Set_Custom_PropSharedMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    ColliderOf(self).SetMaterial(PPtr<PhysicMaterial>(GetInstanceIDFromScriptingWrapper(material)));
}
static void Collider_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB& value) { value = ColliderOf(self).GetBounds(); }

// A ray against this collider alone, passed on as the script gave it; the hit names the very object called.
static bool Collider_CUSTOM_INTERNAL_CALL_Internal_Raycast(ScriptingObjectPtr self, const Ray& ray, RaycastHit& hit, float distance)
{
    hit.collider = nullptr;
    if (!ColliderOf(self).Raycast(ray, distance, hit))
    {
        hit.collider = nullptr;
        return false;
    }
    hit.collider = nullptr;
    mono_gc_wbarrier_generic_store(reinterpret_cast<void*>(&hit.collider), self);
    return true;
}

// The shapes' own settings.

static BoxCollider& BoxOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<BoxCollider>(self); }
static void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f& value) { value = BoxOf(self).GetCenter(); }
static void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f& value) { BoxOf(self).SetCenter(value); }
static void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f& value) { value = BoxOf(self).GetSize(); }
static void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f& value) { BoxOf(self).SetSize(value); }

static SphereCollider& SphereOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<SphereCollider>(self); }
static void SphereCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f& value) { value = SphereOf(self).GetCenter(); }
static void SphereCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f& value) { SphereOf(self).SetCenter(value); }
static float SphereCollider_Get_Custom_PropRadius(ScriptingObjectPtr self) { return SphereOf(self).GetRadius(); }
static void SphereCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { SphereOf(self).SetRadius(value); }

static MeshCollider& MeshColliderOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<MeshCollider>(self); }
static ScriptingObjectPtr MeshCollider_Get_Custom_PropSharedMesh(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(static_cast<Mesh*>(MeshColliderOf(self).GetSharedMesh()));
}
static void MeshCollider_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshColliderOf(self).SetSharedMesh(PPtr<Mesh>(GetInstanceIDFromScriptingWrapper(mesh)));
}
static bool MeshCollider_Get_Custom_PropConvex(ScriptingObjectPtr self) { return MeshColliderOf(self).GetConvex(); }
static void MeshCollider_Set_Custom_PropConvex(ScriptingObjectPtr self, unsigned char value) { MeshColliderOf(self).SetConvex(value != 0); }
static bool MeshCollider_Get_Custom_PropSmoothSphereCollisions(ScriptingObjectPtr self) { return MeshColliderOf(self).GetSmoothSphereCollisions(); }
static void MeshCollider_Set_Custom_PropSmoothSphereCollisions(ScriptingObjectPtr self, unsigned char value)
{
    MeshColliderOf(self).SetSmoothSphereCollisions(value != 0);
}

static CapsuleCollider& CapsuleOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<CapsuleCollider>(self); }
static void CapsuleCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f& value) { value = CapsuleOf(self).GetCenter(); }
static void CapsuleCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f& value) { CapsuleOf(self).SetCenter(value); }
static float CapsuleCollider_Get_Custom_PropRadius(ScriptingObjectPtr self) { return CapsuleOf(self).GetRadius(); }
static void CapsuleCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { CapsuleOf(self).SetRadius(value); }
static float CapsuleCollider_Get_Custom_PropHeight(ScriptingObjectPtr self) { return CapsuleOf(self).GetHeight(); }
static void CapsuleCollider_Set_Custom_PropHeight(ScriptingObjectPtr self, float value) { CapsuleOf(self).SetHeight(value); }
static int CapsuleCollider_Get_Custom_PropDirection(ScriptingObjectPtr self) { return CapsuleOf(self).GetDirection(); }
static void CapsuleCollider_Set_Custom_PropDirection(ScriptingObjectPtr self, int value) { CapsuleOf(self).SetDirection(value); }

static RaycastCollider& SegmentOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<RaycastCollider>(self); }
static void RaycastCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f& value) { value = SegmentOf(self).GetCenter(); }
static void RaycastCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f& value) { SegmentOf(self).SetCenter(value); }
static float RaycastCollider_Get_Custom_PropLength(ScriptingObjectPtr self) { return SegmentOf(self).GetLength(); }
static void RaycastCollider_Set_Custom_PropLength(ScriptingObjectPtr self, float value) { SegmentOf(self).SetLength(value); }

// WheelCollider: the motor, brake and steer inputs, the rpm and the ground contact live in the kit's wheel
// shape and read 0 (or no contact) without one.

static_assert(sizeof(WheelHit) == 72 && offsetof(WheelHit, collider) == 64);
static_assert(sizeof(WheelFrictionCurve) == 20);

static WheelCollider& WheelOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<WheelCollider>(self); }
static void WheelCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f& value) { value = WheelOf(self).GetCenter(); }
static void WheelCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f& value) { WheelOf(self).SetCenter(value); }
static float WheelCollider_Get_Custom_PropRadius(ScriptingObjectPtr self) { return WheelOf(self).GetRadius(); }
static void WheelCollider_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { WheelOf(self).SetRadius(value); }
static float WheelCollider_Get_Custom_PropSuspensionDistance(ScriptingObjectPtr self) { return WheelOf(self).GetSuspensionDistance(); }
static void WheelCollider_Set_Custom_PropSuspensionDistance(ScriptingObjectPtr self, float value) { WheelOf(self).SetSuspensionDistance(value); }
static void WheelCollider_CUSTOM_INTERNAL_get_suspensionSpring(ScriptingObjectPtr self, JointSpring& value)
{
    value = WheelOf(self).GetSuspensionSpring();
}
static void WheelCollider_CUSTOM_INTERNAL_set_suspensionSpring(ScriptingObjectPtr self, const JointSpring& value)
{
    WheelOf(self).SetSuspensionSpring(value);
}
static float WheelCollider_Get_Custom_PropMass(ScriptingObjectPtr self) { return WheelOf(self).GetMass(); }
static void WheelCollider_Set_Custom_PropMass(ScriptingObjectPtr self, float value) { WheelOf(self).SetMass(value); }
static void WheelCollider_CUSTOM_INTERNAL_get_forwardFriction(ScriptingObjectPtr self, WheelFrictionCurve& value)
{
    value = WheelOf(self).GetForwardFriction();
}
static void WheelCollider_CUSTOM_INTERNAL_set_forwardFriction(ScriptingObjectPtr self, const WheelFrictionCurve& value)
{
    WheelOf(self).SetForwardFriction(value);
}
static void WheelCollider_CUSTOM_INTERNAL_get_sidewaysFriction(ScriptingObjectPtr self, WheelFrictionCurve& value)
{
    value = WheelOf(self).GetSidewaysFriction();
}
static void WheelCollider_CUSTOM_INTERNAL_set_sidewaysFriction(ScriptingObjectPtr self, const WheelFrictionCurve& value)
{
    WheelOf(self).SetSidewaysFriction(value);
}
static float WheelCollider_Get_Custom_PropMotorTorque(ScriptingObjectPtr self) { return WheelOf(self).GetMotorTorque(); }
static void WheelCollider_Set_Custom_PropMotorTorque(ScriptingObjectPtr self, float value) { WheelOf(self).SetMotorTorque(value); }
static float WheelCollider_Get_Custom_PropBrakeTorque(ScriptingObjectPtr self) { return WheelOf(self).GetBrakeTorque(); }
static void WheelCollider_Set_Custom_PropBrakeTorque(ScriptingObjectPtr self, float value) { WheelOf(self).SetBrakeTorque(value); }
static float WheelCollider_Get_Custom_PropSteerAngle(ScriptingObjectPtr self) { return WheelOf(self).GetSteerAngle(); }
static void WheelCollider_Set_Custom_PropSteerAngle(ScriptingObjectPtr self, float value) { WheelOf(self).SetSteerAngle(value); }
static bool WheelCollider_Get_Custom_PropIsGrounded(ScriptingObjectPtr self) { return WheelOf(self).IsGrounded(); }

// The engine's contact copied up to its collider, which becomes the ground's wrapper; off the ground the
// script's record is not touched.
static bool WheelCollider_CUSTOM_GetGroundHit(ScriptingObjectPtr self, WheelHit& result)
{
    WheelHit hit;
    if (!WheelOf(self).GetGroundHit(hit))
        return false;
    std::memcpy(static_cast<void*>(&result), &hit, offsetof(WheelHit, collider));
    result.collider = nullptr;
    if (hit.collider != nullptr)
        mono_gc_wbarrier_generic_store(reinterpret_cast<void*>(&result.collider), ObjectToScriptingObjectImpl(hit.collider));
    return true;
}
static float WheelCollider_Get_Custom_PropRpm(ScriptingObjectPtr self) { return WheelOf(self).GetRpm(); }

// The texture coordinate of a hit; a missing collider is no error and gives (0, 0).
static Vector2f RaycastHit_CUSTOM_INTERNAL_CALL_CalculateRaycastTexCoord(ScriptingObjectPtr collider, const Vector2f& barycentric,
                                                                         const Vector3f& point, int faceIndex, int uvSet)
{
    return CalculateRaycastTexcoord(ResolveBindingObject<Collider>(collider), barycentric, point, uint32_t(faceIndex), uvSet);
}

// PhysicMaterial

static void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(ScriptingObjectPtr self, ICallString name)
{
    PhysicMaterial* material = NERIN_NEW(PhysicMaterial, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(material);
    SmartResetObject(*material);
    material->SetName(name.AsUTF8().c_str());
    ConnectScriptingWrapperToObject(self, material);
}
static PhysicMaterial& MaterialOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<PhysicMaterial>(self); }
static float PhysicMaterial_Get_Custom_PropDynamicFriction(ScriptingObjectPtr self) { return MaterialOf(self).GetDynamicFriction(); }
static void PhysicMaterial_Set_Custom_PropDynamicFriction(ScriptingObjectPtr self, float value) { MaterialOf(self).SetDynamicFriction(value); }
static float PhysicMaterial_Get_Custom_PropStaticFriction(ScriptingObjectPtr self) { return MaterialOf(self).GetStaticFriction(); }
static void PhysicMaterial_Set_Custom_PropStaticFriction(ScriptingObjectPtr self, float value) { MaterialOf(self).SetStaticFriction(value); }
static float PhysicMaterial_Get_Custom_PropBounciness(ScriptingObjectPtr self) { return MaterialOf(self).GetBounciness(); }
static void PhysicMaterial_Set_Custom_PropBounciness(ScriptingObjectPtr self, float value) { MaterialOf(self).SetBounciness(value); }
static void PhysicMaterial_CUSTOM_INTERNAL_get_frictionDirection2(ScriptingObjectPtr self, Vector3f& value)
{
    value = MaterialOf(self).GetFrictionDirection2();
}
static void PhysicMaterial_CUSTOM_INTERNAL_set_frictionDirection2(ScriptingObjectPtr self, const Vector3f& value)
{
    MaterialOf(self).SetFrictionDirection2(value);
}
static float PhysicMaterial_Get_Custom_PropDynamicFriction2(ScriptingObjectPtr self) { return MaterialOf(self).GetDynamicFriction2(); }
static void PhysicMaterial_Set_Custom_PropDynamicFriction2(ScriptingObjectPtr self, float value) { MaterialOf(self).SetDynamicFriction2(value); }
static float PhysicMaterial_Get_Custom_PropStaticFriction2(ScriptingObjectPtr self) { return MaterialOf(self).GetStaticFriction2(); }
static void PhysicMaterial_Set_Custom_PropStaticFriction2(ScriptingObjectPtr self, float value) { MaterialOf(self).SetStaticFriction2(value); }
static int PhysicMaterial_Get_Custom_PropFrictionCombine(ScriptingObjectPtr self) { return MaterialOf(self).GetFrictionCombine(); }
static void PhysicMaterial_Set_Custom_PropFrictionCombine(ScriptingObjectPtr self, int value) { MaterialOf(self).SetFrictionCombine(value); }
static int PhysicMaterial_Get_Custom_PropBounceCombine(ScriptingObjectPtr self) { return MaterialOf(self).GetBounceCombine(); }
static void PhysicMaterial_Set_Custom_PropBounceCombine(ScriptingObjectPtr self, int value) { MaterialOf(self).SetBounceCombine(value); }

// CharacterController

static CharacterController& ControllerOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<CharacterController>(self); }
static bool CharacterController_CUSTOM_INTERNAL_CALL_SimpleMove(ScriptingObjectPtr self, const Vector3f& speed) { return ControllerOf(self).SimpleMove(speed); }
static int CharacterController_CUSTOM_INTERNAL_CALL_Move(ScriptingObjectPtr self, const Vector3f& motion) { return int(ControllerOf(self).Move(motion)); }
static bool CharacterController_Get_Custom_PropIsGrounded(ScriptingObjectPtr self) { return ControllerOf(self).IsGrounded(); }
static void CharacterController_CUSTOM_INTERNAL_get_velocity(ScriptingObjectPtr self, Vector3f& value) { value = ControllerOf(self).GetVelocity(); }
static int CharacterController_Get_Custom_PropCollisionFlags(ScriptingObjectPtr self) { return int(ControllerOf(self).GetCollisionFlags()); }
static float CharacterController_Get_Custom_PropRadius(ScriptingObjectPtr self) { return ControllerOf(self).GetRadius(); }
static void CharacterController_Set_Custom_PropRadius(ScriptingObjectPtr self, float value) { ControllerOf(self).SetRadius(value); }
static float CharacterController_Get_Custom_PropHeight(ScriptingObjectPtr self) { return ControllerOf(self).GetHeight(); }
static void CharacterController_Set_Custom_PropHeight(ScriptingObjectPtr self, float value) { ControllerOf(self).SetHeight(value); }
static void CharacterController_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f& value) { value = ControllerOf(self).GetCenter(); }
static void CharacterController_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f& value) { ControllerOf(self).SetCenter(value); }
static float CharacterController_Get_Custom_PropSlopeLimit(ScriptingObjectPtr self) { return ControllerOf(self).GetSlopeLimit(); }
static void CharacterController_Set_Custom_PropSlopeLimit(ScriptingObjectPtr self, float value) { ControllerOf(self).SetSlopeLimit(value); }
static float CharacterController_Get_Custom_PropStepOffset(ScriptingObjectPtr self) { return ControllerOf(self).GetStepOffset(); }
static void CharacterController_Set_Custom_PropStepOffset(ScriptingObjectPtr self, float value) { ControllerOf(self).SetStepOffset(value); }
static bool CharacterController_Get_Custom_PropDetectCollisions(ScriptingObjectPtr self) { return ControllerOf(self).GetDetectCollisions(); }
static void CharacterController_Set_Custom_PropDetectCollisions(ScriptingObjectPtr self, unsigned char value)
{
    ControllerOf(self).SetDetectCollisions(value != 0);
}

NERIN_BINDING_FILE(NewDynamics)
