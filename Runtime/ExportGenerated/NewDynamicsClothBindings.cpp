// The cloth members of the NewDynamics binding file. Receivers raise the null-reference exception when
// missing or destroyed; colliders handed to the attachments are resolved without raising.

#include "Runtime/ExportGenerated/NewDynamicsClothBindings.h"

#include <cstring>

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/InteractiveCloth.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/Filters/Misc/ClothRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

using Nerin::Cloth;
using Nerin::InteractiveCloth;
using Nerin::SkinnedCloth;

namespace
{
Cloth& ClothOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<Cloth>(self); }
InteractiveCloth& InteractiveOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<InteractiveCloth>(self); }
SkinnedCloth& SkinnedOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<SkinnedCloth>(self); }
ClothRenderer& ClothRendererOf(ScriptingObjectPtr self) { return ResolveBindingObjectOrRaise<ClothRenderer>(self); }

// A Vector3 array of the buffer's entries, one block copy; empty for an empty buffer.
ScriptingArrayPtr VectorArray(const dynamic_array<Vector3f>& buffer)
{
    ScriptingArrayPtr array = CreateScriptingArray(GetScriptingManager().GetCommonClasses().vector3, int(buffer.size()));
    if (!buffer.empty())
        std::memcpy(mono_array_addr_with_size(array, sizeof(Vector3f), 0), buffer.data(), buffer.size() * sizeof(Vector3f));
    return array;
}
} // namespace

// Cloth

float Cloth_Get_Custom_PropBendingStiffness(ScriptingObjectPtr self) { return ClothOf(self).GetBendingStiffness(); }
void Cloth_Set_Custom_PropBendingStiffness(ScriptingObjectPtr self, float value) { ClothOf(self).SetBendingStiffness(value); }
float Cloth_Get_Custom_PropStretchingStiffness(ScriptingObjectPtr self) { return ClothOf(self).GetStretchingStiffness(); }
void Cloth_Set_Custom_PropStretchingStiffness(ScriptingObjectPtr self, float value) { ClothOf(self).SetStretchingStiffness(value); }
float Cloth_Get_Custom_PropDamping(ScriptingObjectPtr self) { return ClothOf(self).GetDamping(); }
void Cloth_Set_Custom_PropDamping(ScriptingObjectPtr self, float value) { ClothOf(self).SetDamping(value); }
float Cloth_Get_Custom_PropThickness(ScriptingObjectPtr self) { return ClothOf(self).GetThickness(); }
void Cloth_Set_Custom_PropThickness(ScriptingObjectPtr self, float value) { ClothOf(self).SetThickness(value); }
void Cloth_CUSTOM_INTERNAL_get_externalAcceleration(ScriptingObjectPtr self, Vector3f& value) { value = ClothOf(self).GetExternalAcceleration(); }
void Cloth_CUSTOM_INTERNAL_set_externalAcceleration(ScriptingObjectPtr self, const Vector3f& value) { ClothOf(self).SetExternalAcceleration(value); }
void Cloth_CUSTOM_INTERNAL_get_randomAcceleration(ScriptingObjectPtr self, Vector3f& value) { value = ClothOf(self).GetRandomAcceleration(); }
void Cloth_CUSTOM_INTERNAL_set_randomAcceleration(ScriptingObjectPtr self, const Vector3f& value) { ClothOf(self).SetRandomAcceleration(value); }
bool Cloth_Get_Custom_PropUseGravity(ScriptingObjectPtr self) { return ClothOf(self).GetUseGravity(); }
void Cloth_Set_Custom_PropUseGravity(ScriptingObjectPtr self, unsigned char value) { ClothOf(self).SetUseGravity(value != 0); }
bool Cloth_Get_Custom_PropSelfCollision(ScriptingObjectPtr self) { return ClothOf(self).GetSelfCollision(); }
void Cloth_Set_Custom_PropSelfCollision(ScriptingObjectPtr self, unsigned char value) { ClothOf(self).SetSelfCollision(value != 0); }
bool Cloth_Get_Custom_PropEnabled(ScriptingObjectPtr self) { return ClothOf(self).GetEnabled(); }
void Cloth_Set_Custom_PropEnabled(ScriptingObjectPtr self, unsigned char value) { ClothOf(self).SetEnabled(value != 0); }
ScriptingArrayPtr Cloth_Get_Custom_PropVertices(ScriptingObjectPtr self) { return VectorArray(ClothOf(self).GetVertices()); }
ScriptingArrayPtr Cloth_Get_Custom_PropNormals(ScriptingObjectPtr self) { return VectorArray(ClothOf(self).GetNormals()); }

// InteractiveCloth

ScriptingObjectPtr InteractiveCloth_Get_Custom_PropMesh(ScriptingObjectPtr self)
{
    Mesh* mesh = InteractiveOf(self).GetMesh();
    return ObjectToScriptingObjectImpl(mesh);
}
void InteractiveCloth_Set_Custom_PropMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    InteractiveCloth& cloth = InteractiveOf(self);
    cloth.SetMesh(PPtr<Mesh>(mesh != nullptr ? GetInstanceIDFromScriptingWrapper(mesh) : 0));
}
float InteractiveCloth_Get_Custom_PropFriction(ScriptingObjectPtr self) { return InteractiveOf(self).GetFriction(); }
void InteractiveCloth_Set_Custom_PropFriction(ScriptingObjectPtr self, float value) { InteractiveOf(self).SetFriction(value); }
float InteractiveCloth_Get_Custom_PropDensity(ScriptingObjectPtr self) { return InteractiveOf(self).GetDensity(); }
void InteractiveCloth_Set_Custom_PropDensity(ScriptingObjectPtr self, float value) { InteractiveOf(self).SetDensity(value); }
float InteractiveCloth_Get_Custom_PropPressure(ScriptingObjectPtr self) { return InteractiveOf(self).GetPressure(); }
void InteractiveCloth_Set_Custom_PropPressure(ScriptingObjectPtr self, float value) { InteractiveOf(self).SetPressure(value); }
float InteractiveCloth_Get_Custom_PropCollisionResponse(ScriptingObjectPtr self) { return InteractiveOf(self).GetCollisionResponse(); }
void InteractiveCloth_Set_Custom_PropCollisionResponse(ScriptingObjectPtr self, float value) { InteractiveOf(self).SetCollisionResponse(value); }
float InteractiveCloth_Get_Custom_PropTearFactor(ScriptingObjectPtr self) { return InteractiveOf(self).GetTearFactor(); }
void InteractiveCloth_Set_Custom_PropTearFactor(ScriptingObjectPtr self, float value) { InteractiveOf(self).SetTearFactor(value); }
float InteractiveCloth_Get_Custom_PropAttachmentTearFactor(ScriptingObjectPtr self) { return InteractiveOf(self).GetAttachmentTearFactor(); }
void InteractiveCloth_Set_Custom_PropAttachmentTearFactor(ScriptingObjectPtr self, float value) { InteractiveOf(self).SetAttachmentTearFactor(value); }
float InteractiveCloth_Get_Custom_PropAttachmentResponse(ScriptingObjectPtr self) { return InteractiveOf(self).GetAttachmentResponse(); }
void InteractiveCloth_Set_Custom_PropAttachmentResponse(ScriptingObjectPtr self, float value) { InteractiveOf(self).SetAttachmentResponse(value); }
bool InteractiveCloth_Get_Custom_PropIsTeared(ScriptingObjectPtr self) { return InteractiveOf(self).GetIsTeared(); }
void InteractiveCloth_CUSTOM_INTERNAL_CALL_AddForceAtPosition(ScriptingObjectPtr self, const Vector3f& force, const Vector3f& position,
                                                               float radius, int mode)
{
    InteractiveOf(self).AddForceAtPosition(force, position, radius, mode);
}
void InteractiveCloth_CUSTOM_AttachToCollider(ScriptingObjectPtr self, ScriptingObjectPtr collider, unsigned char tearable,
                                              unsigned char twoWayInteraction)
{
    Collider* resolved = ResolveBindingObject<Collider>(collider);
    InteractiveOf(self).AttachToCollider(resolved, tearable != 0, twoWayInteraction != 0);
}
void InteractiveCloth_CUSTOM_DetachFromCollider(ScriptingObjectPtr self, ScriptingObjectPtr collider)
{
    Collider* resolved = ResolveBindingObject<Collider>(collider);
    InteractiveOf(self).DetachFromCollider(resolved);
}

// SkinnedCloth

ScriptingArrayPtr SkinnedCloth_Get_Custom_PropCoefficients(ScriptingObjectPtr self)
{
    typedef SkinnedCloth::ClothConstrainCoefficients Coefficient;
    const std::vector<Coefficient>& stored = SkinnedOf(self).GetCoefficients();
    MonoClass* klass = GetMonoManager().GetMonoClass("ClothSkinningCoefficient", "NerinEngine");
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(stored.size()));
    if (!stored.empty())
        std::memcpy(mono_array_addr_with_size(array, sizeof(Coefficient), 0), stored.data(), stored.size() * sizeof(Coefficient));
    return array;
}
void SkinnedCloth_Set_Custom_PropCoefficients(ScriptingObjectPtr self, ScriptingArrayPtr coefficients)
{
    typedef SkinnedCloth::ClothConstrainCoefficients Coefficient;
    const int length = coefficients != nullptr ? mono_array_length_safe(coefficients) : 0;
    if (size_t(length) != SkinnedOf(self).GetCoefficients().size())
    {
        ErrorString("Number of coefficients must match number of vertices!");
        return;
    }
    SkinnedCloth& cloth = SkinnedOf(self);
    const Coefficient* first = length > 0 ? reinterpret_cast<const Coefficient*>(mono_array_addr_with_size(coefficients, sizeof(Coefficient), 0)) : nullptr;
    cloth.SetCoefficients(first, size_t(length));
}
float SkinnedCloth_Get_Custom_PropWorldVelocityScale(ScriptingObjectPtr self) { return SkinnedOf(self).GetWorldVelocityScale(); }
void SkinnedCloth_Set_Custom_PropWorldVelocityScale(ScriptingObjectPtr self, float value) { SkinnedOf(self).SetWorldVelocityScale(value); }
float SkinnedCloth_Get_Custom_PropWorldAccelerationScale(ScriptingObjectPtr self) { return SkinnedOf(self).GetWorldAccelerationScale(); }
void SkinnedCloth_Set_Custom_PropWorldAccelerationScale(ScriptingObjectPtr self, float value) { SkinnedOf(self).SetWorldAccelerationScale(value); }
void SkinnedCloth_CUSTOM_SetEnabledFading(ScriptingObjectPtr self, unsigned char enabled, float interpolationTime)
{
    SkinnedOf(self).SetEnabledFading(enabled != 0, interpolationTime);
}

// ClothRenderer

bool ClothRenderer_Get_Custom_PropPauseWhenNotVisible(ScriptingObjectPtr self) { return ClothRendererOf(self).GetPauseWhenNotVisible(); }
void ClothRenderer_Set_Custom_PropPauseWhenNotVisible(ScriptingObjectPtr self, unsigned char value)
{
    ClothRendererOf(self).SetPauseWhenNotVisible(value != 0);
}
