#include "Runtime/NavigationKit/NavGeometry.h"

#include <cmath>

namespace
{
inline float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline void Sub(float* out, const float* a, const float* b)
{
    out[0] = a[0] - b[0];
    out[1] = a[1] - b[1];
    out[2] = a[2] - b[2];
}
inline void Copy(float* out, const float* a)
{
    out[0] = a[0];
    out[1] = a[1];
    out[2] = a[2];
}
inline float Perp2D(const float* u, const float* v) { return u[2] * v[0] - u[0] * v[2]; }
inline float Dot2D(const float* u, const float* v) { return u[0] * v[0] + u[2] * v[2]; }
} // namespace

void dtClosestPtPointTriangle(float* closest, const float* p, const float* a, const float* b, const float* c)
{
    float ab[3], ac[3], ap[3];
    Sub(ab, b, a);
    Sub(ac, c, a);
    Sub(ap, p, a);
    const float d1 = Dot(ab, ap);
    const float d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        Copy(closest, a);
        return;
    }
    float bp[3];
    Sub(bp, p, b);
    const float d3 = Dot(ab, bp);
    const float d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        Copy(closest, b);
        return;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        const float v = d1 / (d1 - d3);
        for (int i = 0; i < 3; ++i)
            closest[i] = a[i] + v * ab[i];
        return;
    }
    float cp[3];
    Sub(cp, p, c);
    const float d5 = Dot(ab, cp);
    const float d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        Copy(closest, c);
        return;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        const float w = d2 / (d2 - d6);
        for (int i = 0; i < 3; ++i)
            closest[i] = a[i] + w * ac[i];
        return;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        for (int i = 0; i < 3; ++i)
            closest[i] = b[i] + w * (c[i] - b[i]);
        return;
    }
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom;
    const float w = vc * denom;
    for (int i = 0; i < 3; ++i)
        closest[i] = a[i] + ab[i] * v + ac[i] * w;
}

bool dtIntersectSegmentPoly2D(const float* p0, const float* p1, const float* verts, int nverts, float& tmin, float& tmax, int& segMin,
                              int& segMax)
{
    const float kEps = 0.00000001f;
    tmin = 0;
    tmax = 1;
    segMin = -1;
    segMax = -1;
    float dir[3];
    Sub(dir, p1, p0);
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        float edge[3], diff[3];
        Sub(edge, &verts[i * 3], &verts[j * 3]);
        Sub(diff, p0, &verts[j * 3]);
        const float n = Perp2D(edge, diff);
        const float d = Perp2D(dir, edge);
        if (std::fabs(d) < kEps)
        {
            if (n < 0)
                return false;
            continue;
        }
        const float t = n / d;
        if (d < 0)
        {
            if (t > tmin)
            {
                tmin = t;
                segMin = j;
                if (tmin > tmax)
                    return false;
            }
        }
        else
        {
            if (t < tmax)
            {
                tmax = t;
                segMax = j;
                if (tmax < tmin)
                    return false;
            }
        }
    }
    return true;
}

bool dtPointInPolygon(const float* pt, const float* verts, int nverts)
{
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const float* vi = &verts[i * 3];
        const float* vj = &verts[j * 3];
        if ((vi[0] - vj[0]) * (pt[2] - vj[2]) > (vi[2] - vj[2]) * (pt[0] - vj[0]))
            return false;
    }
    return true;
}

namespace
{
void ProjectPoly(const float* axis, const float* poly, int npoly, float& rmin, float& rmax)
{
    rmin = rmax = Dot2D(axis, &poly[0]);
    for (int i = 1; i < npoly; ++i)
    {
        const float d = Dot2D(axis, &poly[i * 3]);
        if (d < rmin)
            rmin = d;
        if (d > rmax)
            rmax = d;
    }
}

bool OverlapRange(float amin, float amax, float bmin, float bmax, float eps)
{
    return !((amin + eps) > bmax || (amax - eps) < bmin);
}

bool SeparatedByEdgesOf(const float* edgesOf, int nedges, const float* polya, int npolya, const float* polyb, int npolyb)
{
    const float kEps = 1e-4f;
    for (int i = 0, j = nedges - 1; i < nedges; j = i++)
    {
        const float* va = &edgesOf[j * 3];
        const float* vb = &edgesOf[i * 3];
        const float n[3] = {vb[2] - va[2], 0, -(vb[0] - va[0])};
        float amin, amax, bmin, bmax;
        ProjectPoly(n, polya, npolya, amin, amax);
        ProjectPoly(n, polyb, npolyb, bmin, bmax);
        if (!OverlapRange(amin, amax, bmin, bmax, kEps))
            return true;
    }
    return false;
}
} // namespace

bool dtOverlapPolyPoly2D(const float* polya, int npolya, const float* polyb, int npolyb)
{
    if (SeparatedByEdgesOf(polya, npolya, polya, npolya, polyb, npolyb))
        return false;
    if (SeparatedByEdgesOf(polyb, npolyb, polya, npolya, polyb, npolyb))
        return false;
    return true;
}

int dtClassifyPoint(const float* pt, const float* bmin, const float* bmax)
{
    const int xo = pt[0] >= bmax[0] ? 1 : 0;
    const int xn = pt[0] < bmin[0] ? 1 : 0;
    const int zo = pt[2] >= bmax[2] ? 1 : 0;
    const int zn = pt[2] < bmin[2] ? 1 : 0;
    const int code = (xo << 0) | (zo << 1) | (xn << 2) | (zn << 3);
    switch (code)
    {
    case 1: return 0;       // +x
    case 1 | 2: return 1;   // +x +z
    case 2: return 2;       // +z
    case 4 | 2: return 3;   // -x +z
    case 4: return 4;       // -x
    case 4 | 8: return 5;   // -x -z
    case 8: return 6;       // -z
    case 1 | 8: return 7;   // +x -z
    default: return 0xff;
    }
}
