#pragma once
// The terrain data and wind zones of a scene description (SceneDescription.h). As an asset,
// "terraindata <name>" with indented properties:
//   resolution <n>       heightmap samples per side, adjusted to 16 x 2^k + 1 (default 33)
//   size <x> <y> <z>     the terrain's width, full height and length (default 32 10 32)
//   heights flat <h>     every sample at h (0 to 1 of the full height; the default is flat 0)
//   heights slope <base> <du> <dv>
//                        base + du u + dv v at the normalised position (u along x, v along z)
//   heights wave <base> <amplitude> <cycles u> <cycles v>
//                        base + amplitude sin(2 pi cycles-u u) cos(2 pi cycles-v v)
//                        (each computed in double precision, stored as the sample round(h x 32766),
//                        clamped to 0..32766)
//   alphamapresolution <n>, basemapresolution <n>
//   splat <texture> [<tile x> <tile y> [<offset x> <offset y>]]
//                        a splat layer of a texture of the description (tiles 15 15 0 0 by default)
//   detailprototype <min width> <max width> <min height> <max height> [<render mode>]
//                        a grass layer with the other settings at their defaults
//   treeprototype [<bend factor>]
//                        a tree prototype without a prefab (bend factor 1 by default)
//   tree <x> <y> <z> <width scale> <height scale> <prototype> [<r> <g> <b> <a>]
//                        a tree at a normalised position (0 to 1 along each axis) of a prototype listed
//                        before it, with its colour bytes (default white) and a white lightmap colour
// And as a game-object property:
//   windzone [<setting> <value>]...
//                        a wind zone with its defaults, changed by the settings given: mode (0
//                        directional, 1 spherical), radius, main, turbulence, pulsemagnitude,
//                        pulsefrequency

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Object;
class SerializedFileBuilder;
namespace Nerin { class GameObject; }

struct SceneTerrainHeights
{
    enum Kind { Flat, Slope, Wave };
    Kind kind = Flat;
    double parameters[4] = {0.0, 0.0, 0.0, 0.0};
    // The value 0..1 (before clamping) at the normalised position.
    double At(double u, double v) const;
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
};

struct SceneTreeDescription
{
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    float widthScale = 1.0F;
    float heightScale = 1.0F;
    int prototype = 0;
    ColorRGBA32 color = ColorRGBA32(255, 255, 255, 255);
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
    std::vector<SceneDetailPrototypeDescription> detailPrototypes;
    std::vector<float> treePrototypeBendFactors;
    std::vector<SceneTreeDescription> trees;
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

// One property line of a "terraindata" block; false, with the reason, when it is unknown or malformed.
bool ParseTerrainDataProperty(const std::string& keyword, std::istringstream& words, SceneTerrainDataDescription& out,
                              std::string& reason);
// A game-object property line: false when `keyword` is not "windzone"; `reason` is set when it is one but
// malformed.
bool ParseWindZoneProperty(const std::string& keyword, std::istringstream& words, SceneWindZoneDescription& out,
                           std::string& reason);

// Makes the terrain data, adds them to `file` and appends them to `made`; `textures` holds the instance
// IDs of the description's textures by name. False, with the reason, when a splat names a texture not
// among them or an object cannot be added.
bool AddTerrainDataToFile(const std::vector<SceneTerrainDataDescription>& terrains, SerializedFileBuilder& file,
                          std::vector<Object*>& made, const std::map<std::string, int>& textures, std::string& error);
// Gives the game object its wind zone and adds it to `file`.
bool AddWindZoneToFile(Nerin::GameObject& go, const std::string& objectName, const SceneWindZoneDescription& description,
                       SerializedFileBuilder& file, std::string& error);
