#pragma once
// DrawUtil: drawing a mesh outside the batching paths, with the material pass the caller has set up. A
// subset index picks a submesh clamped to the mesh's list: taken as unsigned, anything past the last
// submesh selects the last (so -1 selects the last). The Raw forms expect the object matrix loaded; the
// DrawMesh forms load one and restore the device's view and world matrices afterwards. The procedural
// forms draw without vertex buffers. Every call draws at once (the device may run it later on its render
// thread). Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ChannelAssigns;
class ComputeBuffer;
class Matrix4x4f;
class Mesh;
class Quaternionf;
class VBO;
class Vector3f;
struct SubMesh;

namespace DrawUtil
{
// The submesh a subset index picks; null for a mesh without submeshes.
const SubMesh* PickSubMesh(const Mesh& mesh, int subsetIndex);
// Draws the picked submesh from a buffer that holds the mesh's vertices and indices (the channel mask
// is not used).
void DrawVBOMeshRaw(VBO& vbo, Mesh& mesh, const ChannelAssigns& channels, int subsetIndex, uint32_t channelMask = 0);
// Draws the picked submesh from the mesh's shared buffer with the channels the pass reads; nothing when
// the mesh has no buffer.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subsetIndex);
// With an object-to-world matrix declared uniformly scaled; subset -1 draws every submesh in order.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subsetIndex);
// At a position with a rotation, declared unscaled.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation, int subsetIndex);
// Geometry without vertex buffers; several instances need instancing.
void DrawProcedural(GfxPrimitiveType topology, int vertexCount, int instanceCount);
// The counts come from the buffer at argsOffset bytes; needs instancing and compute shaders.
void DrawProceduralIndirect(GfxPrimitiveType topology, ComputeBuffer* buffer, uint32_t argsOffset);
}
