#pragma once
// PhysicMaterial (class 134): the surface of colliders, friction, bounciness, how two touching materials
// combine, and a second friction along a direction. Each material owns one material of the active physics
// scene from its first AwakeFromLoad until MainThreadCleanup; colliders refer to it by its index. When it
// is the physics manager's default material, the scene's material 0 (used by shapes without a material)
// is kept equal to it by the setters that refresh the default (all but the two plain frictions). Without
// physics the setters only store. Main thread only.

#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/PhysicsKit/PhysicsKit.h"
#include "Runtime/Math/Vector3.h"

class PhysicMaterial : public NamedObject
{
    NERIN_DECLARE_OBJECT(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE(PhysicMaterial)
public:
    PhysicMaterial(MemLabelId label, ObjectCreationMode mode);
    ~PhysicMaterial() override;

    bool MainThreadCleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    float GetDynamicFriction() const { return m_DynamicFriction; }
    float GetStaticFriction() const { return m_StaticFriction; }
    float GetBounciness() const { return m_Bounciness; }
    int GetFrictionCombine() const { return m_FrictionCombine; }
    int GetBounceCombine() const { return m_BounceCombine; }
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    float GetDynamicFriction2() const { return m_DynamicFriction2; }
    float GetStaticFriction2() const { return m_StaticFriction2; }

    void SetDynamicFriction(float friction);
    void SetStaticFriction(float friction);
    // The kit gets the value as it is (the fields build it clamped to [0, 1]).
    void SetBounciness(float bounciness);
    void SetDynamicFriction2(float friction);
    void SetStaticFriction2(float friction);
    void SetFrictionCombine(int mode);
    void SetBounceCombine(int mode);
    void SetFrictionDirection2(const Vector3f& direction);

    bool IsDefaultMaterial() const;
    // Refreshes the scene's material 0 when this is the default material.
    void ChangedMaterial();
    void CopyMaterialToDefault() const;

    // The per-object copy a script reads from a collider: `material` when it was made for `owner`, else a
    // new copy named "<name> (Instance)" ("Default (Instance)" without a material). `owner` may be null.
    static PhysicMaterial* GetInstantiatedMaterial(PhysicMaterial* material, const Object* owner);

    // The kit material (none without physics) and its index (0xFFFF without one).
    physkit::MaterialHandle GetKitMaterial() const { return m_Material; }
    uint16_t GetMaterialIndex() const { return m_MaterialIndex; }
    int GetOwnerInstanceID() const { return m_Owner; }

    // For the manager's scene rebuild: hands back the kit material's description and forgets it, then
    // makes a new one from the description in the active scene.
    bool ReleaseKitMaterial(physkit::MaterialDesc& saved);
    void RecreateKitMaterial(const physkit::MaterialDesc& saved);

    static void InitializeClass();

private:
    physkit::MaterialDesc BuildDesc() const;
    void UpdateFrictionDirection2();
    void RefreshDefault();
    template<class Change> void ChangeKitMaterial(Change change);

    float m_DynamicFriction = 0.4F;
    float m_StaticFriction = 0.4F;
    float m_Bounciness = 0.0F;
    int m_FrictionCombine = 0;
    int m_BounceCombine = 0;
    Vector3f m_FrictionDirection2 = Vector3f(0.0F, 0.0F, 0.0F);
    float m_DynamicFriction2 = 0.0F;
    float m_StaticFriction2 = 0.0F;
    physkit::MaterialHandle m_Material;
    uint16_t m_MaterialIndex = 0xFFFF;
    int m_Owner = 0;
};

template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DynamicFriction, "dynamicFriction");
    transfer.Transfer(m_StaticFriction, "staticFriction");
    transfer.Transfer(m_Bounciness, "bounciness");
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(m_DynamicFriction2, "dynamicFriction2");
    transfer.Transfer(m_StaticFriction2, "staticFriction2");
}

void RegisterClass_PhysicMaterial();
