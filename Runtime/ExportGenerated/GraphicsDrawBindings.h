#pragma once
// Script-made property blocks, the drawing, blit and render-target members of Graphics, light probes,
// lightmaps, frustum planes and static batching of the Graphics binding file, defined in
// GraphicsDrawBindings.cpp and registered by the Graphics table.

#include <atomic>
#include <cstdint>

#include "Runtime/ExportGenerated/GraphicsScreenBindings.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Camera;
class IntermediateRenderer;
template<class T>
class PPtr;
class Mesh;
namespace Nerin
{
class Material;
}

// The block a managed MaterialPropertyBlock holds in its record field. The holder's reference is the
// first; the block is freed when the last reference goes.
struct ScriptingPropertyBlock : MaterialPropertyBlock
{
    std::atomic<int32_t> refCount{ 1 };
};

// The block of a holder; null for a null holder or a released block.
MaterialPropertyBlock* GetScriptingPropertyBlock(ScriptingObjectPtr holder);

// Graphics.DrawMesh's one-frame renderer (a MeshIntermediateRenderer): the mesh's submesh (a negative
// one, or one the mesh does not have, draws submesh 0) with the material and a copy of the block, queued
// for the camera (null: every camera) and deleted after the frame. The queued renderer is returned.
IntermediateRenderer* QueueScriptMeshRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Nerin::Material> material, int layer,
                                              bool castShadows, bool receiveShadows, int subMeshIndex,
                                              const MaterialPropertyBlock* properties, Camera* camera);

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

// The managed records of Graphics, passed by reference: a mesh queued at a position and rotation, one
// queued with a matrix, a texture drawn in screen space, and a render buffer (the render texture's
// instance ID, 0 for the screen, then the device's surface).
struct ScriptingDrawMeshTRArguments
{
    int32_t layer;
    int32_t subMeshIndex;
    Quaternionf rotation;
    Vector3f position;
    int32_t castShadows;
    int32_t receiveShadows;
};
static_assert(sizeof(ScriptingDrawMeshTRArguments) == 44, "the managed DrawMesh arguments with rotation are 44 bytes");

struct ScriptingDrawMeshMatrixArguments
{
    int32_t layer;
    int32_t subMeshIndex;
    Matrix4x4f matrix;
    int32_t castShadows;
    int32_t receiveShadows;
};
static_assert(sizeof(ScriptingDrawMeshMatrixArguments) == 80, "the managed DrawMesh arguments with matrix are 80 bytes");

struct ScriptingDrawTextureArguments
{
    Rectf screenRect;
    ScriptingObjectPtr texture;
    Rectf sourceRect;
    int32_t leftBorder;
    int32_t rightBorder;
    int32_t topBorder;
    int32_t bottomBorder;
    ColorRGBA32 color;
    ScriptingObjectPtr material;
};
static_assert(sizeof(ScriptingDrawTextureArguments) == 72, "the managed DrawTexture arguments are 72 bytes");

void Graphics_CUSTOM_Internal_DrawMeshTR(const ScriptingDrawMeshTRArguments& arguments, ScriptingObjectPtr properties,
                                         ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera);
void Graphics_CUSTOM_Internal_DrawMeshMatrix(const ScriptingDrawMeshMatrixArguments& arguments, ScriptingObjectPtr properties,
                                             ScriptingObjectPtr material, ScriptingObjectPtr mesh, ScriptingObjectPtr camera);
void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow1(ScriptingObjectPtr mesh, const Vector3f& position, const Quaternionf& rotation,
                                                         int subMeshIndex);
void Graphics_CUSTOM_INTERNAL_CALL_Internal_DrawMeshNow2(ScriptingObjectPtr mesh, const Matrix4x4f& matrix, int subMeshIndex);
void Graphics_CUSTOM_DrawProcedural(int topology, int vertexCount, int instanceCount);
void Graphics_CUSTOM_DrawProceduralIndirect(int topology, ScriptingObjectPtr buffer, int argsOffset);
void Graphics_CUSTOM_DrawTexture(const ScriptingDrawTextureArguments& arguments);
void Graphics_CUSTOM_Blit(ScriptingObjectPtr source, ScriptingObjectPtr destination);
void Graphics_CUSTOM_Internal_BlitMaterial(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material, int pass,
                                           unsigned char setRenderTarget);
void Graphics_CUSTOM_Internal_BlitMultiTap(ScriptingObjectPtr source, ScriptingObjectPtr destination, ScriptingObjectPtr material,
                                           ScriptingArrayPtr offsets);
void Graphics_CUSTOM_Internal_SetRT(ScriptingObjectPtr texture);
void Graphics_CUSTOM_Internal_SetRTBuffer(const ScriptingRenderBuffer& color, const ScriptingRenderBuffer& depth);
void Graphics_CUSTOM_Internal_SetRTBuffers(ScriptingArrayPtr colors, const ScriptingRenderBuffer& depth);
void Graphics_CUSTOM_GetActiveColorBuffer(ScriptingRenderBuffer& buffer);
void Graphics_CUSTOM_GetActiveDepthBuffer(ScriptingRenderBuffer& buffer);
void Graphics_CUSTOM_ClearRandomWriteTargets();
void Graphics_CUSTOM_Internal_SetRandomWriteTargetRT(int index, ScriptingObjectPtr texture);
void Graphics_CUSTOM_Internal_SetRandomWriteTargetBuffer(int index, ScriptingObjectPtr buffer);
void Graphics_CUSTOM_SetupVertexLights(ScriptingArrayPtr lights);

void LightProbes_CUSTOM_INTERNAL_CALL_GetInterpolatedLightProbe(ScriptingObjectPtr self, const Vector3f& position, ScriptingObjectPtr renderer,
                                                                ScriptingArrayPtr coefficients);
ScriptingArrayPtr LightProbes_Get_Custom_PropPositions(ScriptingObjectPtr self);
ScriptingArrayPtr LightProbes_Get_Custom_PropCoefficients(ScriptingObjectPtr self);
void LightProbes_Set_Custom_PropCoefficients(ScriptingObjectPtr self, ScriptingArrayPtr coefficients);
int LightProbes_Get_Custom_PropCount(ScriptingObjectPtr self);
int LightProbes_Get_Custom_PropCellCount(ScriptingObjectPtr self);

ScriptingObjectPtr LightmapSettings_Get_Custom_PropLightProbes();
void LightmapSettings_Set_Custom_PropLightProbes(ScriptingObjectPtr probes);
