#pragma once
// The query and the visibility region of the player's kit over a loaded cell visibility block
// (CellVisibilityData.h). A camera's rays start on its near plane, so the cells a query reads are those
// that the box around the camera's position and its near plane's corners overlaps; the targets seen from
// any of them are seen. A camera whose box is not wholly inside the block's areas sees everything: the
// block knows nothing of what can be seen from outside its cells. Private to the kit.

#include <cstdint>

#include "Runtime/OcclusionKit/CellVisibilityData.h"

namespace cellvis
{
const uint32_t kRegionCellWords = kMaxCells / 32;

// Planes with inward normals: x * normal + distance >= 0 inside.
struct ViewPlanes
{
    Plane planes[6 + OcclusionCamera::kMaxUserClipPlanes];
    int count = 0;
    // Whether the box is not wholly outside any plane.
    bool Intersects(const Vector3f& minimum, const Vector3f& maximum) const;
};

// Whether the box lies wholly inside the union of the areas.
bool IsBoxInsideAreas(const CellVisibilityData& data, const Vector3f& minimum, const Vector3f& maximum);
} // namespace cellvis

class CellVisibilityRegion : public OcclusionRegion
{
public:
    bool IsAABBVisible(const Vector3f& minimum, const Vector3f& maximum) const override;

    // What the query leaves: the view, and the cells seen (null data: every box in view is seen).
    cellvis::ViewPlanes m_View;
    const CellVisibilityData* m_Data = nullptr;
    uint32_t m_CellBits[cellvis::kRegionCellWords];
};

class CellVisibilityQuery : public OcclusionQuery
{
public:
    explicit CellVisibilityQuery(const CellVisibilityData& data);

    void SetGateStates(const OcclusionGateStates* states) override { m_GateStates = states; }
    void SetVisibilityRegionOutput(OcclusionRegion* region) override { m_Region = static_cast<CellVisibilityRegion*>(region); }
    void QueryCameraVisibility(uint32_t flags, OcclusionIndexList& visible, const OcclusionCamera& camera) override;
    bool SupportsFrustumCulling() const override { return false; }

private:
    bool IsGateOpen(uint32_t gate) const { return m_GateStates == nullptr || m_GateStates->GetState(int(gate)); }
    // Whether some term of conditional k has all its gates closed.
    bool IsHiddenByGates(uint32_t k) const;

    const CellVisibilityData& m_Data;
    const OcclusionGateStates* m_GateStates = nullptr;
    CellVisibilityRegion* m_Region = nullptr;
    // The targets seen by this query's cells; sized once.
    CellVisibilityWords m_Seen;
};
