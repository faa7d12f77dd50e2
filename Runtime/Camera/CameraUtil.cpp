#include "Runtime/Camera/CameraUtil.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IScreenManager.h"

namespace
{
    int RoundCoordinate(float value)
    {
        float v = value + 0.5F;
        if (v < 0.0F)
            v += -0.99999994F;
        return int(v);
    }

    Plane NormalizedPlane(const Vector4f& v)
    {
        const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        const float inverse = length > 0.0F ? 1.0F / length : 0.0F;
        return Plane(v.x * inverse, v.y * inverse, v.z * inverse, v.w * inverse);
    }

    const Matrix4x4f kIdentityView;

    Vector4f Add(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
    Vector4f Sub(const Vector4f& a, const Vector4f& b) { return Vector4f(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w); }

    // Index of "nerin_CameraWorldClipPlanes0" in the built-in vector table.
    int ClipPlaneVectorIndex()
    {
        static int s_Index = [] {
            for (int i = 0; i < kShaderVecBuiltinCount; ++i)
                if (const char* name = GetBuiltinVectorParamName(i))
                    if (std::strcmp(name, "nerin_CameraWorldClipPlanes0") == 0)
                        return i;
            return -1;
        }();
        return s_Index;
    }
}

Viewport RectfToViewport(const Rectf& rect)
{
    Viewport viewport;
    viewport.x = RoundCoordinate(rect.x);
    viewport.y = RoundCoordinate(rect.y);
    viewport.width = int(rect.width + 0.5F);
    viewport.height = int(rect.height + 0.5F);
    return viewport;
}

void FlipScreenRectIfNeeded(const GfxDevice& device, Viewport& viewport)
{
    if ((device.UsesOpenGLTextureCoords() && !device.GetInvertProjectionMatrix()) || device.GetActiveRenderTexture() != nullptr)
        return;
    IScreenManager* screen = GetIScreenManager();
    const int screenHeight = screen != nullptr ? screen->GetHeight() : 0;
    const int a = screenHeight - viewport.y;
    const int b = a - viewport.height;
    viewport.y = std::max(0, std::min(a, b));
    viewport.height = std::max(a, b) - viewport.y;
}

void SetGLViewport(const Rectf& rect)
{
    GfxDevice& device = GetGfxDevice();
    Viewport viewport = RectfToViewport(rect);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
}

void SetupObjectMatrix(const Matrix4x4f& matrix, int transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), TransformType(transformType));
}

bool CameraProject(const Vector3f& point, const Matrix4x4f& cameraToWorld, const Matrix4x4f& worldToClip, const Viewport& viewport,
                   Vector3f& out)
{
    const Vector4f clip = worldToClip.MultiplyVector4(Vector4f(point, 1.0F));
    if (std::fabs(clip.w) <= 1e-7F)
    {
        out = Vector3f(0.0F, 0.0F, 0.0F);
        return false;
    }
    out.x = float(viewport.x) + float(viewport.width) * (clip.x / clip.w + 1.0F) * 0.5F;
    out.y = float(viewport.y) + float(viewport.height) * (clip.y / clip.w + 1.0F) * 0.5F;
    out.z = -Dot(point - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    return true;
}

bool CameraUnProject(const Vector3f& screen, const Matrix4x4f& cameraToWorld, const Matrix4x4f& clipToWorld, const Viewport& viewport,
                     Vector3f& out)
{
    const float nx = (screen.x - float(viewport.x)) * 2.0F / float(viewport.width) - 1.0F;
    const float ny = (screen.y - float(viewport.y)) * 2.0F / float(viewport.height) - 1.0F;
    const Vector4f q4 = clipToWorld.MultiplyVector4(Vector4f(nx, ny, 0.95F, 1.0F));
    out = Vector3f(0.0F, 0.0F, 0.0F);
    if (std::fabs(q4.w) <= 1e-7F)
        return false;
    const Vector3f q(q4.x / q4.w, q4.y / q4.w, q4.z / q4.w);
    const Vector3f t = cameraToWorld.GetPosition();
    const Vector3f z = cameraToWorld.GetAxisZ();
    const float depth = -Dot(q - t, z);
    if (!(std::fabs(depth) >= 1e-6F))
        return false;
    const bool orthographic =
        clipToWorld.Get(3, 0) == 0.0F && clipToWorld.Get(3, 1) == 0.0F && clipToWorld.Get(3, 2) == 0.0F && clipToWorld.Get(3, 3) == 1.0F;
    if (orthographic)
        out = q + z * (depth - screen.z);
    else
        out = t + (q - t) * (screen.z / depth);
    return true;
}

void ExtractProjectionPlanes(const Matrix4x4f& m, Plane outPlanes[6])
{
    const Vector4f r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
    outPlanes[0] = NormalizedPlane(Add(r3, r0));
    outPlanes[1] = NormalizedPlane(Sub(r3, r0));
    outPlanes[2] = NormalizedPlane(Add(r3, r1));
    outPlanes[3] = NormalizedPlane(Sub(r3, r1));
    outPlanes[4] = NormalizedPlane(Add(r3, r2));
    outPlanes[5] = NormalizedPlane(Sub(r3, r2));
}

void ExtractProjectionNearPlane(const Matrix4x4f& m, Plane& outPlane)
{
    outPlane = NormalizedPlane(Add(m.GetRow(3), m.GetRow(2)));
}

void SetClippingPlaneShaderProps()
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f projection(device.GetDeviceProjectionMatrix());
    const Matrix4x4f view(device.GetViewMatrix());
    Plane planes[6];
    ExtractProjectionPlanes(projection * view, planes);
    const int first = ClipPlaneVectorIndex();
    if (first < 0)
        return;
    BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        values.SetVectorParam(first + i, Vector4f(planes[i].normal, planes[i].distance));
}

void GetHalfTexelOffsets(float& outX, float& outY)
{
    outX = outY = 0.0F;
    const GfxDevice& device = GetGfxDevice();
    if (!device.UsesHalfTexelOffset())
        return;
    outX = 0.5F;
    outY = device.GetActiveRenderTexture() != nullptr ? 0.5F : -0.5F;
}

void ApplyTexelOffsetsToPixelMatrix(bool invertY, Matrix4x4f& matrix)
{
    float x, y;
    GetHalfTexelOffsets(x, y);
    if (invertY)
        y = -y;
    matrix[12] -= x * matrix[0];
    matrix[13] -= y * matrix[5];
}

void CalcPixelMatrix(const Rectf& rect, Matrix4x4f& out)
{
    out.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0F, 100.0F);
}

void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityViewMatrix, bool invertY)
{
    Matrix4x4f matrix;
    CalcPixelMatrix(rect, matrix);
    ApplyTexelOffsetsToPixelMatrix(invertY, matrix);
    device.SetProjectionMatrix(matrix);
    if (setIdentityViewMatrix)
        device.SetViewMatrix(kIdentityView.GetPtr());
}

void LoadFullScreenOrthoMatrix(float nearPlane, float farPlane, bool noTexelOffset)
{
    GfxDevice& device = GetGfxDevice();
    float ox = 0.0F, oy = 0.0F;
    if (device.UsesHalfTexelOffset() && !noTexelOffset)
    {
        int viewport[4];
        device.GetViewport(viewport);
        ox = viewport[2] != 0 ? 0.5F / float(viewport[2]) : 0.0F;
        oy = viewport[3] != 0 ? 0.5F / float(viewport[3]) : 0.0F;
        if (device.GetActiveRenderTexture() == nullptr)
            oy = -oy;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(ox, ox + 1.0F, oy, oy + 1.0F, nearPlane, farPlane);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(kIdentityView.GetPtr());
}

void SetupPixelCorrectCoordinates()
{
    GfxDevice& device = GetGfxDevice();
    RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    Viewport viewport = RectfToViewport(window);
    FlipScreenRectIfNeeded(device, viewport);
    device.SetViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    Matrix4x4f matrix;
    CalcPixelMatrix(window, matrix);
    ApplyTexelOffsetsToPixelMatrix(false, matrix);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(kIdentityView.GetPtr());
}

DeviceMVPMatricesState::DeviceMVPMatricesState()
{
    const GfxDevice& device = GetGfxDevice();
    m_World = Matrix4x4f(device.GetWorldMatrix());
    m_View = Matrix4x4f(device.GetViewMatrix());
    m_Projection = Matrix4x4f(device.GetProjectionMatrix());
}

DeviceMVPMatricesState::~DeviceMVPMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View.GetPtr());
    device.SetWorldMatrix(m_World.GetPtr());
    device.SetProjectionMatrix(m_Projection);
    SetClippingPlaneShaderProps();
}

DeviceViewProjMatricesState::DeviceViewProjMatricesState()
{
    const GfxDevice& device = GetGfxDevice();
    m_View = Matrix4x4f(device.GetViewMatrix());
    m_Projection = Matrix4x4f(device.GetProjectionMatrix());
}

DeviceViewProjMatricesState::~DeviceViewProjMatricesState()
{
    GfxDevice& device = GetGfxDevice();
    device.SetViewMatrix(m_View.GetPtr());
    device.SetProjectionMatrix(m_Projection);
    SetClippingPlaneShaderProps();
}
