#pragma once
// Script-made property blocks and the frustum-plane helpers of the Graphics binding file, defined in
// GraphicsDrawBindings.cpp and registered by the Graphics table.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The block a managed MaterialPropertyBlock holds in its record field. The holder's reference is the
// first; the block is freed when the last reference goes.
struct ScriptingPropertyBlock : MaterialPropertyBlock
{
    std::atomic<int32_t> refCount{ 1 };
};

// The block of a holder; null for a null holder or a released block.
MaterialPropertyBlock* GetScriptingPropertyBlock(ScriptingObjectPtr holder);

void MaterialPropertyBlock_CUSTOM_InitBlock(ScriptingObjectPtr self);
void MaterialPropertyBlock_CUSTOM_DestroyBlock(ScriptingObjectPtr self);
void MaterialPropertyBlock_CUSTOM_AddFloat(ScriptingObjectPtr self, int nameID, float value);
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddVector(ScriptingObjectPtr self, int nameID, const Vector4f& vector);
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddColor(ScriptingObjectPtr self, int nameID, const ColorRGBAf& color);
void MaterialPropertyBlock_CUSTOM_INTERNAL_CALL_AddMatrix(ScriptingObjectPtr self, int nameID, const Matrix4x4f& matrix);
void MaterialPropertyBlock_CUSTOM_Clear(ScriptingObjectPtr self);

void GeometryUtility_CUSTOM_INTERNAL_CALL_Internal_ExtractPlanes(MonoArray* planes, const Matrix4x4f& worldToClip);
bool GeometryUtility_CUSTOM_INTERNAL_CALL_TestPlanesAABB(MonoArray* planes, const AABB& bounds);

struct ICallString;
ScriptingObjectPtr StaticBatchingUtility_CUSTOM_InternalCombineVertices(ScriptingArrayPtr instances, ICallString name);
void StaticBatchingUtility_CUSTOM_InternalCombineIndices(ScriptingArrayPtr instances, ScriptingObjectPtr mesh);

ScriptingArrayPtr LightmapSettings_Get_Custom_PropLightmaps();
void LightmapSettings_Set_Custom_PropLightmaps(ScriptingArrayPtr lightmaps);
int LightmapSettings_Get_Custom_PropLightmapsMode();
void LightmapSettings_Set_Custom_PropLightmapsMode(int mode);
int LightmapSettings_Get_Custom_PropBakedColorSpace();
void LightmapSettings_Set_Custom_PropBakedColorSpace(int colorSpace);
