#include "Runtime/Filters/Misc/ClothRenderer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Misc/ClothRenderSource.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(ClothRenderer, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ClothRenderer)
INSTANTIATE_TEMPLATE_TRANSFER(ClothRenderer)

namespace
{
    // The interactive cloth's class: its component query also finds derived classes.
    constexpr int kInteractiveClothClassID = 160;
    std::vector<ClothRenderer*> s_ClothRenderers;
} // namespace

ClothRenderer::ClothRenderer(MemLabelId label, ObjectCreationMode mode) : Super(RendererType::Cloth, label, mode)
{
    s_ClothRenderers.push_back(this);
}

ClothRenderer::~ClothRenderer()
{
    s_ClothRenderers.erase(std::remove(s_ClothRenderers.begin(), s_ClothRenderers.end(), this), s_ClothRenderers.end());
    UnloadVBOFromGfxDevice();
}

IClothRenderSource* ClothRenderer::Cloth() const
{
    Nerin::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? dynamic_cast<IClothRenderSource*>(go->QueryComponentImplementation(kInteractiveClothClassID)) : nullptr;
}

void ClothRenderer::Reset()
{
    Super::Reset();
    m_PauseWhenNotVisible = true;
}

void ClothRenderer::CreateVBO()
{
    // Without a device nothing is drawn.
    if (!IsGfxDevice())
        return;
    m_VBO = GetGfxDevice().CreateVBO();
    m_VBO->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    m_VBO->SetIndicesDynamic(true);
    m_ChannelsInVBO = 0;
}

void ClothRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_VBO == nullptr)
        CreateVBO();
}

void ClothRenderer::ReloadVBOToGfxDevice()
{
    if (m_VBO == nullptr)
        CreateVBO();
}

void ClothRenderer::UnloadVBOFromGfxDevice()
{
    if (m_VBO != nullptr && IsGfxDevice())
        GetGfxDevice().DeleteVBO(m_VBO);
    m_VBO = nullptr;
}

void ClothRenderer::ReloadAllVBOs()
{
    for (ClothRenderer* renderer : s_ClothRenderers)
        renderer->ReloadVBOToGfxDevice();
}

void ClothRenderer::UnloadAllVBOs()
{
    for (ClothRenderer* renderer : s_ClothRenderers)
        renderer->UnloadVBOFromGfxDevice();
}

void ClothRenderer::RendererBecameVisible()
{
    Super::RendererBecameVisible();
    if (m_IsPaused)
    {
        m_IsPaused = false;
        if (IClothRenderSource* cloth = Cloth())
            cloth->SetSuspended(false);
    }
}

void ClothRenderer::RendererBecameInvisible()
{
    Super::RendererBecameInvisible();
    if (m_PauseWhenNotVisible && !m_IsPaused)
        if (IClothRenderSource* cloth = Cloth())
        {
            m_IsPaused = true;
            cloth->SetSuspended(true);
        }
}

void ClothRenderer::UpdateClothVerticesFromPhysics()
{
    IClothRenderSource* cloth = Cloth();
    if (cloth == nullptr)
        return;
    cloth->ProcessMeshForRenderer();
    cloth->ClearNewData();
    UpdateAABB();
}

void ClothRenderer::UpdateAABB()
{
    IClothRenderSource* cloth = Cloth();
    const uint32_t count = cloth != nullptr ? cloth->GetProcessedVertexCount() : 0;
    if (count == 0)
        m_AABB = AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F));
    else
    {
        const ClothRenderMesh mesh = cloth->GetRenderMesh();
        m_AABB = AABB(mesh.positions[0], Vector3f(0.0F, 0.0F, 0.0F));
        for (uint32_t i = 0; i < count && i < mesh.positionCount; ++i)
            m_AABB.Encapsulate(mesh.positions[i]);
    }
    BoundsChanged();
    m_AABBDirty = false;
}

void ClothRenderer::UpdateTransformInfo()
{
    if (m_AABBDirty)
        UpdateClothVerticesFromPhysics();
    TransformInfo& info = m_TransformInfo;
    info.worldMatrix = Matrix4x4f::identity;
    info.transformType = TransformType(0);
    info.invScale = 1.0F;
    info.worldAABB = m_AABB;
    if (Transform* transform = Nerin::Component::GetGameObjectPtr() != nullptr ? QueryTransform() : nullptr)
        TransformAABB(m_AABB, transform->GetWorldToLocalMatrixNoScale(), info.localAABB);
    else
        info.localAABB = m_AABB;
}

void ClothRenderer::UpdateClothVBOImmediate(uint32_t requested)
{
    IClothRenderSource* cloth = Cloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    ClothRenderMesh mesh = cloth->GetRenderMesh();
    const uint32_t n = mesh.positionCount;
    uint32_t available = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor;
    if (mesh.uvCount == n)
        available |= kShaderChannelMaskTexCoord0;
    if (mesh.uv1Count == n)
        available |= kShaderChannelMaskTexCoord1;
    if (mesh.tangentCount == n)
        available |= kShaderChannelMaskTangent;
    if (mesh.colors->size() != n)
        mesh.colors->resize_initialized(n, ColorRGBA32(255, 255, 255, 255));
    const uint32_t used = available & requested;

    static const int kOrder[] = {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelColor,
                                 kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelTangent};
    VertexBufferData vertices;
    uint32_t stride = 0;
    for (int channel : kOrder)
    {
        if (!(used & (1U << channel)))
            continue;
        ChannelInfo& info = vertices.channels[channel];
        info.stream = 0;
        info.offset = uint8_t(stride);
        info.format = uint8_t(VBO::GetDefaultChannelFormat(channel));
        info.dimension = uint8_t(VBO::GetDefaultChannelDimension(channel));
        stride += uint32_t(VBO::GetDefaultChannelByteSize(channel));
    }
    vertices.streams[0].channelMask = used;
    vertices.streams[0].stride = uint8_t(stride);
    vertices.vertexCount = mesh.renderVertexCount;
    vertices.bufferSize = stride * mesh.renderVertexCount;
    m_VBO->SetVertexStreamMode(0, VBO::kStreamModeWritePersist);
    m_VBO->UpdateVertexData(vertices);

    IndexBufferData indices;
    indices.indices = mesh.indices;
    indices.count = mesh.renderIndexCount;

    VertexStreamData stream;
    if (!m_VBO->MapVertexStream(stream, 0))
        return;
    uint8_t* out = stream.buffer;
    const uint32_t count = std::min(mesh.renderVertexCount, n);
    auto put = [&out](const void* value, size_t size) {
        std::memcpy(out, value, size);
        out += size;
    };
    for (uint32_t i = 0; i < count; ++i)
    {
        if (used & kShaderChannelMaskVertex)
            put(&mesh.positions[i], 12);
        if (used & kShaderChannelMaskNormal)
            put(&mesh.normals[i], 12);
        if (used & kShaderChannelMaskColor)
            put(&(*mesh.colors)[i], 4);
        if (used & kShaderChannelMaskTexCoord0)
            put(&mesh.uv[i], 8);
        if (used & kShaderChannelMaskTexCoord1)
            put(&mesh.uv1[i], 8);
        if (used & kShaderChannelMaskTangent)
            put(&mesh.tangents[i], 16);
    }
    m_VBO->UnmapVertexStream(0);
    m_ChannelsInVBO = used;
    m_VBO->UpdateIndexData(indices);
}

void ClothRenderer::Render(int, const ChannelAssigns& channels)
{
    IClothRenderSource* cloth = Cloth();
    if (cloth == nullptr || m_VBO == nullptr)
        return;
    const uint32_t requested = channels.GetSourceMap();
    if (cloth->GetProcessedVertexCount() == 0 && cloth->GetNewDataCount() == 0)
        return;
    const bool upload = (requested & ~m_ChannelsInVBO) != 0 || cloth->GetNewDataCount() != 0 || m_VBO->IsVertexBufferLost();
    if (upload)
    {
        if (cloth->GetNewDataCount() != 0)
            UpdateClothVerticesFromPhysics();
        UpdateClothVBOImmediate(requested);
    }
    if (const MaterialPropertyBlock* properties = GetPropertyBlockIfSet())
        GetGfxDevice().SetMaterialProperties(*properties);
    const ClothRenderMesh mesh = cloth->GetRenderMesh();
    m_VBO->DrawVBO(channels, 0, mesh.renderIndexCount, kPrimitiveTriangles, 0, mesh.renderVertexCount);
}
