#pragma once
// The stored settings of the shape module and of the thirteen optional modules of a particle system,
// each with its defaults and, where it has one, the consistency check that runs after every transfer.
// Their per-particle work is built on these records; a record here only holds and checks its settings.
// Every module's layout is the base's "enabled" and an alignment to 4, then the fields below in order.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/ParticleSystemCurves.h"
#include "Runtime/Particles/ParticleSystemGradients.h"
#include "Runtime/Particles/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class Mesh;
class MinMaxAABB;
class PlaneColliderCache_dense_hashmap;
class ParticleSystem;
class Transform;
struct ParticleSystemParticles;
struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// One vertex of the emitting mesh as the shape module copies it.
struct ParticleSystemEmitterMeshVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
};

// One triangle of the emitting mesh: its area and its three vertex indices.
struct MeshTriangleData
{
    float area;
    uint16_t indices[3];
};

// a's area > b's area: the triangles are kept largest first.
bool CompareMeshTriangleData(const MeshTriangleData& a, const MeshTriangleData& b);
// Barycentric weights of a point on one edge of a triangle (three draws; the third picks the edge, each
// of the three with the same chance).
Vector3f RandomBarycentricCoordEdge(Rand& rand);
// A point of the mesh's triangles, the triangle chosen by area (one draw), then its weights (two draws
// on the triangle, three on an edge). The normal is not normalised.
void GetPositionMesh(Vector3f& position, Vector3f& normal, ColorRGBA32& color, const ParticleSystemEmitterMeshVertex* vertices,
                     size_t vertexCount, const MeshTriangleData* triangles, size_t triangleCount, float totalArea, Rand& rand, bool edge);
// Offsets particle index by the shape's offset p (scaled, turned by the emitter matrix without its
// translation) and turns its velocity to direction d keeping the speed; with randomDirection d is first
// replaced by a random unit vector (two more draws). p and d are rewritten with what was stored.
void EmitterStoreData(const Matrix4x4f& emitter, const Vector3f& scale, ParticleSystemParticles& ps, size_t index, Vector3f& p,
                      Vector3f& d, Rand& rand, bool randomDirection);

// A layer mask as the collision module stores it: a "BitField" of version 2 holding "m_Bits".
struct ParticleSystemLayerMask
{
    uint32_t m_Bits = 0xFFFFFFFFU;
    static const char* GetTypeString() { return "BitField"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", TransferMetaFlags(0x400001));
    }
};

// Where new particles start and which way they head (types 0..9: sphere, sphere shell, hemisphere,
// hemisphere shell, cone, box, mesh, cone base edge, cone volume, cone volume shell). Stored in version 2;
// a version-1 cone read through its type tree always spread its directions, so it reads with
// randomDirection set.
class ShapeModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ShapeModule)
    ShapeModule();
    // type into [0, 9], placementMode into [0, 2], angle into [0, 90], radius at least 0.01, length and
    // the box sizes at least 0.
    void CheckConsistency();
    Rand& GetRandom() { return m_Random; }
    void ResetSeed(const ParticleSystemReadOnlyState& roState);
    // Shapes particles first.. of the container: offsets their positions and turns their velocities.
    void Start(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
               const Matrix4x4f& emitter, size_t first, float t);
    // Rebuilds the mesh cache from mesh (none: empty). A first submesh that is neither a triangle list
    // nor a strip forgets the mesh.
    void DidModifyMeshData(const Mesh* mesh);
    // Forgets the mesh; the stale cache is never used without one.
    void DidDeleteMesh() { m_CachedMesh = nullptr; }
    const Mesh* GetCachedMesh() const { return m_CachedMesh; }
    size_t GetMeshVertexCount() const { return m_VertexCount; }
    size_t GetMeshTriangleCount() const { return m_TriangleCount; }
    const MeshTriangleData* GetMeshTriangles() const { return m_Triangles.data(); }
    float GetMeshTotalArea() const { return m_TotalArea; }
    // The shape's part of the estimated bounds of a system simulated in closed form: the shape box
    // scaled by scale, widened by the travel of the start speeds (s0, s1) along the directions it can give.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Vector3f& scale, Vector2f travel) const;

    int32_t type;
    float radius;
    float angle;
    float length;
    float boxX, boxY, boxZ;
    int32_t placementMode;
    PPtr<Mesh> mesh;
    bool randomDirection;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TransferBase(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(length, "length");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
        if (transfer.IsReading() && transfer.IsOldVersion(1) && type == 4)
            randomDirection = true;
    }

private:
    Rand m_Random;
    const Mesh* m_CachedMesh = nullptr;
    std::vector<ParticleSystemEmitterMeshVertex> m_Vertices;
    std::vector<MeshTriangleData> m_Triangles;
    // The running sums of the sorted triangles' areas, searched by halving.
    std::vector<float> m_AreaSums;
    size_t m_VertexCount = 0;
    size_t m_TriangleCount = 0;
    float m_TotalArea = 0.0F;
};

// Size over lifetime, rotation over lifetime: one curve each.
class SizeModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(SizeModule)
    SizeModule() : ParticleSystemModule(false) {}
    // Multiplies sizes first..end by the curve at each particle's age, negative values as 0.
    void Update(const ParticleSystemParticles& ps, float* size, size_t first, size_t end) const;
    MinMaxCurve curve;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class RotationModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(RotationModule)
    RotationModule() : ParticleSystemModule(false) {}
    // Adds the curve at each particle's age to its rotational speed (nothing without that array).
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t first, size_t end) const;
    // Closed form over all particles: rotation += start lifetime x the integrated curve at the age.
    void UpdateProcedural(const ParticleSystemState& state, ParticleSystemParticles& ps) const;
    MinMaxCurve curve;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
    }
};

class ColorModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ColorModule)
    ColorModule() : ParticleSystemModule(false) {}
    // Multiplies colours first..end by the gradient at each particle's age.
    void Update(const ParticleSystemParticles& ps, ColorRGBA32* color, size_t first, size_t end) const;
    MinMaxGradient gradient;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(gradient, "gradient");
    }
};

// Texture sheet animation.
class UVModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(UVModule)
    UVModule();
    // animationType into [0, 1]; tiles at least 1; cycles a whole number of at least 1; rowIndex into
    // [0, tilesY - 1]; frameOverTime's scalar into [0, 1] with its forms rebuilt.
    void CheckConsistency();
    // The sheet positions in [0, 1) of particles first..end-1 from their age: the whole sheet, or one
    // row (random per particle, or rowIndex).
    void Update(const ParticleSystemParticles& ps, float* sheet, size_t first, size_t end) const;
    void GetNumTiles(int& tilesAcross, int& tilesDown) const
    {
        tilesAcross = tilesX;
        tilesDown = tilesY;
    }

    MinMaxCurve frameOverTime;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    bool randomRow;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(frameOverTime, "frameOverTime");
        transfer.Transfer(tilesX, "tilesX");
        transfer.Transfer(tilesY, "tilesY");
        transfer.Transfer(animationType, "animationType");
        transfer.Transfer(rowIndex, "rowIndex");
        transfer.Transfer(cycles, "cycles");
        transfer.Transfer(randomRow, "randomRow");
        transfer.Align();
    }
};

// The matrices between a module's space and the simulation space for one transform: toSimulation brings
// the module's vectors into the simulation space, toModule (filled only where the module needs it) the
// other way; both the identity and convert false when the two spaces are the same.
struct ParticleSystemSpaceMatrices
{
    Matrix4x4f toSimulation;
    Matrix4x4f toModule;
    bool convert = false;
};

// The space matrices of the modules that move particles, worked out once for all the steps taken while
// the transform stays where it is (filled for the enabled modules).
struct ParticleSystemMotionSpaces
{
    ParticleSystemSpaceMatrices velocity;
    ParticleSystemSpaceMatrices force;
    ParticleSystemSpaceMatrices externalForces;
    ParticleSystemSpaceMatrices clampVelocity;
};

class VelocityModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(VelocityModule)
    VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}
    // Adds the curves at each particle's age to its animated velocity.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t first, size_t end) const;
    // The same with the matrices of GetSpaceMatrices for the state's transform.
    void Update(ParticleSystemParticles& ps, size_t first, size_t end, const ParticleSystemSpaceMatrices& space) const;
    void GetSpaceMatrices(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemSpaceMatrices& out) const;
    // Closed form: position += start lifetime x the integrated curves; animated velocity += the curves.
    void UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps) const;
    // The displacements the curves can give over a life of maxLifetime.
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const;
    MinMaxCurve x, y, z;
    bool inWorldSpace;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
};

class ForceModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ForceModule)
    ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false), random(0) {}
    // Adds the curves at each particle's age times dt to its velocity.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t first, size_t end, float dt);
    // The same with the matrices of GetSpaceMatrices for the state's transform; where steps is given,
    // each particle's own step (particle i's at steps[i - first]) takes the place of dt.
    void Update(ParticleSystemParticles& ps, size_t first, size_t end, float dt, const ParticleSystemSpaceMatrices& space,
                const float* steps = nullptr);
    void GetSpaceMatrices(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemSpaceMatrices& out) const;
    // Closed form: position += T² x the double integral, velocity += T x the integral (T the start lifetime).
    void UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps) const;
    void CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& localToWorld, float maxLifetime) const;
    MinMaxCurve x, y, z;
    bool inWorldSpace;
    bool randomizePerFrame;
    // Draws of the per-frame random mode; never reseeded.
    Rand random;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        transfer.Align();
    }
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ExternalForcesModule)
    ExternalForcesModule() : ParticleSystemModule(false), multiplier(1.0F) {}
    // Main thread, before the jobs: the snapshot of the active wind zones into the state.
    void AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state) const;
    // Main thread, after the jobs: frees the snapshot.
    static void FreeCache(ParticleSystemState& state);
    // The zones' forces over dt added to the velocities of particles first..end.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t first, size_t end, float dt) const;
    // The same with the matrices of GetSpaceMatrices for the state's transform; where steps is given,
    // each particle's own step (particle i's at steps[i - first]) takes the place of dt.
    void Update(const ParticleSystemState& state, ParticleSystemParticles& ps, size_t first, size_t end, float dt,
                const ParticleSystemSpaceMatrices& space, const float* steps = nullptr) const;
    // The zones are in world space: toSimulation is the inverse of the transform for a system in local space.
    static void GetSpaceMatrices(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemSpaceMatrices& out);
    float multiplier;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(multiplier, "multiplier");
    }
};

// Limit velocity over lifetime.
class ClampVelocityModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ClampVelocityModule)
    ClampVelocityModule() : ParticleSystemModule(false), separateAxis(false), inWorldSpace(false), dampen(1.0F) {}
    // dampen into [0, 1]; the four scalars at least 0 (a NaN becomes 0) with their forms rebuilt.
    void CheckConsistency();
    // Damps the excess over the limit of the total velocities of particles first..end.
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t first, size_t end) const;
    // The same with the matrices of GetSpaceMatrices for the state's transform.
    void Update(ParticleSystemParticles& ps, size_t first, size_t end, const ParticleSystemSpaceMatrices& space) const;
    // Both ways for the separate axes; the identity (unused) for the magnitude.
    void GetSpaceMatrices(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemSpaceMatrices& out) const;
    MinMaxCurve x, y, z, magnitude;
    bool separateAxis;
    bool inWorldSpace;
    float dampen;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
};

// The by-speed modules map speeds range.x..range.y to 0..1 and keep at least 0.001 between the ends.
class SizeBySpeedModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(SizeBySpeedModule)
    SizeBySpeedModule() : ParticleSystemModule(false), range(0.0F, 1.0F) {}
    // range.x = min(x, y - 0.001).
    void CheckConsistency();
    void Update(const ParticleSystemParticles& ps, float* size, size_t first, size_t end) const;
    MinMaxCurve curve;
    Vector2f range;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(RotationBySpeedModule)
    RotationBySpeedModule() : ParticleSystemModule(false), range(0.0F, 1.0F) {}
    // range.y = max(y, x + 0.001).
    void CheckConsistency();
    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t first, size_t end) const;
    MinMaxCurve curve;
    Vector2f range;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(curve, "curve");
        transfer.Transfer(range, "range");
    }
};

class ColorBySpeedModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(ColorBySpeedModule)
    ColorBySpeedModule() : ParticleSystemModule(false), range(0.0F, 1.0F) {}
    // range.x = min(x, y - 0.001).
    void CheckConsistency();
    void Update(const ParticleSystemParticles& ps, ColorRGBA32* color, size_t first, size_t end) const;
    MinMaxGradient gradient;
    Vector2f range;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(gradient, "gradient");
        transfer.Transfer(range, "range");
    }
};

enum
{
    kParticleSystemCollisionPlanes = 6
};

class CollisionModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(CollisionModule)
    CollisionModule();
    ~CollisionModule() override;
    // dampen into [0, 1], bounce into [0, 2], energyLossOnCollision into [0, 1], particleRadius at least
    // 0.01.
    void CheckConsistency();

    // Main thread, before the system's job while the module is enabled: the planes of the six slots in
    // the system's simulation space. Empties the plane cache after a level load.
    void AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state);
    // Main thread, after the job, always: releases the planes.
    static void FreeCache(ParticleSystemState& state);
    // In the system's job, once per simulation step after integration: detects collisions of particles
    // fromIndex.. with the planes or the physics world and answers them (reflection, lifetime, kills,
    // collision sub-emissions and events).
    void Update(ParticleSystem& system, ParticleSystemParticles& ps, size_t fromIndex, float dt);
    PlaneColliderCache_dense_hashmap& GetPlaneCache() { return *m_PlaneCache; }
    // A level was loaded: every cache empties before its next use.
    static void LevelWasLoaded();

    int32_t type;
    PPtr<Transform> planes[kParticleSystemCollisionPlanes];
    float dampen;
    float bounce;
    float energyLossOnCollision;
    float minKillSpeed;
    float particleRadius;
    ParticleSystemLayerMask collidesWith;
    int32_t quality;
    float voxelSize;
    bool collisionMessages;

private:
    std::unique_ptr<PlaneColliderCache_dense_hashmap> m_PlaneCache;
    uint32_t m_CacheGeneration;

public:
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kPlaneNames[kParticleSystemCollisionPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
        TransferBase(transfer);
        transfer.Transfer(type, "type");
        for (int i = 0; i < kParticleSystemCollisionPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
        transfer.Transfer(particleRadius, "particleRadius");
        transfer.Align();
        transfer.Transfer(collidesWith, "collidesWith");
        transfer.Transfer(quality, "quality");
        transfer.Align();
        transfer.Transfer(voxelSize, "voxelSize");
        transfer.Transfer(collisionMessages, "collisionMessages");
        transfer.Align();
    }
};

enum ParticleSystemSubType
{
    kParticleSystemSubTypeBirth = 0,
    kParticleSystemSubTypeCollision = 1,
    kParticleSystemSubTypeDeath = 2,
    kParticleSystemNumSubTypes = 3
};

// Sub-emitters: two slots each for birth, collision and death.
class SubModule : public ParticleSystemModule
{
public:
    NERIN_PARTICLE_MODULE_TYPE(SubModule)
    SubModule() : ParticleSystemModule(false) {}
    PPtr<ParticleSystem> subEmitterBirth[2];
    PPtr<ParticleSystem> subEmitterCollision[2];
    PPtr<ParticleSystem> subEmitterDeath[2];

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferBase(transfer);
        transfer.Transfer(subEmitterBirth[0], "subEmitterBirth");
        transfer.Transfer(subEmitterBirth[1], "subEmitterBirth1");
        transfer.Transfer(subEmitterCollision[0], "subEmitterCollision");
        transfer.Transfer(subEmitterCollision[1], "subEmitterCollision1");
        transfer.Transfer(subEmitterDeath[0], "subEmitterDeath");
        transfer.Transfer(subEmitterDeath[1], "subEmitterDeath1");
    }
};
