#pragma once
// The line and trail renderers of a scene description (SceneDescription.h), as indented properties of a
// game object:
//   linerenderer [<material>]  a line renderer (world space, the points 0 0 0 and 0 0 1, widths 1,
//                              opaque white), drawn with the material when one is named
//   line local                 its points are local to the game object
//   line width <start> <end>   its widths at the first and the last point
//   line colors <r> <g> <b> <a> <r> <g> <b> <a>
//                              its colours at the first and the last point (bytes 0 to 255)
//   line points <x> <y> <z>... its points (at least one), replacing the default two
//   trailrenderer [<material>] a trail renderer (5 seconds, minimum distance 0.1, widths 1, white fading
//                              to alpha 0), drawn with the material when one is named
//   trail time <seconds>       the lifetime of a recorded position
//   trail width <start> <end>  its widths at the head and the tail
//   trail colors <r> <g> <b> <a> x 5
//                              its five colour stops, head first (bytes 0 to 255)
//   trail mindistance <d>      the minimum distance between recorded positions
//   trail autodestruct         the game object is destroyed once the trail has died out
// A "line" or "trail" property needs the renderer earlier on the same game object.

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
