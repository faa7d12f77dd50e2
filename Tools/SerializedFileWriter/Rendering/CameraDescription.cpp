#include "Tools/SerializedFileWriter/Rendering/CameraDescription.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
bool ParseCamera(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneCameraDescription& camera = object.Part<SceneCameraDescription>();
    if (camera.hasCamera)
        return reason = "\"" + object.name + "\" has a camera already", false;
    camera.hasCamera = true;
    std::istringstream& words = line.words;
    for (std::string setting, value; words >> setting;)
    {
        float number = 0.0F;
        if (!(words >> value) || !ParseDescriptionNumber(value, number))
            return reason = "camera setting \"" + setting + "\" needs a finite number", false;
        if (setting == "fov")
            camera.fieldOfView = number;
        else if (setting == "near")
            camera.nearPlane = number;
        else if (setting == "far")
            camera.farPlane = number;
        else if (setting == "depth")
            camera.depth = number;
        else if (setting == "orthographic")
        {
            camera.orthographic = true;
            camera.orthographicSize = number;
        }
        else if (setting == "clear" && number == std::floor(number) && number >= 1 && number <= 4)
            camera.clearFlags = int(number);
        else if (setting == "path" && number == std::floor(number) && number >= -1 && number <= 2)
            camera.renderingPath = int(number);
        else if (setting == "viewport")
        {
            camera.viewport[0] = number;
            std::string y, w, h;
            if (!(words >> y >> w >> h) || !ParseDescriptionNumber(y, camera.viewport[1]) || !ParseDescriptionNumber(w, camera.viewport[2]) ||
                !ParseDescriptionNumber(h, camera.viewport[3]))
                return reason = "the camera's viewport needs four finite numbers x y width height", false;
        }
        else if (setting == "background")
        {
            camera.hasBackground = true;
            camera.background.r = number;
            std::string g, b, a;
            if (!(words >> g >> b >> a) || !ParseDescriptionNumber(g, camera.background.g) || !ParseDescriptionNumber(b, camera.background.b) ||
                !ParseDescriptionNumber(a, camera.background.a))
                return reason = "the camera's background needs four finite numbers r g b a", false;
        }
        else
            return reason = "unknown camera setting \"" + setting + " " + value + "\"", false;
    }
    return true;
}

bool ParseLODGroup(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneLODGroupDescription& group = object.Part<SceneLODGroupDescription>();
    if (group.hasLODGroup)
        return reason = "\"" + object.name + "\" has a LOD group already", false;
    group.hasLODGroup = true;
    std::string value;
    if (!(line.words >> value) || !ParseDescriptionNumber(value, group.size) || group.size <= 0.0F)
        return reason = "lodgroup needs a positive size and the levels' heights", false;
    for (float height = 0.0F; line.words >> value;)
    {
        if (!ParseDescriptionNumber(value, height) || height <= 0.0F || height > 1.0F)
            return reason = "a LOD level's height lies in (0, 1], found \"" + value + "\"", false;
        group.levelHeights.push_back(height);
    }
    if (group.levelHeights.empty() || group.levelHeights.size() > size_t(kMaximumLODLevels))
        return reason = "a LOD group has 1 to 8 levels", false;
    return true;
}

bool WriteCamera(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneCameraDescription& settings = description.Part<SceneCameraDescription>();
    if (!settings.hasCamera)
        return true;
    Camera* camera = static_cast<Camera*>(AddSceneComponent(go, ClassID(Camera), error));
    if (camera == nullptr)
        return false;
    camera->SetFov(settings.fieldOfView);
    camera->SetNear(settings.nearPlane);
    camera->SetFar(settings.farPlane);
    camera->SetDepth(settings.depth);
    camera->SetOrthographic(settings.orthographic);
    camera->SetOrthographicSize(settings.orthographicSize);
    camera->SetClearFlags(settings.clearFlags);
    camera->SetRenderingPath(settings.renderingPath);
    camera->SetNormalizedViewportRect(Rectf(settings.viewport[0], settings.viewport[1], settings.viewport[2], settings.viewport[3]));
    if (settings.hasBackground)
        camera->SetBackgroundColor(settings.background);
    return AddToSceneFile(context.file, *camera, "the camera of \"" + description.name + "\"", error);
}

bool WriteLODGroup(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneLODGroupDescription& settings = description.Part<SceneLODGroupDescription>();
    if (!settings.hasLODGroup)
        return true;
    LODGroup* group = static_cast<LODGroup*>(AddSceneComponent(go, ClassID(LODGroup), error));
    if (group == nullptr)
        return false;
    LODGroup::LODArray levels(settings.levelHeights.size());
    for (size_t i = 0; i < levels.size(); ++i)
        levels[i].screenRelativeHeight = settings.levelHeights[i];
    group->SetLODArray(levels);
    group->SetSize(settings.size);
    return AddToSceneFile(context.file, *group, "the LOD group of \"" + description.name + "\"", error);
}

const SceneAreaRegistration kCameraArea({"camera",
    {
        {kSceneGameObjectBlock, "camera", "[<setting> <value>]...",
         "a camera with its defaults, changed by the settings given: fov, near, far, depth, orthographic (the "
         "orthographic size), clear (the clear flags, 1 to 4), path (the rendering path, -1 to 2), background <r> <g> "
         "<b> <a> (the clear colour), viewport <x> <y> <width> <height> (the normalized viewport rectangle). Scripts' "
         "Camera.main is the first enabled camera whose game object is tagged MainCamera (a \"tag MainCamera\" line), "
         "whatever its name",
         ParseCamera, "Camera"},
        {kSceneGameObjectBlock, "lodgroup", "<size> <height>...",
         "a LOD group of that local size, with one level per screen-relative height (finest first, at most 8)", ParseLODGroup, "LODGroup"},
    },
    {
        {SceneWritePhase::GameObject, 100, nullptr, WriteCamera},
        {SceneWritePhase::GameObject, 200, nullptr, WriteLODGroup},
    }});
}
