#include "Runtime/NavigationKit/Crowd/ObstacleAvoidance.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/NavigationKit/NavAlloc.h"
#include "Runtime/NavigationKit/NavGeometry.h"

namespace
{
const float OakPi = 3.14159265f;

inline float OaDot2D(const float* a, const float* b) { return a[0] * b[0] + a[2] * b[2]; }
inline float OaDist2D(const float* a, const float* b) { return std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[2] - a[2]) * (b[2] - a[2])); }
inline float OaClampUnit(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

// Time until two circles meet, relative velocity v and offset s (x-z); false when they never do.
bool OaSweepCircleCircle(const float* c0, float r0, const float* v, const float* c1, float r1, float& tmin, float& tmax)
{
    const float s[3] = {c1[0] - c0[0], 0, c1[2] - c0[2]};
    const float r = r0 + r1;
    const float c = OaDot2D(s, s) - r * r;
    const float a = OaDot2D(v, v);
    if (a < 1e-6f)
        return false;
    const float b = OaDot2D(v, s);
    const float d = b * b - a * c;
    if (d < 0.0f)
        return false;
    const float rd = std::sqrt(d);
    tmin = (b - rd) / a;
    tmax = (b + rd) / a;
    return true;
}

template<class T>
T* OaNewArray(int n)
{
    if (n <= 0)
        return nullptr;
    T* p = (T*)dtAlloc((int)sizeof(T) * n, DT_ALLOC_PERM);
    if (p)
        std::memset((void*)p, 0, sizeof(T) * n);
    return p;
}
} // namespace

dtObstacleAvoidanceDebugData::dtObstacleAvoidanceDebugData()
    : m_nsamples(0), m_maxSamples(0), m_vel(nullptr), m_ssize(nullptr), m_pen(nullptr), m_vpen(nullptr), m_vcpen(nullptr), m_spen(nullptr),
      m_tpen(nullptr)
{
}

dtObstacleAvoidanceDebugData::~dtObstacleAvoidanceDebugData()
{
    dtFree(m_vel);
    dtFree(m_ssize);
    dtFree(m_pen);
    dtFree(m_vpen);
    dtFree(m_vcpen);
    dtFree(m_spen);
    dtFree(m_tpen);
}

bool dtObstacleAvoidanceDebugData::init(int maxSamples)
{
    if (maxSamples <= 0)
        return false;
    m_maxSamples = maxSamples;
    m_vel = OaNewArray<float>(maxSamples * 3);
    m_ssize = OaNewArray<float>(maxSamples);
    m_pen = OaNewArray<float>(maxSamples);
    m_vpen = OaNewArray<float>(maxSamples);
    m_vcpen = OaNewArray<float>(maxSamples);
    m_spen = OaNewArray<float>(maxSamples);
    m_tpen = OaNewArray<float>(maxSamples);
    if (!m_vel || !m_ssize || !m_pen || !m_vpen || !m_vcpen || !m_spen || !m_tpen)
    {
        m_maxSamples = 0;
        return false;
    }
    return true;
}

void dtObstacleAvoidanceDebugData::addSample(const float* vel, float ssize, float pen, float vpen, float vcpen, float spen, float tpen)
{
    if (m_nsamples >= m_maxSamples)
        return;
    std::memcpy(&m_vel[m_nsamples * 3], vel, sizeof(float) * 3);
    m_ssize[m_nsamples] = ssize;
    m_pen[m_nsamples] = pen;
    m_vpen[m_nsamples] = vpen;
    m_vcpen[m_nsamples] = vcpen;
    m_spen[m_nsamples] = spen;
    m_tpen[m_nsamples] = tpen;
    m_nsamples++;
}

dtObstacleAvoidanceDebugData* dtAllocObstacleAvoidanceDebugData()
{
    void* mem = dtAlloc((int)sizeof(dtObstacleAvoidanceDebugData), DT_ALLOC_PERM);
    return mem ? new (mem) dtObstacleAvoidanceDebugData : nullptr;
}

void dtFreeObstacleAvoidanceDebugData(dtObstacleAvoidanceDebugData* ptr)
{
    if (ptr == nullptr)
        return;
    ptr->~dtObstacleAvoidanceDebugData();
    dtFree(ptr);
}

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery()
{
    void* mem = dtAlloc((int)sizeof(dtObstacleAvoidanceQuery), DT_ALLOC_PERM);
    return mem ? new (mem) dtObstacleAvoidanceQuery : nullptr;
}

void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* ptr)
{
    if (ptr == nullptr)
        return;
    ptr->~dtObstacleAvoidanceQuery();
    dtFree(ptr);
}

dtObstacleAvoidanceQuery::dtObstacleAvoidanceQuery()
    : m_invHorizTime(0), m_vmax(0), m_invVmax(0), m_lastToi(0), m_maxCircles(0), m_circles(nullptr), m_ncircles(0), m_maxSegments(0),
      m_segments(nullptr), m_nsegments(0)
{
    std::memset(&m_params, 0, sizeof(m_params));
}

dtObstacleAvoidanceQuery::~dtObstacleAvoidanceQuery()
{
    dtFree(m_circles);
    dtFree(m_segments);
}

bool dtObstacleAvoidanceQuery::init(int maxCircles, int maxSegments)
{
    dtFree(m_circles);
    dtFree(m_segments);
    m_circles = OaNewArray<dtObstacleCircle>(maxCircles);
    m_segments = OaNewArray<dtObstacleSegment>(maxSegments);
    m_ncircles = m_nsegments = 0;
    m_maxCircles = m_circles ? maxCircles : 0;
    m_maxSegments = m_segments ? maxSegments : 0;
    return m_circles != nullptr && m_segments != nullptr;
}

void dtObstacleAvoidanceQuery::reset()
{
    m_ncircles = 0;
    m_nsegments = 0;
}

void dtObstacleAvoidanceQuery::addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel)
{
    if (m_ncircles >= m_maxCircles)
        return;
    dtObstacleCircle& cir = m_circles[m_ncircles++];
    std::memcpy(cir.p, pos, sizeof(cir.p));
    cir.rad = rad;
    cir.weight = weight;
    std::memcpy(cir.vel, vel, sizeof(cir.vel));
    std::memcpy(cir.dvel, dvel, sizeof(cir.dvel));
}

void dtObstacleAvoidanceQuery::addSegment(const float* p, const float* q)
{
    if (m_nsegments >= m_maxSegments)
        return;
    dtObstacleSegment& seg = m_segments[m_nsegments++];
    std::memcpy(seg.p, p, sizeof(seg.p));
    std::memcpy(seg.q, q, sizeof(seg.q));
}

void dtObstacleAvoidanceQuery::prepare(const float* pos, const float* dvel)
{
    for (int i = 0; i < m_ncircles; ++i)
    {
        dtObstacleCircle& cir = m_circles[i];
        for (int a = 0; a < 3; ++a)
            cir.dp[a] = cir.p[a] - pos[a];
        if (cir.dp[0] * cir.dp[0] + cir.dp[1] * cir.dp[1] + cir.dp[2] * cir.dp[2] < 0.00001f)
            cir.dp[0] = 1;
        const float len = std::sqrt(cir.dp[0] * cir.dp[0] + cir.dp[1] * cir.dp[1] + cir.dp[2] * cir.dp[2]);
        for (int a = 0; a < 3; ++a)
            cir.dp[a] /= len;
        const float dx = cir.dvel[0] - dvel[0], dz = cir.dvel[2] - dvel[2];
        const float side = dx * cir.dp[2] - dz * cir.dp[0];
        if (side < 0.01f)
        {
            cir.np[0] = -cir.dp[2];
            cir.np[1] = 0;
            cir.np[2] = cir.dp[0];
        }
        else
        {
            cir.np[0] = cir.dp[2];
            cir.np[1] = 0;
            cir.np[2] = -cir.dp[0];
        }
    }
    for (int i = 0; i < m_nsegments; ++i)
    {
        dtObstacleSegment& seg = m_segments[i];
        float t;
        seg.touch = dtDistancePtSegSqr2D(pos, seg.p, seg.q, t) < 0.0001f;
    }
}

void dtObstacleAvoidanceQuery::setParamsForTest(const dtObstacleAvoidanceParams& params, float vmax)
{
    m_params = params;
    m_invHorizTime = 1.0f / params.horizTime;
    m_vmax = vmax;
    m_invVmax = 1.0f / vmax;
}

float dtObstacleAvoidanceQuery::processSample(const float* vcand, float cs, const float* pos, float rad, const float* vel, const float* dvel,
                                              const float* target, dtObstacleAvoidanceDebugData* debug)
{
    float tmin = m_params.horizTime;
    float side = 0;
    for (int i = 0; i < m_ncircles; ++i)
    {
        const dtObstacleCircle& cir = m_circles[i];
        float vab[3];
        for (int a = 0; a < 3; ++a)
            vab[a] = vcand[a] - (vel[a] + (cir.vel[a] - vel[a]) * cir.weight);
        vab[1] = 0;
        const float front = 0.5f + 0.5f * OaDot2D(cir.dp, vab);
        const float across = 2.0f * OaDot2D(cir.np, vab);
        side += OaClampUnit(front < across ? front : across);
        if (OaDot2D(vab, vab) < 0.0001f)
            continue;
        float htmin = 0, htmax = 0;
        if (!OaSweepCircleCircle(pos, rad, vab, cir.p, cir.rad, htmin, htmax))
            continue;
        // Already overlapping: moving out scores a small positive time instead of 0.
        if (htmin < 0.0f && htmax > 0.0f)
            htmin = -htmin * 0.5f;
        if (htmin >= 0.0f && htmin < tmin)
            tmin = htmin;
    }
    if (m_ncircles)
        side /= (float)m_ncircles;

    float ts = m_params.horizTime;
    for (int i = 0; i < m_nsegments; ++i)
    {
        const dtObstacleSegment& seg = m_segments[i];
        const float ex = seg.q[0] - seg.p[0], ez = seg.q[2] - seg.p[2];
        if (seg.touch)
        {
            if (ez * vcand[0] - ex * vcand[2] > 0.0f)
                continue;
            ts = 0;
            break;
        }
        const float d = ex * vcand[2] - ez * vcand[0];
        if (std::fabs(d) < 0.000001f)
            continue;
        const float wx = pos[0] - seg.p[0], wz = pos[2] - seg.p[2];
        const float t = (ez * wx - ex * wz) / d;
        const float u = (vcand[2] * wx - vcand[0] * wz) / d;
        if (t < 0.0f || u < 0.0f || u > 1.0f)
            continue;
        if (t < ts)
            ts = t;
    }
    if (2.0f * ts < tmin)
        tmin = 2.0f * ts;
    m_lastToi = tmin;

    float targetPen = 0;
    if (m_params.weightTarget > 0.0f)
    {
        const float sd = std::sqrt(dvel[0] * dvel[0] + dvel[1] * dvel[1] + dvel[2] * dvel[2]);
        const float l = OaDist2D(pos, target);
        if (sd > 0.001f && l > m_params.horizTime * sd)
        {
            const float k = 1.0f + (1.0f / (sd * sd)) * sd * sd;
            const float ahead[3] = {pos[0] + vcand[0] * m_params.horizTime, 0, pos[2] + vcand[2] * m_params.horizTime};
            const float e = OaDist2D(target, ahead);
            targetPen = m_params.weightTarget * (k * e / sd + m_params.horizTime * (1.0f + OaDot2D(vcand, vcand) / (sd * sd))) / (k * l / sd);
        }
    }

    const float vpen = m_params.weightDesVel * (OaDist2D(vcand, dvel) * m_invVmax);
    const float vcpen = m_params.weightCurVel * (OaDist2D(vcand, vel) * m_invVmax);
    const float spen = m_params.weightSide * side;
    const float tpen = m_params.weightToi * (1.0f / (tmin * m_invHorizTime + 0.1f));
    const float penalty = vpen + vcpen + spen + tpen + targetPen;
    if (debug)
        debug->addSample(vcand, cs, penalty, vpen, vcpen, spen, tpen);
    return penalty;
}

int dtObstacleAvoidanceQuery::sampleVelocityGrid(const float* pos, float rad, float vmax, const float* vel, const float* dvel,
                                                 const float* target, float* nvel, const dtObstacleAvoidanceParams* params,
                                                 dtObstacleAvoidanceDebugData* debug)
{
    if (m_ncircles == 0 && m_nsegments == 0)
    {
        std::memcpy(nvel, dvel, sizeof(float) * 3);
        return 0;
    }
    nvel[0] = nvel[1] = nvel[2] = 0;
    if (vmax < 0.00001f)
        return 0;
    prepare(pos, dvel);
    setParamsForTest(*params, vmax);
    if (debug)
        debug->reset();

    int g = m_params.gridSize;
    if (g == 0)
        return 0;
    // One sample per side leaves no spacing to divide by; it samples as two.
    if (g == 1)
        g = 2;
    const float cvx = dvel[0] * m_params.velBias;
    const float cvz = dvel[2] * m_params.velBias;
    const float cs = vmax * 2 * (1 - m_params.velBias) / (float)(g - 1);
    const float half = (g - 1) * cs * 0.5f;
    const float limit = (vmax + cs / 2) * (vmax + cs / 2);
    float minPenalty = 3.402823466e+38f;
    int ns = 0;
    for (int y = 0; y < g; ++y)
    {
        for (int x = 0; x < g; ++x)
        {
            const float vcand[3] = {cvx + x * cs - half, 0, cvz + y * cs - half};
            if (vcand[0] * vcand[0] + vcand[2] * vcand[2] > limit)
                continue;
            const float penalty = processSample(vcand, cs, pos, rad, vel, dvel, target, debug);
            ns++;
            if (penalty < minPenalty)
            {
                minPenalty = penalty;
                std::memcpy(nvel, vcand, sizeof(vcand));
            }
        }
    }
    return ns;
}

int dtObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel,
                                                     const float* target, float* nvel, const dtObstacleAvoidanceParams* params,
                                                     dtObstacleAvoidanceDebugData* debug)
{
    if (m_ncircles == 0 && m_nsegments == 0)
    {
        std::memcpy(nvel, dvel, sizeof(float) * 3);
        return 0;
    }
    nvel[0] = nvel[1] = nvel[2] = 0;
    if (vmax < 0.00001f)
        return 0;
    prepare(pos, dvel);
    setParamsForTest(*params, vmax);
    if (debug)
        debug->reset();

    static const int MAX_PATTERN_DIVS = 32;
    static const int MAX_PATTERN_RINGS = 4;
    float pat[(MAX_PATTERN_DIVS * MAX_PATTERN_RINGS + 1) * 2];
    int npat = 0;
    int ndivs = m_params.adaptiveDivs;
    int nrings = m_params.adaptiveRings;
    const int depth = m_params.adaptiveDepth;
    ndivs = ndivs < 1 ? 1 : (ndivs > MAX_PATTERN_DIVS ? MAX_PATTERN_DIVS : ndivs);
    nrings = nrings < 1 ? 1 : (nrings > MAX_PATTERN_RINGS ? MAX_PATTERN_RINGS : nrings);
    const float da = (1.0f / ndivs) * OakPi * 2;
    const float dang = std::atan2(dvel[2], dvel[0]);

    pat[npat * 2 + 0] = 0;
    pat[npat * 2 + 1] = 0;
    npat++;
    for (int j = 0; j < nrings; ++j)
    {
        const float r = (float)(nrings - j) / (float)nrings;
        const float a = dang + (j & 1) * 0.5f * da;
        for (int i = 0; i < ndivs; ++i)
        {
            pat[npat * 2 + 0] = std::cos(a + i * da) * r;
            pat[npat * 2 + 1] = std::sin(a + i * da) * r;
            npat++;
        }
    }

    float cr = vmax * (1.0f - m_params.velBias);
    float res[3] = {dvel[0] * m_params.velBias, 0, dvel[2] * m_params.velBias};
    const float limit = (vmax + 0.001f) * (vmax + 0.001f);
    int ns = 0;
    for (int k = 0; k < depth; ++k)
    {
        float minPenalty = 3.402823466e+38f;
        float bvel[3] = {0, 0, 0};
        for (int i = 0; i < npat; ++i)
        {
            const float vcand[3] = {res[0] + pat[i * 2 + 0] * cr, 0, res[2] + pat[i * 2 + 1] * cr};
            if (vcand[0] * vcand[0] + vcand[2] * vcand[2] > limit)
                continue;
            const float penalty = processSample(vcand, cr / 10, pos, rad, vel, dvel, target, debug);
            ns++;
            if (penalty < minPenalty)
            {
                minPenalty = penalty;
                std::memcpy(bvel, vcand, sizeof(bvel));
            }
        }
        std::memcpy(res, bvel, sizeof(res));
        cr *= 0.5f;
    }
    std::memcpy(nvel, res, sizeof(res));
    return ns;
}
