#include "Tools/SerializedFileWriter/Rendering/LineDescription.h"

#include <cmath>
#include <cstdlib>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
    // Every remaining word as a finite number.
    bool LineDescriptionNumbers(std::istringstream& words, std::vector<float>& out)
    {
        out.clear();
        for (std::string word; words >> word;)
        {
            float value = 0.0F;
            if (!ParseDescriptionNumber(word, value))
                return false;
            out.push_back(value);
        }
        return true;
    }

    // Groups of four whole numbers 0 to 255 as colours; false unless `count` colours are given exactly.
    bool LineDescriptionColors(const std::vector<float>& numbers, size_t count, ColorRGBA32* out)
    {
        if (numbers.size() != count * 4)
            return false;
        for (size_t i = 0; i < numbers.size(); ++i)
            if (numbers[i] < 0.0F || numbers[i] > 255.0F || numbers[i] != std::floor(numbers[i]))
                return false;
        for (size_t c = 0; c < count; ++c)
            out[c] = ColorRGBA32(uint8_t(numbers[4 * c]), uint8_t(numbers[4 * c + 1]), uint8_t(numbers[4 * c + 2]), uint8_t(numbers[4 * c + 3]));
        return true;
    }

    // The optional material name after "linerenderer" or "trailrenderer".
    bool LineDescriptionMaterial(std::istringstream& words, std::string& out)
    {
        std::string extra;
        out.clear();
        words >> out;
        return !(words >> extra);
    }

    bool LineDescriptionSetMaterial(Renderer& renderer, const std::string& material, const std::map<std::string, int>& materials,
                                    const std::string& objectName, std::string& error)
    {
        if (material.empty())
        {
            renderer.SetMaterialCount(0);
            return true;
        }
        const std::map<std::string, int>::const_iterator found = materials.find(material);
        if (found == materials.end())
        {
            error = "the material \"" + material + "\" of \"" + objectName + "\" has not been made";
            return false;
        }
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(PPtr<Nerin::Material>(found->second), 0);
        return true;
    }
}

LinePropertyResult ParseLineRendererProperty(const std::string& keyword, std::istringstream& words, const std::string& objectName,
                                             SceneLineRenderersDescription& out, std::string& reason)
{
    if (keyword == "linerenderer" || keyword == "trailrenderer")
    {
        const bool line = keyword == "linerenderer";
        bool& has = line ? out.hasLineRenderer : out.hasTrailRenderer;
        if (has)
        {
            reason = "\"" + objectName + "\" has a " + (line ? "line" : "trail") + " renderer already";
            return LinePropertyResult::Refused;
        }
        has = true;
        if (!LineDescriptionMaterial(words, line ? out.line.material : out.trail.material))
        {
            reason = keyword + " names at most one material";
            return LinePropertyResult::Refused;
        }
        return LinePropertyResult::Parsed;
    }
    if (keyword != "line" && keyword != "trail")
        return LinePropertyResult::NotALineProperty;

    const bool line = keyword == "line";
    if (!(line ? out.hasLineRenderer : out.hasTrailRenderer))
    {
        reason = "\"" + keyword + "\" needs a " + keyword + "renderer first";
        return LinePropertyResult::Refused;
    }
    std::string setting;
    words >> setting;
    std::vector<float> numbers;
    const bool numeric = LineDescriptionNumbers(words, numbers);
    auto refuse = [&](const std::string& why) {
        reason = keyword + " " + setting + " " + why;
        return LinePropertyResult::Refused;
    };
    if (setting == "width")
    {
        if (!numeric || numbers.size() != 2)
            return refuse("needs a start and an end width");
        float& start = line ? out.line.startWidth : out.trail.startWidth;
        float& end = line ? out.line.endWidth : out.trail.endWidth;
        start = numbers[0];
        end = numbers[1];
        return LinePropertyResult::Parsed;
    }
    if (setting == "colors")
    {
        const size_t count = line ? 2 : 5;
        ColorRGBA32 colors[5];
        if (!numeric || !LineDescriptionColors(numbers, count, colors))
            return refuse(line ? "needs two colours of four bytes from 0 to 255" : "needs five colours of four bytes from 0 to 255");
        if (line)
        {
            out.line.startColor = colors[0];
            out.line.endColor = colors[1];
        }
        else
            std::copy(colors, colors + 5, out.trail.colors);
        return LinePropertyResult::Parsed;
    }
    if (line && setting == "local")
    {
        if (!numeric || !numbers.empty())
            return refuse("takes no value");
        out.line.worldSpace = false;
        return LinePropertyResult::Parsed;
    }
    if (line && setting == "points")
    {
        if (!numeric || numbers.empty() || numbers.size() % 3 != 0)
            return refuse("needs one or more points of three finite numbers");
        out.line.points.clear();
        for (size_t i = 0; i < numbers.size(); i += 3)
            out.line.points.push_back(Vector3f(numbers[i], numbers[i + 1], numbers[i + 2]));
        return LinePropertyResult::Parsed;
    }
    if (!line && (setting == "time" || setting == "mindistance"))
    {
        if (!numeric || numbers.size() != 1)
            return refuse("needs one finite number");
        (setting == "time" ? out.trail.time : out.trail.minVertexDistance) = numbers[0];
        return LinePropertyResult::Parsed;
    }
    if (!line && setting == "autodestruct")
    {
        if (!numeric || !numbers.empty())
            return refuse("takes no value");
        out.trail.autodestruct = true;
        return LinePropertyResult::Parsed;
    }
    reason = "unknown " + keyword + " setting \"" + setting + "\"";
    return LinePropertyResult::Refused;
}

std::vector<std::string> LineRendererMaterials(const SceneLineRenderersDescription& description)
{
    std::vector<std::string> names;
    if (description.hasLineRenderer && !description.line.material.empty())
        names.push_back(description.line.material);
    if (description.hasTrailRenderer && !description.trail.material.empty())
        names.push_back(description.trail.material);
    return names;
}

bool AddLineRenderersToFile(Nerin::GameObject& go, const std::string& objectName, const SceneLineRenderersDescription& description,
                            SerializedFileBuilder& file, const std::map<std::string, int>& materials, std::string& error)
{
    auto addComponent = [&](int classID) -> Renderer* {
        std::string reason;
        Nerin::Component* component = AddComponentUnchecked(go, classID, nullptr, &reason);
        if (component == nullptr)
            error = "could not give \"" + objectName + "\" a " + Object::ClassIDToString(classID) + ": " + reason;
        return static_cast<Renderer*>(component);
    };
    if (description.hasLineRenderer)
    {
        LineRenderer* renderer = static_cast<LineRenderer*>(addComponent(ClassID(LineRenderer)));
        if (renderer == nullptr)
            return false;
        const SceneLineRendererDescription& line = description.line;
        if (!LineDescriptionSetMaterial(*renderer, line.material, materials, objectName, error))
            return false;
        renderer->SetUseWorldSpace(line.worldSpace);
        renderer->SetWidth(line.startWidth, line.endWidth);
        renderer->SetColors(ColorRGBAf(line.startColor), ColorRGBAf(line.endColor));
        renderer->SetVertexCount(int(line.points.size()));
        for (size_t i = 0; i < line.points.size(); ++i)
            renderer->SetPosition(int(i), line.points[i]);
        if (file.AddObject(*renderer) == 0)
        {
            error = "could not add the line renderer of \"" + objectName + "\" to " + file.GetPathName();
            return false;
        }
    }
    if (description.hasTrailRenderer)
    {
        TrailRenderer* renderer = static_cast<TrailRenderer*>(addComponent(ClassID(TrailRenderer)));
        if (renderer == nullptr)
            return false;
        const SceneTrailRendererDescription& trail = description.trail;
        if (!LineDescriptionSetMaterial(*renderer, trail.material, materials, objectName, error))
            return false;
        renderer->SetTime(trail.time);
        renderer->SetStartWidth(trail.startWidth);
        renderer->SetEndWidth(trail.endWidth);
        renderer->SetMinVertexDistance(trail.minVertexDistance);
        renderer->SetAutodestruct(trail.autodestruct);
        for (int stop = 0; stop < 5; ++stop)
            renderer->SetColor(stop, trail.colors[stop]);
        if (file.AddObject(*renderer) == 0)
        {
            error = "could not add the trail renderer of \"" + objectName + "\" to " + file.GetPathName();
            return false;
        }
    }
    return true;
}

namespace
{
bool ParseLineLine(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneObjectDescription& object = context.CurrentObject();
    SceneLineRenderersDescription& renderers = object.Part<SceneLineRenderersDescription>();
    if (ParseLineRendererProperty(line.keyword, line.words, object.name, renderers, reason) != LinePropertyResult::Parsed)
        return false;
    const std::string* material = line.keyword == "linerenderer" ? &renderers.line.material : line.keyword == "trailrenderer" ? &renderers.trail.material : nullptr;
    if (material != nullptr && !material->empty())
        context.RequireName("material", *material, "the material \"" + *material + "\" is not a material of the description");
    return true;
}

bool WriteLineRenderers(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    return AddLineRenderersToFile(go, description.name, description.Part<SceneLineRenderersDescription>(), context.file, context.assetIDs["material"],
                                  error);
}

const SceneAreaRegistration kLineArea({"line",
    {
        {kSceneGameObjectBlock, "linerenderer", "[<material>]",
         "a line renderer (world space, the points 0 0 0 and 0 0 1, widths 1, opaque white), drawn with the material when "
         "one is named",
         ParseLineLine, "LineRenderer"},
        {kSceneGameObjectBlock, "line", "<local | width <start> <end> | colors <r> <g> <b> <a> <r> <g> <b> <a> | points <x> <y> <z>...>",
         "a setting of the line renderer above: local (its points are local to the game object), its widths at the first "
         "and the last point, its colours there (bytes 0 to 255), or its points (at least one, replacing the default two)",
         ParseLineLine},
        {kSceneGameObjectBlock, "trailrenderer", "[<material>]",
         "a trail renderer (5 seconds, minimum distance 0.1, widths 1, white fading to alpha 0), drawn with the material "
         "when one is named",
         ParseLineLine, "TrailRenderer"},
        {kSceneGameObjectBlock, "trail", "<time <seconds> | width <start> <end> | colors <r> <g> <b> <a> x 5 | mindistance <d> | autodestruct>",
         "a setting of the trail renderer above: the lifetime of a recorded position, its widths at the head and the tail, "
         "its five colour stops (head first, bytes 0 to 255), the minimum distance between recorded positions, or that the "
         "game object is destroyed once the trail has died out",
         ParseLineLine},
    },
    {
        {SceneWritePhase::GameObject, 700, nullptr, WriteLineRenderers},
    }});
}
