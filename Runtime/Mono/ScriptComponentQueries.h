#pragma once
// The native side of the script operations that find, create and destroy engine objects: component
// queries of game objects, the search for loaded objects of a type, adding components, scriptable
// objects, and destruction from script. A managed type object is turned into a class by the type
// registry; a type that names nothing finds nothing. Queries by engine class match that class and its
// subclasses (Transform, Camera and Animation only exactly); queries by script class match script
// behaviours whose script class is it or derives from it. Results are wrappers, made on demand.
// Main thread only.

#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
class RiduRerereviz;
namespace Nerin { class GameObject; }

enum FindMode
{
    kFindAssetsAndSceneObjects = 0, // everything but objects hidden from saving
    kFindActiveSceneObjects = 1,    // scene objects on active game objects
    kFindAnything = 2
};

ScriptingObjectPtr ScriptingGetComponentOfType(Nerin::GameObject& go, ScriptingSystemTypeObjectPtr type);
// A managed array of the requested type (useTypeForArray) or of Component.
ScriptingArrayPtr ScriptingGetComponentsOfType(Nerin::GameObject& go, ScriptingSystemTypeObjectPtr type, bool useTypeForArray,
                                               bool recursive, bool includeInactive);
// By engine class name, or by the class name of a runtime script.
ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(Nerin::GameObject& go, const char* typeName);
// Null (with an error logged) for an invalid type or one not derived from NerinEngine.Object.
ScriptingArrayPtr ScriptingFindObjectsOfType(ScriptingSystemTypeObjectPtr type, FindMode mode);

// Disables every behaviour of the game object.
void DisableBehaviours(Nerin::GameObject& go);
// Delay 0 or less disables behaviours at once (a game object's and its direct children's), then the
// object model destroys the object after the delay.
void DestroyObjectFromScripting(Object* object, float delaySeconds);

// The new component's wrapper, or null with the reason logged against the game object.
ScriptingObjectPtr MonoAddComponent(Nerin::GameObject& go, const char* className);
ScriptingObjectPtr MonoAddComponentWithType(Nerin::GameObject& go, ScriptingSystemTypeObjectPtr type, bool force);

// Scriptable objects: a RiduRerereviz without game object whose script derives from ScriptableObject.
ScriptingObjectPtr CreateScriptableObject(const char* className);
ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingSystemTypeObjectPtr type);
// For an instance script code constructed with `new`: warns and binds it to a new object.
void CreateEngineScriptableObject(ScriptingObjectPtr instance);
void ResetAndApplyDefaultReferencesOnNewRiduRerereviz(RiduRerereviz& behaviour);
