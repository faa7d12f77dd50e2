#pragma once
// ParticleSystemRenderer (class 199, base Renderer, renderer type 8): the draw settings of a particle
// system on the same game object, stored after the renderer's fields. A new renderer is not visible until
// a particle system hands it bounds. It draws its system's particles together with those of descendant
// systems that have no renderer of their own, as camera-space billboard quads written into the device's
// dynamic vertex buffer in chunks; the batch renderer's groups share one chunk. Main thread.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;
class ParticleSystem;
struct ParticleSystemParticles;
struct ParticleSystemParticlesTempData;
struct ParticleSystemVertex;
struct BatchInstanceData;

enum ParticleSystemRenderMode
{
    kParticleSystemRenderBillboard = 0,
    kParticleSystemRenderStretched = 1,
    kParticleSystemRenderHorizontalBillboard = 2,
    kParticleSystemRenderVerticalBillboard = 3,
    kParticleSystemRenderMesh = 4
};

enum ParticleSystemSortMode
{
    kParticleSystemSortNone = 0,
    kParticleSystemSortByDistance = 1,
    kParticleSystemSortYoungestFirst = 2,
    kParticleSystemSortOldestFirst = 3
};

// The draw settings as one record, in memory order.
struct ParticleSystemRendererData
{
    int32_t renderMode = kParticleSystemRenderBillboard;
    int32_t sortMode = kParticleSystemSortNone;
    float maxParticleSize = 0.5F;
    float cameraVelocityScale = 0.0F;
    float velocityScale = 0.0F;
    float lengthScale = 2.0F;
    float sortingFudge = 0.0F;
    float normalDirection = 1.0F;
};

class ParticleSystemRenderer : public Renderer
{
    NERIN_DECLARE_OBJECT(ParticleSystemRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE(ParticleSystemRenderer)
public:
    enum
    {
        kMaxMeshes = 4
    };

    ParticleSystemRenderer(MemLabelId label, ObjectCreationMode mode);
    ~ParticleSystemRenderer() override;

    void Reset() override;
    // The renderer's wake-up, then the mesh cache.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The renderer's checks, then maxParticleSize at least 0 (a NaN becomes 0) and normalDirection into
    // [0, 1].
    void CheckConsistency() override;
    // Placement and bounds: the local box of the particles; the world box is that box moved and turned
    // by the transform, whose scale the particles never take.
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    // In the scene with its bounds refreshed while the game object has a particle system; otherwise out
    // of the per-frame update list.
    void UpdateRenderer() override;
    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    // Culling's verdicts, passed on to the particle system on the same game object, which culls or
    // resumes its simulation.
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    float GetSortingFudge() const override { return m_Data.sortingFudge; }

    // The particles' bounds in the renderer's local space, handed over by the frame update; the renderer
    // joins the per-frame update list, whose pass makes it visible with these bounds.
    void Update(const AABB& localBounds);
    const AABB& GetLocalSpaceAABB() const { return m_LocalSpaceAABB; }
    bool GetVisible() const { return m_Visible; }

    // Drawing. RenderInternal with vertices writes 4 x particleCount vertices there and draws nothing;
    // without, it draws in chunks of at most kParticleSystemMaxParticlesPerChunk particles.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns& channels);
    static void RenderBatch(const BatchInstanceData* instances, size_t count, size_t particleCount, const ChannelAssigns& channels);
    static void RenderInternal(ParticleSystem& system, const ParticleSystemRenderer& renderer, const ChannelAssigns& channels,
                               ParticleSystemVertex* vertices, unsigned particleCount);
    // The walk over the systems a renderer draws: its own and, below it, children with a particle system
    // but no renderer of their own.
    static void CalculateTotalParticleCount(unsigned& count, ParticleSystem& system, bool first);
    static void SetUsesAxisOfRotationRec(ParticleSystem& system, bool first);
    // The bounds of everything the renderer draws, in its space: boxes of systems simulating in world
    // space are brought there with worldToLocal, the renderer's own (unscaled) inverse placement, for
    // descendants too, which have no renderer of their own; local-space boxes are merged as they are.
    static void CombineBoundsRec(ParticleSystem& system, MinMaxAABB& bounds, bool first, const Matrix4x4f& worldToLocal);
    static void CombineParticleBuffersRec(int& offset, ParticleSystemParticles& combined, ParticleSystemParticlesTempData& temp,
                                          ParticleSystem& system, bool first, bool usesAxisOfRotation);

    ParticleSystemRendererData& GetData() { return m_Data; }
    const ParticleSystemRendererData& GetData() const { return m_Data; }
    PPtr<Mesh>& GetMeshSlot(int index) { return m_Mesh[index]; }
    // Rebuilds the cache from the four slots: the meshes with exactly one submesh packed to the front in
    // slot order, each with its triangle list (a strip unrolled; another topology gives an empty list).
    void UpdateCachedMesh();
    Mesh* GetCachedMesh(int index) const { return m_CachedMesh[index]; }
    const dynamic_array<uint16_t>& GetCachedIndexBuffer(int index) const { return m_CachedIndexBuffer[index]; }

private:
    ParticleSystemRendererData m_Data;
    PPtr<Mesh> m_Mesh[kMaxMeshes];
    Mesh* m_CachedMesh[kMaxMeshes] = {};
    dynamic_array<uint16_t> m_CachedIndexBuffer[kMaxMeshes];
    AABB m_LocalSpaceAABB;
};

template<class TransferFunction>
void ParticleSystemRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data.renderMode, "m_RenderMode");
    transfer.Transfer(m_Data.maxParticleSize, "m_MaxParticleSize");
    transfer.Transfer(m_Data.cameraVelocityScale, "m_CameraVelocityScale");
    transfer.Transfer(m_Data.velocityScale, "m_VelocityScale");
    transfer.Transfer(m_Data.lengthScale, "m_LengthScale");
    transfer.Transfer(m_Data.sortingFudge, "m_SortingFudge");
    transfer.Transfer(m_Data.normalDirection, "m_NormalDirection");
    transfer.Transfer(m_Data.sortMode, "m_SortMode");
    transfer.Transfer(m_Mesh[0], "m_Mesh");
    transfer.Transfer(m_Mesh[1], "m_Mesh1");
    transfer.Transfer(m_Mesh[2], "m_Mesh2");
    transfer.Transfer(m_Mesh[3], "m_Mesh3");
}

void RegisterClass_ParticleSystemRenderer();
