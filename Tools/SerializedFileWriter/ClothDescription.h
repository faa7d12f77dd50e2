#pragma once
// The cloth of a scene description (SceneDescription.h), as game-object properties:
//   interactivecloth [attach <game object>]... [<setting> <value>]...
//                        an interactive cloth over the game object's own mesh filter's mesh (placed in
//                        the world by its transform when the cloth is made), attached to the colliders of
//                        the game objects named (the vertices inside them hold on), with its defaults
//                        changed by the settings given: density, thickness, friction, bending, stretching,
//                        damping
//   clothrenderer <material>
//                        the cloth's renderer, drawing it with a material of the description

#include <map>
#include <sstream>
#include <string>
#include <vector>

class Object;
class SerializedFileBuilder;
struct SceneObjectDescription;

struct SceneClothDescription
{
    bool hasCloth = false;
    std::vector<std::string> attachedTo;
    float density = 1.0F;
    float thickness = 0.2F;
    float friction = 0.5F;
    float bendingStiffness = 0.0F;
    float stretchingStiffness = 1.0F;
    float damping = 0.0F;
    std::string rendererMaterial;  // empty without a cloth renderer
};

// A game-object property line: false when `keyword` is neither "interactivecloth" nor "clothrenderer";
// `reason` is set when it is one but malformed.
bool ParseClothProperty(const std::string& keyword, std::istringstream& words, SceneClothDescription& out, std::string& reason);

// After the scene's game objects and colliders exist: gives the game objects of `sceneObjects` their
// cloth and cloth renderers; `materials` holds the instance IDs of the description's materials by name.
bool AddClothToFile(const std::vector<SceneObjectDescription>& scene, const std::vector<Object*>& sceneObjects,
                    const std::map<std::string, int>& materials, SerializedFileBuilder& file, std::string& error);
