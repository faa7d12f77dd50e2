#include "Tools/SerializedFileWriter/Navigation/NavigationDescription.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

#include "Runtime/NavigationKit/NavMesh.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/NavMesh/OffMeshLink.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
    bool ReadNavInt(std::istringstream& words, long long low, long long high, long long& out)
    {
        std::string text;
        if (!(words >> text))
            return false;
        char* end = nullptr;
        out = std::strtoll(text.c_str(), &end, 0);
        return !text.empty() && *end == 0 && out >= low && out <= high;
    }

    bool ReadNavBool(std::istringstream& words, bool& out)
    {
        long long value = 0;
        if (!ReadNavInt(words, 0, 1, value))
            return false;
        out = value != 0;
        return true;
    }

    // The settings of a property line, each a name and its value; false with the reason on the first
    // unknown or malformed one.
    template<class Apply>
    bool ParseNavSettings(const std::string& what, std::istringstream& words, std::string& reason, Apply apply)
    {
        for (std::string setting; words >> setting;)
        {
            const int result = apply(setting);
            if (result < 0)
                return reason = "unknown " + what + " setting \"" + setting + "\"", false;
            if (result == 0)
                return reason = "the " + what + " setting " + setting + " has a malformed value", false;
        }
        return true;
    }

    bool ReadFile(const std::string& path, std::vector<uint8_t>& out)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return !in.bad();
    }

    struct NavMeshDeleter
    {
        void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
    };

    // Off-mesh connection n of a valid tile set: its polygon reference (as the run-time mesh built from the
    // set names it), whether it was baked both ways and its layer; false when the set has fewer.
    bool FindOffMeshConnection(const std::vector<uint8_t>& set, int n, unsigned int& ref, bool& biDirectional, int& layer)
    {
        std::unique_ptr<dtNavMesh, NavMeshDeleter> mesh(dtAllocNavMesh());
        if (mesh == nullptr || dtStatusFailed(mesh->initTiles(set.data(), int(set.size()))))
            return false;
        for (int i = 0; i < mesh->getMaxTiles(); ++i)
        {
            const dtMeshTile* tile = mesh->getTile(i);
            if (tile->header == nullptr)
                continue;
            if (n >= tile->header->offMeshConCount)
            {
                n -= tile->header->offMeshConCount;
                continue;
            }
            const dtOffMeshConnection& connection = tile->offMeshCons[n];
            ref = mesh->getPolyRefBase(tile) | connection.poly;
            biDirectional = (connection.flags & DT_OFFMESH_CON_BIDIR) != 0;
            layer = tile->polys[connection.poly].getArea();
            return true;
        }
        return false;
    }
}

bool ParseNavMeshProperty(const std::string& keyword, std::istringstream& words, SceneNavMeshDescription& out, std::string& reason)
{
    if (keyword != "tiles")
        return reason = "unknown navmesh property \"" + keyword + "\"", false;
    std::string file, more;
    if (!(words >> file) || (words >> more) || !out.tilesFile.empty())
        return reason = "a navmesh has one tiles line naming a file", false;
    out.tilesFile = file;
    return true;
}

NavigationPropertyResult ParseNavigationProperty(const std::string& keyword, std::istringstream& words, const std::string& objectName,
                                                 SceneNavigationDescription& out, std::string& reason)
{
    const auto refused = [&](const std::string& why) {
        reason = why;
        return NavigationPropertyResult::Refused;
    };
    if (keyword == "navmeshagent")
    {
        SceneNavMeshAgentDescription& agent = out.agent;
        if (agent.hasAgent)
            return refused("\"" + objectName + "\" has a navigation agent already");
        agent.hasAgent = true;
        const bool parsed = ParseNavSettings("navmeshagent", words, reason, [&](const std::string& setting) {
            long long value = 0;
            float* number = setting == "radius" ? &agent.radius : setting == "height" ? &agent.height : setting == "baseoffset" ? &agent.baseOffset
                          : setting == "speed" ? &agent.speed : setting == "angularspeed" ? &agent.angularSpeed
                          : setting == "acceleration" ? &agent.acceleration : setting == "stoppingdistance" ? &agent.stoppingDistance : nullptr;
            if (number != nullptr)
            {
                const float low = setting == "baseoffset" ? -3.0e38F : 0.0F;
                const bool positive = setting == "radius" || setting == "height";
                return int(ReadDescriptionNumber(words, *number) && *number >= low && (!positive || *number > 0.0F));
            }
            if (setting == "priority" || setting == "avoidance")
            {
                if (!ReadNavInt(words, 0, setting == "priority" ? 99 : 4, value))
                    return 0;
                (setting == "priority" ? agent.priority : agent.avoidanceType) = int(value);
                return 1;
            }
            if (setting == "walkablemask")
            {
                if (!ReadNavInt(words, 0, 0xFFFFFFFFLL, value))
                    return 0;
                agent.walkableMask = uint32_t(value);
                return 1;
            }
            bool* flag = setting == "autotraverse" ? &agent.autoTraverse : setting == "autobraking" ? &agent.autoBraking
                       : setting == "autorepath" ? &agent.autoRepath : nullptr;
            if (flag != nullptr)
                return int(ReadNavBool(words, *flag));
            return -1;
        });
        return parsed ? NavigationPropertyResult::Parsed : NavigationPropertyResult::Refused;
    }
    if (keyword == "navmeshobstacle")
    {
        SceneNavMeshObstacleDescription& obstacle = out.obstacle;
        if (obstacle.hasObstacle)
            return refused("\"" + objectName + "\" has a navigation obstacle already");
        obstacle.hasObstacle = true;
        const bool parsed = ParseNavSettings("navmeshobstacle", words, reason, [&](const std::string& setting) {
            float* number = setting == "radius" ? &obstacle.radius : setting == "height" ? &obstacle.height : nullptr;
            if (number == nullptr)
                return -1;
            return int(ReadDescriptionNumber(words, *number) && *number > 0.0F);
        });
        return parsed ? NavigationPropertyResult::Parsed : NavigationPropertyResult::Refused;
    }
    if (keyword == "offmeshlink")
    {
        SceneOffMeshLinkDescription& link = out.link;
        if (link.hasLink)
            return refused("\"" + objectName + "\" has an off-mesh link already");
        link.hasLink = true;
        std::string first;
        long long connection = 0;
        if (!(words >> first) || first != "connection" || !ReadNavInt(words, 0, 0x7FFFFFFF, connection))
            return refused("offmeshlink starts with \"connection <n>\", n a whole number from 0");
        link.connection = int(connection);
        const bool parsed = ParseNavSettings("offmeshlink", words, reason, [&](const std::string& setting) {
            long long value = 0;
            bool flag = false;
            if (setting == "start" || setting == "end")
                return int(bool(words >> (setting == "start" ? link.start : link.end)));
            if (setting == "activated")
                return int(ReadNavBool(words, link.activated));
            if (setting == "costoverride")
                return int(ReadDescriptionNumber(words, link.costOverride));
            if (setting == "bidirectional")
            {
                if (!ReadNavBool(words, flag))
                    return 0;
                link.biDirectional = flag ? 1 : 0;
                return 1;
            }
            if (setting == "layer")
            {
                if (!ReadNavInt(words, 0, 31, value))
                    return 0;
                link.layer = int(value);
                return 1;
            }
            return -1;
        });
        return parsed ? NavigationPropertyResult::Parsed : NavigationPropertyResult::Refused;
    }
    return NavigationPropertyResult::NotANavigationProperty;
}


bool AddNavigationToFile(const SceneNavigationAssetsDescription& assets, const std::vector<SceneObjectDescription>& scene, const std::string& folder,
                         SerializedFileBuilder& assetFile, SerializedFileBuilder& file, std::vector<Object*>& made,
                         const std::vector<Object*>& sceneObjects, std::string& error)
{
    // The objects are made to be stored: no world plays while they are, so no agent joins a crowd and no
    // obstacle carves a mesh.
    struct NoWorldPlaying
    {
        const bool was = IsWorldPlaying();
        NoWorldPlaying() { SetIsWorldPlaying(false); }
        ~NoWorldPlaying() { SetIsWorldPlaying(was); }
    } noWorldPlaying;
    std::map<std::string, std::pair<NavMesh*, std::vector<uint8_t>>> meshes;
    for (const SceneNavMeshDescription& description : assets.navMeshes)
    {
        std::vector<uint8_t> set;
        const std::string path = SceneFilePath(folder, description.tilesFile);
        if (!ReadFile(path, set))
            return error = "the tile set " + path + " of the navmesh \"" + description.name + "\" cannot be read", false;
        if (set.size() > 0x7FFFFFFF || dtStatusFailed(dtValidateTileSet(set.data(), int(set.size()))))
            return error = "the tile set " + path + " of the navmesh \"" + description.name + "\" is not a valid tile set", false;
        NavMesh* mesh = static_cast<NavMesh*>(Object::Produce(ClassID(NavMesh), 0, kMemBaseObject, kObjectCreateDefault));
        if (mesh == nullptr)
            return error = "navigation meshes cannot be produced in this build", false;
        made.push_back(mesh);
        mesh->Reset();
        mesh->SetName(description.name.c_str());
        mesh->SetMeshData(set.data(), set.size());
        if (assetFile.AddObject(*mesh) == 0)
            return error = "the navmesh \"" + description.name + "\" cannot be added to " + assetFile.GetPathName(), false;
        meshes[description.name] = {mesh, std::move(set)};
    }
    const std::vector<uint8_t>* levelSet = nullptr;
    if (assets.hasNavMeshSettings)
    {
        const auto found = meshes.find(assets.navMeshSettings);
        if (found == meshes.end())
            return error = "the navmesh \"" + assets.navMeshSettings + "\" of the navigation settings has not been made", false;
        levelSet = &found->second.second;
        NavMeshSettings* settings =
            static_cast<NavMeshSettings*>(Object::Produce(ClassID(NavMeshSettings), 0, kMemBaseObject, kObjectCreateDefault));
        if (settings == nullptr)
            return error = "navigation settings cannot be produced in this build", false;
        made.push_back(settings);
        settings->Reset();
        settings->SetNavMesh(found->second.first);
        if (file.AddObject(*settings) == 0)
            return error = "the navigation settings cannot be added to " + file.GetPathName(), false;
    }

    for (const SceneObjectDescription& object : scene)
    {
        const SceneNavigationDescription& navigation = object.Part<SceneNavigationDescription>();
        if (!navigation.agent.hasAgent && !navigation.obstacle.hasObstacle && !navigation.link.hasLink)
            continue;
        Nerin::GameObject* go = FindDescribedGameObject(sceneObjects, object.name);
        if (go == nullptr)
            return error = "the game object \"" + object.name + "\" has not been made", false;
        auto add = [&](int classID) -> Nerin::Component* {
            std::string reason;
            Nerin::Component* component = AddComponentUnchecked(*go, classID, nullptr, &reason);
            if (component == nullptr)
                error = "could not give \"" + object.name + "\" a " + Object::ClassIDToString(classID) + ": " + reason;
            return component;
        };
        auto store = [&](Object& component, const char* what) {
            if (file.AddObject(component) != 0)
                return true;
            error = std::string("could not add the ") + what + " of \"" + object.name + "\" to " + file.GetPathName();
            return false;
        };
        if (navigation.agent.hasAgent)
        {
            const SceneNavMeshAgentDescription& d = navigation.agent;
            NavMeshAgent* agent = static_cast<NavMeshAgent*>(add(ClassID(NavMeshAgent)));
            if (agent == nullptr)
                return false;
            agent->SetRadius(d.radius);
            agent->SetHeight(d.height);
            agent->SetBaseOffset(d.baseOffset);
            agent->SetSpeed(d.speed);
            agent->SetAngularSpeed(d.angularSpeed);
            agent->SetAcceleration(d.acceleration);
            agent->SetStoppingDistance(d.stoppingDistance);
            agent->SetAvoidancePriority(d.priority);
            agent->SetObstacleAvoidanceType(d.avoidanceType);
            agent->SetWalkableMask(d.walkableMask);
            agent->SetAutoTraverseOffMeshLink(d.autoTraverse);
            agent->SetAutoBraking(d.autoBraking);
            agent->SetAutoRepath(d.autoRepath);
            if (!store(*agent, "navigation agent"))
                return false;
        }
        if (navigation.obstacle.hasObstacle)
        {
            NavMeshObstacle* obstacle = static_cast<NavMeshObstacle*>(add(ClassID(NavMeshObstacle)));
            if (obstacle == nullptr)
                return false;
            obstacle->SetRadius(navigation.obstacle.radius);
            obstacle->SetHeight(navigation.obstacle.height);
            if (!store(*obstacle, "navigation obstacle"))
                return false;
        }
        if (navigation.link.hasLink)
        {
            const SceneOffMeshLinkDescription& d = navigation.link;
            unsigned int ref = 0;
            bool biDirectional = true;
            int layer = 0;
            if (levelSet == nullptr)
                return error = "the off-mesh link of \"" + object.name + "\" needs the level's navmeshsettings", false;
            if (!FindOffMeshConnection(*levelSet, d.connection, ref, biDirectional, layer))
                return error = "the off-mesh link of \"" + object.name + "\" names connection " + std::to_string(d.connection) +
                               ", which the level's navmesh does not have", false;
            Transform* ends[2] = {nullptr, nullptr};
            const std::string* names[2] = {&d.start, &d.end};
            for (int i = 0; i < 2; ++i)
            {
                if (names[i]->empty())
                    continue;
                Nerin::GameObject* end = FindDescribedGameObject(sceneObjects, *names[i]);
                if (end == nullptr || (ends[i] = end->QueryComponent<Transform>()) == nullptr)
                    return error = "the off-mesh link of \"" + object.name + "\" names \"" + *names[i] + "\", which has not been made", false;
            }
            OffMeshLink* link = static_cast<OffMeshLink*>(add(ClassID(OffMeshLink)));
            if (link == nullptr)
                return false;
            link->SetDtPolyRef(ref);
            link->SetEnds(ends[0], ends[1]);
            link->SetBiDirectional(d.biDirectional < 0 ? biDirectional : d.biDirectional != 0);
            link->SetNavMeshLayer(uint32_t(d.layer < 0 ? layer : d.layer));
            link->SetActivated(d.activated);
            link->SetCostOverride(d.costOverride);
            if (!store(*link, "off-mesh link"))
                return false;
        }
    }
    return true;
}

namespace
{
bool ParseNavMeshBlock(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    if (!context.ClaimName("navmesh", line.rest, reason))
        return false;
    context.assets.Part<SceneNavigationAssetsDescription>().navMeshes.emplace_back().name = line.rest;
    context.OpenBlock("navmesh");
    return true;
}

bool ParseNavMeshLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    return ParseNavMeshProperty(line.keyword, line.words, context.assets.Part<SceneNavigationAssetsDescription>().navMeshes.back(), reason);
}

bool ParseNavMeshSettingsLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneNavigationAssetsDescription& navigation = context.assets.Part<SceneNavigationAssetsDescription>();
    if (line.rest.empty())
        return reason = "navmeshsettings names a navmesh", false;
    if (navigation.hasNavMeshSettings)
        return reason = "a level has one navmeshsettings line", false;
    navigation.hasNavMeshSettings = true;
    navigation.navMeshSettings = line.rest;
    navigation.navMeshSettingsLine = line.number;
    return true;
}

bool ParseNavigationLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneNavigationDescription& navigation = object.Part<SceneNavigationDescription>();
    if (ParseNavigationProperty(line.keyword, line.words, object.name, navigation, reason) != NavigationPropertyResult::Parsed)
        return false;
    // The links' ends may be described after the lines naming them.
    if (line.keyword == "offmeshlink")
        for (const std::string* end : {&navigation.link.start, &navigation.link.end})
            if (!end->empty())
                context.RequireName(kSceneGameObjectBlock, *end, "the link end \"" + *end + "\" is not a game object of the description");
    return true;
}

bool FinishNavigation(SceneParseContext& context, std::string& error)
{
    const SceneNavigationAssetsDescription& navigation = context.assets.Part<SceneNavigationAssetsDescription>();
    for (const SceneNavMeshDescription& navMesh : navigation.navMeshes)
        if (navMesh.tilesFile.empty())
            return error = "the navmesh \"" + navMesh.name + "\" names no tiles file", false;
    if (navigation.hasNavMeshSettings && !context.HasName("navmesh", navigation.navMeshSettings))
        return error = Format("line %d: the navmesh \"%s\" is not a navmesh of the description", navigation.navMeshSettingsLine,
                              navigation.navMeshSettings.c_str()),
               false;
    for (const SceneObjectDescription& object : context.objects)
        if (object.Part<SceneNavigationDescription>().link.hasLink && !navigation.hasNavMeshSettings)
            return error = "the off-mesh link of \"" + object.name + "\" needs the level's navmeshsettings line", false;
    return true;
}

// The navmeshes go to the level's shared-assets file when the level is written into a data folder.
bool WriteNavigation(SceneWriteContext& context, std::string& error)
{
    SerializedFileBuilder& assetFile =
        context.target.folder != nullptr ? context.target.folder->AddFile(SharedAssetsFileOfLevel(context.file.GetPathName())) : context.file;
    return AddNavigationToFile(context.assets.Part<SceneNavigationAssetsDescription>(), context.scene, context.target.descriptionFolder, assetFile,
                               context.file, context.target.assets, context.DescriptionSceneObjects(), error);
}

const SceneAreaRegistration kNavigationArea({"navigation",
    {
        {kSceneTopLevel, "navmesh", "<name>",
         "a navmesh asset, stored in the level's shared-assets file (\"sharedassets0.assets\" for \"mainData\", "
         "\"sharedassets<n>.assets\" for \"level<n>\"; any other file keeps it itself)",
         ParseNavMeshBlock},
        {"navmesh", "tiles", "<file>",
         "the baked tile set, as Tools/NavTileBaker.py writes it (a path relative to the description's folder); its bytes "
         "become the asset's mesh data unchanged",
         ParseNavMeshLine},
        {kSceneTopLevel, "navmeshsettings", "<navmesh>",
         "the level's navigation settings, referring to that navmesh of the description (at most one line)", ParseNavMeshSettingsLine},
        {kSceneGameObjectBlock, "navmeshagent", "[<setting> <value>]...",
         "a navigation agent with its defaults, changed by the settings given: radius, height, baseoffset, speed, "
         "angularspeed, acceleration, stoppingdistance (finite numbers: radius and height above 0, the others but baseoffset "
         "at least 0), priority (0 to 99), avoidance (the obstacle avoidance type, 0 to 4), walkablemask (a 32-bit mask, "
         "decimal or 0x hexadecimal), autotraverse, autobraking, autorepath (0 or 1); one per game object",
         ParseNavigationLine, "NavMeshAgent"},
        {kSceneGameObjectBlock, "navmeshobstacle", "[radius <r>] [height <h>]",
         "a navigation obstacle (both above 0; default 0.5 and 2); one per game object", ParseNavigationLine, "NavMeshObstacle"},
        {kSceneGameObjectBlock, "offmeshlink", "connection <n> [<setting> <value>]...",
         "the component standing for off-mesh connection n of the level's navmesh (counted from 0 over the tiles in tile "
         "order and, inside a tile, in stored order), with the settings: start <game object>, end <game object> (the link's "
         "end transforms), activated (0 or 1, default 1), costoverride (a finite number; negative: the layer's cost, the "
         "default -1), bidirectional (0 or 1) and layer (0 to 31), the last two by default as the connection was baked; "
         "one per game object",
         ParseNavigationLine, "OffMeshLink"},
    },
    {
        {SceneWritePhase::Level, 300, WriteNavigation, nullptr},
    },
    FinishNavigation});
}
