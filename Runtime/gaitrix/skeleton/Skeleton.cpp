#include "Runtime/gaitrix/skeleton/Skeleton.h"

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/gaitrix/generic/Memory.h"

namespace gaitrix
{
namespace skeleton
{
    void Skeleton::RefuseStored(CachedReader& reader)
    {
        if (!reader.IsOutOfBounds())
            ErrorString("Skeleton: the stored node IDs do not match its nodes; the skeleton is left empty");
        m_Count = 0;
        m_Node = nullptr;
        m_ID = nullptr;
        reader.SetOutOfBounds();
    }

    Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, memory::Allocator& allocator)
    {
        if (nodeCount < 0 || axesCount < 0)
            return nullptr;
        Skeleton* skeleton = allocator.Construct<Skeleton>(8);
        if (skeleton == nullptr)
            return nullptr;
        skeleton->m_Count = uint32_t(nodeCount);
        skeleton->m_AxesCount = uint32_t(axesCount);
        bool ok = memory::AllocateArray(allocator, skeleton->m_Node, skeleton->m_Count, 4);
        ok = ok && memory::AllocateArray(allocator, skeleton->m_ID, skeleton->m_Count, 4);
        ok = ok && memory::AllocateArray(allocator, skeleton->m_AxesArray, skeleton->m_AxesCount, 16);
        if (!ok)
        {
            DestroySkeleton(skeleton, allocator);
            return nullptr;
        }
        return skeleton;
    }

    void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator)
    {
        if (skeleton == nullptr)
            return;
        memory::DeallocateArray(allocator, skeleton->m_AxesArray);
        memory::DeallocateArray(allocator, skeleton->m_ID);
        memory::DeallocateArray(allocator, skeleton->m_Node);
        allocator.Deallocate(skeleton);
    }

    SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator)
    {
        SkeletonPose* pose = allocator.Construct<SkeletonPose>(16);
        if (pose == nullptr)
            return nullptr;
        pose->m_Count = skeleton->m_Count;
        if (!memory::AllocateArray(allocator, pose->m_X, pose->m_Count, 16))
        {
            allocator.Deallocate(pose);
            return nullptr;
        }
        return pose;
    }

    void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator)
    {
        if (pose == nullptr)
            return;
        memory::DeallocateArray(allocator, pose->m_X);
        allocator.Deallocate(pose);
    }

    SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, memory::Allocator& allocator)
    {
        SkeletonMask* mask = allocator.Construct<SkeletonMask>(8);
        if (mask == nullptr)
            return nullptr;
        mask->m_Count = count;
        if (!memory::AllocateArray(allocator, mask->m_Data, count, 4))
        {
            allocator.Deallocate(mask);
            return nullptr;
        }
        for (uint32_t i = 0; i < count; ++i)
            mask->m_Data[i] = elements[i];
        return mask;
    }

    void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator)
    {
        if (mask == nullptr)
            return;
        memory::DeallocateArray(allocator, mask->m_Data);
        allocator.Deallocate(mask);
    }

    int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id)
    {
        for (uint32_t i = 0; i < skeleton->m_Count; ++i)
            if (skeleton->m_ID[i] == id)
                return int32_t(i);
        return -1;
    }

    void SkeletonBuildIndexArray(int32_t* out, const Skeleton* from, const Skeleton* to)
    {
        for (uint32_t i = 0; i < from->m_Count; ++i)
            out[i] = SkeletonFindNode(to, from->m_ID[i]);
    }

    void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination)
    {
        uint32_t n = source->m_Count < destination->m_Count ? source->m_Count : destination->m_Count;
        for (uint32_t i = 0; i < n; ++i)
            destination->m_X[i] = source->m_X[i];
    }

    void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* destinationIndex)
    {
        for (uint32_t i = 0; i < count; ++i)
            destination->m_X[destinationIndex[i]] = source->m_X[i];
    }

    void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, const uint32_t* flags)
    {
        uint32_t n = source->m_Count < destination->m_Count ? source->m_Count : destination->m_Count;
        for (uint32_t i = 0; i < n; ++i)
            if (flags[i] & kNodeDrivenBitA)
                destination->m_X[i] = source->m_X[i];
    }

    void SkeletonPoseCopy(const Skeleton* sourceSkeleton, const SkeletonPose* source, const Skeleton* destinationSkeleton, SkeletonPose* destination)
    {
        for (uint32_t i = 0; i < sourceSkeleton->m_Count; ++i)
        {
            int32_t j = SkeletonFindNode(destinationSkeleton, sourceSkeleton->m_ID[i]);
            if (j >= 0)
                destination->m_X[j] = source->m_X[i];
        }
    }

    void SkeletonPoseSetDirty(const Skeleton* skeleton, uint32_t* flags, int32_t node, int32_t stopNode, uint32_t mask)
    {
        while (node >= 0)
        {
            flags[node] |= mask;
            if (node == stopNode)
                break;
            node = skeleton->m_Node[node].m_ParentId;
        }
    }

    namespace
    {
        // The conversions work on whole transforms or on rotations only (the Q variants), which leave
        // t and s of the output as they are.
        struct WholeTransform
        {
            static void Root(math::xform& out, const math::xform& in) { out = in; }
            static void Global(math::xform& out, const math::xform& parent, const math::xform& local) { out = math::xformMul(parent, local); }
            static void Local(math::xform& out, const math::xform& parent, const math::xform& global) { out = math::xformInvMul(parent, global); }
        };
        struct RotationOnly
        {
            static void Root(math::xform& out, const math::xform& in) { out.q = in.q; }
            static void Global(math::xform& out, const math::xform& parent, const math::xform& local)
            {
                out.q = math::normalise(math::quatMul(parent.q, local.q));
            }
            static void Local(math::xform& out, const math::xform& parent, const math::xform& global)
            {
                out.q = math::normalise(math::quatMul(math::quatConj(parent.q), global.q));
            }
        };

        // Parents come first, so both whole-pose passes may run in place.
        template<class Part>
        void ComputeGlobalPose(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
        {
            if (skeleton->m_Count == 0)
                return;
            Part::Root(global->m_X[0], local->m_X[0]);
            // A node without a parent below the root is a root of its own, as in the chains below.
            for (uint32_t i = 1; i < skeleton->m_Count; ++i)
            {
                const int32_t parent = skeleton->m_Node[i].m_ParentId;
                if (parent < 0)
                    Part::Root(global->m_X[i], local->m_X[i]);
                else
                    Part::Global(global->m_X[i], global->m_X[parent], local->m_X[i]);
            }
        }

        template<class Part>
        void ComputeLocalPose(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
        {
            if (skeleton->m_Count == 0)
                return;
            for (uint32_t i = skeleton->m_Count - 1; i >= 1; --i)
            {
                const int32_t parent = skeleton->m_Node[i].m_ParentId;
                if (parent < 0)
                    Part::Root(local->m_X[i], global->m_X[i]);
                else
                    Part::Local(local->m_X[i], global->m_X[parent], global->m_X[i]);
            }
            Part::Root(local->m_X[0], global->m_X[0]);
        }

        // From the top of the chain down: stopNode's parent is trusted.
        template<class Part>
        void ComputeGlobalChain(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stopNode)
        {
            int32_t parent = skeleton->m_Node[node].m_ParentId;
            if (parent < 0)
            {
                Part::Root(global->m_X[node], local->m_X[node]);
                return;
            }
            if (node != stopNode)
                ComputeGlobalChain<Part>(skeleton, local, global, parent, stopNode);
            Part::Global(global->m_X[node], global->m_X[parent], local->m_X[node]);
        }

        template<class Part>
        void ComputeLocalChain(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stopNode)
        {
            for (;;)
            {
                int32_t parent = skeleton->m_Node[node].m_ParentId;
                if (parent < 0)
                {
                    Part::Root(local->m_X[node], global->m_X[node]);
                    return;
                }
                Part::Local(local->m_X[node], global->m_X[parent], global->m_X[node]);
                if (node == stopNode)
                    return;
                node = parent;
            }
        }
    }

    void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
    {
        ComputeGlobalPose<WholeTransform>(skeleton, local, global);
    }
    void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global)
    {
        ComputeGlobalPose<RotationOnly>(skeleton, local, global);
    }
    void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stopNode)
    {
        ComputeGlobalChain<WholeTransform>(skeleton, local, global, node, stopNode);
    }
    void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stopNode)
    {
        ComputeGlobalChain<RotationOnly>(skeleton, local, global, node, stopNode);
    }
    void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
    {
        ComputeLocalPose<WholeTransform>(skeleton, global, local);
    }
    void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local)
    {
        ComputeLocalPose<RotationOnly>(skeleton, global, local);
    }
    void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stopNode)
    {
        ComputeLocalChain<WholeTransform>(skeleton, global, local, node, stopNode);
    }
    void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stopNode)
    {
        ComputeLocalChain<RotationOnly>(skeleton, global, local, node, stopNode);
    }

    void SkeletonPoseSub(SkeletonPose& out, const SkeletonPose& a, const SkeletonPose& b)
    {
        for (uint32_t i = 0; i < out.m_Count; ++i)
            out.m_X[i] = math::xformInvMul(b.m_X[i], a.m_X[i]);
    }

    void SkeletonPoseBlend(SkeletonPose& out, const SkeletonPose* const* poses, const float* weights, uint32_t count)
    {
        for (uint32_t i = 0; i < out.m_Count; ++i)
            out.m_X[i] = math::xform(math::float4(0.0F, 0.0F, 0.0F, 0.0F), math::float4(0.0F, 0.0F, 0.0F, 0.0F), math::float4(1.0F, 1.0F, 1.0F, 1.0F));
        float sum = 0.0F;
        for (uint32_t k = 0; k < count; ++k)
        {
            const float w = weights[k];
            sum += w;
            for (uint32_t i = 0; i < out.m_Count; ++i)
            {
                math::xform& o = out.m_X[i];
                const math::xform& x = poses[k]->m_X[i];
                o.t += x.t * w;
                o.q += x.q * (math::dot(o.q, x.q) >= 0.0F ? w : -w);
                o.s = math::copySign(math::powAbs(x.s, w) * math::abs(o.s), x.s);
            }
        }
        float rest = 1.0F - sum;
        rest = rest < 0.0F ? 0.0F : (rest > 1.0F ? 1.0F : rest);
        for (uint32_t i = 0; i < out.m_Count; ++i)
            out.m_X[i].q = math::normalise(out.m_X[i].q + math::float4(0.0F, 0.0F, 0.0F, rest));
    }

    void SkeletonPoseAddOverrideLayer(SkeletonPose& pose, const SkeletonPose& layer, const math::float1& weight, const uint32_t* flags)
    {
        const float w = weight.Get();
        if (!(w > 0.0F))
            return;
        for (uint32_t i = 0; i < pose.m_Count; ++i)
        {
            if ((flags[i] & kNodeDriven) != kNodeDriven)
                continue;
            math::xform& x = pose.m_X[i];
            const math::xform& l = layer.m_X[i];
            if (w >= 1.0F)
            {
                x = l;
                continue;
            }
            x.t = x.t + (l.t - x.t) * w;
            const math::float4 target = math::dot(x.q, l.q) >= 0.0F ? l.q : -l.q;
            x.q = math::normalise(x.q + (target - x.q) * w);
            const math::float4 sign = w > 0.5F ? l.s : x.s;
            x.s = math::copySign(math::powAbs(x.s, 1.0F - w) * math::powAbs(l.s, w), sign);
        }
    }

    void SkeletonPoseAddAdditiveLayer(SkeletonPose& pose, const SkeletonPose& layer, const math::float1& weight, const uint32_t* flags)
    {
        const float w = weight.Get();
        if (!(w > 0.0F))
            return;
        for (uint32_t i = 0; i < pose.m_Count; ++i)
        {
            if ((flags[i] & kNodeDriven) != kNodeDriven)
                continue;
            math::xform& x = pose.m_X[i];
            const math::xform& l = layer.m_X[i];
            x.t = x.t + math::quatMulVec(x.q, x.s * (l.t * w));
            x.q = math::normalise(math::quatMul(x.q, math::normalise(math::float4(w * l.q.x, w * l.q.y, w * l.q.z, l.q.w))));
            x.s = math::copySign(math::powAbs(l.s, w), l.s) * x.s;
        }
    }

    math::float4 SkeletonPoseMassCenter(const Skeleton& skeleton, const SkeletonPose& globalPose, const uint32_t* flags, int32_t maxDepth)
    {
        math::float4 sum(0.0F, 0.0F, 0.0F, 0.0F);
        float count = 0.0F;
        for (uint32_t i = 0; i < skeleton.m_Count; ++i)
        {
            if ((flags[i] & kNodeMassCenterMask) == 0)
                continue;
            if (maxDepth != -1)
            {
                int32_t depth = 0;
                for (int32_t p = skeleton.m_Node[i].m_ParentId; p >= 0; p = skeleton.m_Node[p].m_ParentId)
                    ++depth;
                if (depth >= maxDepth)
                    continue;
            }
            sum += globalPose.m_X[i].t;
            count += 1.0F;
        }
        return sum / math::float4(count);
    }

    math::float4 SkeletonNodeEndPoint(const Skeleton* skeleton, int32_t node, const SkeletonPose* globalPose)
    {
        const math::xform& x = globalPose->m_X[node];
        int32_t axesId = skeleton->m_Node[node].m_AxesId;
        if (axesId < 0)
            return x.t;
        const math::Axes& axes = skeleton->m_AxesArray[axesId];
        return x.t + math::quatMulVec(x.q, x.s * (math::quatXcos(axes.m_PostQ) * axes.m_Length));
    }

    math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* localPose, int32_t node)
    {
        const math::float4& q = localPose->m_X[node].q;
        int32_t axesId = skeleton->m_Node[node].m_AxesId;
        if (axesId < 0)
        {
            float d = q.w == 0.0F ? 1e-6F : q.w;
            return math::float4(q.x / d, q.y / d, q.z / d, 0.0F);
        }
        return math::ToAxes(skeleton->m_AxesArray[axesId], q);
    }

    void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* localPose, const math::float4& dof, int32_t node)
    {
        int32_t axesId = skeleton->m_Node[node].m_AxesId;
        if (axesId < 0)
            localPose->m_X[node].q = math::normalise(math::float4(dof.x, dof.y, dof.z, 1.0F));
        else
            localPose->m_X[node].q = math::FromAxes(skeleton->m_AxesArray[axesId], dof);
    }

    namespace
    {
        math::float4 MatrixToQuat(const math::float4& P, const math::float4& f, const math::float4& Q)
        {
            if (P.x >= 0.0F)
            {
                if (f.y + Q.z >= 0.0F)
                    return math::float4(f.z - Q.y, Q.x - P.z, P.y - f.x, 1.0F + P.x + f.y + Q.z);
                return math::float4(1.0F + P.x - f.y - Q.z, P.y + f.x, Q.x + P.z, f.z - Q.y);
            }
            if (f.y - Q.z >= 0.0F)
                return math::float4(P.y + f.x, 1.0F - P.x + f.y - Q.z, f.z + Q.y, Q.x - P.z);
            return math::float4(Q.x + P.z, f.z + Q.y, 1.0F - P.x - f.y + Q.z, P.y - f.x);
        }

        math::float4 ForcedAxis(int32_t selector)
        {
            switch (selector)
            {
                case 1: return math::float4(1.0F, 0.0F, 0.0F, 0.0F);
                case 2: return math::float4(0.0F, 1.0F, 0.0F, 0.0F);
                case 3: return math::float4(0.0F, 0.0F, 1.0F, 0.0F);
                case -1: return math::float4(-1.0F, 0.0F, 0.0F, 0.0F);
                case -2: return math::float4(0.0F, -1.0F, 0.0F, 0.0F);
                default: return math::float4(0.0F, 0.0F, -1.0F, 0.0F);
            }
        }
    }

    void SetupAxes(Skeleton* skeleton, const SkeletonPose* globalPose, const SetupAxesInfo& info, int32_t node, int32_t childNode, bool left, float lengthFactor)
    {
        int32_t axesId = skeleton->m_Node[node].m_AxesId;
        if (axesId < 0)
            return;
        math::Axes& axes = skeleton->m_AxesArray[axesId];
        const math::xform& x = globalPose->m_X[node];
        int32_t parent = skeleton->m_Node[node].m_ParentId;
        const math::float4 parentQ = parent >= 0 ? globalPose->m_X[parent].q : math::quatIdentity();

        axes.m_Limit.m_Min = math::float4(info.m_Min[0], info.m_Min[1], info.m_Min[2], 0.0F) * math::kDegToRad;
        axes.m_Limit.m_Max = math::float4(info.m_Max[0], info.m_Max[1], info.m_Max[2], 0.0F) * math::kDegToRad;
        axes.m_Sgn = math::float4(info.m_Sgn[0], info.m_Sgn[1], info.m_Sgn[2], 1.0F) * (left ? math::float4(1.0F, 1.0F, 1.0F, 1.0F) : math::float4(-1.0F, 1.0F, -1.0F, -1.0F));
        axes.m_Type = uint32_t(info.m_Type);
        axes.m_Length = 1.0F;

        const math::float4 mainAxis(info.m_MainAxis[0], info.m_MainAxis[1], info.m_MainAxis[2], 0.0F);
        math::float4 P(1.0F, 0.0F, 0.0F, 0.0F), f(0.0F, 0.0F, 1.0F, 0.0F), Q(0.0F, 1.0F, 0.0F, 0.0F);
        float distance = 1.0F;
        if (childNode != -1)
        {
            const math::float4 d = math::xyz0(globalPose->m_X[childNode].t - x.t);
            distance = math::length(d);
            P = math::normalise(d * lengthFactor);
            f = math::normalise(math::cross(mainAxis, P));
            Q = math::cross(P, f);
        }
        if (info.m_ForceAxis != 0)
        {
            P = ForcedAxis(info.m_ForceAxis);
            f = math::normalise(math::cross(mainAxis, P));
            Q = math::cross(P, f);
        }
        axes.m_Length = distance * std::fabs(lengthFactor);

        const math::float4 B = math::normalise(MatrixToQuat(P, f, Q));
        const math::float4 pre(info.m_PreQ[0], info.m_PreQ[1], info.m_PreQ[2], left ? info.m_PreQ[3] : -info.m_PreQ[3]);
        axes.m_PostQ = math::normalise(math::quatMul(math::quatConj(x.q), B));
        axes.m_PreQ = math::normalise(math::quatMul(math::quatConj(parentQ), math::quatMul(pre, B)));
    }

    math::float4 quatArcRotate(const math::float4& d1, const math::float4& d2)
    {
        const float n = std::sqrt(math::lengthSquared(d1) * math::lengthSquared(d2));
        const float w = n + math::dot(d1, d2);
        if (w > 1e-6F * n)
        {
            math::float4 c = math::cross(d1, d2);
            return math::normalise(math::float4(c.x, c.y, c.z, w));
        }
        // Opposite directions: any axis perpendicular to d1 gives a shortest arc; take the one from the
        // coordinate axis least aligned with d1.
        const math::float4 a = math::abs(d1);
        math::float4 e = a.x <= a.y && a.x <= a.z ? math::float4(1.0F, 0.0F, 0.0F, 0.0F) : (a.y <= a.z ? math::float4(0.0F, 1.0F, 0.0F, 0.0F) : math::float4(0.0F, 0.0F, 1.0F, 0.0F));
        math::float4 axis = math::normalise(math::cross(d1, e));
        return math::float4(axis.x, axis.y, axis.z, 0.0F);
    }

    void SkeletonAlign(const Skeleton* skeleton, const math::float4& referenceQ, math::float4& q, int32_t node)
    {
        int32_t axesId = skeleton->m_Node[node].m_AxesId;
        if (axesId < 0)
            return;
        const math::float4& post = skeleton->m_AxesArray[axesId].m_PostQ;
        const math::float4 d1 = math::quatXcos(math::quatMul(q, post));
        const math::float4 d2 = math::quatXcos(math::quatMul(referenceQ, post));
        q = math::normalise(math::quatMul(quatArcRotate(d1, d2), q));
    }

    void SkeletonAlign(const Skeleton* skeleton, const SkeletonPose* referencePose, SkeletonPose* pose, int32_t node)
    {
        SkeletonAlign(skeleton, referencePose->m_X[node].q, pose->m_X[node].q, node);
    }
}
}
