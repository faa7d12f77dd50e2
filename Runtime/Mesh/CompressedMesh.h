#pragma once
// Packed bit vectors and the lossy packed form of a mesh. Each vector keeps its values in one byte array
// read as a little-endian bit stream (stream bit i is bit i mod 8 of byte i / 8; a value of b bits takes
// b consecutive bits, least significant first, with no gaps). Floats are quantised over one shared range,
// integers take the fewest bits their largest value needs, and a unit quaternion takes 32 bits (the
// largest component dropped and rebuilt).
//
// Stored vectors are checked before they are unpacked (IsConsistent: bit sizes up to 32, exactly
// (items x bits + 7) / 8 data bytes, and at most kMaxPackedVectorItems items, since a vector of 0 bits
// claims its items without any data); unpacking never reads past the data. The records are plain values
// without locks, usable on any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Serialize/SerializeUtility.h"

class Mesh;
class Quaternionf;

enum { kMaxPackedVectorItems = 1 << 24 };

class PackedFloatVector
{
public:
    // Packs chunkCount chunks of floatsPerChunk consecutive floats, chunk k starting k * chunkStride
    // bytes after data. With adjustBitSize the bit count grows by ceil(log2(range)), kept within 1..24.
    void PackFloats(const float* data, int floatsPerChunk, int chunkStride, int chunkCount, int bitSize, bool adjustBitSize);
    // Writes chunkCount chunks (-1: every stored value) starting at stored value `start`.
    void UnpackFloats(float* data, int floatsPerChunk, int chunkStride, int start = 0, int chunkCount = -1) const;

    bool IsConsistent() const;
    uint32_t GetNumItems() const { return m_NumItems; }
    bool IsEmpty() const { return m_NumItems == 0; }
    void Clear() { *this = PackedFloatVector(); }

    uint32_t m_NumItems = 0;
    float m_Range = 0.0F;
    float m_Start = 0.0F;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)
};

class PackedIntVector
{
public:
    void PackInts(const uint32_t* data, int count);
    void PackInts(const uint16_t* data, int count);
    // Writes m_NumItems values.
    void UnpackInts(uint32_t* data) const;
    void UnpackInts(uint16_t* data) const;

    bool IsConsistent() const;
    uint32_t GetNumItems() const { return m_NumItems; }
    bool IsEmpty() const { return m_NumItems == 0; }
    void Clear() { *this = PackedIntVector(); }

    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;
    uint8_t m_BitSize = 0;

    DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)
};

class PackedQuatVector
{
public:
    void PackQuats(const Quaternionf* data, int count);
    // Writes m_NumItems quaternions.
    void UnpackQuats(Quaternionf* data) const;

    bool IsConsistent() const;
    uint32_t GetNumItems() const { return m_NumItems; }
    bool IsEmpty() const { return m_NumItems == 0; }

    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;

    DECLARE_SERIALIZE_NO_PPTR(PackedBitVector)
};

class CompressedMesh
{
public:
    // Packs the mesh at level 1, 2 or 3 (other levels give float vectors 0 bits).
    void Compress(Mesh& mesh, int level);
    // Fills the mesh's vertices, indices, skin and (when stored) bind poses. False, with the reason and
    // the mesh untouched, when the record's counts, bit sizes or data lengths do not fit together.
    bool Decompress(Mesh& mesh, std::string* reason = nullptr) const;

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;

    DECLARE_SERIALIZE_NO_PPTR(CompressedMesh)

private:
    bool Validate(std::string& reason) const;
};

// Bits per float value of each compression level (index 0 unused).
struct MeshCompressionBits
{
    int vertices, uv, normals, tangents;
};
MeshCompressionBits GetMeshCompressionBits(int level);

template<class TransferFunction>
void PackedFloatVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Range, "m_Range");
    transfer.Transfer(m_Start, "m_Start");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template<class TransferFunction>
void PackedIntVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Transfer(m_BitSize, "m_BitSize");
    transfer.Align();
}

template<class TransferFunction>
void PackedQuatVector::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_NumItems, "m_NumItems");
    transfer.Transfer(m_Data, "m_Data");
    transfer.Align();
    transfer.Align();
}

template<class TransferFunction>
void CompressedMesh::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_UV, "m_UV");
    transfer.Transfer(m_BindPoses, "m_BindPoses");
    transfer.Transfer(m_Normals, "m_Normals");
    transfer.Transfer(m_Tangents, "m_Tangents");
    transfer.Transfer(m_Weights, "m_Weights");
    transfer.Transfer(m_NormalSigns, "m_NormalSigns");
    transfer.Transfer(m_TangentSigns, "m_TangentSigns");
    transfer.Transfer(m_BoneIndices, "m_BoneIndices");
    transfer.Transfer(m_Triangles, "m_Triangles");
    transfer.Transfer(m_Colors, "m_Colors");
}
