#include "Runtime/Dynamics/PhysicMaterial.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

NERIN_IMPLEMENT_CLASS(PhysicMaterial, &PhysicMaterial::InitializeClass, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)
INSTANTIATE_TEMPLATE_TRANSFER(PhysicMaterial)

using namespace physkit;

PhysicMaterial::PhysicMaterial(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

PhysicMaterial::~PhysicMaterial()
{
    MaterialDesc unused;
    ReleaseKitMaterial(unused);
}

bool PhysicMaterial::MainThreadCleanup()
{
    MaterialDesc unused;
    ReleaseKitMaterial(unused);
    return Super::MainThreadCleanup();
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    m_DynamicFriction = 0.4F;
    m_StaticFriction = 0.4F;
    m_Bounciness = 0.0F;
    m_FrictionCombine = 0;
    m_BounceCombine = 0;
    m_FrictionDirection2 = Vector3f(0.0F, 0.0F, 0.0F);
    m_DynamicFriction2 = 0.0F;
    m_StaticFriction2 = 0.0F;
}

MaterialDesc PhysicMaterial::BuildDesc() const
{
    MaterialDesc desc;
    desc.dynamicFriction = m_DynamicFriction;
    desc.staticFriction = m_StaticFriction;
    desc.restitution = std::clamp(m_Bounciness, 0.0F, 1.0F);
    desc.dynamicFrictionV = m_DynamicFriction2;
    desc.staticFrictionV = m_StaticFriction2;
    desc.dirOfAnisotropy = Vector3f(1.0F, 0.0F, 0.0F);
    desc.flags = 0;
    desc.frictionCombineMode = m_FrictionCombine;
    desc.restitutionCombineMode = m_BounceCombine;
    return desc;
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    const MaterialDesc desc = BuildDesc();
    if (kit->GetMaterialIndex(m_Material) != 0xFFFF)
        kit->SetMaterialDesc(m_Material, desc);
    else
    {
        m_Material = kit->CreateMaterial(GetDynamicsScene(), desc);
        m_MaterialIndex = kit->GetMaterialIndex(m_Material);
    }
    UpdateFrictionDirection2();
    if (IsDefaultMaterial())
        CopyMaterialToDefault();
}

template<class Change>
void PhysicMaterial::ChangeKitMaterial(Change change)
{
    PhysicsKit* kit = GetDynamicsSDK();
    MaterialDesc desc;
    if (kit == nullptr || !kit->GetMaterialDesc(m_Material, desc))
        return;
    change(desc);
    kit->SetMaterialDesc(m_Material, desc);
}

void PhysicMaterial::UpdateFrictionDirection2()
{
    const Vector3f direction = m_FrictionDirection2;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    ChangeKitMaterial([&](MaterialDesc& desc) {
        if (length < 0.1F)
        {
            desc.dirOfAnisotropy = Vector3f(0.0F, 0.0F, 0.0F);
            desc.flags &= ~uint32_t(kMaterialAnisotropic);
        }
        else
        {
            desc.dirOfAnisotropy = Vector3f(direction.x / length, direction.y / length, direction.z / length);
            desc.flags |= kMaterialAnisotropic;
        }
    });
}

void PhysicMaterial::SetDynamicFriction(float friction)
{
    m_DynamicFriction = friction;
    ChangeKitMaterial([&](MaterialDesc& desc) { desc.dynamicFriction = friction; });
}

void PhysicMaterial::SetStaticFriction(float friction)
{
    m_StaticFriction = friction;
    ChangeKitMaterial([&](MaterialDesc& desc) { desc.staticFriction = friction; });
}

void PhysicMaterial::SetBounciness(float bounciness)
{
    m_Bounciness = bounciness;
    ChangeKitMaterial([&](MaterialDesc& desc) { desc.restitution = bounciness; });
    RefreshDefault();
}

void PhysicMaterial::SetDynamicFriction2(float friction)
{
    m_DynamicFriction2 = friction;
    ChangeKitMaterial([&](MaterialDesc& desc) { desc.dynamicFrictionV = friction; });
    RefreshDefault();
}

void PhysicMaterial::SetStaticFriction2(float friction)
{
    m_StaticFriction2 = friction;
    ChangeKitMaterial([&](MaterialDesc& desc) { desc.staticFrictionV = friction; });
    RefreshDefault();
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    m_FrictionCombine = mode;
    ChangeKitMaterial([&](MaterialDesc& desc) { desc.frictionCombineMode = mode; });
    RefreshDefault();
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = mode;
    ChangeKitMaterial([&](MaterialDesc& desc) { desc.restitutionCombineMode = mode; });
    RefreshDefault();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    m_FrictionDirection2 = direction;
    UpdateFrictionDirection2();
    RefreshDefault();
}

bool PhysicMaterial::IsDefaultMaterial() const
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetDefaultMaterial() == this;
}

void PhysicMaterial::ChangedMaterial() { RefreshDefault(); }

void PhysicMaterial::RefreshDefault()
{
    if (IsDefaultMaterial())
        CopyMaterialToDefault();
}

void PhysicMaterial::CopyMaterialToDefault() const
{
    PhysicsKit* kit = GetDynamicsSDK();
    MaterialDesc desc;
    if (kit == nullptr || !kit->GetMaterialDesc(m_Material, desc))
        return;
    kit->SetMaterialDesc(kit->GetMaterialFromIndex(GetDynamicsScene(), 0), desc);
}

bool PhysicMaterial::ReleaseKitMaterial(MaterialDesc& saved)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr || !kit->GetMaterialDesc(m_Material, saved))
    {
        m_Material = MaterialHandle{};
        m_MaterialIndex = 0xFFFF;
        return false;
    }
    kit->ReleaseMaterial(m_Material);
    m_Material = MaterialHandle{};
    m_MaterialIndex = 0xFFFF;
    return true;
}

void PhysicMaterial::RecreateKitMaterial(const MaterialDesc& saved)
{
    PhysicsKit* kit = GetDynamicsSDK();
    if (kit == nullptr)
        return;
    m_Material = kit->CreateMaterial(GetDynamicsScene(), saved);
    m_MaterialIndex = kit->GetMaterialIndex(m_Material);
}

PhysicMaterial* PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, const Object* owner)
{
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material != nullptr && material->m_Owner == ownerID)
        return material;
    PhysicMaterial* instance = NERIN_NEW(PhysicMaterial, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(instance);
    instance->Reset();
    if (material != nullptr)
    {
        instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
        instance->m_DynamicFriction = material->m_DynamicFriction;
        instance->m_StaticFriction = material->m_StaticFriction;
        instance->m_Bounciness = material->m_Bounciness;
        instance->m_FrictionCombine = material->m_FrictionCombine;
        instance->m_BounceCombine = material->m_BounceCombine;
        instance->m_FrictionDirection2 = material->m_FrictionDirection2;
        instance->m_DynamicFriction2 = material->m_DynamicFriction2;
        instance->m_StaticFriction2 = material->m_StaticFriction2;
    }
    else
        instance->SetName("Default (Instance)");
    instance->m_Owner = ownerID;
    instance->AwakeFromLoad(kDefaultAwakeFromLoad);
    return instance;
}

void PhysicMaterial::InitializeClass()
{
    RegisterAllowNameConversion("PhysicMaterial", "bouncyness", "bounciness");
}
