#pragma once
// Blend trees: one state's motions mixed by one or two float parameters. The tree is a constant array of
// nodes, node 0 the root; every child index is greater than its parent's, so one pass in index order
// carries the root's weight down to the leaves. Inner nodes split their weight by their blend type
// (1D thresholds, 2D simple directional, 2D freeform directional, 2D freeform cartesian); a leaf names a
// motion by ID. Evaluation lists the leaves that received weight, in node order, with the tree's
// weighted duration, and allocates nothing: the output and workspace are created once per tree instance.
//
// The freeform types carry derived data (pair vectors, pair factors, neighbour lists) that the 2D node
// builder precomputes. Coincident children (zero or non-finite pair data) constrain nothing and are
// skipped, and two opposite children around the input of a simple directional node count as an empty
// side, so degenerate layouts give finite weights. Evaluation trusts the tree's structure (child indices,
// array counts); a parameter missing from the tree's parameter constant reads as 0, and an output never
// receives more entries than its capacity.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/gaitrix/generic/vector.h"

namespace gaitrix
{
namespace memory { class Allocator; }
struct ValueArrayConstant;
struct ValueArray;

namespace animation
{
    enum BlendTreeType : uint32_t
    {
        kSimple1D = 0,
        kSimpleDirectional2D = 1,
        kFreeformDirectional2D = 2,
        kFreeformCartesian2D = 3
    };

    constexpr uint32_t kBlendTreeNone = 0xFFFFFFFFu;

    struct Blend1dDataConstant
    {
        uint32_t m_ChildCount = 0;
        OffsetPtr<float> m_ChildThresholdArray;

        // Stored under the two-dimensional record's type name.
        static const char* GetTypeString() { return "Blend2dDataConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_ChildCount, "m_ChildCount");
            OffsetPtrArrayTransfer<float> thresholds(m_ChildThresholdArray, m_ChildCount);
            transfer.Transfer(thresholds, "m_ChildThresholdArray");
        }
    };

    struct MotionNeighborList
    {
        uint32_t m_Count = 0;
        OffsetPtr<uint32_t> m_NeighborArray;

        static const char* GetTypeString() { return "MotionNeighborList"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_Count, "m_Count");
            OffsetPtrArrayTransfer<uint32_t> neighbors(m_NeighborArray, m_Count);
            transfer.Transfer(neighbors, "m_NeighborArray");
        }
    };

    struct Blend2dDataConstant
    {
        uint32_t m_ChildCount = 0;
        OffsetPtr<Vector2f> m_ChildPositionArray;
        uint32_t m_ChildMagnitudeCount = 0;
        OffsetPtr<float> m_ChildMagnitudeArray;
        // Pair (i, j) at index i + j·n.
        uint32_t m_ChildPairVectorCount = 0;
        OffsetPtr<Vector2f> m_ChildPairVectorArray;
        uint32_t m_ChildPairAvgMagInvCount = 0;
        OffsetPtr<float> m_ChildPairAvgMagInvArray;
        uint32_t m_ChildNeighborListCount = 0;
        OffsetPtr<MotionNeighborList> m_ChildNeighborListArray;

        static const char* GetTypeString() { return "Blend2dDataConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            constexpr bool kBlob = TransferFunction::IsBlobWrite();
            if constexpr (kBlob)
                transfer.Transfer(m_ChildCount, "m_ChildCount");
            OffsetPtrArrayTransfer<Vector2f> positions(m_ChildPositionArray, m_ChildCount);
            transfer.Transfer(positions, "m_ChildPositionArray");
            if constexpr (kBlob)
                transfer.Transfer(m_ChildMagnitudeCount, "m_ChildMagnitudeCount");
            OffsetPtrArrayTransfer<float> magnitudes(m_ChildMagnitudeArray, m_ChildMagnitudeCount);
            transfer.Transfer(magnitudes, "m_ChildMagnitudeArray");
            if constexpr (kBlob)
                transfer.Transfer(m_ChildPairVectorCount, "m_ChildPairVectorCount");
            OffsetPtrArrayTransfer<Vector2f> pairVectors(m_ChildPairVectorArray, m_ChildPairVectorCount);
            transfer.Transfer(pairVectors, "m_ChildPairVectorArray");
            if constexpr (kBlob)
                transfer.Transfer(m_ChildPairAvgMagInvCount, "m_ChildPairAvgMagInvCount");
            OffsetPtrArrayTransfer<float> pairFactors(m_ChildPairAvgMagInvArray, m_ChildPairAvgMagInvCount);
            transfer.Transfer(pairFactors, "m_ChildPairAvgMagInvArray");
            if constexpr (kBlob)
                transfer.Transfer(m_ChildNeighborListCount, "m_ChildNeighborListCount");
            OffsetPtrArrayTransfer<MotionNeighborList> neighbors(m_ChildNeighborListArray, m_ChildNeighborListCount);
            transfer.Transfer(neighbors, "m_ChildNeighborListArray");
        }
    };

    struct alignas(8) BlendTreeNodeConstant
    {
        uint32_t m_BlendType = kSimple1D;
        uint32_t m_BlendEventID = kBlendTreeNone;
        uint32_t m_BlendEventYID = kBlendTreeNone;
        uint32_t m_ChildCount = 0;
        OffsetPtr<uint32_t> m_ChildIndices;
        OffsetPtr<Blend1dDataConstant> m_Blend1dData;
        OffsetPtr<Blend2dDataConstant> m_Blend2dData;
        uint32_t m_ClipID = kBlendTreeNone;
        float m_Duration = 0.0F;
        float m_CycleOffset = 0.0F;
        bool m_Mirror = false;

        static const char* GetTypeString() { return "BlendTreeNodeConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(m_BlendType, "m_BlendType");
            transfer.Transfer(m_BlendEventID, "m_BlendEventID");
            transfer.Transfer(m_BlendEventYID, "m_BlendEventYID");
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_ChildCount, "m_ChildCount");
            OffsetPtrArrayTransfer<uint32_t> children(m_ChildIndices, m_ChildCount);
            transfer.Transfer(children, "m_ChildIndices");
            transfer.Transfer(m_Blend1dData, "m_Blend1dData");
            transfer.Transfer(m_Blend2dData, "m_Blend2dData");
            transfer.Transfer(m_ClipID, "m_ClipID");
            transfer.Transfer(m_Duration, "m_Duration");
            transfer.Transfer(m_CycleOffset, "m_CycleOffset");
            transfer.Transfer(m_Mirror, "m_Mirror");
            transfer.Align();
        }
    };

    struct BlendTreeConstant
    {
        uint32_t m_NodeCount = 0;
        OffsetPtr<OffsetPtr<BlendTreeNodeConstant>> m_NodeArray;
        OffsetPtr<ValueArrayConstant> m_BlendEventArrayConstant;

        static const char* GetTypeString() { return "BlendTreeConstant"; }
        static bool MightContainPPtr() { return false; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            if constexpr (TransferFunction::IsBlobWrite())
                transfer.Transfer(m_NodeCount, "m_NodeCount");
            OffsetPtrArrayTransfer<OffsetPtr<BlendTreeNodeConstant>> nodes(m_NodeArray, m_NodeCount);
            transfer.Transfer(nodes, "m_NodeArray");
            transfer.Transfer(m_BlendEventArrayConstant, "m_BlendEventArrayConstant");
        }
    };

    struct BlendTreeInput
    {
        ValueArray* m_BlendValueArray = nullptr;
    };

    struct BlendTreeOutputClip
    {
        float m_BlendValue = 0.0F;
        uint32_t m_ID = 0;
        bool m_Reverse = false;
        bool m_Mirror = false;
        float m_CycleOffset = 0.0F;
    };

    struct BlendTreeOutput
    {
        BlendTreeOutputClip* m_OutputClipArray = nullptr;
        uint32_t m_OutputClipCapacity = 0;
        float m_Duration = 0.0F;
    };

    struct BlendTreeWorkspace
    {
        uint32_t m_NodeCount = 0;
        float* m_NodeWeightArray = nullptr;
        float* m_ChildWeightArray = nullptr;
        int32_t* m_LimitingNeighborArray = nullptr;
        Vector2f* m_ChildVectorArray = nullptr;
    };

    // Builders. Each returns null, having released what it made, when the allocator runs out.
    // A leaf playing clipID; a negative duration plays it backwards.
    BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t clipID, float duration, bool mirror, float cycleOffset, memory::Allocator& allocator);
    // A 1D node over childCount children with increasing thresholds.
    BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t blendEventID, uint32_t childCount, const uint32_t* childIndices, const float* thresholds, memory::Allocator& allocator);
    // A 2D node of blendType 1 to 3; the freeform types get their derived data precomputed.
    BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t blendEventID, uint32_t blendEventYID, int32_t blendType, uint32_t childCount,
        const uint32_t* childIndices, const Vector2f* positions, memory::Allocator& allocator);
    // Links the nodes in order (the tree owns them from then on) and collects the blend parameters; on
    // failure the nodes stay the caller's.
    BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant* const* nodes, uint32_t count, memory::Allocator& allocator);
    // A tree of one leaf and no blend parameter.
    BlendTreeConstant* CreateBlendTreeConstant(uint32_t clipID, float duration, memory::Allocator& allocator);
    void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& allocator);
    void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator);
    // Pair data and neighbour lists of a freeform node (types 2 and 3; nothing for the others), the
    // arrays already allocated. False when the allocator runs out.
    bool PrecomputeFreeform(int32_t blendType, Blend2dDataConstant& data, memory::Allocator& allocator);

    uint32_t GetLeafCount(const BlendTreeConstant& tree);
    // The clip ID of every leaf in node order; out holds GetLeafCount entries.
    void FillLeafIDArray(const BlendTreeConstant& tree, uint32_t* out);
    // An upper bound of the entries one evaluation writes; 0 without nodes.
    uint32_t GetMaxBlendCount(const BlendTreeConstant& tree);
    // The distinct parameter IDs, depth first from the root. False when the vector could not grow.
    bool GetAllBlendValue(const BlendTreeConstant& tree, vector<uint32_t>& ids);

    // Instance data; null when the allocator runs out (nothing left allocated). Destroyers ignore null.
    BlendTreeInput* CreateBlendTreeInput(const BlendTreeConstant& tree, memory::Allocator& allocator);
    void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator);
    BlendTreeOutput* CreateBlendTreeOutput(const BlendTreeConstant& tree, uint32_t capacity, memory::Allocator& allocator);
    void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator);
    BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant& tree, memory::Allocator& allocator);
    void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator);

    // Fills the output: the weighted leaves first, the rest marked unused (ID 0xFFFFFFFF); a tree that
    // outputs nothing reports a duration of 1.
    void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace);
    // The entries written.
    uint32_t ComputeBlends(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace);

    // The child weights of one node at input (x, y) into weights (one per child).
    void GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y);
    void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x);
    float WeightForIndex(const float* thresholds, uint32_t count, uint32_t child, float x);
    // In precompute mode the weights are not written; limitingNeighbors receives each child's limiting
    // neighbour (or -1).
    void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, int32_t* limitingNeighbors, Vector2f* childVectors, float x, float y, bool precompute);
    void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, int32_t* limitingNeighbors, Vector2f* childVectors, float x, float y, bool precompute);
    void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, int32_t* limitingNeighbors, Vector2f* childVectors, float x, float y, bool precompute);
    float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* childVectors, int32_t i, int32_t j, Vector2f input);
}
}
