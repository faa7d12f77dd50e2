#pragma once
// The record of one reported contact between two actors, as collision messages ("OnCollisionEnter",
// "OnCollisionExit", "OnCollisionStay") carry it to both game objects; `flipped` tells which side the
// current message goes to (false: side 0, true: side 1). Either body or collider may be null (a static
// collider has no body). Scripts get it converted by Collider::ConvertContactToMono.

#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Collider;
class Rigidbody;

struct ContactPoint
{
    Collider* thisCollider = nullptr;  // the collider of the point's first shape
    Collider* otherCollider = nullptr; // that of its second shape
    Vector3f point = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f normal = Vector3f(0.0F, 0.0F, 0.0F);
};

struct Collision
{
    int events = 0; // 2 touch started, 4 touch ended, 8 still touching
    bool flipped = false;
    Rigidbody* rigidbodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f sumNormalForce = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f sumFrictionForce = Vector3f(0.0F, 0.0F, 0.0F);
    // Side 0's velocity minus side 1's.
    Vector3f relativeVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    std::vector<::ContactPoint> contacts;
};

// A receiving side's view of the record: the other side's body and collider, the velocity relative to
// it and the points with this side's collider first and the normal pointing away from the other side.
struct CollisionForReceiver
{
    Vector3f relativeVelocity = Vector3f(0.0F, 0.0F, 0.0F);
    Rigidbody* rigidbody = nullptr;
    Collider* collider = nullptr;
    std::vector<::ContactPoint> contacts;
};
CollisionForReceiver ViewCollisionForReceiver(const Collision& collision);
