// Materials of a scene, named by their 16-bit index, and their combining when a contact point is made.

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>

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

bool BulletPhysicsKit::ContactAdded(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                         const btCollisionObjectWrapper* wrap1, int part1, int index1)
{
    if (s_Kit)
    {
        s_Kit->SmoothInternalEdges(point, wrap0, part0, index0, wrap1, part1, index1);
        s_Kit->CombineMaterials(point, wrap0, wrap1);
    }
    return true;
}

namespace
{
    // The point seen from its other side: what Bullet's edge adjustment reads of the triangle's side is B.
    void SwapSides(btManifoldPoint& point)
    {
        std::swap(point.m_positionWorldOnA, point.m_positionWorldOnB);
        std::swap(point.m_localPointA, point.m_localPointB);
        point.m_normalWorldOnB = -point.m_normalWorldOnB;
    }
} // namespace

namespace
{
    // A sphere's contact whose normal is the triangle's face normal touches the triangle's plane below the
    // sphere's centre: a contact found at the edge it shares with a neighbour keeps the edge's point and
    // depth, which would push the rolling sphere back through a lever. A is the sphere's side.
    void PlaceOnTrianglePlane(btManifoldPoint& point, const btTriangleShape& triangle, const btTransform& pose,
                              const btCollisionObjectWrapper& other)
    {
        if (other.getCollisionShape()->getShapeType() != SPHERE_SHAPE_PROXYTYPE)
            return;
        btVector3 face;
        triangle.calcNormal(face);
        face = pose.getBasis() * face;
        const btVector3 n = point.m_normalWorldOnB;
        if (!(std::fabs(std::fabs(n.dot(face)) - 1.0F) < 1e-5F))
            return;
        const btVector3 centre = other.getWorldTransform().getOrigin();
        const btScalar height = (centre - pose * triangle.m_vertices1[0]).dot(n);
        if (!(height > 0.0F))
            return;
        const btScalar radius = static_cast<const btSphereShape*>(other.getCollisionShape())->getRadius();
        point.m_distance1 = height - radius;
        point.m_positionWorldOnA = centre - n * radius;
        point.m_positionWorldOnB = centre - n * height;
        point.m_localPointA = other.getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnA);
    }
} // namespace

// Bullet's edge adjustment finds the triangle's mesh through the collision object's own shape and takes
// the point on the triangle's side in that object's frame; here the mesh sits inside the actor's compound,
// so a stand-in object carries the mesh in the mesh's own frame for the call, and the point's local
// position is put back in the actor's frame afterwards.
void BulletPhysicsKit::SmoothInternalEdges(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int part0, int index0,
                                           const btCollisionObjectWrapper* wrap1, int part1, int index1) const
{
    const bool triangleIsB = wrap1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE;
    if (!triangleIsB && wrap0->getCollisionShape()->getShapeType() != TRIANGLE_SHAPE_PROXYTYPE)
        return;
    const btCollisionObjectWrapper* triangle = triangleIsB ? wrap1 : wrap0;
    const btCollisionObjectWrapper* other = triangleIsB ? wrap0 : wrap1;
    if (triangle->m_parent == nullptr)
        return;
    const btCollisionShape* mesh = triangle->m_parent->getCollisionShape();
    const Shape* shape = m_Shapes.Get(uint32_t(mesh->getUserIndex()));
    if (shape == nullptr)
        return;
    const bool smooth = shape->desc.type == ShapeType::HeightField
                            ? shape->terrainEdges != nullptr && mesh == shape->terrain.get()
                            : shape->desc.type == ShapeType::TriangleMesh && (shape->desc.meshFlags & kMeshSmoothSphereCollisions) &&
                                  shape->triangleMesh && shape->triangleMesh->internalEdges && mesh == shape->shape.get();
    if (!smooth)
        return;
    m_EdgeProxy.setCollisionShape(const_cast<btCollisionShape*>(mesh));
    m_EdgeProxy.setWorldTransform(triangle->getWorldTransform());
    const btCollisionObjectWrapper stand(triangle->m_parent, triangle->getCollisionShape(), &m_EdgeProxy, triangle->getWorldTransform(),
                                         triangleIsB ? part1 : part0, triangleIsB ? index1 : index0);
    if (!triangleIsB)
        SwapSides(point);
    point.m_localPointB = triangle->getWorldTransform().invXform(point.m_positionWorldOnB);
    btAdjustInternalEdgeContacts(point, &stand, other, stand.m_partId, stand.m_index);
    PlaceOnTrianglePlane(point, *static_cast<const btTriangleShape*>(triangle->getCollisionShape()), triangle->getWorldTransform(), *other);
    point.m_localPointB = triangle->getCollisionObject()->getWorldTransform().invXform(point.m_positionWorldOnB);
    if (!triangleIsB)
        SwapSides(point);
    m_EdgeProxy.setCollisionShape(nullptr);
}

void BulletPhysicsKit::CombineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1) const
{
    const Shape* s0 = ShapeRecordOf(wrap0->getCollisionShape(), wrap0->getCollisionObject());
    const Shape* s1 = ShapeRecordOf(wrap1->getCollisionShape(), wrap1->getCollisionObject());
    if (s0 == nullptr || s1 == nullptr)
        return;
    const Scene* scene = s0->scene;
    if (scene == nullptr)
        return;
    const MaterialDesc& m0 = MaterialOf(*scene, s0->materialIndex);
    const MaterialDesc& m1 = MaterialOf(*scene, s1->materialIndex);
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

// Bullet scales a contact's friction directions, in the body's frame, by its collision object's anisotropic
// friction. The first solid shape whose material is anisotropic gives it: along the material's direction
// (in the shape's space) the friction becomes the contact's combined friction times the material's second
// friction over its first, across it stays; the axes of the body's frame take a share by the direction's
// part along them.
void BulletPhysicsKit::ApplyAnisotropicFriction(Actor& actor, const Scene& scene) const
{
    btVector3 scaling(1, 1, 1);
    for (uint32_t s : actor.shapes)
    {
        const Shape* shape = m_Shapes.Get(s);
        if (shape == nullptr || shape->ghost || shape->desc.type == ShapeType::Wheel)
            continue;
        const MaterialDesc& material = MaterialOf(scene, shape->desc.materialIndex);
        if (!(material.flags & kMaterialAnisotropic) || (material.flags & kMaterialDisableFriction))
            continue;
        const btVector3 direction = actor.massLocal.getBasis().transpose() * (LocalPose(shape->desc).getBasis() * ToBt(material.dirOfAnisotropy));
        if (!(direction.length2() > 1e-6F) || !std::isfinite(material.dynamicFriction + material.dynamicFrictionV))
            continue;
        const btVector3 unit = direction.normalized();
        constexpr float kLargestRatio = 100.0F;
        const float ratio = material.dynamicFriction > 0.0F ? std::clamp(material.dynamicFrictionV / material.dynamicFriction, 0.0F, kLargestRatio)
                                                            : (material.dynamicFrictionV > 0.0F ? kLargestRatio : 1.0F);
        for (int axis = 0; axis < 3; ++axis)
            scaling[axis] = 1.0F + (ratio - 1.0F) * unit[axis] * unit[axis];
        break;
    }
    actor.body->setAnisotropicFriction(scaling, btCollisionObject::CF_ANISOTROPIC_FRICTION);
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
    ++m_FrictionChanges;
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
    ++m_FrictionChanges;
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
    {
        material->desc = desc;
        ++m_FrictionChanges;
    }
}
} // namespace physkit::bullet
