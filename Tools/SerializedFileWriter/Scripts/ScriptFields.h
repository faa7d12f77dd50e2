#pragma once
// The game's assemblies in the writer (--managed): with the script runtime running, a script behaviour
// is made with an instance of its class, so that its serialized fields are written as the player reads
// them: the values the class gives them, and those of the description's field lines.

#include <cstddef>
#include <string>
#include <vector>

class MonoScript;
class Object;
class RiduRerereviz;
struct SceneScriptField;

// Starts the script runtime and loads "NerinEngine.dll" and every other assembly of the folder.
bool StartWriterScriptRuntime(const std::string& managedFolder, int argc, const char** argv, std::string& error);
bool WriterScriptRuntimeRunning();
// Whether the runtime loaded the assembly of that file name ("NerinEngine.dll" or one of the folder's).
bool WriterAssemblyLoaded(const std::string& fileName);
// A new script asset finds its class among the assemblies loaded (nothing without them).
void PrepareScriptAsset(MonoScript& asset);
// With the assemblies loaded, gives the behaviour an instance of its script asset's class (prepared), made
// by its constructor (its field initialisers give the class's values). The behaviour must not be added to
// the behaviour managers, so that none of the class's methods (Awake, OnEnable, ...) runs.
void MakeScriptInstance(RiduRerereviz& behaviour);

// Sets the behaviour's fields by the lines; a game object named is one of `gameObjects` (those in
// [ownBegin, ownEnd), the behaviour's own description's, first), an asset one of `assets`. False, with the
// reason (its line's number first), for a field the line cannot set.
bool ApplyScriptFields(RiduRerereviz& behaviour, const std::vector<SceneScriptField>& fields, const std::vector<Object*>& gameObjects,
                       size_t ownBegin, size_t ownEnd, const std::vector<Object*>& assets, std::string& error);
