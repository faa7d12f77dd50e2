#include "Runtime/Camera/Shadows/ShadowCascades.h"

#include <algorithm>
#include <cmath>

#include "External/tintcraft/Library/FastPropertyName.h"
#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
const QualitySettings::QualitySetting& ShadowCascadesQuality()
{
    static const QualitySettings::QualitySetting s_Defaults;
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent() : s_Defaults;
}

void ShadowCascadesSetBuiltinVector(const char* name, const Vector4f& value)
{
    const int index = FindBuiltinVectorParamIndex(name);
    if (index >= 0 && IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetVectorParam(index, value);
}

void ShadowCascadesSetBuiltinMatrix(const char* name, const Matrix4x4f& value)
{
    int index = -1;
    if (IsMatrixBuiltinParam(name, &index) && IsGfxDevice())
        GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(index, value);
}

Matrix4x4f ShadowCascadesTextureBias()
{
    Matrix4x4f bias;
    bias.SetScale(Vector3f(0.5F, 0.5F, 0.5F));
    bias.SetPosition(Vector3f(0.5F, 0.5F, 0.5F));
    return bias;
}

void ShadowCascadesLayout(int count, int& rows, int& columns)
{
    rows = count == 4 ? 2 : 1;
    columns = count == 1 ? 1 : 2;
}
} // namespace

void CalculatePSSMDistances(float nearPlane, float shadowFarPlane, int count, float outDistances[5], float outPercentages[5])
{
    if (count != 2 && count != 4)
        count = 1;
    outDistances[0] = nearPlane;
    outPercentages[0] = 0.0F;
    outDistances[count] = shadowFarPlane;
    outPercentages[count] = 1.0F;
    if (count == 4)
    {
        outPercentages[1] = 1.0F / 15.0F;
        outPercentages[2] = 3.0F / 15.0F;
        outPercentages[3] = 7.0F / 15.0F;
    }
    else if (count == 2)
        outPercentages[1] = 1.0F / 3.0F;
    for (int i = 1; i < count; ++i)
        outDistances[i] = nearPlane + outPercentages[i] * (shadowFarPlane - nearPlane);
    for (int i = count + 1; i <= 4; ++i)
    {
        outDistances[i] = outDistances[i - 1] * 1.1F;
        outPercentages[i] = outPercentages[i - 1] * 1.1F;
    }
}

int GetShadowCascadeCount()
{
    if (IsGfxDevice())
    {
        const GfxDeviceRenderer kind = GetGfxDevice().GetRenderer();
        if (kind == kGfxRendererReserved8 || kind == kGfxRendererReserved11)
            return 1;
    }
    const int count = ShadowCascadesQuality().shadowCascades;
    return (count == 2 || count == 4) ? count : 1;
}

void SetupDirectionalLightShadowCamera(const ShadowCameraData& data, const Light&, int cascade, int tileWidth, int tileHeight,
                                       const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, const Transform& lightTransform,
                                       ShadowCascadeInfo& out)
{
    const ShadowCullData& cull = *data.cullData;
    const Camera& camera = *cull.camera;
    const int mode = ShadowCascadesQuality().shadowProjection;
    const bool stable = mode == 1;
    out.enabled = false;
    out.shadowMatrix.SetIdentity();
    out.outerSphereCenter = Vector3f::zero;
    out.outerSphereRadius = -1e9F;

    const float projectionNear = cull.projectionNear;
    const float projectionFar = cull.projectionFar;
    Vector3f corners[8];
    float f0 = 1.0F;
    Matrix4x4f cameraProjection, inverseProjection;
    if (stable)
    {
        camera.GetImplicitProjectionMatrix(projectionNear, projectionFar, cameraProjection);
        InvertMatrix4x4_Full(cameraProjection.GetPtr(), inverseProjection.GetPtr());
        const Vector4f h = inverseProjection.MultiplyVector4(Vector4f(1.0F, 1.0F, 1.0F, 1.0F));
        const Vector3f corner = std::fabs(h.w) > 1e-7F ? Vector3f(h.x, h.y, h.z) / h.w : Vector3f::zero;
        const float o = CalculateShadowSphereOffset(camera);
        const float ratio = Magnitude(corner) / projectionFar;
        const float c = ratio * ratio;
        f0 = (o + std::sqrt(o * o + c * (1.0F - o) * (1.0F - o) - c * o * o)) / c;
        GetFrustumPoints(inverseProjection, corners);
    }
    else
        GetFrustumPoints(cull.cameraClipToWorld, corners);

    const float f = (f0 * cull.shadowDistance - projectionNear) / (projectionFar - projectionNear);
    if (!(f > Vector3f::epsilon))
        return;
    const float pk = data.splitPercentages[cascade];
    const float pk1 = data.splitPercentages[cascade + 1];
    out.minViewDistance = projectionNear + (projectionFar - projectionNear) * f * pk;
    out.maxViewDistance = projectionNear + (projectionFar - projectionNear) * f * pk1;
    Vector3f slice[8];
    GetFrustumPortion(corners, f * pk, f * pk1, slice);

    const Vector3f axisX = lightTransform.TransformDirection(Vector3f(1, 0, 0));
    const Vector3f axisY = lightTransform.TransformDirection(Vector3f(0, 1, 0));
    const Vector3f axisZ = lightTransform.TransformDirection(Vector3f(0, 0, 1));

    dynamic_array<Vector3f> hull(kMemShadowTemp);
    if (mode == 0)
    {
        CalculateFocusedLightHull(slice, axisZ, receiverBounds, hull);
        if (hull.empty())
        {
            out.lightMatrix.SetIdentity();
            out.projectionMatrix.SetOrtho(-1.0F, 1.0F, -1.0F, 1.0F, 0.1F, 10.0F);
            return;
        }
    }

    const Vector3f p0 = casterBounds.GetCenter() - axisZ * (0.5F * Magnitude(casterBounds.GetMax() - casterBounds.GetMin()) * 1.2F);
    out.lightMatrix.SetPositionAndOrthoNormalBasis(p0, axisX, axisY, axisZ);

    // Depth extent over the casters and receivers.
    const MinMaxAABB both = AddAABB(casterBounds, receiverBounds);
    Vector3f boxCorners[8];
    both.GetVertices(boxCorners);
    float zMin = Vector3f::infinity, zMax = -Vector3f::infinity;
    for (const Vector3f& corner : boxCorners)
    {
        const float z = Dot(axisZ, corner - p0);
        zMin = std::min(zMin, z);
        zMax = std::max(zMax, z);
    }
    const float halfZ = (zMax - zMin) * 0.5F;
    const float midZ = (zMax + zMin) * 0.5F;

    float minX = Vector3f::infinity, maxX = -Vector3f::infinity, minY = Vector3f::infinity, maxY = -Vector3f::infinity;
    auto grow = [&](const Vector3f& q) {
        const float x = Dot(axisX, q - p0), y = Dot(axisY, q - p0);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    };
    if (stable)
    {
        Vector3f center;
        float radius = 0.0F;
        CalculateBoundingSphereFromFrustumPoints(slice, center, radius);
        out.maxViewDistance = std::min(cull.shadowDistance, std::fabs(center.z) + radius);
        const Vector3f worldCenter = camera.GetCameraToWorldMatrix().MultiplyPoint3(center);
        out.outerSphereCenter = worldCenter;
        out.outerSphereRadius = radius;
        const float cx = Dot(axisX, worldCenter - p0), cy = Dot(axisY, worldCenter - p0);
        minX = cx - radius;
        maxX = cx + radius;
        minY = cy - radius;
        maxY = cy + radius;
    }
    else if (mode == 0)
    {
        for (const Vector3f& q : hull)
            grow(q);
    }
    else
    {
        for (const Vector3f& q : slice)
            grow(q);
    }
    const float width = maxX - minX;
    const float height = maxY - minY;

    Vector3f q = p0 + axisX * ((minX + maxX) * 0.5F) + axisY * ((minY + maxY) * 0.5F) + axisZ * midZ;
    const double texelX = double(width) / double(std::max(tileWidth, 1));
    const double texelY = double(height) / double(std::max(tileHeight, 1));
    if (texelX > 0.0)
        q -= axisX * float(std::fmod(double(Dot(axisX, q)), texelX));
    if (texelY > 0.0)
        q -= axisY * float(std::fmod(double(Dot(axisY, q)), texelY));
    q -= axisZ * (halfZ * 1.1F);
    out.lightMatrix.SetPosition(q);

    out.nearPlane = 0.1F * halfZ;
    out.farPlane = 2.2F * halfZ;
    out.projectionMatrix.SetOrtho(-width * 0.5F, width * 0.5F, -height * 0.5F, height * 0.5F, out.nearPlane, out.farPlane);

    Matrix4x4f inverse, flip;
    InvertMatrix4x4_Full(out.lightMatrix.GetPtr(), inverse.GetPtr());
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    out.viewMatrix = flip * inverse;
    out.worldToClip = out.projectionMatrix * out.viewMatrix;
    out.shadowMatrix = ShadowCascadesTextureBias() * out.worldToClip;
    out.enabled = true;
}

void RenderDirectionalShadowCascades(ShadowCameraData& data, const Light& light, const Transform& lightTransform, int mapWidth,
                                     int mapHeight, ShadowCasters& casters, const ShadowCasterParts& parts,
                                     const MinMaxAABB& casterBounds, const MinMaxAABB& receiverBounds, Matrix4x4f outMatrices[4])
{
    const ShadowCullData& cull = *data.cullData;
    const int count = data.splitCount;
    int rows = 1, columns = 1;
    ShadowCascadesLayout(count, rows, columns);
    const int tileWidth = mapWidth / columns;
    const int tileHeight = mapHeight / rows;
    const int mode = ShadowCascadesQuality().shadowProjection;

    ShadowCascadeInfo cascades[4];
    for (int k = 0; k < count; ++k)
    {
        SetupDirectionalLightShadowCamera(data, light, k, tileWidth, tileHeight, casterBounds, receiverBounds, lightTransform, cascades[k]);
        outMatrices[k] = cascades[k].shadowMatrix;
        const Vector3f& c = cascades[k].outerSphereCenter;
        const float r = cascades[k].outerSphereRadius;
        data.splitSpheres[k][0] = c.x;
        data.splitSpheres[k][1] = c.y;
        data.splitSpheres[k][2] = c.z;
        data.splitSpheres[k][3] = r * r;
    }

    // Which cascades each caster can touch.
    if (!(mode == 0 && count == 1))
    {
        const Vector3f axisX = lightTransform.TransformDirection(Vector3f(1, 0, 0));
        const Vector3f axisY = lightTransform.TransformDirection(Vector3f(0, 1, 0));
        const Vector3f lightForward = lightTransform.TransformDirection(Vector3f(0, 0, 1));
        float circles[4][3] = {};
        ShadowCasterCull volumes[4];
        for (int k = 0; k < count; ++k)
        {
            const ShadowCascadeInfo& cascade = cascades[k];
            if (!cascade.enabled)
                continue;
            if (mode == 1)
            {
                circles[k][0] = Dot(axisX, cascade.outerSphereCenter);
                circles[k][1] = Dot(axisY, cascade.outerSphereCenter);
                circles[k][2] = cascade.outerSphereRadius;
            }
            if (count > 1)
            {
                Plane planes[6];
                for (int i = 0; i < 6; ++i)
                    planes[i] = cull.shadowCullPlanes[i];
                planes[5].distance += cascade.maxViewDistance - cull.shadowDistance;
                planes[4].distance -= cascade.minViewDistance - cull.camera->GetNear();
                const bool skip[6] = {true, true, true, true, k == 0, k == count - 1};
                CalculateShadowCasterCull(planes, cull.cameraClipToWorld, cull.eyePosition, cascade.minViewDistance / cull.projectionNear,
                                          cascade.maxViewDistance / cull.projectionFar, kLightDirectional, lightForward, volumes[k], skip);
            }
        }
        for (ShadowCasterData& caster : casters)
        {
            caster.visibleCascades = (1u << unsigned(count)) - 1u;
            const AABB& bounds = *caster.worldAABB;
            if (mode == 1)
            {
                const float x = Dot(axisX, bounds.GetCenter()), y = Dot(axisY, bounds.GetCenter());
                const float e = Magnitude(bounds.GetExtent());
                for (int k = 0; k < count; ++k)
                {
                    if (!cascades[k].enabled)
                        continue;
                    const float dx = x - circles[k][0], dy = y - circles[k][1], reach = circles[k][2] + e;
                    if (dx * dx + dy * dy > reach * reach)
                        caster.visibleCascades &= ~(1u << unsigned(k));
                }
            }
            if (count >= 2)
                for (int k = 0; k < count; ++k)
                    if (cascades[k].enabled && (caster.visibleCascades & (1u << unsigned(k))) != 0 &&
                        !IntersectAABBPlaneBounds(bounds, volumes[k].planes, volumes[k].planeCount))
                        caster.visibleCascades &= ~(1u << unsigned(k));
        }
    }

    GfxDevice& device = GetGfxDevice();
    static const Tintcraft::FastPropertyName s_ShadowProjectionParams("_ShadowProjectionParams");
    for (int k = 0; k < count; ++k)
    {
        const ShadowCascadeInfo& cascade = cascades[k];
        if (!cascade.enabled)
        {
            outMatrices[k].SetIdentity();
            continue;
        }
        const int row = k / columns, column = k % columns;
        device.SetProjectionMatrix(cascade.projectionMatrix);
        device.SetViewMatrix(cascade.viewMatrix.GetPtr());
        SetClippingPlaneShaderProps();
        const float* deviceProjection = device.GetDeviceProjectionMatrix();
        ShadowCascadesSetBuiltinVector("nerin_LightShadowBias",
                                       Vector4f(-deviceProjection[10] * light.GetShadowSettings().m_Bias, 1.0F, 0.0F, 0.0F));
        if (Tintcraft::g_GlobalProperties != nullptr)
            Tintcraft::g_GlobalProperties->SetVector(s_ShadowProjectionParams, 0.0F, cascade.nearPlane,
                                                     cascade.farPlane, 0.0F);
        Matrix4x4f tile;
        tile.SetScale(Vector3f(1.0F / float(columns), 1.0F / float(rows), 1.0F));
        tile.SetPosition(Vector3f(float(column) / float(columns), float(row) / float(rows), 0.0F));
        outMatrices[k] = tile * cascade.shadowMatrix;
        const int x = column * tileWidth, y = row * tileHeight;
        if (count == 1)
            device.SetViewport(x + 1, y + 1, tileWidth - 2, tileHeight - 2);
        else
            device.SetViewport(x, y, tileWidth, tileHeight);
        RenderCasters(k, casters, parts, data);
    }
}

void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float splitDistances[5], const float splitSpheres[4][4])
{
    ShadowCascadesSetBuiltinMatrix("_World2Shadow1", matrices[1]);
    ShadowCascadesSetBuiltinMatrix("_World2Shadow2", matrices[2]);
    ShadowCascadesSetBuiltinMatrix("_World2Shadow3", matrices[3]);
    ShadowCascadesSetBuiltinVector("_LightSplitsNear", Vector4f(splitDistances[0], splitDistances[1], splitDistances[2], splitDistances[3]));
    ShadowCascadesSetBuiltinVector("_LightSplitsFar", Vector4f(splitDistances[1], splitDistances[2], splitDistances[3], splitDistances[4]));
    const char* const sphereNames[4] = {"nerin_ShadowSplitSpheres0", "nerin_ShadowSplitSpheres1", "nerin_ShadowSplitSpheres2",
                                        "nerin_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        ShadowCascadesSetBuiltinVector(sphereNames[i], Vector4f(splitSpheres[i][0], splitSpheres[i][1], splitSpheres[i][2], splitSpheres[i][3]));
    ShadowCascadesSetBuiltinVector("nerin_ShadowSplitSqRadii",
                                   Vector4f(splitSpheres[0][3], splitSpheres[1][3], splitSpheres[2][3], splitSpheres[3][3]));
}
