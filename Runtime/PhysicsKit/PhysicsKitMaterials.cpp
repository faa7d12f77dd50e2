// Materials of a scene, named by their 16-bit index, and their combining when a contact point is made.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <cmath>

namespace physkit::bullet
{
namespace
{
    float Combine(int modeA, int modeB, float a, float b)
    {
        switch (std::max(modeA, modeB))
        {
            case kCombineMin: return std::min(a, b);
            case kCombineMultiply: return a * b;
            case kCombineMax: return std::max(a, b);
            default: return 0.5F * (a + b);
        }
    }

} // namespace

bool BulletPhysicsKit::ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int,
                         const btCollisionObjectWrapper* wrap1, int, int)
{
    if (s_Kit)
        s_Kit->CombineMaterials(point, wrap0, wrap1);
    return true;
}

void BulletPhysicsKit::CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1) const
{
    const Shape* s0 = m_Shapes.Get(uint32_t(wrap0->getCollisionShape()->getUserIndex()));
    const Shape* s1 = m_Shapes.Get(uint32_t(wrap1->getCollisionShape()->getUserIndex()));
    if (s0 == nullptr || s1 == nullptr)
        return;
    const Actor* actor = m_Actors.Get(s0->actor);
    const Scene* scene = actor ? m_Scenes.Get(actor->scene) : nullptr;
    if (scene == nullptr)
        return;
    const MaterialDesc& m0 = MaterialOf(*scene, s0->desc.materialIndex);
    const MaterialDesc& m1 = MaterialOf(*scene, s1->desc.materialIndex);
    float friction = Combine(m0.frictionCombineMode, m1.frictionCombineMode, m0.dynamicFriction, m1.dynamicFriction);
    if ((m0.flags | m1.flags) & kMaterialDisableFriction)
        friction = 0.0F;
    float restitution = Combine(m0.restitutionCombineMode, m1.restitutionCombineMode, m0.restitution, m1.restitution);
    // Slow approaches do not bounce.
    if (restitution != 0.0F)
    {
        const btRigidBody* b0 = btRigidBody::upcast(wrap0->getCollisionObject());
        const btRigidBody* b1 = btRigidBody::upcast(wrap1->getCollisionObject());
        btVector3 relative(0, 0, 0);
        if (b0)
            relative += b0->getVelocityInLocalPoint(point.getPositionWorldOnA() - b0->getCenterOfMassPosition());
        if (b1)
            relative -= b1->getVelocityInLocalPoint(point.getPositionWorldOnB() - b1->getCenterOfMassPosition());
        if (std::fabs(relative.dot(point.m_normalWorldOnB)) < -m_Parameters[int(Parameter::BounceThreshold)])
            restitution = 0.0F;
    }
    point.m_combinedFriction = std::max(friction, 0.0F);
    point.m_combinedRestitution = restitution;
}

// The scene's material of the index, its material 0 for an unused index, the kit's default without either.
const MaterialDesc& BulletPhysicsKit::MaterialOf(const Scene& scene, uint16_t index) const
{
    static const MaterialDesc kNone;
    uint32_t handle = index < scene.materials.size() ? scene.materials[index] : 0;
    if (const Material* material = m_Materials.Get(handle))
        return material->desc;
    if (const Material* fallback = m_Materials.Get(scene.materials.empty() ? 0 : scene.materials[0]))
        return fallback->desc;
    return kNone;
}

MaterialHandle BulletPhysicsKit::CreateMaterial(SceneHandle handle, const MaterialDesc& desc)
{
    KitLock lock(m_Lock);
    Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr)
        return MaterialHandle{};
    size_t index = 1;
    while (index < scene->materials.size() && scene->materials[index] != 0)
        ++index;
    if (index >= 0xFFFF)
        return MaterialHandle{};
    if (index == scene->materials.size())
        scene->materials.push_back(0);
    auto material = std::make_unique<Material>();
    material->scene = handle.value;
    material->index = uint16_t(index);
    material->desc = desc;
    scene->materials[index] = m_Materials.Add(std::move(material));
    return MaterialHandle{scene->materials[index]};
}

void BulletPhysicsKit::ReleaseMaterial(MaterialHandle handle)
{
    KitLock lock(m_Lock);
    Material* material = m_Materials.Get(handle.value);
    if (material == nullptr || material->index == 0)
        return;
    if (Scene* scene = m_Scenes.Get(material->scene))
        scene->materials[material->index] = 0;
    m_Materials.Remove(handle.value);
}

uint16_t BulletPhysicsKit::GetMaterialIndex(MaterialHandle handle) const
{
    KitLock lock(m_Lock);
    const Material* material = m_Materials.Get(handle.value);
    return material ? material->index : 0xFFFF;
}

MaterialHandle BulletPhysicsKit::GetMaterialFromIndex(SceneHandle handle, uint16_t index) const
{
    KitLock lock(m_Lock);
    const Scene* scene = m_Scenes.Get(handle.value);
    if (scene == nullptr || index >= scene->materials.size())
        return MaterialHandle{};
    return MaterialHandle{scene->materials[index]};
}

bool BulletPhysicsKit::GetMaterialDesc(MaterialHandle handle, MaterialDesc& desc) const
{
    KitLock lock(m_Lock);
    const Material* material = m_Materials.Get(handle.value);
    if (material == nullptr)
        return false;
    desc = material->desc;
    return true;
}

void BulletPhysicsKit::SetMaterialDesc(MaterialHandle handle, const MaterialDesc& desc)
{
    KitLock lock(m_Lock);
    if (Material* material = m_Materials.Get(handle.value))
        material->desc = desc;
}
} // namespace physkit::bullet
