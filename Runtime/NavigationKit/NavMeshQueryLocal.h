#pragma once
// The helpers that the files of the navigation mesh query share. The query is one class over files by
// topic: allocation, pools and filters (NavMeshQuery.cpp), the corridor search and the straight path
// (NavMeshQueryPaths.cpp), rays, moves along the surface and edges (NavMeshQueryRays.cpp), the nearest
// polygon, closest points and heights (NavMeshQueryNearest.cpp), and the neighbourhood and wall segments
// (NavMeshQueryWalls.cpp). Internal to the kit.

#include <cmath>

#include <emmintrin.h>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/NavigationKit/NavMeshQuery.h"
#include "Runtime/NavigationKit/NavNode.h"

const float kHScale = 0.999f;
const float kMaxFloat = 3.402823466e+38f;
const int kTinyPoolNodes = 64;
const int kTinyPoolBuckets = 32;
const int kMaxQueueNodes = 48;
const int kMaxIntervals = 16;

inline void QCopy3(float* d, const float* s)
{
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
}
inline void QLerp3(float* d, const float* a, const float* b, float t)
{
    d[0] = a[0] + (b[0] - a[0]) * t;
    d[1] = a[1] + (b[1] - a[1]) * t;
    d[2] = a[2] + (b[2] - a[2]) * t;
}
inline float QDistSqr3(const float* a, const float* b)
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return dx * dx + dy * dy + dz * dz;
}
inline float QDist3(const float* a, const float* b) { return std::sqrt(QDistSqr3(a, b)); }
inline bool QVequal(const float* a, const float* b)
{
    static const float kThrSqr = (1.0f / 16384.0f) * (1.0f / 16384.0f);
    return QDistSqr3(a, b) < kThrSqr;
}
inline float QTriArea2D(const float* a, const float* b, const float* c)
{
    const float abx = b[0] - a[0], abz = b[2] - a[2];
    const float acx = c[0] - a[0], acz = c[2] - a[2];
    return acx * abz - abx * acz;
}
inline void QNormalize3(float* v)
{
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
    {
        v[0] /= len;
        v[1] /= len;
        v[2] /= len;
    }
}
inline float QClamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// QClamp for lo <= hi, without branches: minss and maxss give the same answers then, NaN included.
inline float QClampOrdered(float v, float lo, float hi)
{
    return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(lo), _mm_min_ss(_mm_set_ss(hi), _mm_set_ss(v))));
}

// The corners of a polygon, at most DT_VERTS_PER_POLYGON.
inline int QGatherVerts(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i)
        QCopy3(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return nv;
}

// The 2D closest point parameter of `pos` on segment a-b, clamped; the length 0 leaves it undivided.
inline float QEdgeParam2D(const float* pos, const float* a, const float* b)
{
    const float dx = b[0] - a[0], dz = b[2] - a[2];
    float t = (pos[0] - a[0]) * dx + (pos[2] - a[2]) * dz;
    const float len = dx * dx + dz * dz;
    if (len > 0.0f)
        t /= len;
    return QClamp(t, 0.0f, 1.0f);
}

// Where a point lies against a polygon's edges: inside by the crossing rule, and the first edge of
// smallest squared 2D distance with the segment parameter of its nearest point.
struct QEdgeScan
{
    bool inside;
    int nearest;
    float t;
};

// The crossing test and dtDistancePtSegSqr2D of four edges at once, a-b in lanes; each lane does the
// scalar arithmetic in the same order, so every value has the scalar bits. Returns the crossing lanes.
inline int QScanFourEdges(__m128 ax, __m128 az, __m128 bx, __m128 bz, __m128 px, __m128 pz, float* dist, float* param)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 straddles = _mm_xor_ps(_mm_cmpgt_ps(bz, pz), _mm_cmpgt_ps(az, pz));
    const __m128 crossX = _mm_add_ps(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(ax, bx), _mm_sub_ps(pz, bz)), _mm_sub_ps(az, bz)), bx);
    const int crossing = _mm_movemask_ps(_mm_and_ps(straddles, _mm_cmplt_ps(px, crossX)));

    const __m128 pqx = _mm_sub_ps(bx, ax);
    const __m128 pqz = _mm_sub_ps(bz, az);
    const __m128 d = _mm_add_ps(_mm_mul_ps(pqx, pqx), _mm_mul_ps(pqz, pqz));
    __m128 t = _mm_add_ps(_mm_mul_ps(pqx, _mm_sub_ps(px, ax)), _mm_mul_ps(pqz, _mm_sub_ps(pz, az)));
    const __m128 divides = _mm_cmpgt_ps(d, zero);
    t = _mm_or_ps(_mm_and_ps(divides, _mm_div_ps(t, d)), _mm_andnot_ps(divides, t));
    const __m128 above = _mm_cmpgt_ps(t, one);
    t = _mm_andnot_ps(_mm_cmplt_ps(t, zero), _mm_or_ps(_mm_and_ps(above, one), _mm_andnot_ps(above, t)));
    const __m128 ex = _mm_sub_ps(_mm_add_ps(ax, _mm_mul_ps(t, pqx)), px);
    const __m128 ez = _mm_sub_ps(_mm_add_ps(az, _mm_mul_ps(t, pqz)), pz);
    _mm_storeu_ps(dist, _mm_add_ps(_mm_mul_ps(ex, ex), _mm_mul_ps(ez, ez)));
    _mm_storeu_ps(param, t);
    return crossing;
}

// The same answers as dtDistancePtPolyEdgesSqr followed by a scan for the first smallest distance.
inline QEdgeScan QScanPolyEdges(const float* const* v, int nv, const float* pos)
{
    // Edge e runs from lane e of the corners to lane e of the next corners; lanes past the last edge
    // repeat real corners and are ignored. The vectors are made from registers: a vector load of
    // corners just stored one by one would wait for the stores.
    const float* c1 = v[nv > 1 ? 1 : 0];
    const float* c2 = v[nv > 2 ? 2 : 0];
    const float* c3 = v[nv > 3 ? 3 : 0];
    const __m128 ax = _mm_setr_ps(v[0][0], c1[0], c2[0], c3[0]);
    const __m128 az = _mm_setr_ps(v[0][2], c1[2], c2[2], c3[2]);
    const __m128 px = _mm_set1_ps(pos[0]);
    const __m128 pz = _mm_set1_ps(pos[2]);
    float dist[8], param[8];
    int crossing;
    if (nv <= 4)
    {
        // The next corners are the corners turned by one lane (the lanes past the last edge are unused).
        const __m128 bx = _mm_shuffle_ps(ax, ax, _MM_SHUFFLE(0, 3, 2, 1));
        const __m128 bz = _mm_shuffle_ps(az, az, _MM_SHUFFLE(0, 3, 2, 1));
        crossing = QScanFourEdges(ax, az, bx, bz, px, pz, dist, param);
    }
    else
    {
        const float* c5 = v[nv > 5 ? 5 : 0];
        const __m128 bx = _mm_setr_ps(v[1][0], v[2][0], v[3][0], v[4][0]);
        const __m128 bz = _mm_setr_ps(v[1][2], v[2][2], v[3][2], v[4][2]);
        crossing = QScanFourEdges(ax, az, bx, bz, px, pz, dist, param);
        const __m128 ax1 = _mm_setr_ps(v[4][0], c5[0], v[4][0], v[4][0]);
        const __m128 az1 = _mm_setr_ps(v[4][2], c5[2], v[4][2], v[4][2]);
        const __m128 bx1 = _mm_setr_ps(c5[0], v[0][0], c5[0], c5[0]);
        const __m128 bz1 = _mm_setr_ps(c5[2], v[0][2], c5[2], c5[2]);
        crossing |= QScanFourEdges(ax1, az1, bx1, bz1, px, pz, dist + 4, param + 4) << 4;
    }
    crossing &= (1 << nv) - 1;
    // The parity of the crossings decides inside, as flipping once per crossing edge would.
    crossing ^= crossing >> 4;
    QEdgeScan scan;
    scan.inside = ((0x6996 >> (crossing & 0xf)) & 1) != 0;
    // Whole groups of four lanes, the lanes past the last edge masked off, so that the loop's length
    // does not depend on the corner count.
    float dmin = dist[0];
    int imin = 0;
    const int lanes = nv > 4 ? 8 : 4;
    for (int e = 1; e < lanes; ++e)
    {
        const bool nearer = (dist[e] < dmin) & (e < nv);
        dmin = nearer ? dist[e] : dmin;
        imin = nearer ? e : imin;
    }
    scan.nearest = imin;
    scan.t = param[imin];
    return scan;
}

// Reverses the parent chain ending at `node` and copies it from its first node; buffer-too-small when
// maxPath entries were stored.
inline int QCopyChain(dtNodePool* pool, dtNode* node, dtPolyRef* path, int maxPath, dtStatus& status)
{
    dtNode* prev = nullptr;
    do
    {
        dtNode* next = pool->getNodeAtIdx(node->pidx);
        node->pidx = pool->getNodeIdx(prev);
        prev = node;
        node = next;
    } while (node);
    int n = 0;
    node = prev;
    do
    {
        path[n++] = node->id;
        if (n >= maxPath)
        {
            status |= DT_BUFFER_TOO_SMALL;
            break;
        }
        node = pool->getNodeAtIdx(node->pidx);
    } while (node);
    return n;
}
