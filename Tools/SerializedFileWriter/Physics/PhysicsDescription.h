#pragma once
// The rigid bodies, colliders, character controllers, joints and wheels of a scene description's game
// objects, and its physic materials ("physicmaterial" blocks); their lines and settings are in the
// area's keyword table (PhysicsDescription.cpp, `SerializedFileWriter --help-scene`).

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Object;
class SerializedFileBuilder;
namespace Nerin { class GameObject; }

struct SceneColliderDescription
{
    enum Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Box;
    Vector3f center = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f size = Vector3f(1.0F, 1.0F, 1.0F);
    float radius = 0.5F;
    float height = 1.0F;
    int direction = 1;
    bool trigger = false;
    // A mesh collider's: a convex hull of the mesh, and smooth sphere collisions.
    bool convex = false;
    bool smooth = false;
    std::string material; // empty: the scene's default material
};

struct SceneCharacterControllerDescription
{
    float radius = 0.5F;
    float height = 2.0F;
    float slopeLimit = 45.0F;
    float stepOffset = 0.3F;
    Vector3f center = Vector3f(0.0F, 0.0F, 0.0F);
};

struct SceneHingeDescription
{
    Vector3f anchor = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f axis = Vector3f(1.0F, 0.0F, 0.0F);
    std::string connected; // empty: the world
};

struct SceneWheelDescription
{
    Vector3f center = Vector3f(0.0F, 0.0F, 0.0F);
    float radius = 1.0F;
    float suspensionDistance = 0.1F;
    float spring = 1.0F;
    float damper = 0.0F;
};

struct ScenePhysicsDescription
{
    bool hasRigidbody = false;
    float mass = 1.0F;
    float drag = 0.0F;
    float angularDrag = 0.05F;
    bool kinematic = false;
    bool useGravity = true;
    std::vector<SceneColliderDescription> colliders;
    bool hasCharacterController = false;
    SceneCharacterControllerDescription characterController;
    std::vector<SceneHingeDescription> hinges;
    std::vector<SceneWheelDescription> wheels;
};

struct ScenePhysicMaterialDescription
{
    std::string name;
    float dynamicFriction = 0.4F;
    float staticFriction = 0.4F;
    float bounciness = 0.0F;
    int frictionCombine = 0;
    int bounceCombine = 0;
    // The second, anisotropic friction along a direction in the collider's space.
    Vector3f frictionDirection2 = Vector3f(0.0F, 0.0F, 0.0F);
    float dynamicFriction2 = 0.0F;
    float staticFriction2 = 0.0F;
};

// The description's physic materials, in the order they are described.
struct ScenePhysicMaterialsDescription
{
    std::vector<ScenePhysicMaterialDescription> materials;
};

enum class PhysicsPropertyResult
{
    NotAPhysicsProperty,
    Parsed,
    Refused
};

// One game-object property line whose first word is `keyword` (the rest still in `words`); Refused, with
// the reason, when it is one of the above but malformed.
PhysicsPropertyResult ParsePhysicsProperty(const std::string& keyword, std::istringstream& words, const std::string& objectName,
                                           ScenePhysicsDescription& out, std::string& reason);
// One property line of a "physicmaterial" block; false, with the reason, when it is unknown or malformed.
bool ParsePhysicMaterialProperty(const std::string& keyword, std::istringstream& words, ScenePhysicMaterialDescription& out,
                                 std::string& reason);

// The instance IDs of made physic materials by name.
typedef std::map<std::string, int> ScenePhysicMaterialIDs;

// Makes the physic materials, adds them to `file` and appends them to `made`, and their IDs to `ids`.
bool AddPhysicMaterialsToFile(const std::vector<ScenePhysicMaterialDescription>& materials, SerializedFileBuilder& file,
                              std::vector<Object*>& made, ScenePhysicMaterialIDs& ids, std::string& error);
// Gives the game object its rigid body, colliders, wheels and hinges and adds them to `file`. False, with the
// reason, when one cannot be made or added, a collider names a material that has not been made, or a
// hinge a game object with a rigid body that has not been written.
bool AddPhysicsToFile(Nerin::GameObject& go, const std::string& objectName, const ScenePhysicsDescription& description,
                      SerializedFileBuilder& file, const ScenePhysicMaterialIDs& materials, std::string& error);
