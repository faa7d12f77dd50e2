#pragma once
// The light manager: the registry of the lights that can light something (enabled lights on active game
// objects, in registration order) and the place where lighting decisions are made. It keeps the main
// light (the brightest directional light, scored on every change); per camera, between BeginRendering
// and EndRendering, it holds the active lights (those that can light something the camera sees, with
// their bounds, view depth, shadow range and screen rectangle), found at once or by one job on the job
// scheduler; per object it lists the lights touching it, ranks them and splits them into the forward
// base light, per-pixel add lights, up to four per-vertex lights and a spherical-harmonics remainder
// with the ambient colour and, for renderers that use them, the level's light probes folded in; and it
// writes the shader state for those choices.
//
// Threads: main thread, except the visible-light job. Between BeginRendering with the job and
// WaitForActiveLights (or EndRendering) the job reads every light and writes their screen rectangles:
// nothing may add, remove or change lights or their transforms, nor read the active lights.
// Per-object selection allocates nothing once the caller's blocks have grown: culled lights go to a
// scratch block rewound after each object.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class BuiltinShaderParamValues;
class Light;
struct ShadowCullData;
struct VisibleNode;

// An append-only byte buffer reused across objects and frames. It moves when it grows, so callers keep
// offsets, never pointers; rewinding sets the used size back and keeps the memory.
class DumbMemoryBlock
{
public:
    DumbMemoryBlock() = default;
    ~DumbMemoryBlock();
    DumbMemoryBlock(const DumbMemoryBlock&) = delete;
    DumbMemoryBlock& operator=(const DumbMemoryBlock&) = delete;

    // Room for `bytes` more at the end; grows to twice the capacity, or twice what is needed when larger.
    void* Append(size_t bytes);
    size_t GetUsedSize() const { return m_Used; }
    void SetUsedSize(size_t used) { m_Used = used; }
    size_t GetCapacity() const { return m_Capacity; }
    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    template<class T>
    T* At(size_t offset) { return reinterpret_cast<T*>(m_Data + offset); }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Capacity = 0;
    size_t m_Used = 0;
};

// One object's forward lighting; the lights follow the header directly (add lights, then vertex lights).
struct ForwardLightsBlock
{
    float sh[9][3];
    Light* mainLight;
    int32_t addLightCount;
    int32_t vertexLightCount;
    float lastAddLightFade;
    float lastVertexLightFade;

    Light* const* GetLights() const { return reinterpret_cast<Light* const*>(this + 1); }
    Light** GetLights() { return reinterpret_cast<Light**>(this + 1); }
};
static_assert(sizeof(ForwardLightsBlock) % alignof(Light*) == 0, "the lights follow the header aligned");

// One light that touches one object.
struct CulledLight
{
    Light* light;
    float importance;
    bool visible;
};

class LightManager
{
public:
    struct ActiveLight
    {
        Light* light;
        bool shadowsInRange;
        // Can light something the camera sees and may be a per-pixel light.
        bool visible;
        // Along the view direction from the camera; minus infinity for directional lights.
        float viewDepth;
        // Directional lights: centre 0, infinite extent.
        AABB bounds;
    };
    typedef dynamic_array<ActiveLight> ActiveLights;

    LightManager();
    ~LightManager();

    static void InitializeClass();
    static void CleanupClass();

    // Appends the light (unlinking it from any list first) and scores it as main light.
    void AddLight(Light* light);
    // Unlinks it; removing the main light re-scores every remaining light.
    void RemoveLight(Light* light);
    void LightColorShadowsHasChanged(Light& light);
    void FindNewMainLight();
    void LightHasMoved(Light*) {}
    Light* GetMainLight() const { return m_MainLight; }
    float GetMainLightScore() const { return m_MainLightScore; }
    List<Light>& GetAllLights() { return m_Lights; }
    // The registered lights of that type whose culling mask has the layer, in list order.
    std::vector<Light*> GetLights(int type, int layer);

    // Starts the camera's active-light search; `cullData` is borrowed until EndRendering.
    void BeginRendering(const ShadowCullData& cullData, bool useJob);
    // Joins the search job, if one runs, and takes its result.
    void WaitForActiveLights();
    void EndRendering();
    // Valid after WaitForActiveLights (or a BeginRendering without job).
    const ActiveLights& GetActiveLights() const { return m_ActiveLights; }
    bool IsRendering() const { return m_Rendering; }

    // Appends the lights touching one object to `scratch`, sorted by importance (highest first); returns
    // their count.
    int CullLights(const AABB& worldBounds, const AABB& localBounds, const Matrix4x4f& objectToWorld, float invScale,
        uint32_t layerMask, DumbMemoryBlock& scratch, bool skipAutoBaked, bool dualLightmaps) const;
    // Appends one ForwardLightsBlock for the node to `out`; `ambient` is in the active colour space. A
    // renderer lit by probes gets the interpolated probe added to the SH and its last probe cell updated.
    void FindForwardLightsForObject(const VisibleNode& node, bool objectLightmapped, bool dualLightmaps, bool vertexLitOnly,
        int pixelLightLimit, bool noAddPasses, const ColorRGBAf& ambient, DumbMemoryBlock& out, DumbMemoryBlock& scratch) const;
    // Appends a 32-bit count and that many lights.
    void FindVertexLightsForObject(const VisibleNode& node, bool objectLightmapped, DumbMemoryBlock& out,
        DumbMemoryBlock& scratch, bool dualLightmaps) const;

    static void SetupForwardBaseLights(const ForwardLightsBlock& block);
    static void SetupForwardAddLight(Light* light, float fade);
    static void SetupVertexLights(int count, Light* const* lights);

private:
    List<Light> m_Lights;
    ActiveLights m_ActiveLights;
    Light* m_MainLight;
    float m_MainLightScore;
    bool m_Rendering;
    bool m_UsingJob;
    bool m_ActiveLightsReady;
};

// Null outside InitializeClass .. CleanupClass.
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();

// Appends, in list order, one entry per light that survives the per-camera search. The job may run it
// on a worker thread.
void FindActiveLights(const ShadowCullData& cullData, List<Light>& lights, LightManager::ActiveLights& out);
// Adds one light to the block's SH with a weight (directional and point/spot approximations).
void AddLightToSH(const VisibleNode& node, const Light& light, ForwardLightsBlock& block, float weight);
// The seven SH vectors from nine RGB coefficients.
void SetSHConstants(const float sh[9][3], BuiltinShaderParamValues& params);
// Index of a built-in vector parameter by name, -1 when there is none.
int FindBuiltinVectorParamIndex(const char* name);
