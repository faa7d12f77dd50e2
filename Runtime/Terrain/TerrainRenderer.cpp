#include "Runtime/Terrain/TerrainRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Misc/MeshIntermediateRenderer.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
const int kPatchMeshHideFlags = 4;

AABB Translated(AABB box, const Vector3f& offset)
{
    box.m_Center += offset;
    return box;
}

bool IsInfiniteError(float error)
{
    return error >= std::numeric_limits<float>::infinity();
}
}

TerrainRenderer::TerrainRenderer(int, PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex)
    : m_Position(position), m_TerrainData(terrainData), m_LightmapIndex(lightmapIndex)
{
    if (TerrainData* data = GetTerrainData())
        m_Levels = data->GetHeightmap().GetMipLevels();
    m_SplatMaterials = std::make_unique<SplatMaterials>(terrainData);
    RebuildNodes();
}

TerrainRenderer::~TerrainRenderer()
{
    m_SplatMaterials.reset();
    for (QuadTreeNode& node : m_Quadtree)
        DestroyMesh(node);
}

TerrainData* TerrainRenderer::GetTerrainData() const
{
    return m_TerrainData;
}

void TerrainRenderer::SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom)
{
    m_LeftNeighbor = left;
    m_TopNeighbor = top;
    m_RightNeighbor = right;
    m_BottomNeighbor = bottom;
}

int TerrainRenderer::PatchIndex(int x, int y, int level) const
{
    int below = 0;
    for (int k = 0; k < level; ++k)
        below += 1 << (2 * (m_Levels - k));
    return below + y * (1 << (m_Levels - level)) + x;
}

QuadTreeNode* TerrainRenderer::GetNode(int x, int y, int level, TerrainRenderer** owner)
{
    if (level < 0 || level > m_Levels || m_Quadtree.empty())
        return nullptr;
    const int n = 1 << (m_Levels - level);
    if (x >= 0 && x < n && y >= 0 && y < n)
    {
        if (owner != nullptr)
            *owner = this;
        return &m_Quadtree[size_t(PatchIndex(x, y, level))];
    }
    if (x == -1 && m_LeftNeighbor != nullptr)
        return m_LeftNeighbor->GetNode(n - 1, y, level, owner);
    if (x == n && m_RightNeighbor != nullptr)
        return m_RightNeighbor->GetNode(0, y, level, owner);
    if (y == n && m_TopNeighbor != nullptr)
        return m_TopNeighbor->GetNode(x, 0, level, owner);
    if (y == -1 && m_BottomNeighbor != nullptr)
        return m_BottomNeighbor->GetNode(x, n - 1, level, owner);
    return nullptr;
}

QuadTreeNode* TerrainRenderer::Child(const QuadTreeNode& node, int child)
{
    if (node.level == 0)
        return nullptr;
    return &m_Quadtree[size_t(PatchIndex(2 * node.x + (child & 1), 2 * node.y + (child >> 1), node.level - 1))];
}

QuadTreeNode* TerrainRenderer::Parent(const QuadTreeNode& node)
{
    if (node.level >= m_Levels)
        return nullptr;
    return &m_Quadtree[size_t(PatchIndex(node.x / 2, node.y / 2, node.level + 1))];
}

void TerrainRenderer::DestroyMesh(QuadTreeNode& node)
{
    if (node.mesh != nullptr)
        DestroySingleObject(node.mesh);
    node.mesh = nullptr;
}

void TerrainRenderer::RebuildNodes()
{
    TerrainData* data = GetTerrainData();
    if (data == nullptr)
        return;
    const Heightmap& heightmap = data->GetHeightmap();
    const size_t count = size_t(PatchIndex(0, 0, m_Levels) + 1);
    for (size_t i = count; i < m_Quadtree.size(); ++i)
        DestroyMesh(m_Quadtree[i]);
    m_Quadtree.resize(count);
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                QuadTreeNode& node = m_Quadtree[size_t(PatchIndex(x, y, level))];
                node.x = x;
                node.y = y;
                node.level = level;
                node.maxHeightError = heightmap.GetMaximumHeightError(x, y, level);
                node.bounds = Translated(heightmap.GetBounds(x, y, level), m_Position);
            }
    }
}

void TerrainRenderer::ReloadPrecomputedError()
{
    if (TerrainData* data = GetTerrainData())
        for (QuadTreeNode& node : m_Quadtree)
            node.maxHeightError = data->GetHeightmap().GetMaximumHeightError(node.x, node.y, node.level);
}

void TerrainRenderer::ReloadBounds()
{
    if (TerrainData* data = GetTerrainData())
        for (QuadTreeNode& node : m_Quadtree)
            node.bounds = Translated(data->GetHeightmap().GetBounds(node.x, node.y, node.level), m_Position);
}

void TerrainRenderer::DropDrawnMeshesAndStates()
{
    for (QuadTreeNode& node : m_Quadtree)
    {
        if (node.visibility == QuadTreeNode::kDrawn)
            DestroyMesh(node);
        node.visibility = node.lastVisibility = QuadTreeNode::kHidden;
    }
}

void TerrainRenderer::ReloadAll()
{
    DropDrawnMeshesAndStates();
    m_SplatMaterials->Cleanup();
    if (TerrainData* data = GetTerrainData())
        m_Levels = data->GetHeightmap().GetMipLevels();
    m_SplatMaterials = std::make_unique<SplatMaterials>(m_TerrainData);
    m_SplatMaterialCount = 0;
    m_SplatMaterialArray = nullptr;
    m_BaseMaterial = nullptr;
    RebuildNodes();
}

void TerrainRenderer::Cleanup()
{
    DropDrawnMeshesAndStates();
    m_SplatMaterials->Cleanup();
    m_SplatMaterialCount = 0;
    m_SplatMaterialArray = nullptr;
    m_BaseMaterial = nullptr;
}

bool TerrainRenderer::UsesSplatmap(const QuadTreeNode& node) const
{
    return CalculateSqrDistance(m_CameraPosition, node.bounds) < m_BasemapDistanceSqr;
}

// ------------------------------------------------------------------------------------------------
// Step 1: the level of detail.

void TerrainRenderer::RenderStep1(Camera* camera, int maxLodLevel, float pixelError, float basemapDistance)
{
    m_MaxLodLevel = std::clamp(maxLodLevel, 0, m_Levels);
    const float nearClip = camera->GetNear();
    const float fovRadians = camera->GetFov() * 0.5F / 360.0F * 2.0F * float(M_PI);
    const float height = camera->GetCameraRect(true).height;
    m_DistanceFactor = nearClip / std::fabs(std::tan(fovRadians) * nearClip) / ((pixelError + pixelError) / height);
    m_CameraPosition = camera->GetPosition();
    m_BasemapDistanceSqr = basemapDistance * basemapDistance;
    if (!m_Quadtree.empty())
        RecursiveCalculateLod(Root());
}

void TerrainRenderer::MarkChildVisibilityRecurse(QuadTreeNode& node, int visibility)
{
    for (int c = 0; c < 4; ++c)
        if (QuadTreeNode* child = Child(node, c))
            if (child->visibility != visibility)
            {
                child->visibility = visibility;
                MarkChildVisibilityRecurse(*child, visibility);
            }
}

void TerrainRenderer::RecursiveCalculateLod(QuadTreeNode& node)
{
    const float distanceSqr = CalculateSqrDistance(m_CameraPosition, node.bounds);
    const float projected = m_DistanceFactor * node.maxHeightError;
    if (distanceSqr > projected * projected || node.level == m_MaxLodLevel)
    {
        node.visibility = QuadTreeNode::kDrawn;
        node.useSplatmap = distanceSqr < m_BasemapDistanceSqr;
        MarkChildVisibilityRecurse(node, QuadTreeNode::kHidden);
        return;
    }
    node.visibility = QuadTreeNode::kSplit;
    for (int c = 0; c < 4; ++c)
        RecursiveCalculateLod(*Child(node, c));
}

// ------------------------------------------------------------------------------------------------
// Step 2: at most one level between drawn neighbours.

void TerrainRenderer::RenderStep2()
{
    if (!m_Quadtree.empty())
        EnforceLodTransitions(Root());
}

void TerrainRenderer::EnforceLodTransitions(QuadTreeNode& node)
{
    if (node.visibility == QuadTreeNode::kHidden)
        return;
    if (node.visibility == QuadTreeNode::kSplit)
    {
        for (int c = 0; c < 4; ++c)
            EnforceLodTransitions(*Child(node, c));
        return;
    }
    static const int kDx[4] = {-1, 1, 0, 0};
    static const int kDy[4] = {0, 0, 1, -1};
    for (int d = 0; d < 4; ++d)
    {
        TerrainRenderer* owner = nullptr;
        QuadTreeNode* neighbour = GetNode(node.x + kDx[d], node.y + kDy[d], node.level, &owner);
        if (neighbour == nullptr || neighbour->visibility != QuadTreeNode::kHidden || neighbour->level == owner->m_Levels)
            continue;
        QuadTreeNode* parent = owner->Parent(*neighbour);
        if (parent != nullptr && parent->visibility == QuadTreeNode::kHidden)
            owner->ForceSplitParent(*parent);
    }
}

void TerrainRenderer::ForceSplitParent(QuadTreeNode& parent)
{
    QuadTreeNode* grand = Parent(parent);
    if (grand == nullptr)
        return;
    if (grand->visibility == QuadTreeNode::kHidden)
        ForceSplitParent(*grand);
    if (grand->visibility != QuadTreeNode::kDrawn)
        return;
    for (int c = 0; c < 4; ++c)
    {
        QuadTreeNode& child = *Child(*grand, c);
        child.visibility = QuadTreeNode::kDrawn;
        child.useSplatmap = UsesSplatmap(child);
        MarkChildVisibilityRecurse(child, QuadTreeNode::kHidden);
    }
    for (int c = 0; c < 4; ++c)
        EnforceLodTransitions(*Child(*grand, c));
    grand->visibility = QuadTreeNode::kSplit;
}

// ------------------------------------------------------------------------------------------------
// Step 3: meshes and drawing.

void TerrainRenderer::RenderStep3(Camera* camera, int layer, bool castShadows, Nerin::Material* templateMaterial)
{
    m_Layer = layer;
    m_Camera = camera;
    m_CastShadows = castShadows;
    m_SplatMaterialArray = m_SplatMaterials->GetMaterials(templateMaterial, m_SplatMaterialCount);
    m_BaseMaterial = m_SplatMaterials->GetSplatBaseMaterial(templateMaterial);
    TerrainData* data = GetTerrainData();
    if (data != nullptr && !m_Quadtree.empty())
        RecursiveRenderMeshes(Root(), data->GetHeightmap());
}

void TerrainRenderer::RecursiveRenderMeshes(QuadTreeNode& node, const Heightmap& heightmap)
{
    if (node.visibility == QuadTreeNode::kDrawn)
    {
        static const int kDx[4] = {-1, 1, 0, 0};
        static const int kDy[4] = {0, 0, 1, -1};
        int mask = 0;
        for (int d = 0; d < 4; ++d)
        {
            const QuadTreeNode* neighbour = GetNode(node.x + kDx[d], node.y + kDy[d], node.level);
            if (neighbour == nullptr || neighbour->visibility != QuadTreeNode::kHidden)
                mask |= 1 << d;
        }
        if (node.lastVisibility == QuadTreeNode::kDrawn && node.mesh != nullptr)
        {
            if (IsInfiniteError(node.maxHeightError))
                heightmap.UpdatePatchMesh(*node.mesh, node.x, node.y, node.level, mask, this);
            if (mask != node.edgeMask)
            {
                Heightmap::UpdatePatchIndices(*node.mesh, node.x, node.y, node.level, mask);
                node.edgeMask = mask;
            }
        }
        else
        {
            BuildRenderer(node, mask, heightmap);
            node.edgeMask = mask;
        }
        RenderNode(node);
        if (node.lastVisibility == QuadTreeNode::kSplit)
            for (int c = 0; c < 4; ++c)
                RecursiveRemoveMeshes(*Child(node, c));
    }
    else if (node.visibility == QuadTreeNode::kSplit)
    {
        if (node.lastVisibility == QuadTreeNode::kDrawn)
            DestroyMesh(node);
        for (int c = 0; c < 4; ++c)
            RecursiveRenderMeshes(*Child(node, c), heightmap);
    }
    else
    {
        if (node.lastVisibility == QuadTreeNode::kDrawn)
            DestroyMesh(node);
        else if (node.lastVisibility == QuadTreeNode::kSplit)
            for (int c = 0; c < 4; ++c)
                RecursiveRemoveMeshes(*Child(node, c));
    }
    node.lastVisibility = node.visibility;
}

void TerrainRenderer::RecursiveRemoveMeshes(QuadTreeNode& node)
{
    if (node.lastVisibility == QuadTreeNode::kDrawn)
        DestroyMesh(node);
    else if (node.lastVisibility == QuadTreeNode::kSplit)
        for (int c = 0; c < 4; ++c)
            RecursiveRemoveMeshes(*Child(node, c));
    node.lastVisibility = QuadTreeNode::kHidden;
}

void TerrainRenderer::BuildRenderer(QuadTreeNode& node, int edgeMask, const Heightmap& heightmap)
{
    DestroyMesh(node);
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mesh->SetHideFlags(kPatchMeshHideFlags);
    mesh->SetBounds(heightmap.GetBounds(node.x, node.y, node.level));
    heightmap.UpdatePatchMesh(*mesh, node.x, node.y, node.level, edgeMask, this);
    Heightmap::UpdatePatchIndices(*mesh, node.x, node.y, node.level, edgeMask);
    node.mesh = mesh;
}

void TerrainRenderer::RenderNode(QuadTreeNode& node)
{
    if (node.mesh == nullptr)
        return;
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    auto queue = [&](Nerin::Material* material) {
        auto* renderer = new MeshIntermediateRenderer(matrix, node.mesh, node.mesh->GetBounds(), PPtr<Nerin::Material>(material), m_Layer,
                                                      m_CastShadows, true, 0);
        renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex);
        AddIntermediateRenderer(renderer, m_Camera);
    };
    if (node.useSplatmap)
    {
        for (int i = 0; i < m_SplatMaterialCount; ++i)
            queue(m_SplatMaterialArray[i]);
    }
    else
        queue(m_BaseMaterial);
}
