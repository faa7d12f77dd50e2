#pragma once
// What the script runtime asks of physics when it delivers a collision message: the managed Collision
// object of the contact record the message carries (Runtime/Dynamics/Collision.h). Physics installs it;
// while none is installed no collision message reaches a script. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

struct Collision;
struct MonoObject;

class IPhysicsContacts
{
public:
    virtual ~IPhysicsContacts() {}
    // A new managed object each call; null when the script classes are missing.
    virtual MonoObject* ConvertContactToMono(const Collision& collision) = 0;
};

NERIN_SERVICE_ACCESSORS(IPhysicsContacts);
