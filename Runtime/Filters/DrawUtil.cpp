#include "Runtime/Filters/DrawUtil.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace DrawUtil
{
namespace
{
void CountDraw(int primitives, int vertices)
{
    GfxDeviceStats& stats = GetGfxDevice().GetFrameStats();
    if (!stats.IsEnabled())
        return;
    GfxDeviceStats::DrawStats& draw = stats.GetDrawStats();
    draw.calls++;
    draw.tris += primitives;
    draw.trisSent += primitives;
    draw.verts += vertices;
}

void DrawMeshInternal(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex, int transformType)
{
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    const Matrix4x4f savedView(device.GetViewMatrix());
    const Matrix4x4f savedWorld(device.GetWorldMatrix());
    if (camera != nullptr)
        device.SetViewMatrix(camera->GetWorldToCameraMatrix().GetPtr());
    SetupObjectMatrix(matrix, transformType);
    if (subsetIndex == -1)
        for (int i = 0; i < mesh.GetSubMeshCount(); ++i)
            DrawMeshRaw(channels, mesh, i);
    else
        DrawMeshRaw(channels, mesh, subsetIndex);
    device.SetViewMatrix(savedView.GetPtr());
    device.SetWorldMatrix(savedWorld.GetPtr());
}
} // namespace

const SubMesh* PickSubMesh(const Mesh& mesh, int subsetIndex)
{
    const int count = mesh.GetSubMeshCount();
    if (count == 0)
        return nullptr;
    // An index the mesh does not have (negative or past its submeshes) draws the first submesh.
    return &mesh.GetSubMeshFast(subsetIndex >= 0 && subsetIndex < count ? subsetIndex : 0);
}

void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subsetIndex, uint32_t)
{
    const SubMesh* submesh = PickSubMesh(mesh, subsetIndex);
    if (submesh == nullptr)
        return;
    vbo.DrawVBO(channels, submesh->firstByte, submesh->indexCount, GfxPrimitiveType(submesh->topology), submesh->firstVertex,
                submesh->vertexCount);
}

void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subsetIndex)
{
    VBO* vbo = mesh.GetSharedVBO(channels.GetSourceMap());
    if (vbo != nullptr)
        DrawVBOMeshRaw(*vbo, mesh, channels, subsetIndex);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex)
{
    DrawMeshInternal(channels, mesh, matrix, subsetIndex, kUniformScaleTransform);
}

void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subsetIndex)
{
    Matrix4x4f matrix;
    QuaternionToMatrix(rotation, matrix);
    matrix.SetPosition(position);
    DrawMeshInternal(channels, mesh, matrix, subsetIndex, kNoScaleTransform);
}

void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount)
{
    if (instanceCount > 1 && !gGraphicsCaps.hasInstancing)
    {
        ErrorString("Can't do instanced Graphics.DrawProcedural");
        return;
    }
    GetGfxDevice().DrawNullGeometry(topology, vertexCount, instanceCount);
    CountDraw(vertexCount * instanceCount, vertexCount * instanceCount);
}

void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBuffer* buffer, uint32_t argsOffset)
{
    if (!gGraphicsCaps.hasInstancing || !gGraphicsCaps.hasComputeShaders)
    {
        ErrorString("Can't do indirect Graphics.DrawProcedural");
        return;
    }
    if (buffer == nullptr || buffer->GetBufferHandle() == 0)
    {
        ErrorString("Graphics.DrawProcedural with invalid buffer");
        return;
    }
    GetGfxDevice().DrawNullGeometryIndirect(topology, buffer->GetBufferHandle(), argsOffset);
    CountDraw(1, 1);
}
} // namespace DrawUtil
