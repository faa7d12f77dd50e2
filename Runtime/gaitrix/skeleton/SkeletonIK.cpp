#include "Runtime/gaitrix/skeleton/SkeletonIK.h"

#include <cmath>

#include "Runtime/gaitrix/skeleton/Skeleton.h"

namespace gaitrix
{
namespace skeleton
{
// File-local helpers under a name of their own: the library compiles its sources in batches.
namespace chainik
{
    float Clamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

    // normalise(q0 + (σ q − q0) w), σ negative when the dot product's sign bit is set.
    math::float4 BlendQ(const math::float4& q0, const math::float4& q, float w)
    {
        const math::float4 target = std::signbit(math::dot(q0, q)) ? -q : q;
        return math::normalise(q0 + (target - q0) * w);
    }

    // The cosine of the inner angle at the middle of sides l1, l2 facing a side of squared length d2.
    float InnerCosine(float l1, float l2, float d2) { return Clamp(((l1 * l1 + l2 * l2) - d2) / (l1 * l2) / 2.0F, -1.0F, 1.0F); }

    // The shortest arc from d1 to d2 (a half turn for opposite directions); no turn towards or from a
    // point on the pivot itself.
    math::float4 Arc(const math::float4& d1, const math::float4& d2)
    {
        if (!(math::lengthSquared(d1) > 0.0F) || !(math::lengthSquared(d2) > 0.0F))
            return math::quatIdentity();
        return quatArcRotate(d1, d2);
    }

    float AxesLength(const Skeleton* skeleton, int32_t node) { return skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId].m_Length; }
}

void Skeleton2BoneIK(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const math::float4& goal, float weight, SkeletonPose* localPose,
    SkeletonPose* globalPose)
{
    using namespace chainik;
    math::xform* local = localPose->m_X.Get();
    math::xform* global = globalPose->m_X.Get();
    const math::float4 qa0 = local[a].q;
    const math::float4 qb0 = local[b].q;
    const float rest = 1.0F - weight;
    const float k = rest * rest * rest * rest;

    SkeletonSetDoF(skeleton, localPose, SkeletonGetDoF(skeleton, localPose, b) * math::float4(1.0F, 0.0F, 0.9F, 0.0F), b);
    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose, c, b);

    const math::float4 AB = global[b].t - global[a].t;
    const math::float4 BC = global[c].t - global[b].t;
    const math::float4 AC = global[c].t - global[a].t;
    const math::float4 AG = goal - global[a].t;
    const float l1 = math::length(AB);
    const float l2 = math::length(BC);
    const float theta = std::acos(InnerCosine(l1, l2, math::lengthSquared(AC)));
    const float wanted = std::acos(InnerCosine(l1, l2, math::lengthSquared(AG)));

    const float h = (theta - wanted) * 0.5F;
    math::float4 bend = math::cross(AB, BC);
    if (!(math::lengthSquared(bend) > 0.0F))
    {
        // A straight chain has no bend plane of its own: it bends about the middle joint's DoF z axis.
        const int32_t axesId = skeleton->m_Node[b].m_AxesId;
        const math::float4 frame = axesId < 0 ? global[b].q : math::normalise(math::quatMul(global[b].q, skeleton->m_AxesArray[axesId].m_PostQ));
        bend = math::quatMulVec(frame, math::float4(0.0F, 0.0F, 1.0F, 0.0F));
    }
    const math::float4 n = math::normalise(bend);
    const float sinH = std::sin(h);
    const math::float4 r(n.x * sinH, n.y * sinH, n.z * sinH, std::cos(h));
    global[b].q = math::normalise(math::quatMul(r, global[b].q));
    SkeletonPoseComputeLocal(skeleton, globalPose, localPose, b, b);
    local[b].q = BlendQ(qb0, local[b].q, weight);

    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose, c, b);
    const math::float4 reached = global[c].t - global[a].t;
    global[a].q = math::normalise(math::quatMul(Arc(reached, AG), global[a].q));
    SkeletonPoseComputeLocal(skeleton, globalPose, localPose, a, a);
    const math::float4 q = local[a].q;
    local[a].q = math::normalise(q + ((std::signbit(math::dot(q, qa0)) ? -qa0 : qa0) - q) * k);
}

void Skeleton3BoneIK(const Skeleton* skeleton, int32_t a, int32_t b, int32_t c, const math::float4& goal, float weight, SkeletonPose* localPose,
    SkeletonPose* globalPose)
{
    using namespace chainik;
    if (!(weight > 0.0F))
        return;
    math::xform* local = localPose->m_X.Get();
    math::xform* global = globalPose->m_X.Get();
    const math::float4 qa0 = local[a].q;
    const math::float4 qb0 = local[b].q;
    const math::float4 qc0 = local[c].q;

    const float reach = AxesLength(skeleton, c) + (AxesLength(skeleton, a) + AxesLength(skeleton, b));
    const float r = Clamp(math::length(global[a].t - goal) / reach, 0.0F, 1.0F);
    const float v = 2.0F * (r * r * r * r) - 1.0F;
    const math::float4 curl(0.0F, 0.0F, v, 0.0F);
    SkeletonSetDoF(skeleton, localPose, curl, b);
    SkeletonSetDoF(skeleton, localPose, curl, c);
    SkeletonPoseComputeGlobal(skeleton, localPose, globalPose, c, b);

    const math::float4 tip = SkeletonNodeEndPoint(skeleton, c, globalPose) - global[a].t;
    const math::float4 aim = goal - global[a].t;
    global[a].q = math::normalise(math::quatMul(Arc(tip, aim), global[a].q));
    SkeletonPoseComputeLocal(skeleton, globalPose, localPose, a, a);

    local[a].q = BlendQ(qa0, local[a].q, weight);
    local[b].q = BlendQ(qb0, local[b].q, weight);
    local[c].q = BlendQ(qc0, local[c].q, weight);
}

void Skeleton2BoneAdjustLength(const Skeleton*, int32_t a, int32_t b, int32_t c, const math::float4& goal, const math::float1& threshold, SkeletonPose* localPose,
    SkeletonPose* globalPose)
{
    using namespace chainik;
    const math::xform* global = globalPose->m_X.Get();
    const float l1 = math::length(global[b].t - global[a].t);
    const float l2 = math::length(global[c].t - global[b].t);
    const float ratio = math::length(goal - global[a].t) / (l1 + l2);
    const float k = threshold.Get();
    if (!(ratio > 1.0F - k))
        return;
    const float x = Clamp((ratio - (1.0F - k)) / (2.0F * k), 0.0F, 1.0F);
    const float f = k * x * x + 1.0F;
    localPose->m_X[b].t = localPose->m_X[b].t * f;
    localPose->m_X[c].t = localPose->m_X[c].t * f;
}
}
}
