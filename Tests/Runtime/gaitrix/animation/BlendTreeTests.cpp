// Blend trees: 1D weights from thresholds, the simple directional rule with and without a centre child
// and on degenerate layouts, the freeform rules (a child's own position, weights over a grid, neighbour
// lists of a 3×3 grid worked by hand, coincident children), the output entries of leaves and the
// upper bound of entries, and records made and released in pairs.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/gaitrix/animation/BlendTree.h"
#include "Runtime/gaitrix/generic/CRC32.h"
#include "Runtime/gaitrix/generic/ValueArray.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"

using namespace gaitrix;
using namespace gaitrix::animation;

namespace
{
const uint32_t kSpeedID = 0x1111u;
const uint32_t kDirectionID = 0x2222u;

// A tree of one blend node over leaves 1..n, with an input, output and workspace.
struct BlendFixture
{
    gaitrixtest::TrackingAllocator allocator;
    BlendTreeConstant* tree = nullptr;
    BlendTreeInput* input = nullptr;
    BlendTreeOutput* output = nullptr;
    BlendTreeWorkspace* workspace = nullptr;

    void Finish(std::vector<BlendTreeNodeConstant*> nodes)
    {
        tree = CreateBlendTreeConstant(nodes.data(), uint32_t(nodes.size()), allocator);
        ASSERT_NE(nullptr, tree);
        input = CreateBlendTreeInput(*tree, allocator);
        output = CreateBlendTreeOutput(*tree, 2 * GetMaxBlendCount(*tree) + 1, allocator);
        workspace = CreateBlendTreeWorkspace(*tree, allocator);
        ASSERT_TRUE(input != nullptr && output != nullptr && workspace != nullptr);
    }
    std::vector<BlendTreeNodeConstant*> Leaves(uint32_t count, std::vector<uint32_t>& children, float duration = 1.0F)
    {
        std::vector<BlendTreeNodeConstant*> leaves;
        for (uint32_t k = 0; k < count; ++k)
        {
            children.push_back(k + 1);
            leaves.push_back(CreateBlendTreeNodeConstant(100 + k, duration, false, 0.0F, allocator));
        }
        return leaves;
    }
    void Make1d(const std::vector<float>& thresholds)
    {
        std::vector<uint32_t> children;
        auto leaves = Leaves(uint32_t(thresholds.size()), children);
        std::vector<BlendTreeNodeConstant*> nodes{ CreateBlendTreeNodeConstant(kSpeedID, uint32_t(children.size()), children.data(), thresholds.data(), allocator) };
        nodes.insert(nodes.end(), leaves.begin(), leaves.end());
        Finish(nodes);
    }
    void Make2d(BlendTreeType type, const std::vector<Vector2f>& positions)
    {
        std::vector<uint32_t> children;
        auto leaves = Leaves(uint32_t(positions.size()), children);
        std::vector<BlendTreeNodeConstant*> nodes{ CreateBlendTreeNodeConstant(kSpeedID, kDirectionID, int32_t(type), uint32_t(children.size()), children.data(), positions.data(), allocator) };
        nodes.insert(nodes.end(), leaves.begin(), leaves.end());
        Finish(nodes);
    }
    // The weight of every leaf after one evaluation at (x, y).
    std::vector<float> Weights(float x, float y = 0.0F)
    {
        const ValueArrayConstant* constant = tree->m_BlendEventArrayConstant.Get();
        const int32_t sx = FindValueIndex(constant, kSpeedID);
        const int32_t sy = FindValueIndex(constant, kDirectionID);
        if (sx >= 0)
            input->m_BlendValueArray->m_FloatValues[constant->m_ValueArray[sx].m_Index] = x;
        if (sy >= 0)
            input->m_BlendValueArray->m_FloatValues[constant->m_ValueArray[sy].m_Index] = y;
        EvaluateBlendTree(*tree, *input, *output, *workspace);
        std::vector<float> weights(tree->m_NodeCount - 1, 0.0F);
        for (uint32_t k = 0; k < output->m_OutputClipCapacity && output->m_OutputClipArray[k].m_ID != kBlendTreeNone; ++k)
            weights[output->m_OutputClipArray[k].m_ID - 100] = output->m_OutputClipArray[k].m_BlendValue;
        return weights;
    }
    ~BlendFixture()
    {
        DestroyBlendTreeWorkspace(workspace, allocator);
        DestroyBlendTreeOutput(output, allocator);
        DestroyBlendTreeInput(input, allocator);
        DestroyBlendTreeConstant(tree, allocator);
        EXPECT_EQ(0u, allocator.LiveCount());
    }
};

void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_NEAR(expected[k], actual[k], 1e-5F) << what << " child " << k;
}

const std::vector<Vector2f> kFourDirections{ { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };
}

TEST(BlendTree, OneDimensionalWeightsFollowTheThresholds)
{
    struct Case
    {
        std::vector<float> thresholds;
        float x;
        std::vector<float> weights;
    };
    // Equal neighbouring thresholds give the threshold value itself, so that case sums to 1.5.
    const Case cases[] = {
        { { 0, 1, 2 }, 1.5F, { 0, 0.5F, 0.5F } },
        { { 0, 1, 2 }, 5.0F, { 0, 0, 1 } },
        { { 0, 1, 2 }, -3.0F, { 1, 0, 0 } },
        { { 0, 0.5F, 0.5F, 2 }, 0.5F, { 0, 0.5F, 1, 0 } },
    };
    for (const Case& c : cases)
    {
        BlendFixture f;
        f.Make1d(c.thresholds);
        ExpectWeights(f.Weights(c.x), c.weights, "1D");
    }
}

TEST(BlendTree, SimpleDirectionalWeightsAroundTheInput)
{
    struct Case
    {
        std::vector<Vector2f> positions;
        Vector2f input;
        std::vector<float> weights;
        const char* what;
    };
    std::vector<Vector2f> withCentre = kFourDirections;
    withCentre.push_back({ 0, 0 });
    std::vector<Vector2f> twoCentres = withCentre;
    twoCentres.push_back({ 0, 0 });
    const Case cases[] = {
        { withCentre, { 0.5F, 0.5F }, { 0.5F, 0.5F, 0, 0, 0 }, "on the edge" },
        { withCentre, { 0.25F, 0.25F }, { 0.25F, 0.25F, 0, 0, 0.5F }, "inside, centre" },
        // The centre's share is spread over every child.
        { kFourDirections, { 0.25F, 0.25F }, { 0.375F, 0.375F, 0.125F, 0.125F }, "no centre" },
        { twoCentres, { 0.25F, 0.25F }, { 0, 0, 0, 0, 0, 0 }, "two centres" },
        { withCentre, { 0, 0 }, { 0, 0, 0, 0, 1 }, "input at the centre" },
        { kFourDirections, { 0, 0 }, { 0.25F, 0.25F, 0.25F, 0.25F }, "input at the origin, no centre" },
        { withCentre, { 3, 0 }, { 1, 0, 0, 0, 0 }, "beyond a child" },
        // Two opposite children around the input span nothing: the centre takes it all.
        { { { 1, 0 }, { -1, 0 }, { 0, 0 } }, { 0, 0.5F }, { 0, 0, 1 }, "opposite pair, centre" },
        { { { 1, 0 }, { -1, 0 } }, { 0, 0.5F }, { 0.5F, 0.5F }, "opposite pair, no centre" },
    };
    for (const Case& c : cases)
    {
        BlendFixture f;
        f.Make2d(kSimpleDirectional2D, c.positions);
        ExpectWeights(f.Weights(c.input.x, c.input.y), c.weights, c.what);
    }
}

TEST(BlendTree, FreeformWeightsAreOneAtAChildAndAPartitionElsewhere)
{
    const std::vector<Vector2f> layouts[] = {
        { { 0, 0 }, { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } },
        { { 0, 0 }, { 1, 1 }, { -1, 1 }, { 0, -2 }, { 2, 0.5F }, { -0.5F, 3 } },
    };
    for (BlendTreeType type : { kFreeformCartesian2D, kFreeformDirectional2D })
        for (const auto& positions : layouts)
        {
            BlendFixture f;
            f.Make2d(type, positions);
            for (size_t k = 0; k < positions.size(); ++k)
            {
                std::vector<float> expected(positions.size(), 0.0F);
                expected[k] = 1.0F;
                ExpectWeights(f.Weights(positions[k].x, positions[k].y), expected, "at a child");
            }
            for (float x = -3.0F; x <= 3.0F; x += 0.25F)
                for (float y = -3.0F; y <= 3.0F; y += 0.25F)
                {
                    float sum = 0.0F;
                    for (float w : f.Weights(x, y))
                    {
                        ASSERT_TRUE(std::isfinite(w) && w >= 0.0F) << type << " at " << x << ", " << y;
                        sum += w;
                    }
                    ASSERT_NEAR(1.0F, sum, 1e-5F) << type << " at " << x << ", " << y;
                }
        }
}

TEST(BlendTree, CartesianNeighboursOfAThreeByThreeGrid)
{
    // Children row by row from (-1, -1) to (1, 1); child 4 is the centre. Inside a child's band the
    // limiting neighbour has the smallest band value g = 1 - (p_j - p_i)·(p - p_i) / |p_j - p_i|². An axis
    // neighbour's g is never above a diagonal's beyond it (the diagonal projects the mean of the two
    // axis offsets), so axis neighbours always count. On a diagonal sample line the three are exactly
    // equal and the first in index order is taken: the diagonal neighbour shows when its index is below
    // both axis neighbours' of that quadrant (the centre's child 0; child 5's child 1, whose quadrant
    // also holds 2 and 4; child 7's 3; child 8's 4).
    BlendFixture f;
    std::vector<Vector2f> grid;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            grid.push_back(Vector2f(float(x), float(y)));
    f.Make2d(kFreeformCartesian2D, grid);
    const std::vector<std::vector<uint32_t>> expected = {
        { 1, 3 }, { 0, 2, 4 }, { 1, 5 }, { 0, 4, 6 }, { 0, 1, 3, 5, 7 }, { 1, 2, 4, 8 }, { 3, 7 }, { 3, 4, 6, 8 }, { 4, 5, 7 },
    };
    const Blend2dDataConstant& data = *f.tree->m_NodeArray[0]->m_Blend2dData;
    for (uint32_t k = 0; k < 9; ++k)
    {
        const MotionNeighborList& list = data.m_ChildNeighborListArray[k];
        std::vector<uint32_t> actual(list.m_NeighborArray.Get(), list.m_NeighborArray.Get() + list.m_Count);
        EXPECT_EQ(expected[k], actual) << "child " << k;
    }
}

TEST(BlendTree, CoincidentFreeformChildrenGiveFiniteWeights)
{
    const std::vector<Vector2f> layouts[] = {
        { { 0, 0 }, { 0, 0 }, { 1, 0 }, { 0, 1 } },
        { { 1, 0 }, { 1, 0 }, { 0, 1 }, { -1, 0 } },
    };
    for (BlendTreeType type : { kFreeformCartesian2D, kFreeformDirectional2D })
        for (const auto& positions : layouts)
        {
            BlendFixture f;
            f.Make2d(type, positions);
            for (float x = -2.0F; x <= 2.0F; x += 0.5F)
                for (float y = -2.0F; y <= 2.0F; y += 0.5F)
                {
                    float sum = 0.0F;
                    for (float w : f.Weights(x, y))
                    {
                        ASSERT_TRUE(std::isfinite(w) && w >= 0.0F) << type << " at " << x << ", " << y;
                        sum += w;
                    }
                    EXPECT_NEAR(1.0F, sum, 1e-5F) << type << " at " << x << ", " << y;
                }
        }
}

TEST(BlendTree, LeavesBecomeEntriesWithTheirFlagsAndDuration)
{
    BlendFixture f;
    const float thresholds[] = { 0.0F, 1.0F, 2.0F };
    const uint32_t children[] = { 1, 2, 3 };
    f.Finish({ CreateBlendTreeNodeConstant(kSpeedID, 3, children, thresholds, f.allocator),
        CreateBlendTreeNodeConstant(100, 2.0F, false, 0.0F, f.allocator), CreateBlendTreeNodeConstant(101, -4.0F, true, 0.25F, f.allocator),
        CreateBlendTreeNodeConstant(102, 8.0F, false, 0.0F, f.allocator) });
    f.Weights(0.75F);
    // Leaf 102 has weight 0 and writes nothing; the reversed leaf adds |duration| × weight.
    const BlendTreeOutputClip* out = f.output->m_OutputClipArray;
    EXPECT_EQ(100u, out[0].m_ID);
    EXPECT_NEAR(0.25F, out[0].m_BlendValue, 1e-6F);
    EXPECT_FALSE(out[0].m_Reverse);
    EXPECT_EQ(101u, out[1].m_ID);
    EXPECT_NEAR(0.75F, out[1].m_BlendValue, 1e-6F);
    EXPECT_TRUE(out[1].m_Reverse);
    EXPECT_TRUE(out[1].m_Mirror);
    EXPECT_EQ(0.25F, out[1].m_CycleOffset);
    EXPECT_EQ(kBlendTreeNone, out[2].m_ID);
    EXPECT_NEAR(0.25F * 2.0F + 0.75F * 4.0F, f.output->m_Duration, 1e-5F);
}

TEST(BlendTree, ATreeThatOutputsNothingLastsOneSecond)
{
    BlendFixture f;
    std::vector<Vector2f> twoCentres{ { 0, 0 }, { 0, 0 }, { 1, 0 } };
    f.Make2d(kSimpleDirectional2D, twoCentres);
    f.Weights(0.5F, 0.5F);
    EXPECT_EQ(kBlendTreeNone, f.output->m_OutputClipArray[0].m_ID);
    EXPECT_EQ(1.0F, f.output->m_Duration);

    // A 2D node given the 1D type has no 1D data: its children get nothing.
    BlendFixture mismatched;
    mismatched.Make2d(kSimple1D, kFourDirections);
    mismatched.Weights(0.5F, 0.5F);
    EXPECT_EQ(kBlendTreeNone, mismatched.output->m_OutputClipArray[0].m_ID);
    EXPECT_EQ(1.0F, mismatched.output->m_Duration);

    gaitrixtest::TrackingAllocator allocator;
    BlendTreeConstant* empty = CreateBlendTreeConstant(nullptr, 0, allocator);
    BlendTreeInput* input = CreateBlendTreeInput(*empty, allocator);
    BlendTreeOutput* output = CreateBlendTreeOutput(*empty, 2, allocator);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(*empty, allocator);
    EvaluateBlendTree(*empty, *input, *output, *workspace);
    EXPECT_EQ(1.0F, output->m_Duration);
    EXPECT_EQ(0u, GetMaxBlendCount(*empty));
    DestroyBlendTreeWorkspace(workspace, allocator);
    DestroyBlendTreeOutput(output, allocator);
    DestroyBlendTreeInput(input, allocator);
    DestroyBlendTreeConstant(empty, allocator);
    EXPECT_EQ(0u, allocator.LiveCount());
}

TEST(BlendTree, BoundsLeavesAndParameters)
{
    BlendFixture one;
    one.Make1d({ 0, 1, 2, 3 });
    EXPECT_EQ(2u, GetMaxBlendCount(*one.tree));
    BlendFixture two;
    two.Make2d(kFreeformCartesian2D, kFourDirections);
    EXPECT_EQ(4u, GetMaxBlendCount(*two.tree));
    EXPECT_EQ(4u, GetLeafCount(*two.tree));
    uint32_t ids[4];
    FillLeafIDArray(*two.tree, ids);
    EXPECT_EQ((std::vector<uint32_t>{ 100, 101, 102, 103 }), std::vector<uint32_t>(ids, ids + 4));

    // A 1D root over a 2D child and a leaf: parameters depth first, each once.
    BlendFixture nested;
    const uint32_t rootChildren[] = { 1, 2 };
    const float thresholds[] = { 0.0F, 1.0F };
    const uint32_t innerChildren[] = { 3, 4 };
    const Vector2f positions[] = { { 1, 0 }, { 0, 1 } };
    nested.Finish({ CreateBlendTreeNodeConstant(kSpeedID, 2, rootChildren, thresholds, nested.allocator),
        CreateBlendTreeNodeConstant(kDirectionID, kSpeedID, kSimpleDirectional2D, 2, innerChildren, positions, nested.allocator),
        CreateBlendTreeNodeConstant(100, 1.0F, false, 0.0F, nested.allocator), CreateBlendTreeNodeConstant(101, 1.0F, false, 0.0F, nested.allocator),
        CreateBlendTreeNodeConstant(102, 1.0F, false, 0.0F, nested.allocator) });
    const ValueArrayConstant* parameters = nested.tree->m_BlendEventArrayConstant.Get();
    ASSERT_EQ(2u, parameters->m_Count);
    EXPECT_EQ(kSpeedID, parameters->m_ValueArray[0].m_ID);
    EXPECT_EQ(kDirectionID, parameters->m_ValueArray[1].m_ID);
    EXPECT_EQ(3u, GetMaxBlendCount(*nested.tree));
}

TEST(BlendTree, FailedAllocationsLeaveNothingBehind)
{
    const uint32_t children[] = { 1, 2, 3 };
    const Vector2f positions[] = { { 1, 0 }, { 0, 1 }, { -1, 0 } };
    for (int budget = 0; budget < 40; ++budget)
    {
        gaitrixtest::TrackingAllocator allocator(budget);
        BlendTreeNodeConstant* node = CreateBlendTreeNodeConstant(kSpeedID, kDirectionID, kFreeformDirectional2D, 3, children, positions, allocator);
        BlendTreeNodeConstant* nodes[4] = { node, nullptr, nullptr, nullptr };
        bool ok = node != nullptr;
        for (uint32_t k = 0; k < 3 && ok; ++k)
            ok = (nodes[k + 1] = CreateBlendTreeNodeConstant(100 + k, 1.0F, false, 0.0F, allocator)) != nullptr;
        BlendTreeConstant* tree = ok ? CreateBlendTreeConstant(nodes, 4, allocator) : nullptr;
        if (tree == nullptr)
            for (BlendTreeNodeConstant* n : nodes)
                DestroyBlendTreeNodeConstant(n, allocator);
        BlendTreeInput* input = tree ? CreateBlendTreeInput(*tree, allocator) : nullptr;
        BlendTreeOutput* output = tree ? CreateBlendTreeOutput(*tree, 4, allocator) : nullptr;
        BlendTreeWorkspace* workspace = tree ? CreateBlendTreeWorkspace(*tree, allocator) : nullptr;
        DestroyBlendTreeWorkspace(workspace, allocator);
        DestroyBlendTreeOutput(output, allocator);
        DestroyBlendTreeInput(input, allocator);
        DestroyBlendTreeConstant(tree, allocator);
        EXPECT_EQ(0u, allocator.LiveCount()) << "budget " << budget;
    }
}

// A blend node below another hands its children its own weight times theirs: speed 0.5 splits the root
// evenly between leaf 100 and the nested node, whose direction 0.25 gives its leaves 0.75 and 0.25 of
// that half.
TEST(BlendTree, ANestedNodesChildrenAreScaledByItsWeight)
{
    BlendFixture f;
    const float halves[] = { 0.0F, 1.0F };
    const uint32_t rootChildren[] = { 1, 2 };
    const uint32_t nestedChildren[] = { 3, 4 };
    f.Finish({ CreateBlendTreeNodeConstant(kSpeedID, 2, rootChildren, halves, f.allocator),
        CreateBlendTreeNodeConstant(100, 1.0F, false, 0.0F, f.allocator),
        CreateBlendTreeNodeConstant(kDirectionID, 2, nestedChildren, halves, f.allocator),
        CreateBlendTreeNodeConstant(101, 2.0F, false, 0.0F, f.allocator), CreateBlendTreeNodeConstant(102, 4.0F, false, 0.0F, f.allocator) });
    struct Case { float speed, direction; std::vector<float> weights; };
    const Case cases[] = {
        { 0.5F, 0.25F, { 0.5F, 0.375F, 0.125F, 0.0F } },
        { 1.0F, 1.0F, { 0.0F, 0.0F, 1.0F, 0.0F } },
        { 0.0F, 0.5F, { 1.0F, 0.0F, 0.0F, 0.0F } },
        { 0.75F, 0.0F, { 0.25F, 0.75F, 0.0F, 0.0F } },
    };
    for (const Case& c : cases)
    {
        // Weights() lists one weight per node below the root, by clip ID from 100: the nested node's slot stays 0.
        ExpectWeights(f.Weights(c.speed, c.direction), c.weights, "nested");
        float duration = 0.0F;
        for (size_t k = 0; k < 3; ++k)
            duration += c.weights[k] * float(1 << k);
        EXPECT_NEAR(duration, f.output->m_Duration, 1e-5F) << c.speed << " " << c.direction;
    }
}
