#pragma once
// What audio asks of physics to give a sound the speed of the body it rides on: the velocity of the
// Rigidbody on a game object itself (not on an ancestor). Physics installs it; while none is installed no
// game object has a body's velocity, and audio sources measure their displacement instead. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class Vector3f;
namespace Nerin
{
    class GameObject;
}

class IRigidbodyVelocity
{
public:
    virtual ~IRigidbodyVelocity() {}
    // True, with the body's velocity, when the game object itself has a Rigidbody.
    virtual bool GetRigidbodyVelocity(Nerin::GameObject& gameObject, Vector3f& velocity) = 0;
};

NERIN_SERVICE_ACCESSORS(IRigidbodyVelocity);
