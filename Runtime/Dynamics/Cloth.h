#pragma once
// Nerin::Cloth (class 183, abstract): the behaviour that owns one kit cloth built from a mesh. It checks
// and forwards the parameters both cloth kinds share, cooks the cloth mesh, fills the kit's description and
// keeps the buffers vertices flow through: the kit writes positions, normals and indices into the
// simulation buffers after each step; a renderer draws those directly (shared mode) or render buffers
// gathered from them through the vertex remap (separate mode, when welded vertices differ in their
// attributes). Each fixed step hands the kit an external acceleration with a random part drawn from the
// one generator all cloths share. The simulation pauses while the suspend count (renderers out of sight,
// plus one while disabled) is above 0. Main thread; the kit writes the buffers inside its step.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Filters/Misc/ClothRenderSource.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Utilities/dynamic_array.h"

class Mesh;

namespace Nerin
{
// The generator of every cloth's random acceleration: x = 1, each next word 1812433253 × previous + 1.
extern Rand gClothRand;
// A draw of the generator as a number in [0, 1): the low 23 bits times 2^-23.
inline float ClothRandomUnit(uint32_t draw) { return float(draw & 0x7FFFFFU) * (1.0F / 8388608.0F); }

class Cloth : public Behaviour, public IClothRenderSource
{
    NERIN_DECLARE_OBJECT(Cloth, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Cloth)
public:
    Cloth(MemLabelId label, ObjectCreationMode mode);
    ~Cloth() override;

    // Render processing: tear bookkeeping, then the render arrays follow the simulation.
    void ProcessMeshForRenderer() override;
    virtual void PauseSimulation();
    virtual void ResumeSimulation();
    virtual void Create() = 0;
    virtual void Cleanup();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;
    void FixedUpdate() override;
    void SetEnabled(bool enabled) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Range-checked setters: a value out of range logs its bound's message and the bound is used; a
    // changed value wakes the cloth at the next fixed step; a live cloth gets it at once.
    void SetBendingStiffness(float value);
    float GetBendingStiffness() const { return m_BendingStiffness; }
    void SetStretchingStiffness(float value);
    float GetStretchingStiffness() const { return m_StretchingStiffness; }
    void SetDamping(float value);
    float GetDamping() const { return m_Damping; }
    void SetThickness(float value);
    float GetThickness() const { return m_Thickness; }
    void SetUseGravity(bool value);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetSelfCollision(bool value);
    bool GetSelfCollision() const { return m_SelfCollision; }
    void SetExternalAcceleration(const Vector3f& value) { m_ExternalAcceleration = value; }
    const Vector3f& GetExternalAcceleration() const { return m_ExternalAcceleration; }
    void SetRandomAcceleration(const Vector3f& value) { m_RandomAcceleration = value; }
    const Vector3f& GetRandomAcceleration() const { return m_RandomAcceleration; }
    // The whole simulation buffers, as scripts read them.
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    const dynamic_array<Vector3f>& GetNormals() const { return m_Normals; }

    // true adds a reason to pause, false removes one (renderers out of and back in sight).
    void SetSuspended(bool suspended) override;
    int GetSuspendCount() const { return m_SuspendCount; }
    bool IsSuspended() const { return m_IsSuspended; }
    bool GetNeedToWakeUp() const { return m_NeedToWakeUp; }
    physkit::ClothHandle GetKitCloth() const { return m_Cloth; }
    physkit::SceneHandle GetClothScene() const { return m_ClothScene; }
    bool IsSharedMode() const { return m_VertexRemap.empty(); }

    // IClothRenderSource.
    uint32_t GetProcessedVertexCount() const override { return m_NumVertices; }
    uint32_t GetNewDataCount() const override { return m_NumVerticesFromKit; }
    void ClearNewData() override { m_NumVerticesFromKit = 0; }
    ClothRenderMesh GetRenderMesh() override;

    // The building blocks of the kinds' Create. SetupMeshData fills the buffers from m_Mesh (false when
    // its collision data cannot be extracted); SetupClothDesc fills the receive buffers, the parameters
    // and the flags; CookClothMesh logs "Failed cooking cloth" and answers null on failure.
    bool SetupMeshData(bool worldSpace, bool positionsOnly, float tearMemoryFactor);
    void SetupClothDesc(physkit::ClothDesc& desc, bool tearable);
    physkit::ClothMeshHandle CookClothMesh(bool tearable);
    void SetupMeshBuffers(physkit::ClothReceiveBuffers& buffers);

    // The randomised external acceleration of one step: three draws of the shared generator.
    Vector3f DrawExternalAcceleration() const;

    // Simulation buffers and counts; the kit writes the first three arrays and the "FromKit" counts.
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<Vector3f> m_Normals;
    dynamic_array<uint16_t> m_Indices;
    dynamic_array<uint16_t> m_ParentIndices;
    dynamic_array<uint16_t> m_VertexRemap;
    uint32_t m_NumVertices = 0;
    uint32_t m_NumIndices = 0;
    uint32_t m_NumVerticesFromKit = 0;
    uint32_t m_NumIndicesFromKit = 0;
    uint32_t m_NumParentIndicesFromKit = 0;

    // Render data.
    dynamic_array<Vector3f> m_RenderVertices;
    dynamic_array<Vector3f> m_RenderNormals;
    dynamic_array<uint16_t> m_RenderIndices;
    dynamic_array<Vector2f> m_UV;
    dynamic_array<Vector2f> m_UV1;
    dynamic_array<ColorRGBA32> m_Colors;
    dynamic_array<Vector4f> m_Tangents;
    uint32_t m_NumRenderVertices = 0;
    uint32_t m_NumRenderIndices = 0;

protected:
    // The kinds' parameter changes: the wake flag and the kit flag helper.
    void MarkChanged() { m_NeedToWakeUp = true; }
    void SetKitFlag(uint32_t flag, bool set);
    // Shared by the kinds: the range check of a parameter (messages as logged).
    static float CheckUnitRange(float value);     // 0 to 1
    static float CheckNonNegative(float value);   // 0 or more
    static float CheckPositive(float value);      // above 0 (0 or less becomes 0)
    static float CheckPositiveUnit(float value);  // above 0, at most 1

    // The arrays the renderer draws: the simulation arrays or the render arrays.
    dynamic_array<Vector3f>* m_ViewVertices = &m_Vertices;
    dynamic_array<Vector3f>* m_ViewNormals = &m_Normals;
    dynamic_array<uint16_t>* m_ViewIndices = &m_Indices;

    float m_BendingStiffness = 0.0F;
    float m_StretchingStiffness = 1.0F;
    float m_Damping = 0.0F;
    float m_Thickness = 0.2F;
    bool m_UseGravity = true;
    bool m_SelfCollision = false;
    Vector3f m_ExternalAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f m_RandomAcceleration = Vector3f(0.0F, 0.0F, 0.0F);

    PPtr<Mesh> m_Mesh;
    physkit::ClothHandle m_Cloth;
    physkit::SceneHandle m_ClothScene;
    int m_SuspendCount = 0;
    bool m_IsSuspended = false;
    bool m_NeedToWakeUp = false;

private:
    // After a read: a stored thickness above the kit's largest is read as the largest, NaN as the default
    // (0 or less is left to SetThickness's bound); AwakeFromLoad, on the main thread, names the cloth.
    void RefuseStoredThickness();
    float m_RefusedThickness = 0.0F;
    bool m_ThicknessRefused = false;
    void ResetParameters();
    void ApplySuspendCount();
    BehaviourListNode m_FixedUpdateNode;
};

template<class TransferFunction>
void Cloth::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BendingStiffness, "m_BendingStiffness");
    transfer.Transfer(m_StretchingStiffness, "m_StretchingStiffness");
    transfer.Transfer(m_Damping, "m_Damping");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_UseGravity, "m_UseGravity");
    transfer.Transfer(m_SelfCollision, "m_SelfCollision");
    transfer.Align();
    transfer.Transfer(m_ExternalAcceleration, "m_ExternalAcceleration");
    transfer.Transfer(m_RandomAcceleration, "m_RandomAcceleration");
    if (transfer.IsReading())
        RefuseStoredThickness();
}
} // namespace Nerin

void RegisterClass_Cloth();
