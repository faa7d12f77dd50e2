#include "Runtime/gaitrix/animation/MuscleClipEvaluation.h"

#include <cmath>

#include "Runtime/gaitrix/animation/MuscleClip.h"
#include "Runtime/gaitrix/human/HumanPose.h"

namespace gaitrix
{
namespace animation
{
// File-local helpers under a name of their own: the library compiles its sources in batches.
namespace clipmotion
{
    const math::float4 kUnitScale(1.0F, 1.0F, 1.0F, 1.0F);

    math::float4 Rotate(const math::float4& q, const math::float4& v) { return math::quatMulVec(q, v); }
    math::float4 MulQ(const math::float4& a, const math::float4& b) { return math::normalise(math::quatMul(a, b)); }

    math::xform Inverse(const math::xform& a)
    {
        const math::float4 inverseScale = math::float4(1.0F) / a.s;
        const math::float4 conj = math::quatConj(a.q);
        return math::xform(Rotate(conj, -a.t) * inverseScale, conj, inverseScale);
    }

    // A motion frame: a position and a yaw.
    struct Frame
    {
        math::float4 p;
        math::float4 y;
    };

    // x expressed in the frame (unit scale).
    math::xform Relative(const Frame& f, const math::xform& x)
    {
        const math::float4 conj = math::quatConj(f.y);
        return math::xform(Rotate(conj, x.t - f.p), MulQ(conj, x.q), kUnitScale);
    }

    math::xform Weight(const math::xform& x, float w)
    {
        return math::xform(x.t * w, math::normalise(math::float4(x.q.x * w, x.q.y * w, x.q.z * w, x.q.w)), math::copySign(math::powAbs(x.s, w), x.s));
    }

    math::float4 MirrorT(const math::float4& t) { return math::float4(-t.x, t.y, t.z, t.w); }
    math::float4 MirrorQ(const math::float4& q) { return math::float4(q.x, -q.y, -q.z, q.w); }

    // The frames and positions shared by the humanoid and the generic evaluation.
    struct Frames
    {
        math::float4 Sp, X0p, Rp, Pp, Tp;
        math::float4 yS, yX0, yR, yP, yT;
    };

    // Offsets, yaws and baking on the five positions already in f (Sp .. Tp) of roots S, X0, R, P, T.
    void PlaceFrames(const ClipMuscleConstant& c, Frames& f, const math::xform& S, const math::xform& X0, const math::xform& R, const math::xform& P,
        const math::xform& T)
    {
        math::float4 tOff(0.0F, c.m_Level, 0.0F, 0.0F);
        math::float4 qOff = OrientationOffsetQ(c.m_OrientationOffsetY);
        if (c.m_KeepOriginalPositionY)
            tOff.y = c.m_Level - f.Sp.y;
        if (c.m_KeepOriginalPositionXZ)
        {
            tOff.x = -f.Sp.x;
            tOff.z = -f.Sp.z;
        }
        if (c.m_KeepOriginalOrientation)
            qOff = MulQ(qOff, math::quatConj(ComputeYaw(S.q)));
        f.Sp += tOff;
        f.X0p += tOff;
        f.Rp += tOff;
        f.Pp += tOff;
        f.Tp += tOff;

        f.yS = MulQ(qOff, ComputeYaw(S.q));
        if (c.m_LoopBlendOrientation)
            f.yX0 = f.yR = f.yP = f.yT = f.yS;
        else
        {
            f.yX0 = MulQ(qOff, ComputeYaw(X0.q));
            f.yR = MulQ(qOff, ComputeYaw(R.q));
            f.yP = MulQ(qOff, ComputeYaw(P.q));
            f.yT = MulQ(qOff, ComputeYaw(T.q));
        }
        math::float4* baked[] = { &f.X0p, &f.Rp, &f.Pp, &f.Tp };
        for (math::float4* p : baked)
        {
            if (c.m_LoopBlendPositionY)
                p->y = f.Sp.y;
            if (c.m_LoopBlendPositionXZ)
            {
                p->x = f.Sp.x;
                p->z = f.Sp.z;
            }
        }
    }

    // The motion from the previous to the current frame, reduced to a yaw and stripped of baked parts.
    math::xform RootMotion(const ClipMuscleConstant& c, const Frames& f, float prevN, float curN, bool moved, const math::float4& stopScale,
        const math::float4& startScale)
    {
        math::xform m;
        if (c.m_LoopBlend && std::fabs(curN - prevN) > 0.5F)
        {
            math::float4 position;
            math::float4 yaw;
            if (prevN > curN)
            {
                position = f.X0p + Rotate(f.yX0, Rotate(math::quatConj(f.yS), f.Rp - f.Sp) * stopScale);
                yaw = MulQ(f.yX0, MulQ(math::quatConj(f.yS), f.yR));
            }
            else
            {
                position = f.Sp + Rotate(f.yS, Rotate(math::quatConj(f.yX0), f.Rp - f.X0p) * startScale);
                yaw = MulQ(f.yS, MulQ(math::quatConj(f.yX0), f.yR));
            }
            m.t = Rotate(math::quatConj(f.yP), position - f.Pp);
            m.q = MulQ(math::quatConj(f.yP), yaw);
        }
        else if (moved)
        {
            m.t = Rotate(math::quatConj(f.yP), f.Rp - f.Pp);
            m.q = MulQ(math::quatConj(f.yP), f.yR);
        }
        const float w = m.q.w == 0.0F ? 0.000001F : m.q.w;
        math::float4 q(0.0F, m.q.y / w, 0.0F, 0.0F);
        if (c.m_LoopBlendPositionY)
            m.t.y = 0.0F;
        if (c.m_LoopBlendPositionXZ)
        {
            m.t.x = 0.0F;
            m.t.z = 0.0F;
        }
        if (c.m_LoopBlendOrientation)
            q.y = 0.0F;
        m.q = math::normalise(math::float4(q.x, q.y, q.z, 1.0F));
        m.s = kUnitScale;
        return m;
    }

    // The lower of the position's height and its two feet's (root × foot goal).
    void LowerToFeet(math::float4& p, const math::xform& root, const math::xform& left, const math::xform& right)
    {
        const float l = math::xformMul(root, left).t.y;
        const float r = math::xformMul(root, right).t.y;
        p.y = std::fmin(p.y, std::fmin(l, r));
    }
}

math::float4 ComputeYaw(const math::float4& q)
{
    using namespace clipmotion;
    const math::float4 u = Rotate(q, math::float4(0.0F, 1.0F, 0.0F, 0.0F));
    const math::float4 arc(-u.z, 0.0F, u.x, math::length(u) + u.y);
    const math::float4 r = math::quatMul(arc, q);
    return math::normalise(math::float4(0.0F, r.y, 0.0F, r.w));
}

math::float4 OrientationOffsetQ(float degrees)
{
    float h = degrees * math::kDegToRad * 0.5F;
    h = h < -1.5707954F ? -1.5707954F : (h > 1.5707954F ? 1.5707954F : h);
    return math::normalise(math::float4(0.0F, std::tan(h), 0.0F, 1.0F));
}

void EvaluateClipMuscle(const ClipMuscleConstant& c, const ClipMuscleInput& input, ClipMuscleOutput& output, ClipMuscleMemory& memory)
{
    using namespace clipmotion;
    const math::xform& S = c.m_StartX;
    const math::xform& D = c.m_DeltaPose.m_RootX;

    const float prevN = ComputeNormalizedTime(c, input, input.m_PreviousTime);
    const float prevT = ComputeClipTime(c, prevN);
    float curCycle = 0.0F;
    const float curN = ComputeNormalizedTime(c, input, input.m_Time, &curCycle);
    const float curT = ComputeClipTime(c, curN);
    output.m_NormalizedTime = curN;
    const bool mirror = c.m_Mirror != input.m_Mirror;

    const math::xform X0 = math::xformMul(S, Inverse(D));

    const math::xform P = EvaluateRoot(c, memory, prevT);
    math::xform PG0 = EvaluateGoal(c, memory, prevT, human::kLeftFootGoal);
    math::xform PG1 = EvaluateGoal(c, memory, prevT, human::kRightFootGoal);
    const ClipInput clipInput{ curT };
    EvaluateClip(c.m_Clip.Get(), &clipInput, memory.m_ClipMemory, output.m_Output);
    GetHumanPose(c, output);
    human::HumanPose& pose = output.m_HumanPose;
    const math::xform R = pose.m_RootX;

    float tN = 1.0F;
    float tT = c.m_StopTime;
    float tCycle = 0.0F;
    math::xform T = X0;
    if (input.m_TargetTime != 1.0F)
    {
        tN = ComputeNormalizedTime(c, input, input.m_TargetTime, &tCycle);
        tT = ComputeClipTime(c, tN);
        T = EvaluateRoot(c, memory, tT);
    }
    int32_t g = input.m_TargetIndex - 2;
    math::xform TG;
    if (g >= 0)
    {
        if (mirror)
            g ^= 1;
        TG = EvaluateGoal(c, memory, tT, g);
    }

    Frames f;
    f.Sp = S.t;
    f.X0p = X0.t;
    f.Rp = R.t;
    f.Pp = P.t;
    f.Tp = T.t;
    if (c.m_HeightFromFeet)
    {
        LowerToFeet(f.Sp, S, c.m_LeftFootStartX, c.m_RightFootStartX);
        LowerToFeet(f.X0p, X0, math::xformMul(c.m_LeftFootStartX, Inverse(c.m_DeltaPose.m_GoalArray[0].m_X)),
            math::xformMul(c.m_RightFootStartX, Inverse(c.m_DeltaPose.m_GoalArray[1].m_X)));
        LowerToFeet(f.Rp, R, pose.m_GoalArray[0].m_X, pose.m_GoalArray[1].m_X);
        LowerToFeet(f.Pp, P, PG0, PG1);
        LowerToFeet(f.Tp, T, EvaluateGoal(c, memory, tT, human::kLeftFootGoal), EvaluateGoal(c, memory, tT, human::kRightFootGoal));
    }
    PlaceFrames(c, f, S, X0, R, P, T);
    const Frame FS{ f.Sp, f.yS };
    const Frame FX0{ f.X0p, f.yX0 };
    const Frame FR{ f.Rp, f.yR };
    const Frame FP{ f.Pp, f.yP };

    math::xform Pb = Relative(FP, P);
    math::xform Tb = Relative(Frame{ f.Tp, f.yT }, T);
    math::xform Rb = Relative(FR, R);

    if (c.m_LoopBlend)
    {
        human::HumanPose scratch;
        human::HumanPoseWeight(scratch, c.m_DeltaPose, curN);
        human::HumanPoseAdd(pose, pose, scratch);
        PG0 = math::xformMul(PG0, Weight(c.m_DeltaPose.m_GoalArray[0].m_X, prevN));
        PG1 = math::xformMul(PG1, Weight(c.m_DeltaPose.m_GoalArray[1].m_X, prevN));

        const math::xform X0b = Relative(FX0, X0);
        const math::xform Sb = Relative(FS, S);
        const math::float4 conj = math::quatConj(X0b.q);
        const math::xform delta(Rotate(conj, Sb.t - X0b.t), MulQ(conj, Sb.q), kUnitScale);
        Pb = math::xformMul(Pb, Weight(delta, prevN));
        Tb = math::xformMul(Tb, Weight(delta, tN));
        Rb = math::xformMul(Rb, Weight(delta, curN));

        const int32_t ahead = int32_t(tCycle - curCycle);
        if (ahead > 0)
        {
            const math::float4 conjS = math::quatConj(f.yS);
            const math::float4 stepT = Rotate(conjS, f.X0p - f.Sp);
            const math::float4 stepQ = MulQ(conjS, f.yX0);
            for (int32_t k = 0; k < ahead; ++k)
            {
                f.Tp += Rotate(f.yT, stepT * T.s);
                f.yT = MulQ(f.yT, stepQ);
            }
        }
        if (g >= 0)
            TG = math::xformMul(TG, Weight(c.m_DeltaPose.m_GoalArray[g].m_X, tN));
    }

    pose.m_RootX = Rb;
    for (human::HumanGoal& goal : pose.m_GoalArray)
        goal.m_X = math::xformMul(Rb, goal.m_X);
    output.m_PrevLeftFootX = math::xformMul(Pb, PG0);
    output.m_PrevRightFootX = math::xformMul(Pb, PG1);

    const bool moved = c.m_LoopBlend ? curN != prevN : input.m_PreviousTime != input.m_Time;
    output.m_MotionX = RootMotion(c, f, prevN, curN, moved, X0.s, S.s);
    output.m_MotionCurrentX = math::xformIdentity();

    const math::float4 conjR = math::quatConj(f.yR);
    output.m_TargetX = math::xform(Rotate(conjR, f.Tp - f.Rp), MulQ(conjR, f.yT), kUnitScale);

    if (mirror)
    {
        human::HumanPoseMirror(pose, pose);
        output.m_MotionX.t = MirrorT(output.m_MotionX.t);
        output.m_MotionX.q = MirrorQ(output.m_MotionX.q);
        const math::float4 halfTurnY(0.0F, 1.0F, 0.0F, 0.0F);
        const math::xform oldLeft = output.m_PrevLeftFootX;
        const math::xform oldRight = output.m_PrevRightFootX;
        output.m_PrevLeftFootX = math::xform(MirrorT(oldRight.t), MulQ(MirrorQ(oldRight.q), halfTurnY), oldRight.s);
        output.m_PrevRightFootX = math::xform(MirrorT(oldLeft.t), MulQ(MirrorQ(oldLeft.q), halfTurnY), oldLeft.s);
        output.m_TargetX.t = MirrorT(output.m_TargetX.t);
        output.m_TargetX.q = MirrorQ(output.m_TargetX.q);
        if (input.m_TargetIndex > 0)
        {
            Tb.t = MirrorT(Tb.t);
            Tb.q = MirrorQ(Tb.q);
        }
        if (input.m_TargetIndex > 1)
        {
            const math::float4 turn = input.m_TargetIndex >= 4 ? math::float4(0.0F, 0.0F, 1.0F, 0.0F) : halfTurnY;
            TG.t = MirrorT(TG.t);
            TG.q = MulQ(MirrorQ(TG.q), turn);
        }
    }
    if (input.m_TargetIndex > 0)
        output.m_TargetX = math::xformMul(output.m_TargetX, Tb);
    if (input.m_TargetIndex >= 2)
        output.m_TargetX = math::xformMul(output.m_TargetX, TG);
}

void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& c, const ClipMuscleInput& input, ClipMuscleOutput& output, ClipMuscleMemory& memory)
{
    using namespace clipmotion;
    output.m_MotionX = math::xformIdentity();
    output.m_MotionCurrentX = math::xformIdentity();
    if (c.m_IndexArray[kMotionCurveStart] == -1)
        return;
    const float prevN = ComputeNormalizedTime(c, input, input.m_PreviousTime);
    const float curN = ComputeNormalizedTime(c, input, input.m_Time);
    const math::xform P = EvaluateMotion(c, memory, ComputeClipTime(c, prevN));
    const math::xform R = EvaluateMotion(c, memory, ComputeClipTime(c, curN));
    const math::xform& S = c.m_MotionStartX;
    const math::xform& X0 = c.m_MotionStopX;

    Frames f;
    f.Sp = S.t;
    f.X0p = X0.t;
    f.Rp = R.t;
    f.Pp = P.t;
    f.Tp = X0.t;
    PlaceFrames(c, f, S, X0, R, P, X0);
    output.m_MotionCurrentX = math::xform(f.Rp, f.yR, R.s);
    output.m_MotionStartX = math::xform(f.Sp, f.yS, S.s);
    output.m_MotionStopX = math::xform(f.X0p, f.yX0, X0.s);
    const bool moved = c.m_LoopBlend ? curN != prevN : input.m_PreviousTime != input.m_Time;
    output.m_MotionX = RootMotion(c, f, prevN, curN, moved, X0.s, S.s);
}

void InitClipMuscleAverageSpeed(ClipMuscleConstant& c, memory::Allocator& allocator, int32_t sampleCount)
{
    using namespace clipmotion;
    c.m_AverageSpeed = math::float4(0.0F, 0.0F, 0.0F, 0.0F);
    c.m_AverageAngularSpeed = 0.0F;
    // A count of 0 would divide by zero; no samples measure nothing.
    if (sampleCount < 1)
        return;
    ClipMuscleMemory* memory = CreateClipMuscleMemory(c, false, nullptr, allocator);
    if (memory == nullptr)
        return;
    const math::float4 qOff = OrientationOffsetQ(c.m_OrientationOffsetY);
    const float step = (c.m_StopTime - c.m_StartTime) / float(sampleCount);
    math::float4 velocity(0.0F, 0.0F, 0.0F, 0.0F);
    float angular = 0.0F;
    float time = c.m_StartTime;
    math::xform previous;
    math::float4 previousYaw;
    for (int32_t i = 0; i <= sampleCount; ++i)
    {
        const math::xform root = EvaluateRoot(c, *memory, time);
        const math::float4 yaw = MulQ(qOff, ComputeYaw(c.m_LoopBlendOrientation ? c.m_StartX.q : root.q));
        if (i >= 1)
        {
            const math::float4 conj = math::quatConj(previousYaw);
            math::float4 v = Rotate(conj, root.t - previous.t);
            math::float4 d = MulQ(conj, yaw);
            if (c.m_Mirror)
            {
                v.x = -v.x;
                d = MirrorQ(d);
            }
            velocity += v / math::float4(step);
            const float w = d.w == 0.0F ? 0.000001F : d.w;
            angular += 2.0F * std::atan(d.y / w) / step;
        }
        previous = root;
        previousYaw = yaw;
        time += step;
    }
    velocity = velocity * (1.0F / float(sampleCount));
    if (c.m_LoopBlendPositionXZ)
    {
        velocity.x = 0.0F;
        velocity.z = 0.0F;
    }
    if (c.m_LoopBlendPositionY)
        velocity.y = 0.0F;
    velocity.w = 0.0F;
    c.m_AverageSpeed = velocity;
    c.m_AverageAngularSpeed = angular / float(sampleCount);
    DestroyClipMuscleMemory(memory, allocator);
}
}
}
