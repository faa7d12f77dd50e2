#pragma once
// The wheel shape's simulation, stepped at the start of every internal step of the scene (before
// gravity and forces move the bodies, so that a resting body's velocity reads as rest). It casts the wheel's ray (radius + suspension travel down the wheel's local -y axis), pushes the
// body off the ground with the suspension's spring and damper (the load, along the ground's normal), and couples the axle to the ground through the tire:
// forwards the rim speed to the ground speed, sideways the ground speed to zero, each impulse bounded by
// the tire's grip: the tire function of its slip velocity, in ten-thousandths of the load (kTireValuePerLoad),
// times the load and the ground material's dynamic friction. Motor torque spins the axle up through the
// inverse wheel mass; brake torque slows it, and holds it still while it can. The wheel itself never
// collides. Internal to the kit.

#include <cstdint>

#include <LinearMath/btTransform.h>

#include "Runtime/PhysicsKit/PhysicsKit.h"

class btRigidBody;

namespace physkit
{

// What a wheel asks of the kit each step.
class WheelWorld
{
public:
    struct GroundHit
    {
        uint32_t shape = 0;
        btRigidBody* body = nullptr; // the body hit; moved by the reaction when it is dynamic
        btVector3 point;
        btVector3 normal;
        float distance = 0.0F;
        float friction = 1.0F; // the ground material's dynamic friction
    };
    // The wheel shape's world pose.
    virtual btTransform WheelPose(uint32_t wheel) const = 0;
    // The nearest shape the wheel's ray meets from `from` to `to`, not of its own actor; false for none.
    virtual bool CastWheelRay(uint32_t wheel, const btVector3& from, const btVector3& to, GroundHit& hit) const = 0;

protected:
    ~WheelWorld() = default;
};

class WheelAction final
{
public:
    WheelAction(WheelWorld& world, uint32_t shape, btRigidBody& body) : m_World(world), m_Shape(shape), m_Body(body) {}

    void SetDesc(float radius, const WheelDesc& desc)
    {
        m_Radius = radius;
        m_Desc = desc;
    }
    void Step(float deltaTime);

    const WheelContact& GetContact() const { return m_Contact; }
    float GetAxleSpeed() const { return m_AxleSpeed; }

private:
    WheelWorld& m_World;
    uint32_t m_Shape;
    btRigidBody& m_Body;
    float m_Radius = 0.5F;
    WheelDesc m_Desc;
    WheelContact m_Contact;
    float m_AxleSpeed = 0.0F;
    float m_LastCompression = 0.0F;
    bool m_WasGrounded = false;
};
} // namespace physkit
