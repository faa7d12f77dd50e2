#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Heightmap/Heightmap.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(sizeof(TreeInstance) == 36, "scripts copy tree instances as raw 36-byte records");

void TreeDatabase::Prototype::SetMeshBounds(const AABB& bounds)
{
    meshBounds = bounds;
    const Vector3f c = bounds.GetCenter();
    const Vector3f e = bounds.GetExtent();
    meshHeight = 2.0F * e.y;
    meshTop = c.y + e.y;
    const float widest = std::max(std::max(std::fabs(c.x + e.x), std::fabs(c.x - e.x)), std::max(std::fabs(c.z + e.z), std::fabs(c.z - e.z)));
    billboardWidth = 1.9F * widest;
    billboardAspect = billboardWidth / meshHeight;
}

void TreeDatabase::SetTreePrototypes(const std::vector<TreePrototype>& prototypes)
{
    m_Prototypes = prototypes;
    ClampInstances();
    RefreshPrototypes();
}

void TreeDatabase::ClampInstances()
{
    const int last = int(m_Prototypes.size()) - 1;
    for (TreeInstance& tree : m_Instances)
    {
        tree.position.x = std::min(std::max(tree.position.x, 0.0F), 1.0F);
        tree.position.y = std::min(std::max(tree.position.y, 0.0F), 1.0F);
        tree.position.z = std::min(std::max(tree.position.z, 0.0F), 1.0F);
        // Bounded below first, then above: with no prototypes every index ends at -1 or 0.
        tree.index = tree.index < 0 ? 0 : (tree.index > last ? last : tree.index);
    }
}

void TreeDatabase::UpdateTreeInstances()
{
    ClampInstances();
    m_Owner.UpdateUsers(TerrainData::kChangedTreeInstances);
}

float TreeDatabase::GroundHeight(const Vector3f& position) const
{
    const Heightmap& heightmap = m_Owner.GetHeightmap();
    return heightmap.GetInterpolatedHeight(position.x, position.z) / heightmap.GetSize().y;
}

void TreeDatabase::AddTree(const TreeInstance& tree)
{
    m_Instances.push_back(tree);
    m_Instances.back().position.y = GroundHeight(m_Instances.back().position);
    UpdateTreeInstances();
}

int TreeDatabase::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    const float radiusSquared = radius * radius;
    std::vector<TreeInstance> kept;
    kept.reserve(m_Instances.size());
    for (const TreeInstance& tree : m_Instances)
    {
        const float dx = tree.position.x - position.x;
        const float dz = tree.position.z - position.y;
        const bool inside = dx * dx + dz * dz <= radiusSquared;
        if (!(inside && (prototypeIndex == -1 || prototypeIndex == tree.index)))
            kept.push_back(tree);
    }
    const int removed = int(m_Instances.size() - kept.size());
    if (removed > 0)
    {
        m_Instances.swap(kept);
        UpdateTreeInstances();
    }
    return removed;
}

void TreeDatabase::RecalculateTreePositions()
{
    for (TreeInstance& tree : m_Instances)
        tree.position.y = GroundHeight(tree.position);
    UpdateTreeInstances();
}

void TreeDatabase::RemoveTreePrototype(int)
{
    ErrorString("only implemented in editor");
}
