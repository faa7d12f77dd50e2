#include "Runtime/gaitrix/animation/BlendTree.h"

#include <cmath>
#include <cstring>

#include "Runtime/gaitrix/generic/Memory.h"
#include "Runtime/gaitrix/generic/ValueArray.h"

namespace gaitrix
{
namespace animation
{
namespace
{
    constexpr float kBlendInvPi = 0.31830987F;

    bool IsPlaneOrigin(const Vector2f& p) { return p.x == 0.0F && p.y == 0.0F; }
    float PlaneLength(const Vector2f& p) { return std::sqrt(p.x * p.x + p.y * p.y); }
    float PlaneDot(const Vector2f& a, const Vector2f& b) { return a.x * b.x + a.y * b.y; }
    float PlaneCross(const Vector2f& a, const Vector2f& b) { return a.x * b.y - a.y * b.x; }

    // The signed angle from a to b; 0 when either is at the origin.
    float PlaneSignedAngle(const Vector2f& a, float lengthA, const Vector2f& b, float lengthB)
    {
        if (lengthA == 0.0F || lengthB == 0.0F)
            return 0.0F;
        float c = PlaneDot(a, b) / (lengthA * lengthB);
        c = c < -1.0F ? -1.0F : (c > 1.0F ? 1.0F : c);
        const float angle = std::acos(c);
        return PlaneCross(a, b) < 0.0F ? -angle : angle;
    }

    // Two coincident children leave zero or non-finite pair data; such a pair bounds nothing.
    bool IsPairUsable(const Blend2dDataConstant& data, uint32_t i, uint32_t j)
    {
        const uint32_t pair = i + j * data.m_ChildCount;
        const Vector2f& v = data.m_ChildPairVectorArray[pair];
        const float f = data.m_ChildPairAvgMagInvArray[pair];
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(f) && !(v.x == 0.0F && v.y == 0.0F);
    }

    // A node's weight rule in precompute mode over one sample.
    void RunPrecompute(int32_t blendType, const Blend2dDataConstant& data, int32_t* limiting, Vector2f* vectors, float x, float y)
    {
        if (blendType == kFreeformDirectional2D)
            GetWeightsFreeformDirectional(data, nullptr, limiting, vectors, x, y, true);
        else
            GetWeightsFreeformCartesian(data, nullptr, limiting, vectors, x, y, true);
    }

    void DestroyBlend2dData(Blend2dDataConstant* data, memory::Allocator& allocator)
    {
        if (data == nullptr)
            return;
        if (!data->m_ChildNeighborListArray.IsNull())
            for (uint32_t i = 0; i < data->m_ChildNeighborListCount; ++i)
                memory::DeallocateArray(allocator, data->m_ChildNeighborListArray[i].m_NeighborArray);
        memory::DeallocateArray(allocator, data->m_ChildNeighborListArray);
        memory::DeallocateArray(allocator, data->m_ChildPairAvgMagInvArray);
        memory::DeallocateArray(allocator, data->m_ChildPairVectorArray);
        memory::DeallocateArray(allocator, data->m_ChildMagnitudeArray);
        memory::DeallocateArray(allocator, data->m_ChildPositionArray);
        allocator.Deallocate(data);
    }

    uint32_t MaxBlendCount(const BlendTreeConstant& tree, uint32_t index)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[index];
        uint32_t count = node.m_ClipID != kBlendTreeNone ? 1 : 0;
        if (node.m_BlendType == kSimple1D)
        {
            uint32_t previous = 0;
            for (uint32_t k = 0; k < node.m_ChildCount; ++k)
            {
                const uint32_t current = MaxBlendCount(tree, node.m_ChildIndices[k]);
                if (previous + current > count)
                    count = previous + current;
                previous = current;
            }
        }
        else
        {
            for (uint32_t k = 0; k < node.m_ChildCount; ++k)
                count += MaxBlendCount(tree, node.m_ChildIndices[k]);
        }
        return count;
    }

    bool CollectBlendValues(const BlendTreeConstant& tree, uint32_t index, vector<uint32_t>& ids)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[index];
        if (node.m_BlendEventID == kBlendTreeNone)
            return true;
        auto add = [&ids](uint32_t id) {
            for (size_t k = 0; k < ids.size(); ++k)
                if (ids[k] == id)
                    return true;
            return ids.push_back(id);
        };
        if (!add(node.m_BlendEventID))
            return false;
        if (node.m_BlendType != kSimple1D && !add(node.m_BlendEventYID))
            return false;
        for (uint32_t k = 0; k < node.m_ChildCount; ++k)
            if (!CollectBlendValues(tree, node.m_ChildIndices[k], ids))
                return false;
        return true;
    }

    float ReadBlendValue(const BlendTreeConstant& tree, const BlendTreeInput& input, uint32_t id)
    {
        const ValueArrayConstant* constant = tree.m_BlendEventArrayConstant.Get();
        const int32_t entry = FindValueIndex(constant, id);
        if (entry < 0 || input.m_BlendValueArray == nullptr)
            return 0.0F;
        const uint32_t index = constant->m_ValueArray[entry].m_Index;
        if (index >= input.m_BlendValueArray->m_FloatCount)
            return 0.0F;
        return input.m_BlendValueArray->m_FloatValues[index];
    }
}

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t clipID, float duration, bool mirror, float cycleOffset, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = allocator.Construct<BlendTreeNodeConstant>(8);
    if (node == nullptr)
        return nullptr;
    node->m_ClipID = clipID;
    node->m_Duration = duration;
    node->m_Mirror = mirror;
    node->m_CycleOffset = cycleOffset;
    return node;
}

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t blendEventID, uint32_t childCount, const uint32_t* childIndices, const float* thresholds, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = allocator.Construct<BlendTreeNodeConstant>(8);
    if (node == nullptr)
        return nullptr;
    node->m_BlendType = kSimple1D;
    node->m_BlendEventID = blendEventID;
    node->m_ChildCount = childCount;
    Blend1dDataConstant* data = allocator.Construct<Blend1dDataConstant>(8);
    node->m_Blend1dData = data;
    if (data == nullptr || !memory::AllocateArray(allocator, node->m_ChildIndices, childCount, 4)
        || !memory::AllocateArray(allocator, data->m_ChildThresholdArray, childCount, 4))
    {
        DestroyBlendTreeNodeConstant(node, allocator);
        return nullptr;
    }
    data->m_ChildCount = childCount;
    for (uint32_t k = 0; k < childCount; ++k)
    {
        node->m_ChildIndices[k] = childIndices[k];
        data->m_ChildThresholdArray[k] = thresholds[k];
    }
    return node;
}

BlendTreeNodeConstant* CreateBlendTreeNodeConstant(uint32_t blendEventID, uint32_t blendEventYID, int32_t blendType, uint32_t childCount,
    const uint32_t* childIndices, const Vector2f* positions, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* node = allocator.Construct<BlendTreeNodeConstant>(8);
    if (node == nullptr)
        return nullptr;
    node->m_BlendType = uint32_t(blendType);
    node->m_BlendEventID = blendEventID;
    node->m_BlendEventYID = blendEventYID;
    node->m_ChildCount = childCount;
    Blend2dDataConstant* data = allocator.Construct<Blend2dDataConstant>(8);
    node->m_Blend2dData = data;
    bool ok = data != nullptr && memory::AllocateArray(allocator, node->m_ChildIndices, childCount, 4)
        && memory::AllocateArray(allocator, data->m_ChildPositionArray, childCount, 4);
    if (ok)
    {
        data->m_ChildCount = childCount;
        for (uint32_t k = 0; k < childCount; ++k)
        {
            node->m_ChildIndices[k] = childIndices[k];
            data->m_ChildPositionArray[k] = positions[k];
        }
        if (blendType == kFreeformDirectional2D || blendType == kFreeformCartesian2D)
        {
            const uint32_t pairs = childCount * childCount;
            if (blendType == kFreeformDirectional2D)
            {
                ok = memory::AllocateArray(allocator, data->m_ChildMagnitudeArray, childCount, 4);
                data->m_ChildMagnitudeCount = ok ? childCount : 0;
            }
            ok = ok && memory::AllocateArray(allocator, data->m_ChildPairVectorArray, pairs, 4);
            data->m_ChildPairVectorCount = ok ? pairs : 0;
            ok = ok && memory::AllocateArray(allocator, data->m_ChildPairAvgMagInvArray, pairs, 4);
            data->m_ChildPairAvgMagInvCount = ok ? pairs : 0;
            ok = ok && memory::AllocateArray(allocator, data->m_ChildNeighborListArray, childCount, 4);
            data->m_ChildNeighborListCount = ok ? childCount : 0;
            if (ok)
            {
                std::memset(static_cast<void*>(data->m_ChildPairVectorArray.Get()), 0, pairs * sizeof(Vector2f));
                ok = PrecomputeFreeform(blendType, *data, allocator);
            }
        }
    }
    if (!ok)
    {
        DestroyBlendTreeNodeConstant(node, allocator);
        return nullptr;
    }
    return node;
}

BlendTreeConstant* CreateBlendTreeConstant(BlendTreeNodeConstant* const* nodes, uint32_t count, memory::Allocator& allocator)
{
    BlendTreeConstant* tree = allocator.Construct<BlendTreeConstant>(8);
    if (tree == nullptr)
        return nullptr;
    if (!memory::AllocateArray(allocator, tree->m_NodeArray, count, 8))
    {
        allocator.Deallocate(tree);
        return nullptr;
    }
    tree->m_NodeCount = count;
    for (uint32_t k = 0; k < count; ++k)
        tree->m_NodeArray[k] = nodes[k];

    vector<uint32_t> ids;
    bool ok = count == 0 || GetAllBlendValue(*tree, ids);
    ValueArrayConstant* values = ok ? CreateValueArrayConstant(kFloatType, uint32_t(ids.size()), allocator) : nullptr;
    if (values == nullptr)
    {
        // The nodes stay the caller's when the tree cannot be made.
        tree->m_NodeCount = 0;
        DestroyBlendTreeConstant(tree, allocator);
        return nullptr;
    }
    for (uint32_t k = 0; k < values->m_Count; ++k)
        values->m_ValueArray[k].m_ID = ids[k];
    tree->m_BlendEventArrayConstant = values;
    return tree;
}

BlendTreeConstant* CreateBlendTreeConstant(uint32_t clipID, float duration, memory::Allocator& allocator)
{
    BlendTreeNodeConstant* leaf = CreateBlendTreeNodeConstant(clipID, duration, false, 0.0F, allocator);
    if (leaf == nullptr)
        return nullptr;
    BlendTreeConstant* tree = allocator.Construct<BlendTreeConstant>(8);
    if (tree == nullptr || !memory::AllocateArray(allocator, tree->m_NodeArray, 1, 8))
    {
        if (tree != nullptr)
            allocator.Deallocate(tree);
        DestroyBlendTreeNodeConstant(leaf, allocator);
        return nullptr;
    }
    tree->m_NodeCount = 1;
    tree->m_NodeArray[0] = leaf;
    return tree;
}

void DestroyBlendTreeNodeConstant(BlendTreeNodeConstant* node, memory::Allocator& allocator)
{
    if (node == nullptr)
        return;
    if (Blend1dDataConstant* data = node->m_Blend1dData.Get())
    {
        memory::DeallocateArray(allocator, data->m_ChildThresholdArray);
        allocator.Deallocate(data);
    }
    DestroyBlend2dData(node->m_Blend2dData.Get(), allocator);
    memory::DeallocateArray(allocator, node->m_ChildIndices);
    allocator.Deallocate(node);
}

void DestroyBlendTreeConstant(BlendTreeConstant* tree, memory::Allocator& allocator)
{
    if (tree == nullptr)
        return;
    DestroyValueArrayConstant(tree->m_BlendEventArrayConstant.Get(), allocator);
    if (!tree->m_NodeArray.IsNull())
        for (uint32_t k = 0; k < tree->m_NodeCount; ++k)
            DestroyBlendTreeNodeConstant(tree->m_NodeArray[k].Get(), allocator);
    memory::DeallocateArray(allocator, tree->m_NodeArray);
    allocator.Deallocate(tree);
}

bool PrecomputeFreeform(int32_t blendType, Blend2dDataConstant& data, memory::Allocator& allocator)
{
    if (blendType != kFreeformDirectional2D && blendType != kFreeformCartesian2D)
        return true;
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return true;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
    {
        if (blendType == kFreeformDirectional2D)
            data.m_ChildMagnitudeArray[i] = PlaneLength(p[i]);
    }
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            const uint32_t pair = i + j * n;
            if (blendType == kFreeformCartesian2D)
            {
                const Vector2f d(p[j].x - p[i].x, p[j].y - p[i].y);
                data.m_ChildPairVectorArray[pair] = d;
                data.m_ChildPairAvgMagInvArray[pair] = 1.0F / PlaneDot(d, d);
            }
            else
            {
                const float mi = data.m_ChildMagnitudeArray[i];
                const float mj = data.m_ChildMagnitudeArray[j];
                const float factor = 2.0F / (mi + mj);
                data.m_ChildPairAvgMagInvArray[pair] = factor;
                data.m_ChildPairVectorArray[pair] = Vector2f(PlaneSignedAngle(p[i], mi, p[j], mj), (mj - mi) * factor);
            }
        }

    // Scratch on the heap for the sampling: the marks, the limiting neighbours and the child vectors.
    using Heap = memory::malloc_allocator;
    bool* marks = static_cast<bool*>(Heap::allocate(size_t(n) * n * sizeof(bool), alignof(bool)));
    int32_t* limiting = static_cast<int32_t*>(Heap::allocate(n * sizeof(int32_t), alignof(int32_t)));
    Vector2f* vectors = static_cast<Vector2f*>(Heap::allocate(n * sizeof(Vector2f), alignof(Vector2f)));
    bool ok = marks != nullptr && limiting != nullptr && vectors != nullptr;
    if (ok)
    {
        std::memset(marks, 0, size_t(n) * n * sizeof(bool));
        float minX = 10000.0F, minY = 10000.0F, maxX = -10000.0F, maxY = -10000.0F;
        for (uint32_t i = 0; i < n; ++i)
        {
            minX = p[i].x < minX ? p[i].x : minX;
            maxX = p[i].x > maxX ? p[i].x : maxX;
            minY = p[i].y < minY ? p[i].y : minY;
            maxY = p[i].y > maxY ? p[i].y : maxY;
        }
        const float halfX = (maxX - minX) * 0.5F;
        const float halfY = (maxY - minY) * 0.5F;
        minX -= halfX;
        maxX += halfX;
        minY -= halfY;
        maxY += halfY;
        for (int i = 0; i <= 100; ++i)
            for (int j = 0; j <= 100; ++j)
            {
                const float s = float(i) * 0.01F;
                const float r = float(j) * 0.01F;
                const float x = s * maxX + (1.0F - s) * minX;
                const float y = (1.0F - r) * minY + r * maxY;
                RunPrecompute(blendType, data, limiting, vectors, x, y);
                for (uint32_t k = 0; k < n; ++k)
                    if (limiting[k] >= 0)
                        marks[k * n + uint32_t(limiting[k])] = true;
            }
        for (uint32_t k = 0; k < n && ok; ++k)
        {
            uint32_t count = 0;
            for (uint32_t j = 0; j < n; ++j)
                count += marks[k * n + j] ? 1 : 0;
            MotionNeighborList& list = data.m_ChildNeighborListArray[k];
            ok = memory::AllocateArray(allocator, list.m_NeighborArray, count, 4);
            if (!ok)
                break;
            list.m_Count = count;
            uint32_t at = 0;
            for (uint32_t j = 0; j < n; ++j)
                if (marks[k * n + j])
                    list.m_NeighborArray[at++] = j;
        }
    }
    if (marks != nullptr)
        Heap::deallocate(marks);
    if (limiting != nullptr)
        Heap::deallocate(limiting);
    if (vectors != nullptr)
        Heap::deallocate(vectors);
    return ok;
}

uint32_t GetLeafCount(const BlendTreeConstant& tree)
{
    uint32_t count = 0;
    for (uint32_t k = 0; k < tree.m_NodeCount; ++k)
        count += tree.m_NodeArray[k]->m_ClipID != kBlendTreeNone ? 1 : 0;
    return count;
}

void FillLeafIDArray(const BlendTreeConstant& tree, uint32_t* out)
{
    uint32_t at = 0;
    for (uint32_t k = 0; k < tree.m_NodeCount; ++k)
        if (tree.m_NodeArray[k]->m_ClipID != kBlendTreeNone)
            out[at++] = tree.m_NodeArray[k]->m_ClipID;
}

uint32_t GetMaxBlendCount(const BlendTreeConstant& tree)
{
    return tree.m_NodeCount == 0 ? 0 : MaxBlendCount(tree, 0);
}

bool GetAllBlendValue(const BlendTreeConstant& tree, vector<uint32_t>& ids)
{
    return tree.m_NodeCount == 0 || CollectBlendValues(tree, 0, ids);
}

BlendTreeInput* CreateBlendTreeInput(const BlendTreeConstant& tree, memory::Allocator& allocator)
{
    BlendTreeInput* input = allocator.Construct<BlendTreeInput>(8);
    if (input == nullptr)
        return nullptr;
    if (!tree.m_BlendEventArrayConstant.IsNull())
    {
        input->m_BlendValueArray = CreateValueArray(tree.m_BlendEventArrayConstant.Get(), allocator);
        if (input->m_BlendValueArray == nullptr)
        {
            allocator.Deallocate(input);
            return nullptr;
        }
    }
    return input;
}

void DestroyBlendTreeInput(BlendTreeInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    DestroyValueArray(input->m_BlendValueArray, allocator);
    allocator.Deallocate(input);
}

BlendTreeOutput* CreateBlendTreeOutput(const BlendTreeConstant& tree, uint32_t capacity, memory::Allocator& allocator)
{
    BlendTreeOutput* output = allocator.Construct<BlendTreeOutput>(8);
    if (output == nullptr)
        return nullptr;
    if (capacity > 0)
    {
        output->m_OutputClipArray = allocator.ConstructArray<BlendTreeOutputClip>(capacity, 4);
        if (output->m_OutputClipArray == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    output->m_OutputClipCapacity = capacity;
    return output;
}

void DestroyBlendTreeOutput(BlendTreeOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    memory::DeallocateArray(allocator, output->m_OutputClipArray);
    allocator.Deallocate(output);
}

BlendTreeWorkspace* CreateBlendTreeWorkspace(const BlendTreeConstant& tree, memory::Allocator& allocator)
{
    BlendTreeWorkspace* workspace = allocator.Construct<BlendTreeWorkspace>(8);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t n = tree.m_NodeCount;
    workspace->m_NodeCount = n;
    if (n > 0)
    {
        workspace->m_NodeWeightArray = allocator.ConstructArray<float>(n, 4);
        workspace->m_ChildWeightArray = allocator.ConstructArray<float>(n, 4);
        workspace->m_LimitingNeighborArray = allocator.ConstructArray<int32_t>(n, 4);
        workspace->m_ChildVectorArray = allocator.ConstructArray<Vector2f>(n, 4);
        if (workspace->m_NodeWeightArray == nullptr || workspace->m_ChildWeightArray == nullptr || workspace->m_LimitingNeighborArray == nullptr
            || workspace->m_ChildVectorArray == nullptr)
        {
            DestroyBlendTreeWorkspace(workspace, allocator);
            return nullptr;
        }
    }
    return workspace;
}

void DestroyBlendTreeWorkspace(BlendTreeWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    memory::DeallocateArray(allocator, workspace->m_NodeWeightArray);
    memory::DeallocateArray(allocator, workspace->m_ChildWeightArray);
    memory::DeallocateArray(allocator, workspace->m_LimitingNeighborArray);
    memory::DeallocateArray(allocator, workspace->m_ChildVectorArray);
    allocator.Deallocate(workspace);
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace)
{
    for (uint32_t k = 0; k < output.m_OutputClipCapacity; ++k)
        output.m_OutputClipArray[k].m_ID = kBlendTreeNone;
    output.m_Duration = 0.0F;
    uint32_t written = 0;
    if (tree.m_NodeCount > 0)
        written = ComputeBlends(tree, input, output, workspace);
    if (written == 0)
        output.m_Duration = 1.0F;
}

uint32_t ComputeBlends(const BlendTreeConstant& tree, const BlendTreeInput& input, BlendTreeOutput& output, BlendTreeWorkspace& workspace)
{
    float* nodeWeights = workspace.m_NodeWeightArray;
    // Nodes no parent reaches keep weight 0 instead of a previous evaluation's.
    std::memset(nodeWeights, 0, tree.m_NodeCount * sizeof(float));
    nodeWeights[0] = 1.0F;
    uint32_t written = 0;
    for (uint32_t j = 0; j < tree.m_NodeCount; ++j)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[j];
        const float w = nodeWeights[j];
        if (node.m_ClipID != kBlendTreeNone)
        {
            if (w > 0.0F && written < output.m_OutputClipCapacity)
            {
                BlendTreeOutputClip& entry = output.m_OutputClipArray[written++];
                entry.m_BlendValue = w;
                entry.m_ID = node.m_ClipID;
                entry.m_Reverse = node.m_Duration < 0.0F;
                entry.m_Mirror = node.m_Mirror;
                entry.m_CycleOffset = node.m_CycleOffset;
                output.m_Duration += std::fabs(node.m_Duration) * w;
            }
        }
        else if (node.m_ChildCount > 0)
        {
            const float x = ReadBlendValue(tree, input, node.m_BlendEventID);
            const float y = node.m_BlendType != kSimple1D ? ReadBlendValue(tree, input, node.m_BlendEventYID) : 0.0F;
            float* childWeights = workspace.m_ChildWeightArray;
            for (uint32_t k = 0; k < node.m_ChildCount; ++k)
                childWeights[k] = 0.0F;
            GetWeights(node, workspace, childWeights, x, y);
            for (uint32_t k = 0; k < node.m_ChildCount; ++k)
                nodeWeights[node.m_ChildIndices[k]] = w * childWeights[k];
        }
    }
    return written;
}

void GetWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x, float y)
{
    // A node whose data does not match its type gives its children nothing.
    if (node.m_BlendType == kSimple1D ? node.m_Blend1dData.IsNull() : node.m_Blend2dData.IsNull())
        return;
    switch (node.m_BlendType)
    {
    case kSimple1D:
        GetWeights1d(*node.m_Blend1dData, weights, x);
        break;
    case kSimpleDirectional2D:
        GetWeightsSimpleDirectional(*node.m_Blend2dData, weights, workspace.m_LimitingNeighborArray, workspace.m_ChildVectorArray, x, y, false);
        break;
    case kFreeformDirectional2D:
        GetWeightsFreeformDirectional(*node.m_Blend2dData, weights, workspace.m_LimitingNeighborArray, workspace.m_ChildVectorArray, x, y, false);
        break;
    case kFreeformCartesian2D:
        GetWeightsFreeformCartesian(*node.m_Blend2dData, weights, workspace.m_LimitingNeighborArray, workspace.m_ChildVectorArray, x, y, false);
        break;
    default:
        break;
    }
}

void GetWeights1d(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildCount;
    if (n == 0)
        return;
    const float* t = data.m_ChildThresholdArray.Get();
    float v = x < t[0] ? t[0] : x;
    v = v > t[n - 1] ? t[n - 1] : v;
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = WeightForIndex(t, n, i, v);
}

float WeightForIndex(const float* t, uint32_t count, uint32_t i, float v)
{
    if (v >= t[i])
    {
        if (i + 1 == count)
            return 1.0F;
        if (v > t[i + 1])
            return 0.0F;
        if (t[i] == t[i + 1])
            return t[i];
        return (v - t[i + 1]) / (t[i] - t[i + 1]);
    }
    if (i == 0)
        return 1.0F;
    if (t[i - 1] > v)
        return 0.0F;
    if (t[i] == t[i - 1])
        return t[i];
    return (v - t[i - 1]) / (t[i] - t[i - 1]);
}

void GetWeightsSimpleDirectional(const Blend2dDataConstant& data, float* weights, int32_t*, Vector2f*, float x, float y, bool)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    if (weights == nullptr || p == nullptr)
        return;
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = 0.0F;
    if (n == 1)
    {
        weights[0] = 1.0F;
        return;
    }
    if (n == 0)
        return;
    if (x == 0.0F && y == 0.0F)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (IsPlaneOrigin(p[i]))
            {
                weights[i] = 1.0F;
                return;
            }
        for (uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0F / float(n);
        return;
    }
    int32_t centre = -1, a = -1, b = -1;
    float bestA = -100000.0F, bestB = -100000.0F;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (IsPlaneOrigin(p[i]))
        {
            if (centre >= 0)
                return;
            centre = int32_t(i);
            continue;
        }
        const float length = PlaneLength(p[i]);
        const Vector2f u(p[i].x / length, p[i].y / length);
        const float dot = u.x * x + u.y * y;
        const float side = u.x * y - u.y * x;
        if (side > 0.0F)
        {
            if (dot > bestA)
            {
                bestA = dot;
                a = int32_t(i);
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            b = int32_t(i);
        }
    }
    float c = 1.0F;
    if (a >= 0 && b >= 0)
    {
        const Vector2f& pa = p[a];
        const Vector2f& pb = p[b];
        const float det = pa.x * pb.y - pa.y * pb.x;
        // Two opposite children span no triangle around the input: that side counts as empty.
        if (det != 0.0F && std::isfinite(det))
        {
            float wa = (pb.y * x - pb.x * y) / det;
            float wb = (pa.x * y - pa.y * x) / det;
            c = 1.0F - wa - wb;
            if (c < 0.0F)
            {
                const float sum = wa + wb;
                wa /= sum;
                wb /= sum;
                c = 0.0F;
            }
            else if (c > 1.0F)
            {
                wa = 0.0F;
                wb = 0.0F;
                c = 1.0F;
            }
            weights[a] = wa;
            weights[b] = wb;
        }
    }
    if (centre >= 0)
        weights[centre] = c;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += c / float(n);
}

void GetWeightsFreeformCartesian(const Blend2dDataConstant& data, float* weights, int32_t* limiting, Vector2f* vectors, float x, float y, bool precompute)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    for (uint32_t i = 0; i < n; ++i)
        vectors[i] = Vector2f(x - p[i].x, y - p[i].y);
    if (precompute)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            limiting[i] = -1;
            float h = 1.0F;
            for (uint32_t j = 0; j < n; ++j)
            {
                if (j == i || !IsPairUsable(data, i, j))
                    continue;
                const uint32_t pair = i + j * n;
                const float g = 1.0F - PlaneDot(data.m_ChildPairVectorArray[pair], vectors[i]) * data.m_ChildPairAvgMagInvArray[pair];
                if (g <= 0.0F)
                {
                    limiting[i] = -1;
                    break;
                }
                if (g < h)
                    limiting[i] = int32_t(j);
                h = g < h ? g : h;
            }
        }
        return;
    }
    float sum = 0.0F;
    for (uint32_t i = 0; i < n; ++i)
    {
        float h = 1.0F;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < list.m_Count; ++k)
        {
            const uint32_t j = list.m_NeighborArray[k];
            if (!IsPairUsable(data, i, j))
                continue;
            const uint32_t pair = i + j * n;
            const float g = 1.0F - PlaneDot(data.m_ChildPairVectorArray[pair], vectors[i]) * data.m_ChildPairAvgMagInvArray[pair];
            if (g < 0.0F)
            {
                h = 0.0F;
                break;
            }
            h = g < h ? g : h;
        }
        weights[i] = h;
        sum += h;
    }
    if (sum > 0.0F)
    {
        const float inv = 1.0F / sum;
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= inv;
    }
}

float GetWeightFreeformDirectional(const Blend2dDataConstant& data, const Vector2f* vectors, int32_t i, int32_t j, Vector2f input)
{
    const uint32_t n = data.m_ChildCount;
    const uint32_t pair = uint32_t(i) + uint32_t(j) * n;
    float px = data.m_ChildPairVectorArray[pair].x;
    const float py = data.m_ChildPairVectorArray[pair].y;
    const float f = data.m_ChildPairAvgMagInvArray[pair];
    float vx = vectors[i].x;
    const float vy = vectors[i].y;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    if (IsPlaneOrigin(p[i]))
        px = vectors[j].x;
    else if (IsPlaneOrigin(p[j]))
        px = vx;
    else if (px == 0.0F)
        vx = 0.0F;
    else if (IsPlaneOrigin(input))
        vx = px;
    return 1.0F - (vx * px + vy * f * py) / (px * px + py * py);
}

void GetWeightsFreeformDirectional(const Blend2dDataConstant& data, float* weights, int32_t* limiting, Vector2f* vectors, float x, float y, bool precompute)
{
    const uint32_t n = data.m_ChildCount;
    const Vector2f* p = data.m_ChildPositionArray.Get();
    const Vector2f input(x, y);
    const float length = PlaneLength(input);
    for (uint32_t i = 0; i < n; ++i)
        vectors[i] = Vector2f(PlaneSignedAngle(p[i], PlaneLength(p[i]), input, length), length - data.m_ChildMagnitudeArray[i]);
    if (precompute)
    {
        for (uint32_t i = 0; i < n; ++i)
        {
            limiting[i] = -1;
            float h = 1.0F - std::fabs(std::trunc(vectors[i].x)) * kBlendInvPi;
            for (uint32_t j = 0; j < n; ++j)
            {
                if (j == i || !IsPairUsable(data, i, j))
                    continue;
                const float g = GetWeightFreeformDirectional(data, vectors, int32_t(i), int32_t(j), input);
                if (g <= 0.0F)
                {
                    limiting[i] = -1;
                    break;
                }
                if (h > g)
                    limiting[i] = int32_t(j);
                h = g < h ? g : h;
            }
        }
        return;
    }
    float sum = 0.0F;
    for (uint32_t i = 0; i < n; ++i)
    {
        float h = 1.0F - std::fabs(std::trunc(vectors[i].x)) * kBlendInvPi;
        const MotionNeighborList& list = data.m_ChildNeighborListArray[i];
        for (uint32_t k = 0; k < list.m_Count; ++k)
        {
            const uint32_t j = list.m_NeighborArray[k];
            if (!IsPairUsable(data, i, j))
                continue;
            const float g = GetWeightFreeformDirectional(data, vectors, int32_t(i), int32_t(j), input);
            h = g < h ? g : h;
            if (g <= 0.0F)
            {
                h = 0.0F;
                break;
            }
        }
        weights[i] = h;
        sum += h;
    }
    if (sum > 0.0F)
    {
        const float inv = 1.0F / sum;
        for (uint32_t i = 0; i < n; ++i)
            weights[i] *= inv;
    }
    else
    {
        for (uint32_t i = 0; i < n; ++i)
            weights[i] = 1.0F / float(n);
    }
}
}
}
