#include "Runtime/Camera/Lighting/ShadowCulling.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Player/QualitySettings.h"

namespace
{
    const QualitySettings::QualitySetting& CurrentShadowQuality()
    {
        static const QualitySettings::QualitySetting s_Defaults;
        QualitySettings* quality = GetQualitySettingsPtr();
        return quality != nullptr ? quality->GetCurrent() : s_Defaults;
    }

    // Clip-space offsets of the frustum planes: left, right, bottom, top, near, far.
    const Vector3f kSideOffsets[6] = {
        Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    // The side planes in order around the frustum, so that neighbours share an edge.
    const int kCamera4Sides[4] = {0, 2, 1, 3};
    const int kCameraNearFar[2] = {4, 5};

    Vector3f CameraForward(const Camera& camera)
    {
        const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
        const Vector3f column = cameraToWorld.GetAxisZ();
        const float length = Magnitude(column);
        return length > Vector3f::epsilon ? -(column / length) : -Vector3f::zero;
    }

    Vector3f CameraPosition(const Camera& camera)
    {
        return camera.GetCameraToWorldMatrix().GetPosition();
    }
}

float CalculateShadowDistance(const Camera& camera)
{
    return std::min(camera.GetFar(), CurrentShadowQuality().shadowDistance);
}

float CalculateShadowSphereOffset(const Camera& camera)
{
    return std::clamp(0.4F * (1.0F - camera.GetFov() / 180.0F), 0.0F, 0.4F);
}

bool CalculateSphericalShadowRange(const Camera& camera, Vector3f& inOutCenter, float& inOutRadius)
{
    if (CurrentShadowQuality().shadowProjection == 0)
        return false;
    const float offset = CalculateShadowSphereOffset(camera);
    const float distance = CalculateShadowDistance(camera);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    inOutCenter = cameraToWorld.GetPosition() + cameraToWorld.GetAxisZ() * (-offset * distance);
    inOutRadius = (1.0F - offset) * distance;
    return true;
}

void SetupShadowCullData(Camera& camera, const Vector3f& eyePosition, ShadowCullData& out)
{
    out.shadowDistance = CalculateShadowDistance(camera);
    out.viewDirection = CameraForward(camera);
    out.camera = &camera;
    out.eyePosition = eyePosition;
    const Rectf rect = camera.GetCameraRect(true);
    out.viewWidth = rect.width;
    out.viewHeight = rect.height;
    out.projectionNear = camera.GetProjectionNear();
    out.projectionFar = camera.GetProjectionFar();
    out.farPlaneScale = out.shadowDistance / out.projectionFar;

    out.actualWorldToClip = camera.GetWorldToClipMatrix();
    InvertMatrix4x4_Full(out.actualWorldToClip.GetPtr(), out.cameraClipToWorld.GetPtr());
    out.cameraWorldToClip = out.actualWorldToClip;

    // A frustum whose edges do not run through the eye (custom or oblique projection) is replaced by the
    // camera's implicit projection for culling.
    Vector3f corners[8];
    GetFrustumPoints(out.cameraClipToWorld, corners);
    const float extrapolate = out.projectionFar / out.projectionNear;
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& nearCorner = corners[i];
        const Vector3f& farCorner = corners[i + 4];
        const Vector3f p = eyePosition + (nearCorner - eyePosition) * extrapolate;
        if (SqrMagnitude(p - farCorner) > 0.01F * SqrMagnitude(nearCorner - farCorner))
        {
            Matrix4x4f projection;
            camera.GetImplicitProjectionMatrix(camera.GetNear(), camera.GetFar(), projection);
            out.cameraWorldToClip = projection * camera.GetWorldToCameraMatrix();
            InvertMatrix4x4_Full(out.cameraWorldToClip.GetPtr(), out.cameraClipToWorld.GetPtr());
            break;
        }
    }

    camera.CalculateFrustumPlanes(out.shadowCullPlanes, out.cameraWorldToClip, out.shadowDistance, out.baseFarDistance, true);
    std::copy(out.shadowCullPlanes, out.shadowCullPlanes + 6, out.cameraCullPlanes);
    out.cameraCullPlanes[5].distance = out.baseFarDistance + camera.GetFar();

    out.shadowCullCenter = Vector3f::zero;
    float radius = 1e15F;
    out.useSphereCulling = CalculateSphericalShadowRange(camera, out.shadowCullCenter, radius);
    out.shadowCullRadius = radius;
    out.shadowCullSquareRadius = radius * radius;

    const float* distances = camera.GetLayerCullDistances();
    std::copy(distances, distances + 32, out.layerCullDistances);
    out.layerCullSpherical = camera.GetLayerCullSpherical();
    out.replacementShader = nullptr;
    out.replacementTag.clear();
}

bool IsObjectWithinShadowRange(const ShadowCullData& data, const AABB& worldBounds)
{
    if (!data.useSphereCulling)
        return IntersectAABBPlaneBounds(worldBounds, &data.shadowCullPlanes[5], 1);
    if (SqrMagnitude(data.shadowCullCenter - worldBounds.GetCenter()) < data.shadowCullSquareRadius)
        return true;
    return IntersectAABBSphere(worldBounds, data.shadowCullCenter, data.shadowCullRadius);
}

void CalculateLightShadowFade(const Camera& camera, float shadowStrength, Vector4f& outParams, Vector4f& outCenterAndType)
{
    const float distance = CalculateShadowDistance(camera);
    float range = distance;
    Vector3f center = CameraPosition(camera);
    const bool sphere = CalculateSphericalShadowRange(camera, center, range);
    outParams.x = 1.0F - shadowStrength;
    if (range > 0.0F)
    {
        outParams.y = camera.GetFar() / distance;
        const float fadeStart = range - 0.2F * distance;
        outParams.z = 1.0F / (range - fadeStart);
        outParams.w = -fadeStart * outParams.z;
    }
    else
    {
        outParams.y = std::numeric_limits<float>::infinity();
        outParams.z = 0.0F;
        outParams.w = 1.0F;
    }
    outCenterAndType = Vector4f(center.x, center.y, center.z, sphere ? 1.0F : 0.0F);
}

void CalculateSpotLightBounds(const Light& light, const Matrix4x4f& lightToWorld, SpotLightBounds& out)
{
    const float a = light.GetRange();
    const float c = a / light.GetSpotCotangent();
    out.points[0] = lightToWorld.GetPosition();
    out.points[1] = lightToWorld.MultiplyPoint3(Vector3f(-c, -c, a));
    out.points[2] = lightToWorld.MultiplyPoint3(Vector3f(c, -c, a));
    out.points[3] = lightToWorld.MultiplyPoint3(Vector3f(c, c, a));
    out.points[4] = lightToWorld.MultiplyPoint3(Vector3f(-c, c, a));
}

void CalculateLightScreenBounds(const ShadowCullData& data, const Light& light, const Matrix4x4f& lightToWorld, Rectf& out)
{
    if (light.GetType() == kLightDirectional)
    {
        out = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
        return;
    }
    Vector3f vertices[24];
    uint8_t counts[6];
    uint8_t faceCount = 0;
    if (light.GetType() == kLightSpot)
    {
        SpotLightBounds spot;
        CalculateSpotLightBounds(light, lightToWorld, spot);
        const Vector3f* p = spot.points;
        const Vector3f faces[] = {p[4], p[3], p[2], p[1], p[0], p[1], p[2], p[0], p[2], p[3], p[0], p[3], p[4], p[0], p[4], p[1]};
        std::copy(std::begin(faces), std::end(faces), vertices);
        counts[0] = 4;
        for (int i = 1; i < 5; ++i)
            counts[i] = 3;
        faceCount = 5;
    }
    else
    {
        const Vector3f c = lightToWorld.GetPosition();
        const float r = light.GetRange();
        auto corner = [&](int i) { return c + Vector3f(i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r); };
        const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
        for (int f = 0; f < 6; ++f)
        {
            for (int k = 0; k < 4; ++k)
                vertices[f * 4 + k] = corner(quads[f][k]);
            counts[f] = 4;
        }
        faceCount = 6;
    }
    const float m = Dot(data.viewDirection, data.eyePosition + data.viewDirection * data.projectionNear);
    const Plane cut(data.viewDirection, -(m + 0.0001F * std::fabs(m)));
    MinMaxAABB bounds;
    CalcHullBounds(vertices, counts, faceCount, cut, data.actualWorldToClip, bounds);
    out = Rectf((bounds.m_Min.x + 1.0F) * 0.5F, (bounds.m_Min.y + 1.0F) * 0.5F, (bounds.m_Max.x - bounds.m_Min.x) * 0.5F,
        (bounds.m_Max.y - bounds.m_Min.y) * 0.5F);
}

bool AddShadowCasterCullPlane(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePosition,
    float nearFraction, float farFraction, int a, int b, int c, int lightType, const Vector3f& lightVector, Plane& out)
{
    const Vector3f clip[2] = {kSideOffsets[a] + kSideOffsets[b] - kSideOffsets[c], kSideOffsets[a] + kSideOffsets[b] + kSideOffsets[c]};
    Vector3f q[2];
    for (int i = 0; i < 2; ++i)
    {
        const Vector4f h = clipToWorld.MultiplyVector4(Vector4f(clip[i].x, clip[i].y, clip[i].z, 1.0F));
        const Vector3f world = std::fabs(h.w) > 1e-7F ? Vector3f(h.x, h.y, h.z) / h.w : Vector3f::zero;
        const float fraction = clip[i].z < 0.0F ? nearFraction : farFraction;
        q[i] = eyePosition + (world - eyePosition) * fraction;
    }
    Vector3f normal;
    if (lightType == kLightDirectional)
    {
        const Vector3f cross = Cross(Normalize(q[1] - q[0]), lightVector);
        const float length = Magnitude(cross);
        if (length < 0.001F)
            return false;
        normal = cross / length;
    }
    else
        normal = Normalize(Cross(q[1] - q[0], lightVector - q[0]));
    if (Dot(normal, frustum[a].normal + frustum[b].normal) < 0.0F)
        normal = -normal;
    out = Plane(normal, -Dot(normal, q[0]));
    return true;
}

void CalculateShadowCasterCull(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePosition,
    float nearFraction, float farFraction, int lightType, const Vector3f& lightVector, ShadowCasterCull& out,
    const bool skipPlanes[6])
{
    out.planeCount = 0;
    bool facing[6];
    bool usable[6];
    for (int i = 0; i < 6; ++i)
    {
        Plane plane = frustum[i];
        bool add;
        if (lightType == kLightDirectional)
        {
            facing[i] = Dot(plane.normal, lightVector) < 0.0F;
            usable[i] = true;
            add = facing[i];
        }
        else
        {
            const float s = Dot(plane.normal, lightVector) + plane.distance;
            if (s <= -0.01F)
            {
                facing[i] = false;
                usable[i] = true;
                add = false;
            }
            else
            {
                facing[i] = true;
                usable[i] = s >= 0.01F;
                if (s < 0.0F)
                    plane.distance -= s;
                add = true;
            }
        }
        if (add && !skipPlanes[i])
        {
            out.planes[out.planeCount++] = plane;
            if (out.planeCount == 10)
                return;
        }
    }
    Plane plane;
    for (int i = 0; i < 4; ++i)
    {
        const int a = kCamera4Sides[i];
        const int b = kCamera4Sides[(i + 1) % 4];
        if (skipPlanes[a] || facing[a] == facing[b] || !usable[a] || !usable[b])
            continue;
        if (AddShadowCasterCullPlane(frustum, clipToWorld, eyePosition, nearFraction, farFraction, a, b, 5, lightType, lightVector, plane))
        {
            out.planes[out.planeCount++] = plane;
            if (out.planeCount == 10)
                return;
        }
    }
    for (int n : kCameraNearFar)
    {
        if (skipPlanes[n])
            continue;
        for (int j = 0; j < 4; ++j)
        {
            const int s = kCamera4Sides[j];
            if (facing[n] == facing[s] || !usable[n] || !usable[s])
                continue;
            if (AddShadowCasterCullPlane(frustum, clipToWorld, eyePosition, nearFraction, farFraction, n, s,
                    kCamera4Sides[(j + 1) % 4], lightType, lightVector, plane))
            {
                out.planes[out.planeCount++] = plane;
                if (out.planeCount == 10)
                    return;
            }
        }
    }
}

void CalculateShadowCasterCull(const Plane frustum[6], const Matrix4x4f& clipToWorld, const Vector3f& eyePosition,
    float nearFraction, float farFraction, int lightType, const Transform& light, ShadowCasterCull& out)
{
    const Vector3f lightVector = lightType == kLightDirectional ? light.TransformDirection(Vector3f(0.0F, 0.0F, 1.0F)) : light.GetPosition();
    const bool noSkip[6] = {};
    CalculateShadowCasterCull(frustum, clipToWorld, eyePosition, nearFraction, farFraction, lightType, lightVector, out, noSkip);
}
