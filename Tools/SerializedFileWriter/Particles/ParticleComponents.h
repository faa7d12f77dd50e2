#pragma once
// The particle area's write steps (ParticleComponents.cpp), registered with its lines in
// ParticleDescription.cpp.

#include <string>

class SceneWriteContext;
struct SceneObjectDescription;
namespace Nerin { class GameObject; }

// The game object's particle system, with its modules and renderer, as its lines describe them.
bool WriteParticleSystem(SceneWriteContext& context, const SceneObjectDescription& object, Nerin::GameObject& go, std::string& error);
// The references between the systems and to other game objects, once every game object is made.
bool WriteParticleReferences(SceneWriteContext& context, std::string& error);
