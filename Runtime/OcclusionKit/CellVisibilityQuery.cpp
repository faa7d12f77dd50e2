#include "Runtime/OcclusionKit/CellVisibilityQuery.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace cellvis
{
namespace
{
Plane NormalizedPlane(const Vector4f& v)
{
    Plane plane(v.x, v.y, v.z, v.w);
    plane.NormalizeRobust();
    return plane;
}

struct Box
{
    Vector3f minimum, maximum;
};

// Every cell of every area the box overlaps, touching counts.
template<class Visit>
bool AnyCellOverlapping(const CellVisibilityData& data, const Vector3f& minimum, const Vector3f& maximum, Visit visit)
{
    for (const Area& area : data.GetAreas())
    {
        const Vector3f areaMaximum = area.Maximum();
        int first[3], last[3];
        bool overlaps = true;
        for (int axis = 0; axis < 3 && overlaps; ++axis)
        {
            if (maximum[axis] < area.minimum[axis] || minimum[axis] > areaMaximum[axis])
            {
                overlaps = false;
                break;
            }
            const double top = double(area.cells[axis]) - 1.0;
            const double from = std::floor((double(minimum[axis]) - area.minimum[axis]) / area.cellSize[axis]);
            const double to = std::floor((double(maximum[axis]) - area.minimum[axis]) / area.cellSize[axis]);
            first[axis] = int(std::clamp(from, 0.0, top));
            last[axis] = int(std::clamp(to, 0.0, top));
        }
        if (!overlaps)
            continue;
        for (int z = first[2]; z <= last[2]; ++z)
            for (int y = first[1]; y <= last[1]; ++y)
                for (int x = first[0]; x <= last[0]; ++x)
                    if (visit(area.firstCell + uint32_t(x) + area.cells[0] * (uint32_t(y) + area.cells[1] * uint32_t(z))))
                        return true;
    }
    return false;
}

bool IsSet(const uint32_t* bits, uint32_t index)
{
    return (bits[index / 32] >> (index % 32)) & 1u;
}
} // namespace

bool ViewPlanes::Intersects(const Vector3f& minimum, const Vector3f& maximum) const
{
    const Vector3f center = (minimum + maximum) * 0.5F;
    const Vector3f extent = (maximum - minimum) * 0.5F;
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& n = planes[i].normal;
        const float reach = std::fabs(n.x) * extent.x + std::fabs(n.y) * extent.y + std::fabs(n.z) * extent.z;
        if (Dot(n, center) + planes[i].distance + reach < 0.0F)
            return false;
    }
    return true;
}

bool IsBoxInsideAreas(const CellVisibilityData& data, const Vector3f& minimum, const Vector3f& maximum)
{
    // What is left of the box once the areas are taken away, as closed boxes (a face shared with an area
    // stays in a piece, so adjacent areas still cover it).
    const int kMaxPieces = 64;
    Box pieces[kMaxPieces];
    Box next[kMaxPieces];
    int count = 1;
    pieces[0] = {minimum, maximum};
    for (const Area& area : data.GetAreas())
    {
        const Vector3f lo = area.minimum, hi = area.Maximum();
        int made = 0;
        for (int i = 0; i < count; ++i)
        {
            Box rest = pieces[i];
            bool apart = false;
            for (int axis = 0; axis < 3; ++axis)
                apart = apart || rest.maximum[axis] < lo[axis] || rest.minimum[axis] > hi[axis];
            if (apart)
            {
                if (made == kMaxPieces)
                    return false;
                next[made++] = rest;
                continue;
            }
            for (int axis = 0; axis < 3; ++axis)
            {
                if (rest.minimum[axis] < lo[axis])
                {
                    if (made == kMaxPieces)
                        return false;
                    Box below = rest;
                    below.maximum[axis] = lo[axis];
                    next[made++] = below;
                    rest.minimum[axis] = lo[axis];
                }
                if (rest.maximum[axis] > hi[axis])
                {
                    if (made == kMaxPieces)
                        return false;
                    Box above = rest;
                    above.minimum[axis] = hi[axis];
                    next[made++] = above;
                    rest.maximum[axis] = hi[axis];
                }
            }
        }
        std::copy(next, next + made, pieces);
        count = made;
        if (count == 0)
            return true;
    }
    return false;
}
} // namespace cellvis

using namespace cellvis;

bool CellVisibilityRegion::IsAABBVisible(const Vector3f& minimum, const Vector3f& maximum) const
{
    if (!m_View.Intersects(minimum, maximum))
        return false;
    if (m_Data == nullptr || !IsBoxInsideAreas(*m_Data, minimum, maximum))
        return true;
    return AnyCellOverlapping(*m_Data, minimum, maximum, [this](uint32_t cell) { return IsSet(m_CellBits, cell); });
}

CellVisibilityQuery::CellVisibilityQuery(const CellVisibilityData& data) : m_Data(data)
{
    m_Seen.resize(data.GetWordsPerCell());
}

bool CellVisibilityQuery::IsHiddenByGates(uint32_t k) const
{
    for (uint32_t term = m_Data.TermStart(k); term < m_Data.TermStart(k + 1); ++term)
    {
        bool allClosed = true;
        for (uint32_t r = m_Data.GateStart(term); allClosed && r < m_Data.GateStart(term + 1); ++r)
            allClosed = !IsGateOpen(m_Data.GateAt(r));
        if (allClosed)
            return true;
    }
    return false;
}

void CellVisibilityQuery::QueryCameraVisibility(uint32_t, OcclusionIndexList& visible, const OcclusionCamera& camera)
{
    visible.Clear();
    ViewPlanes view;
    const Matrix4x4f& m = camera.m_WorldToClip;
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    view.planes[0] = NormalizedPlane(r3 + r0);
    view.planes[1] = NormalizedPlane(r3 - r0);
    view.planes[2] = NormalizedPlane(r3 + r1);
    view.planes[3] = NormalizedPlane(r3 - r1);
    view.planes[4] = NormalizedPlane(r3 + r2);
    view.planes[5] = NormalizedPlane(r3 - r2);
    view.count = 6;
    for (int i = 0; i < camera.m_UserClipPlaneCount; ++i)
        view.planes[view.count++] = camera.m_UserClipPlanes[i];

    // Where the camera's rays start: its position and its near plane's corners.
    Vector3f start[5] = {camera.m_Position};
    bool known = std::isfinite(camera.m_Position.x) && std::isfinite(camera.m_Position.y) && std::isfinite(camera.m_Position.z);
    Matrix4x4f clipToWorld;
    known = known && InvertMatrix4x4_Full(m.GetPtr(), clipToWorld.GetPtr());
    for (int corner = 0; known && corner < 4; ++corner)
    {
        const float x = (corner & 1) ? 1.0F : -1.0F, y = (corner & 2) ? 1.0F : -1.0F;
        const Vector4f clip(x, y, -1.0F, 1.0F);
        const float w = Dot(clipToWorld.GetRow(3), clip);
        if (!(std::fabs(w) > 1e-20F))
            known = false;
        else
        {
            start[1 + corner] = Vector3f(Dot(clipToWorld.GetRow(0), clip), Dot(clipToWorld.GetRow(1), clip), Dot(clipToWorld.GetRow(2), clip)) / w;
            known = std::isfinite(start[1 + corner].x) && std::isfinite(start[1 + corner].y) && std::isfinite(start[1 + corner].z);
        }
    }
    Vector3f minimum = start[0], maximum = start[0];
    for (int i = 1; known && i < 5; ++i)
    {
        minimum = Min(minimum, start[i]);
        maximum = Max(maximum, start[i]);
    }
    // Rounding in the inverse must not shrink the box.
    const Vector3f slack(1e-4F * (1.0F + std::fabs(minimum.x) + std::fabs(maximum.x)), 1e-4F * (1.0F + std::fabs(minimum.y) + std::fabs(maximum.y)),
                         1e-4F * (1.0F + std::fabs(minimum.z) + std::fabs(maximum.z)));
    minimum -= slack;
    maximum += slack;

    const uint32_t objects = uint32_t(m_Data.GetObjectCount());
    if (!known || !IsBoxInsideAreas(m_Data, minimum, maximum))
    {
        for (uint32_t i = 0; i < objects && visible.Push(int(i)); ++i)
            ;
        if (m_Region != nullptr)
        {
            m_Region->m_View = view;
            m_Region->m_Data = nullptr;
        }
        return;
    }

    std::fill(m_Seen.begin(), m_Seen.end(), 0u);
    uint32_t* seen = m_Seen.data();
    const uint32_t words = m_Data.GetWordsPerCell();
    AnyCellOverlapping(m_Data, minimum, maximum, [&](uint32_t cell) {
        const uint32_t* row = m_Data.CellWords(cell);
        for (uint32_t w = 0; w < words; ++w)
            seen[w] |= row[w];
        for (uint32_t k = m_Data.ConditionalStart(cell); k < m_Data.ConditionalStart(cell + 1); ++k)
        {
            const uint32_t target = m_Data.ConditionalTarget(k);
            if (!IsSet(seen, target) && !IsHiddenByGates(k))
                seen[target / 32] |= 1u << (target % 32);
        }
        return false;
    });

    for (uint32_t w = 0; w * 32 < objects; ++w)
        for (uint32_t bits = seen[w]; bits != 0; bits &= bits - 1)
        {
            const uint32_t index = w * 32 + uint32_t(__builtin_ctz(bits));
            if (index >= objects)
                break;
            if (!visible.Push(int(index)))
                break;
        }

    if (m_Region != nullptr)
    {
        m_Region->m_View = view;
        m_Region->m_Data = &m_Data;
        const uint32_t cells = m_Data.GetCellCount();
        std::memset(m_Region->m_CellBits, 0, sizeof(m_Region->m_CellBits));
        for (uint32_t c = 0; c < cells; ++c)
            if (IsSet(seen, objects + c))
                m_Region->m_CellBits[c / 32] |= 1u << (c % 32);
    }
}
