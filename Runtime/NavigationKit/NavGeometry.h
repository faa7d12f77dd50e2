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
// Inline, like the two below: the path search calls them for every polygon it reaches.
inline float dtDistancePtSegSqr2D(const float* pt, const float* p, const float* q, float& t)
{
    const float pqx = q[0] - p[0];
    const float pqz = q[2] - p[2];
    float dx = pt[0] - p[0];
    float dz = pt[2] - p[2];
    const float d = pqx * pqx + pqz * pqz;
    t = pqx * dx + pqz * dz;
    if (d > 0)
        t /= d;
    if (t < 0)
        t = 0;
    else if (t > 1)
        t = 1;
    dx = p[0] + t * pqx - pt[0];
    dz = p[2] + t * pqz - pt[2];
    return dx * dx + dz * dz;
}

// Whether p lies over triangle abc in 2D (with a small barycentric tolerance), and then the height there.
inline bool dtClosestHeightPointTriangle(const float* p, const float* a, const float* b, const float* c, float& h)
{
    const float v0[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float v1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float v2[3] = {p[0] - a[0], p[1] - a[1], p[2] - a[2]};
    const float dot00 = v0[0] * v0[0] + v0[2] * v0[2];
    const float dot01 = v0[0] * v1[0] + v0[2] * v1[2];
    const float dot02 = v0[0] * v2[0] + v0[2] * v2[2];
    const float dot11 = v1[0] * v1[0] + v1[2] * v1[2];
    const float dot12 = v1[0] * v2[0] + v1[2] * v2[2];
    const float invDenom = 1.0f / (dot00 * dot11 - dot01 * dot01);
    const float u = (dot11 * dot02 - dot01 * dot12) * invDenom;
    const float v = (dot00 * dot12 - dot01 * dot02) * invDenom;
    const float kEps = 1e-4f;
    if (u >= -kEps && v >= -kEps && (u + v) <= 1 + kEps)
    {
        h = a[1] + v0[1] * u + v1[1] * v;
        return true;
    }
    return false;
}

// Whether pt lies inside the convex polygon (winding fixed; a point on an edge counts as inside).
bool dtPointInPolygon(const float* pt, const float* verts, int nverts);

// Squared 2D distance and segment parameter to every edge; returns whether pt is inside (crossing rule).
inline bool dtDistancePtPolyEdgesSqr(const float* pt, const float* verts, int nverts, float* ed, float* et)
{
    bool inside = false;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        if (((vi[2] > pt[2]) != (vj[2] > pt[2])) && (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
            inside = !inside;
        ed[j] = dtDistancePtSegSqr2D(pt, vj, vi, et[j]);
    }
    return inside;
}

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
