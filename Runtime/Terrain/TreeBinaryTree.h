#pragma once
// The tree renderer's space partition of a terrain's trees: inner nodes split the trees by a vertical
// plane along x or z, leaves hold at most maxPerLeaf trees (one billboard batch each) with their world
// bounds. Insertion grows a leaf up to 2 x maxPerLeaf trees before the caller must rebuild. World
// placement: position * terrain size + terrain position; a tree's box is its prototype's mesh bounds
// scaled by (width, height, width). Trees exactly on a plane go to the second child. Main thread only.

#include <memory>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Terrain/TreeDatabase.h"

class Mesh;

struct TreeBinaryTree
{
    TreeBinaryTree() = default;
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    bool IsLeaf() const { return children[0] == nullptr; }
    void DestroyBillboardMesh();

    std::vector<TreeInstance> instances;
    AABB bounds;
    Mesh* billboardMesh = nullptr;
    int sortedZone = -1;
    int zone = 0;
    int meshState = 0;
    Plane splitPlane;
    std::unique_ptr<TreeBinaryTree> children[2];
};

struct TreeBinaryTreeBuilder
{
    typedef std::vector<TreeDatabase::Prototype> Prototypes;

    // The instances must not be empty.
    static AABB CalculateBounds(const std::vector<TreeInstance>& instances, const Prototypes& prototypes, const Vector3f& position,
                                const Vector3f& size);
    static AABB CalculatePosBounds(const std::vector<TreeInstance>& instances, const Vector3f& position, const Vector3f& size);
    static void EncapsulateBounds(AABB& box, const TreeInstance& instance, const Prototypes& prototypes, const Vector3f& position,
                                  const Vector3f& size);
    static void Split(TreeBinaryTree& node, const Prototypes& prototypes, const Vector3f& position, const Vector3f& size, int maxPerLeaf);
    // False when the leaf reached holds 2 x maxPerLeaf trees or more; the bounds on the way stay grown.
    static bool Add(TreeBinaryTree& node, const TreeInstance& instance, const Prototypes& prototypes, const Vector3f& position,
                    const Vector3f& size, int maxPerLeaf);
};
