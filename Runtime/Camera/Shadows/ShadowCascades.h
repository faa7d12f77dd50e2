#pragma once
// A directional light's shadow map covers the camera's view up to the shadow distance with one, two or
// four cascades: slices of the view frustum, each seen by its own orthographic light camera and drawn
// into one tile of the map (one: the whole map less a one-texel border; two: side by side, map n × n/2;
// four: 2 × 2). The light cameras follow the quality level's shadow projection: close fit (0) hugs the
// slice clipped toward the receivers, stable fit (1) uses a sphere around the slice so that the size
// stays fixed while the camera turns. Positions snap to whole texels so that static shadows do not
// shimmer as the camera moves. Main thread; a cascade record lives on the stack of one call.

#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class Light;
class MinMaxAABB;
class Transform;

struct ShadowCascadeInfo
{
    bool enabled = false;
    // Light camera to world: position and the light's axes.
    Matrix4x4f lightMatrix;
    // World to light camera (lightMatrix inverted, z axis negated).
    Matrix4x4f viewMatrix;
    Matrix4x4f projectionMatrix;
    Matrix4x4f worldToClip;
    // The world-to-shadow-texture matrix; identity until fitted.
    Matrix4x4f shadowMatrix;
    Vector3f outerSphereCenter;
    float outerSphereRadius = -1e9F;
    float minViewDistance = 0.0F;
    float maxViewDistance = 0.0F;
    float nearPlane = 0.0F;
    float farPlane = 0.0F;
};

// Split boundaries for `count` cascades (1, 2 or 4) between near and far; entries past `count` are each
// 1.1 times the one before.
void CalculatePSSMDistances(float nearPlane, float shadowFarPlane, int count, float outDistances[5], float outPercentages[5]);
// The cascade count for the current device and quality level (1 on the devices of kind 8 and 11).
int GetShadowCascadeCount();
// Fits cascade `cascade` of a rows × columns layout of tiles of tileWidth × tileHeight texels.
void SetupDirectionalLightShadowCamera(const ShadowCameraData& data, const Light& light, int cascade, int tileWidth, int tileHeight,
                                       const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, const Transform& lightTransform,
                                       ShadowCascadeInfo& out);
// The cascade values the screen-space collection reads: "_World2Shadow1" to 3, the split distances,
// spheres and their squared radii.
void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float splitDistances[5], const float splitSpheres[4][4]);
// The directional branch of RenderShadowMaps: fits the cascades, assigns the casters to them and
// draws them tile by tile into the current target (a map of mapWidth × mapHeight texels).
void RenderDirectionalShadowCascades(ShadowCameraData& data, const Light& light, const Transform& lightTransform, int mapWidth,
                                     int mapHeight, ShadowCasters& casters, const ShadowCasterParts& parts,
                                     const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, Matrix4x4f outMatrices[4]);
