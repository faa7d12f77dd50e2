#pragma once
// The geometry of billboard particles: sorting of the particle arrays, the per-draw constants and one
// generator per billboard mode writing four camera-space vertices per particle. Main thread, while
// drawing; nothing here allocates except the sort records of large systems.

#include <cstddef>
#include <cstdint>

#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct ParticleSystemParticles;
struct ParticleSystemParticlesTempData;

// The interleaved vertex of billboard particles (vertex, normal, colour, uv0, tangent: mask 47).
struct ParticleSystemVertex
{
    Vector3f vert;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    float tangent[4]; // next frame's (u, v), blend towards it, 0
};
static_assert(sizeof(ParticleSystemVertex) == 52, "particle vertices are 52 bytes");

enum
{
    kParticleSystemVertexChannelMask = 47,
    kParticleSystemMaxParticlesPerChunk = 5333
};

struct ParticleSort
{
    int index;
    int key;
    static bool CompareValue(const ParticleSort& a, const ParticleSort& b) { return a.key < b.key; }
};

// Computed once per draw, read by every generator.
struct ParticleSystemGeomConstInputData
{
    Matrix4x4f viewMatrix;
    Vector3f cameraVelocity;
    const uint16_t* meshIndexBuffer[ParticleSystemRenderer::kMaxMeshes] = {};
    int meshIndexCount[ParticleSystemRenderer::kMaxMeshes] = {};
    int numTilesX = 1;
    int numTilesY = 1;
    float maxPlaneScale = 0.0F;
    float maxOrthoSize = 0.0F;
    float numTilesTotal = 1.0F;
    float invNumTilesX = 1.0F;
    float invNumTilesY = 1.0F;
    Vector3f xSpan;
    Vector3f ySpan;
    bool usesSheetIndex = false;
    float bentNormalFactor = 0.0F;
    Vector3f bentNormalVector;
};

// What the constants need to know of the camera drawing.
struct ParticleSystemCameraInfo
{
    bool orthographic = false;
    float farPlaneWorldSpaceLength = 0.0F; // width of the view at the far plane
    float farClip = 1.0F;
    Vector3f velocity;                     // world space
};

// The sort keys of particles 0..n-1; returns n. Keys are products truncated to int, INT_MIN outside.
size_t GenerateSortIndices(ParticleSort* out, const Vector3f& viewAxis, const ParticleSystemParticles& particles,
                           ParticleSystemSortMode mode);
// Reorders the particle arrays (and the per-frame values when swapTempData) to ascending keys.
void Sort(const Matrix4x4f& matrix, ParticleSystemParticles& particles, ParticleSystemSortMode mode,
          ParticleSystemParticlesTempData* temp, bool swapTempData);

// Fills every field but the mesh index buffers from the view matrix V, the camera, the settings and the
// tile counts of the renderer's own system.
void BuildGeomConstInputData(ParticleSystemGeomConstInputData& input, const Matrix4x4f& viewMatrix,
                             const ParticleSystemCameraInfo& camera, const ParticleSystemRendererData& settings,
                             int numTilesX, int numTilesY, bool usesSheetIndex);

// Writes four vertices per particle first..first+count-1 from out for render modes 0 to 3. Any other mode
// writes nothing and returns false, so that the caller draws nothing for it.
bool DrawParticlesInternal(const ParticleSystemGeomConstInputData& input, const ParticleSystemRendererData& settings,
                           const Matrix4x4f& modelView, const Matrix4x4f& inverseView, const ParticleSystemParticles& particles,
                           const ParticleSystemParticlesTempData& temp, ParticleSystemVertex* out, size_t first, size_t count,
                           int renderMode);
