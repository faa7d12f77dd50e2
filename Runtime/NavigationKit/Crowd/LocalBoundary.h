#pragma once
// dtLocalBoundary: the up to 8 nearest wall segments around a crowd agent, gathered from the polygons it
// can reach within a range without overlapping layers, sorted by distance from the point they were
// gathered around. Walls are edges with nothing across or with a polygon the agent's filter refuses.

#include "Runtime/NavigationKit/NavNode.h"

class dtNavMeshQuery;

class dtLocalBoundary
{
public:
    static const int MAX_LOCAL_SEGS = 8;
    static const int MAX_LOCAL_POLYS = 16;

    dtLocalBoundary();

    // Centre at the largest float, no segments.
    void reset();
    void update(dtPolyRef ref, const float* pos, float collisionQueryRange, dtNavMeshQuery* navquery, const dtQueryFilter* filter);

    const float* getCenter() const { return m_center; }
    int getSegmentCount() const { return m_nsegs; }
    // Six floats: p then q.
    const float* getSegment(int i) const { return m_segs[i].s; }
    float getSegmentDistanceSqr(int i) const { return m_segs[i].d; }

private:
    struct Segment
    {
        float s[6];
        float d;
    };

    void addSegment(float dist, const float* s);

    float m_center[3];
    Segment m_segs[MAX_LOCAL_SEGS];
    int m_nsegs;
};
