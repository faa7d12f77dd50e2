#pragma once
// The geometric tests shared by the navigation core. Points are arrays of 3 floats (x, y, z), y up; "2D"
// means the x-z plane. Polygons are arrays of corner points; edge j runs from corner j to corner j + 1 and
// the last edge back to corner 0. All functions are pure.

// The point of triangle abc closest to p in 3D.
void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c);

// Clips segment p0->p1 against a convex polygon in 2D; false when the segment misses it. t-min/t-max are
// the segment parameters of entry and exit, the edges their polygon edges (-1 when the segment starts or
// ends inside).
bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin, float& tmax, int& segMin,
                              int& segMax);

// Squared 2D distance from pt to segment pq and the clamped segment parameter of the closest point.
float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t);

// Whether p lies over triangle abc in 2D (with a small barycentric tolerance), and then the height there.
bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h);

// Whether pt lies inside the convex polygon (winding fixed; a point on an edge counts as inside).
bool dtPointInPolygon(const float* pt, const float* verts, int nverts);

// Squared 2D distance and segment parameter to every edge; returns whether pt is inside (crossing rule).
bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et);

// Separating-axis overlap of two convex polygons in 2D; polygons that only touch do not overlap.
bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb);

// The tile direction (0..7) of a point outside the x-z box [bmin, bmax), or 0xFF inside it.
int dtClassifyPoint(const float* pt, const float* bmin, const float* bmax);

// The smallest power of two not below v (0 for 0 and for values above 2^31), and the integer log2.
inline unsigned int dtNextPow2(unsigned int v)
{
    v--;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    v++;
    return v;
}

inline unsigned int dtIlog2(unsigned int v)
{
    unsigned int r = 0;
    while (v > 1)
    {
        v >>= 1;
        ++r;
    }
    return r;
}
