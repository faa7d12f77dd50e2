#pragma once
// Game objects for tests, made as code makes them: a game object with its transform and the named
// components, active unless asked otherwise, placed (in world space, under its parent when it has one)
// and on its layer. The caller owns what it gets and destroys it (DestroyObjectHighLevel), as a fixture
// does at its end. Main thread, with the object model started.

#include <string>
#include <vector>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class Transform;
namespace Nerin
{
class GameObject;
}

struct TestGameObjectDesc
{
    const char* name = "GameObject";
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    // Set before the placement, which stays in world space.
    Transform* parent = nullptr;
    // Parented as Transform::SetParent does by default: the world rotation and scale the object had
    // (none) stay, instead of taking on the parent's.
    bool worldPoseStays = false;
    int layer = 0;
    bool active = true;
    // Class names of the components after the transform, added in order ("Camera", "LineRenderer"); the
    // transform itself, always there, may be named too.
    std::vector<std::string> components;
    // The game object's instance ID; 0 for the next free one.
    int instanceID = 0;
    // False: the game object and its transform are produced and joined as a loader reads them, neither
    // awoken nor activated (for writing them out); `active` is the stored flag then, and nothing else of
    // the description but the name applies.
    bool awake = true;
};

// A failed component fails the test (non-fatally), naming the component and why.
Nerin::GameObject& MakeGameObject(const TestGameObjectDesc& desc);
