#pragma once
// Skeletons and skeleton poses. A Skeleton is a constant: one Node per transform (parent index, axes
// index), node IDs (the CRC-32 of each node's path) and the axes that turn a node's local rotation into
// limited degrees of freedom. Node 0 is the root and every parent comes before its children, so whole
// poses convert in one pass and may be converted in place. A SkeletonPose holds one xform per node,
// local (relative to the parent) or global (relative to node 0's parent space). Functions ending in Q
// read and write rotations only. Node flag words (one uint32 per node, caller-owned) select nodes for
// layers: bits 24 and 25 both set means the layer drives the node. Node indices passed in must be
// valid. Creators return null when the allocator runs out, leaving nothing allocated; destroyers ignore
// null and take the allocator the record was made with. Pure functions; one writer per pose.

#include <cstdint>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/generic/Axes.h"
#include "Runtime/gaitrix/generic/xform.h"

class CachedReader;

namespace gaitrix
{
namespace memory { class Allocator; }

namespace skeleton
{
    struct Node
    {
        int32_t m_ParentId = -1;
        int32_t m_AxesId = -1;

        static const char* GetTypeString() { return "Node"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return true; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_ParentId, "m_ParentId");
            transfer.Transfer(m_AxesId, "m_AxesId");
        }
    };

    struct Skeleton
    {
        uint32_t m_Count = 0;
        OffsetPtr<Node> m_Node;
        OffsetPtr<uint32_t> m_ID;
        uint32_t m_AxesCount = 0;
        OffsetPtr<math::Axes> m_AxesArray;

        static const char* GetTypeString() { return "Skeleton"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // Blobs keep each count as a field of its own; streams hold it with its array.
            constexpr bool kBlob = TransferFunction::IsBlobWrite();
            if constexpr (kBlob)
                transfer.Transfer(m_Count, "m_Count");
            OffsetPtrArrayTransfer<Node> nodes(m_Node, m_Count);
            transfer.Transfer(nodes, "m_Node");
            // The IDs share the node count; the stream repeats it.
            uint32_t idCount = m_Count;
            OffsetPtrArrayTransfer<uint32_t> ids(m_ID, idCount);
            transfer.Transfer(ids, "m_ID");
            if constexpr (kBlob)
                transfer.Transfer(m_AxesCount, "m_AxesCount");
            OffsetPtrArrayTransfer<math::Axes> axes(m_AxesArray, m_AxesCount);
            transfer.Transfer(axes, "m_AxesArray");
            if constexpr (TransferFunction::IsReading())
                if (idCount != m_Count || (m_Count != 0 && (m_Node.IsNull() || m_ID.IsNull())))
                    RefuseStored(transfer.GetCachedReader());
        }

        // A stored skeleton whose ID array does not match its nodes: logged, emptied, the object marked
        // corrupt.
        void RefuseStored(CachedReader& reader);
    };

    struct alignas(16) SkeletonPose
    {
        uint32_t m_Count = 0;
        OffsetPtr<math::xform> m_X;

        static const char* GetTypeString() { return "SkeletonPose"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_Count, "m_Count");
            OffsetPtrArrayTransfer<math::xform> x(m_X, m_Count);
            transfer.Transfer(x, "m_X");
        }
    };

    struct SkeletonMaskElement
    {
        uint32_t m_Index = 0;
        float m_Weight = 0.0F;

        static const char* GetTypeString() { return "SkeletonMaskElement"; }
        static bool MightContainPPtr() { return false; }
        static bool AllowTransferOptimization() { return true; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Index, "m_Index");
            transfer.Transfer(m_Weight, "m_Weight");
        }
    };

    struct SkeletonMask
    {
        uint32_t m_Count = 0;
        OffsetPtr<SkeletonMaskElement> m_Data;

        static const char* GetTypeString() { return "SkeletonMask"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_Count, "m_Count");
            OffsetPtrArrayTransfer<SkeletonMaskElement> data(m_Data, m_Count);
            transfer.Transfer(data, "m_Data");
        }
    };

    // Flag bits of the node flag words.
    enum : uint32_t
    {
        kNodeDrivenBitA = 1u << 24,
        kNodeDrivenBitB = 1u << 25,
        kNodeDriven = kNodeDrivenBitA | kNodeDrivenBitB,
        kNodeMassCenterMask = 0x7F7000u
    };

    // Nodes (-1, -1); the IDs left for the caller; every axes entry defaulted.
    Skeleton* CreateSkeleton(int32_t nodeCount, int32_t axesCount, memory::Allocator& allocator);
    void DestroySkeleton(Skeleton* skeleton, memory::Allocator& allocator);
    // One identity xform per node.
    SkeletonPose* CreateSkeletonPose(const Skeleton* skeleton, memory::Allocator& allocator);
    void DestroySkeletonPose(SkeletonPose* pose, memory::Allocator& allocator);
    SkeletonMask* CreateSkeletonMask(uint32_t count, const SkeletonMaskElement* elements, memory::Allocator& allocator);
    void DestroySkeletonMask(SkeletonMask* mask, memory::Allocator& allocator);

    // The first node with the ID, or -1.
    int32_t SkeletonFindNode(const Skeleton* skeleton, uint32_t id);
    // out[i]: the first node of `to` with the ID of node i of `from`, or -1.
    void SkeletonBuildIndexArray(int32_t* out, const Skeleton* from, const Skeleton* to);

    // The first min(counts) xforms.
    void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination);
    // destination[destinationIndex[i]] = source[i] for i < count.
    void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, uint32_t count, const int32_t* destinationIndex);
    // The xforms whose flag word has bit 24.
    void SkeletonPoseCopy(const SkeletonPose* source, SkeletonPose* destination, const uint32_t* flags);
    // By node ID: each source node's xform goes to the first destination node with its ID.
    void SkeletonPoseCopy(const Skeleton* sourceSkeleton, const SkeletonPose* source, const Skeleton* destinationSkeleton, SkeletonPose* destination);
    // ORs mask into the flags of node and its ancestors up to stopNode (or the root).
    void SkeletonPoseSetDirty(const Skeleton* skeleton, uint32_t* flags, int32_t node, int32_t stopNode, uint32_t mask);

    void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
    void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global);
    // The chain from node up to stopNode; stopNode's parent's global is trusted (the whole chain when
    // stopNode is not an ancestor).
    void SkeletonPoseComputeGlobal(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stopNode);
    void SkeletonPoseComputeGlobalQ(const Skeleton* skeleton, const SkeletonPose* local, SkeletonPose* global, int32_t node, int32_t stopNode);
    void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);
    void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local);
    void SkeletonPoseComputeLocal(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stopNode);
    void SkeletonPoseComputeLocalQ(const Skeleton* skeleton, const SkeletonPose* global, SkeletonPose* local, int32_t node, int32_t stopNode);

    // out[i] = b[i]⁻¹ ∘ a[i].
    void SkeletonPoseSub(SkeletonPose& out, const SkeletonPose& a, const SkeletonPose& b);
    // Weighted blend: translations summed, rotations summed in one hemisphere and normalised with the
    // missing weight added to w, scales combined geometrically.
    void SkeletonPoseBlend(SkeletonPose& out, const SkeletonPose* const* poses, const float* weights, uint32_t count);
    void SkeletonPoseAddOverrideLayer(SkeletonPose& pose, const SkeletonPose& layer, const math::float1& weight, const uint32_t* flags);
    void SkeletonPoseAddAdditiveLayer(SkeletonPose& pose, const SkeletonPose& layer, const math::float1& weight, const uint32_t* flags);

    // The mean translation of the nodes whose flags have a bit of 0x7F7000 (with maxDepth other than -1,
    // only nodes with fewer ancestors); not-a-number when none is chosen.
    math::float4 SkeletonPoseMassCenter(const Skeleton& skeleton, const SkeletonPose& globalPose, const uint32_t* flags, int32_t maxDepth);
    // The end of the node's bone along its axes' x axis; the node's own position when it has no axes.
    math::float4 SkeletonNodeEndPoint(const Skeleton* skeleton, int32_t node, const SkeletonPose* globalPose);
    // The DoF values of a node's local rotation, and the local rotation of DoF values.
    math::float4 SkeletonGetDoF(const Skeleton* skeleton, const SkeletonPose* localPose, int32_t node);
    void SkeletonSetDoF(const Skeleton* skeleton, SkeletonPose* localPose, const math::float4& dof, int32_t node);

    // One row of an axes set-up table; angles in degrees.
    struct SetupAxesInfo
    {
        float m_PreQ[4];
        float m_MainAxis[4];
        float m_Min[4];
        float m_Max[4];
        float m_Sgn[4];
        int32_t m_Type;
        int32_t m_ForceAxis;
    };
    // Fills a node's axes from a global pose in the reference posture; left is false for the mirrored
    // right side.
    void SetupAxes(Skeleton* skeleton, const SkeletonPose* globalPose, const SetupAxesInfo& info, int32_t node, int32_t childNode, bool left, float lengthFactor);
    // Turns the node so that its axis points as in the reference (shortest arc; a half turn for opposite
    // directions).
    void SkeletonAlign(const Skeleton* skeleton, const SkeletonPose* referencePose, SkeletonPose* pose, int32_t node);
    void SkeletonAlign(const Skeleton* skeleton, const math::float4& referenceQ, math::float4& q, int32_t node);
    // The shortest rotation taking direction d1 to d2; a half turn about an axis perpendicular to d1
    // when they are opposite.
    math::float4 quatArcRotate(const math::float4& d1, const math::float4& d2);
}
}
