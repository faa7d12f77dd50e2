#include "Runtime/Terrain/TreeDatabase.h"

#include <algorithm>
#include <cmath>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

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

namespace
{
const int kTreeMaterialHideFlags = 13;

void DestroyPrototypeMaterial(Nerin::Material*& material)
{
    if (material != nullptr)
        DestroySingleObject(material);
    material = nullptr;
}
} // namespace

void TreeDatabase::Prototype::DestroyMaterials()
{
    for (Nerin::Material*& material : meshMaterials)
        DestroyPrototypeMaterial(material);
    for (Nerin::Material*& material : imposterMaterials)
        DestroyPrototypeMaterial(material);
}

bool TreeDatabase::Prototype::SetMaterial(size_t i, Nerin::Material& material)
{
    if (i >= meshMaterials.size())
        return true;
    static const Tintcraft::FastPropertyName s_Color("_Color");
    static const Tintcraft::FastPropertyName s_Cutoff("_Cutoff");
    materialColors[i] = material.HasProperty(s_Color) ? material.GetColor(s_Color) : ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    halfOverCutoff[i] = 1.0F;
    if (material.HasProperty(s_Cutoff))
        halfOverCutoff[i] = 0.5F / material.GetFloat(s_Cutoff);
    DestroyPrototypeMaterial(meshMaterials[i]);
    meshMaterials[i] = Nerin::Material::CreateMaterial(material, kTreeMaterialHideFlags);
    DestroyPrototypeMaterial(imposterMaterials[i]);
    imposterMaterials[i] = Nerin::Material::CreateMaterial(material, kTreeMaterialHideFlags);
    Shader* shader = imposterMaterials[i] != nullptr ? imposterMaterials[i]->GetShader() : nullptr;
    Shader* billboard = shader != nullptr ? shader->GetDependency(NerinStr("BillboardShader")) : nullptr;
    if (billboard == nullptr)
        return false;
    imposterMaterials[i]->SetShader(billboard);
    return true;
}

void TreeDatabase::Prototype::Set(PPtr<Nerin::GameObject> prefabReference, float bend, TerrainData& terrainData)
{
    prefab = prefabReference.GetInstanceID();
    Nerin::GameObject* go = prefabReference;
    if (prefab == 0 || go == nullptr)
    {
        ErrorStringObject(Format("A tree couldn't be loaded because the prefab is missing.\nPlease select any instance of the %s asset in a scene "
                                 "and make it reference only tree prefabs that exist.",
                                 terrainData.GetName()),
                          &terrainData);
        return;
    }
    MeshFilter* filter = static_cast<MeshFilter*>(go->QueryComponentImplementation(ClassID(MeshFilter)));
    Renderer* renderer = static_cast<Renderer*>(go->QueryComponentImplementation(ClassID(Renderer)));
    Mesh* sharedMesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
    if (sharedMesh == nullptr || renderer == nullptr)
    {
        WarningStringObject(std::string("The tree ") + go->GetName() + " couldn't be instanced because the prefab contains no valid mesh renderer", go);
        return;
    }
    mesh = sharedMesh->GetInstanceID();
    const int count = renderer->GetMaterialCount();
    for (int i = 0; i < count; ++i)
    {
        Nerin::Material* material = renderer->GetMaterial(i);
        if (material == nullptr)
        {
            WarningStringObject(std::string("The tree ") + go->GetName() + " couldn't be instanced because one of the materials is missing", go);
            return;
        }
    }
    halfOverCutoff.assign(size_t(count), 1.0F);
    meshMaterials.assign(size_t(count), nullptr);
    materialColors.assign(size_t(count), ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F));
    imposterMaterials.assign(size_t(count), nullptr);
    for (int i = 0; i < count; ++i)
    {
        Nerin::Material* material = renderer->GetMaterial(i);
        if (!SetMaterial(size_t(i), *material))
            WarningStringObject(std::string("The tree ") + go->GetName() +
                                    " must use the Nature/Soft Occlusion shader. Otherwise billboarding/lighting will not work correctly.",
                                go);
    }
    SetMeshBounds(sharedMesh->GetBounds());
    bendFactor = bend;
}

TreeDatabase::~TreeDatabase()
{
    for (Prototype& record : m_RenderPrototypes)
        record.DestroyMaterials();
}

void TreeDatabase::RefreshPrototypes()
{
    for (Prototype& record : m_RenderPrototypes)
        record.DestroyMaterials();
    m_RenderPrototypes.clear();
    m_RenderPrototypes.resize(m_Prototypes.size());
    for (size_t i = 0; i < m_Prototypes.size(); ++i)
        m_RenderPrototypes[i].Set(m_Prototypes[i].prefab, m_Prototypes[i].bendFactor, m_Owner);
    m_Owner.UpdateUsers(TerrainData::kChangedPrototypes);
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
