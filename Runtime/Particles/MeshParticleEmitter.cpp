#include "Runtime/Particles/MeshParticleEmitter.h"

#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Particles/LegacyEmitterSetup.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    Vector3f MeshNormalUnitOrZero(const Vector3f& v)
    {
        const float squared = SqrMagnitude(v);
        return squared != 0.0F ? v / std::sqrt(squared) : v;
    }

    bool IsDegenerateStripTriangle(const uint16_t* indices, int k)
    {
        const uint16_t a = indices[k - 2], b = indices[k - 1], c = indices[k];
        return a == b || b == c || a == c;
    }

    const Vector3f kMeshEmitterOrigin(0.0F, 0.0F, 0.0F);

    // Two draws folded into the triangle: b1 + b2 <= 1.
    void MeshTriangleWeights(Rand& rand, float& b1, float& b2, float& b3)
    {
        b1 = rand.GetFloat();
        b2 = rand.GetFloat();
        if (b1 + b2 > 1.0F)
        {
            b1 = 1.0F - b1;
            b2 = 1.0F - b2;
        }
        b3 = 1.0F - b1 - b2;
    }
}

NERIN_IMPLEMENT_CLASS(MeshParticleEmitter, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)
INSTANTIATE_TEMPLATE_TRANSFER(MeshParticleEmitter)

MeshParticleEmitter::MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_InterpolateTriangles(false), m_Systematic(false), m_MinNormalVelocity(0.0F), m_MaxNormalVelocity(0.0F), m_VertexCursor(0)
{
}

MeshParticleEmitter::~MeshParticleEmitter() = default;

void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0F;
    m_MaxNormalVelocity = 0.0F;
}

void MeshParticleEmitter::SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation, int firstIndex)
{
    const TimeManager* time = GetTimeManagerPtr();
    const float dt = time != nullptr ? time->GetDeltaTime() : 0.0F;
    Mesh* mesh = m_Mesh;
    Matrix4x4f scale;
    scale.SetIdentity();
    if (Transform* transform = QueryComponent<Transform>())
        transform->CalculateTransformMatrixScaleDelta(scale);
    Matrix3x3f normalMatrix = rotation;
    normalMatrix *= scale;
    normalMatrix.InvertTranspose();

    const size_t first = size_t(firstIndex);
    bool usable = mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->GetSubMeshFast(0).indexCount != 0 && mesh->GetVertexCount() > 0;
    const uint16_t* indices = usable ? mesh->GetSubMeshBuffer16(0) : nullptr;
    const int vertexCount = usable ? mesh->GetVertexCount() : 0;
    const int indexCount = usable ? int(mesh->GetSubMeshFast(0).indexCount) : 0;
    // Damaged indices naming no vertex make the mesh unusable rather than read past its vertices.
    usable = usable && indices != nullptr;
    for (int i = 0; usable && i < indexCount; ++i)
        usable = indices[i] < vertexCount;
    if (!usable)
    {
        for (size_t i = first; i < particles.size(); ++i)
        {
            SetupParticle(0, particles[i], velocityOffset, scale, rotation, normalMatrix, dt, &kMeshEmitterOrigin, nullptr);
            m_PrivateInfo.aabb.Encapsulate(particles[i].position);
        }
        return;
    }

    std::vector<Vector3f> positions(static_cast<size_t>(vertexCount));
    std::vector<Vector3f> normals;
    mesh->ExtractVertexArray(positions.data());
    if (mesh->GetAvailableChannels() & kShaderChannelMaskNormal)
    {
        normals.resize(size_t(vertexCount));
        mesh->ExtractNormalArray(normals.data());
    }
    const Vector3f* normalData = normals.empty() ? nullptr : normals.data();
    const int topology = mesh->GetSubMeshFast(0).topology;

    for (size_t i = first; i < particles.size(); ++i)
    {
        Particle& particle = particles[i];
        if (m_Systematic)
        {
            if (m_VertexCursor >= vertexCount)
                m_VertexCursor = 0;
            SetupParticle(m_VertexCursor, particle, velocityOffset, scale, rotation, normalMatrix, dt, positions.data(), normalData);
            if (++m_VertexCursor >= vertexCount)
                m_VertexCursor = 0;
        }
        else if (m_InterpolateTriangles)
        {
            if (topology == 0)
                SetupParticleTri(particle, velocityOffset, scale, rotation, normalMatrix, dt, positions.data(), normalData, indices, indexCount / 3);
            else if (topology == 1)
                SetupParticleStrip(particle, velocityOffset, scale, rotation, normalMatrix, dt, positions.data(), normalData, indices, indexCount);
            else
                continue;
        }
        else
        {
            const int vertex = int(gMeshEmitterRand.Get() % uint32_t(vertexCount));
            SetupParticle(vertex, particle, velocityOffset, scale, rotation, normalMatrix, dt, positions.data(), normalData);
        }
        m_PrivateInfo.aabb.Encapsulate(particle.position);
    }
}

void MeshParticleEmitter::SetupParticle(int vertex, Particle& particle, const Vector3f& velocityOffset, const Matrix4x4f& scale, const Matrix3x3f& rotation,
                                        const Matrix3x3f& normalMatrix, float deltaTime, const Vector3f* positions, const Vector3f* normals)
{
    InitParticleEnergy(gMeshEmitterRand, particle, deltaTime);
    const Vector3f v = scale.MultiplyPoint3(positions[vertex]);
    const Vector3f n = normals != nullptr ? MeshNormalUnitOrZero(normalMatrix.MultiplyVector3(normals[vertex])) : Vector3f(0.0F, 0.0F, 0.0F);
    FinishParticle(particle, v, n, velocityOffset, rotation, deltaTime);
}

void MeshParticleEmitter::SetupParticleTri(Particle& particle, const Vector3f& velocityOffset, const Matrix4x4f& scale, const Matrix3x3f& rotation,
                                           const Matrix3x3f& normalMatrix, float deltaTime, const Vector3f* positions, const Vector3f* normals,
                                           const uint16_t* indices, int triangleCount)
{
    // Fewer than three indices hold no triangle.
    if (triangleCount <= 0)
    {
        SetupParticle(0, particle, velocityOffset, scale, rotation, normalMatrix, deltaTime, &kMeshEmitterOrigin, nullptr);
        return;
    }
    Rand& rand = gMeshEmitterRand;
    InitParticleEnergy(rand, particle, deltaTime);
    const int k = int(rand.Get() % uint32_t(triangleCount));
    float b1, b2, b3;
    MeshTriangleWeights(rand, b1, b2, b3);
    const uint16_t i0 = indices[3 * k], i1 = indices[3 * k + 1], i2 = indices[3 * k + 2];
    const Vector3f v = scale.MultiplyPoint3(positions[i0] * b1 + positions[i1] * b2 + positions[i2] * b3);
    Vector3f n(0.0F, 0.0F, 0.0F);
    if (normals != nullptr)
        n = MeshNormalUnitOrZero(normalMatrix.MultiplyVector3(normals[i0] * b1 + normals[i1] * b2 + normals[i2] * b3));
    FinishParticle(particle, v, n, velocityOffset, rotation, deltaTime);
}

void MeshParticleEmitter::SetupParticleStrip(Particle& particle, const Vector3f& velocityOffset, const Matrix4x4f& scale, const Matrix3x3f& rotation,
                                             const Matrix3x3f& normalMatrix, float deltaTime, const Vector3f* positions, const Vector3f* normals,
                                             const uint16_t* indices, int indexCount)
{
    // No triangle to choose: a strip too short, or one pass over it finds only degenerate ones.
    bool anyTriangle = false;
    for (int k = 2; k < indexCount && !anyTriangle; ++k)
        anyTriangle = !IsDegenerateStripTriangle(indices, k);
    if (!anyTriangle)
    {
        SetupParticle(0, particle, velocityOffset, scale, rotation, normalMatrix, deltaTime, &kMeshEmitterOrigin, nullptr);
        return;
    }

    Rand& rand = gMeshEmitterRand;
    InitParticleEnergy(rand, particle, deltaTime);
    const uint32_t span = uint32_t(indexCount - 2);
    int k = 2 + int(rand.Get() % span);
    while (IsDegenerateStripTriangle(indices, k))
    {
        k = 2 + int(rand.Get() % span);
        while (IsDegenerateStripTriangle(indices, k) && k + 1 < indexCount)
            ++k;
    }
    float b1, b2, b3;
    MeshTriangleWeights(rand, b1, b2, b3);
    const uint16_t i0 = indices[k - 2], i1 = indices[k - 1], i2 = indices[k];
    const Vector3f v = scale.MultiplyPoint3(positions[i0] * b1 + positions[i1] * b2 + positions[i2] * b3);
    Vector3f n(0.0F, 0.0F, 0.0F);
    if (normals != nullptr)
        n = MeshNormalUnitOrZero(normalMatrix.MultiplyVector3(normals[i0] * b1 + normals[i1] * b2 + normals[i2] * b3));
    FinishParticle(particle, v, n, velocityOffset, rotation, deltaTime);
}

void MeshParticleEmitter::FinishParticle(Particle& particle, const Vector3f& v, const Vector3f& n, const Vector3f& velocityOffset,
                                         const Matrix3x3f& rotation, float deltaTime)
{
    Rand& rand = gMeshEmitterRand;
    LegacyEmitterSetup::Start(*this, rand, particle, velocityOffset, deltaTime);
    particle.position += rotation.MultiplyVector3(v);
    const float speed = RangedRandom(rand, m_MinNormalVelocity, m_MaxNormalVelocity);
    particle.velocity = velocityOffset + n * speed;
    LegacyEmitterSetup::RandomVelocity(*this, rand, particle, rotation);
    LegacyEmitterSetup::EndRotation(*this, rand, particle);
    LegacyEmitterSetup::EndColorAndSize(*this, rand, particle);
}
