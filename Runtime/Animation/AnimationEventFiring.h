#pragma once
// Delivering one animation event to the scripts of the animated game object: every script behaviour
// with a method of the event's name gets it, with the event's parameter converted to the method's one
// argument (float, int, string, enumeration, engine object, or the event itself). Objects destroyed by a
// handler are destroyed after it returns. Main thread only.

struct AnimationEvent;
class AnimationState;
namespace Nerin { class Component; }

// False (and nothing called) when the component's game object is not active. The event is the caller's
// own copy: the script wrapper handed to a method that takes the event refers to it while the method runs.
bool FireEvent(AnimationEvent& event, AnimationState& state, Nerin::Component& component);

// The wrapper layout of the managed AnimationEvent: the native record, then where the object came from.
enum AnimationEventOrigin { kAnimationEventFromCallback = 0, kAnimationEventFromScript = 1 };
