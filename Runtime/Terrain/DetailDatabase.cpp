#include "Runtime/Terrain/DetailDatabase.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Terrain/Heightmap.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/PerlinNoise.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureAtlas.h"
#include "Runtime/Utilities/LogAssert.h"
#include "External/tintcraft/Library/FastPropertyName.h"

namespace
{
// The 8 x 8 ordered dither, read at (lx & 7) * 8 + (ly & 7).
const float kDitherTable[64] = {
    1, 49, 13, 61, 4, 52, 16, 64,
    33, 17, 45, 29, 36, 20, 48, 32,
    9, 57, 5, 53, 12, 60, 8, 56,
    41, 25, 37, 21, 44, 28, 40, 24,
    3, 51, 15, 63, 2, 50, 14, 62,
    35, 19, 47, 31, 34, 18, 46, 30,
    11, 59, 7, 55, 10, 58, 6, 54,
    43, 27, 39, 23, 42, 26, 38, 22};

inline int DetailClamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

inline uint8_t DetailColourByte(float dry, float healthy, float t)
{
    const float v = std::max(dry * (1.0F - t) + healthy * t, 0.0F);
    return v > 1.0F ? uint8_t(255) : uint8_t(int(v * 255.0F + 0.5F));
}

inline uint8_t DetailModulate(uint8_t a, uint8_t b) { return uint8_t((unsigned(a) * (unsigned(b) + 1U)) >> 8); }
} // namespace

template<class Visit>
void DetailDatabase::ForEachPatch(int xBase, int yBase, int width, int height, Visit visit) const
{
    const int count = m_PatchCount;
    const int samples = m_PatchSamples;
    // Cut to the map first: a rectangle starting beyond it would otherwise keep the last sample and
    // address the caller's buffer before its start.
    const int64_t resolution = int64_t(count) * samples;
    const int64_t x0 = std::max<int64_t>(xBase, 0);
    const int64_t y0 = std::max<int64_t>(yBase, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(xBase) + width, resolution);
    const int64_t y1 = std::min<int64_t>(int64_t(yBase) + height, resolution);
    if (x0 >= x1 || y0 >= y1)
        return;
    const int px0 = int(x0 / samples);
    const int px1 = DetailClamp(int((x1 - 1) / samples), 0, count - 1);
    const int py0 = int(y0 / samples);
    const int py1 = DetailClamp(int((y1 - 1) / samples), 0, count - 1);
    for (int py = py0; py <= py1; ++py)
        for (int px = px0; px <= px1; ++px)
        {
            const int lx0 = int(std::max<int64_t>(x0 - int64_t(px) * samples, 0));
            const int lx1 = int(std::min<int64_t>(x1 - int64_t(px) * samples, samples));
            const int ly0 = int(std::max<int64_t>(y0 - int64_t(py) * samples, 0));
            const int ly1 = int(std::min<int64_t>(y1 - int64_t(py) * samples, samples));
            if (lx0 < lx1 && ly0 < ly1)
                visit(px, py, lx0, lx1, ly0, ly1);
        }
}

void DetailDatabase::AdjustResolution(int resolution, int resolutionPerPatch, int& patchCount, int& patchSamples)
{
    patchCount = resolutionPerPatch > 0 ? DetailClamp(resolution / resolutionPerPatch, 0, 10000) : 0;
    patchSamples = DetailClamp(resolutionPerPatch, 8, 1000);
}

bool DetailDatabase::SetDetailResolution(int resolution, int resolutionPerPatch)
{
    if (resolutionPerPatch <= 0)
    {
        ErrorString("Detail resolution per patch must be greater than 0");
        return false;
    }
    int patchCount = 0, patchSamples = 0;
    AdjustResolution(resolution, resolutionPerPatch, patchCount, patchSamples);
    if (int64_t(patchCount) * patchSamples > kMaxResolution)
        return false;
    m_PatchCount = patchCount;
    m_PatchSamples = patchSamples;
    m_Patches.clear();
    m_Patches.resize(size_t(m_PatchCount) * size_t(m_PatchCount));
    return true;
}

void DetailDatabase::CheckStoredPatches()
{
    const bool samplesValid = m_PatchSamples >= 8 && m_PatchSamples <= 1000;
    const bool countValid = m_PatchCount >= 0 && m_PatchCount <= 10000 &&
                            m_Patches.size() == size_t(m_PatchCount) * size_t(m_PatchCount);
    if (samplesValid && countValid)
        return;
    ErrorString("The stored detail patches do not match the detail resolution; the detail map is cleared");
    m_Patches.clear();
    m_PatchCount = 0;
    if (!samplesValid)
        m_PatchSamples = 8;
}

bool DetailDatabase::IsPatchDirty(int px, int py) const
{
    if (px < 0 || py < 0 || px >= m_PatchCount || py >= m_PatchCount)
        return false;
    return m_Patches[size_t(py) * size_t(m_PatchCount) + size_t(px)].dirty;
}

bool DetailDatabase::IsPatchEmpty(int px, int py) const
{
    if (px < 0 || py < 0 || px >= m_PatchCount || py >= m_PatchCount)
        return true;
    return m_Patches[size_t(py) * size_t(m_PatchCount) + size_t(px)].numberOfObjects.bytes.empty();
}

void DetailDatabase::ResetDirtyDetails()
{
    for (DetailPatch& patch : m_Patches)
        patch.dirty = false;
}

void DetailDatabase::GetLayer(int xBase, int yBase, int width, int height, int layer, int* buffer) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int samples = m_PatchSamples;
    ForEachPatch(xBase, yBase, width, height, [&](int px, int py, int lx0, int lx1, int ly0, int ly1) {
        const DetailPatch& patch = m_Patches[size_t(py) * size_t(m_PatchCount) + size_t(px)];
        const size_t layers = patch.layerIndices.bytes.size();
        for (size_t k = 0; k < layers; ++k)
        {
            if (patch.layerIndices.bytes[k] != layer)
                continue;
            const size_t base = k * size_t(samples) * size_t(samples);
            if (base + size_t(samples) * size_t(samples) > patch.numberOfObjects.bytes.size())
                continue;
            for (int ly = ly0; ly < ly1; ++ly)
                for (int lx = lx0; lx < lx1; ++lx)
                    buffer[(int64_t(py) * samples + ly - yBase) * width + (int64_t(px) * samples + lx - xBase)] =
                        patch.numberOfObjects.bytes[base + size_t(ly) * size_t(samples) + size_t(lx)];
        }
    });
}

int DetailDatabase::AddLayerIndex(int layer, DetailPatch& patch)
{
    const size_t layers = patch.layerIndices.bytes.size();
    for (size_t k = 0; k < layers; ++k)
        if (patch.layerIndices.bytes[k] == layer)
            return int(k);
    patch.layerIndices.bytes.push_back(uint8_t(layer));
    const size_t perLayer = size_t(m_PatchSamples) * size_t(m_PatchSamples);
    // A damaged patch with fewer counts than layers gets its missing counts as zeros first.
    patch.numberOfObjects.bytes.resize(patch.layerIndices.bytes.size() * perLayer, 0);
    return int(layers);
}

void DetailDatabase::SetLayer(int xBase, int yBase, int width, int height, int layer, const int* buffer)
{
    if (unsigned(layer) >= unsigned(m_DetailPrototypes.size()))
    {
        ErrorString("Detail index out of bounds in DetailDatabase.SetLayers");
        return;
    }
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return;
    }
    const int samples = m_PatchSamples;
    const size_t perLayer = size_t(samples) * size_t(samples);
    ForEachPatch(xBase, yBase, width, height, [&](int px, int py, int lx0, int lx1, int ly0, int ly1) {
        DetailPatch& patch = m_Patches[size_t(py) * size_t(m_PatchCount) + size_t(px)];
        const size_t k = size_t(AddLayerIndex(layer, patch));
        if (patch.numberOfObjects.bytes.size() < (k + 1) * perLayer)
            patch.numberOfObjects.bytes.resize((k + 1) * perLayer, 0);
        uint8_t* counts = patch.numberOfObjects.bytes.data() + k * perLayer;
        for (int ly = ly0; ly < ly1; ++ly)
            for (int lx = lx0; lx < lx1; ++lx)
            {
                const int value = DetailClamp(buffer[(int64_t(py) * samples + ly - yBase) * width + (int64_t(px) * samples + lx - xBase)], 0, 255);
                uint8_t& stored = counts[size_t(ly) * size_t(samples) + size_t(lx)];
                if (stored != value)
                {
                    stored = uint8_t(value);
                    patch.dirty = true;
                }
            }
        if (std::all_of(counts, counts + perLayer, [](uint8_t c) { return c == 0; }))
        {
            std::vector<uint8_t>& bytes = patch.numberOfObjects.bytes;
            bytes.erase(bytes.begin() + std::ptrdiff_t(k * perLayer), bytes.begin() + std::ptrdiff_t((k + 1) * perLayer));
            patch.layerIndices.bytes.erase(patch.layerIndices.bytes.begin() + std::ptrdiff_t(k));
        }
    });
    m_Owner.UpdateUsers(TerrainData::kChangedDetails);
    ResetDirtyDetails();
}

int DetailDatabase::GetSupportedLayers(int xBase, int yBase, int width, int height, int* buffer) const
{
    if (m_PatchCount <= 0)
    {
        ErrorString("Terrain has zero detail resolution");
        return 0;
    }
    const size_t prototypes = m_DetailPrototypes.size();
    std::vector<bool> flags(prototypes, false);
    ForEachPatch(xBase, yBase, width, height, [&](int px, int py, int, int, int, int) {
        const DetailPatch& patch = m_Patches[size_t(py) * size_t(m_PatchCount) + size_t(px)];
        // A layer naming a prototype that no longer exists has nothing to flag.
        for (uint8_t index : patch.layerIndices.bytes)
            if (index < prototypes)
                flags[index] = true;
    });
    int found = 0;
    for (size_t i = 0; i < prototypes; ++i)
        if (flags[i])
        {
            if (buffer != nullptr)
                buffer[found] = int(i);
            ++found;
        }
    return found;
}

void DetailDatabase::RemoveDetailPrototype(int)
{
    ErrorString("only implemented in editor");
}

int DetailDatabase::InstanceCount(int lx, int ly, int n, float density)
{
    const float dither = kDitherTable[(lx & 7) * 8 + (ly & 7)];
    return int((dither - 0.5F) * 0.015625F + float(n) * density);
}

const DetailPrototype* DetailDatabase::UsablePrototype(int layer, DetailRenderMode mode) const
{
    if (layer < 0 || size_t(layer) >= m_DetailPrototypes.size())
        return nullptr;
    const DetailPrototype& p = m_DetailPrototypes[size_t(layer)];
    const size_t vertexCount = p.vertices.size();
    if (p.renderMode != mode || vertexCount == 0 || vertexCount > size_t(kDetailMaxVertices))
        return nullptr;
    // Every vertex needs its colour and coordinates; a billboard has four corner offsets and a lit mesh
    // turns its own normals.
    if (p.uvs.size() < vertexCount || p.colors.size() < vertexCount)
        return nullptr;
    if (mode == kDetailGrassBillboard && vertexCount > 4)
        return nullptr;
    if (mode == kDetailVertexLitMesh && p.normals.size() < vertexCount)
        return nullptr;
    for (uint16_t index : p.triangles)
        if (index >= vertexCount)
            return nullptr;
    return &p;
}

void DetailDatabase::ComputeVertexAndTriangleCount(const DetailPatch& patch, DetailRenderMode mode, float density, int* vertexCount,
                                                   int* indexCount) const
{
    int vertices = 0;
    int indices = 0;
    const int samples = m_PatchSamples;
    const size_t perLayer = size_t(samples) * size_t(samples);
    const size_t layers = std::min(patch.layerIndices.bytes.size(), patch.numberOfObjects.bytes.size() / std::max<size_t>(perLayer, 1));
    for (size_t k = 0; k < layers; ++k)
    {
        const DetailPrototype* p = UsablePrototype(patch.layerIndices.bytes[k], mode);
        if (p == nullptr)
            continue;
        const int pv = int(p->vertices.size());
        const int pi = int(p->triangles.size());
        for (int ly = 0; ly < samples; ++ly)
            for (int lx = 0; lx < samples; ++lx)
            {
                const int n = patch.numberOfObjects.bytes[k * perLayer + size_t(ly) * size_t(samples) + size_t(lx)];
                if (n == 0)
                    continue;
                const int count = InstanceCount(lx, ly, std::min(n, (kDetailMaxVertices - vertices) / pv), density);
                if (count <= 0)
                    continue;
                vertices += count * pv;
                indices += count * pi;
            }
    }
    *vertexCount = vertices;
    *indexCount = indices;
}

void DetailDatabase::GenerateMeshData(int px, int py, const Vector3f& size, DetailRenderMode mode, float density, int vertexCount,
                                      int indexCount, DetailMeshData& data)
{
    data = DetailMeshData();
    if (px < 0 || py < 0 || px >= m_PatchCount || py >= m_PatchCount || vertexCount <= 0 || indexCount <= 0)
        return;
    const bool billboard = mode == kDetailGrassBillboard;
    data.positions.resize(size_t(vertexCount));
    data.normals.resize(size_t(vertexCount));
    data.colors.resize(size_t(vertexCount));
    data.uv0.resize(size_t(vertexCount));
    data.uv1.resize(size_t(vertexCount));
    if (billboard)
        data.tangents.resize(size_t(vertexCount));
    data.indices.resize(size_t(indexCount));

    const DetailPatch& patch = m_Patches[size_t(py) * size_t(m_PatchCount) + size_t(px)];
    const Heightmap& heightmap = m_Owner.GetHeightmap();
    const int count = m_PatchCount;
    const int samples = m_PatchSamples;
    const size_t perLayer = size_t(samples) * size_t(samples);
    const float invRes = 1.0F / float(count * samples);
    const bool swizzle = gGraphicsCaps.needsToSwizzleVertexColors;
    Heightmap::NormalCellCache normals;
    int written = 0;
    int indexWritten = 0;
    const size_t layers = std::min(patch.layerIndices.bytes.size(), patch.numberOfObjects.bytes.size() / perLayer);
    for (size_t k = 0; k < layers; ++k)
    {
        const DetailPrototype* p = UsablePrototype(patch.layerIndices.bytes[k], mode);
        if (p == nullptr)
            continue;
        const int pv = int(p->vertices.size());
        const int pi = int(p->triangles.size());
        for (int ly = 0; ly < samples; ++ly)
            for (int lx = 0; lx < samples; ++lx)
            {
                const uint32_t idx = uint32_t(k * perLayer) + uint32_t(ly * samples + lx);
                const int n = patch.numberOfObjects.bytes[idx];
                if (n == 0)
                    continue;
                m_PlacementRandom.SetSeed((uint32_t(px) * uint32_t(count) + uint32_t(py)) * 1013U + idx);
                const int instances = InstanceCount(lx, ly, std::min(n, (kDetailMaxVertices - written) / pv), density);
                if (instances <= 0)
                    continue;
                const float baseX = float(lx) / float(count * samples) + float(px) / float(count);
                const float baseZ = float(ly) / float(count * samples) + float(py) / float(count);
                for (int instance = 0; instance < instances; ++instance)
                {
                    // Never past the counted numbers, whatever the caller passed.
                    if (written + pv > vertexCount || indexWritten + pi > indexCount)
                        goto done;
                    const float nx = m_PlacementRandom.GetFloat() * invRes + baseX;
                    const float nz = m_PlacementRandom.GetFloat() * invRes + baseZ;
                    const Vector3f pos(nx * size.x, heightmap.GetInterpolatedHeight(nx, nz), nz * size.z);
                    const float t = (PerlinNoise::Noise(pos.x * p->noiseSpread, pos.z * p->noiseSpread) + 0.69F) / 1.483F;
                    const ColorRGBA32 tint(DetailColourByte(p->dryColor.r, p->healthyColor.r, t), DetailColourByte(p->dryColor.g, p->healthyColor.g, t),
                                           DetailColourByte(p->dryColor.b, p->healthyColor.b, t), DetailColourByte(p->dryColor.a, p->healthyColor.a, t));
                    for (int j = 0; j < pv; ++j)
                    {
                        const size_t v = size_t(written + j);
                        const ColorRGBA32& c = p->colors[size_t(j)];
                        ColorRGBA32 out(DetailModulate(c.r, tint.r), DetailModulate(c.g, tint.g), DetailModulate(c.b, tint.b), DetailModulate(c.a, tint.a));
                        if (swizzle)
                            std::swap(out.r, out.b);
                        data.colors[v] = out;
                        data.uv1[v] = Vector2f(nx, nz);
                        data.uv0[v] = p->uvs[size_t(j)];
                    }
                    if (billboard)
                    {
                        const float halfWidth = ((p->maxWidth - p->minWidth) * 0.5F) * t + p->minWidth * 0.5F;
                        const float height = t * (p->maxHeight - p->minHeight) + p->minHeight;
                        data.maxHalfWidth = std::max(data.maxHalfWidth, halfWidth);
                        data.maxHeight = std::max(data.maxHeight, height);
                        const float cornerX[4] = {-halfWidth, -halfWidth, halfWidth, halfWidth};
                        const float cornerY[4] = {0.0F, height, height, 0.0F};
                        const Vector3f normal = heightmap.GetInterpolatedNormal(nx, nz, normals);
                        for (int j = 0; j < pv; ++j)
                        {
                            const size_t v = size_t(written + j);
                            data.positions[v] = pos;
                            data.tangents[v] = Vector4f(cornerX[j], cornerY[j], 0.0F, 0.0F);
                            data.normals[v] = normal;
                        }
                    }
                    else
                    {
                        const float r3 = m_PlacementRandom.GetFloat();
                        const Quaternionf rotation(0.0F, std::sin(r3 * 6.283185F * 0.5F), 0.0F, std::cos(r3 * 6.283185F * 0.5F));
                        const float w = p->minWidth * (1.0F - t) + p->maxWidth * t;
                        const float h = p->minHeight * (1.0F - t) + p->maxHeight * t;
                        Matrix4x4f matrix;
                        matrix.SetTRS(pos, rotation, Vector3f(w, h, w));
                        const Vector3f terrainNormal = mode == kDetailGrassMesh ? heightmap.GetInterpolatedNormal(nx, nz, normals) : Vector3f(0.0F, 1.0F, 0.0F);
                        for (int j = 0; j < pv; ++j)
                        {
                            const size_t v = size_t(written + j);
                            data.positions[v] = matrix.MultiplyPoint3(p->vertices[size_t(j)]);
                            data.normals[v] = mode == kDetailGrassMesh ? terrainNormal : RotateVectorByQuat(rotation, p->normals[size_t(j)]);
                        }
                    }
                    for (int i = 0; i < pi; ++i)
                        data.indices[size_t(indexWritten + i)] = uint16_t(p->triangles[size_t(i)] + written);
                    written += pv;
                    indexWritten += pi;
                }
            }
    }
done:
    data.positions.resize(size_t(written));
    data.normals.resize(size_t(written));
    data.colors.resize(size_t(written));
    data.uv0.resize(size_t(written));
    data.uv1.resize(size_t(written));
    if (billboard)
        data.tangents.resize(size_t(written));
    data.indices.resize(size_t(indexWritten));
}

void DetailDatabase::GenerateMesh(Mesh& mesh, int px, int py, const Vector3f& size, DetailRenderMode mode, float density, int vertexCount,
                                  int indexCount)
{
    DetailMeshData data;
    GenerateMeshData(px, py, size, mode, density, vertexCount, indexCount, data);
    const bool billboard = mode == kDetailGrassBillboard;
    const int vertices = int(data.positions.size());
    uint32_t channels = (1U << kShaderChannelVertex) | (1U << kShaderChannelNormal) | (1U << kShaderChannelColor) |
                        (1U << kShaderChannelTexCoord0) | (1U << kShaderChannelTexCoord1);
    if (billboard)
        channels |= 1U << kShaderChannelTangent;
    mesh.Clear(true);
    mesh.ResizeVertices(uint32_t(vertices), channels);
    mesh.SetVertices(data.positions.data(), vertices);
    mesh.SetColors(data.colors.data(), vertices);
    mesh.SetNormals(data.normals.data(), vertices);
    mesh.SetUv(0, data.uv0.data(), vertices);
    mesh.SetUv(1, data.uv1.data(), vertices);
    if (billboard)
        mesh.SetTangents(data.tangents.data(), vertices);
    mesh.SetIndicesComplex(data.indices.data(), int(data.indices.size()), 0, kPrimitiveTriangles, Mesh::k16BitIndices);
    mesh.SetChannelsDirty(channels, true);
    mesh.RecalculateBounds();
    if (billboard)
    {
        const AABB bounds = mesh.GetBounds();
        const float widen = std::max(data.maxHeight, data.maxHalfWidth);
        const Vector3f& c = bounds.GetCenter();
        const Vector3f& e = bounds.GetExtent();
        mesh.SetBounds(AABB(Vector3f(c.x, c.y + 0.5F * data.maxHeight, c.z), Vector3f(e.x + widen, e.y + 0.5F * data.maxHeight, e.z + widen)));
    }
}

Mesh* DetailDatabase::BuildMesh(int px, int py, const Vector3f& size, DetailRenderMode mode, float density)
{
    if (px < 0 || py < 0 || px >= m_PatchCount || py >= m_PatchCount)
        return nullptr;
    int vertexCount = 0;
    int indexCount = 0;
    ComputeVertexAndTriangleCount(m_Patches[size_t(py) * size_t(m_PatchCount) + size_t(px)], mode, density, &vertexCount, &indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    mesh->SetHideFlags(13);
    GenerateMesh(*mesh, px, py, size, mode, density, vertexCount, indexCount);
    return mesh;
}

DetailDatabase::~DetailDatabase()
{
    if (m_DetailTextureAtlas == nullptr)
        return;
    if (m_AtlasHasInstanceID)
        DestroySingleObject(m_DetailTextureAtlas);
    else
        delete_object_internal(m_DetailTextureAtlas);
    m_DetailTextureAtlas = nullptr;
}

void DetailDatabase::SetDetailPrototypes(const std::vector<DetailPrototype>& prototypes)
{
    m_DetailPrototypes = prototypes;
    RefreshPrototypes();
    m_Owner.UpdateUsers(TerrainData::kChangedPrototypes);
}

void DetailDatabase::UpdateDetailPrototypesIfDirty()
{
    if (m_DetailPrototypesDirty)
        RefreshPrototypes();
}

namespace
{
const int kDetailAtlasHideFlags = 13;
const int kDetailAtlasMaxSize = 2048;

void EmptyGeometry(DetailPrototype& p)
{
    p.vertices.clear();
    p.uvs.clear();
    p.colors.clear();
    p.triangles.clear();
}

// Copies a mesh prototype's geometry; false when the game object or its mesh cannot serve.
bool TakeMeshGeometry(Nerin::GameObject& go, DetailPrototype& p, Texture2D*& texture)
{
    Renderer* renderer = go.QueryComponent<Renderer>();
    MeshFilter* filter = go.QueryComponent<MeshFilter>();
    if (renderer == nullptr || renderer->GetMaterialCount() != 1 || filter == nullptr)
        return false;
    Nerin::Material* material = renderer->GetMaterial(0);
    Mesh* mesh = filter->GetSharedMesh();
    if (material == nullptr || mesh == nullptr)
        return false;
    const int count = mesh->GetVertexCount();
    if (count <= 0)
        return false;
    const uint32_t channels = mesh->GetAvailableChannels();
    p.vertices.resize(size_t(count));
    mesh->ExtractVertexArray(p.vertices.data());
    if ((channels & (1U << kShaderChannelColor)) != 0)
    {
        p.colors.resize(size_t(count));
        mesh->ExtractColorArray(p.colors.data());
    }
    else
        p.colors.assign(size_t(count), ColorRGBA32(255, 255, 255, 255));
    if ((channels & (1U << kShaderChannelNormal)) != 0)
    {
        p.normals.resize(size_t(count));
        mesh->ExtractNormalArray(p.normals.data());
    }
    else
        p.normals.assign(size_t(count), Vector3f(0.0F, 1.0F, 0.0F));
    if ((channels & (1U << kShaderChannelTexCoord0)) == 0)
        return false;
    p.uvs.resize(size_t(count));
    mesh->ExtractUvArray(0, p.uvs.data());
    MeshIndexList triangles;
    mesh->GetTriangles(triangles);
    if (triangles.empty())
        return false;
    p.triangles.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        p.triangles[i] = uint16_t(triangles[i]);
    static const Tintcraft::FastPropertyName s_MainTex("_MainTex");
    texture = dynamic_cast<Texture2D*>(material->GetTexture(s_MainTex));
    return true;
}

void RemapIntoRect(DetailPrototype& p, const Rectf& r)
{
    for (Vector2f& uv : p.uvs)
    {
        uv.x = uv.x * r.width + r.x;
        uv.y = uv.y * r.height + r.y;
    }
}
}

void DetailDatabase::RefreshPrototypesStep1(Texture2D** textures)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        textures[i] = nullptr;
        DetailPrototype& p = m_DetailPrototypes[i];
        bool made = false;
        if (p.usePrototypeMesh != 0)
        {
            if (Nerin::GameObject* go = p.prototype)
                made = TakeMeshGeometry(*go, p, textures[i]);
        }
        else if (Texture2D* texture = p.prototypeTexture)
        {
            p.vertices = {Vector3f(-0.5F, 0.0F, 0.0F), Vector3f(-0.5F, 1.0F, 0.0F), Vector3f(0.5F, 1.0F, 0.0F), Vector3f(0.5F, 0.0F, 0.0F)};
            p.colors = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                        ColorRGBA32(160, 160, 160, 0)};
            p.uvs = {Vector2f(0.0F, 0.0F), Vector2f(0.0F, 1.0F), Vector2f(1.0F, 1.0F), Vector2f(1.0F, 0.0F)};
            p.triangles = {0, 1, 2, 2, 3, 0};
            textures[i] = texture;
            made = true;
        }
        if (!made)
        {
            EmptyGeometry(p);
            textures[i] = nullptr;
        }
    }
}

void DetailDatabase::RefreshPrototypes()
{
    const size_t count = m_DetailPrototypes.size();
    std::vector<Texture2D*> textures(count, nullptr);
    RefreshPrototypesStep1(textures.data());
    if (m_DetailTextureAtlas != nullptr && !m_AtlasHasInstanceID)
    {
        // Packed on the loading thread: only the device and the coordinates are left.
        Object::AllocateAndAssignInstanceID(m_DetailTextureAtlas);
        m_AtlasHasInstanceID = true;
        m_DetailTextureAtlas->SetHideFlags(kDetailAtlasHideFlags);
        m_DetailTextureAtlas->SetWrapMode(kTexWrapClamp);
        for (size_t i = 0; i < count && i < m_PreloadAtlasRects.size(); ++i)
            RemapIntoRect(m_DetailPrototypes[i], m_PreloadAtlasRects[i]);
        m_DetailTextureAtlas->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    else
    {
        if (m_DetailTextureAtlas == nullptr)
        {
            Texture2D* atlas = NERIN_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
            Object::AllocateAndAssignInstanceID(atlas);
            atlas->Reset();
            atlas->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
            atlas->SetHideFlags(kDetailAtlasHideFlags);
            atlas->InitTexture(2, 2, kTexFormatARGB32, Texture2D::kInitMipMaps, 1);
            atlas->SetWrapMode(kTexWrapClamp);
            m_DetailTextureAtlas = atlas;
            m_AtlasHasInstanceID = true;
        }
        std::vector<Rectf> rects(count);
        if (count > 0)
            PackTextureAtlasSimple(m_DetailTextureAtlas, kDetailAtlasMaxSize, int(count), textures.data(), rects.data(), 0, true, false);
        for (size_t i = 0; i < count; ++i)
            RemapIntoRect(m_DetailPrototypes[i], rects[i]);
    }
    m_DetailPrototypesDirty = false;
}

void DetailDatabase::GenerateTextureAtlasThreaded()
{
    if (m_PreloadTextureAtlasData.empty() || m_DetailTextureAtlas != nullptr)
        return;
    std::vector<Texture2D*> textures;
    for (const PPtr<Texture2D>& reference : m_PreloadTextureAtlasData)
    {
        Texture2D* texture = dynamic_cast<Texture2D*>(InstanceIDToObjectThreadSafe(reference.GetInstanceID()));
        if (texture == nullptr)
            return;
        textures.push_back(texture);
    }
    Texture2D* atlas = NERIN_NEW(Texture2D, kMemBaseObject)(kMemBaseObject, kObjectCreateFromLoadingThread);
    atlas->Reset();
    atlas->AwakeFromLoadThreaded();
    m_PreloadAtlasRects.assign(textures.size(), Rectf());
    PackTextureAtlasSimple(atlas, kDetailAtlasMaxSize, int(textures.size()), textures.data(), m_PreloadAtlasRects.data(), 0, false, false);
    m_DetailTextureAtlas = atlas;
    m_AtlasHasInstanceID = false;
}
