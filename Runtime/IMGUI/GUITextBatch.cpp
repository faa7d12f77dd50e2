#include "Runtime/IMGUI/GUITextBatch.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Textures/Texture.h"

namespace
{
const uint32_t kTextBatchChannelMask = kShaderChannelMaskVertex | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;

struct TextBatch
{
    // Cleared, never shrunk: a steady GUI reuses the same storage every frame.
    std::vector<TextBatchVertex> vertices;
    std::vector<uint16_t> indices;
    int textureID = 0;
    Matrix4x4f projection;
    int viewport[4] = {0, 0, 0, 0};
    int textCount = 0;
    // Each text's vertex bounds (left, top, right, bottom), in the order added; cleared, never shrunk.
    std::vector<Rectf> bounds;
};
TextBatch s_Batch;

bool IsIdentity(const float* m)
{
    return std::memcmp(m, Matrix4x4f::identity.GetPtr(), sizeof(float) * 16) == 0;
}

bool SameState(GfxDevice& device, int textureID)
{
    if (textureID != s_Batch.textureID || std::memcmp(device.GetProjectionMatrix(), s_Batch.projection.GetPtr(), sizeof(float) * 16) != 0)
        return false;
    int viewport[4];
    device.GetViewport(viewport);
    return std::memcmp(viewport, s_Batch.viewport, sizeof(viewport)) == 0;
}

void DrawBatch()
{
    TextBatch& batch = s_Batch;
    Nerin::Material* material = GetGUITextMaterial();
    if (batch.indices.empty() || material == nullptr || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    const uint32_t vertexCount = uint32_t(batch.vertices.size());
    const uint32_t indexCount = uint32_t(batch.indices.size());
    if (!vbo.GetChunk(kTextBatchChannelMask, vertexCount, indexCount, DynamicVBO::kDrawIndexedTriangles, &vertexMemory, &indexMemory))
        return;
    std::memcpy(vertexMemory, batch.vertices.data(), vertexCount * sizeof(TextBatchVertex));
    std::memcpy(indexMemory, batch.indices.data(), indexCount * sizeof(uint16_t));
    vbo.ReleaseChunk(vertexCount, indexCount);

    // The device state the texts were added under; whatever has changed since without flushing the
    // batch is put back for the draw and restored after it.
    const Matrix4x4f projection(device.GetProjectionMatrix());
    const bool projectionMoved = std::memcmp(projection.GetPtr(), batch.projection.GetPtr(), sizeof(float) * 16) != 0;
    int viewport[4];
    device.GetViewport(viewport);
    const bool viewportMoved = std::memcmp(viewport, batch.viewport, sizeof(viewport)) != 0;
    const Matrix4x4f view(device.GetViewMatrix());
    const Matrix4x4f world(device.GetWorldMatrix());
    const bool transformed = !IsIdentity(view.GetPtr()) || !IsIdentity(world.GetPtr());
    if (projectionMoved)
        device.SetProjectionMatrix(batch.projection);
    if (viewportMoved)
        device.SetViewport(batch.viewport[0], batch.viewport[1], batch.viewport[2], batch.viewport[3]);
    if (transformed)
    {
        device.SetViewMatrix(Matrix4x4f::identity.GetPtr());
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
    }

    material->SetColor(Tintcraft::FastPropertyName("_Color"), ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
    material->SetTexture(Tintcraft::FastPropertyName("_MainTex"), dynamic_instanceID_cast<Texture*>(batch.textureID));
    const int passCount = material->GetPassCount();
    for (int pass = 0; pass < passCount; ++pass)
        if (const ChannelAssigns* channels = material->SetPass(pass, 0, false))
            vbo.DrawChunk(*channels);

    if (transformed)
    {
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(world.GetPtr());
    }
    if (viewportMoved)
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    if (projectionMoved)
        device.SetProjectionMatrix(projection);
}

void Empty()
{
    s_Batch.vertices.clear();
    s_Batch.indices.clear();
    s_Batch.bounds.clear();
    s_Batch.textCount = 0;
}

void AddBounds(size_t firstVertex)
{
    const std::vector<TextBatchVertex>& vertices = s_Batch.vertices;
    if (firstVertex >= vertices.size())
        return;
    float left = vertices[firstVertex].x, right = left, top = vertices[firstVertex].y, bottom = top;
    for (size_t i = firstVertex + 1; i < vertices.size(); ++i)
    {
        left = std::min(left, vertices[i].x);
        right = std::max(right, vertices[i].x);
        top = std::min(top, vertices[i].y);
        bottom = std::max(bottom, vertices[i].y);
    }
    s_Batch.bounds.push_back(Rectf(left, top, right - left, bottom - top));
}

void DrawAndEmpty()
{
    DrawBatch();
    Empty();
}
} // namespace

bool AddToGUITextBatch(TextMeshGenerator2& generator, Texture* texture, const Vector2f& offset)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (s_Batch.textCount == 0)
        {
            s_Batch.textureID = textureID;
            s_Batch.projection = Matrix4x4f(device.GetProjectionMatrix());
            device.GetViewport(s_Batch.viewport);
        }
        else if (!SameState(device, textureID))
        {
            FlushGUITextBatch();
            continue;
        }
        const size_t firstVertex = s_Batch.vertices.size();
        if (generator.AppendToBatch(offset, s_Batch.vertices, s_Batch.indices))
        {
            AddBounds(firstVertex);
            if (s_Batch.textCount++ == 0)
                DeferDraws(&DrawAndEmpty);
            return true;
        }
        // Full: the texts held so far go first.
        FlushGUITextBatch();
    }
    return false;
}

GUITextBatchBypass::GUITextBatchBypass(const Rectf& rect)
{
    if (s_Batch.textCount == 0 || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!SameState(device, s_Batch.textureID) || !IsIdentity(device.GetViewMatrix()) || !IsIdentity(device.GetWorldMatrix()))
        return;
    // A pixel is drawn when its centre lies inside a triangle, and a draw's triangles lie inside its
    // vertices' bounds: two draws whose bounds are apart write no pixel in common, in either order.
    // The margin takes in the pixel snapping of a GUI texture's edges and any rounding.
    const float kMargin = 1.0F;
    const float left = std::min(rect.x, rect.x + rect.width) - kMargin, right = std::max(rect.x, rect.x + rect.width) + kMargin;
    const float top = std::min(rect.y, rect.y + rect.height) - kMargin, bottom = std::max(rect.y, rect.y + rect.height) + kMargin;
    // Written as "apart on some axis", so that a rectangle with a NaN is never taken as apart.
    for (const Rectf& text : s_Batch.bounds)
        if (!(right < text.x || text.x + text.width < left || bottom < text.y || text.y + text.height < top))
            return;
    CancelDeferredDraws(&DrawAndEmpty);
    m_IsHolding = true;
}

GUITextBatchBypass::~GUITextBatchBypass()
{
    if (m_IsHolding && s_Batch.textCount != 0)
        DeferDraws(&DrawAndEmpty);
}

void FlushGUITextBatch()
{
    CancelDeferredDraws(&DrawAndEmpty);
    if (s_Batch.textCount != 0)
        DrawAndEmpty();
}

void ClearGUITextBatch()
{
    CancelDeferredDraws(&DrawAndEmpty);
    Empty();
}
