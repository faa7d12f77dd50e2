#include "Tools/SerializedFileWriter/SceneDescription.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    bool ParseFloat(const std::string& text, float& out)
    {
        if (text.empty())
            return false;
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        if (*end != 0 || !std::isfinite(value) || std::fabs(value) > 3.0e38)
            return false;
        out = float(value);
        return true;
    }

    bool ParseVector(std::istringstream& words, Vector3f& out)
    {
        std::string x, y, z, extra;
        if (!(words >> x >> y >> z) || (words >> extra))
            return false;
        return ParseFloat(x, out.x) && ParseFloat(y, out.y) && ParseFloat(z, out.z);
    }
}

bool ParseSceneDescription(const std::string& text, std::vector<SceneObjectDescription>& out, std::string& error)
{
    out.clear();
    std::map<std::string, size_t> byName;
    std::istringstream lines(text);
    std::string raw;
    int lineNumber = 0;
    while (std::getline(lines, raw))
    {
        ++lineNumber;
        const bool indented = !raw.empty() && (raw[0] == ' ' || raw[0] == '\t');
        const std::string line = Trim(raw, " \t\r");
        if (line.empty() || line[0] == '#')
            continue;
        auto fail = [&](const std::string& reason) {
            error = Format("line %d: %s", lineNumber, reason.c_str());
            out.clear();
            return false;
        };
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (!indented)
        {
            if (keyword != "gameobject")
                return fail("expected \"gameobject <name>\", found \"" + line + "\"");
            SceneObjectDescription object;
            object.name = Trim(line.substr(keyword.size()), " \t\r");
            if (object.name.empty())
                return fail("a game object needs a name");
            if (byName.count(object.name))
                return fail("the name \"" + object.name + "\" is used twice");
            byName[object.name] = out.size();
            out.push_back(object);
            continue;
        }
        if (out.empty())
            return fail("a property before the first game object");
        SceneObjectDescription& object = out.back();
        if (keyword == "parent")
        {
            object.parent = Trim(line.substr(keyword.size()), " \t\r");
            if (object.parent == object.name)
                return fail("\"" + object.name + "\" cannot be its own parent");
            if (!byName.count(object.parent))
                return fail("the parent \"" + object.parent + "\" is not an earlier game object");
        }
        else if (keyword == "position")
        {
            if (!ParseVector(words, object.position))
                return fail("position needs three finite numbers");
        }
        else if (keyword == "rotation")
        {
            if (!ParseVector(words, object.rotation))
                return fail("rotation needs three finite numbers");
        }
        else if (keyword == "scale")
        {
            if (!ParseVector(words, object.scale))
                return fail("scale needs three finite numbers");
        }
        else if (keyword == "camera")
        {
            if (object.hasCamera)
                return fail("\"" + object.name + "\" has a camera already");
            object.hasCamera = true;
            SceneCameraDescription& camera = object.camera;
            for (std::string setting, value; words >> setting;)
            {
                float number = 0.0F;
                if (!(words >> value) || !ParseFloat(value, number))
                    return fail("camera setting \"" + setting + "\" needs a finite number");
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
                else
                    return fail("unknown camera setting \"" + setting + " " + value + "\"");
            }
        }
        else if (keyword == "lodgroup")
        {
            if (object.hasLODGroup)
                return fail("\"" + object.name + "\" has a LOD group already");
            object.hasLODGroup = true;
            std::string value;
            if (!(words >> value) || !ParseFloat(value, object.lodGroup.size) || object.lodGroup.size <= 0.0F)
                return fail("lodgroup needs a positive size and the levels' heights");
            for (float height = 0.0F; words >> value;)
            {
                if (!ParseFloat(value, height) || height <= 0.0F || height > 1.0F)
                    return fail("a LOD level's height lies in (0, 1], found \"" + value + "\"");
                object.lodGroup.levelHeights.push_back(height);
            }
            if (object.lodGroup.levelHeights.empty() || object.lodGroup.levelHeights.size() > size_t(kMaximumLODLevels))
                return fail("a LOD group has 1 to 8 levels");
        }
        else if (keyword == "script")
        {
            std::string assembly, fullName, extra;
            if (!(words >> assembly >> fullName) || (words >> extra))
                return fail("script needs an assembly file name and a class name");
            SceneScriptDescription script;
            script.assembly = assembly;
            const size_t dot = fullName.rfind('.');
            script.className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
            script.nameSpace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
            if (script.className.empty() || (dot != std::string::npos && script.nameSpace.empty()))
                return fail("\"" + fullName + "\" is not a class name");
            object.scripts.push_back(script);
        }
        else
            return fail("unknown property \"" + keyword + "\"");
    }
    return true;
}

bool AddSceneToFile(const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                    std::string& error, const SceneScriptAdder& addScript)
{
    std::map<std::string, Transform*> transforms;
    for (const SceneObjectDescription& description : scene)
    {
        Nerin::GameObject* go = CreateGameObject(description.name, "Transform", nullptr);
        if (go == nullptr || go->QueryComponent<Transform>() == nullptr)
        {
            error = "could not make the game object \"" + description.name + "\"";
            return false;
        }
        made.push_back(go);
        Transform& transform = go->GetComponent<Transform>();
        if (!description.parent.empty())
            transform.SetParent(transforms[description.parent], Transform::kNoSetParentOption);
        transform.SetLocalPosition(description.position);
        transform.SetLocalEulerAngles(description.rotation);
        transform.SetLocalScale(description.scale);
        transforms[description.name] = &transform;
        if (file.AddObject(*go) == 0 || file.AddObject(transform) == 0)
        {
            error = "could not add \"" + description.name + "\" to " + file.GetPathName();
            return false;
        }
        auto addComponent = [&](int classID) -> Nerin::Component* {
            std::string reason;
            Nerin::Component* component = AddComponentUnchecked(*go, classID, nullptr, &reason);
            if (component == nullptr)
                error = "could not give \"" + description.name + "\" a " + Object::ClassIDToString(classID) + ": " + reason;
            return component;
        };
        if (description.hasCamera)
        {
            Camera* camera = static_cast<Camera*>(addComponent(ClassID(Camera)));
            if (camera == nullptr)
                return false;
            const SceneCameraDescription& settings = description.camera;
            camera->SetFov(settings.fieldOfView);
            camera->SetNear(settings.nearPlane);
            camera->SetFar(settings.farPlane);
            camera->SetDepth(settings.depth);
            camera->SetOrthographic(settings.orthographic);
            camera->SetOrthographicSize(settings.orthographicSize);
            camera->SetClearFlags(settings.clearFlags);
            if (file.AddObject(*camera) == 0)
            {
                error = "could not add the camera of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (description.hasLODGroup)
        {
            LODGroup* group = static_cast<LODGroup*>(addComponent(ClassID(LODGroup)));
            if (group == nullptr)
                return false;
            LODGroup::LODArray levels(description.lodGroup.levelHeights.size());
            for (size_t i = 0; i < levels.size(); ++i)
                levels[i].screenRelativeHeight = description.lodGroup.levelHeights[i];
            group->SetLODArray(levels);
            group->SetSize(description.lodGroup.size);
            if (file.AddObject(*group) == 0)
            {
                error = "could not add the LOD group of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        for (const SceneScriptDescription& script : description.scripts)
        {
            if (!addScript)
            {
                error = "\"" + description.name + "\" has a script, and scripts cannot be written here";
                return false;
            }
            if (!addScript(*go, script, file, error))
                return false;
        }
    }
    return true;
}
