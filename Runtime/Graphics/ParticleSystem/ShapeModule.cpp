// Where new particles start and which way they head: the shapes' placement rules, the emitting mesh's
// cache and the shape's part of the estimated bounds.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/ComputionalGeometry.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/ParticleSystem/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSimd.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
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

// The axis a mesh particle turns about: across its direction, else across its offset, else y.
Vector3f ShapeAxisOfRotation(const Vector3f& d, const Vector3f& p)
{
    const Vector3f zAxis(0.0F, 0.0F, 1.0F);
    Vector3f axis = Cross(zAxis, d);
    if (double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z <= 0.01)
    {
        axis = Cross(zAxis, p);
        if (double(axis.x) * axis.x + double(axis.y) * axis.y + double(axis.z) * axis.z <= 0.01)
            axis = Vector3f(0.0F, 1.0F, 0.0F);
    }
    return Normalize(axis);
}

// The draws one particle of a shape takes from the module's generator, in order: the shape's own, then
// two for a random direction (which the cones never take: they spread their directions themselves).
int ShapeDrawCount(int type, bool randomDirection)
{
    switch (type)
    {
    case 0:
    case 2:
    case 5:
        return randomDirection ? 5 : 3;
    case 1:
    case 3:
        return randomDirection ? 4 : 2;
    case 4:
        return randomDirection ? 4 : 2;
    case 7:
        return randomDirection ? 3 : 1;
    case 8:
        return randomDirection ? 5 : 3;
    default:
        return randomDirection ? 4 : 2;
    }
}

// The particles of one call are shaped in chunks: their draws are taken from the generator in order into
// a table (draw k of particle p at [k][p]), and four particles at a time are then placed from it.
const size_t kShapeChunk = 64;
const int kShapeMaxDraws = 5;

// Draws 0..drawCount-1 of particles 0..n-1 into the table in the generator's order, the rest of the last
// block of four zero.
template<int kDraws>
void ShapeTakeDrawsTpl(Rand& random, uint32_t (&table)[kShapeMaxDraws][kShapeChunk], size_t n)
{
    for (size_t p = 0; p < n; ++p)
        for (int k = 0; k < kDraws; ++k)
            table[k][p] = random.Get();
    for (size_t p = n; p < (n + 3) / 4 * 4; ++p)
        for (int k = 0; k < kDraws; ++k)
            table[k][p] = 0;
}

void ShapeTakeDraws(Rand& random, uint32_t (&table)[kShapeMaxDraws][kShapeChunk], size_t n, int drawCount)
{
    switch (drawCount)
    {
    case 1:
        ShapeTakeDrawsTpl<1>(random, table, n);
        break;
    case 2:
        ShapeTakeDrawsTpl<2>(random, table, n);
        break;
    case 3:
        ShapeTakeDrawsTpl<3>(random, table, n);
        break;
    case 4:
        ShapeTakeDrawsTpl<4>(random, table, n);
        break;
    default:
        ShapeTakeDrawsTpl<5>(random, table, n);
        break;
    }
}

struct ShapeSettings4
{
    int type;
    bool spread;
    // The emitter matrix is the identity.
    bool identity;
    particlesimd::F4 radius, length, sinA, cosA, half[3];
};

// 2π·(1 − u) of four float draws.
particlesimd::F4 ShapeAngle4(particlesimd::F4 u)
{
    return _mm_mul_ps(particlesimd::Set1(kTwoPi), _mm_sub_ps(particlesimd::Set1(1.0F), u));
}

// (ρ cos φ, ρ sin φ): φ from draw a, ρ = √(1 − u) from draw b.
void ShapeDisc4(const uint32_t* a, const uint32_t* b, particlesimd::F4& x, particlesimd::F4& y)
{
    using namespace particlesimd;
    F4 sine, cosine;
    SinCos(ShapeAngle4(FloatFromRandom(LoadInt(a))), sine, cosine);
    const F4 rho = _mm_sqrt_ps(_mm_sub_ps(Set1(1.0F), FloatFromRandom(LoadInt(b))));
    x = _mm_mul_ps(rho, cosine);
    y = _mm_mul_ps(rho, sine);
}

// A point of the unit circle from one draw, zero where rounding leaves it without length.
void ShapeCircle4(const uint32_t* a, particlesimd::F4& x, particlesimd::F4& y)
{
    using namespace particlesimd;
    F4 sine, cosine;
    SinCos(ShapeAngle4(FloatFromRandom(LoadInt(a))), sine, cosine);
    const F4 l = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(cosine, cosine), _mm_mul_ps(sine, sine)));
    const F4 keep = _mm_cmpgt_ps(l, Set1(0.00001F));
    const F4 inverse = _mm_div_ps(Set1(1.0F), l);
    x = _mm_and_ps(keep, _mm_mul_ps(cosine, inverse));
    y = _mm_and_ps(keep, _mm_mul_ps(sine, inverse));
}

// v / |v|, zero when |v| is at most 1e-5.
particlesimd::Vector3x4 ShapeNormalizeOrZero4(const particlesimd::Vector3x4& v)
{
    using namespace particlesimd;
    const F4 l = Magnitude(v);
    const F4 keep = _mm_cmpgt_ps(l, Set1(0.00001F));
    const Vector3x4 n = Mul(v, _mm_div_ps(Set1(1.0F), l));
    return {_mm_and_ps(keep, n.x), _mm_and_ps(keep, n.y), _mm_and_ps(keep, n.z)};
}

// The offset p and direction d of four particles; draws[k] points at draw k of the first of them.
void ShapePlace4(const ShapeSettings4& s, const uint32_t* const draws[kShapeMaxDraws], particlesimd::Vector3x4& p, particlesimd::Vector3x4& d)
{
    using namespace particlesimd;
    const auto u = [&](int k) { return FloatFromRandom(LoadInt(draws[k])); };
    switch (s.type)
    {
    case 0:
    case 1:
    case 2:
    case 3:
    {
        const F4 z = _mm_sub_ps(Set1(1.0F), _mm_mul_ps(Set1(2.0F), u(0)));
        const F4 r = _mm_sqrt_ps(_mm_max_ps(_mm_setzero_ps(), _mm_sub_ps(Set1(1.0F), _mm_mul_ps(z, z))));
        F4 sine, cosine;
        SinCos(ShapeAngle4(u(1)), sine, cosine);
        const F4 scale = s.type == 0 || s.type == 2 ? _mm_mul_ps(CubeRoot(u(2)), s.radius) : s.radius;
        p = Vector3x4{_mm_mul_ps(_mm_mul_ps(cosine, r), scale), _mm_mul_ps(_mm_mul_ps(r, sine), scale), _mm_mul_ps(z, scale)};
        if (s.type >= 2)
            p.z = _mm_andnot_ps(_mm_castsi128_ps(Set1Int(0x80000000U)), p.z);
        d = p;
        break;
    }
    case 4:
    case 7:
    {
        F4 x, y, dx, dy;
        if (s.type == 4)
            ShapeDisc4(draws[0], draws[1], x, y);
        else
            ShapeCircle4(draws[0], x, y);
        dx = x;
        dy = y;
        if (s.spread)
            ShapeDisc4(draws[s.type == 4 ? 2 : 1], draws[s.type == 4 ? 3 : 2], dx, dy);
        p = Vector3x4{_mm_mul_ps(x, s.radius), _mm_mul_ps(y, s.radius), _mm_setzero_ps()};
        d = Vector3x4{_mm_mul_ps(dx, s.sinA), _mm_mul_ps(dy, s.sinA), s.cosA};
        break;
    }
    case 5:
    {
        // x from the third draw, z from the first.
        const auto side = [](F4 half, F4 v) { return _mm_sub_ps(_mm_mul_ps(half, _mm_sub_ps(Set1(1.0F), v)), _mm_mul_ps(half, v)); };
        p = Vector3x4{side(s.half[0], u(2)), side(s.half[1], u(1)), side(s.half[2], u(0))};
        d = Vector3x4{_mm_setzero_ps(), _mm_setzero_ps(), Set1(1.0F)};
        break;
    }
    default:
    {
        F4 x, y;
        if (s.type == 8)
            ShapeDisc4(draws[0], draws[1], x, y);
        else
            ShapeCircle4(draws[0], x, y);
        d = Vector3x4{_mm_mul_ps(x, s.sinA), _mm_mul_ps(y, s.sinA), s.cosA};
        const Vector3x4 n = ShapeNormalizeOrZero4(d);
        const F4 l = _mm_mul_ps(u(s.type == 8 ? 2 : 1), s.length);
        p = Vector3x4{_mm_add_ps(_mm_mul_ps(x, s.radius), _mm_mul_ps(n.x, l)), _mm_add_ps(_mm_mul_ps(y, s.radius), _mm_mul_ps(n.y, l)),
                      _mm_mul_ps(n.z, l)};
        break;
    }
    }
}

// EmitterStoreData on four particles: their random direction from the last two draws when the shape
// spreads, then offsets and velocities; the axes of rotation one particle at a time.
void ShapeStore4(const ShapeSettings4& s, const uint32_t* const draws[kShapeMaxDraws], int drawCount, const Matrix4x4f& emitter,
                 const Vector3f& scale, ParticleSystemParticles& ps, size_t index, size_t lanes, particlesimd::Vector3x4 p,
                 particlesimd::Vector3x4 d)
{
    using namespace particlesimd;
    if (s.spread)
    {
        const F4 z = _mm_sub_ps(Set1(1.0F), _mm_mul_ps(Set1(2.0F), FloatFromRandom(LoadInt(draws[drawCount - 2]))));
        F4 sine, cosine;
        SinCos(ShapeAngle4(FloatFromRandom(LoadInt(draws[drawCount - 1]))), sine, cosine);
        const F4 r = _mm_sqrt_ps(_mm_max_ps(_mm_setzero_ps(), _mm_sub_ps(Set1(1.0F), _mm_mul_ps(z, z))));
        d = Vector3x4{_mm_mul_ps(cosine, r), _mm_mul_ps(r, sine), z};
    }
    // The box's +z needs no normalising.
    if (s.type != 5 || s.spread)
        d = ShapeNormalizeOrZero4(d);
    p = Vector3x4{_mm_mul_ps(p.x, Set1(scale.x)), _mm_mul_ps(p.y, Set1(scale.y)), _mm_mul_ps(p.z, Set1(scale.z))};
    const Matrix3x4 m(emitter);
    // The emitter's translation is added and taken off again, as the matrix applies it to a point. The
    // identity (every system that simulates in local space) changes nothing but the sign of a zero.
    const bool turned = !s.identity;
    if (turned)
    {
        const Vector3x4 t{Set1(emitter.GetPtr()[12]), Set1(emitter.GetPtr()[13]), Set1(emitter.GetPtr()[14])};
        p = Sub(Add(m.MultiplyVector3(p), t), t);
    }

    Vector3f positions[4], velocities[4];
    Vector3f* position = ps.position.data() + index;
    Vector3f* velocity = ps.velocity.data() + index;
    if (lanes < 4)
    {
        // The last particles of the call go through a block of their own.
        for (size_t k = 0; k < 4; ++k)
        {
            positions[k] = k < lanes ? position[k] : Vector3f(0.0F, 0.0F, 0.0F);
            velocities[k] = k < lanes ? velocity[k] : Vector3f(0.0F, 0.0F, 0.0F);
        }
        position = positions;
        velocity = velocities;
    }
    AddToVector3(position, p);
    const F4 speed = Magnitude(LoadVector3(velocity));
    const Vector3x4 v = Mul(d, speed);
    StoreVector3(velocity, turned ? m.MultiplyVector3(v) : v);
    if (lanes < 4)
        for (size_t k = 0; k < lanes; ++k)
        {
            ps.position[index + k] = positions[k];
            ps.velocity[index + k] = velocities[k];
        }
    if (ps.usesAxisOfRotation)
    {
        Vector3f offsets[4], directions[4];
        StoreVector3(offsets, p);
        StoreVector3(directions, d);
        for (size_t k = 0; k < lanes; ++k)
            ps.axisOfRotation[index + k] = ShapeAxisOfRotation(directions[k], offsets[k]);
    }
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
        ps.axisOfRotation[index] = ShapeAxisOfRotation(d, p);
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
    ShapeSettings4 settings;
    settings.type = type;
    settings.spread = randomDirection;
    settings.identity = std::memcmp(emitter.GetPtr(), Matrix4x4f::identity.GetPtr(), 16 * sizeof(float)) == 0;
    settings.radius = particlesimd::Set1(radius);
    settings.length = particlesimd::Set1(length);
    settings.sinA = particlesimd::Set1(std::sin(phiA));
    settings.cosA = particlesimd::Set1(std::cos(phiA));
    settings.half[0] = particlesimd::Set1(boxX * 0.5F);
    settings.half[1] = particlesimd::Set1(boxY * 0.5F);
    settings.half[2] = particlesimd::Set1(boxZ * 0.5F);
    const int drawCount = ShapeDrawCount(type, randomDirection);
    // The cones spread their directions themselves; the other shapes take a random direction.
    const bool cone = type == 4 || type == 7;
    ShapeSettings4 storeSettings = settings;
    storeSettings.spread = randomDirection && !cone;
    uint32_t table[kShapeMaxDraws][kShapeChunk];
    for (size_t chunk = first; chunk < count; chunk += kShapeChunk)
    {
        const size_t n = std::min(kShapeChunk, count - chunk);
        ShapeTakeDraws(m_Random, table, n, drawCount);
        for (size_t p = 0; p < n; p += 4)
        {
            const uint32_t* draws[kShapeMaxDraws];
            for (int k = 0; k < kShapeMaxDraws; ++k)
                draws[k] = &table[k][p];
            particlesimd::Vector3x4 offset, direction;
            ShapePlace4(settings, draws, offset, direction);
            ShapeStore4(storeSettings, draws, drawCount, emitter, scale, ps, chunk + p, std::min<size_t>(4, n - p), offset, direction);
        }
    }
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
