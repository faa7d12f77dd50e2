// Cloth meshes and cloths, each a soft body of its scene (ClothBody.h).

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <cmath>

#include <BulletSoftBody/btSoftRigidDynamicsWorld.h>

namespace physkit::bullet
{
ClothMeshHandle BulletPhysicsKit::CreateClothMesh(Stream& stream)
{
    KitLock lock(m_Lock);
    auto data = std::make_shared<ClothMeshData>();
    if (!ReadCookedMesh(stream, kCookedClothMeshTag, data->cooked))
        return ClothMeshHandle{};
    auto holder = std::make_unique<MeshHolder<ClothMeshData>>();
    holder->data = std::move(data);
    return ClothMeshHandle{m_ClothMeshes.Add(std::move(holder))};
}

void BulletPhysicsKit::ReleaseClothMesh(ClothMeshHandle mesh) { KitLock lock(m_Lock); m_ClothMeshes.Remove(mesh.value); }

int BulletPhysicsKit::GetClothMeshCount() const { KitLock lock(m_Lock); return m_ClothMeshes.Count(); }

ClothHandle BulletPhysicsKit::CreateCloth(SceneHandle sceneHandle, const ClothDesc& desc)
{
    KitLock lock(m_Lock);
    Scene* scene = m_Scenes.Get(sceneHandle.value);
    const MeshHolder<ClothMeshData>* mesh = m_ClothMeshes.Get(desc.mesh.value);
    if (scene == nullptr || mesh == nullptr || !scene->desc.softBodies)
        return ClothHandle{};
    auto cloth = std::make_unique<Cloth>();
    ClothDesc withSleep = desc;
    if (!(withSleep.sleepLinearVelocity >= 0.0F))
        withSleep.sleepLinearVelocity = std::sqrt(std::max(GetParameter(Parameter::DefaultSleepLinVelSquared), 0.0F));
    cloth->body = ClothBody::Create(static_cast<btSoftRigidDynamicsWorld&>(*scene->world), mesh->data->cooked, withSleep, scene->desc.gravity);
    if (!cloth->body)
        return ClothHandle{};
    cloth->scene = sceneHandle.value;
    cloth->mesh = desc.mesh.value;
    cloth->meshData = mesh->data;
    cloth->shapeChangesSeen = m_ShapeChanges;
    const uint32_t handle = m_Cloths.Add(std::move(cloth));
    if (handle == 0)
        return ClothHandle{};
    scene->cloths.push_back(handle);
    return ClothHandle{handle};
}

void BulletPhysicsKit::ReleaseCloth(ClothHandle handle)
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    if (cloth == nullptr)
        return;
    if (Scene* scene = m_Scenes.Get(cloth->scene))
        scene->cloths.erase(std::remove(scene->cloths.begin(), scene->cloths.end(), handle.value), scene->cloths.end());
    m_Cloths.Remove(handle.value);
}

std::vector<ClothHandle> BulletPhysicsKit::GetCloths(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    std::vector<ClothHandle> cloths;
    if (const Scene* scene = m_Scenes.Get(handle.value))
        for (uint32_t c : scene->cloths)
            cloths.push_back(ClothHandle{c});
    return cloths;
}

int BulletPhysicsKit::GetClothParticleCount(SceneHandle handle) const
{
    KitLock lock(m_Lock);
    int particles = 0;
    if (const Scene* scene = m_Scenes.Get(handle.value))
        for (uint32_t c : scene->cloths)
            if (const Cloth* cloth = m_Cloths.Get(c))
                particles += cloth->body->GetParticleCount();
    return particles;
}

ClothMeshHandle BulletPhysicsKit::GetClothMesh(ClothHandle handle) const
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    return cloth ? ClothMeshHandle{cloth->mesh} : ClothMeshHandle{};
}

void* BulletPhysicsKit::GetClothUserData(ClothHandle handle) const
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    return cloth ? cloth->body->GetDesc().userData : nullptr;
}

bool BulletPhysicsKit::SaveClothToDesc(ClothHandle handle, ClothDesc& desc) const
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    if (cloth == nullptr)
        return false;
    desc = cloth->body->GetDesc();
    return true;
}

uint32_t BulletPhysicsKit::GetClothFlags(ClothHandle handle) const
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    return cloth ? cloth->body->GetDesc().flags : 0;
}

void BulletPhysicsKit::SetClothFlags(ClothHandle h, uint32_t flags) { WithCloth(h, [&](ClothBody& c) { c.SetFlags(flags); }); }

void BulletPhysicsKit::SetClothBendingStiffness(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetBendingStiffness(v); }); }

void BulletPhysicsKit::SetClothStretchingStiffness(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetStretchingStiffness(v); }); }

void BulletPhysicsKit::SetClothDampingCoefficient(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetDamping(v); }); }

void BulletPhysicsKit::SetClothThickness(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetThickness(v); }); }

void BulletPhysicsKit::SetClothSelfCollisionThickness(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetSelfCollisionThickness(v); }); }

void BulletPhysicsKit::SetClothFriction(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetFriction(v); }); }

void BulletPhysicsKit::SetClothPressure(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetPressure(v); }); }

float BulletPhysicsKit::GetClothDensity(ClothHandle handle) const
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    return cloth ? cloth->body->GetDesc().density : 0.0F;
}

void BulletPhysicsKit::SetClothTearFactor(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetTearFactor(v); }); }

void BulletPhysicsKit::SetClothAttachmentTearFactor(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetAttachmentTearFactor(v); }); }

void BulletPhysicsKit::SetClothCollisionResponseCoefficient(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetCollisionResponse(v); }); }

void BulletPhysicsKit::SetClothAttachmentResponseCoefficient(ClothHandle h, float v) { WithCloth(h, [&](ClothBody& c) { c.SetAttachmentResponse(v); }); }

void BulletPhysicsKit::SetClothExternalAcceleration(ClothHandle h, const Vector3f& v) { WithCloth(h, [&](ClothBody& c) { c.SetExternalAcceleration(v); }); }

Vector3f BulletPhysicsKit::GetClothExternalAcceleration(ClothHandle handle) const
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    return cloth ? cloth->body->GetExternalAcceleration() : Vector3f(0.0F, 0.0F, 0.0F);
}

bool BulletPhysicsKit::IsClothSleeping(ClothHandle handle) const
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    return cloth != nullptr && cloth->body->IsSleeping();
}

void BulletPhysicsKit::PutClothToSleep(ClothHandle h) { WithCloth(h, [&](ClothBody& c) { c.PutToSleep(); }); }

void BulletPhysicsKit::WakeUpCloth(ClothHandle h, float) { WithCloth(h, [&](ClothBody& c) { c.WakeUp(); }); }

void BulletPhysicsKit::AddClothDirectedForceAtPos(ClothHandle h, const Vector3f& position, const Vector3f& force, float radius, int mode)
{
    WithCloth(h, [&](ClothBody& c) { c.AddDirectedForce(position, force, radius, mode); });
}

void BulletPhysicsKit::AttachClothToShape(ClothHandle h, ShapeHandle shapeHandle, uint32_t flags)
{
    KitLock lock(m_Lock);
    Cloth* cloth = m_Cloths.Get(h.value);
    const Shape* shape = m_Shapes.Get(shapeHandle.value);
    Actor* actor = shape ? m_Actors.Get(shape->actor) : nullptr;
    if (cloth == nullptr || actor == nullptr || actor->scene != cloth->scene || shape->ghost || !shape->shape ||
        shape->desc.type == ShapeType::Wheel)
        return;
    cloth->body->Attach(shapeHandle.value, *shape->shape, ShapeWorldPose(*shape), *actor->body, flags);
}

void BulletPhysicsKit::DetachClothFromShape(ClothHandle h, ShapeHandle shape) { WithCloth(h, [&](ClothBody& c) { c.Detach(shape.value); }); }

int BulletPhysicsKit::GetClothAttachmentCount(ClothHandle handle) const
{
    KitLock lock(m_Lock);
    const Cloth* cloth = m_Cloths.Get(handle.value);
    return cloth ? cloth->body->GetAttachmentCount() : 0;
}

void BulletPhysicsKit::SetClothConstrainCoefficients(ClothHandle h, const ClothConstrainCoefficients* coefficients, uint32_t stride)
{
    WithCloth(h, [&](ClothBody& c) { c.SetCoefficients(coefficients, stride); });
}

void BulletPhysicsKit::SetClothPositions(ClothHandle h, const void* p, uint32_t stride) { WithCloth(h, [&](ClothBody& c) { c.SetPositions(p, stride); }); }

void BulletPhysicsKit::SetClothConstrainPositions(ClothHandle h, const void* p, uint32_t stride)
{
    WithCloth(h, [&](ClothBody& c) { c.SetConstrainPositions(p, stride); });
}

void BulletPhysicsKit::SetClothConstrainNormals(ClothHandle h, const void* n, uint32_t stride)
{
    WithCloth(h, [&](ClothBody& c) { c.SetConstrainNormals(n, stride); });
}
} // namespace physkit::bullet
