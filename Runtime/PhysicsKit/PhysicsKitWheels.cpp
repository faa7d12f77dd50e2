// Wheels: their contact and axle speed, and what their steps ask of the kit (WheelAction.h).

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

#include <algorithm>
#include <cmath>

namespace physkit::bullet
{
bool BulletPhysicsKit::GetWheelContact(ShapeHandle wheel, WheelContact& contact) const
{
    KitLock lock(m_Lock);
    const Shape* shape = m_Shapes.Get(wheel.value);
    if (shape == nullptr || !shape->wheel || !shape->wheel->GetContact().otherShape)
    {
        contact = WheelContact();
        return false;
    }
    contact = shape->wheel->GetContact();
    return true;
}

float BulletPhysicsKit::GetWheelAxleSpeed(ShapeHandle wheel) const
{
    KitLock lock(m_Lock);
    const Shape* shape = m_Shapes.Get(wheel.value);
    return shape && shape->wheel ? shape->wheel->GetAxleSpeed() : 0.0F;
}

btTransform BulletPhysicsKit::WheelPose(uint32_t wheel) const
{
    const Shape* shape = m_Shapes.Get(wheel);
    return shape ? ShapeWorldPose(*shape) : btTransform::getIdentity();
}

// The wheel's ground: the nearest shape the ray meets among those its body and shape collide with, each
// tested by itself as the scene's rays are.
bool BulletPhysicsKit::CastWheelRay(uint32_t wheel, const btVector3& from, const btVector3& to, GroundHit& out) const
{
    const Shape* shape = m_Shapes.Get(wheel);
    const Actor* actor = shape ? m_Actors.Get(shape->actor) : nullptr;
    const Scene* scene = actor ? m_Scenes.Get(actor->scene) : nullptr;
    const float length = (to - from).length();
    if (scene == nullptr || !(length > 0.0F))
        return false;
    const btVector3 dir = (to - from) / length;
    float limit = length;
    const btCollisionObject* ground = nullptr;
    RayHit hit;
    ForEachShapeAlong(*scene, from, dir, length, [&](const Actor& other, const Shape& otherShape, const btTransform& pose) {
        if (&other == actor || !ObjectsCollide(actor->body.get(), other.body.get()) || !ShapesCollide(shape->shape.get(), otherShape.shape.get()))
            return;
        RayHit candidate;
        if (!RayAgainstShape(otherShape, pose, from, dir, limit, candidate) || (ground != nullptr && !(candidate.distance < hit.distance)))
            return;
        hit = candidate;
        limit = candidate.distance;
        ground = other.body.get();
    });
    if (ground == nullptr)
        return false;
    out.shape = hit.shape.value;
    out.body = const_cast<btRigidBody*>(btRigidBody::upcast(ground));
    if (out.body != nullptr && out.body->isStaticOrKinematicObject())
        out.body = nullptr;
    out.point = ToBt(hit.point);
    out.normal = ToBt(hit.normal);
    out.distance = hit.distance;
    const Shape* groundShape = m_Shapes.Get(hit.shape.value);
    const MaterialDesc& material = MaterialOf(*scene, groundShape ? groundShape->desc.materialIndex : 0);
    out.friction = (material.flags & kMaterialDisableFriction) || !std::isfinite(material.dynamicFriction) ? 0.0F : std::max(material.dynamicFriction, 0.0F);
    return true;
}
} // namespace physkit::bullet
