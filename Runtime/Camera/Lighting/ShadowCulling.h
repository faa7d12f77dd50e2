#pragma once
// Where shadows can matter for one camera render. The render loop builds one ShadowCullData per camera
// render (SetupShadowCullData) and passes it by reference; it answers which receivers lie within the
// shadow range, how shadows fade out, which part of the screen a light covers and which planes bound the
// space in which a caster of a given light can throw a visible shadow. The range depends on the current
// quality level: close fit (projection 0) ends it at a plane at the shadow distance, stable fit (1) makes
// it a sphere in front of the camera. Frustum planes are six planes in the order left, right, bottom,
// top, near, far, normals inwards. Every function only reads its inputs and the quality settings; the
// light manager's visible-light job may call the per-light ones on a worker thread. No allocation.

#include <string>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

class AABB;
class Camera;
class Light;
class Shader;
class Transform;

struct ShadowCullData
{
    // Not owned.
    Camera* camera = nullptr;
    Matrix4x4f cameraClipToWorld;
    // The camera's world-to-clip matrix, or its implicit projection when its own is not a plain
    // perspective seen from the eye (custom and oblique projections).
    Matrix4x4f cameraWorldToClip;
    Matrix4x4f actualWorldToClip;
    Vector3f eyePosition;
    Vector3f viewDirection;
    float viewWidth = 0.0F;
    float viewHeight = 0.0F;
    float layerCullDistances[32] = {};
    bool layerCullSpherical = false;
    // Distance term of the plane through the eye facing along the view: a plane at view distance D has
    // distance term baseFarDistance + D.
    float baseFarDistance = 0.0F;
    Plane cameraCullPlanes[6];
    Plane shadowCullPlanes[6];
    Vector3f shadowCullCenter;
    float shadowCullRadius = 1e15F;
    float shadowCullSquareRadius = 1e30F;
    bool useSphereCulling = false;
    float shadowDistance = 0.0F;
    float projectionNear = 0.0F;
    float projectionFar = 0.0F;
    float farPlaneScale = 0.0F;
    // Written by the render loop driver while the visible-light job may run; the job does not read them.
    Shader* replacementShader = nullptr;
    std::string replacementTag;
};

struct ShadowCasterCull
{
    Plane planes[10];
    int planeCount = 0;
};

struct SpotLightBounds
{
    // The apex, then the far corners (-c,-c), (+c,-c), (+c,+c), (-c,+c) in the light's local x and y.
    Vector3f points[5];
};

void SetupShadowCullData(Camera& camera, const Vector3f& eyePosition, ShadowCullData& out);
// The smaller of the camera's far clip distance and the quality level's shadow distance.
float CalculateShadowDistance(const Camera& camera);
// 0.4 × (1 − fov/180), clamped to 0..0.4.
float CalculateShadowSphereOffset(const Camera& camera);
// Stable fit: the sphere in front of the camera (true). Close fit: false, outputs untouched.
bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& inOutCenter, float& inOutRadius);
bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& worldBounds);
void CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outParams, Vector4f& outCenterAndType);
void CalculateSpotLightBounds(const Light& light, const Matrix4x4f& lightToWorld, SpotLightBounds& out);
// The light volume clipped at the near plane, projected; viewport fractions (x, y, width, height).
void CalculateLightScreenBounds(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld, Rectf& out);
// lightVector: the forward direction of a directional light, else its position.
void CalculateShadowCasterCull(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePosition,
    float nearFraction, float farFraction, int lightType, const Vector3f& lightVector, ShadowCasterCull& out,
    const bool skipPlanes[6]);
void CalculateShadowCasterCull(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePosition,
    float nearFraction, float farFraction, int lightType, const Transform& light, ShadowCasterCull& out);
bool AddShadowCasterCullPlane(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePosition,
    float nearFraction, float farFraction, int a, int b, int c, int lightType, const Vector3f& lightVector, Plane& out);
