#include "Runtime/gaitrix/human/FullBodyIK.h"

#include <cmath>

#include "Runtime/gaitrix/human/Human.h"
#include "Runtime/gaitrix/human/HumanPose.h"
#include "Runtime/gaitrix/human/Retarget.h"
#include "Runtime/gaitrix/skeleton/Skeleton.h"
#include "Runtime/gaitrix/skeleton/SkeletonIK.h"

namespace gaitrix
{
// File-local helpers under a name of their own: the library compiles its sources in batches.
namespace fullbodyik
{
    using skeleton::Skeleton;
    using skeleton::SkeletonPose;

    // w clamped to [0, 1], NaN giving 0.
    float Unit(float w) { return w > 0.0F ? (w < 1.0F ? w : 1.0F) : 0.0F; }

    math::float4 WeightQ(const math::float4& r, float w) { return math::normalise(math::float4(w * r.x, w * r.y, w * r.z, r.w)); }

    // The shortest arc from d1 to d2 (a half turn for opposite directions); no turn towards or from a
    // point on the pivot itself.
    math::float4 Arc(const math::float4& d1, const math::float4& d2)
    {
        if (!(math::lengthSquared(d1) > 0.0F) || !(math::lengthSquared(d2) > 0.0F))
            return math::quatIdentity();
        return skeleton::quatArcRotate(d1, d2);
    }

    struct Solver
    {
        const human::Human* human;
        const Skeleton* skeleton;
        SkeletonPose* localPose;
        SkeletonPose* globalPose;

        int32_t Node(int32_t bone) const { return human->m_HumanBoneIndex[bone]; }
        bool Has(int32_t bone) const { return Node(bone) >= 0; }
        math::xform& Global(int32_t node) const { return globalPose->m_X[node]; }

        // The node's axes frame.
        math::float4 Frame(int32_t node) const
        {
            return math::normalise(math::quatMul(Global(node).q, skeleton->m_AxesArray[skeleton->m_Node[node].m_AxesId].m_PostQ));
        }

        // Between the eyes when both are present, else the head.
        math::float4 EyeMidpoint() const
        {
            const math::xform& head = Global(Node(human::kHead));
            if (!Has(human::kLeftEye) || !Has(human::kRightEye))
                return head.t;
            const SkeletonPose& reference = *human->m_SkeletonPose;
            const math::float4 offset = (reference.m_X[Node(human::kLeftEye)].t + reference.m_X[Node(human::kRightEye)].t) * 0.5F;
            return head.t + math::quatMulVec(head.q, offset * head.s);
        }

        // The look point at the target's distance from origin, along -Y of the head's axes frame.
        math::float4 HeadLookPoint(const math::float4& origin, const math::float4& target) const
        {
            return origin + math::quatMulVec(Frame(Node(human::kHead)), math::float4(0.0F, -math::length(target - origin), 0.0F, 0.0F));
        }

        // Turns node about pivot so that the look point current moves towards target by weight.
        void Turn(int32_t node, const math::float4& target, const math::float4& pivot, const math::float4& current, float weight) const
        {
            const math::float4 r = WeightQ(Arc(current - pivot, target - pivot), weight);
            Global(node).q = math::normalise(math::quatMul(r, Global(node).q));
            skeleton::SkeletonPoseComputeLocalQ(skeleton, globalPose, localPose, node, node);
        }

        void Recompute(int32_t node, int32_t stopNode) const { skeleton::SkeletonPoseComputeGlobal(skeleton, localPose, globalPose, node, stopNode); }
    };
}

namespace human
{
void FullBodySolve(const Human* human, const HumanPose* pose, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose, skeleton::SkeletonPose* scratch)
{
    using namespace fullbodyik;
    const Solver s{ human, human->m_Skeleton.Get(), localPose, globalPose };
    const float wc = Unit(pose->m_LookAtWeight.x);
    const float wb = Unit(pose->m_LookAtWeight.y);
    const float wh = Unit(pose->m_LookAtWeight.z);
    const float we = Unit(pose->m_LookAtWeight.w);
    const int32_t head = s.Node(kHead);
    const int32_t spine = s.Node(kSpine);
    math::float4 L = math::xyz0(pose->m_LookAtPosition);

    if (wc > 0.0F)
    {
        const math::float4 o = s.EyeMidpoint();
        const math::float4 a = L - o;
        const math::float4 f = math::quatMulVec(s.Frame(head), math::float4(0.0F, -math::length(a), 0.0F, 0.0F));
        // A target straight behind the head gives a half turn here, which the cone then clamps.
        math::float4 r = math::normalise(Arc(f, a));
        if (r.w < 0.0F)
            r = -r;
        const float k = std::cos((1.0F - wc) * 180.0F * math::kDegToRad * 0.5F);
        if (k > r.w)
        {
            const float n = (k - r.w) / k;
            r = math::float4(r.x * (1.0F - n), r.y * (1.0F - n), r.z * (1.0F - n), n * (1.0F - k) + k);
        }
        L = o + math::quatMulVec(r, f);
    }

    if (wb > 0.0F)
    {
        const bool hasChest = s.Has(kChest);
        s.Turn(spine, L, s.Global(spine).t, s.HeadLookPoint(s.Global(head).t, L), hasChest ? wb * 0.5F : wb);
        if (hasChest)
        {
            const int32_t chest = s.Node(kChest);
            s.Recompute(head, spine);
            s.Turn(chest, L, s.Global(chest).t, s.HeadLookPoint(s.Global(head).t, L), wb);
        }
    }

    if (wh > 0.0F)
    {
        s.Recompute(head, spine);
        if (s.Has(kNeck))
        {
            const int32_t neck = s.Node(kNeck);
            s.Turn(neck, L, s.Global(neck).t, s.HeadLookPoint(s.EyeMidpoint(), L), wh * 0.5F);
        }
        for (int32_t pass = 0; pass < 3; ++pass)
        {
            s.Turn(head, L, s.Global(head).t, s.HeadLookPoint(s.EyeMidpoint(), L), wh * wh);
            s.Recompute(head, head);
        }
    }

    if (we > 0.0F)
    {
        for (int32_t bone : { int32_t(kLeftEye), int32_t(kRightEye) })
        {
            if (!s.Has(bone))
                continue;
            const int32_t eye = s.Node(bone);
            s.Recompute(eye, spine);
            const math::float4 at = s.Global(eye).t;
            const math::float4 current = at + math::quatMulVec(s.Frame(eye), math::float4(math::length(L - at), 0.0F, 0.0F, 0.0F));
            s.Turn(eye, L, at, current, we);
        }
    }

    const int32_t hips = s.Node(kHips);
    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        const HumanGoal& goal = pose->m_GoalArray[g];
        if (!(goal.m_WeightT > 0.0F))
            continue;
        const float w = Unit(goal.m_WeightT);
        const GoalInfo& info = GetGoalInfo(Goal(g));
        const int32_t top = s.Node(info.m_TopIndex), mid = s.Node(info.m_MidIndex), end = s.Node(info.m_EndIndex);
        const math::float4 goalT = math::xyz0(goal.m_X.t);
        s.Recompute(end, hips);
        const math::float4 target = s.Global(end).t + (goalT - s.Global(end).t) * w;
        const float stretch = (g < kLeftHandGoal ? human->m_LegStretch : human->m_ArmStretch) * w;
        skeleton::Skeleton2BoneAdjustLength(s.skeleton, top, mid, end, target, math::float1(stretch), localPose, globalPose);
        s.Recompute(end, top);
        skeleton::Skeleton2BoneIK(s.skeleton, top, mid, end, goalT, w, localPose, globalPose);
    }

    for (int32_t g = 0; g < kLastGoal; ++g)
    {
        const HumanGoal& goal = pose->m_GoalArray[g];
        if (!(goal.m_WeightR > 0.0F))
            continue;
        const float w = Unit(goal.m_WeightR);
        const GoalInfo& info = GetGoalInfo(Goal(g));
        const int32_t end = s.Node(info.m_EndIndex);
        s.Recompute(end, hips);
        const math::float4 m = s.Frame(end);
        const math::float4 wanted = math::dot(m, goal.m_X.q) >= 0.0F ? goal.m_X.q : -goal.m_X.q;
        const math::float4 n = math::normalise(m + (wanted - m) * w);
        const math::float4& post = s.skeleton->m_AxesArray[s.skeleton->m_Node[end].m_AxesId].m_PostQ;
        const int32_t parent = s.skeleton->m_Node[end].m_ParentId;
        localPose->m_X[end].q = math::normalise(math::quatMul(math::quatConj(s.Global(parent).q), math::normalise(math::quatMul(n, math::quatConj(post)))));
        HumanFixEndDoF(human, localPose, scratch, info.m_MidIndex, info.m_EndIndex);
    }
}

void ReachGoalRotation(const Human* human, const math::float4& rotation, int32_t goal, skeleton::SkeletonPose* localPose, skeleton::SkeletonPose* globalPose,
    skeleton::SkeletonPose* scratch)
{
    const GoalInfo& info = GetGoalInfo(Goal(goal));
    const int32_t end = human->m_HumanBoneIndex[info.m_Index];
    const int32_t parent = human->m_Skeleton->m_Node[end].m_ParentId;
    localPose->m_X[end].q = math::normalise(math::quatMul(math::quatConj(globalPose->m_X[parent].q), rotation));
    HumanFixEndDoF(human, localPose, scratch, info.m_MidIndex, info.m_EndIndex);
}

math::float4 GetLookAtDeltaQ(const math::float4& pivot, const math::float4& position, const math::float4& rotation, const math::float4& axis,
    const math::float4& target, const math::float1& weight)
{
    using namespace fullbodyik;
    const math::float4 d = axis * math::length(target - position);
    const math::float4 current = position - math::quatMulVec(rotation, d) - pivot;
    return WeightQ(Arc(current, target - pivot), weight.Get());
}
}

namespace hand
{
void FingersIKSolve(const Hand* hand, const skeleton::Skeleton* skeleton, const math::float4* targets, float* weights, skeleton::SkeletonPose* localPose,
    skeleton::SkeletonPose* globalPose)
{
    for (int32_t f = 0; f < kLastFinger; ++f)
    {
        const int32_t* bones = hand->m_HandBoneIndex + f * kLastPhalange;
        if (bones[kProximal] < 0 || bones[kIntermediate] < 0 || bones[kDistal] < 0)
            continue;
        skeleton::Skeleton3BoneIK(skeleton, bones[kProximal], bones[kIntermediate], bones[kDistal], targets[f], weights[f], localPose, globalPose);
    }
}

void FingerBaseFromPose(const Hand* hand, const skeleton::SkeletonPose* globalPose, math::float4* positions)
{
    for (int32_t f = 0; f < kLastFinger; ++f)
    {
        const int32_t node = hand->m_HandBoneIndex[f * kLastPhalange + kProximal];
        if (node >= 0)
            positions[f] = globalPose->m_X[node].t;
    }
}

void FingerTipsFromPose(const Hand* hand, const skeleton::Skeleton* skeleton, const skeleton::SkeletonPose* globalPose, math::float4* positions)
{
    for (int32_t f = 0; f < kLastFinger; ++f)
    {
        const int32_t node = hand->m_HandBoneIndex[f * kLastPhalange + kDistal];
        if (node >= 0)
            positions[f] = skeleton::SkeletonNodeEndPoint(skeleton, node, globalPose);
    }
}
}
}
