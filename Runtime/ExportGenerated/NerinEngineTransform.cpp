// Transform binding file. Every member resolves `this` first (a null or dead wrapper raises), except
// where an argument must be resolved before it. The leaf getters and the position setter cannot raise:
// the managed side sends a wrapper without a cached pointer through an ordinary call first (which raises
// or loads), and a getter that still finds no object gives the zero vector or the identity.

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NerinEngineTransform.bindings.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

typedef ScriptingObjectPtr TransformWrapper;

static Transform& Self(TransformWrapper self)
{
    return ResolveBindingObjectOrRaise<Transform>(self);
}

static const Transform* TransformLeaf(TransformWrapper self)
{
    return ResolveLeafBindingObject<Transform>(self);
}

static void Transform_CUSTOM_INTERNAL_get_position(TransformWrapper self, Vector3f& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetPosition() : Vector3f::zero;
}

// A leaf call like the getters. A change that other components answer (renderers, cameras, children)
// runs their handlers, which may log, outside the runtime's managed state.
static void Transform_CUSTOM_INTERNAL_set_position(TransformWrapper self, const Vector3f& value)
{
    Transform* object = ResolveLeafBindingObject<Transform>(self);
    if (object == nullptr)
        return;
    if (object->IsChangeUnobserved())
    {
        object->SetPosition(value);
        return;
    }
    LeafCallSlowPath slowPath;
    object->SetPosition(value);
}

static void Transform_CUSTOM_INTERNAL_get_localPosition(TransformWrapper self, Vector3f& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetLocalPosition() : Vector3f::zero;
}

static void Transform_CUSTOM_INTERNAL_set_localPosition(TransformWrapper self, const Vector3f& value)
{
    Self(self).SetLocalPosition(value);
}

static void Transform_CUSTOM_INTERNAL_get_localEulerAngles(TransformWrapper self, Vector3f& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetLocalEulerAngles() : Vector3f::zero;
}

static void Transform_CUSTOM_INTERNAL_set_localEulerAngles(TransformWrapper self, const Vector3f& value)
{
    Self(self).SetLocalEulerAngles(value);
}

static void Transform_CUSTOM_INTERNAL_get_rotation(TransformWrapper self, Quaternionf& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetRotation() : Quaternionf::identity;
}

static void Transform_CUSTOM_INTERNAL_set_rotation(TransformWrapper self, const Quaternionf& value)
{
    Self(self).SetRotationSafe(value);
}

static void Transform_CUSTOM_INTERNAL_get_localRotation(TransformWrapper self, Quaternionf& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetLocalRotation() : Quaternionf::identity;
}

static void Transform_CUSTOM_INTERNAL_set_localRotation(TransformWrapper self, const Quaternionf& value)
{
    Self(self).SetLocalRotationSafe(value);
}

static void Transform_CUSTOM_INTERNAL_get_localScale(TransformWrapper self, Vector3f& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetLocalScale() : Vector3f::zero;
}

static void Transform_CUSTOM_INTERNAL_set_localScale(TransformWrapper self, const Vector3f& value)
{
    Self(self).SetLocalScale(value);
}

static ScriptingObjectPtr Transform_Get_Custom_PropParent(TransformWrapper self)
{
    return ObjectToScriptingObjectImpl(Self(self).GetParent());
}

// The new parent is optional: null or dead gives no parent.
static void Transform_Set_Custom_PropParent(TransformWrapper self, ScriptingObjectPtr parentWrapper)
{
    Transform* parent = ResolveBindingObject<Transform>(parentWrapper);
    Self(self).SetParent(parent, Transform::kWorldPositionStays);
}

static void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(TransformWrapper self, Matrix4x4f& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetWorldToLocalMatrix() : Matrix4x4f::identity;
}

static void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(TransformWrapper self, Matrix4x4f& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

static void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(TransformWrapper self, const Vector3f& axis, float angle)
{
    Self(self).RotateAroundSafe(axis, angle);
}

static void Transform_CUSTOM_INTERNAL_CALL_LookAt(TransformWrapper self, const Vector3f& target, const Vector3f& up)
{
    Vector3f direction = target - Self(self).GetPosition();
    Quaternionf rotation = Quaternionf::identity;
    if (!LookRotationToQuaternion(direction, up, &rotation))
    {
        float length = Magnitude(direction);
        if (length <= Vector3f::epsilon)
            return;
        Matrix3x3f m;
        m.SetFromToRotation(Vector3f::zAxis, direction / length);
        MatrixToQuaternion(m, rotation);
    }
    Self(self).SetRotationSafe(rotation);
}

static Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformDirection(TransformWrapper self, const Vector3f& direction)
{
    return Self(self).TransformDirection(direction);
}

static Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(TransformWrapper self, const Vector3f& direction)
{
    return Self(self).InverseTransformDirection(direction);
}

static Vector3f Transform_CUSTOM_INTERNAL_CALL_TransformPoint(TransformWrapper self, const Vector3f& point)
{
    return Self(self).TransformPoint(point);
}

static Vector3f Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(TransformWrapper self, const Vector3f& point)
{
    return Self(self).InverseTransformPoint(point);
}

static ScriptingObjectPtr Transform_Get_Custom_PropRoot(TransformWrapper self)
{
    return ObjectToScriptingObjectImpl(&Self(self).GetRoot());
}

static int Transform_Get_Custom_PropChildCount(TransformWrapper self)
{
    return Self(self).GetChildrenCount();
}

static void Transform_CUSTOM_DetachChildren(TransformWrapper self)
{
    Transform& transform = Self(self);
    while (transform.GetChildrenCount() > 0)
    {
        // A missing child is dropped; a child that refuses to leave ends the loop rather than spinning.
        Transform* child = transform.GetChild(0);
        if (child == nullptr)
            transform.GetChildrenInternal().erase(transform.GetChildrenInternal().begin());
        else if (!child->SetParent(nullptr, Transform::kWorldPositionStays))
            break;
    }
}

static ScriptingObjectPtr Transform_CUSTOM_Find(TransformWrapper self, ICallString path)
{
    Transform& transform = Self(self);
    std::string text = path.AsUTF8();
    return ObjectToScriptingObjectImpl(FindRelativeTransformWithPath(transform, text.c_str()));
}

static void Transform_CUSTOM_INTERNAL_get_lossyScale(TransformWrapper self, Vector3f& value)
{
    const Transform* object = TransformLeaf(self);
    value = object != nullptr ? object->GetWorldScaleLossy() : Vector3f::zero;
}

// The parent is required and resolved before `this`.
static bool Transform_CUSTOM_IsChildOf(TransformWrapper self, ScriptingObjectPtr parentWrapper)
{
    Transform& parent = ResolveBindingObjectOrRaise<Transform>(parentWrapper);
    return IsChildOrSameTransform(Self(self), parent);
}

static bool Transform_Get_Custom_PropHasChanged(TransformWrapper self)
{
    return Self(self).GetChangedFlag();
}

static void Transform_Set_Custom_PropHasChanged(TransformWrapper self, unsigned char changed)
{
    Self(self).SetChangedFlag(changed != 0);
}

static void Transform_CUSTOM_INTERNAL_CALL_RotateAround(TransformWrapper self, const Vector3f& axis, float angle)
{
    Self(self).RotateAroundSafe(axis, angle);
}

static void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(TransformWrapper self, const Vector3f& axis, float angle)
{
    Self(self).RotateAroundLocalSafe(axis, angle);
}

static ScriptingObjectPtr Transform_CUSTOM_GetChild(TransformWrapper self, int index)
{
    Transform& transform = Self(self);
    if (index < 0 || index >= transform.GetChildrenCount())
        RaiseMonoException("Transform child out of bounds");
    return ObjectToScriptingObjectImpl(transform.GetChild(index));
}

static int Transform_CUSTOM_GetChildCount(TransformWrapper self)
{
    return Self(self).GetChildrenCount();
}

NERIN_BINDING_FILE(NerinEngineTransform)
