#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsHeightField.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
    const float kInfinity = std::numeric_limits<float>::infinity();

    int Clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

    // The levels the adjustment gives for a requested resolution: the power of two not below r / 17.
    int LevelsForRequest(int requested)
    {
        uint32_t p = uint32_t(requested / 17);
        p -= 1;
        p |= p >> 16;
        p |= p >> 8;
        p |= p >> 4;
        p |= p >> 2;
        p |= p >> 1;
        p += 1;
        const int highest = p == 0 ? -1 : 31 - __builtin_clz(p);
        return std::max(highest, 1);
    }

    // The block [x, x + count) clipped to [0, size).
    void ClipSpan(int start, int count, int size, int& first, int& end)
    {
        first = std::max(start, 0);
        end = int(std::min<int64_t>(int64_t(start) + std::max(count, 0), size));
    }
}

Heightmap::Heightmap(TerrainData* owner) : m_Owner(owner) {}

Heightmap::~Heightmap()
{
    if (m_NxHeightField != 0)
        ReleasePhysicsHeightField(physkit::HeightFieldHandle{m_NxHeightField});
    m_NxHeightField = 0;
    m_TerrainColliders.clear();
}

int Heightmap::GetMaterialIndex() const
{
    const PhysicMaterial* material = m_DefaultPhysicMaterial;
    return material != nullptr ? int(material->GetMaterialIndex()) : 0;
}

void Heightmap::BuildNxSamples(int x, int z, int countX, int countZ, std::vector<uint32_t>& out) const
{
    const uint32_t material = (uint32_t(GetMaterialIndex()) & 127U) * 257U + 128U;
    out.resize(size_t(std::max(countX, 0)) * size_t(std::max(countZ, 0)));
    for (int a = 0; a < countX; ++a)
        for (int b = 0; b < countZ; ++b)
            out[size_t(a) * size_t(countZ) + size_t(b)] = uint32_t(uint16_t(GetRawHeight(x + a, z + b))) | (material << 16);
}

bool Heightmap::CreateNx()
{
    if (!IsPhysicsAvailable())
        return false;
    if (m_NxHeightField != 0)
    {
        UpdateNx();
        return true;
    }
    std::vector<uint32_t> samples;
    BuildNxSamples(0, 0, m_Width, m_Height, samples);
    physkit::HeightFieldDesc desc;
    desc.rows = m_Width;
    desc.columns = m_Height;
    desc.samples = samples.data();
    m_NxHeightField = CreatePhysicsHeightField(desc).value;
    return m_NxHeightField != 0;
}

void Heightmap::UpdateNx()
{
    if (!IsPhysicsAvailable() || m_NxHeightField == 0)
        return;
    std::vector<uint32_t> samples;
    BuildNxSamples(0, 0, m_Width, m_Height, samples);
    physkit::HeightFieldDesc desc;
    desc.rows = m_Width;
    desc.columns = m_Height;
    desc.samples = samples.data();
    LoadPhysicsHeightField(physkit::HeightFieldHandle{m_NxHeightField}, desc);
}

void Heightmap::RefreshColliders()
{
    // Create moves the collider to the front: walk a copy of the list.
    std::vector<TerrainCollider*> colliders;
    for (ListNode<TerrainCollider>* node = m_TerrainColliders.begin(); node != m_TerrainColliders.end(); node = node->GetNext())
        colliders.push_back(node->GetData());
    for (TerrainCollider* collider : colliders)
        collider->Create(nullptr);
}

void Heightmap::AwakeFromLoad()
{
    CreateNx();
    RefreshColliders();
}

int Heightmap::TotalPatchCount(int levels)
{
    int total = 0;
    for (int level = 0; level <= levels; ++level)
        total += 1 << (2 * (levels - level));
    return total;
}

int Heightmap::GetAdjustedSize(int requested)
{
    return int(std::min<int64_t>((int64_t(16) << LevelsForRequest(requested)) + 1, INT32_MAX));
}

void Heightmap::SetLevels(int levels)
{
    m_Levels = levels;
    m_Width = m_Height = 16 * (1 << levels) + 1;
    const int patches = TotalPatchCount(levels);
    m_Heights.assign(size_t(m_Width) * size_t(m_Height), 0);
    m_PrecomputedError.assign(size_t(patches), 0.0F);
    m_MinMaxPatchHeights.assign(size_t(patches) * 2, 0.0F);
}

bool Heightmap::SetResolution(int requested)
{
    if (GetAdjustedSize(requested) > kMaxResolution)
        return false;
    SetLevels(LevelsForRequest(requested));
    UpdateNx();
    RefreshColliders();
    NotifyUsers(TerrainData::kChangedHeightmap);
    return true;
}

void Heightmap::ResetToSmallestEmpty()
{
    SetLevels(1);
}

bool Heightmap::IsConsistent() const
{
    // Levels beyond 15 would need more samples than any file can hold (and overflow the side).
    if (m_Levels < 1 || m_Levels > 15)
        return false;
    const int side = 16 * (1 << m_Levels) + 1;
    if (m_Width != side || m_Height != side)
        return false;
    const size_t patches = size_t(TotalPatchCount(m_Levels));
    return m_Heights.size() == size_t(side) * size_t(side) && m_PrecomputedError.size() == patches &&
           m_MinMaxPatchHeights.size() == 2 * patches;
}

void Heightmap::NotifyUsers(int flags)
{
    if (m_Owner != nullptr)
        m_Owner->UpdateUsers(TerrainData::ChangedFlags(flags));
}

Vector3f Heightmap::GetSize() const
{
    return Vector3f(float(m_Width - 1) * m_Scale.x, m_Scale.y, float(m_Height - 1) * m_Scale.z);
}

bool Heightmap::RepairStoredScale()
{
    bool changed = false;
    for (int i = 0; i < 3; ++i)
    {
        float& value = m_Scale[i];
        if (std::isfinite(value) && value > 0.0F)
            continue;
        value = std::isfinite(value) && value != 0.0F ? std::fabs(value) : 1.0F;
        changed = true;
    }
    if (changed)
        PrecomputeError(0, 0, m_Width, m_Height, false);
    return changed;
}

void Heightmap::SetSize(const Vector3f& size)
{
    m_Scale.x = size.x / float(m_Width - 1);
    m_Scale.y = size.y;
    m_Scale.z = size.z / float(m_Height - 1);
    PrecomputeError(0, 0, m_Width, m_Height, false);
    UpdateNx();
    RefreshColliders();
    NotifyUsers(TerrainData::kChangedHeightmap);
}

int Heightmap::GetRawHeight(int x, int z) const
{
    if (m_Heights.empty())
        return 0;
    x = Clamp(x, 0, m_Width - 1);
    z = Clamp(z, 0, m_Height - 1);
    return m_Heights[size_t(x) * size_t(m_Height) + size_t(z)];
}

float Heightmap::GetHeight(int x, int z) const
{
    return WorldHeight(GetRawHeight(x, z));
}

void Heightmap::GetHeights(int x, int z, int countX, int countZ, float* out) const
{
    if (countX <= 0 || countZ <= 0)
        return;
    for (int b = 0; b < countZ; ++b)
        for (int a = 0; a < countX; ++a)
        {
            const int sx = x + a, sz = z + b;
            const bool inside = sx >= 0 && sx < m_Width && sz >= 0 && sz < m_Height;
            out[size_t(b) * size_t(countX) + size_t(a)] =
                inside ? float(m_Heights[size_t(sx) * size_t(m_Height) + size_t(sz)]) / float(kMaxHeight) : 0.0F;
        }
}

void Heightmap::SetHeights(int x, int z, int countX, int countZ, const float* values, bool postponeLod)
{
    if (countX <= 0 || countZ <= 0)
        return;
    int firstX, endX, firstZ, endZ;
    ClipSpan(x, countX, m_Width, firstX, endX);
    ClipSpan(z, countZ, m_Height, firstZ, endZ);
    for (int sx = firstX; sx < endX; ++sx)
        for (int sz = firstZ; sz < endZ; ++sz)
        {
            float f = values[size_t(sz - z) * size_t(countX) + size_t(sx - x)] * float(kMaxHeight) + 0.5F;
            if (f < 0.0F)
                f += -0.99999994F;
            // Values far outside 0..1 (or NaN) end at the nearest end of the range.
            int sample = f >= float(kMaxHeight) ? int(kMaxHeight) : (f > 0.0F ? int(f) : 0);
            m_Heights[size_t(sx) * size_t(m_Height) + size_t(sz)] = int16_t(Clamp(sample, 0, kMaxHeight));
        }
    if (m_NxHeightField != 0 && IsPhysicsAvailable() && endX > firstX && endZ > firstZ)
    {
        std::vector<uint32_t> samples;
        BuildNxSamples(firstX, firstZ, endX - firstX, endZ - firstZ, samples);
        UpdatePhysicsHeightFieldBlock(physkit::HeightFieldHandle{m_NxHeightField}, firstX, firstZ, endX - firstX, endZ - firstZ,
                                      (endZ - firstZ) * 4, samples.data());
        RefreshColliders();
    }
    PrecomputeError(x, z, countX, countZ, postponeLod);
    NotifyUsers(postponeLod ? TerrainData::kChangedHeightmapDelayedLod : TerrainData::kChangedHeightmap);
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    // Positions beyond the grid read its edge; limiting them first keeps the truncation defined.
    const float fx = std::fmax(std::fmin(u * float(m_Width - 1), float(m_Width)), -1.0F);
    const float fz = std::fmax(std::fmin(v * float(m_Height - 1), float(m_Height)), -1.0F);
    const int x0 = int(fx), z0 = int(fz);
    const float tx = fx - float(x0), tz = fz - float(z0);
    const float h00 = GetHeight(x0, z0);
    const float h10 = GetHeight(x0 + 1, z0);
    const float h01 = GetHeight(x0, z0 + 1);
    const float h11 = GetHeight(x0 + 1, z0 + 1);
    if (tx > tz)
        return h00 + (h10 - h00) * tx + (h11 - h10) * tz;
    return h00 + (h11 - h01) * tx + (h01 - h00) * tz;
}

namespace
{
    template<class HeightAt>
    Vector3f SobelNormal(int x, int z, const Vector3f& scale, HeightAt h)
    {
        const float dX = (h(x + 1, z - 1) + 2.0F * h(x + 1, z) + h(x + 1, z + 1) - h(x - 1, z - 1) - 2.0F * h(x - 1, z) - h(x - 1, z + 1)) / scale.x;
        const float dZ = (h(x - 1, z + 1) + 2.0F * h(x, z + 1) + h(x + 1, z + 1) - h(x - 1, z - 1) - 2.0F * h(x, z - 1) - h(x + 1, z - 1)) / scale.z;
        const float length = std::sqrt(dX * dX + 25.0F + dZ * dZ);
        return Vector3f(-dX / length, 5.0F / length, -dZ / length);
    }
}

Vector3f Heightmap::CalculateNormalSobel(int x, int z) const
{
    return SobelNormal(x, z, m_Scale, [this](int sx, int sz) { return GetHeight(sx, sz); });
}

Vector3f Heightmap::CalculateNormalSobelRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const
{
    return SobelNormal(x, z, m_Scale, [this, renderer](int sx, int sz) { return GetHeightRespectingNeighbors(sx, sz, renderer); });
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    NormalCellCache cache;
    return GetInterpolatedNormal(u, v, cache);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v, NormalCellCache& cache) const
{
    const float fx = std::fmax(std::fmin(u * float(m_Width - 1), float(m_Width)), -1.0F);
    const float fz = std::fmax(std::fmin(v * float(m_Height - 1), float(m_Height)), -1.0F);
    const int x0 = int(fx), z0 = int(fz);
    const float tx = fx - float(x0), tz = fz - float(z0);
    if (cache.x != x0 || cache.z != z0)
    {
        cache.x = x0;
        cache.z = z0;
        cache.corners[0] = CalculateNormalSobel(x0, z0);
        cache.corners[1] = CalculateNormalSobel(x0 + 1, z0);
        cache.corners[2] = CalculateNormalSobel(x0, z0 + 1);
        cache.corners[3] = CalculateNormalSobel(x0 + 1, z0 + 1);
    }
    const Vector3f& n00 = cache.corners[0];
    const Vector3f& n10 = cache.corners[1];
    const Vector3f& n01 = cache.corners[2];
    const Vector3f& n11 = cache.corners[3];
    const Vector3f bottom = n00 * (1.0F - tx) + n10 * tx;
    const Vector3f top = n01 * (1.0F - tx) + n11 * tx;
    Vector3f n = bottom * (1.0F - tz) + top * tz;
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0.0F)
        n = n * (1.0F / length);
    return n;
}

float Heightmap::GetSteepness(float u, float v) const
{
    const float y = std::fmax(std::fmin(GetInterpolatedNormal(u, v).y, 1.0F), -1.0F);
    return std::acos(y) * 0.5F / 3.14159265F * 360.0F;
}

float Heightmap::GetHeightRespectingNeighbors(int x, int z, const TerrainRenderer* renderer) const
{
    const Heightmap* map = this;
    auto dataOf = [](const TerrainRenderer* r) { return r != nullptr ? r->GetTerrainData() : nullptr; };
    if (renderer != nullptr)
    {
        if (x < 0 && dataOf(renderer->GetLeftNeighbor()) != nullptr)
        {
            renderer = renderer->GetLeftNeighbor();
            map = &renderer->GetTerrainData()->GetHeightmap();
            x += map->m_Width - 1;
        }
        if (x >= map->m_Width && dataOf(renderer->GetRightNeighbor()) != nullptr)
        {
            x -= map->m_Width - 1;
            renderer = renderer->GetRightNeighbor();
            map = &renderer->GetTerrainData()->GetHeightmap();
        }
        if (z < 0 && dataOf(renderer->GetBottomNeighbor()) != nullptr)
        {
            renderer = renderer->GetBottomNeighbor();
            map = &renderer->GetTerrainData()->GetHeightmap();
            z += map->m_Height - 1;
        }
        if (z >= map->m_Height && dataOf(renderer->GetTopNeighbor()) != nullptr)
        {
            z -= map->m_Height - 1;
            renderer = renderer->GetTopNeighbor();
            map = &renderer->GetTerrainData()->GetHeightmap();
        }
    }
    return map->GetHeight(x, z);
}

int Heightmap::GetPatchIndex(int i, int j, int level) const
{
    int below = 0;
    for (int k = 0; k < level; ++k)
        below += 1 << (2 * (m_Levels - k));
    return below + j * (1 << (m_Levels - level)) + i;
}

float Heightmap::GetMaximumHeightError(int i, int j, int level) const
{
    return m_PrecomputedError[size_t(GetPatchIndex(i, j, level))];
}

AABB Heightmap::GetBounds(int i, int j, int level) const
{
    const int s = 1 << level;
    const int index = GetPatchIndex(i, j, level);
    const Vector3f low(float(16 * i * s) * m_Scale.x, m_MinMaxPatchHeights[size_t(index) * 2] * m_Scale.y, float(16 * j * s) * m_Scale.z);
    const Vector3f high(float(16 * (i + 1) * s) * m_Scale.x, m_MinMaxPatchHeights[size_t(index) * 2 + 1] * m_Scale.y,
                        float(16 * (j + 1) * s) * m_Scale.z);
    return AABB((low + high) * 0.5F, (high - low) * 0.5F);
}

void Heightmap::PrecomputeError(int x, int z, int countX, int countZ, bool postponeLod)
{
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int s = 1 << level;
        const int patches = 1 << (m_Levels - level);
        for (int j = 0; j < patches; ++j)
            for (int i = 0; i < patches; ++i)
            {
                const bool affected = int64_t(i) * 16 * s + 17 * s >= x && int64_t(i) * 16 * s <= int64_t(x) + countX &&
                                      int64_t(j) * 16 * s + 17 * s >= z && int64_t(j) * 16 * s <= int64_t(z) + countZ;
                if (!affected)
                    continue;
                m_PrecomputedError[size_t(GetPatchIndex(i, j, level))] = postponeLod ? kInfinity : ComputeMaximumHeightError(i, j, level);
                RecalculateMinMaxHeight(i, j, level);
            }
    }
}

float Heightmap::ComputeMaximumHeightError(int i, int j, int level) const
{
    if (level == 0)
        return 0.0F;
    const int s = 1 << level;
    const int baseX = 16 * i * s, baseZ = 16 * j * s;
    float grid[kPatchSize][kPatchSize];
    for (int a = 0; a < kPatchSize; ++a)
        for (int b = 0; b < kPatchSize; ++b)
            grid[a][b] = GetHeight(baseX + a * s, baseZ + b * s);

    // Where each full-resolution step falls between the vertices, the same along both axes.
    const int steps = 16 * s + 1;
    std::vector<int> cell0(static_cast<size_t>(steps)), cell1(static_cast<size_t>(steps));
    std::vector<float> fraction(static_cast<size_t>(steps));
    const float inverse = 1.0F / float(17 * s);
    for (int n = 0; n < steps; ++n)
    {
        const float position = float(n) * inverse * 17.0F;
        const int c0 = int(std::floor(position));
        cell0[size_t(n)] = c0;
        cell1[size_t(n)] = std::min(c0 + 1, 16);
        fraction[size_t(n)] = position - float(c0);
    }

    const float scaleY = m_Scale.y;
    float worst = 0.0F;
    const bool inside = baseX + 16 * s < m_Width && baseZ + 16 * s < m_Height;
    for (int a = 0; a < steps; ++a)
    {
        const int a0 = cell0[size_t(a)], a1 = cell1[size_t(a)];
        const float fa = fraction[size_t(a)];
        const int sampleX = baseX + a;
        const int16_t* column = inside ? &m_Heights[size_t(sampleX) * size_t(m_Height) + size_t(baseZ)] : nullptr;
        for (int b = 0; b < steps; ++b)
        {
            const int b0 = cell0[size_t(b)], b1 = cell1[size_t(b)];
            const float fb = fraction[size_t(b)];
            const float approximated = (grid[a0][b0] * (1.0F - fa) + grid[a1][b0] * fa) * (1.0F - fb) +
                                       (grid[a0][b1] * (1.0F - fa) + grid[a1][b1] * fa) * fb;
            const float actual = column != nullptr ? float(column[b]) * scaleY / float(kMaxHeight) : GetHeight(sampleX, baseZ + b);
            worst = std::max(worst, std::fabs(actual - approximated));
        }
    }
    return worst;
}

void Heightmap::RecalculateMinMaxHeight(int i, int j, int level)
{
    const int s = 1 << level;
    float low = kInfinity, high = -kInfinity;
    for (int a = 0; a < kPatchSize; ++a)
        for (int b = 0; b < kPatchSize; ++b)
        {
            const float h = GetHeight((16 * i + a) * s, (16 * j + b) * s);
            low = std::min(low, h);
            high = std::max(high, h);
        }
    const size_t index = size_t(GetPatchIndex(i, j, level)) * 2;
    m_MinMaxPatchHeights[index] = low / m_Scale.y;
    m_MinMaxPatchHeights[index + 1] = high / m_Scale.y;
}

void Heightmap::RecomputeInvalidPatches(std::vector<int>& changed)
{
    changed.clear();
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int patches = 1 << (m_Levels - level);
        for (int j = 0; j < patches; ++j)
            for (int i = 0; i < patches; ++i)
            {
                const int index = GetPatchIndex(i, j, level);
                if (!(m_PrecomputedError[size_t(index)] >= kInfinity))
                    continue;
                m_PrecomputedError[size_t(index)] = ComputeMaximumHeightError(i, j, level);
                RecalculateMinMaxHeight(i, j, level);
                changed.push_back(index);
            }
    }
}
