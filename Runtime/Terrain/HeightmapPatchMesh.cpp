// The vertices and indices of one terrain patch mesh.

#include <cstring>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Terrain/TerrainIndexGenerator.h"

namespace
{
const int kPatchVertexCount = Heightmap::kPatchSize * Heightmap::kPatchSize;
const uint32_t kPatchChannels = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskTexCoord0;

template<class T>
void WriteAt(uint8_t* base, uint32_t stride, int vertex, const T& value)
{
    std::memcpy(base + size_t(vertex) * stride, &value, sizeof(T));
}
}

void Heightmap::UpdatePatchMesh(Mesh& mesh, int i, int j, int level, int, const TerrainRenderer* renderer) const
{
    const uint32_t channels = mesh.GetAvailableChannels() | kPatchChannels;
    if (mesh.GetVertexCount() != kPatchVertexCount || (mesh.GetAvailableChannels() & kPatchChannels) != kPatchChannels)
        mesh.ResizeVertices(kPatchVertexCount, channels);

    VertexData& vertices = mesh.GetVertexDataForWriting();
    uint8_t* positions = vertices.GetChannelDataPtr(kShaderChannelVertex);
    uint8_t* normals = vertices.GetChannelDataPtr(kShaderChannelNormal);
    uint8_t* uvs = vertices.GetChannelDataPtr(kShaderChannelTexCoord0);
    const uint32_t positionStride = vertices.GetChannelStride(kShaderChannelVertex);
    const uint32_t normalStride = vertices.GetChannelStride(kShaderChannelNormal);
    const uint32_t uvStride = vertices.GetChannelStride(kShaderChannelTexCoord0);

    const int step = 1 << level;
    const float uScale = float(step) / float(m_Width - 1);
    const float vScale = float(step) / float(m_Height - 1);
    const float uOffset = float(16 * i * step) / float(m_Width - 1);
    const float vOffset = float(16 * j * step) / float(m_Height - 1);
    for (int a = 0; a < kPatchSize; ++a)
        for (int b = 0; b < kPatchSize; ++b)
        {
            const int x = (16 * i + a) * step;
            const int z = (16 * j + b) * step;
            const int vertex = a * kPatchSize + b;
            WriteAt(positions, positionStride, vertex, Vector3f(m_Scale.x * float(x), GetHeight(x, z), m_Scale.z * float(z)));
            WriteAt(normals, normalStride, vertex, CalculateNormalSobelRespectingNeighbors(x, z, renderer));
            WriteAt(uvs, uvStride, vertex, Vector2f(float(a) * uScale + uOffset, float(b) * vScale + vOffset));
        }
    mesh.SetBounds(GetBounds(i, j, level));
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
}

void Heightmap::UpdatePatchIndices(Mesh& mesh, int, int, int, int edgeMask)
{
    unsigned count = 0;
    const uint16_t* strip = TerrainIndexGenerator::GetOptimizedIndexStrip(edgeMask, count);
    if (mesh.GetSubMeshCount() == 0)
        mesh.SetSubMeshCount(1);
    mesh.SetIndicesComplex(strip, int(count), 0, kPrimitiveTriangleStripDeprecated,
                           Mesh::k16BitIndices | Mesh::kDontSupportSubMeshVertexRanges);
}
