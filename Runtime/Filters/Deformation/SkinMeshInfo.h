#pragma once
// CPU skinning: one SkinMeshInfo describes one mesh to deform, from its source vertices (stream 0 of a
// skinned mesh: position, then optionally normal and tangent at the offsets the record gives) to a
// destination of the same layout, with the per-vertex influences the mesh supplies and one pose matrix
// per bone. DeformSkinnedMesh runs a record on the calling thread; the device's skinning batch copies
// each record and runs DeformSkinnedMeshJob on the job scheduler. A record only reads its source, its
// influences and its poses and writes only its destination, so records run in parallel.
//
// The pose array is owned by the record from AllocatePose until ReleasePose; whoever finishes the record
// releases it exactly once (the device batch at its end, the baking path after deforming).

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

struct GPUSkinningInfo;
struct MeshBlendShape;
struct MeshBlendShapeVertex;

struct SkinMeshInfo
{
    int bonesPerVertex = 0;             // 1, 2 or 4; anything else writes nothing
    const void* compactSkin = nullptr;  // int32 / BoneInfluence2 / BoneInfluence per vertex, as bonesPerVertex says
    int boneCount = 0;                  // 0: the vertices are copied, not skinned
    const void* srcVertices = nullptr;
    void* destVertices = nullptr;
    int srcStride = 0;
    int destStride = 0;
    int copyDataOffset = 0;             // extra bytes copied unchanged, in whole 32-bit words
    int copyDataSize = 0;
    int normalOffset = 0;               // same offset in source and destination
    int tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;          // only with skinNormals
    int vertexCount = 0;
    Matrix4x4f* cachedPose = nullptr;   // boneCount matrices, 64-byte aligned, label "Skinning"
    int blendshapeCount = 0;
    const float* blendshapeWeights = nullptr;
    const MeshBlendShape* blendshapes = nullptr;
    const MeshBlendShapeVertex* blendshapeVertices = nullptr;
    bool memExport = false;             // skinned by the device itself (never on the OpenGL device)
    GPUSkinningInfo* gpuSkinningInfo = nullptr;

    SkinMeshInfo() = default;

    // Allocates `count` pose matrices into cachedPose, replacing the pointer without releasing an earlier array.
    void AllocatePose(int count);
    // Frees cachedPose when set; the pointer is left as it is, so release a record once.
    void ReleasePose() const;
};

// boneCount 0: copies vertexCount * srcStride bytes; otherwise SkinMesh.
void DeformSkinnedMesh(SkinMeshInfo& info);
// The job-scheduler entry: the argument is a SkinMeshInfo; returns null.
void* DeformSkinnedMeshJob(void* info);
// Runs the loop that matches the record's influence count and channels.
void SkinMesh(SkinMeshInfo& info);

// The deformation loops, one per influence count and channel set; only the plain blended transform (0).
enum TransformInstruction
{
    kNormal = 0
};
template<TransformInstruction kInstruction, int kBonesPerVertex, bool kSkinNormals, bool kSkinTangents>
void SkinGeneric(SkinMeshInfo& info);
