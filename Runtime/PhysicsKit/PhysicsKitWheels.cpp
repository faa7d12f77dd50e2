// Wheels: their contact and axle speed, and what their steps ask of the kit (WheelAction.h).

#include "Runtime/PhysicsKit/BulletPhysicsKit.h"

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

bool BulletPhysicsKit::CastWheelRay(uint32_t wheel, const btVector3& from, const btVector3& to, GroundHit& out) const
{
    const Shape* shape = m_Shapes.Get(wheel);
    const Actor* actor = shape ? m_Actors.Get(shape->actor) : nullptr;
    const Scene* scene = actor ? m_Scenes.Get(actor->scene) : nullptr;
    if (scene == nullptr)
        return false;
    struct Collector : btCollisionWorld::RayResultCallback
    {
        const BulletPhysicsKit* kit;
        const Shape* wheel;
        const Actor* actor;
        const Scene* scene;
        btVector3 from, to;
        GroundHit hit;
        bool found = false;
        bool needsCollision(btBroadphaseProxy* proxy) const override
        {
            const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return object->getUserIndex2() == kKindBody && kit->ObjectsCollide(actor->body.get(), object);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
        {
            const btCollisionObject* object = result.m_collisionObject;
            const btVector3 point = from.lerp(to, result.m_hitFraction);
            const uint32_t s = kit->ResolveHitShape(object, result.m_localShapeInfo, point);
            const Shape* other = kit->m_Shapes.Get(s);
            if (other == nullptr || !kit->ShapesCollide(wheel->shape.get(), other->shape.get()) || result.m_hitFraction > m_closestHitFraction)
                return m_closestHitFraction;
            m_closestHitFraction = result.m_hitFraction;
            m_collisionObject = object;
            found = true;
            hit.shape = s;
            hit.body = const_cast<btRigidBody*>(btRigidBody::upcast(object));
            if (hit.body != nullptr && hit.body->isStaticOrKinematicObject())
                hit.body = nullptr;
            hit.point = point;
            hit.normal = normalInWorldSpace ? result.m_hitNormalLocal : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
            hit.distance = (point - from).length();
            return m_closestHitFraction;
        }
    } collector;
    collector.kit = this;
    collector.wheel = shape;
    collector.actor = actor;
    collector.scene = scene;
    collector.from = from;
    collector.to = to;
    scene->world->rayTest(from, to, collector);
    if (!collector.found)
        return false;
    out = collector.hit;
    return true;
}
} // namespace physkit::bullet
