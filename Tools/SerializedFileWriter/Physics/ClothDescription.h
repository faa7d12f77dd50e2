#pragma once
// The interactive cloths and cloth renderers of a scene description's game objects ("interactivecloth",
// "clothrenderer"; the settings are in the area's keyword table, ClothDescription.cpp).

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

class Object;
class SerializedFileBuilder;
struct SceneObjectDescription;

// A collider the cloth hangs from: the game object's name and how the attachment behaves.
struct SceneClothAttachment
{
    std::string gameObject;
    bool tearable = false;  // the cloth may tear off it
    bool twoWay = false;    // the cloth pulls the collider's body as well
};

struct SceneClothDescription
{
    bool hasCloth = false;
    std::vector<SceneClothAttachment> attachedTo;
    float density = 1.0F;
    float thickness = 0.2F;
    float friction = 0.5F;
    float bendingStiffness = 0.0F;
    float stretchingStiffness = 1.0F;
    float damping = 0.0F;
    float pressure = 0.0F;
    float tearFactor = 0.0F;
    float attachmentTearFactor = 0.5F;
    Vector3f externalAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
    Vector3f randomAcceleration = Vector3f(0.0F, 0.0F, 0.0F);
    std::string rendererMaterial;  // empty without a cloth renderer
};

// A game-object property line: false when `keyword` is neither "interactivecloth" nor "clothrenderer";
// `reason` is set when it is one but malformed.
bool ParseClothProperty(const std::string& keyword, std::istringstream& words, SceneClothDescription& out, std::string& reason);

// After the scene's game objects and colliders exist: gives the game objects of `sceneObjects` their
// cloth and cloth renderers; `materials` holds the instance IDs of the description's materials by name.
bool AddClothToFile(const std::vector<SceneObjectDescription>& scene, const std::vector<Object*>& sceneObjects,
                    const std::map<std::string, int>& materials, SerializedFileBuilder& file, std::string& error);
