#include "Runtime/Filters/Misc/LineBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VBO.h"

namespace
{
    uint8_t LineColorChannel(uint8_t start, uint8_t end, float t)
    {
        const float v = (float(start) / 255.0F) * (1.0F - t) + (float(end) / 255.0F) * t;
        if (v < 0.0F)
            return 0;
        if (v > 1.0F)
            return 255;
        return uint8_t(v * 255.0F + 0.5F);
    }

    void LineWriteVertex(uint8_t* out, float x, float y, float z, ColorRGBA32 color, float u, float v)
    {
        const float position[3] = {x, y, z};
        const float uv[2] = {u, v};
        std::memcpy(out, position, 12);
        std::memcpy(out + 12, &color, 4);
        std::memcpy(out + 16, uv, 8);
    }
}

ColorRGBA32 LineBlendColors(ColorRGBA32 start, ColorRGBA32 end, float t)
{
    return ColorRGBA32(LineColorChannel(start.r, end.r, t), LineColorChannel(start.g, end.g, t), LineColorChannel(start.b, end.b, t),
                       LineColorChannel(start.a, end.a, t));
}

ColorRGBA32 LineGradientColor(const ColorRGBA32* stops, float t)
{
    // Each channel on its own with an arithmetic (flooring) shift: blending two channels in one packed
    // word would carry a negative difference of green or alpha out of its byte.
    const int g = int(t * 262143.0);
    const int segment = std::min(std::max(g >> 16, 0), 3);
    const int f = (g >> 8) & 0xFF;
    const ColorRGBA32& c0 = stops[segment];
    const ColorRGBA32& c1 = stops[segment + 1];
    ColorRGBA32 out;
    for (int c = 0; c < 4; ++c)
        out[c] = uint8_t(int(c0[c]) + ((int(c1[c]) - int(c0[c])) * f >> 8));
    return out;
}

void Build3DLine(LineParameters* parameters, const Vector3f* points, int count)
{
    const Matrix4x4f& toCamera = parameters->cameraTransform;
    uint8_t* out = static_cast<uint8_t*>(parameters->outVertices);
    MinMaxAABB& bounds = *parameters->outAABB;
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    const float lastIndex = float(count - 1);
    Vector3f d(0.0F, 0.0F, 0.0F);
    for (int i = 0; i < count; ++i)
    {
        const Vector3f p = toCamera.MultiplyPoint3(points[i]);
        // The last point keeps the direction of the last segment.
        if (i + 1 < count)
            d = p - toCamera.MultiplyPoint3(points[i + 1]);
        // The screen-plane part of p x d, p being also the ray from the camera to the point.
        float sx = p.y * d.z - p.z * d.y;
        float sy = p.z * d.x - p.x * d.z;
        const float lengthSquared = sx * sx + sy * sy;
        if (lengthSquared != 0.0F)
        {
            const float inverse = 1.0F / std::sqrt(lengthSquared);
            sx *= inverse;
            sy *= inverse;
        }
        const float t = float(i) / lastIndex;
        const float halfWidth = (parameters->startWidth * (1.0F - t) + parameters->endWidth * t) * 0.5F;
        sx *= halfWidth;
        sy *= halfWidth;
        ColorRGBA32 color = parameters->gradient != nullptr ? LineGradientColor(parameters->gradient, t)
                                                            : LineBlendColors(parameters->m_StartColor, parameters->m_EndColor, t);
        if (swizzle)
            std::swap(color.r, color.b);
        LineWriteVertex(out + size_t(2 * i) * kLineVertexSize, p.x - sx, p.y - sy, p.z, color, t, 1.0F);
        LineWriteVertex(out + size_t(2 * i + 1) * kLineVertexSize, p.x + sx, p.y + sy, p.z, color, t, 0.0F);
        bounds.Encapsulate(points[i]);
    }
    bounds.Encapsulate(points[count - 1]);
}

LineScratchPoints::LineScratchPoints(int count) : m_Points(nullptr), m_OnHeap(false)
{
    if (count <= kLineStackPoints)
    {
        m_Points = reinterpret_cast<Vector3f*>(m_Stack);
        return;
    }
    m_OnHeap = true;
    m_Points = static_cast<Vector3f*>(NERIN_MALLOC_ALIGNED(kMemRendererTemp, size_t(count) * sizeof(Vector3f), 16));
}

LineScratchPoints::~LineScratchPoints()
{
    if (m_OnHeap)
        NERIN_FREE(kMemRendererTemp, m_Points);
}

bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, MinMaxAABB& bounds, const ChannelAssigns& channels,
                   const MaterialPropertyBlock* properties)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr || count < 2)
        return false;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO& vbo = device.GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t vertexCount = uint32_t(count) * 2;
    if (!vbo.GetChunk(kLineChannelMask, vertexCount, 0, DynamicVBO::kDrawTriangleStrip, &vertices, &indices))
        return false;
    MinMaxAABB built = bounds;
    parameters.outVertices = vertices;
    parameters.outAABB = &built;
    parameters.cameraTransform = camera->GetWorldToCameraMatrix();
    Build3DLine(&parameters, points, count);
    vbo.ReleaseChunk(vertexCount, 0);
    bounds = built;
    parameters.outVertices = nullptr;
    parameters.outAABB = nullptr;

    // The vertices are in camera space.
    const Matrix4x4f cameraToWorld = camera->GetCameraToWorldMatrix();
    device.SetWorldMatrix(cameraToWorld.GetPtr());
    if (properties != nullptr)
        device.SetMaterialProperties(*properties);
    vbo.DrawChunk(channels);
    return true;
}
