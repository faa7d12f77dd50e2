#pragma once
// BaseRenderer: the part of every drawable thing that the scene registry, culling and the render loops
// see. It is not an Object: the renderer component derives from a component and from it, and the
// one-frame IntermediateRenderer from it alone. Its placement (TransformInfo) is cached and refreshed
// lazily: whoever reads the bounds or the placement goes through GetWorldAABB, GetLocalAABB or
// GetTransformInfo, which call UpdateTransformInfo once after the derived class marked the transform or
// the bounds dirty. The scene, culling and the render loops read and write the public fields directly.
// Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class ChannelAssigns;
class MaterialPropertyBlock;
struct VisibleNode;
namespace Nerin { class Material; }

enum class RendererType : uint8_t
{
    Unknown = 0,
    Mesh = 1,
    SkinnedMesh = 2,
    Cloth = 3,
    LegacyParticle = 5,
    Trail = 6,
    Line = 7,
    ParticleSystem = 8,
    Intermediate = 9
};

// A renderer's cached placement.
struct TransformInfo
{
    Matrix4x4f worldMatrix;
    AABB worldAABB;
    AABB localAABB;
    // 1 / the uniform scale of worldMatrix; 1 without scale.
    float invScale = 1.0F;
    TransformType transformType = kNoScaleTransform;
};

class BaseRenderer
{
public:
    explicit BaseRenderer(RendererType type);
    virtual ~BaseRenderer();
    BaseRenderer(const BaseRenderer&) = delete;
    BaseRenderer& operator=(const BaseRenderer&) = delete;

    // Draws one subset with the channel bindings of the current pass.
    virtual void Render(int subsetIndex, const ChannelAssigns& channels) = 0;
    // Recomputes m_TransformInfo from the renderer's placement.
    virtual void UpdateTransformInfo() = 0;
    virtual void RendererBecameVisible() { m_IsVisibleInScene = true; }
    virtual void RendererBecameInvisible() { m_IsVisibleInScene = false; }
    // 0 to 31.
    virtual int GetLayer() const = 0;
    // Added to the renderer's sort distance.
    virtual float GetSortingFudge() const { return 0.0F; }
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Nerin::Material> GetMaterial(int index) const = 0;
    // The mesh subset drawn with a material.
    virtual int GetSubsetIndex(int materialIndex) const { return materialIndex; }
    // 0: in no static batch.
    virtual int GetStaticBatchIndex() const { return 0; }
    virtual uint32_t GetMeshIDSmall() const { return 0; }

    // Light probes, for the lighting code that cannot see the renderer component: whether the renderer
    // is lit by the level's probes (never, unless a derived class keeps the switch), where they are
    // sampled for its node (the node's bounds centre unless a derived class anchors it), and the probe
    // cell it was last found in (-1 and forgotten unless a derived class keeps it).
    virtual bool GetUseLightProbes() const { return false; }
    virtual Vector3f GetLightProbeInterpolationPosition(const VisibleNode* node);
    virtual int GetLastLightProbeTetIndex() const { return -1; }
    virtual void SetLastLightProbeTetIndex(int) {}

    // Refresh the cache when a dirty flag is set, then copy the bounds out.
    void GetWorldAABB(AABB& out);
    void GetLocalAABB(AABB& out);
    // The refreshed placement.
    const TransformInfo& GetTransformInfo();
    // Calls UpdateTransformInfo and clears both dirty flags when either is set.
    void RefreshTransformInfoIfDirty();

    // The stored index with 255 reported as -1.
    int GetLightmapIndexInt() const { return m_LightmapIndex == 255 ? -1 : int(m_LightmapIndex); }
    // -1 stores 255 (none); 0 to 255 are stored; anything else stores 255 and logs an error.
    void SetLightmapIndexIntNoDirty(int index);
    bool IsLightmappedForRendering() const { return m_LightmapIndex < 254; }
    bool IsLightmappedForShadows() const { return m_LightmapIndex != 255; }
    RendererType GetRendererType() const { return m_RendererType; }

    // Scale (x, y) and offset (z, w) of the lightmap coordinates.
    Vector4f m_LightmapTilingOffset;
    const RendererType m_RendererType;
    // 0..253 a lightmap of the level, 254 lightmapped for shadows only, 255 none.
    uint8_t m_LightmapIndex;
    bool m_CastShadows;
    bool m_ReceiveShadows;
    // Between the became-visible and became-invisible notifications.
    bool m_IsVisibleInScene;
    bool m_TransformDirty;
    bool m_BoundsDirty;
    TransformInfo m_TransformInfo;
    // Per-renderer property overrides; owned by the derived class.
    MaterialPropertyBlock* m_CustomProperties;
};
