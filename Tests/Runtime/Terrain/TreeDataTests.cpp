// The tree data and the renderer's partition: clamps with and without prototypes, planting on the
// ground, removal by radius, notifications, the render record's size figures, and the partition's splits,
// insertion limits and leaf bounds against numpy (detail_reference.py).

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Tests/Runtime/Terrain/TerrainTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
TreeInstance Tree(float x, float y, float z, int index = 0, float width = 1.0F, float height = 1.0F)
{
    TreeInstance tree;
    tree.position = Vector3f(x, y, z);
    tree.widthScale = width;
    tree.heightScale = height;
    tree.color = ColorRGBA32(255, 255, 255, 255);
    tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
    tree.index = index;
    tree.temporaryDistance = 0.0F;
    return tree;
}

int LeafCount(const TreeBinaryTree& node)
{
    return node.IsLeaf() ? 1 : LeafCount(*node.children[0]) + LeafCount(*node.children[1]);
}
} // namespace

class TreeDataTest : public TerrainTest
{
protected:
    TerrainData& Data()
    {
        TerrainData& data = Make<TerrainData>();
        Nerin::GameObject& user = MakeGameObject("User");
        data.AddUser(&user);
        return data;
    }
};

TEST_F(TreeDataTest, InstancesAreClampedWithAndWithoutPrototypesAndUsersAreTold)
{
    TerrainData& data = Data();
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.GetInstances() = {Tree(-1.0F, 2.0F, 0.5F, 5), Tree(0.25F, 0.5F, 1.5F, -3), Tree(0.5F, 0.5F, 0.5F, 0)};
    trees.UpdateTreeInstances();
    EXPECT_EQ(trees.GetInstances()[0].index, -1) << "no prototypes: 0 and above become -1";
    EXPECT_EQ(trees.GetInstances()[1].index, 0) << "no prototypes: negatives become 0";
    EXPECT_EQ(trees.GetInstances()[2].index, -1);
    EXPECT_EQ(trees.GetInstances()[0].position, Vector3f(0.0F, 1.0F, 0.5F));
    EXPECT_EQ(trees.GetInstances()[1].position, Vector3f(0.25F, 0.5F, 1.0F));
    ASSERT_EQ(ReceivedTerrainChanges().size(), 1U);
    EXPECT_EQ(ReceivedTerrainChanges()[0].flags, int(TerrainData::kChangedTreeInstances));

    trees.GetInstances() = {Tree(0.5F, 0.0F, 0.5F, 5), Tree(0.5F, 0.0F, 0.5F, -2), Tree(0.5F, 0.0F, 0.5F, 1)};
    trees.SetTreePrototypes(std::vector<TreePrototype>(2));
    EXPECT_EQ(trees.GetInstances()[0].index, 1);
    EXPECT_EQ(trees.GetInstances()[1].index, 0);
    EXPECT_EQ(trees.GetInstances()[2].index, 1);
    // Setting prototypes clamps without the instance notification; the refreshed records tell their own.
    ASSERT_EQ(ReceivedTerrainChanges().size(), 2U);
    EXPECT_EQ(ReceivedTerrainChanges()[1].flags, int(TerrainData::kChangedPrototypes));
    EXPECT_EQ(sizeof(TreeInstance), 36U);
}

TEST_F(TreeDataTest, AddedTreesStandOnTheGroundAndFollowIt)
{
    TerrainData& data = Data();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(33);
    heightmap.SetSize(Vector3f(300.0F, 40.0F, 200.0F));
    const int side = heightmap.GetWidth();
    std::vector<float> heights(size_t(side * side));
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = float(i % 11) * 0.05F;
    heightmap.SetHeights(0, 0, side, side, heights.data(), false);
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.SetTreePrototypes(std::vector<TreePrototype>(1));
    ReceivedTerrainChanges().clear();
    trees.AddTree(Tree(0.3F, 0.9F, 0.7F));
    const float expected = heightmap.GetInterpolatedHeight(0.3F, 0.7F) / heightmap.GetSize().y;
    EXPECT_EQ(trees.GetInstances()[0].position.y, expected);
    EXPECT_GT(expected, 0.0F);
    trees.GetInstances()[0].position.y = 0.0F;
    trees.RecalculateTreePositions();
    EXPECT_EQ(trees.GetInstances()[0].position.y, expected);
    EXPECT_EQ(ReceivedTerrainChanges().size(), 2U);
}

TEST_F(TreeDataTest, RemoveTreesByRadiusAndPrototype)
{
    TerrainData& data = Data();
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.SetTreePrototypes(std::vector<TreePrototype>(2));
    ReceivedTerrainChanges().clear();
    // Distances from (0.5, 0.5): 0.25 (exactly the radius), 0.1, 0.1 of prototype 1, 0.4.
    trees.GetInstances() = {Tree(0.75F, 0.0F, 0.5F), Tree(0.5F, 0.9F, 0.6F), Tree(0.4F, 0.0F, 0.5F, 1), Tree(0.5F, 0.0F, 0.9F)};
    EXPECT_EQ(trees.RemoveTrees(Vector2f(0.1F, 0.1F), 0.05F, -1), 0);
    EXPECT_TRUE(ReceivedTerrainChanges().empty());
    EXPECT_EQ(trees.RemoveTrees(Vector2f(0.5F, 0.5F), -0.25F, 0), 2) << "a negative radius acts as its size";
    ASSERT_EQ(trees.GetInstances().size(), 2U);
    EXPECT_EQ(trees.GetInstances()[0].index, 1);
    EXPECT_EQ(trees.GetInstances()[1].position.z, 0.9F);
    EXPECT_EQ(ReceivedTerrainChanges().size(), 1U);
    EXPECT_EQ(trees.RemoveTrees(Vector2f(0.5F, 0.5F), 0.5F, -1), 2);
    EXPECT_TRUE(trees.IsEmpty());
    LogCapture log;
    trees.RemoveTreePrototype(0);
    EXPECT_EQ(log.Count("only implemented in editor"), 1);
}

TEST(TreePrototypeRecord, SizeFiguresComeFromTheMeshBounds)
{
    TreeDatabase::Prototype record;
    record.SetMeshBounds(AABB(Vector3f(0.5F, 2.0F, 0.0F), Vector3f(1.0F, 2.0F, 3.0F)));
    EXPECT_FLOAT_EQ(record.meshHeight, 4.0F);
    EXPECT_FLOAT_EQ(record.meshTop, 4.0F);
    EXPECT_FLOAT_EQ(record.billboardWidth, 5.7F);
    EXPECT_FLOAT_EQ(record.billboardAspect, 1.425F);
}

class TreePartition : public ::testing::Test
{
protected:
    TreePartition()
    {
        TreeDatabase::Prototype record;
        record.SetMeshBounds(AABB(Vector3f(0.0F, 2.0F, 0.0F), Vector3f(1.0F, 2.0F, 1.5F)));
        prototypes.push_back(record);
    }
    TreeBinaryTreeBuilder::Prototypes prototypes;
    const Vector3f size = Vector3f(1000.0F, 100.0F, 800.0F);
    const Vector3f offset = Vector3f(-50.0F, 3.0F, 20.0F);
};

TEST_F(TreePartition, FiveHundredStayInOneLeafAndFiveHundredOneSplitThroughTheCentre)
{
    TreeBinaryTree root;
    for (int i = 0; i < 500; ++i)
        root.instances.push_back(Tree(float(i) / 500.0F, 0.0F, 0.5F));
    TreeBinaryTreeBuilder::Split(root, prototypes, offset, size, 500);
    EXPECT_TRUE(root.IsLeaf());
    EXPECT_EQ(root.instances.size(), 500U);

    TreeBinaryTree spread;
    for (int i = 0; i < 501; ++i)
        spread.instances.push_back(Tree(float(i) / 500.0F * 0.8F, 0.0F, 0.5F + 0.0001F * float(i % 3)));
    TreeBinaryTreeBuilder::Split(spread, prototypes, offset, size, 500);
    ASSERT_FALSE(spread.IsLeaf());
    EXPECT_EQ(spread.splitPlane.normal, Vector3f(1.0F, 0.0F, 0.0F));
    const AABB positions = TreeBinaryTreeBuilder::CalculatePosBounds(
        std::vector<TreeInstance>{Tree(0.0F, 0.0F, 0.5F), Tree(0.8F, 0.0F, 0.5F)}, offset, size);
    EXPECT_FLOAT_EQ(-spread.splitPlane.distance, positions.GetCenter().x);
    // The tree at i = 250 lies on the plane and goes to the second child.
    EXPECT_EQ(spread.children[0]->instances.size(), 250U);
    EXPECT_EQ(spread.children[1]->instances.size(), 251U);
    EXPECT_EQ(spread.children[1]->instances.back().position.x, float(250) / 500.0F * 0.8F);
    EXPECT_TRUE(spread.instances.empty());

    TreeBinaryTree spot;
    for (int i = 0; i < 501; ++i)
        spot.instances.push_back(Tree(0.3F, float(i) / 501.0F, 0.3F));
    TreeBinaryTreeBuilder::Split(spot, prototypes, offset, size, 500);
    EXPECT_TRUE(spot.IsLeaf());

    // Equal spread in x and z splits on z.
    TreeBinaryTree square;
    for (int i = 0; i < 4; ++i)
        square.instances.push_back(Tree(i % 2 == 0 ? 0.0F : 0.8F, 0.0F, i < 2 ? 0.0F : 1.0F));
    TreeBinaryTreeBuilder::Split(square, prototypes, offset, Vector3f(100.0F, 10.0F, 80.0F), 1);
    EXPECT_EQ(square.splitPlane.normal, Vector3f(0.0F, 0.0F, 1.0F));
    EXPECT_EQ(LeafCount(square), 4);
}

TEST_F(TreePartition, AddFillsALeafTo999AndRefusesAt1000)
{
    TreeBinaryTree root;
    for (int i = 0; i < 999; ++i)
        root.instances.push_back(Tree(0.5F, 0.0F, 0.5F));
    TreeBinaryTreeBuilder::Split(root, prototypes, offset, size, 500);
    ASSERT_TRUE(root.IsLeaf());
    root.meshState = 1;
    root.sortedZone = 3;
    EXPECT_TRUE(TreeBinaryTreeBuilder::Add(root, Tree(0.6F, 0.0F, 0.5F), prototypes, offset, size, 500));
    EXPECT_EQ(root.meshState, 0);
    EXPECT_EQ(root.sortedZone, -1);
    EXPECT_EQ(root.instances.size(), 1000U);
    EXPECT_FALSE(TreeBinaryTreeBuilder::Add(root, Tree(0.9F, 0.0F, 0.5F), prototypes, offset, size, 500));
    EXPECT_EQ(root.instances.size(), 1000U);
    EXPECT_GE(root.bounds.GetCenter().x + root.bounds.GetExtent().x, 0.9F * size.x + offset.x + 1.0F - 1e-3F);

    // Into an inner node: a tree on the plane descends into the second child.
    TreeBinaryTree split;
    for (int i = 0; i < 3; ++i)
        split.instances.push_back(Tree(float(i) * 0.5F, 0.0F, 0.5F));
    TreeBinaryTreeBuilder::Split(split, prototypes, offset, size, 1);
    ASSERT_FALSE(split.IsLeaf());
    const size_t before = split.children[1]->IsLeaf() ? split.children[1]->instances.size() : 0;
    EXPECT_TRUE(TreeBinaryTreeBuilder::Add(split, Tree(0.5F, 0.0F, 0.5F), prototypes, offset, size, 1));
    if (split.children[1]->IsLeaf())
        EXPECT_EQ(split.children[1]->instances.size(), before + 1);
    else
        EXPECT_EQ(split.children[0]->IsLeaf() ? split.children[0]->instances.size() : 0U, 1U);
}

TEST_F(TreePartition, LeafBoundsEqualNumpy)
{
    TreeBinaryTree root;
    std::string input;
    for (int i = 0; i < 1300; ++i)
    {
        const float x = float((i * 37) % 1000) / 1000.0F;
        const float z = float((i * 91) % 997) / 997.0F;
        const float y = float(i % 13) / 13.0F;
        const float w = 0.5F + float(i % 5) * 0.25F;
        const float h = 0.75F + float(i % 7) * 0.125F;
        root.instances.push_back(Tree(x, y, z, 0, w, h));
    }
    TreeBinaryTreeBuilder::Split(root, prototypes, offset, size, 500);
    ASSERT_GE(LeafCount(root), 3);
    std::vector<const TreeBinaryTree*> leaves;
    std::vector<const TreeBinaryTree*> stack = {&root};
    while (!stack.empty())
    {
        const TreeBinaryTree* node = stack.back();
        stack.pop_back();
        if (node->IsLeaf())
            leaves.push_back(node);
        else
        {
            stack.push_back(node->children[0].get());
            stack.push_back(node->children[1].get());
        }
    }
    for (const TreeBinaryTree* leaf : leaves)
    {
        EXPECT_LE(leaf->instances.size(), 500U);
        std::ostringstream lines;
        lines.precision(9);
        for (const TreeInstance& t : leaf->instances)
            lines << t.position.x << " " << t.position.y << " " << t.position.z << " " << t.widthScale << " " << t.heightScale << "\n";
        const std::string text = lines.str();
        const std::vector<uint8_t> output = RunPythonScript(NERIN_DETAIL_REFERENCE,
            "treebox 1000 100 800 -50 3 20 0 2 0 1 2 1.5", std::vector<uint8_t>(text.begin(), text.end()));
        std::istringstream values(std::string(output.begin(), output.end()));
        float lo[3], hi[3];
        values >> lo[0] >> lo[1] >> lo[2] >> hi[0] >> hi[1] >> hi[2];
        const Vector3f mn = leaf->bounds.GetCenter() - leaf->bounds.GetExtent();
        const Vector3f mx = leaf->bounds.GetCenter() + leaf->bounds.GetExtent();
        for (int a = 0; a < 3; ++a)
        {
            EXPECT_NEAR(mn[a], lo[a], 1e-3) << a;
            EXPECT_NEAR(mx[a], hi[a], 1e-3) << a;
        }
    }
}
