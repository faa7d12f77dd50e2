#pragma once
// MeshParticleEmitter (class 87): the legacy emitter whose particles start on the vertices (in order, or
// at random) or on random points of the triangles of a mesh, optionally pushed along the surface normal.
// The emitter transform's scale reaches the positions and, kept perpendicular, the normals. Without a
// usable mesh particles start at the emitter. Draws from gMeshEmitterRand in a fixed order. Main thread.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/ParticleEmitter.h"

class Mesh;
class Matrix4x4f;

class MeshParticleEmitter : public ParticleEmitter
{
    NERIN_DECLARE_OBJECT(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE(MeshParticleEmitter)
public:
    MeshParticleEmitter(MemLabelId label, ObjectCreationMode mode);
    ~MeshParticleEmitter() override;

    // Both flags off, both normal speeds 0.
    void Reset() override;
    // The mesh filter on the game object calls this with every new mesh.
    void SetMesh(PPtr<Mesh> mesh) { m_Mesh = mesh; }
    PPtr<Mesh> GetMesh() const { return m_Mesh; }

    // One particle on vertex i; normals may be null.
    void SetupParticle(int vertex, Particle& particle, const Vector3f& velocityOffset, const Matrix4x4f& scale, const Matrix3x3f& rotation,
                       const Matrix3x3f& normalMatrix, float deltaTime, const Vector3f* positions, const Vector3f* normals);
    void SetupParticleTri(Particle& particle, const Vector3f& velocityOffset, const Matrix4x4f& scale, const Matrix3x3f& rotation,
                          const Matrix3x3f& normalMatrix, float deltaTime, const Vector3f* positions, const Vector3f* normals,
                          const uint16_t* indices, int triangleCount);
    // A strip of fewer than three indices, or one whose triangles are all degenerate, places the particle
    // at the emitter.
    void SetupParticleStrip(Particle& particle, const Vector3f& velocityOffset, const Matrix4x4f& scale, const Matrix3x3f& rotation,
                            const Matrix3x3f& normalMatrix, float deltaTime, const Vector3f* positions, const Vector3f* normals,
                            const uint16_t* indices, int indexCount);

    bool m_InterpolateTriangles;
    bool m_Systematic;
    float m_MinNormalVelocity;
    float m_MaxNormalVelocity;
    int m_VertexCursor;

protected:
    void SetupParticles(ParticleArray& particles, const Vector3f& velocityOffset, const Matrix3x3f& rotation, int firstIndex) override;

private:
    // Steps after the surface point v and normal n are known.
    void FinishParticle(Particle& particle, const Vector3f& v, const Vector3f& n, const Vector3f& velocityOffset, const Matrix3x3f& rotation,
                        float deltaTime);
    PPtr<Mesh> m_Mesh;
};

template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Align();
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

void RegisterClass_MeshParticleEmitter();
