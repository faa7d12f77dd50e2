#include "Runtime/Terrain/TreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Filters/Misc/MeshIntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Wind/WindZone.h"

namespace
{
const int kMaxPerLeaf = 500;
const int kBillboardMeshHideFlags = 4;
const int kBillboardMaterialHideFlags = 13;
const float kDegToRad = 3.1415927F / 180.0F;
const uint32_t kBillboardChannels =
    (1U << kShaderChannelVertex) | (1U << kShaderChannelColor) | (1U << kShaderChannelTexCoord0) | (1U << kShaderChannelTexCoord1);

const Vector3f kSortDirections[9] = {Vector3f(-1.0F, 0.0F, 1.0F),  Vector3f(0.0F, 0.0F, 1.0F),  Vector3f(1.0F, 0.0F, 1.0F),
                                     Vector3f(-1.0F, 0.0F, 0.0F),  Vector3f(0.0F, 0.0F, 0.0F),  Vector3f(1.0F, 0.0F, 0.0F),
                                     Vector3f(-1.0F, 0.0F, -1.0F), Vector3f(0.0F, 0.0F, -1.0F), Vector3f(1.0F, 0.0F, -1.0F)};

struct TreePropertyNames
{
    Tintcraft::FastPropertyName lightDirections[4] = {
        Tintcraft::FastPropertyName("_TerrainTreeLightDirections0"), Tintcraft::FastPropertyName("_TerrainTreeLightDirections1"),
        Tintcraft::FastPropertyName("_TerrainTreeLightDirections2"), Tintcraft::FastPropertyName("_TerrainTreeLightDirections3")};
    Tintcraft::FastPropertyName lightColors[4] = {
        Tintcraft::FastPropertyName("_TerrainTreeLightColors0"), Tintcraft::FastPropertyName("_TerrainTreeLightColors1"),
        Tintcraft::FastPropertyName("_TerrainTreeLightColors2"), Tintcraft::FastPropertyName("_TerrainTreeLightColors3")};
    Tintcraft::FastPropertyName mainTex = Tintcraft::FastPropertyName("_MainTex");
    Tintcraft::FastPropertyName bendTree = Tintcraft::FastPropertyName("_TerrainEngineBendTree");
    Tintcraft::FastPropertyName color = Tintcraft::FastPropertyName("_Color");
    Tintcraft::FastPropertyName cutoff = Tintcraft::FastPropertyName("_Cutoff");
    Tintcraft::FastPropertyName scale = Tintcraft::FastPropertyName("_Scale");
    Tintcraft::FastPropertyName squashPlaneNormal = Tintcraft::FastPropertyName("_SquashPlaneNormal");
    Tintcraft::FastPropertyName squashAmount = Tintcraft::FastPropertyName("_SquashAmount");
    Tintcraft::FastPropertyName wind = Tintcraft::FastPropertyName("_Wind");
    Tintcraft::FastPropertyName cameraRight = Tintcraft::FastPropertyName("_TreeBillboardCameraRight");
    Tintcraft::FastPropertyName cameraUp = Tintcraft::FastPropertyName("_TreeBillboardCameraUp");
    Tintcraft::FastPropertyName cameraFront = Tintcraft::FastPropertyName("_TreeBillboardCameraFront");
    Tintcraft::FastPropertyName cameraPos = Tintcraft::FastPropertyName("_TreeBillboardCameraPos");
    Tintcraft::FastPropertyName distances = Tintcraft::FastPropertyName("_TreeBillboardDistances");
};

const TreePropertyNames& Names()
{
    static const TreePropertyNames s_Names;
    return s_Names;
}

// A one-frame renderer of one submesh of a tree or billboard mesh, with its own copy of the property
// block.
MeshIntermediateRenderer* NewTreeRenderer(const Matrix4x4f& matrix, Mesh& mesh, const AABB& bounds, Nerin::Material* material, int layer,
                                          bool shadows, int submesh, const MaterialPropertyBlock& block)
{
    auto* renderer = new MeshIntermediateRenderer(matrix, &mesh, bounds, PPtr<Nerin::Material>(material), layer, shadows, shadows, submesh);
    renderer->SetProperties(block);
    return renderer;
}

float HorizontalSqrDistance(const Vector3f& p, const AABB& box)
{
    const Vector3f& c = box.GetCenter();
    const Vector3f& e = box.GetExtent();
    float sum = 0.0F;
    const float dx = std::max(std::fabs(p.x - c.x) - e.x, 0.0F);
    const float dz = std::max(std::fabs(p.z - c.z) - e.z, 0.0F);
    sum += dx * dx + dz * dz;
    return sum;
}

float PlaneSide(const Plane& plane, const Vector3f& p) { return Dot(plane.normal, p) + plane.distance; }

bool FartherFirst(const TreeInstance& a, const TreeInstance& b) { return a.temporaryDistance > b.temporaryDistance; }

float LevelTime()
{
    TimeManager* time = GetTimeManagerPtr();
    return time != nullptr ? float(time->GetTimeSinceLevelLoad()) : 0.0F;
}

Shader* FindTreeShader(const char* name)
{
    ScriptMapper* mapper = GetScriptMapperPtr();
    return mapper != nullptr ? mapper->FindShader(NerinStr(name)) : nullptr;
}

void WriteQuadIndices(std::vector<uint16_t>& indices, size_t quad, size_t slot)
{
    const uint16_t v = uint16_t(4 * quad);
    uint16_t* out = indices.data() + 6 * slot;
    out[0] = v;
    out[1] = uint16_t(v + 1);
    out[2] = uint16_t(v + 2);
    out[3] = uint16_t(v + 2);
    out[4] = uint16_t(v + 1);
    out[5] = uint16_t(v + 3);
}

void SetQuadIndices(Mesh& mesh, const std::vector<uint16_t>& indices)
{
    if (indices.empty())
        return;
    mesh.SetIndicesComplex(indices.data(), int(indices.size()), 0, kPrimitiveTriangles,
                           Mesh::k16BitIndices | Mesh::kDontSupportSubMeshVertexRanges);
}
} // namespace

// ------------------------------------------------------------------------------------------------
// Construction and the partition.

TreeRenderer::TreeRenderer(TreeDatabase* database, const Vector3f& position, int lightmapIndex) : m_LightmapIndex(lightmapIndex)
{
    if (database == nullptr)
        return;
    bool anyMaterial = false;
    for (const TreeDatabase::Prototype& record : database->GetPrototypes())
        anyMaterial = anyMaterial || !record.meshMaterials.empty();
    if (!anyMaterial)
        return;
    m_Database = database;
    m_TerrainSize = database->GetOwner().GetHeightmap().GetSize();
    m_TerrainPosition = position;
    m_Imposters = std::make_unique<ImposterRenderTexture>(*database);

    Shader* shader = FindTreeShader("Hidden/TerrainEngine/BillboardTree");
    if (shader == nullptr)
    {
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
        shader = FindTreeShader("Diffuse");
    }
    m_BillboardMaterial = Nerin::Material::CreateMaterial(shader, kBillboardMaterialHideFlags);
    SetBillboardTexture();
    if (!database->IsEmpty())
    {
        m_Root = std::make_unique<TreeBinaryTree>();
        m_Root->instances = database->GetInstances();
        TreeBinaryTreeBuilder::Split(*m_Root, database->GetPrototypes(), m_TerrainPosition, m_TerrainSize, kMaxPerLeaf);
    }
}

TreeRenderer::~TreeRenderer()
{
    for (TreeBinaryTree* leaf : m_VisibleLeaves)
        if (leaf->meshState != 0)
        {
            leaf->DestroyBillboardMesh();
            leaf->meshState = 0;
        }
    if (m_FadeBillboardMesh != nullptr)
        DestroySingleObject(m_FadeBillboardMesh);
    if (m_BillboardMaterial != nullptr)
        DestroySingleObject(m_BillboardMaterial);
    m_Imposters.reset();
    m_Root.reset();
}

void TreeRenderer::SetBillboardTexture()
{
    if (m_BillboardMaterial != nullptr && m_Imposters != nullptr && m_BillboardMaterial->HasProperty(Names().mainTex))
        m_BillboardMaterial->SetTexture(Names().mainTex, m_Imposters->GetTexture());
}

void TreeRenderer::DropVisibleLeaves()
{
    m_VisibleLeaves.clear();
}

void TreeRenderer::ReloadTrees(int maxPerLeaf)
{
    if (m_Database == nullptr)
        return;
    DropVisibleLeaves();
    if (m_Database->IsEmpty())
    {
        m_Root.reset();
        return;
    }
    auto root = std::make_unique<TreeBinaryTree>();
    root->instances = m_Database->GetInstances();
    TreeBinaryTreeBuilder::Split(*root, m_Database->GetPrototypes(), m_TerrainPosition, m_TerrainSize, maxPerLeaf);
    m_Root = std::move(root);
}

void TreeRenderer::RemoveTrees(const Vector3f&, float, int)
{
    ReloadTrees(kMaxPerLeaf);
}

void TreeRenderer::InjectTree(const TreeInstance& instance)
{
    if (m_Database == nullptr)
        return;
    if (m_Root != nullptr &&
        TreeBinaryTreeBuilder::Add(*m_Root, instance, m_Database->GetPrototypes(), m_TerrainPosition, m_TerrainSize, kMaxPerLeaf))
        return;
    ReloadTrees(kMaxPerLeaf);
}

void TreeRenderer::InvalidateImposters()
{
    if (m_Database != nullptr && m_Imposters != nullptr)
        m_Imposters->InvalidateImposters();
}

// ------------------------------------------------------------------------------------------------
// Helpers.

const TreeDatabase::Prototype* TreeRenderer::RecordOf(const TreeInstance& tree) const
{
    const std::vector<TreeDatabase::Prototype>& records = m_Database->GetPrototypes();
    return tree.index >= 0 && size_t(tree.index) < records.size() ? &records[size_t(tree.index)] : nullptr;
}

Vector3f TreeRenderer::WorldPosition(const TreeInstance& tree) const
{
    return Vector3f(tree.position.x * m_TerrainSize.x, tree.position.y * m_TerrainSize.y, tree.position.z * m_TerrainSize.z) +
           m_TerrainPosition;
}

void TreeRenderer::AddTreeBox(const TreeInstance& tree, AABB& out) const
{
    const Vector3f p = WorldPosition(tree);
    out = AABB(p, Vector3f(0.0F, 0.0F, 0.0F));
    TreeBinaryTreeBuilder::EncapsulateBounds(out, tree, m_Database->GetPrototypes(), m_TerrainPosition, m_TerrainSize);
}

void TreeRenderer::CalculateDistances(bool imposters, float meshDistance, float drawDistance, float fadeLength, float& m, float& d, float& f)
{
    if (imposters)
    {
        m = std::min(meshDistance, drawDistance);
        d = drawDistance;
        f = fadeLength < 0.0F ? 0.0F : std::min(d - m, fadeLength);
    }
    else
    {
        m = meshDistance;
        d = meshDistance;
        f = 0.0F;
    }
}

float TreeRenderer::CalculateFade(float m, float f, float s)
{
    if (std::fabs(f) < 1e-6F)
        return 1.0F;
    const float u = std::min(std::max((m + f - std::sqrt(s)) / f, 0.0F), 1.0F);
    return 3.0F * u * u - 2.0F * u * u * u;
}

Matrix4x4f TreeRenderer::CalculateTreeBend(const Vector4f& wind, const Vector3f& c, float bend, float t)
{
    Quaternionf q1 = Quaternionf::identity;
    const float magnitude = std::sqrt(wind.x * wind.x + wind.z * wind.z);
    if (magnitude > 1e-5F)
    {
        const Vector3f axis(wind.z / magnitude, 0.0F, -wind.x / magnitude);
        const float half = 7.0F * bend * kDegToRad * magnitude * 0.5F;
        const float s = std::sin(half);
        q1 = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    }
    const float nz = PerlinNoise::Noise(-4.3F * t + 0.22F * c.z, 9.005F * c.z);
    const float nx = PerlinNoise::Noise(-4.7F * t + 0.22F * c.x, 9.005F * c.x);
    const float k = bend * kDegToRad * wind.w;
    const Vector3f flutter((nx + 0.69F) / 1.483F * 0.7F * k, 0.0F, (nz + 0.69F) / 1.483F * 0.5F * k);
    const Quaternionf q2 = EulerToQuaternion(flutter);
    Matrix4x4f matrix;
    matrix.SetTRS(Vector3f(0.0F, 0.0F, 0.0F), q1 * q2, Vector3f(1.0F, 1.0F, 1.0F));
    return matrix;
}

int TreeRenderer::CalculateZone(const Vector3f& camera, const AABB& bounds)
{
    const Vector3f& c = bounds.GetCenter();
    const Vector3f& e = bounds.GetExtent();
    const int zx = camera.x > c.x + e.x ? 2 : (camera.x > c.x - e.x ? 1 : 0);
    const int zz = camera.z > c.z + e.z ? 0 : (camera.z > c.z - e.z ? 3 : 6);
    return zx + zz;
}

ColorRGBA32 TreeRenderer::BillboardTint(const ColorRGBA32& color, const ColorRGBA32& lightmapColor)
{
    auto channel = [](uint8_t c, uint8_t l) {
        const float q = float(c) / 255.0F * float(l) / 255.0F;
        if (q > 1.0F)
            return uint8_t(255);
        return uint8_t(std::max(q, 0.0F) * 255.0F + 0.5F);
    };
    return ColorRGBA32(channel(color.r, lightmapColor.r), channel(color.g, lightmapColor.g), channel(color.b, lightmapColor.b),
                       channel(color.a, lightmapColor.a));
}

// ------------------------------------------------------------------------------------------------
// Billboard batches.

void TreeRenderer::GenerateBillboardMesh(Mesh& mesh, const std::vector<TreeInstance>& instances, bool withIndices) const
{
    const size_t n = instances.size();
    mesh.ResizeVertices(uint32_t(4 * n), kBillboardChannels);
    std::vector<Vector3f> positions(4 * n);
    std::vector<ColorRGBA32> colors(4 * n);
    std::vector<Vector2f> uv0(4 * n);
    std::vector<Vector2f> uv1(4 * n);
    const std::vector<Rectf>* areas = m_Imposters != nullptr ? &m_Imposters->GetAreas() : nullptr;
    AABB bounds;
    for (size_t i = 0; i < n; ++i)
    {
        const TreeInstance& tree = instances[i];
        const Vector3f p = WorldPosition(tree);
        const TreeDatabase::Prototype* record = m_Database != nullptr ? RecordOf(tree) : nullptr;
        const float ws = tree.widthScale;
        const float hs = tree.heightScale;
        // A tree without a render record gets a quad of no size: it is not drawn.
        const float h = record != nullptr ? record->meshHeight : 0.0F;
        const float g = record != nullptr ? record->meshTop : 0.0F;
        const float w = record != nullptr ? record->billboardWidth : 0.0F;
        Rectf area;
        if (record != nullptr && areas != nullptr && size_t(tree.index) < areas->size())
            area = (*areas)[size_t(tree.index)];
        const float big = std::max(w, h);
        const float pad = (big - h) / 2.0F;
        const float halfHeight = big * ws * 0.5F;
        const float bottom = -(h - g + pad) * hs;
        const float top = (g + pad) * hs;
        const float halfWidth = w * ws / 2.0F;
        const ColorRGBA32 tint = BillboardTint(tree.color, tree.lightmapColor);
        for (size_t k = 0; k < 4; ++k)
        {
            positions[4 * i + k] = p;
            colors[4 * i + k] = tint;
        }
        uv0[4 * i + 0] = Vector2f(area.x, -halfHeight);
        uv0[4 * i + 1] = Vector2f(area.x + area.width, -halfHeight);
        uv0[4 * i + 2] = Vector2f(area.x, halfHeight);
        uv0[4 * i + 3] = Vector2f(area.x + area.width, halfHeight);
        uv1[4 * i + 0] = Vector2f(-halfWidth, bottom);
        uv1[4 * i + 1] = Vector2f(halfWidth, bottom);
        uv1[4 * i + 2] = Vector2f(-halfWidth, top);
        uv1[4 * i + 3] = Vector2f(halfWidth, top);
        const Vector3f centre(p.x, p.y + (g - h / 2.0F) * hs, p.z);
        const Vector3f extent(w * ws / 2.0F, h * hs / 2.0F, w * ws / 2.0F);
        if (i == 0)
            bounds = AABB(centre, extent);
        else
        {
            bounds.Encapsulate(centre + extent);
            bounds.Encapsulate(centre - extent);
        }
    }
    if (n > 0)
    {
        mesh.SetVertices(positions.data(), int(4 * n));
        mesh.SetColors(colors.data(), int(4 * n));
        mesh.SetUv(0, uv0.data(), int(4 * n));
        mesh.SetUv(1, uv1.data(), int(4 * n));
    }
    mesh.SetBounds(bounds);
    mesh.SetChannelsDirty(mesh.GetAvailableChannels(), false);
    if (withIndices)
    {
        std::vector<uint16_t> indices(6 * n);
        for (size_t i = 0; i < n; ++i)
            WriteQuadIndices(indices, i, i);
        SetQuadIndices(mesh, indices);
    }
}

void TreeRenderer::RenderBatch(TreeBinaryTree& leaf)
{
    if (leaf.meshState == 0)
    {
        leaf.DestroyBillboardMesh();
        Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        mesh->SetHideFlags(kBillboardMeshHideFlags);
        mesh->SetName("tree billboard");
        GenerateBillboardMesh(*mesh, leaf.instances, false);
        leaf.billboardMesh = mesh;
        leaf.sortedZone = -1;
    }
    leaf.meshState = 1;
    m_VisibleLeaves.push_back(&leaf);
    if (leaf.zone != leaf.sortedZone)
    {
        leaf.sortedZone = leaf.zone;
        SortBatchIndices(leaf);
    }
}

void TreeRenderer::SortBatchIndices(TreeBinaryTree& leaf)
{
    const size_t n = leaf.instances.size();
    std::vector<std::pair<float, size_t>> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = std::make_pair(0.0F, i);
    if (leaf.zone != 4)
    {
        const Vector3f& direction = kSortDirections[leaf.zone];
        for (size_t i = 0; i < n; ++i)
            order[i].first = Dot(leaf.instances[i].position, direction);
        std::sort(order.begin(), order.end(), [](const std::pair<float, size_t>& a, const std::pair<float, size_t>& b) { return a.first < b.first; });
    }
    std::vector<uint16_t> indices(6 * n);
    for (size_t slot = 0; slot < n; ++slot)
        WriteQuadIndices(indices, order[slot].second, slot);
    if (leaf.billboardMesh != nullptr)
        SetQuadIndices(*leaf.billboardMesh, indices);
}

void TreeRenderer::UpdateShaderProps(const Camera& camera)
{
    if (m_Imposters == nullptr || !m_Imposters->IsSupported())
        return;
    const TreePropertyNames& names = Names();
    m_PropertyBlock.Clear();
    const Matrix4x4f& cameraToWorld = m_Imposters->GetCameraToWorld();
    float p1 = 0.0F;
    float p2 = 0.0F;
    m_Imposters->GetBillboardParams(p1, p2);
    const Vector3f c = camera.QueryComponent<Transform>()->GetPosition();
    const Vector3f right = cameraToWorld.GetAxisX();
    const Vector3f up = cameraToWorld.GetAxisY();
    const Vector3f front = cameraToWorld.GetAxisZ();
    m_PropertyBlock.AddPropertyVector(names.cameraRight.index, Vector4f(right.x, right.y, right.z, 0.0F));
    m_PropertyBlock.AddPropertyVector(names.cameraUp.index, Vector4f(up.x, up.y, up.z, p2));
    m_PropertyBlock.AddPropertyVector(names.cameraFront.index, Vector4f(front.x, front.y, front.z, 0.0F));
    m_PropertyBlock.AddPropertyVector(names.cameraPos.index, Vector4f(c.x, c.y, c.z, p1));
    m_PropertyBlock.AddPropertyVector(names.distances.index, Vector4f(m_SqrDrawDistance, 0.0F, 0.0F, 0.0F));
}

// ------------------------------------------------------------------------------------------------
// Render.

void TreeRenderer::RenderRecurse(TreeBinaryTree* node, const Plane* planes, const Vector3f& camera)
{
    if (node == nullptr)
        return;
    const float d2 = HorizontalSqrDistance(camera, node->bounds);
    if (d2 > m_SqrDrawDistance || !IntersectAABBFrustumFull(node->bounds, planes))
        return;
    if (!node->IsLeaf())
    {
        const bool positive = PlaneSide(node->splitPlane, camera) > 0.0F;
        RenderRecurse(node->children[positive ? 1 : 0].get(), planes, camera);
        RenderRecurse(node->children[positive ? 0 : 1].get(), planes, camera);
        return;
    }
    if (d2 > m_SqrFadeEndDistance)
    {
        node->zone = CalculateZone(camera, node->bounds);
        RenderBatch(*node);
        return;
    }
    for (TreeInstance& tree : node->instances)
    {
        if (RecordOf(tree) == nullptr)
            continue;
        AABB box;
        AddTreeBox(tree, box);
        if (!IntersectAABBFrustumFull(box, planes))
            continue;
        const Vector3f p = WorldPosition(tree);
        const float s = (p.x - camera.x) * (p.x - camera.x) + (p.z - camera.z) * (p.z - camera.z);
        tree.temporaryDistance = s;
        if (s < m_SqrFadeEndDistance)
            m_MeshTrees.push_back(tree);
        else if (s < m_SqrDrawDistance)
            m_BillboardTrees.push_back(tree);
    }
}

void TreeRenderer::Render(Camera& camera, const std::vector<Light*>& lights, float meshDistance, float drawDistance, float fadeLength,
                          int maxMeshTrees, int layer)
{
    if (m_Root == nullptr || m_Database == nullptr)
        return;
    const bool supported = ImposterRenderTexture::IsSupportedByDevice();
    if (m_Imposters == nullptr || supported != m_Imposters->IsSupported())
    {
        m_Imposters = std::make_unique<ImposterRenderTexture>(*m_Database);
        SetBillboardTexture();
    }
    float m = 0.0F;
    float d = 0.0F;
    float f = 0.0F;
    CalculateDistances(supported, meshDistance, drawDistance, fadeLength, m, d, f);
    m_SqrDrawDistance = d * d;
    m_SqrMeshDistance = m * m;
    m_FadeLength = f;
    m_SqrFadeEndDistance = (m + f) * (m + f);

    const Transform* cameraTransform = camera.QueryComponent<Transform>();
    if (cameraTransform == nullptr)
        return;
    const Vector3f c = cameraTransform->GetPosition();
    m_CameraPosition = c;
    const Vector3f forward = cameraTransform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F));
    Plane planes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), planes);

    // Last frame's leaves move to their own list (kept between frames, so no frame allocates it).
    std::vector<TreeBinaryTree*>& lastLeaves = m_LastVisibleLeaves;
    lastLeaves.swap(m_VisibleLeaves);
    for (TreeBinaryTree* leaf : lastLeaves)
        if (leaf->meshState == 1)
            leaf->meshState = -1;
    m_VisibleLeaves.clear();
    m_MeshTrees.clear();
    m_BillboardTrees.clear();

    RenderRecurse(m_Root.get(), planes, c);

    for (TreeBinaryTree* leaf : lastLeaves)
        if (leaf->meshState == -1)
        {
            leaf->DestroyBillboardMesh();
            leaf->meshState = 0;
        }
    lastLeaves.clear();

    std::sort(m_MeshTrees.begin(), m_MeshTrees.end(), FartherFirst);
    if (maxMeshTrees >= 0 && m_MeshTrees.size() > size_t(maxMeshTrees))
    {
        const size_t surplus = m_MeshTrees.size() - size_t(maxMeshTrees);
        m_BillboardTrees.insert(m_BillboardTrees.end(), m_MeshTrees.begin(), m_MeshTrees.begin() + std::ptrdiff_t(surplus));
        m_MeshTrees.erase(m_MeshTrees.begin(), m_MeshTrees.begin() + std::ptrdiff_t(surplus));
    }
    std::sort(m_BillboardTrees.begin(), m_BillboardTrees.end(), FartherFirst);

    // Lights: the first four that exist.
    const TreePropertyNames& names = Names();
    int slot = 0;
    if (Tintcraft::g_GlobalProperties != nullptr)
    {
        for (Light* light : lights)
        {
            if (slot == 4)
                break;
            if (light == nullptr)
                continue;
            const Transform* lightTransform = light->QueryComponent<Transform>();
            if (lightTransform == nullptr)
                continue;
            const Vector3f direction = -lightTransform->TransformDirection(Vector3f(0.0F, 0.0F, 1.0F));
            const ColorRGBAf color = light->GetColor() * light->GetIntensity();
            Tintcraft::g_GlobalProperties->SetVector(names.lightDirections[slot], direction.x, direction.y, direction.z, 0.0F);
            Tintcraft::g_GlobalProperties->SetVector(names.lightColors[slot], color.r, color.g, color.b, color.a);
            ++slot;
        }
        for (; slot < 4; ++slot)
            Tintcraft::g_GlobalProperties->SetVector(names.lightColors[slot], 0.0F, 0.0F, 0.0F, 0.0F);
    }
    if (RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetupAmbient();
    if (supported)
        m_Imposters->UpdateImposters(camera);
    UpdateShaderProps(camera);

    Matrix4x4f identity;
    for (TreeBinaryTree* leaf : m_VisibleLeaves)
    {
        if (leaf->billboardMesh == nullptr)
            continue;
        auto* renderer = NewTreeRenderer(identity, *leaf->billboardMesh, leaf->billboardMesh->GetBounds(), m_BillboardMaterial, layer, true, 0,
                                         m_PropertyBlock);
        AddIntermediateRenderer(renderer, &camera);
    }
    if (supported && !m_BillboardTrees.empty())
    {
        if (m_FadeBillboardMesh == nullptr)
        {
            m_FadeBillboardMesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
            m_FadeBillboardMesh->SetHideFlags(kBillboardMeshHideFlags);
            m_FadeBillboardMesh->MarkDynamic();
        }
        GenerateBillboardMesh(*m_FadeBillboardMesh, m_BillboardTrees, true);
        auto* renderer = NewTreeRenderer(identity, *m_FadeBillboardMesh, m_FadeBillboardMesh->GetBounds(), m_BillboardMaterial, layer, true, 0,
                                         m_PropertyBlock);
        AddIntermediateRenderer(renderer, &camera);
    }

    const float t = LevelTime();
    float b = 1.0F;
    if (supported)
    {
        float p1 = 0.0F;
        m_Imposters->GetBillboardParams(p1, b);
    }
    for (const TreeInstance& tree : m_MeshTrees)
    {
        const TreeDatabase::Prototype* record = RecordOf(tree);
        if (record == nullptr || record->mesh == 0)
            continue;
        Mesh* mesh = PPtr<Mesh>(record->mesh);
        if (mesh == nullptr)
            continue;
        const float ws = tree.widthScale;
        const float hs = tree.heightScale;
        const Vector3f p = WorldPosition(tree);
        const float fade = CalculateFade(m, f, tree.temporaryDistance);
        const Vector3f& e = record->meshBounds.GetExtent();
        const AABB bendBox(p, Vector3f(e.x * ws, e.y * hs, e.z * ws));
        const Vector4f wind = WindManager::GetInstance().ComputeWindForce(bendBox);
        const Matrix4x4f bendMatrix = CalculateTreeBend(wind, p, record->bendFactor * fade, t);
        Matrix4x4f matrix;
        matrix.SetTRS(p, Quaternionf::identity, Vector3f(1.0F, 1.0F, 1.0F));
        const size_t k = std::min(record->meshMaterials.size(), size_t(std::max(mesh->GetSubMeshCount(), 0)));
        const bool fullyVisible = fade >= 1.0F;
        auto tint = [](uint8_t lightmap, uint8_t color) { return float(((int(lightmap) + 1) * int(color)) >> 8) / 255.0F; };
        const ColorRGBAf tintColor(tint(tree.lightmapColor.r, tree.color.r), tint(tree.lightmapColor.g, tree.color.g),
                                   tint(tree.lightmapColor.b, tree.color.b), tint(tree.lightmapColor.a, tree.color.a));
        const float squash = (1.0F - fade) * 0.04F + fade;
        const float half = record->billboardWidth * ws * 0.5F;
        for (size_t i = 0; i < k; ++i)
        {
            const ColorRGBAf& base = record->materialColors[i];
            m_PropertyBlock.Clear();
            m_PropertyBlock.AddPropertyMatrix(names.bendTree.index, bendMatrix);
            m_PropertyBlock.AddPropertyVector(names.color.index, Vector4f(base.r * tintColor.r, base.g * tintColor.g, base.b * tintColor.b,
                                                                         base.a * tintColor.a));
            m_PropertyBlock.AddPropertyFloat(names.cutoff.index, 0.5F / record->halfOverCutoff[i]);
            m_PropertyBlock.AddPropertyVector(names.scale.index, Vector4f(ws, hs, ws, 1.0F));
            m_PropertyBlock.AddPropertyVector(names.squashPlaneNormal.index, Vector4f(forward.x, forward.y, forward.z, b * half));
            m_PropertyBlock.AddPropertyFloat(names.squashAmount.index, squash);
            m_PropertyBlock.AddPropertyVector(names.wind.index, wind);
            RenderTreeMesh(*mesh, matrix, record->meshMaterials[i], layer, camera, int(i), ws, hs, fullyVisible);
        }
    }
}

void TreeRenderer::RenderTreeMesh(Mesh& mesh, const Matrix4x4f& matrix, Nerin::Material* material, int layer, Camera& camera, int submesh,
                                  float ws, float hs, bool shadows)
{
    const AABB& local = mesh.GetBounds();
    const Vector3f& c = local.GetCenter();
    const Vector3f& e = local.GetExtent();
    const AABB bounds(Vector3f(c.x, c.y + (hs - 1.0F) * e.y, c.z), Vector3f(ws * e.x, hs * e.y, ws * e.z));
    auto* renderer = NewTreeRenderer(matrix, mesh, bounds, material, layer, shadows, submesh, m_PropertyBlock);
    renderer->SetLightmapIndexIntNoDirty(m_LightmapIndex == -1 ? -1 : 254);
    AddIntermediateRenderer(renderer, &camera);
}

// ------------------------------------------------------------------------------------------------
// Shadow casters outside the view.

void TreeRenderer::ShadowCasterRecurse(TreeBinaryTree* node, const Plane* casterPlanes, int casterPlaneCount, const Plane* viewPlanes,
                                       const Vector3f& camera, float sqrDistance)
{
    if (node == nullptr)
        return;
    if (HorizontalSqrDistance(camera, node->bounds) > sqrDistance || CalculateSqrDistance(camera, node->bounds) > m_SqrDrawDistance)
        return;
    if (!node->IsLeaf())
    {
        const bool positive = PlaneSide(node->splitPlane, camera) > 0.0F;
        ShadowCasterRecurse(node->children[positive ? 1 : 0].get(), casterPlanes, casterPlaneCount, viewPlanes, camera, sqrDistance);
        ShadowCasterRecurse(node->children[positive ? 0 : 1].get(), casterPlanes, casterPlaneCount, viewPlanes, camera, sqrDistance);
        return;
    }
    for (TreeInstance& tree : node->instances)
    {
        if (RecordOf(tree) == nullptr)
            continue;
        const Vector3f p = WorldPosition(tree);
        const float s = (p.x - camera.x) * (p.x - camera.x) + (p.z - camera.z) * (p.z - camera.z);
        tree.temporaryDistance = s;
        if (!(s < m_SqrDrawDistance))
            continue;
        AABB box;
        AddTreeBox(tree, box);
        if (IntersectAABBPlaneBounds(box, casterPlanes, casterPlaneCount) && !IntersectAABBFrustumFull(box, viewPlanes))
            m_MeshTrees.push_back(tree);
    }
}

void TreeRenderer::RenderShadowCasters(Light& light, Camera& camera, float distance, int maxMeshTrees, int layer)
{
    if (m_Root == nullptr || m_Database == nullptr)
        return;
    m_SqrMeshDistance = distance * distance;
    const Transform* cameraTransform = camera.QueryComponent<Transform>();
    const Transform* lightTransform = light.QueryComponent<Transform>();
    if (cameraTransform == nullptr || lightTransform == nullptr)
        return;
    const Vector3f c = cameraTransform->GetPosition();
    ShadowCullData cull;
    SetupShadowCullData(camera, c, cull);
    Plane viewPlanes[6];
    float baseFar = 0.0F;
    camera.CalculateFrustumPlanes(viewPlanes, cull.cameraWorldToClip, cull.shadowDistance, baseFar, true);
    ShadowCasterCull casterCull;
    CalculateShadowCasterCull(viewPlanes, cull.cameraClipToWorld, c, 1.0F, cull.farPlaneScale, int(light.GetType()), *lightTransform, casterCull);

    m_MeshTrees.clear();
    ShadowCasterRecurse(m_Root.get(), casterCull.planes, casterCull.planeCount, viewPlanes, c, m_SqrMeshDistance);
    if (maxMeshTrees >= 0 && m_MeshTrees.size() > size_t(maxMeshTrees))
    {
        std::sort(m_MeshTrees.begin(), m_MeshTrees.end(), FartherFirst);
        m_MeshTrees.erase(m_MeshTrees.begin(), m_MeshTrees.end() - std::ptrdiff_t(maxMeshTrees));
    }

    const TreePropertyNames& names = Names();
    const float t = LevelTime();
    for (const TreeInstance& tree : m_MeshTrees)
    {
        const TreeDatabase::Prototype* record = RecordOf(tree);
        if (record == nullptr || record->mesh == 0)
            continue;
        Mesh* mesh = PPtr<Mesh>(record->mesh);
        if (mesh == nullptr)
            continue;
        const float ws = tree.widthScale;
        const float hs = tree.heightScale;
        const Vector3f p = WorldPosition(tree);
        const Vector3f& e = record->meshBounds.GetExtent();
        const AABB bendBox(p, Vector3f(e.x * ws, e.y * hs, e.z * ws));
        const Vector4f wind = WindManager::GetInstance().ComputeWindForce(bendBox);
        const Matrix4x4f bendMatrix = CalculateTreeBend(wind, p, record->bendFactor, t);
        Matrix4x4f matrix;
        matrix.SetTRS(p, Quaternionf::identity, Vector3f(1.0F, 1.0F, 1.0F));
        const size_t k = std::min(record->meshMaterials.size(), size_t(std::max(mesh->GetSubMeshCount(), 0)));
        for (size_t i = 0; i < k; ++i)
        {
            m_PropertyBlock.Clear();
            m_PropertyBlock.AddPropertyMatrix(names.bendTree.index, bendMatrix);
            m_PropertyBlock.AddPropertyFloat(names.cutoff.index, 0.525F);
            m_PropertyBlock.AddPropertyVector(names.scale.index, Vector4f(ws, hs, ws, 1.0F));
            m_PropertyBlock.AddPropertyVector(names.squashPlaneNormal.index, Vector4f(0.0F, 0.0F, 0.0F, 0.0F));
            m_PropertyBlock.AddPropertyFloat(names.squashAmount.index, 1.0F);
            m_PropertyBlock.AddPropertyVector(names.wind.index, wind);
            RenderTreeMesh(*mesh, matrix, record->meshMaterials[i], layer, camera, int(i), ws, hs, true);
        }
    }
}
