#pragma once
// The LOD group manager decides, for every cull, which level of each LOD group is drawn and how strongly
// neighbouring levels cross-fade. Each registered (enabled, active) LODGroup owns one entry of three
// parallel flat arrays, indexed by the group's manager index: the active mask, the fade and the selection
// data. Entry 0 is a dummy no group owns; its mask stays 0, so a scene node under group index 0 that
// lists LOD levels is never drawn. A cull computes every mask in one pass (squared distances, one square
// root per group) and the per-node test is a byte lookup. The quality settings write the bias and the
// first usable level through ILODGroupManager. Main thread only.

#include <cstdint>

#include "Runtime/Interfaces/ILODGroupManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class LODGroup;
class BaseRenderer;
struct CullingParameters;

const int kMaximumLODLevels = 8;

class LODGroupManager : public ILODGroupManager
{
public:
    struct LODSelectionData
    {
        Vector3f worldReferencePoint;
        // Square of the largest lodDistances entry.
        float maxDistanceSqr = 0.0F;
        // World size / the level's screen-relative height.
        float lodDistances[kMaximumLODLevels] = {};
        int32_t lodCount = 0;
        // Width of the cross-fade band in distance units; 0 no fading.
        float fadeDistance = 0.0F;
        LODGroup* group = nullptr;
        // Not 0: the mask forced on the group whatever the distance.
        int32_t forceLODMask = 0;
    };

    LODGroupManager();

    // Appends the group's entries, stores the new index in the group and fills its selection data.
    void AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Moves the last group into the hole (telling it its new index); the group's index becomes -1.
    void RemoveLODGroup(LODGroup& group);
    void UpdateLODGroupParameters(int index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // Every group's mask and fade for one cull; the masks stay valid until the next call.
    const uint8_t* CalculateLODMasks(const CullingParameters& parameters);
    uint32_t GetLODMaskCount() const { return uint32_t(m_LODMasks.size()); }
    // The cross-fade factor of a renderer listed by `rendererMask` levels of group `groupIndex`.
    float CalculateLODFade(uint32_t groupIndex, uint32_t rendererMask) const;
    void ClearAllForceLODMask();

    void SetLODBias(float bias) override { m_LODBias = bias; }
    void SetMaximumLODLevel(int level) override { m_MaximumLODLevel = level; }
    float GetLODBias() const { return m_LODBias; }
    int GetMaximumLODLevel() const { return m_MaximumLODLevel; }

    size_t GetLODGroupEntryCount() const { return m_SelectionData.size(); }
    LODSelectionData& GetSelectionData(int index) { return m_SelectionData[size_t(index)]; }
    uint8_t GetLODMask(int index) const { return m_LODMasks[size_t(index)]; }
    float GetLODFade(int index) const { return m_LODFades[size_t(index)]; }

private:
    dynamic_array<uint8_t> m_LODMasks;
    dynamic_array<float> m_LODFades;
    dynamic_array<LODSelectionData> m_SelectionData;
    float m_LODBias;
    int32_t m_MaximumLODLevel;
};

// Create (with the dummy entry) and destroy the manager; it installs itself as ILODGroupManager.
void InitializeLODGroupManager();
void CleanupLODGroupManager();
LODGroupManager& GetLODGroupManager();
// Null before creation and after clean-up.
LODGroupManager* GetLODGroupManagerPtr();

// Functions of the culling parameters.
// tan of half the vertical field of view.
float CalculateFOVHalfAngle(const CullingParameters& parameters);
// The height of an object of `size` at `distance` relative to the view height.
float DistanceToRelativeHeight(const CullingParameters& parameters, float distance, float size);
float CalculateLODDistance(float relativeHeight, float size);
// out[0] = 2h, out[1] = 2h / pixel height, h the half view height at distance 1 (or the orthographic size).
void CalculateLODFudge(const CullingParameters& parameters, float out[2]);
// No renderer fades between levels.
inline bool DoesRendererSupportLODFade(const BaseRenderer&) { return false; }
