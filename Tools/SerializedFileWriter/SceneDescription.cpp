#include "Tools/SerializedFileWriter/SceneDescription.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUIText.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Tools/SerializedFileWriter/DescriptionWords.h"
#include "Tools/SerializedFileWriter/PrimitiveMeshes.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
    bool ParseVector(std::istringstream& words, Vector3f& out)
    {
        std::string x, y, z, extra;
        if (!(words >> x >> y >> z) || (words >> extra))
            return false;
        return ParseDescriptionNumber(x, out.x) && ParseDescriptionNumber(y, out.y) && ParseDescriptionNumber(z, out.z);
    }

    // Exactly as many finite numbers as outputs, and nothing after them.
    bool ParseFloats(std::istream& words, std::initializer_list<float*> outs)
    {
        for (float* out : outs)
        {
            std::string word;
            if (!(words >> word) || !ParseDescriptionNumber(word, *out))
                return false;
        }
        std::string extra;
        return !(words >> extra);
    }

    // Exactly as many whole numbers in [low, high] as outputs, and nothing after them.
    bool ParseInts(std::istream& words, int low, int high, std::initializer_list<int*> outs)
    {
        for (int* out : outs)
        {
            std::string word;
            if (!(words >> word))
                return false;
            char* end = nullptr;
            const long value = std::strtol(word.c_str(), &end, 10);
            if (*end != 0 || value < low || value > high)
                return false;
            *out = int(value);
        }
        std::string extra;
        return !(words >> extra);
    }
}

bool ParseSceneDescription(const std::string& text, std::vector<SceneObjectDescription>& out, std::string& error, SceneAssetsDescription* assets)
{
    enum class Block { None, GameObject, Texture, Material, PhysicMaterial, RenderSettings, TextAsset, TerrainData, Avatar, AnimatorController, AnimatorClip,
                       NavMesh };
    out.clear();
    SceneAssetsDescription parsedAssets;
    std::map<std::string, size_t> byName;
    std::set<std::string> textureNames, materialNames, physicMaterialNames, textAssetNames, terrainDataNames, avatarNames, controllerNames, animatorClipNames,
        navMeshNames;
    int navMeshSettingsLine = 0;
    std::vector<std::pair<int, std::string>> navigationObjectChecks;  // (line, game object) named by links
    std::vector<std::pair<int, std::string>> physicMaterialChecks;  // (line, physic material) of each collider
    Block block = Block::None;
    std::vector<std::pair<int, size_t>> rendererLines;  // (line, game object) of each mesh renderer
    std::vector<std::pair<int, std::string>> skyboxLines;  // (line, material) of each skybox
    std::vector<std::pair<int, size_t>> lineRendererLines;  // the same for line and trail renderers
    std::vector<std::pair<int, size_t>> skinnedLines;   // (line, game object) of each skinned mesh renderer
    std::vector<std::pair<int, std::string>> rendererMaterialChecks;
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
        const std::string rest = Trim(line.substr(keyword.size()), " \t\r");
        if (!indented)
        {
            if (keyword == "texture" || keyword == "material")
            {
                if (rest.empty())
                    return fail("a " + keyword + " needs a name");
                std::set<std::string>& names = keyword == "texture" ? textureNames : materialNames;
                if (!names.insert(rest).second)
                    return fail("the " + keyword + " name \"" + rest + "\" is used twice");
                if (keyword == "texture")
                {
                    parsedAssets.textures.emplace_back();
                    parsedAssets.textures.back().name = rest;
                    block = Block::Texture;
                }
                else
                {
                    parsedAssets.materials.emplace_back();
                    parsedAssets.materials.back().name = rest;
                    block = Block::Material;
                }
                continue;
            }
            if (keyword == "physicmaterial")
            {
                if (rest.empty())
                    return fail("a physicmaterial needs a name");
                if (!physicMaterialNames.insert(rest).second)
                    return fail("the physicmaterial name \"" + rest + "\" is used twice");
                parsedAssets.physicMaterials.emplace_back();
                parsedAssets.physicMaterials.back().name = rest;
                block = Block::PhysicMaterial;
                continue;
            }
            if (keyword == "textasset")
            {
                if (rest.empty())
                    return fail("a textasset needs a name");
                if (!textAssetNames.insert(rest).second)
                    return fail("the textasset name \"" + rest + "\" is used twice");
                parsedAssets.textAssets.emplace_back();
                parsedAssets.textAssets.back().name = rest;
                block = Block::TextAsset;
                continue;
            }
            if (keyword == "terraindata")
            {
                if (rest.empty())
                    return fail("a terraindata needs a name");
                if (!terrainDataNames.insert(rest).second)
                    return fail("the terraindata name \"" + rest + "\" is used twice");
                parsedAssets.terrainData.emplace_back();
                parsedAssets.terrainData.back().name = rest;
                block = Block::TerrainData;
                continue;
            }
            if (keyword == "avatar" || keyword == "animatorcontroller")
            {
                if (rest.empty())
                    return fail("an " + keyword + " needs a name");
                if (!(keyword == "avatar" ? avatarNames : controllerNames).insert(rest).second)
                    return fail("the " + keyword + " name \"" + rest + "\" is used twice");
                if (keyword == "avatar")
                {
                    parsedAssets.avatars.emplace_back();
                    parsedAssets.avatars.back().name = rest;
                    block = Block::Avatar;
                }
                else
                {
                    parsedAssets.animatorControllers.emplace_back();
                    parsedAssets.animatorControllers.back().name = rest;
                    block = Block::AnimatorController;
                }
                continue;
            }
            if (keyword == "animatorclip")
            {
                if (rest.empty())
                    return fail("an animatorclip needs a name");
                if (!animatorClipNames.insert(rest).second)
                    return fail("the animatorclip name \"" + rest + "\" is used twice");
                parsedAssets.animatorClips.emplace_back();
                parsedAssets.animatorClips.back().name = rest;
                block = Block::AnimatorClip;
                continue;
            }
            if (keyword == "navmesh")
            {
                if (rest.empty())
                    return fail("a navmesh needs a name");
                if (!navMeshNames.insert(rest).second)
                    return fail("the navmesh name \"" + rest + "\" is used twice");
                parsedAssets.navMeshes.emplace_back();
                parsedAssets.navMeshes.back().name = rest;
                block = Block::NavMesh;
                continue;
            }
            if (keyword == "navmeshsettings")
            {
                if (rest.empty())
                    return fail("navmeshsettings names a navmesh");
                if (parsedAssets.hasNavMeshSettings)
                    return fail("a level has one navmeshsettings line");
                parsedAssets.hasNavMeshSettings = true;
                parsedAssets.navMeshSettings = rest;
                navMeshSettingsLine = lineNumber;
                block = Block::None;
                continue;
            }
            if (keyword == "rendersettings")
            {
                if (!rest.empty())
                    return fail("rendersettings takes no name");
                if (parsedAssets.hasRenderSettings)
                    return fail("a level has one rendersettings block");
                parsedAssets.hasRenderSettings = true;
                block = Block::RenderSettings;
                continue;
            }
            if (keyword != "gameobject")
                return fail("expected \"gameobject <name>\", \"texture <name>\", \"material <name>\", \"physicmaterial <name>\", "
                            "\"textasset <name>\", \"terraindata <name>\", \"avatar <name>\", \"animatorcontroller <name>\", \"animatorclip <name>\", "
                            "\"navmesh <name>\", \"navmeshsettings <navmesh>\" or \"rendersettings\", found \"" + line + "\"");
            SceneObjectDescription object;
            object.name = rest;
            if (object.name.empty())
                return fail("a game object needs a name");
            if (byName.count(object.name))
                return fail("the name \"" + object.name + "\" is used twice");
            byName[object.name] = out.size();
            out.push_back(object);
            block = Block::GameObject;
            continue;
        }
        if (block == Block::None)
            return fail("a property before the first game object");
        if (block == Block::RenderSettings)
        {
            SceneRenderSettingsDescription& settings = parsedAssets.renderSettings;
            ColorRGBAf* color = keyword == "ambient" ? &settings.ambient : keyword == "fogcolor" ? &settings.fogColor : nullptr;
            if (color != nullptr)
            {
                if (!ParseFloats(words, {&color->r, &color->g, &color->b, &color->a}))
                    return fail(keyword + " needs four finite numbers r g b a");
            }
            else if (keyword == "fog")
            {
                static const char* const kModes[] = {"off", "linear", "exp", "exp2"};
                int mode = -1;
                for (int m = 0; m < 4; ++m)
                    if (rest == kModes[m])
                        mode = m;
                if (mode < 0)
                    return fail("fog is off, linear, exp or exp2");
                settings.fogMode = mode;
            }
            else if (keyword == "fogdensity" || keyword == "halo" || keyword == "flare")
            {
                float& value = keyword == "fogdensity" ? settings.fogDensity : keyword == "halo" ? settings.haloStrength : settings.flareStrength;
                if (!ParseFloats(words, {&value}))
                    return fail(keyword + " needs one finite number");
            }
            else if (keyword == "fogrange")
            {
                if (!ParseFloats(words, {&settings.fogStart, &settings.fogEnd}))
                    return fail("fogrange needs two finite numbers: start and end");
            }
            else if (keyword == "skybox")
            {
                if (rest.empty())
                    return fail("skybox names a material");
                settings.skyboxMaterial = rest;
                skyboxLines.emplace_back(lineNumber, rest);
            }
            else
                return fail("unknown render settings property \"" + keyword + "\"");
            continue;
        }
        if (block == Block::TextAsset)
        {
            if (keyword != "file")
                return fail("unknown textasset property \"" + keyword + "\"");
            if (rest.empty() || !parsedAssets.textAssets.back().file.empty())
                return fail("a textasset has one file line naming a file");
            parsedAssets.textAssets.back().file = rest;
            continue;
        }
        if (block == Block::TerrainData)
        {
            std::string reason;
            if (!ParseTerrainDataProperty(keyword, words, parsedAssets.terrainData.back(), reason))
                return fail(reason);
            continue;
        }
        if (block == Block::NavMesh)
        {
            std::string reason;
            if (!ParseNavMeshProperty(keyword, words, parsedAssets.navMeshes.back(), reason))
                return fail(reason);
            continue;
        }
        if (block == Block::AnimatorClip)
        {
            std::string reason;
            if (!ParseAnimatorClipProperty(keyword, words, parsedAssets.animatorClips.back(), reason))
                return fail(reason);
            continue;
        }
        if (block == Block::Avatar || block == Block::AnimatorController)
        {
            std::string reason;
            const bool parsed = block == Block::Avatar ? ParseAvatarProperty(keyword, words, parsedAssets.avatars.back(), reason)
                                                       : ParseAnimatorControllerProperty(keyword, words, parsedAssets.animatorControllers.back(), reason);
            if (!parsed)
                return fail(reason);
            continue;
        }
        if (block == Block::PhysicMaterial)
        {
            std::string reason;
            if (!ParsePhysicMaterialProperty(keyword, words, parsedAssets.physicMaterials.back(), reason))
                return fail(reason);
            continue;
        }
        if (block == Block::Texture)
        {
            SceneTextureDescription& texture = parsedAssets.textures.back();
            if (keyword == "size")
            {
                if (!ParseInts(words, 1, 1024, {&texture.width, &texture.height}))
                    return fail("size needs a width and a height from 1 to 1024");
            }
            else if (keyword == "color")
            {
                int r = 0, g = 0, b = 0, a = 0;
                if (!ParseInts(words, 0, 255, {&r, &g, &b, &a}))
                    return fail("color needs four bytes from 0 to 255");
                texture.color = ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
            }
            else if (keyword == "checker")
            {
                int r = 0, g = 0, b = 0, a = 0;
                if (!ParseInts(words, 0, 255, {&r, &g, &b, &a}))
                    return fail("checker needs four bytes from 0 to 255");
                texture.hasChecker = true;
                texture.checker = ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
            }
            else
                return fail("unknown texture property \"" + keyword + "\"");
            continue;
        }
        if (block == Block::Material)
        {
            SceneMaterialDescription& material = parsedAssets.materials.back();
            std::string name, extra;
            if (keyword == "shader")
            {
                if (rest.empty())
                    return fail("shader needs a file name");
                material.shaderFile = rest;
            }
            else if (keyword == "keyword")
            {
                if (!(words >> name) || (words >> extra))
                    return fail("keyword needs one name");
                material.keywords.push_back(name);
            }
            else if (keyword == "procedural")
            {
                if (material.procedural)
                    return fail("a material has one procedural line");
                material.procedural = true;
                material.proceduralPackage = rest;
            }
            else if (keyword == "output")
            {
                SceneMaterialTexture output;
                if (material.proceduralPackage.empty())
                    return fail("output follows a procedural line naming a package description");
                if (!(words >> output.property >> output.texture))
                    return fail("output needs a property name and an output of the package");
                std::string remaining;
                std::getline(words, remaining);
                if (!Trim(remaining, " \t\r").empty())
                {
                    std::istringstream placement(remaining);
                    if (!ParseFloats(placement, {&output.scale.x, &output.scale.y, &output.offset.x, &output.offset.y}))
                        return fail("an output's placement is four finite numbers: scale x, scale y, offset x, offset y");
                }
                material.outputs.push_back(output);
            }
            else if (keyword == "float")
            {
                float value = 0;
                if (!(words >> name) || !ParseFloats(words, {&value}))
                    return fail("float needs a property name and a finite number");
                material.floats.emplace_back(name, value);
            }
            else if (keyword == "color")
            {
                ColorRGBAf color;
                if (!(words >> name) || !ParseFloats(words, {&color.r, &color.g, &color.b, &color.a}))
                    return fail("color needs a property name and four finite numbers");
                material.colors.emplace_back(name, color);
            }
            else if (keyword == "texture")
            {
                SceneMaterialTexture texture;
                if (!(words >> texture.property >> texture.texture))
                    return fail("texture needs a property name and a texture name");
                if (!textureNames.count(texture.texture))
                    return fail("the texture \"" + texture.texture + "\" is not an earlier texture");
                std::string remaining;
                std::getline(words, remaining);
                if (!Trim(remaining, " \t\r").empty())
                {
                    std::istringstream placement(remaining);
                    if (!ParseFloats(placement, {&texture.scale.x, &texture.scale.y, &texture.offset.x, &texture.offset.y}))
                        return fail("a texture's placement is four finite numbers: scale x, scale y, offset x, offset y");
                }
                material.textures.push_back(texture);
            }
            else
                return fail("unknown material property \"" + keyword + "\"");
            continue;
        }
        SceneObjectDescription& object = out.back();
        if (keyword == "parent")
        {
            object.parent = rest;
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
                if (!(words >> value) || !ParseDescriptionNumber(value, number))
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
                else if (setting == "path" && number == std::floor(number) && number >= -1 && number <= 2)
                    camera.renderingPath = int(number);
                else if (setting == "viewport")
                {
                    camera.viewport[0] = number;
                    std::string y, w, h;
                    if (!(words >> y >> w >> h) || !ParseDescriptionNumber(y, camera.viewport[1]) || !ParseDescriptionNumber(w, camera.viewport[2]) ||
                        !ParseDescriptionNumber(h, camera.viewport[3]))
                        return fail("the camera's viewport needs four finite numbers x y width height");
                }
                else if (setting == "background")
                {
                    camera.hasBackground = true;
                    camera.background.r = number;
                    std::string g, b, a;
                    if (!(words >> g >> b >> a) || !ParseDescriptionNumber(g, camera.background.g) || !ParseDescriptionNumber(b, camera.background.b) ||
                        !ParseDescriptionNumber(a, camera.background.a))
                        return fail("the camera's background needs four finite numbers r g b a");
                }
                else
                    return fail("unknown camera setting \"" + setting + " " + value + "\"");
            }
        }
        else if (keyword == "light")
        {
            if (object.hasLight)
                return fail("\"" + object.name + "\" has a light already");
            object.hasLight = true;
            SceneLightDescription& light = object.light;
            std::string type;
            words >> type;
            if (type == "spot")
                light.type = 0;
            else if (type == "directional")
                light.type = 1;
            else if (type == "point")
                light.type = 2;
            else
                return fail("light needs a type: spot, directional or point");
            for (std::string setting; words >> setting;)
            {
                if (setting == "color")
                {
                    std::string r, g, b, a;
                    if (!(words >> r >> g >> b >> a) || !ParseDescriptionNumber(r, light.color.r) || !ParseDescriptionNumber(g, light.color.g) ||
                        !ParseDescriptionNumber(b, light.color.b) || !ParseDescriptionNumber(a, light.color.a))
                        return fail("the light's color needs four finite numbers r g b a");
                    continue;
                }
                std::string value;
                float number = 0.0F;
                if (!(words >> value) || !ParseDescriptionNumber(value, number))
                    return fail("light setting \"" + setting + "\" needs a finite number");
                if (setting == "intensity")
                    light.intensity = number;
                else if (setting == "range")
                    light.range = number;
                else if (setting == "angle")
                    light.spotAngle = number;
                else if (setting == "shadows" && number == std::floor(number) && number >= 0 && number <= 2)
                    light.shadows = int(number);
                else if (setting == "strength")
                    light.shadowStrength = number;
                else
                    return fail("unknown light setting \"" + setting + " " + value + "\"");
            }
        }
        else if (keyword == "skybox")
        {
            if (!object.skyboxMaterial.empty())
                return fail("\"" + object.name + "\" has a skybox already");
            if (rest.empty())
                return fail("skybox names a material");
            object.skyboxMaterial = rest;
            skyboxLines.emplace_back(lineNumber, rest);
        }
        else if (keyword == "lodgroup")
        {
            if (object.hasLODGroup)
                return fail("\"" + object.name + "\" has a LOD group already");
            object.hasLODGroup = true;
            std::string value;
            if (!(words >> value) || !ParseDescriptionNumber(value, object.lodGroup.size) || object.lodGroup.size <= 0.0F)
                return fail("lodgroup needs a positive size and the levels' heights");
            for (float height = 0.0F; words >> value;)
            {
                if (!ParseDescriptionNumber(value, height) || height <= 0.0F || height > 1.0F)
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
        else if (keyword == "meshfilter")
        {
            std::string shape, extra;
            PrimitiveShape found;
            if (!object.meshShape.empty())
                return fail("\"" + object.name + "\" has a mesh filter already");
            if (!(words >> shape) || (words >> extra) || !FindPrimitiveShape(shape, found))
                return fail("meshfilter needs one shape: cube, sphere, capsule, cylinder, plane or quad");
            object.meshShape = shape;
        }
        else if (keyword == "meshrenderer")
        {
            if (object.hasMeshRenderer)
                return fail("\"" + object.name + "\" has a mesh renderer already");
            object.hasMeshRenderer = true;
            for (std::string material; words >> material;)
                object.materials.push_back(material);
            rendererLines.emplace_back(lineNumber, out.size() - 1);
        }
        else if (keyword == "skinnedmeshrenderer")
        {
            if (object.hasSkinnedMeshRenderer)
                return fail("\"" + object.name + "\" has a skinned mesh renderer already");
            object.hasSkinnedMeshRenderer = true;
            std::vector<std::string>* list = nullptr;
            for (std::string word; words >> word;)
            {
                if (word == "bones")
                    list = &object.bones;
                else if (word == "materials")
                    list = &object.skinnedMaterials;
                else if (word == "root")
                {
                    if (!(words >> object.rootBone))
                        return fail("root needs a bone name");
                    list = nullptr;
                }
                else if (list == nullptr)
                    return fail("skinnedmeshrenderer: \"" + word + "\" follows neither bones nor materials");
                else
                    list->push_back(word);
            }
            if (object.bones.empty())
                return fail("skinnedmeshrenderer needs at least one bone");
            skinnedLines.emplace_back(lineNumber, out.size() - 1);
        }
        else if (keyword == "animator")
        {
            std::string reason;
            if (!object.animator.avatar.empty() || !ParseAnimatorComponent(words, object.animator, reason))
                return fail(reason.empty() ? "a game object has one animator" : reason);
        }
        else if (keyword == "animation")
        {
            std::string word;
            if (!object.animationClip.empty() || !(words >> object.animationClip))
                return fail("animation needs a clip name, once per game object");
            while (words >> word)
            {
                if (word == "manual")
                {
                    object.animationPlaysAutomatically = false;
                    continue;
                }
                const int mode = word == "wrap" && (words >> object.animationWrapMode) ? object.animationWrapMode : -1;
                if (mode != 0 && mode != 1 && mode != 2 && mode != 4 && mode != 8)
                    return fail("an animation's wrap mode is 0, 1, 2, 4 or 8");
            }
        }
        else if (keyword == "rotationkey" || keyword == "animationevent")
        {
            if (object.animationClip.empty())
                return fail(keyword + " needs an earlier animation line");
            float time = 0.0F;
            std::string timeWord;
            if (!(words >> timeWord) || !ParseDescriptionNumber(timeWord, time) || time < 0.0F)
                return fail(keyword + " needs a time of 0 or more");
            if (keyword == "rotationkey")
            {
                Vector3f euler;
                if (!ParseVector(words, euler))
                    return fail("rotationkey needs a time and three finite angles");
                if (!object.animationRotationKeys.empty() && !(time > object.animationRotationKeys.back().first))
                    return fail("rotation keys go forward in time");
                object.animationRotationKeys.emplace_back(time, euler);
            }
            else
            {
                std::string function, extra;
                if (!(words >> function) || (words >> extra))
                    return fail("animationevent needs a time and a function name");
                object.animationEvents.emplace_back(time, function);
            }
        }
        else if (keyword == "guilayer")
        {
            if (object.hasGUILayer || !rest.empty())
                return fail("guilayer takes nothing, once per game object");
            object.hasGUILayer = true;
        }
        else if (keyword == "guitext")
        {
            if (object.hasGUIText || object.hasGUITexture)
                return fail("\"" + object.name + "\" has a GUI element already");
            object.hasGUIText = true;
            SceneGUITextDescription& guiText = object.guiText;
            bool hasText = false;
            for (std::string setting; !hasText && words >> setting;)
            {
                if (setting == "text")
                {
                    std::getline(words, guiText.text);
                    guiText.text = Trim(guiText.text, " \t\r");
                    hasText = true;
                }
                else if (setting == "viewport")
                    guiText.pixelCorrect = false;
                else if (setting == "anchor" || setting == "alignment" || setting == "fontsize")
                {
                    std::string value;
                    std::istringstream one(words >> value ? value : std::string());
                    int* out = setting == "anchor" ? &guiText.anchor : setting == "alignment" ? &guiText.alignment : &guiText.fontSize;
                    const int high = setting == "anchor" ? 8 : setting == "alignment" ? 2 : 500;
                    if (!ParseInts(one, 0, high, {out}))
                        return fail("guitext " + setting + " needs a whole number from 0 to " + std::to_string(high));
                }
                else if (setting == "offset")
                {
                    std::string x, y;
                    if (!(words >> x >> y) || !ParseDescriptionNumber(x, guiText.pixelOffset.x) || !ParseDescriptionNumber(y, guiText.pixelOffset.y))
                        return fail("guitext offset needs two finite numbers");
                }
                else if (setting == "color")
                {
                    std::string values[4];
                    if (!(words >> values[0] >> values[1] >> values[2] >> values[3]))
                        return fail("guitext color needs four bytes from 0 to 255");
                    std::istringstream four(values[0] + " " + values[1] + " " + values[2] + " " + values[3]);
                    int r = 0, g = 0, b = 0, a = 0;
                    if (!ParseInts(four, 0, 255, {&r, &g, &b, &a}))
                        return fail("guitext color needs four bytes from 0 to 255");
                    guiText.color = ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a));
                }
                else
                    return fail("unknown guitext setting \"" + setting + "\"");
            }
            if (!hasText)
                return fail("guitext ends with \"text <text>\"");
        }
        else if (keyword == "guitexture")
        {
            if (object.hasGUIText || object.hasGUITexture)
                return fail("\"" + object.name + "\" has a GUI element already");
            object.hasGUITexture = true;
            SceneGUITextureDescription& guiTexture = object.guiTexture;
            if (!(words >> guiTexture.texture) || !textureNames.count(guiTexture.texture))
                return fail("guitexture needs the name of an earlier texture");
            for (std::string setting; words >> setting;)
            {
                std::string values[4];
                if (!(words >> values[0] >> values[1] >> values[2] >> values[3]))
                    return fail("guitexture " + setting + " needs four numbers");
                std::istringstream four(values[0] + " " + values[1] + " " + values[2] + " " + values[3]);
                if (setting == "inset")
                {
                    if (!ParseFloats(four, {&guiTexture.inset[0], &guiTexture.inset[1], &guiTexture.inset[2], &guiTexture.inset[3]}))
                        return fail("guitexture inset needs four finite numbers");
                }
                else if (setting == "border")
                {
                    if (!ParseInts(four, 0, 4096, {&guiTexture.borders[0], &guiTexture.borders[1], &guiTexture.borders[2], &guiTexture.borders[3]}))
                        return fail("guitexture border needs four whole numbers from 0 to 4096");
                }
                else if (setting == "color")
                {
                    ColorRGBAf& c = guiTexture.color;
                    if (!ParseFloats(four, {&c.r, &c.g, &c.b, &c.a}))
                        return fail("guitexture color needs four finite numbers");
                }
                else
                    return fail("unknown guitexture setting \"" + setting + "\"");
            }
        }
        else if (keyword == "particlesystem" || keyword == "particleburst" || keyword == "subemitter" || keyword == "particlerenderer")
        {
            std::string reason;
            ParseParticleProperty(keyword, words, object.particleSystem, reason);
            if (!reason.empty())
                return fail(reason);
        }
        else if (keyword == "navmeshagent" || keyword == "navmeshobstacle" || keyword == "offmeshlink")
        {
            std::string reason;
            if (ParseNavigationProperty(keyword, words, object.name, object.navigation, reason) != NavigationPropertyResult::Parsed)
                return fail(reason);
            if (keyword == "offmeshlink")
                for (const std::string* end : {&object.navigation.link.start, &object.navigation.link.end})
                    if (!end->empty())
                        navigationObjectChecks.emplace_back(lineNumber, *end);
        }
        else if (keyword == "windzone")
        {
            std::string reason;
            if (object.windZone.hasWindZone)
                return fail("a game object has one wind zone");
            ParseWindZoneProperty(keyword, words, object.windZone, reason);
            if (!reason.empty())
                return fail(reason);
        }
        else if (keyword == "interactivecloth" || keyword == "clothrenderer")
        {
            std::string reason;
            ParseClothProperty(keyword, words, object.cloth, reason);
            if (!reason.empty())
                return fail(reason);
        }
        else if (keyword == "terrain" || keyword == "terraincollider")
        {
            std::string reason;
            ParseTerrainComponentProperty(keyword, words, object.terrain, reason);
            if (!reason.empty())
                return fail(reason);
        }
        else if (keyword == "rigidbody" || keyword == "boxcollider" || keyword == "spherecollider" || keyword == "capsulecollider" ||
                 keyword == "charactercontroller")
        {
            std::string reason;
            if (ParsePhysicsProperty(keyword, words, object.name, object.physics, reason) != PhysicsPropertyResult::Parsed)
                return fail(reason);
            if (keyword != "rigidbody" && keyword != "charactercontroller" && !object.physics.colliders.back().material.empty())
                physicMaterialChecks.emplace_back(lineNumber, object.physics.colliders.back().material);
        }
        else if (keyword == "hingejoint" || keyword == "wheelcollider")
        {
            std::string reason;
            if (ParsePhysicsProperty(keyword, words, object.name, object.physics, reason) != PhysicsPropertyResult::Parsed)
                return fail(reason);
        }
        else if (keyword == "networkview")
        {
            std::string reason;
            if (!ParseNetworkViewProperty(words, object.networkView, reason))
                return fail(reason);
        }
        else if (keyword == "audiolistener" || keyword == "audiosource")
        {
            std::string reason;
            if (ParseAudioProperty(keyword, words, object.name, object.audio, reason) != AudioPropertyResult::Parsed)
                return fail(reason);
        }
        else
        {
            std::string reason;
            const LinePropertyResult result = ParseLineRendererProperty(keyword, words, object.name, object.lineRenderers, reason);
            if (result == LinePropertyResult::NotALineProperty)
                return fail("unknown property \"" + keyword + "\"");
            if (result == LinePropertyResult::Refused)
                return fail(reason);
            if (keyword == "linerenderer" || keyword == "trailrenderer")
                lineRendererLines.emplace_back(lineNumber, out.size() - 1);
        }
    }
    // Bones may be described after the renderers that use them.
    for (const auto& [line, index] : skinnedLines)
    {
        std::vector<std::string> named = out[index].bones;
        if (!out[index].rootBone.empty())
            named.push_back(out[index].rootBone);
        for (const std::string& bone : named)
            if (!byName.count(bone))
            {
                error = Format("line %d: the bone \"%s\" is not a game object of the description", line, bone.c_str());
                out.clear();
                return false;
            }
        for (const std::string& material : out[index].skinnedMaterials)
            rendererMaterialChecks.emplace_back(line, material);
    }
    for (const auto& [line, material] : physicMaterialChecks)
        if (!physicMaterialNames.count(material))
        {
            error = Format("line %d: the physic material \"%s\" is not a physicmaterial of the description", line, material.c_str());
            out.clear();
            return false;
        }
    for (const auto& [line, material] : rendererMaterialChecks)
        if (!materialNames.count(material))
        {
            error = Format("line %d: the material \"%s\" is not a material of the description", line, material.c_str());
            out.clear();
            return false;
        }
    // Materials may be described after the game objects that use them.
    for (const auto& [line, index] : rendererLines)
        for (const std::string& material : out[index].materials)
            if (!materialNames.count(material))
            {
                error = Format("line %d: the material \"%s\" is not a material of the description", line, material.c_str());
                out.clear();
                return false;
            }
    for (const auto& [line, material] : skyboxLines)
        if (!materialNames.count(material))
        {
            error = Format("line %d: the material \"%s\" is not a material of the description", line, material.c_str());
            out.clear();
            return false;
        }
    for (const auto& [line, index] : lineRendererLines)
        for (const std::string& material : LineRendererMaterials(out[index].lineRenderers))
            if (!materialNames.count(material))
            {
                error = Format("line %d: the material \"%s\" is not a material of the description", line, material.c_str());
                out.clear();
                return false;
            }
    for (const SceneTextAssetDescription& textAsset : parsedAssets.textAssets)
        if (textAsset.file.empty())
        {
            error = "the textasset \"" + textAsset.name + "\" names no file";
            out.clear();
            return false;
        }
    for (const SceneMaterialDescription& material : parsedAssets.materials)
        if (material.shaderFile.empty())
        {
            error = "the material \"" + material.name + "\" names no shader";
            out.clear();
            return false;
        }
    // Navigation: the settings' navmesh and the links' ends may be described after the lines naming them.
    for (const SceneNavMeshDescription& navMesh : parsedAssets.navMeshes)
        if (navMesh.tilesFile.empty())
        {
            error = "the navmesh \"" + navMesh.name + "\" names no tiles file";
            out.clear();
            return false;
        }
    if (parsedAssets.hasNavMeshSettings && !navMeshNames.count(parsedAssets.navMeshSettings))
    {
        error = Format("line %d: the navmesh \"%s\" is not a navmesh of the description", navMeshSettingsLine,
                       parsedAssets.navMeshSettings.c_str());
        out.clear();
        return false;
    }
    for (const auto& [line, name] : navigationObjectChecks)
        if (!byName.count(name))
        {
            error = Format("line %d: the link end \"%s\" is not a game object of the description", line, name.c_str());
            out.clear();
            return false;
        }
    for (const SceneObjectDescription& object : out)
        if (object.navigation.link.hasLink && !parsedAssets.hasNavMeshSettings)
        {
            error = "the off-mesh link of \"" + object.name + "\" needs the level's navmeshsettings line";
            out.clear();
            return false;
        }
    if (assets != nullptr)
        *assets = std::move(parsedAssets);
    return true;
}

namespace
{
// The bar of a skinned renderer: along the renderer's local y axis, one unit per bone, a ring of four
// vertices every half unit weighted between the bones below and above it; bind pose b takes the
// renderer's local space into bone b's as the description places them.
Mesh* MakeSkinnedBarMesh(Transform& owner, const std::vector<Transform*>& bones)
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("Skinned bar");
    const int boneCount = int(bones.size());
    const int rings = 2 * boneCount + 1;
    const float corners[4][2] = {{-0.25F, -0.25F}, {0.25F, -0.25F}, {0.25F, 0.25F}, {-0.25F, 0.25F}};
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<Vector2f> uvs;
    std::vector<BoneInfluence> skin;
    for (int r = 0; r < rings; ++r)
    {
        const float y = 0.5F * float(r);
        for (int c = 0; c < 4; ++c)
        {
            positions.push_back(Vector3f(corners[c][0], y, corners[c][1]));
            normals.push_back(Normalize(Vector3f(corners[c][0], 0.0F, corners[c][1])));
            tangents.push_back(Vector4f(0.0F, 1.0F, 0.0F, 1.0F));
            uvs.push_back(Vector2f(float(c) / 4.0F, y / float(boneCount)));
            const int below = std::min(int(y), boneCount - 1);
            const int above = std::min(below + 1, boneCount - 1);
            const float t = std::min(y - float(below), 1.0F);
            BoneInfluence influence;
            influence.boneIndex[0] = below;
            influence.boneIndex[1] = above;
            influence.weight[0] = above == below ? 1.0F : 1.0F - t;
            influence.weight[1] = above == below ? 0.0F : t;
            skin.push_back(influence);
        }
    }
    std::vector<uint16_t> triangles;
    for (int r = 0; r + 1 < rings; ++r)
        for (int c = 0; c < 4; ++c)
        {
            const uint16_t a = uint16_t(4 * r + c), b = uint16_t(4 * r + (c + 1) % 4);
            const uint16_t quad[6] = {a, uint16_t(a + 4), uint16_t(b + 4), a, uint16_t(b + 4), b};
            triangles.insert(triangles.end(), quad, quad + 6);
        }
    mesh->SetVertices(positions.data(), int(positions.size()));
    mesh->SetNormals(normals.data(), int(normals.size()));
    mesh->SetTangents(tangents.data(), int(tangents.size()));
    mesh->SetUv(0, uvs.data(), int(uvs.size()));
    mesh->SetIndices(triangles.data(), int(triangles.size()), 0, kPrimitiveTriangles);
    mesh->SetBoneWeights(skin.data(), int(skin.size()));
    std::vector<Matrix4x4f> bindPoses;
    const Matrix4x4f ownerToWorld = owner.GetLocalToWorldMatrix();
    for (Transform* bone : bones)
        bindPoses.push_back(bone->GetWorldToLocalMatrix() * ownerToWorld);
    mesh->SetBindposes(bindPoses.data(), int(bindPoses.size()));
    return mesh;
}
} // namespace

bool AddSkinnedMeshRendererToFile(const SceneObjectDescription& description, const std::map<std::string, Transform*>& transforms,
                                  SerializedFileBuilder& file, std::vector<Object*>& made, std::string& error,
                                  const SceneMaterialIDs& materials)
{
    auto find = [&](const std::string& name) -> Transform* {
        std::map<std::string, Transform*>::const_iterator found = transforms.find(name);
        return found != transforms.end() ? found->second : nullptr;
    };
    Transform* owner = find(description.name);
    std::vector<Transform*> bones;
    for (const std::string& name : description.bones)
        bones.push_back(find(name));
    if (owner == nullptr || std::find(bones.begin(), bones.end(), nullptr) != bones.end() ||
        (!description.rootBone.empty() && find(description.rootBone) == nullptr))
    {
        error = "a bone of the skinned mesh renderer of \"" + description.name + "\" has not been made";
        return false;
    }
    Mesh* mesh = MakeSkinnedBarMesh(*owner, bones);
    made.push_back(mesh);
    if (file.AddObject(*mesh) == 0)
    {
        error = "could not add the skinned bar mesh of \"" + description.name + "\" to " + file.GetPathName();
        return false;
    }
    std::string reason;
    SkinnedMeshRenderer* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponentUnchecked(owner->GetGameObject(), ClassID(SkinnedMeshRenderer), nullptr, &reason));
    if (renderer == nullptr)
    {
        error = "could not give \"" + description.name + "\" a SkinnedMeshRenderer: " + reason;
        return false;
    }
    SkinnedMeshRenderer::BoneArray boneReferences;
    for (Transform* bone : bones)
        boneReferences.push_back(PPtr<Transform>(bone));
    renderer->Setup(mesh, boneReferences);
    if (!description.rootBone.empty())
        renderer->SetRootBone(PPtr<Transform>(find(description.rootBone)));
    renderer->SetMaterialCount(int(description.skinnedMaterials.size()));
    for (size_t i = 0; i < description.skinnedMaterials.size(); ++i)
    {
        SceneMaterialIDs::const_iterator found = materials.find(description.skinnedMaterials[i]);
        if (found == materials.end())
        {
            error = "the material \"" + description.skinnedMaterials[i] + "\" of \"" + description.name + "\" has not been made";
            return false;
        }
        renderer->SetMaterial(PPtr<Nerin::Material>(found->second), int(i));
    }
    if (file.AddObject(*renderer) == 0)
    {
        error = "could not add the skinned mesh renderer of \"" + description.name + "\" to " + file.GetPathName();
        return false;
    }
    return true;
}

bool AddSceneToFile(const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                    std::string& error, const SceneScriptAdder& addScript, const SceneMaterialIDs& materials, const SceneMaterialIDs& textures,
                    const ScenePhysicMaterialIDs& physicMaterials)
{
    std::map<std::string, Transform*> transforms;
    std::map<std::string, ParticleSystem*> particleSystems;
    std::map<std::string, Mesh*> meshes;
    std::vector<const SceneObjectDescription*> skinned;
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
            camera->SetRenderingPath(settings.renderingPath);
            camera->SetNormalizedViewportRect(Rectf(settings.viewport[0], settings.viewport[1], settings.viewport[2], settings.viewport[3]));
            if (settings.hasBackground)
                camera->SetBackgroundColor(settings.background);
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
        if (!description.meshShape.empty())
        {
            Mesh*& mesh = meshes[description.meshShape];
            if (mesh == nullptr)
            {
                PrimitiveShape shape = PrimitiveShape::Cube;
                FindPrimitiveShape(description.meshShape, shape);
                mesh = MakePrimitiveMesh(shape);
                made.push_back(mesh);
                if (file.AddObject(*mesh) == 0)
                {
                    error = "could not add the " + description.meshShape + " mesh to " + file.GetPathName();
                    return false;
                }
            }
            MeshFilter* filter = static_cast<MeshFilter*>(addComponent(ClassID(MeshFilter)));
            if (filter == nullptr)
                return false;
            filter->SetSharedMesh(PPtr<Mesh>(mesh));
            if (file.AddObject(*filter) == 0)
            {
                error = "could not add the mesh filter of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (description.hasMeshRenderer)
        {
            MeshRenderer* renderer = static_cast<MeshRenderer*>(addComponent(ClassID(MeshRenderer)));
            if (renderer == nullptr)
                return false;
            renderer->SetMaterialCount(int(description.materials.size()));
            for (size_t i = 0; i < description.materials.size(); ++i)
            {
                SceneMaterialIDs::const_iterator found = materials.find(description.materials[i]);
                if (found == materials.end())
                {
                    error = "the material \"" + description.materials[i] + "\" of \"" + description.name + "\" has not been made";
                    return false;
                }
                renderer->SetMaterial(PPtr<Nerin::Material>(found->second), int(i));
            }
            if (file.AddObject(*renderer) == 0)
            {
                error = "could not add the mesh renderer of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (description.hasLight)
        {
            Light* light = static_cast<Light*>(addComponent(ClassID(Light)));
            if (light == nullptr)
                return false;
            const SceneLightDescription& settings = description.light;
            light->SetType(LightType(settings.type));
            light->SetColor(settings.color);
            light->SetIntensity(settings.intensity);
            light->SetRange(settings.range);
            light->SetSpotAngle(settings.spotAngle);
            light->SetShadows(settings.shadows);
            light->GetWritableShadowSettings().m_Strength = settings.shadowStrength;
            if (file.AddObject(*light) == 0)
            {
                error = "could not add the light of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (!description.skyboxMaterial.empty())
        {
            SceneMaterialIDs::const_iterator found = materials.find(description.skyboxMaterial);
            if (found == materials.end())
            {
                error = "the skybox material \"" + description.skyboxMaterial + "\" of \"" + description.name + "\" has not been made";
                return false;
            }
            Skybox* skybox = static_cast<Skybox*>(addComponent(ClassID(Skybox)));
            if (skybox == nullptr)
                return false;
            skybox->SetMaterial(static_cast<Nerin::Material*>(Object::IDToPointerNoThreadCheck(found->second)));
            if (file.AddObject(*skybox) == 0)
            {
                error = "could not add the skybox of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (!AddLineRenderersToFile(*go, description.name, description.lineRenderers, file, materials, error))
            return false;
        if (!AddPhysicsToFile(*go, description.name, description.physics, file, physicMaterials, error))
            return false;
        if (!AddAudioToFile(*go, description.name, description.audio, file, made, error))
            return false;
        if (!AddWindZoneToFile(*go, description.name, description.windZone, file, error))
            return false;
        if (!AddParticleSystemToFile(*go, description.name, description.particleSystem, file, particleSystems, materials, error))
            return false;
        if (description.hasSkinnedMeshRenderer)
            skinned.push_back(&description);
        if (!description.animationClip.empty())
        {
            AnimationClip* clip = CreateObjectFromCode<AnimationClip>(kDefaultAwakeFromLoad);
            made.push_back(clip);
            clip->SetName(description.animationClip.c_str());
            clip->SetWrapMode(description.animationWrapMode);
            const auto& keys = description.animationRotationKeys;
            if (!keys.empty())
            {
                // Straight segments between the keys' quaternions.
                AnimationCurveQuat curve;
                std::vector<Quaternionf> rotations;
                for (const auto& key : keys)
                    rotations.push_back(EulerToQuaternion(key.second * (kPI / 180.0F)));
                for (size_t i = 0; i < keys.size(); ++i)
                {
                    KeyframeTpl<Quaternionf> key(keys[i].first, rotations[i]);
                    auto slope = [&](size_t a, size_t b) { return (rotations[b] - rotations[a]) * (1.0F / (keys[b].first - keys[a].first)); };
                    const Quaternionf none(0, 0, 0, 0);
                    key.inSlope = i > 0 ? slope(i - 1, i) : (keys.size() > 1 ? slope(0, 1) : none);
                    key.outSlope = i + 1 < keys.size() ? slope(i, i + 1) : key.inSlope;
                    curve.AddKey(key);
                }
                clip->AddRotationCurve(curve, "");
            }
            for (const auto& entry : description.animationEvents)
            {
                AnimationEvent event;
                event.time = entry.first;
                event.functionName = entry.second;
                clip->AddRuntimeEvent(event);
            }
            clip->ClipWasModified();
            Animation* animation = static_cast<Animation*>(addComponent(ClassID(Animation)));
            if (animation == nullptr)
                return false;
            animation->SetClip(PPtr<AnimationClip>(clip));
            animation->SetClips(Animation::Animations{PPtr<AnimationClip>(clip)});
            animation->SetPlayAutomatically(description.animationPlaysAutomatically);
            if (file.AddObject(*clip) == 0 || file.AddObject(*animation) == 0)
            {
                error = "could not add the animation of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (description.hasGUILayer)
        {
            Nerin::Component* layer = addComponent(ClassID(GUILayer));
            if (layer == nullptr)
                return false;
            if (file.AddObject(*layer) == 0)
            {
                error = "could not add the GUI layer of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (description.hasGUIText)
        {
            GUIText* text = static_cast<GUIText*>(addComponent(ClassID(GUIText)));
            if (text == nullptr)
                return false;
            const SceneGUITextDescription& settings = description.guiText;
            text->SetText(settings.text);
            text->SetAnchor(settings.anchor);
            text->SetAlignment(settings.alignment);
            text->SetFontSize(settings.fontSize);
            text->SetPixelOffset(settings.pixelOffset);
            text->SetColor(settings.color);
            text->SetPixelCorrect(settings.pixelCorrect);
            if (file.AddObject(*text) == 0)
            {
                error = "could not add the GUI text of \"" + description.name + "\" to " + file.GetPathName();
                return false;
            }
        }
        if (description.hasGUITexture)
        {
            const SceneGUITextureDescription& settings = description.guiTexture;
            SceneMaterialIDs::const_iterator found = textures.find(settings.texture);
            if (found == textures.end())
            {
                error = "the texture \"" + settings.texture + "\" of \"" + description.name + "\" has not been made";
                return false;
            }
            GUITexture* element = static_cast<GUITexture*>(addComponent(ClassID(GUITexture)));
            if (element == nullptr)
                return false;
            element->SetTexture(dynamic_pptr_cast<Texture*>(PPtr<Object>(found->second)));
            element->SetColor(settings.color);
            element->SetPixelInset(Rectf(settings.inset[0], settings.inset[1], settings.inset[2], settings.inset[3]));
            element->SetBorders(settings.borders[0], settings.borders[1], settings.borders[2], settings.borders[3]);
            if (file.AddObject(*element) == 0)
            {
                error = "could not add the GUI texture of \"" + description.name + "\" to " + file.GetPathName();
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
        if (!AddNetworkViewToFile(*go, description.name, description.networkView, file, error))
            return false;
    }
    // Skinned renderers once every bone is placed.
    for (const SceneObjectDescription* description : skinned)
        if (!AddSkinnedMeshRendererToFile(*description, transforms, file, made, error, materials))
            return false;
    return true;
}

Nerin::GameObject* FindDescribedGameObject(const std::vector<Object*>& objects, const std::string& name)
{
    for (Object* object : objects)
        if (object->IsDerivedFrom(ClassID(GameObject)) && name == object->GetName())
            return static_cast<Nerin::GameObject*>(object);
    return nullptr;
}

bool AddRenderSettingsToFile(const SceneRenderSettingsDescription& description, SerializedFileBuilder& file, std::vector<Object*>& made,
                             std::string& error, const SceneMaterialIDs& materials)
{
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kObjectCreateDefault));
    if (settings == nullptr)
    {
        error = "render settings cannot be produced in this build";
        return false;
    }
    made.push_back(settings);
    settings->Reset();
    settings->SetAmbientLight(description.ambient);
    settings->SetUseFog(description.fogMode != 0);
    if (description.fogMode != 0)
        settings->SetFogMode(description.fogMode);
    settings->SetFogColor(description.fogColor);
    settings->SetFogDensity(description.fogDensity);
    settings->SetLinearFogStart(description.fogStart);
    settings->SetLinearFogEnd(description.fogEnd);
    settings->SetHaloStrength(description.haloStrength);
    settings->SetFlareStrength(description.flareStrength);
    if (!description.skyboxMaterial.empty())
    {
        SceneMaterialIDs::const_iterator found = materials.find(description.skyboxMaterial);
        if (found == materials.end())
        {
            error = "the skybox material \"" + description.skyboxMaterial + "\" of the render settings has not been made";
            return false;
        }
        settings->SetSkyboxMaterial(static_cast<Nerin::Material*>(Object::IDToPointerNoThreadCheck(found->second)));
    }
    if (file.AddObject(*settings) == 0)
    {
        error = "could not add the render settings to " + file.GetPathName();
        return false;
    }
    return true;
}
