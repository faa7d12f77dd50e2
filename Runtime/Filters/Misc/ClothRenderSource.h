#pragma once
// What the cloth renderer reads of the cloth on its game object: the render mesh the simulation leaves,
// the counts around it, and the suspension a renderer out of sight asks for. The physics components
// implement it; the views stay valid until the cloth's next step or rebuild. Main thread only.

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/dynamic_array.h"

class Vector2f;
class Vector3f;
class Vector4f;

struct ClothRenderMesh
{
    const Vector3f* positions = nullptr;
    uint32_t positionCount = 0;
    const Vector3f* normals = nullptr;
    const uint16_t* indices = nullptr;
    uint32_t indexCount = 0;
    const Vector2f* uv = nullptr;
    uint32_t uvCount = 0;
    const Vector2f* uv1 = nullptr;
    uint32_t uv1Count = 0;
    const Vector4f* tangents = nullptr;
    uint32_t tangentCount = 0;
    // The renderer may resize it (new colours opaque white).
    dynamic_array<ColorRGBA32>* colors = nullptr;
    uint32_t renderVertexCount = 0;
    uint32_t renderIndexCount = 0;
};

class IClothRenderSource
{
public:
    // Brings the render mesh up to the last simulation step.
    virtual void ProcessMeshForRenderer() = 0;
    // The vertices the cloth processed (0 until it has a render mesh).
    virtual uint32_t GetProcessedVertexCount() const = 0;
    // The vertex count the simulation wrote since the renderer last consumed it; 0 once consumed.
    virtual uint32_t GetNewDataCount() const = 0;
    virtual void ClearNewData() = 0;
    virtual ClothRenderMesh GetRenderMesh() = 0;
    // true adds one reason to pause the simulation, false removes one.
    virtual void SetSuspended(bool suspended) = 0;

protected:
    ~IClothRenderSource() = default;
};
