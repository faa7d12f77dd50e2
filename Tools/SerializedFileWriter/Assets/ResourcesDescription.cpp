#include "Tools/SerializedFileWriter/Assets/ResourcesDescription.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Objects/ObjectDescription.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
// The resources table the description's lines go to, found (or made) before the description adds any
// object.
struct SceneResourceTable
{
    ResourceManager* manager = nullptr;
};

bool ParseResourceLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneResourceDescription& resource = context.CurrentObject().Part<SceneResourceDescription>();
    if (resource.line != 0)
        return reason = "a game object is listed in the resources once", false;
    if (line.rest.empty())
        return reason = "resource needs the path scripts load it by", false;
    resource.line = line.number;
    resource.path = line.rest;
    return true;
}

bool FindResourceManager(SceneWriteContext& context, std::string& error)
{
    for (const SceneObjectDescription& object : context.scene)
        if (object.Part<SceneResourceDescription>().line != 0)
        {
            Object* manager = FindOrMakeGlobalManager(context, ClassID(ResourceManager), error);
            if (manager == nullptr)
                return error = "the resources are listed in the resource manager: " + error, false;
            context.state.Get<SceneResourceTable>().manager = static_cast<ResourceManager*>(manager);
            return true;
        }
    return true;
}

bool WriteResources(SceneWriteContext& context, std::string& error)
{
    ResourceManager* manager = context.state.Get<SceneResourceTable>().manager;
    if (manager == nullptr)
        return true;
    for (const SceneObjectDescription& object : context.scene)
    {
        const SceneResourceDescription& resource = object.Part<SceneResourceDescription>();
        if (resource.line == 0)
            continue;
        if (IsLevelFileName(context.file.GetPathName()))
            return error = Format("line %d: the resource \"%s\" is written into %s, a level, whose objects the player makes anew each time "
                                  "it loads it: describe resources in the shared assets (--scene sharedassets0.assets=<description>)",
                                  resource.line, resource.path.c_str(), context.file.GetPathName().c_str()),
                   false;
        Nerin::GameObject* go = FindDescribedGameObject(context.DescriptionSceneObjects(), object.name);
        if (go == nullptr)
            return error = "the resource \"" + object.name + "\" has not been made", false;
        manager->AddAsset(NerinStr(ToLower(resource.path).c_str()), PPtr<Object>(go));
    }
    return true;
}

const SceneAreaRegistration kResourcesArea({"resources",
    {
        {kSceneGameObjectBlock, "resource", "<path>",
         "lists the game object (with its components and children) in the resources table of the data folder's mainData "
         "(the resource manager at its slot, as for \"object ResourceManager\"), so that scripts load it with "
         "Resources.Load(\"<path>\") (the path compared without regard to the case of A to Z); it belongs to a "
         "description of the shared assets (--scene sharedassets0.assets=<description>), not to a level",
         ParseResourceLine},
    },
    {
        {SceneWritePhase::Assets, 20, FindResourceManager, nullptr},
        {SceneWritePhase::Level, 630, WriteResources, nullptr},
    }});
} // namespace
