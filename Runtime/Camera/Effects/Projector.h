#pragma once
// Projector (class 119): projects its material onto the scene like a slide projector. As a camera
// renderable (queue = its material's render queue when the projector was enabled, 2000 read as 2501, 2501
// without a material) it culls the scene with its own frustum while a camera renders and draws every
// renderer that the camera also sees once more with each pass of the material, with the built-in
// matrices "_Projector" (texture space, 0 to 1 across the frustum after division by w),
// "_ProjectorDistance" (x = depth / far) and "_ProjectorClip" (x = (depth - near) / (far - near)), all
// from object space. Subsets whose own shader's active sub-shader tags "IGNOREPROJECTOR" "true" are
// skipped. Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Effects/EffectsLayerMask.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Matrix4x4.h"

namespace Nerin { class Material; }

class Projector : public Behaviour, public Renderable
{
    NERIN_DECLARE_OBJECT(Projector, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Projector)
public:
    Projector(MemLabelId label, ObjectCreationMode mode);
    ~Projector() override;

    void Reset() override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;
    void RenderRenderable(bool replacementShaderInUse) override;

    // The projection: orthographic from +-aspect x size, +-size, or perspective.
    void CalculateProjectionMatrix(Matrix4x4f& out) const;
    // projection x S(1, 1, -1) x world-to-projector (the transform without scale).
    void GetProjectorToPerspectiveMatrix(Matrix4x4f& out) const;
    // The three matrices of a draw, from world space.
    void CalculateMatrices(Matrix4x4f& projector, Matrix4x4f& distance, Matrix4x4f& clip) const;

    float m_NearClipPlane;
    float m_FarClipPlane;
    float m_FieldOfView;
    float m_AspectRatio;
    bool m_Orthographic;
    float m_OrthographicSize;
    EffectsLayerMask m_IgnoreLayers;
    PPtr<Nerin::Material> m_Material;

    static void InitializeClass();

private:
    Matrix4x4f GetWorldToProjectorMatrix() const;
};

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", TransferMetaFlags(0x800));
    transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", TransferMetaFlags(0x800));
    transfer.Transfer(m_FieldOfView, "m_FieldOfView", TransferMetaFlags(0x800));
    transfer.Transfer(m_AspectRatio, "m_AspectRatio");
    transfer.Transfer(m_Orthographic, "m_Orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    transfer.Transfer(m_Material, "m_Material", TransferMetaFlags(0x800));
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}

// The camera-renderable key of a material's render queue.
int ProjectorRenderQueue(int materialQueue);
void RegisterClass_Projector();
