#pragma once
// Index and vertex helpers of the device-level batching (GfxDevice::Begin/End*Batching).

#include <cstddef>
#include <cstdint>

class Matrix4x4f;
struct VertexBufferData;

// Writes the indices rebased by baseVertex - firstVertex; in a strip that is not the first of the batch
// (baseVertex not 0) two joining indices come first, and an odd count repeats the last index. Returns
// the number of indices written.
size_t TransformIndices(uint16_t* dest, const void* indexData, size_t firstIndexByte, size_t indexCount, size_t firstVertex, size_t baseVertex,
                        bool strip);
// Appends unchanged indices at dest + count with the same strip joining; advances count.
void AppendMeshIndices(uint16_t* dest, size_t& count, const uint16_t* src, size_t srcCount, bool strip);
// Writes vertexCount vertices from firstVertex, transformed by xform, interleaved in the default layout
// of the channels in channelMask; returns the vertices written.
size_t TransformVertices(uint8_t* dest, const Matrix4x4f& xform, const VertexBufferData& vertices, size_t firstVertex, size_t vertexCount,
                         uint32_t channelMask);
