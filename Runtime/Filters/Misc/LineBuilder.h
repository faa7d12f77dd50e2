#pragma once
// The line builder: a polyline becomes a camera-facing triangle strip of two vertices per point, pushed
// apart in the camera's screen plane by half the width at the point. Width, colour and the texture
// coordinate u run from the first point (t = 0) to the last (t = 1) by point index, not by length. The
// strip is written straight into memory the caller hands in (the device's per-frame dynamic buffer), in
// the camera's space, so it is rebuilt for every camera and every draw and never kept.
//
// Vertex layout: 24 bytes, the default formats of position, colour and UV0 (channel mask 13): position
// x, y, z floats; colour bytes r, g, b, a (r and b exchanged when the device wants that order); u, v
// floats. Build3DLine and the colour helpers are pure functions of their input (any thread);
// DrawLineStrip draws on the main thread, while a camera renders.

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class ChannelAssigns;
class MaterialPropertyBlock;

// The meta flag of the line and trail settings in their stored layouts.
constexpr TransferMetaFlags kLineSettingMetaFlag = TransferMetaFlags(1u << 11);

// Bytes per vertex of the strip and the channels it holds (position, colour, UV0).
constexpr int kLineVertexSize = 24;
constexpr uint32_t kLineChannelMask = 13;

// A colour gradient of N stops, stop 0 at t = 0 and stop N - 1 at t = 1; stored as "Gradient" with the
// children "m_Color[0]" ... "m_Color[N-1]".
template<int N>
struct GradientDeprecated
{
    ColorRGBA32 m_Color[N];

    static const char* GetTypeString() { return "Gradient"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static_assert(N <= 10, "stop names hold one digit");
        char name[] = "m_Color[0]";
        for (int i = 0; i < N; ++i)
        {
            name[8] = char('0' + i);
            transfer.Transfer(m_Color[i], name);
        }
    }
};

struct LineParameters
{
    // Where Build3DLine writes 2 x count vertices; set before each build.
    void* outVertices = nullptr;
    // Grown by every input point; set before each build.
    MinMaxAABB* outAABB = nullptr;
    // Five stops; when set, the two colours below are not used.
    const ColorRGBA32* gradient = nullptr;
    ColorRGBA32 m_StartColor;
    ColorRGBA32 m_EndColor;
    // World-to-camera matrix of the camera being drawn; set before each build.
    Matrix4x4f cameraTransform = Matrix4x4f::identity;
    float startWidth = 1.0F;
    float endWidth = 1.0F;

    static const char* GetTypeString() { return "LineParameters"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(startWidth, "startWidth", kLineSettingMetaFlag);
        transfer.Transfer(endWidth, "endWidth", kLineSettingMetaFlag);
        transfer.Transfer(m_StartColor, "m_StartColor", kLineSettingMetaFlag);
        transfer.Transfer(m_EndColor, "m_EndColor", kLineSettingMetaFlag);
    }
};

// Builds the strip of `count` points (at least 2): 2 x count vertices at parameters->outVertices, and
// parameters->outAABB grown by every point (the points themselves, not their camera-space images, and
// without the widths).
void Build3DLine(LineParameters* parameters, const Vector3f* points, int count);

// The colour at t between two colours: each channel as a float blend of byte / 255, clamped, back to a
// byte rounded half up.
ColorRGBA32 LineBlendColors(ColorRGBA32 start, ColorRGBA32 end, float t);
// The colour at t of a five-stop gradient: g = trunc(t x 262143), segment g >> 16, blend factor bits 8
// to 15 of g; per channel c0 + floor((c1 - c0) x f / 256).
ColorRGBA32 LineGradientColor(const ColorRGBA32* stops, float t);

// The world points of one draw: on the stack up to kLineStackPoints (n x 12 + 15 bytes of at most
// 1999), else from the heap under "RendererTemp" and freed with the scratch. Get() is 16-byte aligned,
// and null when the heap had no room.
class LineScratchPoints
{
public:
    static constexpr int kLineStackPoints = 165;
    explicit LineScratchPoints(int count);
    ~LineScratchPoints();
    LineScratchPoints(const LineScratchPoints&) = delete;
    LineScratchPoints& operator=(const LineScratchPoints&) = delete;
    Vector3f* Get() { return m_Points; }
    bool IsOnHeap() const { return m_OnHeap; }

private:
    alignas(16) unsigned char m_Stack[kLineStackPoints * sizeof(Vector3f)];
    Vector3f* m_Points;
    bool m_OnHeap;
};

// Draws the strip of `count` world points (at least 2) through the device's dynamic buffer as one
// triangle strip without indices: built with the rendering camera's world-to-camera matrix and drawn
// with its camera-to-world matrix as world matrix, after the property block when there is one. `bounds`
// is the box the build grows. False, drawing nothing and leaving `bounds` alone, when no camera is being
// rendered or the buffer gives no chunk.
bool DrawLineStrip(LineParameters& parameters, const Vector3f* points, int count, MinMaxAABB& bounds, const ChannelAssigns& channels,
                   const MaterialPropertyBlock* properties);
