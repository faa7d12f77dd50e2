#pragma once
// The built-in state serializers of observed components. Each runs its values through the packer in the
// packer's direction and returns whether anything changed (the packer's change flag).

class Animation;
class BitstreamPacker;
class Rigidbody;
class RiduRerereviz;
class Transform;
struct NetworkMessageInfo;
namespace Nerin { class Component; }

// Local position (unchanged within 0.00001), local rotation (0.0001) and local scale (0.00001).
bool PackTransform(Transform& transform, BitstreamPacker& packer);
// The same three values read, then applied together; a short stream applies the reference values.
bool UnpackTransform(Transform& transform, BitstreamPacker& packer);
// Position (0.00001), rotation (0.0001), velocity (0.00001) and angular velocity (0.00001); reading
// applies them in that order.
bool SerializeRigidbody(Rigidbody& body, BitstreamPacker& packer);
// Per animation state, in the animation's order: enabled, weight (0.01), time (0.01).
bool SerializeAnimation(Animation& animation, BitstreamPacker& packer);
// Runs the script's "OnSerializeNetworkView" with a managed BitStream wrapping the packer (cleared
// again afterwards) and the message info; nothing unless the game object is active and the script has
// the method.
bool SerializeMono(RiduRerereviz& behaviour, BitstreamPacker& packer, NetworkMessageInfo& info);

// The serializer of the observed component's class, in the packer's direction: 1 changed, 0 unchanged,
// -1 no serializer for that class. Rigid bodies first, then transforms, animations and scripts.
int SerializeObserved(Nerin::Component& observed, BitstreamPacker& packer, NetworkMessageInfo& info);
