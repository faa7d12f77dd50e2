#include "Tools/SerializedFileWriter/Occlusion/OcclusionDescription.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/OcclusionArea.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/OcclusionKit/CellVisibilityBaker.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"
#include "Tools/SerializedFileWriter/Scene/DescriptionWords.h"
#include "Tools/SerializedFileWriter/Scene/SceneKeywords.h"

namespace
{
// ---- Parsing --------------------------------------------------------------------------------------------

bool ParseStatic(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneOcclusionObjectDescription& occlusion = context.CurrentObject().Part<SceneOcclusionObjectDescription>();
    if (occlusion.isStatic)
        return reason = "\"" + context.CurrentObject().name + "\" is static already", false;
    occlusion.isStatic = true;
    bool occluder = false, occludee = false;
    for (std::string word; line.words >> word;)
    {
        if (word == "occluder")
            occluder = true;
        else if (word == "occludee")
            occludee = true;
        else
            return reason = "static takes occluder, occludee or both, not \"" + word + "\"", false;
    }
    if (occluder || occludee)
    {
        occlusion.occluder = occluder;
        occlusion.occludee = occludee;
    }
    return true;
}

bool ReadFlag(std::istringstream& words, bool& out)
{
    std::string word;
    if (!(words >> word) || (word != "0" && word != "1"))
        return false;
    out = word == "1";
    return true;
}

bool ReadVector(std::istringstream& words, Vector3f& out, bool positive)
{
    float x, y, z;
    if (!ReadDescriptionNumber(words, x) || !ReadDescriptionNumber(words, y) || !ReadDescriptionNumber(words, z))
        return false;
    if (positive && (x < 0.0F || y < 0.0F || z < 0.0F))
        return false;
    out = Vector3f(x, y, z);
    return true;
}

bool ParseOcclusionArea(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneOcclusionObjectDescription& occlusion = context.CurrentObject().Part<SceneOcclusionObjectDescription>();
    if (occlusion.hasArea)
        return reason = "\"" + context.CurrentObject().name + "\" has an occlusion area already", false;
    occlusion.hasArea = true;
    for (std::string setting; line.words >> setting;)
    {
        bool ok = false;
        if (setting == "size")
            ok = ReadVector(line.words, occlusion.areaSize, true);
        else if (setting == "center")
            ok = ReadVector(line.words, occlusion.areaCenter, false);
        else if (setting == "view")
            ok = ReadFlag(line.words, occlusion.areaIsViewVolume);
        else if (setting == "target")
            ok = ReadFlag(line.words, occlusion.areaIsTargetVolume);
        else if (setting == "resolution")
        {
            std::string word;
            std::istringstream one(line.words >> word ? word : std::string());
            ok = ParseDescriptionInts(one, 0, 1 << 20, {&occlusion.areaTargetResolution});
        }
        else
            return reason = "unknown occlusionarea setting \"" + setting + "\"", false;
        if (!ok)
            return reason = "occlusionarea " + setting +
                            (setting == "size" ? " needs three numbers of at least 0"
                             : setting == "center" ? " needs three finite numbers"
                             : setting == "resolution" ? " needs a whole number from 0 to 1048576"
                                                       : " is 0 or 1"),
                   false;
    }
    return true;
}

bool ParseOcclusionPortal(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneOcclusionObjectDescription& occlusion = context.CurrentObject().Part<SceneOcclusionObjectDescription>();
    if (occlusion.hasPortal)
        return reason = "\"" + context.CurrentObject().name + "\" has an occlusion portal already", false;
    occlusion.hasPortal = true;
    for (std::string setting; line.words >> setting;)
    {
        if (setting == "closed")
        {
            occlusion.portalOpen = false;
            continue;
        }
        const bool size = setting == "size";
        if (!size && setting != "center")
            return reason = "unknown occlusionportal setting \"" + setting + "\"", false;
        if (!ReadVector(line.words, size ? occlusion.portalSize : occlusion.portalCenter, size))
            return reason = "occlusionportal " + setting + (size ? " needs three numbers of at least 0" : " needs three finite numbers"), false;
    }
    return true;
}

bool ParseOcclusion(SceneParseContext& context, SceneLine& line, std::string& reason)
{
    SceneOcclusionDescription& level = context.assets.Part<SceneOcclusionDescription>();
    if (level.bake)
        return reason = "a level has one occlusion line", false;
    level.bake = true;
    for (std::string setting; line.words >> setting;)
    {
        if (setting == "cellsize")
        {
            if (!ReadDescriptionNumber(line.words, level.cellSize) || !(level.cellSize >= 0.05F) || level.cellSize > 1000.0F)
                return reason = "occlusion cellsize needs a number from 0.05 to 1000", false;
        }
        else if (setting == "maxcells")
        {
            std::string word;
            std::istringstream one(line.words >> word ? word : std::string());
            if (!ParseDescriptionInts(one, 1, 65536, {&level.maxCells}))
                return reason = "occlusion maxcells needs a whole number from 1 to 65536", false;
        }
        else
            return reason = "unknown occlusion setting \"" + setting + "\"", false;
    }
    return true;
}

// ---- The components -------------------------------------------------------------------------------------

bool WriteOcclusionArea(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneOcclusionObjectDescription& occlusion = description.Part<SceneOcclusionObjectDescription>();
    if (!occlusion.hasArea)
        return true;
    OcclusionArea* area = static_cast<OcclusionArea*>(AddSceneComponent(go, ClassID(OcclusionArea), error));
    if (area == nullptr)
        return false;
    area->Reset();
    area->SetSize(occlusion.areaSize);
    area->SetCenter(occlusion.areaCenter);
    area->SetIsViewVolume(occlusion.areaIsViewVolume);
    area->SetIsTargetVolume(occlusion.areaIsTargetVolume);
    area->SetTargetResolution(occlusion.areaTargetResolution);
    return AddToSceneFile(context.file, *area, "the occlusion area of \"" + description.name + "\"", error);
}

bool WriteOcclusionPortal(SceneWriteContext& context, const SceneObjectDescription& description, Nerin::GameObject& go, std::string& error)
{
    const SceneOcclusionObjectDescription& occlusion = description.Part<SceneOcclusionObjectDescription>();
    if (!occlusion.hasPortal)
        return true;
    OcclusionPortal* portal = static_cast<OcclusionPortal*>(AddSceneComponent(go, ClassID(OcclusionPortal), error));
    if (portal == nullptr)
        return false;
    portal->SetCenter(occlusion.portalCenter);
    portal->SetSize(occlusion.portalSize);
    portal->SetIsOpen(occlusion.portalOpen);
    return AddToSceneFile(context.file, *portal, "the occlusion portal of \"" + description.name + "\"", error);
}

// ---- The bake -------------------------------------------------------------------------------------------

float Tolerance(const CellVisibilityBox& box)
{
    float largest = 1.0F;
    for (int axis = 0; axis < 3; ++axis)
        largest = std::max({largest, std::fabs(box.minimum[axis]), std::fabs(box.maximum[axis])});
    return 1e-4F * largest;
}

CellVisibilityBox BoundsOf(const std::vector<Vector3f>& points)
{
    CellVisibilityBox box{points.front(), points.front()};
    for (const Vector3f& p : points)
    {
        box.minimum = Min(box.minimum, p);
        box.maximum = Max(box.maximum, p);
    }
    return box;
}

// The corner of `box` that `p` lies at (bit a set: at the maximum along axis a), or -1.
int CornerOf(const Vector3f& p, const CellVisibilityBox& box, float tolerance)
{
    int corner = 0;
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(p[axis] - box.maximum[axis]) <= tolerance)
            corner |= 1 << axis;
        else if (std::fabs(p[axis] - box.minimum[axis]) > tolerance)
            return -1;
    }
    return corner;
}

// Whether the box of eight corners (in any order) stands square to the world axes, filling its bounds.
bool IsSquareBox(const std::vector<Vector3f>& corners, const CellVisibilityBox& bounds)
{
    const float tolerance = Tolerance(bounds);
    int seen = 0;
    for (const Vector3f& p : corners)
    {
        const int corner = CornerOf(p, bounds, tolerance);
        if (corner < 0)
            return false;
        seen |= 1 << corner;
    }
    return seen == 0xFF;
}

// Whether the triangles close every face of their bounds: each vertex at a corner of the bounds, and each
// face covered by two of its triangles that leave out opposite corners of it (each covers the half the
// other leaves). Such a mesh is an opaque box to every camera outside it.
bool IsClosedBox(const std::vector<Vector3f>& vertices, const MeshIndexList& triangles, const CellVisibilityBox& bounds)
{
    const float tolerance = Tolerance(bounds);
    for (int axis = 0; axis < 3; ++axis)
        if (bounds.maximum[axis] - bounds.minimum[axis] <= tolerance)
            return false;
    std::vector<int> corners(vertices.size());
    for (size_t i = 0; i < vertices.size(); ++i)
        if ((corners[i] = CornerOf(vertices[i], bounds, tolerance)) < 0)
            return false;
    // Per face (axis, side): the face corners each of its triangles leaves out, as bits.
    int missing[3][2] = {};
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const int c[3] = {corners[triangles[t]], corners[triangles[t + 1]], corners[triangles[t + 2]]};
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side)
            {
                bool onFace = true;
                int labels = 0, sum = 0;
                for (int k = 0; k < 3; ++k)
                {
                    onFace = onFace && ((c[k] >> axis) & 1) == side;
                    // The corner's place around the face: 0, 1, 2, 3 in turn.
                    const int u = (c[k] >> ((axis + 1) % 3)) & 1, v = (c[k] >> ((axis + 2) % 3)) & 1;
                    const int label = v == 0 ? u : 3 - u;
                    labels |= 1 << label;
                    sum += label;
                }
                if (onFace && labels != 0 && __builtin_popcount(unsigned(labels)) == 3)
                    missing[axis][side] |= 1 << (6 - sum);
            }
    }
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side)
            if ((missing[axis][side] & 0x5) != 0x5 && (missing[axis][side] & 0xA) != 0xA)
                return false;
    return true;
}

// The eight corners of a box given by its centre and size in the transform's space, in world space.
std::vector<Vector3f> WorldCorners(const Transform& transform, const Vector3f& center, const Vector3f& size)
{
    std::vector<Vector3f> corners;
    for (int i = 0; i < 8; ++i)
    {
        const Vector3f local(center.x + size.x * ((i & 1) ? 0.5F : -0.5F), center.y + size.y * ((i & 2) ? 0.5F : -0.5F),
                             center.z + size.z * ((i & 4) ? 0.5F : -0.5F));
        corners.push_back(transform.TransformPoint(local));
    }
    return corners;
}

bool WriteOcclusion(SceneWriteContext& context, std::string& error)
{
    const SceneOcclusionDescription& level = context.assets.Part<SceneOcclusionDescription>();
    if (!level.bake)
        return true;
    CellVisibilityBakeInput input;
    input.cellSize = level.cellSize;
    input.maxCells = uint32_t(level.maxCells);
    std::vector<int> rendererIDs, portalIDs;
    for (const SceneObjectDescription& object : context.scene)
    {
        const SceneOcclusionObjectDescription& occlusion = object.Part<SceneOcclusionObjectDescription>();
        if (!occlusion.isStatic && !occlusion.hasArea && !occlusion.hasPortal)
            continue;
        const auto found = context.transforms.find(object.name);
        if (found == context.transforms.end() || found->second == nullptr)
            return error = "the game object \"" + object.name + "\" has not been made", false;
        const Transform& transform = *found->second;
        Nerin::GameObject& go = transform.GetGameObject();
        if (occlusion.isStatic)
        {
            MeshRenderer* renderer = go.QueryComponent<MeshRenderer>();
            MeshFilter* filter = go.QueryComponent<MeshFilter>();
            Mesh* mesh = filter != nullptr ? static_cast<Mesh*>(filter->GetSharedMesh()) : nullptr;
            if (renderer == nullptr || mesh == nullptr || mesh->GetVertexCount() == 0)
                return error = "\"" + object.name + "\" is static, and only a mesh renderer with a mesh filter of a mesh is", false;
            std::vector<Vector3f> vertices(size_t(mesh->GetVertexCount()));
            mesh->ExtractVertexArray(vertices.data());
            const Matrix4x4f toWorld = transform.GetLocalToWorldMatrix();
            for (Vector3f& v : vertices)
                v = toWorld.MultiplyPoint3(v);
            const CellVisibilityBox bounds = BoundsOf(vertices);
            if (occlusion.occludee)
            {
                input.objects.push_back(bounds);
                rendererIDs.push_back(renderer->GetInstanceID());
            }
            MeshIndexList triangles;
            mesh->GetTriangles(triangles);
            if (occlusion.occluder && IsClosedBox(vertices, triangles, bounds))
                input.occluders.push_back(bounds);
        }
        if (occlusion.hasArea && occlusion.areaIsViewVolume)
            input.viewVolumes.push_back(BoundsOf(WorldCorners(transform, occlusion.areaCenter, occlusion.areaSize)));
        if (occlusion.hasPortal)
        {
            OcclusionPortal* portal = go.QueryComponent<OcclusionPortal>();
            const std::vector<Vector3f> corners = WorldCorners(transform, occlusion.portalCenter, occlusion.portalSize);
            const CellVisibilityBox box = BoundsOf(corners);
            if (portal == nullptr || !IsSquareBox(corners, box))
                return error = "the occlusion portal of \"" + object.name +
                               "\" does not stand square to the world axes: a portal's box closes its gate only then",
                       false;
            input.gates.push_back(box);
            portalIDs.push_back(portal->GetInstanceID());
        }
    }
    if (input.objects.empty())
        return error = "the occlusion line bakes the mesh renderers of static game objects, and the level has none", false;

    std::vector<uint8_t> bytes;
    std::string why;
    if (!BakeCellVisibility(input, bytes, why))
        return error = "the occlusion data cannot be baked: " + why, false;
    SceneSettings* settings = static_cast<SceneSettings*>(Object::Produce(ClassID(SceneSettings), 0, kMemBaseObject, kObjectCreateDefault));
    if (settings == nullptr)
        return error = "scene settings cannot be produced in this build", false;
    context.target.sceneObjects.push_back(settings);
    settings->SetPVSData(rendererIDs, portalIDs, 1, bytes.data(), bytes.size());
    if (settings->GetOcclusionData() == nullptr)
        return error = "the occlusion kit refuses the data just baked", false;
    return AddToSceneFile(context.file, *settings, "the scene settings", error);
}

const SceneAreaRegistration kOcclusionArea({"occlusion",
    {
        {kSceneGameObjectBlock, "static", "[occluder] [occludee]",
         "the game object stands still for the occlusion bake: its mesh renderer is a baked object that cameras cull by "
         "what its cells see (occludee), and, when its mesh is a closed box square to the world axes (a cube turned by "
         "quarter turns), an opaque box hiding what lies behind it (occluder); both without words",
         ParseStatic},
        {kSceneGameObjectBlock, "occlusionarea", "[size <x y z>] [center <x y z>] [view <0|1>] [target <0|1>] [resolution <n>]",
         "an occlusion area (its box in the game object's space, size 1 1 1 at 0 0 0 by default); one that is a view "
         "volume (view 1, the default) bounds the cells of the occlusion bake, where cameras cull with it",
         ParseOcclusionArea},
        {kSceneGameObjectBlock, "occlusionportal", "[size <x y z>] [center <x y z>] [closed]",
         "an occlusion portal (its box in the game object's space, open unless closed): a gate of the occlusion bake, "
         "hiding what cameras would see only through it while scripts keep it closed; its box must stand square to the "
         "world axes",
         ParseOcclusionPortal},
        {kSceneTopLevel, "occlusion", "[cellsize <size>] [maxcells <n>]",
         "bakes the level's occlusion data into its scene settings: cells (2 units by default, grown to at most 4096 "
         "cells) over the view volumes, each with what can be seen from it past the occluders and closed portals",
         ParseOcclusion},
    },
    {
        {SceneWritePhase::GameObject, 1900, nullptr, WriteOcclusionArea},
        {SceneWritePhase::GameObject, 1950, nullptr, WriteOcclusionPortal},
        {SceneWritePhase::Level, 640, WriteOcclusion, nullptr},
    }});
} // namespace
