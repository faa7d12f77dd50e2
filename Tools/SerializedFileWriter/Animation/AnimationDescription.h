#pragma once
// The legacy Animation components of a scene description's game objects, each with a clip of its own or
// clips of the description ("animationclip" blocks) that several share (the "animation", "animationclips",
// "rotationkey", "animationevent", "animationcurve" and "key" lines, SceneKeywords.h):
// curves of the positions, rotations and scales of the game object and the game objects below it, and of
// float fields of their scripts and components, each key with its tangent mode, each curve with its
// wrap modes before its first and after its last key.

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Math/Vector3.h"

struct SceneAnimationKey
{
    // How the key's slopes are found: smooth (the average of the secants to its neighbours), linear
    // (each side the secant to its neighbour), constant (the curve steps to the key's value and holds
    // it up to the next key: both slopes infinite), flat (zero) or free (given).
    enum Tangent { Smooth, Linear, Constant, Flat, Free };
    float time = 0.0F;
    // One value for a float curve, three for the others (a rotation's Euler angles in degrees).
    float value[3] = {0.0F, 0.0F, 0.0F};
    Tangent tangent = Smooth;
    float inSlope[3] = {0.0F, 0.0F, 0.0F};
    float outSlope[3] = {0.0F, 0.0F, 0.0F};
};

struct SceneAnimationCurve
{
    enum Kind { Position, Rotation, Scale, Float };
    Kind kind = Position;
    // The animated game object: the Animation's own when empty, else one below it (in a shared clip, the
    // path of names below it, joined by '/').
    std::string object;
    // A float curve's script class ([namespace.]class) or component class, and its field.
    std::string className;
    std::string attribute;
    // Legacy wrap modes (0 default, 1 once, 2 loop, 4 ping-pong, 8 clamp forever) before the first key
    // and after the last; loop repeats, ping-pong plays back and forth, the others hold the end value.
    int preWrap = 0;
    int postWrap = 0;
    std::vector<SceneAnimationKey> keys;
};

// An event of a clip: the script method it calls at its time, and the parameters the method may take
// (one of them, by its type: a string, a float, an int, an enumeration, an object or the event itself).
struct SceneAnimationEvent
{
    float time = 0.0F;
    std::string function;
    std::string data;
    float floatParameter = 0.0F;
    int intParameter = 0;
    // An asset or a game object of the description, by name; none when empty.
    std::string object;
};

// A clip's keys, curves and events: a game object's own clip (its "animation" line and the lines below),
// or a clip of the description several game objects share (an "animationclip" block).
struct SceneAnimationDescription
{
    // None while the clip name is empty.
    std::string clip;
    int wrapMode = 0;
    bool playsAutomatically = true;
    // The Animation's further clips ("animationclips"): clips of the description.
    std::vector<std::string> moreClips;
    std::vector<std::pair<float, Vector3f>> rotationKeys;
    std::vector<SceneAnimationEvent> events;
    std::vector<SceneAnimationCurve> curves;
    // In an animationclip block: a curve's "of" names a path below the animated game object.
    bool shared = false;
    int line = 0;
};

// The description's clips that Animation components share, in order.
struct SceneAnimationClipsDescription
{
    std::vector<SceneAnimationDescription> clips;
};
