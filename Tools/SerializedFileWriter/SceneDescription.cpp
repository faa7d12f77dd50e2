#include "Tools/SerializedFileWriter/SceneDescription.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderLoops/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Tools/SerializedFileWriter/PrimitiveMeshes.h"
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

    // Exactly as many finite numbers as outputs, and nothing after them.
    bool ParseFloats(std::istream& words, std::initializer_list<float*> outs)
    {
        for (float* out : outs)
        {
            std::string word;
            if (!(words >> word) || !ParseFloat(word, *out))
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
    enum class Block { None, GameObject, Texture, Material, RenderSettings };
    out.clear();
    SceneAssetsDescription parsedAssets;
    std::map<std::string, size_t> byName;
    std::set<std::string> textureNames, materialNames;
    Block block = Block::None;
    std::vector<std::pair<int, size_t>> rendererLines;  // (line, game object) of each mesh renderer
    std::vector<std::pair<int, std::string>> skyboxLines;  // (line, material) of each skybox
    std::vector<std::pair<int, size_t>> lineRendererLines;  // the same for line and trail renderers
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
                return fail("expected \"gameobject <name>\", \"texture <name>\", \"material <name>\" or \"rendersettings\", found \"" + line + "\"");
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
                else if (setting == "path" && number == std::floor(number) && number >= -1 && number <= 2)
                    camera.renderingPath = int(number);
                else if (setting == "viewport")
                {
                    camera.viewport[0] = number;
                    std::string y, w, h;
                    if (!(words >> y >> w >> h) || !ParseFloat(y, camera.viewport[1]) || !ParseFloat(w, camera.viewport[2]) ||
                        !ParseFloat(h, camera.viewport[3]))
                        return fail("the camera's viewport needs four finite numbers x y width height");
                }
                else if (setting == "background")
                {
                    camera.hasBackground = true;
                    camera.background.r = number;
                    std::string g, b, a;
                    if (!(words >> g >> b >> a) || !ParseFloat(g, camera.background.g) || !ParseFloat(b, camera.background.b) ||
                        !ParseFloat(a, camera.background.a))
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
                    if (!(words >> r >> g >> b >> a) || !ParseFloat(r, light.color.r) || !ParseFloat(g, light.color.g) ||
                        !ParseFloat(b, light.color.b) || !ParseFloat(a, light.color.a))
                        return fail("the light's color needs four finite numbers r g b a");
                    continue;
                }
                std::string value;
                float number = 0.0F;
                if (!(words >> value) || !ParseFloat(value, number))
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
    for (const SceneMaterialDescription& material : parsedAssets.materials)
        if (material.shaderFile.empty())
        {
            error = "the material \"" + material.name + "\" names no shader";
            out.clear();
            return false;
        }
    if (assets != nullptr)
        *assets = std::move(parsedAssets);
    return true;
}

bool AddSceneToFile(const std::vector<SceneObjectDescription>& scene, SerializedFileBuilder& file, std::vector<Object*>& made,
                    std::string& error, const SceneScriptAdder& addScript, const SceneMaterialIDs& materials)
{
    std::map<std::string, Transform*> transforms;
    std::map<std::string, Mesh*> meshes;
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
