#pragma once
// The input and the output records of a cull. A camera (or a projector, a shadow pass) fills a
// CullingParameters and hands it to the scene; the camera's culler turns what survives into VisibleNodes,
// each a copy of a visible renderer's placement taken after the cull's callbacks ran.

#include <cstdint>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

class OcclusionRegion;

enum
{
    kMaxCullingPlanes = 10,
    kLayerCount = 32
};

// How layerCullDistances are read.
enum LayerCullMode : int32_t
{
    kLayerCullNone = 0,
    // Entry n is the distance term of a plane with the far plane's normal.
    kLayerCullPlanar = 1,
    // Entry n is a radius around `position`; 0 means unlimited.
    kLayerCullSpherical = 2
};

struct CullingParameters
{
    // LOD distances are measured from here (the camera's position).
    Vector3f lodPosition;
    // Vertical, in degrees.
    float lodFieldOfView = 0.0F;
    // Half the view height of an orthographic view.
    float orthoSize = 0.0F;
    int32_t cameraPixelHeight = 0;
    // Left, right, bottom, top, near and far (normals inwards), then extra clip planes.
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    // Bit n: layer n may be drawn.
    uint32_t cullingMask = 0;
    float layerCullDistances[kLayerCount] = {};
    int32_t layerCull = kLayerCullNone;
    bool isOrthographic = false;
    bool useOcclusionCulling = false;
    // Set by the scene's cull for its duration; callers leave both null.
    mutable const uint8_t* lodMasks = nullptr;
    // Entries of lodMasks; a node's group index at or past it has no active levels.
    mutable uint32_t lodMaskCount = 0;
    mutable OcclusionRegion* occlusionRegion = nullptr;
    Matrix4x4f worldToClipMatrix;
    // For spherical layer distances and the occlusion query.
    Vector3f position;
};

// One visible renderer: its placement after the cull, the renderer and its LOD cross-fade.
struct VisibleNode : TransformInfo
{
    BaseRenderer* renderer = nullptr;
    // 0.999 when the renderer is not fading.
    float lodFade = 0.999F;
};
