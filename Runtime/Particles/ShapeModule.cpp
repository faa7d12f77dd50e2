// Where new particles start and which way they head: the shapes' placement rules, the emitting mesh's
// cache and the shape's part of the estimated bounds.

#include <algorithm>
#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/ComputionalGeometry.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Particles/InitialModule.h"
#include "Runtime/Particles/ParticleModuleLoops.h"
#include "Runtime/Particles/ParticleSystemModules.h"
#include "Runtime/Particles/ParticleSystemParticle.h"
#include "Runtime/Particles/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"

namespace
{
const float kTwoPi = 6.28318530718F;

float Angle(float u)
{
    return kTwoPi * (1.0F - u);
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float l = Magnitude(v);
    return l > 0.00001F ? v / l : Vector3f(0.0F, 0.0F, 0.0F);
}

uint8_t WeightedChannel(uint8_t c1, uint8_t c2, uint8_t c3, const Vector3f& w)
{
    float v = (float(c2) / 255.0F) * w.y + (float(c1) / 255.0F) * w.x + (float(c3) / 255.0F) * w.z;
    v = std::max(v, 0.0F);
    return uint8_t((v > 1.0F ? 255.0F : v * 255.0F) + 0.5F);
}

uint8_t MultiplyChannel(uint8_t a, uint8_t b)
{
    return uint8_t((uint32_t(a) * (uint32_t(b) + 1U)) >> 8);
}

} // namespace

bool CompareMeshTriangleData(const MeshTriangleData& a, const MeshTriangleData& b)
{
    return a.area > b.area;
}

Vector3f RandomBarycentricCoordEdge(Rand& rand)
{
    float b = rand.GetFloat();
    float a = rand.GetFloat();
    if (a + b > 1.0F)
    {
        a = 1.0F - a;
        b = 1.0F - b;
    }
    const float c = 1.0F - b - a;
    // Each of the three edges with the same chance (the selection by the draw's low bit alone would
    // never reach the third).
    switch (rand.Get() % 3U)
    {
    case 0:
        return Vector3f(0.0F, a + b * 0.5F, c + b * 0.5F);
    case 1:
        return Vector3f(b + a * 0.5F, 0.0F, c + a * 0.5F);
    default:
        return Vector3f(b + c * 0.5F, a + c * 0.5F, 0.0F);
    }
}

namespace
{
// The first triangle at which the running sum of the areas reaches target; 0 (the largest) when none does.
size_t ShapeWalkTriangles(const MeshTriangleData* triangles, size_t triangleCount, float target)
{
    float sum = 0.0F;
    for (size_t i = 0; i < triangleCount; ++i)
    {
        sum += triangles[i].area;
        if (sum >= target)
            return i;
    }
    return 0;
}

// The same triangle found by halving, in the running sums the walk adds up (which never decrease, areas
// being at least 0). A NaN area (a NaN vertex) makes the total and so every target NaN, which the walk
// reaches nowhere and the halving stops at first: triangle 0 either way.
size_t ShapeSearchTriangles(const float* sums, size_t triangleCount, float target)
{
    // Halving without branches (the choice is random, so a branch would be mispredicted every other
    // step): the first sum not below target lies in [base, base + n].
    const float* base = sums;
    for (size_t n = triangleCount; n > 1; n -= n / 2)
        base = base[n / 2] < target ? base + n / 2 : base;
    const size_t found = size_t(base - sums) + (*base < target ? 1 : 0);
    return found == triangleCount ? 0 : found;
}

// The point on the chosen triangle, from the draws after the one that chose it.
void ShapeMeshPoint(Vector3f& position, Vector3f& normal, ColorRGBA32& color, const ParticleSystemEmitterMeshVertex* vertices,
                    size_t vertexCount, const MeshTriangleData& tri, Rand& rand, bool edge)
{
    Vector3f w;
    if (edge)
        w = RandomBarycentricCoordEdge(rand);
    else
    {
        float a = rand.GetFloat();
        float b = rand.GetFloat();
        if (a + b > 1.0F)
        {
            a = 1.0F - a;
            b = 1.0F - b;
        }
        w = Vector3f(a, b, 1.0F - b - a);
    }
    // The cache holds only triangles whose indices were checked against the vertex count.
    const ParticleSystemEmitterMeshVertex& v1 = vertices[std::min<size_t>(tri.indices[0], vertexCount - 1)];
    const ParticleSystemEmitterMeshVertex& v2 = vertices[std::min<size_t>(tri.indices[1], vertexCount - 1)];
    const ParticleSystemEmitterMeshVertex& v3 = vertices[std::min<size_t>(tri.indices[2], vertexCount - 1)];
    position = v1.position * w.x + v2.position * w.y + v3.position * w.z;
    normal = v1.normal * w.x + v2.normal * w.y + v3.normal * w.z;
    color = ColorRGBA32(WeightedChannel(v1.color.r, v2.color.r, v3.color.r, w), WeightedChannel(v1.color.g, v2.color.g, v3.color.g, w),
                        WeightedChannel(v1.color.b, v2.color.b, v3.color.b, w), WeightedChannel(v1.color.a, v2.color.a, v3.color.a, w));
}

float ShapeTriangleTarget(Rand& rand, float totalArea)
{
    const float u = rand.GetFloat();
    return (1.0F - u) * totalArea + u * 0.0F;
}
} // namespace

void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, const ParticleSystemEmitterMeshVertex* vertices,
                     size_t vertexCount, const MeshTriangleData* triangles, size_t triangleCount, float totalArea, Rand& rand, bool edge)
{
    const size_t chosen = ShapeWalkTriangles(triangles, triangleCount, ShapeTriangleTarget(rand, totalArea));
    ShapeMeshPoint(position, normal, color, vertices, vertexCount, triangles[chosen], rand, edge);
}

void EmitterStoreData(const Matrix4x4f& emitter, const Vector3f& scale, ParticleSystemParticles& ps, size_t index, Vector3f& p,
                      Vector3f& d, Rand& rand, bool randomDirection)
{
    if (randomDirection)
    {
        const float z = 1.0F - 2.0F * rand.GetFloat();
        const float phi = Angle(rand.GetFloat());
        const float s = std::sqrt(std::max(0.0F, 1.0F - z * z));
        d = Vector3f(std::cos(phi) * s, s * std::sin(phi), z);
    }
    d = NormalizeOrZero(d);
    p = Scale(p, scale);
    p = emitter.MultiplyPoint3(p) - emitter.GetPosition();
    ps.position[index] += p;
    const float speed = Magnitude(ps.velocity[index]);
    ps.velocity[index] = emitter.MultiplyVector3(d * speed);
    if (ps.usesAxisOfRotation)
        ps.axisOfRotation[index] = particleloops::ShapeAxisOfRotation(d, p);
}

void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& roState)
{
    m_Random.SetSeed(roState.randomSeed != 0 ? roState.randomSeed : GetGlobalRandomSeed());
}

void ShapeModule::Start(const ParticleSystemReadOnlyState&, const ParticleSystemState& state, ParticleSystemParticles& ps,
                        const Matrix4x4f& emitter, size_t first, float)
{
    const Vector3f& scale = state.emitterScale;
    const size_t count = ps.array_size();
    if (type == 6)
    {
        if (m_CachedMesh == nullptr || m_VertexCount == 0 || m_TriangleCount == 0)
            return;
        for (size_t i = first; i < count; ++i)
        {
            Vector3f p, d;
            ColorRGBA32 c;
            if (placementMode == 0)
            {
                const ParticleSystemEmitterMeshVertex& v = m_Vertices[m_Random.Get() % uint32_t(m_VertexCount)];
                p = v.position;
                d = v.normal;
                c = v.color;
            }
            else
            {
                // As GetPositionMesh, the triangle found in the running sums of the areas.
                const float target = ShapeTriangleTarget(m_Random, m_TotalArea);
                const size_t chosen = ShapeSearchTriangles(m_AreaSums.data(), m_TriangleCount, target);
                ShapeMeshPoint(p, d, c, m_Vertices.data(), m_VertexCount, m_Triangles[chosen], m_Random, placementMode == 1);
            }
            EmitterStoreData(emitter, scale, ps, i, p, d, m_Random, randomDirection);
            ColorRGBA32& pc = ps.color[i];
            pc = ColorRGBA32(MultiplyChannel(pc.r, c.r), MultiplyChannel(pc.g, c.g), MultiplyChannel(pc.b, c.b), MultiplyChannel(pc.a, c.a));
        }
        return;
    }

    const float phiA = (angle / 360.0F) * 2.0F * 3.14159265359F;
    particleloops::ParticleShapeSettings settings;
    settings.type = type;
    settings.randomDirection = randomDirection;
    settings.radius = radius;
    settings.length = length;
    settings.sinA = std::sin(phiA);
    settings.cosA = std::cos(phiA);
    settings.half = Vector3f(boxX * 0.5F, boxY * 0.5F, boxZ * 0.5F);
    particleloops::ShapeParticles(settings, m_Random, emitter, scale, ps, first, count);
}

void ShapeModule::DidModifyMeshData(const Mesh* mesh)
{
    m_CachedMesh = mesh;
    m_VertexCount = 0;
    m_TriangleCount = 0;
    m_TotalArea = 0.0F;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return;
    const SubMesh& sub = mesh->GetSubMeshFast(0);
    const uint16_t* indices = mesh->GetSubMeshBuffer16(0);
    const size_t vertexCount = size_t(std::max(mesh->GetVertexCount(), 0));
    std::vector<uint16_t> list;
    if (sub.topology == 0)
        list.assign(indices, indices + (indices != nullptr ? sub.indexCount : 0));
    else if (sub.topology == 1)
    {
        // A strip: triangle i is (i, i + 1, i + 2) with every odd one turned; repeated indices make none.
        for (size_t i = 0; indices != nullptr && i + 2 < sub.indexCount; ++i)
        {
            const uint16_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a == b || b == c || a == c)
                continue;
            if (i & 1)
                list.insert(list.end(), {b, a, c});
            else
                list.insert(list.end(), {a, b, c});
        }
    }
    else
    {
        m_CachedMesh = nullptr;
        return;
    }

    std::vector<Vector3f> positions(vertexCount), normals(vertexCount);
    std::vector<ColorRGBA32> colors(vertexCount, ColorRGBA32(0xFFFFFFFFU));
    const uint32_t channels = mesh->GetAvailableChannels();
    if (vertexCount > 0)
    {
        mesh->ExtractVertexArray(positions.data());
        if (channels & (1U << kShaderChannelNormal))
            mesh->ExtractNormalArray(normals.data());
        if (channels & (1U << kShaderChannelColor))
            mesh->ExtractColorArray(colors.data());
    }

    m_Triangles.resize(std::max(m_Triangles.size(), list.size() / 3));
    for (size_t i = 0; i + 2 < list.size(); i += 3)
    {
        // A damaged index beyond the vertices makes no triangle.
        if (list[i] >= vertexCount || list[i + 1] >= vertexCount || list[i + 2] >= vertexCount)
            continue;
        MeshTriangleData& tri = m_Triangles[m_TriangleCount++];
        tri.area = TriangleArea3D(positions[list[i]], positions[list[i + 1]], positions[list[i + 2]]);
        tri.indices[0] = list[i];
        tri.indices[1] = list[i + 1];
        tri.indices[2] = list[i + 2];
        m_TotalArea += tri.area;
    }
    std::sort(m_Triangles.begin(), m_Triangles.begin() + std::ptrdiff_t(m_TriangleCount), CompareMeshTriangleData);
    // The running sums in the sorted order, as the walk adds them.
    m_AreaSums.resize(m_TriangleCount);
    float sum = 0.0F;
    for (size_t i = 0; i < m_TriangleCount; ++i)
        m_AreaSums[i] = sum += m_Triangles[i].area;

    m_Vertices.resize(std::max(m_Vertices.size(), vertexCount));
    for (size_t i = 0; i < vertexCount; ++i)
        m_Vertices[i] = ParticleSystemEmitterMeshVertex{positions[i], normals[i], colors[i]};
    m_VertexCount = vertexCount;
}

void ShapeModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& scale, Vector2f travel) const
{
    const float phiA = (angle / 360.0F) * 2.0F * 3.14159265359F;
    const float sinA = std::sin(phiA);
    const float r = radius;
    Vector3f bmin(0.0F, 0.0F, 0.0F), bmax(0.0F, 0.0F, 0.0F);
    switch (type)
    {
    case 0:
    case 1:
        bmin = Vector3f(-r, -r, -r);
        bmax = Vector3f(r, r, r);
        break;
    case 2:
    case 3:
        bmin = Vector3f(-r, -r, 0.0F);
        bmax = Vector3f(r, r, r);
        break;
    case 4:
    case 7:
        bmin = Vector3f(-r, -r, -0.0F);
        bmax = Vector3f(r, r, 0.0F);
        break;
    case 8:
    case 9:
    {
        const float e = sinA * length + radius;
        bmin = Vector3f(-e, -e, -0.0F);
        bmax = Vector3f(e, e, std::cos(phiA) * length);
        break;
    }
    case 5:
        bmin = Vector3f(-boxX * 0.5F, -boxY * 0.5F, -boxZ * 0.5F);
        bmax = Vector3f(boxX * 0.5F, boxY * 0.5F, boxZ * 0.5F);
        break;
    default:
        if (m_CachedMesh != nullptr && m_CachedMesh->GetSubMeshCount() > 0)
        {
            const AABB& local = m_CachedMesh->GetSubMeshFast(0).localAABB;
            bmin = local.GetCenter() - local.GetExtent();
            bmax = local.GetCenter() + local.GetExtent();
        }
        break;
    }
    bmin = Scale(bmin, scale);
    bmax = Scale(bmax, scale);

    const bool cone = type == 4 || type == 7;
    Vector3f dmin, dmax;
    if (randomDirection)
    {
        if (cone)
        {
            dmin = Vector3f(-sinA, -sinA, 0.0F);
            dmax = Vector3f(sinA, sinA, 1.0F);
        }
        else
        {
            dmin = Vector3f(-1.0F, -1.0F, -1.0F);
            dmax = Vector3f(1.0F, 1.0F, 1.0F);
        }
        travel = Vector2f(std::fabs(travel.x), std::fabs(travel.y));
    }
    else if (type == 2 || type == 3)
    {
        dmin = Vector3f(-1.0F, -1.0F, 0.0F);
        dmax = Vector3f(1.0F, 1.0F, 1.0F);
    }
    else if (cone || type == 8 || type == 9)
    {
        dmin = Vector3f(-sinA, -sinA, 0.0F);
        dmax = Vector3f(sinA, sinA, 1.0F);
    }
    else if (type == 5)
    {
        dmin = Vector3f(0.0F, 0.0F, 0.0F);
        dmax = Vector3f(0.0F, 0.0F, 1.0F);
    }
    else
    {
        dmin = Vector3f(-1.0F, -1.0F, -1.0F);
        dmax = Vector3f(1.0F, 1.0F, 1.0F);
    }
    const float s0 = travel.x, s1 = travel.y;
    for (int a = 0; a < 3; ++a)
    {
        bounds.m_Min[a] = std::min({dmax[a] * s0, dmin[a] * s0, bmin[a] + dmin[a] * s1, bmin[a]});
        bounds.m_Max[a] = std::max({dmax[a] * s0, dmin[a] * s0, bmax[a] + dmax[a] * s1, bmax[a]});
    }
}
