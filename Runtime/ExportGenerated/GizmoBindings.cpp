// Gizmos binding file. Gizmos are drawn by the authoring tool only: in the player every drawing call and
// both setters do nothing, the colour reads white and the matrix the identity, whatever was set.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/GizmoBindings.bindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingTypes.h"

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawLine(const Vector3f&, const Vector3f&)
{
}

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireSphere(const Vector3f&, float)
{
}

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawSphere(const Vector3f&, float)
{
}

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawWireCube(const Vector3f&, const Vector3f&)
{
}

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawCube(const Vector3f&, const Vector3f&)
{
}

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawIcon(const Vector3f&, MonoString*, unsigned char)
{
}

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawGUITexture(const Rectf&, ScriptingObjectPtr, int, int, int, int, ScriptingObjectPtr)
{
}

static void Gizmos_CUSTOM_INTERNAL_get_color(ColorRGBAf& value)
{
    value = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
}

static void Gizmos_CUSTOM_INTERNAL_set_color(const ColorRGBAf&)
{
}

static void Gizmos_CUSTOM_INTERNAL_get_matrix(Matrix4x4f& value)
{
    value.SetIdentity();
}

static void Gizmos_CUSTOM_INTERNAL_set_matrix(const Matrix4x4f&)
{
}

static void Gizmos_CUSTOM_INTERNAL_CALL_DrawFrustum(const Vector3f&, float, float, float, float)
{
}

NERIN_BINDING_FILE(GizmoBindings)
