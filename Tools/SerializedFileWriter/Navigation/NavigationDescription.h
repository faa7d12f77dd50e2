#pragma once
// The navigation of a scene description: its navmesh assets ("navmesh" blocks), the level's navigation
// settings ("navmeshsettings") and the agents, obstacles and off-mesh links of its game objects; the lines
// and settings are in the area's keyword table (NavigationDescription.cpp, `SerializedFileWriter --help-scene`).

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class Object;
class SerializedFileBuilder;
struct SceneObjectDescription;

struct SceneNavMeshDescription
{
    std::string name;
    std::string tilesFile;
};

struct SceneNavMeshAgentDescription
{
    bool hasAgent = false;
    float radius = 0.5F;
    float height = 2.0F;
    float baseOffset = 0.0F;
    float speed = 3.5F;
    float angularSpeed = 120.0F;
    float acceleration = 8.0F;
    float stoppingDistance = 0.0F;
    int priority = 50;
    int avoidanceType = 4;
    uint32_t walkableMask = 0xFFFFFFFFU;
    bool autoTraverse = true;
    bool autoBraking = true;
    bool autoRepath = true;
};

struct SceneNavMeshObstacleDescription
{
    bool hasObstacle = false;
    float radius = 0.5F;
    float height = 2.0F;
};

struct SceneOffMeshLinkDescription
{
    bool hasLink = false;
    int connection = 0;
    std::string start;
    std::string end;
    bool activated = true;
    float costOverride = -1.0F;
    // -1: as baked.
    int biDirectional = -1;
    int layer = -1;
};

struct SceneNavigationDescription
{
    SceneNavMeshAgentDescription agent;
    SceneNavMeshObstacleDescription obstacle;
    SceneOffMeshLinkDescription link;
};

// The description's navmeshes and the level's navigation settings.
struct SceneNavigationAssetsDescription
{
    std::vector<SceneNavMeshDescription> navMeshes;
    // The level's navigation settings (naming one of navMeshes), when the description has that line.
    bool hasNavMeshSettings = false;
    std::string navMeshSettings;
    int navMeshSettingsLine = 0;
};

enum class NavigationPropertyResult
{
    NotANavigationProperty,
    Parsed,
    Refused
};

// One property line of a "navmesh" block; false, with the reason, when it is unknown or malformed.
bool ParseNavMeshProperty(const std::string& keyword, std::istringstream& words, SceneNavMeshDescription& out, std::string& reason);
// A game-object property line; `reason` is set when it is a navigation property but malformed.
NavigationPropertyResult ParseNavigationProperty(const std::string& keyword, std::istringstream& words, const std::string& objectName,
                                                 SceneNavigationDescription& out, std::string& reason);

// A level's navmesh assets are stored in its shared-assets file (SharedAssetsFileOfLevel), which the
// player loads and awakes before the level itself, so that the level's navigation settings find the
// run-time mesh built when they hand it over.

// Makes the description's navmesh assets (their tile sets read from `folder` and validated) and adds
// them to `assetFile`, and the level's navigation settings, added to `file`; both are appended to
// `made`. Then gives the described game objects (found by name among `sceneObjects`, the game objects
// made for the description) their agents, obstacles and links and adds those to `file`. False, with the
// reason, when a tile set cannot be read or is not valid, a link's connection is not in the level's
// navmesh, or an object cannot be made or added.
bool AddNavigationToFile(const SceneNavigationAssetsDescription& assets, const std::vector<SceneObjectDescription>& scene, const std::string& folder,
                         SerializedFileBuilder& assetFile, SerializedFileBuilder& file, std::vector<Object*>& made,
                         const std::vector<Object*>& sceneObjects, std::string& error);
