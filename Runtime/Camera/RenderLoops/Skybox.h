#pragma once
// Skybox (class 45): a behaviour on a camera's game object whose material replaces the level's skybox
// for that camera. Skybox::RenderSkybox draws a skybox material around a camera: a cube scaled to ten
// times the far plane around the camera, at the far end of the depth range; a shader with six passes
// draws one face per pass (+z, -z, +x, -x, +y, -y) from the device's dynamic vertex buffer, any other
// pass count draws the whole cube per pass in immediate mode with the positions as texture coordinates.
// Main thread only.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"

class Camera;
namespace Nerin { class Material; }

class Skybox : public Behaviour
{
    NERIN_DECLARE_OBJECT(Skybox, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Skybox)
public:
    Skybox(MemLabelId label, ObjectCreationMode mode);
    ~Skybox() override;

    void AddToManager() override {}
    void RemoveFromManager() override {}

    void SetMaterial(Nerin::Material* material);
    // Null when unset or unresolvable (loaded through the persistent manager when not in memory).
    Nerin::Material* GetMaterial() const;

    static void RenderSkybox(Nerin::Material* material, const Camera& camera);

private:
    PPtr<Nerin::Material> m_CustomSkybox;
};

template<class TransferFunction>
void Skybox::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_CustomSkybox, "m_CustomSkybox", TransferMetaFlags(0x800));
}

// The face vertices (x, y, z, u, v), four per face in face order.
extern const float kSkyboxVB[24][5];
void RegisterClass_Skybox();
