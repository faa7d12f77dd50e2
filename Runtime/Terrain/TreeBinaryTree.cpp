#include "Runtime/Terrain/TreeBinaryTree.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mesh/Mesh.h"

namespace
{
inline Vector3f TreeWorldPosition(const TreeInstance& instance, const Vector3f& position, const Vector3f& size)
{
    return Vector3f(instance.position.x * size.x, instance.position.y * size.y, instance.position.z * size.z) + position;
}

inline float TreePlaneSide(const Plane& plane, const Vector3f& p) { return Dot(plane.normal, p) + plane.distance; }
} // namespace

TreeBinaryTree::~TreeBinaryTree()
{
    DestroyBillboardMesh();
}

void TreeBinaryTree::DestroyBillboardMesh()
{
    if (billboardMesh != nullptr)
    {
        DestroySingleObject(billboardMesh);
        billboardMesh = nullptr;
    }
}

void TreeBinaryTreeBuilder::EncapsulateBounds(AABB& box, const TreeInstance& instance, const Prototypes& prototypes, const Vector3f& position,
                                              const Vector3f& size)
{
    const Vector3f p = TreeWorldPosition(instance, position, size);
    // An index without a render record (no prototypes) has a box of the position alone.
    Vector3f c(0.0F, 0.0F, 0.0F);
    Vector3f e(0.0F, 0.0F, 0.0F);
    if (instance.index >= 0 && size_t(instance.index) < prototypes.size())
    {
        c = prototypes[size_t(instance.index)].meshBounds.GetCenter();
        e = prototypes[size_t(instance.index)].meshBounds.GetExtent();
    }
    const Vector3f s(instance.widthScale, instance.heightScale, instance.widthScale);
    const Vector3f lo = c - e;
    const Vector3f hi = c + e;
    box.Encapsulate(p + Vector3f(lo.x * s.x, lo.y * s.y, lo.z * s.z));
    box.Encapsulate(p + Vector3f(hi.x * s.x, hi.y * s.y, hi.z * s.z));
}

AABB TreeBinaryTreeBuilder::CalculateBounds(const std::vector<TreeInstance>& instances, const Prototypes& prototypes, const Vector3f& position,
                                            const Vector3f& size)
{
    AABB box(TreeWorldPosition(instances[0], position, size), Vector3f(0.0F, 0.0F, 0.0F));
    for (const TreeInstance& instance : instances)
        EncapsulateBounds(box, instance, prototypes, position, size);
    return box;
}

AABB TreeBinaryTreeBuilder::CalculatePosBounds(const std::vector<TreeInstance>& instances, const Vector3f& position, const Vector3f& size)
{
    AABB box(TreeWorldPosition(instances[0], position, size), Vector3f(0.0F, 0.0F, 0.0F));
    for (const TreeInstance& instance : instances)
        box.Encapsulate(TreeWorldPosition(instance, position, size));
    return box;
}

void TreeBinaryTreeBuilder::Split(TreeBinaryTree& node, const Prototypes& prototypes, const Vector3f& position, const Vector3f& size,
                                  int maxPerLeaf)
{
    if (node.instances.empty())
        return;
    node.bounds = CalculateBounds(node.instances, prototypes, position, size);
    if (int(node.instances.size()) <= maxPerLeaf)
        return;
    const AABB spread = CalculatePosBounds(node.instances, position, size);
    const Vector3f& extent = spread.GetExtent();
    if (std::fabs(extent.x) < 1e-6F && std::fabs(extent.z) < 1e-6F)
        return;
    const Vector3f normal = extent.x > extent.z ? Vector3f(1.0F, 0.0F, 0.0F) : Vector3f(0.0F, 0.0F, 1.0F);
    node.splitPlane = Plane(normal, -Dot(normal, spread.GetCenter()));
    std::vector<TreeInstance> lists[2];
    for (const TreeInstance& instance : node.instances)
        lists[TreePlaneSide(node.splitPlane, TreeWorldPosition(instance, position, size)) > 0.0F ? 0 : 1].push_back(instance);
    if (lists[0].empty() || lists[1].empty())
        return;
    node.instances.clear();
    node.instances.shrink_to_fit();
    for (int i = 0; i < 2; ++i)
    {
        node.children[i] = std::make_unique<TreeBinaryTree>();
        node.children[i]->instances.swap(lists[i]);
    }
    for (int i = 0; i < 2; ++i)
        Split(*node.children[i], prototypes, position, size, maxPerLeaf);
}

bool TreeBinaryTreeBuilder::Add(TreeBinaryTree& node, const TreeInstance& instance, const Prototypes& prototypes, const Vector3f& position,
                                const Vector3f& size, int maxPerLeaf)
{
    EncapsulateBounds(node.bounds, instance, prototypes, position, size);
    if (!node.IsLeaf())
    {
        const bool first = TreePlaneSide(node.splitPlane, TreeWorldPosition(instance, position, size)) > 0.0F;
        return Add(*node.children[first ? 0 : 1], instance, prototypes, position, size, maxPerLeaf);
    }
    node.sortedZone = -1;
    if (node.meshState != 0)
    {
        node.meshState = 0;
        node.DestroyBillboardMesh();
    }
    if (node.instances.empty())
    {
        node.instances.push_back(instance);
        node.bounds = CalculateBounds(node.instances, prototypes, position, size);
        return true;
    }
    if (int64_t(node.instances.size()) >= 2 * int64_t(maxPerLeaf))
        return false;
    node.instances.push_back(instance);
    EncapsulateBounds(node.bounds, instance, prototypes, position, size);
    return true;
}
