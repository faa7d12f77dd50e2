#pragma once
// The terrain data ("terraindata" blocks) of a scene description, and the wind zones, terrain components
// and terrain colliders of its game objects; the lines and settings are in the area's keyword table
// (TerrainDescription.cpp, `SerializedFileWriter --help-scene`).

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Tools/SerializedFileWriter/Objects/ObjectDescription.h"
#include "Tools/SerializedFileWriter/Terrain/TerrainImages.h"

class Object;
class SerializedFileBuilder;
struct SceneObjectDescription;
namespace Nerin { class GameObject; }

struct SceneTerrainHeights
{
    enum Kind { Flat, Slope, Wave };
    Kind kind = Flat;
    double parameters[4] = {0.0, 0.0, 0.0, 0.0};
    // The value 0..1 (before clamping) at the normalised position.
    double At(double u, double v) const;
};

// A part of the terrain in normalised positions (u along x, v along z, 0 to 1): all of it, a rectangle,
// or a circle (an ellipse on a terrain that is not square).
struct SceneTerrainRegion
{
    enum Shape { All, Rect, Circle };
    Shape shape = All;
    // rect: u0 v0 u1 v1; circle: u v radius.
    float values[4] = {0.0F, 0.0F, 0.0F, 0.0F};
    // Whether a sample whose centre is at (u, v) is inside: a rectangle takes [u0, u1) x [v0, v1).
    bool Contains(double u, double v) const;
};

// A stroke of a splat layer: inside the region each weight w becomes w (1 - weight), plus the weight for
// the painted layer, so the weights of a texel keep their sum.
struct SceneSplatPaint
{
    int layer = 0;
    float weight = 1.0F;
    SceneTerrainRegion region;
};

// A detail layer's count per detail-map sample inside a region.
struct SceneDetailCount
{
    int prototype = 0;
    int count = 0;
    SceneTerrainRegion region;
};

struct SceneSplatDescription
{
    std::string texture;
    Vector2f tileSize = Vector2f(15.0F, 15.0F);
    Vector2f tileOffset = Vector2f(0.0F, 0.0F);
};

struct SceneDetailPrototypeDescription
{
    float minWidth = 1.0F, maxWidth = 2.0F, minHeight = 1.0F, maxHeight = 2.0F;
    int renderMode = 2;
    std::string texture;  // empty for none
};

struct SceneTreeDescription
{
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    float widthScale = 1.0F;
    float heightScale = 1.0F;
    int prototype = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
    bool onGround = false;  // y is the ground's height there
};

struct SceneTerrainDataDescription
{
    std::string name;
    int resolution = 33;
    Vector3f size = Vector3f(32.0F, 10.0F, 32.0F);
    SceneTerrainHeights heights;
    int alphamapResolution = 512;
    int basemapResolution = 512;
    std::vector<SceneSplatDescription> splats;
    // In order, over weights that start at layer 0 everywhere.
    std::vector<SceneSplatPaint> paints;
    std::vector<SceneDetailPrototypeDescription> detailPrototypes;
    std::vector<float> treePrototypeBendFactors;
    std::vector<std::string> treePrototypePrefabs;  // game object names, empty for none
    std::vector<SceneTreeDescription> trees;
    int detailResolution = 0;
    int detailResolutionPerPatch = 8;
    std::vector<SceneDetailCount> detailCounts;  // in order
    // Any other stored field, set once the description is made.
    std::vector<SceneFieldSetting> settings;
    // Heights, splat weights and detail counts from image files.
    SceneTerrainImages images;
};

struct SceneWindZoneDescription
{
    bool hasWindZone = false;
    int mode = 0;
    float radius = 20.0F;
    float main = 1.0F;
    float turbulence = 1.0F;
    float pulseMagnitude = 0.5F;
    float pulseFrequency = 0.01F;
};

// The terrain component and terrain collider of a game object.
struct SceneTerrainComponentDescription
{
    std::string terrainData;  // empty without a terrain component
    float treeDistance = 5000.0F;
    float billboardDistance = 50.0F;
    float crossFadeLength = 5.0F;
    int maxMeshTrees = 50;
    float detailDistance = 80.0F;
    float detailDensity = 1.0F;
    float pixelError = 5.0F;
    float basemapDistance = 1000.0F;
    int maxLod = 0;
    int castShadows = 1;
    int lightmapIndex = -1;
    std::string colliderData;  // empty without a terrain collider
};

// The description's terrain data, in the order they are described.
struct SceneTerrainDataListDescription
{
    std::vector<SceneTerrainDataDescription> terrains;
};

// One property line of a "terraindata" block; false, with the reason, when it is unknown or malformed.
bool ParseTerrainDataProperty(const std::string& keyword, std::istringstream& words, SceneTerrainDataDescription& out,
                              std::string& reason);
// A game-object property line: false when `keyword` is not "windzone"; `reason` is set when it is one but
// malformed.
bool ParseWindZoneProperty(const std::string& keyword, std::istringstream& words, SceneWindZoneDescription& out,
                           std::string& reason);

// A game-object property line: false when `keyword` is neither "terrain" nor "terraincollider"; `reason`
// is set when it is one but malformed.
bool ParseTerrainComponentProperty(const std::string& keyword, std::istringstream& words, SceneTerrainComponentDescription& out,
                                   std::string& reason);

// Makes the terrain data, adds them to `file` and appends them to `made`; `textures` holds the instance
// IDs of the description's textures by name. False, with the reason, when a splat names a texture not
// among them or an object cannot be added.
bool AddTerrainDataToFile(const std::vector<SceneTerrainDataDescription>& terrains, SerializedFileBuilder& file,
                          std::vector<Object*>& made, const std::map<std::string, int>& textures, std::string& error);
// After the scene's game objects exist: gives the terrain data their tree prefabs (game objects of
// `sceneObjects` by name) and the game objects their terrain components and colliders. `addScript`
// gives a game object a script behaviour and returns it (null, with the reason, when it cannot).
bool AddTerrainComponentsToFile(const std::vector<SceneTerrainDataDescription>& terrains, const std::vector<SceneObjectDescription>& scene,
                                const std::vector<Object*>& made, const std::vector<Object*>& sceneObjects, SerializedFileBuilder& file,
                                const std::function<Object*(Nerin::GameObject&, std::string&)>& addTerrainScript, std::string& error);
// Gives the game object its wind zone and adds it to `file`.
bool AddWindZoneToFile(Nerin::GameObject& go, const std::string& objectName, const SceneWindZoneDescription& description,
                       SerializedFileBuilder& file, std::string& error);
