#pragma once
// The line and trail renderers of a scene description's game objects ("linerenderer", "line",
// "trailrenderer", "trail"; the settings are in the area's keyword table, LineDescription.cpp).

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class SerializedFileBuilder;
namespace Nerin { class GameObject; }

struct SceneLineRendererDescription
{
    std::string material;  // empty: no material
    bool worldSpace = true;
    float startWidth = 1.0F;
    float endWidth = 1.0F;
    ColorRGBA32 startColor = ColorRGBA32(255, 255, 255, 255);
    ColorRGBA32 endColor = ColorRGBA32(255, 255, 255, 255);
    std::vector<Vector3f> points = {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 1.0F)};
};

struct SceneTrailRendererDescription
{
    std::string material;  // empty: no material
    float time = 5.0F;
    float startWidth = 1.0F;
    float endWidth = 1.0F;
    float minVertexDistance = 0.1F;
    bool autodestruct = false;
    ColorRGBA32 colors[5] = {ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255),
                             ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 0)};
};

struct SceneLineRenderersDescription
{
    bool hasLineRenderer = false;
    SceneLineRendererDescription line;
    bool hasTrailRenderer = false;
    SceneTrailRendererDescription trail;
};

enum class LinePropertyResult
{
    NotALineProperty,
    Parsed,
    Refused
};

// One property line whose first word is `keyword` (the rest still in `words`); Refused, with the reason,
// when it is one of the above but malformed.
LinePropertyResult ParseLineRendererProperty(const std::string& keyword, std::istringstream& words, const std::string& objectName,
                                             SceneLineRenderersDescription& out, std::string& reason);
// The materials the renderers name.
std::vector<std::string> LineRendererMaterials(const SceneLineRenderersDescription& description);

// Gives the game object its line and trail renderers and adds them to `file`; `materials` holds the
// instance IDs of the made materials by name. False, with the reason, when a renderer cannot be made or
// added, or names a material that has not been made.
bool AddLineRenderersToFile(Nerin::GameObject& go, const std::string& objectName, const SceneLineRenderersDescription& description,
                            SerializedFileBuilder& file, const std::map<std::string, int>& materials, std::string& error);
