#include "Runtime/NavigationKit/Crowd/LocalBoundary.h"

#include <cstring>

#include "Runtime/NavigationKit/NavGeometry.h"
#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"

dtLocalBoundary::dtLocalBoundary() : m_nsegs(0) { reset(); }

void dtLocalBoundary::reset()
{
    m_center[0] = m_center[1] = m_center[2] = 3.402823466e+38f;
    m_nsegs = 0;
}

void dtLocalBoundary::addSegment(float dist, const float* s)
{
    Segment* seg = nullptr;
    if (m_nsegs == 0)
        seg = &m_segs[0];
    else if (dist >= m_segs[m_nsegs - 1].d)
    {
        if (m_nsegs >= MAX_LOCAL_SEGS)
            return;
        seg = &m_segs[m_nsegs];
    }
    else
    {
        int i = 0;
        for (; i < m_nsegs; ++i)
            if (dist <= m_segs[i].d)
                break;
        const int tgt = i + 1;
        const int n = (m_nsegs - i) < (MAX_LOCAL_SEGS - tgt) ? (m_nsegs - i) : (MAX_LOCAL_SEGS - tgt);
        if (n > 0)
            std::memmove(&m_segs[tgt], &m_segs[i], sizeof(Segment) * n);
        seg = &m_segs[i];
    }
    seg->d = dist;
    std::memcpy(seg->s, s, sizeof(float) * 6);
    if (m_nsegs < MAX_LOCAL_SEGS)
        m_nsegs++;
}

void dtLocalBoundary::update(dtPolyRef ref, const float* pos, float collisionQueryRange, dtNavMeshQuery* navquery,
                             const dtQueryFilter* filter)
{
    static const int MAX_SEGS_PER_POLY = DT_VERTS_PER_POLYGON * 3;
    if (!ref)
    {
        reset();
        return;
    }
    std::memcpy(m_center, pos, sizeof(m_center));

    dtPolyRef polys[MAX_LOCAL_POLYS];
    int npolys = 0;
    navquery->findLocalNeighbourhood(ref, pos, collisionQueryRange, filter, polys, nullptr, &npolys, MAX_LOCAL_POLYS);

    m_nsegs = 0;
    float segs[MAX_SEGS_PER_POLY * 6];
    dtPolyRef segRefs[MAX_SEGS_PER_POLY];
    const float rangeSqr = collisionQueryRange * collisionQueryRange;
    for (int j = 0; j < npolys; ++j)
    {
        int nsegs = 0;
        navquery->getPolyWallSegments(polys[j], filter, segs, segRefs, &nsegs, MAX_SEGS_PER_POLY);
        for (int k = 0; k < nsegs; ++k)
        {
            if (segRefs[k] != 0 && navquery->passFilter(segRefs[k], filter))
                continue;
            const float* s = &segs[k * 6];
            float tseg;
            const float distSqr = dtDistancePtSegSqr2D(pos, s, s + 3, tseg);
            if (distSqr > rangeSqr)
                continue;
            addSegment(distSqr, s);
        }
    }
}
