#include "Runtime/Camera/Camera.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/CameraRenderLoops.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    // Cameras holding one-frame renderers that the end of the frame deletes.
    List<Camera> s_CamerasWithFrameRenderers;

    const Matrix4x4f kIdentity;

    bool HasShear(const Matrix4x4f& m)
    {
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                if (row != column && !(m.Get(row, column) == 0.0F))
                    return true;
        return false;
    }

    Vector3f XYZ(const Vector4f& v) { return Vector3f(v.x, v.y, v.z); }
}

template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", TransferMetaFlags(0x800));
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", TransferMetaFlags(0x800));
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", TransferMetaFlags(0x800));
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_RenderingPath, "m_RenderingPath");
    transfer.TransferWithTypeString(m_TargetTexture, "m_TargetTexture", "PPtr<RenderTexture>");
    transfer.Transfer(m_HDR, "m_HDR");
}

NERIN_IMPLEMENT_CLASS(Camera, &Camera::InitializeClass, nullptr, &Camera::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Camera)
INSTANTIATE_TEMPLATE_TRANSFER(Camera)

Camera::Camera(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode)
    , m_RenderLoop(nullptr)
    , m_CameraDepthRT(nullptr)
    , m_CameraDepthNormalsRT(nullptr)
    , m_TargetBuffersTexture(nullptr)
    , m_PassTargetTexture(nullptr)
    , m_CulledNodes(kMemDynamicArray)
    , m_FrameIntermediateRenderers(kMemDynamicArray)
    , m_FrameIntermediateRenderersNode(this)
    , m_ClearFlags(kSkybox)
    , m_BackGroundColor(49.0F / 255.0F, 77.0F / 255.0F, 121.0F / 255.0F, 5.0F / 255.0F)
    , m_NormalizedViewPortRect(0.0F, 0.0F, 1.0F, 1.0F)
    , m_EventMask(0xFFFFFFFFu)
    , m_Depth(0.0F)
    , m_OrthographicSize(100.0F)
    , m_FieldOfView(60.0F)
    , m_NearClip(0.3F)
    , m_FarClip(1000.0F)
    , m_RenderingPath(-1)
    , m_Aspect(1.0F)
    , m_TransparencySortMode(0)
    , m_TargetCubeFace(-1)
    , m_DepthTextureMode(0)
    , m_ViewStale(true)
    , m_ProjectionStale(true)
    , m_ClipStale(true)
    , m_ViewFromTransform(true)
    , m_ProjectionFromSettings(true)
    , m_AspectFromViewport(true)
    , m_Orthographic(false)
    , m_OcclusionCulling(true)
    , m_LayerCullSpherical(false)
    , m_HDR(false)
    , m_HDRInUse(false)
    , m_InsideRender(false)
    , m_ClearStencilAfterLightingPass(false)
{
    std::fill(std::begin(m_LayerCullDistances), std::end(m_LayerCullDistances), 0.0F);
    m_CulledNodes.reserve(200);
}

Camera::~Camera()
{
    ClearIntermediateRenderers(0);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->ForgetCamera(this);
    if (m_RenderLoop != nullptr)
        if (ICameraRenderLoops* loops = GetICameraRenderLoops())
            loops->DeleteRenderLoop(m_RenderLoop);
}

void Camera::Reset()
{
    Super::Reset();
    m_ClearFlags = kSkybox;
    m_BackGroundColor = ColorRGBAf(49.0F / 255.0F, 77.0F / 255.0F, 121.0F / 255.0F, 5.0F / 255.0F);
    m_NormalizedViewPortRect = Rectf(0.0F, 0.0F, 1.0F, 1.0F);
    m_Depth = 0.0F;
    m_OrthographicSize = 100.0F;
    m_FieldOfView = 60.0F;
    m_NearClip = 0.3F;
    m_FarClip = 1000.0F;
    m_RenderingPath = -1;
    m_Aspect = 1.0F;
    m_TransparencySortMode = 0;
    m_Orthographic = false;
    m_HDR = false;
    MarkAllStale();
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) == 0 && IsAddedToManager())
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            // Depth or target may have changed.
            manager->RemoveCamera(this);
            manager->AddCamera(this);
        }
    MarkAllStale();
    if (m_AspectFromViewport)
        ResetAspect();
    if (m_HDR)
        DisplayHDRWarnings();
}

void Camera::CheckConsistency()
{
    Super::CheckConsistency();
    m_RenderingPath = std::min(std::max(m_RenderingPath, -1), 2);
    if (!m_Orthographic && m_NearClip < 0.01F)
        m_NearClip = 0.01F;
    if (m_FarClip < m_NearClip + 0.01F)
        m_FarClip = m_NearClip + 0.01F;
}

void Camera::AddToManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    if (m_AspectFromViewport)
        ResetAspect();
    m_PreviousPosition = GetPosition();
    m_Velocity = Vector3f(0.0F, 0.0F, 0.0F);
}

void Camera::RemoveFromManager()
{
    m_CulledNodes.clear();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// ---------------------------------------------------------------------------------------------------------
// Setters

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    m_ProjectionStale = m_ClipStale = true;
}

void Camera::SetNear(float distance)
{
    m_NearClip = distance;
    m_ProjectionStale = m_ClipStale = true;
}

void Camera::SetFar(float distance)
{
    m_FarClip = distance;
    m_ProjectionStale = m_ClipStale = true;
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    m_ProjectionStale = m_ClipStale = true;
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    m_ProjectionStale = m_ClipStale = true;
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_AspectFromViewport = false;
    m_ProjectionStale = m_ClipStale = true;
}

void Camera::ResetAspect()
{
    const Rectf rect = GetCameraRect(true);
    m_Aspect = rect.height != 0.0F ? rect.width / rect.height : 1.0F;
    m_AspectFromViewport = true;
    m_ProjectionStale = m_ClipStale = true;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ViewFromTransform = false;
    m_ClipStale = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ViewFromTransform = true;
    m_ViewStale = m_ClipStale = true;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ProjectionFromSettings = false;
    m_ClipStale = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ProjectionFromSettings = true;
    m_ProjectionStale = m_ClipStale = true;
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = PPtr<Shader>(shader);
    m_ReplacementTag = tag;
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    if (IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    if (m_AspectFromViewport)
        ResetAspect();
}

void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    const Rectf target = GetCameraTargetRect(true);
    if (target.width * target.height == 0.0F)
        m_NormalizedViewPortRect = Rectf();
    else
        m_NormalizedViewPortRect = Rectf(pixels.x / target.width, pixels.y / target.height, pixels.width / target.width,
                                         pixels.height / target.height);
    if (m_AspectFromViewport)
        ResetAspect();
}

void Camera::SetLayerCullDistances(const float distances[32])
{
    std::copy(distances, distances + 32, m_LayerCullDistances);
}

void Camera::SetTargetTexture(Texture* texture)
{
    SetTargetTextureBuffers(texture, RenderSurfaceHandle(), RenderSurfaceHandle(), nullptr);
}

void Camera::SetTargetBuffers(RenderSurfaceHandle color, RenderSurfaceHandle depth, Texture* buffersTexture)
{
    SetTargetTextureBuffers(nullptr, color, depth, buffersTexture);
}

void Camera::SetTargetTextureBuffers(Texture* texture, RenderSurfaceHandle color, RenderSurfaceHandle depth, Texture* buffersTexture)
{
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    if (textureID == m_TargetTexture.GetInstanceID() &&
        (texture != nullptr || (color == m_TargetColorSurface && depth == m_TargetDepthSurface)))
        return;
    RenderManager* manager = GetRenderManagerPtr();
    const bool wasCurrent = manager != nullptr && manager->GetCurrentCameraPtr() == this;
    const bool hadTarget = GetTargetTexture() != nullptr || m_TargetBuffersTexture != nullptr;

    m_TargetTexture = PPtr<Texture>(textureID);
    m_TargetColorSurface = color;
    m_TargetDepthSurface = depth;
    m_TargetBuffersTexture = buffersTexture;

    if (manager != nullptr && IsAddedToManager())
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
        if (wasCurrent && hadTarget && (texture != nullptr || buffersTexture != nullptr))
            manager->SetCurrentCamera(this);
    }
}

Texture* Camera::GetTargetTexture() const
{
    if (m_TargetTexture.IsNull())
        return nullptr;
    Texture* texture = m_TargetTexture;
    return texture != nullptr && texture->IsDerivedFrom(ClassID(RenderTexture)) ? texture : nullptr;
}

void Camera::GetTemporarySettings(CameraTemporarySettings& out) const
{
    out.renderingPath = m_RenderingPath;
    out.fieldOfView = m_FieldOfView;
    out.aspect = m_Aspect;
    out.implicitAspect = m_AspectFromViewport;
}

void Camera::SetTemporarySettings(const CameraTemporarySettings& settings)
{
    m_RenderingPath = settings.renderingPath;
    m_FieldOfView = settings.fieldOfView;
    m_Aspect = settings.aspect;
    m_AspectFromViewport = settings.implicitAspect;
    m_ProjectionStale = m_ClipStale = true;
}

// ---------------------------------------------------------------------------------------------------------
// Matrices

Vector3f Camera::GetPosition() const
{
    Transform* transform = GetTransformPtr();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_ViewStale && m_ViewFromTransform)
    {
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
        Transform* transform = GetTransformPtr();
        m_WorldToCameraMatrix = transform != nullptr ? flip * transform->GetWorldToLocalMatrixNoScale() : flip;
        m_ViewStale = false;
    }
    return m_WorldToCameraMatrix;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ProjectionStale && m_ProjectionFromSettings)
    {
        if (m_Orthographic)
            m_ProjectionMatrix.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize,
                                        m_NearClip, m_FarClip);
        else
            m_ProjectionMatrix.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
        m_ProjectionStale = false;
    }
    return m_ProjectionMatrix;
}

const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_ClipStale)
    {
        const Matrix4x4f& projection = GetProjectionMatrix();
        const Matrix4x4f& view = GetWorldToCameraMatrix();
        MultiplyMatrices4x4(&projection, &view, &m_WorldToClipMatrix);
        m_ClipStale = false;
    }
    return m_WorldToClipMatrix;
}

Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f out;
    InvertMatrix4x4_Full(GetWorldToCameraMatrix().GetPtr(), out.GetPtr());
    return out;
}

void Camera::GetClipToWorldMatrix(Matrix4x4f& out) const
{
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), out.GetPtr());
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const
{
    if (m_Orthographic)
        out.SetOrtho(-m_OrthographicSize * m_Aspect, m_OrthographicSize * m_Aspect, -m_OrthographicSize, m_OrthographicSize, nearPlane,
                     farPlane);
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, nearPlane, farPlane);
}

void Camera::GetImplicitProjectionMatrix(float nearPlane, Matrix4x4f& out) const
{
    GetImplicitProjectionMatrix(nearPlane, m_FarClip, out);
}

float Camera::GetProjectionNear() const
{
    if (m_ProjectionFromSettings || HasShear(m_ProjectionMatrix))
        return m_NearClip;
    const Vector4f r2 = m_ProjectionMatrix.GetRow(2), r3 = m_ProjectionMatrix.GetRow(3);
    return -(r3.w + r2.w) / Magnitude(XYZ(r3) + XYZ(r2));
}

float Camera::GetProjectionFar() const
{
    if (m_ProjectionFromSettings || HasShear(m_ProjectionMatrix))
        return m_FarClip;
    const Vector4f r2 = m_ProjectionMatrix.GetRow(2), r3 = m_ProjectionMatrix.GetRow(3);
    return (r3.w - r2.w) / Magnitude(XYZ(r3) - XYZ(r2));
}

bool Camera::IsValidToRender() const
{
    const Rectf& r = m_NormalizedViewPortRect;
    if (r.width <= 0.00001F || r.height <= 0.00001F)
        return false;
    if (r.x >= 1.0F || r.x + r.width <= 0.0F || r.y >= 1.0F || r.y + r.height <= 0.0F)
        return false;
    if (m_NearClip >= m_FarClip)
        return false;
    if (!m_Orthographic)
    {
        if (m_NearClip <= 0.0F || std::fabs(m_FieldOfView) < 1e-6F)
            return false;
    }
    else if (std::fabs(m_OrthographicSize) < 1e-6F)
        return false;
    return true;
}

void Camera::CalculateFarCullDistances(float out[32], float offset) const
{
    for (int i = 0; i < 32; ++i)
        out[i] = (m_LayerCullDistances[i] != 0.0F ? m_LayerCullDistances[i] : m_FarClip) + offset;
}

// ---------------------------------------------------------------------------------------------------------
// Rectangles

Rectf Camera::GetCameraTargetRect(bool zeroOrigin) const
{
    if (Texture* texture = GetTargetTexture())
        return Rectf(0.0F, 0.0F, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
    if (m_TargetColorSurface.IsValid() && IsGfxDevice())
    {
        int width = 0, height = 0;
        GetGfxDevice().GetRenderSurfaceExt(m_TargetColorSurface, &width, &height);
        return Rectf(0.0F, 0.0F, float(width), float(height));
    }
    RenderManager* manager = GetRenderManagerPtr();
    Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    if (zeroOrigin)
        window.x = window.y = 0.0F;
    return window;
}

Rectf Camera::GetCameraRect(bool zeroOrigin) const
{
    const Rectf target = GetCameraTargetRect(zeroOrigin);
    const Rectf& vp = m_NormalizedViewPortRect;
    Rectf rect(target.x + vp.x * target.width, target.y + vp.y * target.height, vp.width * target.width, vp.height * target.height);
    rect.Clamp(target);
    return rect;
}

Rectf Camera::GetCameraOrWindowRect(const Camera* camera)
{
    if (camera != nullptr)
        return camera->GetCameraRect(true);
    RenderManager* manager = GetRenderManagerPtr();
    const Rectf window = manager != nullptr ? manager->GetWindowRect() : Rectf();
    return Rectf(0.0F, 0.0F, window.width, window.height);
}

Rectf Camera::GetRenderRectangle() const
{
    if (m_PassTargetTexture != nullptr && m_PassTargetTexture != GetTargetTexture())
        return Rectf(0.0F, 0.0F, float(m_PassTargetTexture->GetDataWidth()), float(m_PassTargetTexture->GetDataHeight()));
    return GetCameraRect(false);
}

void Camera::WindowSizeHasChanged()
{
    if (m_AspectFromViewport)
        ResetAspect();
}

// ---------------------------------------------------------------------------------------------------------
// Conversions

Vector3f Camera::ViewportToScreenPoint(const Vector3f& v) const
{
    const Rectf r = GetCameraRect(true);
    return Vector3f(v.x * r.width + r.x, v.y * r.height + r.y, v.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& s) const
{
    const Rectf r = GetCameraRect(true);
    return Vector3f((s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z);
}

Vector3f Camera::WorldToScreenPoint(const Vector3f& point, bool* outOk) const
{
    Vector3f out;
    const bool ok = CameraProject(point, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), RectfToViewport(GetCameraRect(true)), out);
    if (outOk != nullptr)
        *outOk = ok;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(point));
}

Vector3f Camera::ScreenToWorldPoint(const Vector3f& screen) const
{
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    Vector3f out;
    CameraUnProject(screen, GetCameraToWorldMatrix(), clipToWorld, RectfToViewport(GetCameraRect(true)), out);
    return out;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& viewport) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(viewport));
}

Ray Camera::ScreenPointToRay(const Vector2f& screen) const
{
    Matrix4x4f clipToWorld;
    GetClipToWorldMatrix(clipToWorld);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Viewport viewport = RectfToViewport(GetCameraRect(true));
    Vector3f a, b;
    const bool okA = CameraUnProject(Vector3f(screen.x, screen.y, m_NearClip), cameraToWorld, clipToWorld, viewport, a);
    const bool okB = CameraUnProject(Vector3f(screen.x, screen.y, m_NearClip + 1.0F), cameraToWorld, clipToWorld, viewport, b);
    if (okA && okB)
        return Ray(a, Normalize(b - a));
    return Ray(GetPosition(), Vector3f(0.0F, 0.0F, 1.0F));
}

Ray Camera::ViewportPointToRay(const Vector2f& viewport) const
{
    const Vector3f screen = ViewportToScreenPoint(Vector3f(viewport.x, viewport.y, 0.0F));
    return ScreenPointToRay(Vector2f(screen.x, screen.y));
}

Vector3f Camera::ViewportToCameraPoint(const Vector3f& v) const
{
    Matrix4x4f inverse;
    InvertMatrix4x4_Full(GetProjectionMatrix().GetPtr(), inverse.GetPtr());
    const Vector4f p(2.0F * v.x - 1.0F, 2.0F * v.y - 1.0F, 2.0F * ((v.z - m_NearClip) / m_FarClip) - 1.0F, 1.0F);
    const Vector4f r = inverse.MultiplyVector4(p);
    if (std::fabs(r.w) > 1e-7F)
        return Vector3f(r.x / r.w, r.y / r.w, v.z);
    return Vector3f(0.0F, 0.0F, v.z);
}

float Camera::CalculateNearPlaneWorldSpaceLength() const
{
    const Rectf r = GetCameraRect(true);
    return Magnitude(ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_NearClip)) - ScreenToWorldPoint(Vector3f(r.x, r.y, m_NearClip)));
}

float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetCameraRect(true);
    return Magnitude(ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip)) - ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip)));
}

// ---------------------------------------------------------------------------------------------------------
// Copying

void Camera::CopyFrom(const Camera& other)
{
    Transform* transform = GetTransformPtr();
    Transform* otherTransform = other.GetTransformPtr();
    if (transform != nullptr && otherTransform != nullptr)
    {
        transform->SetLocalScale(otherTransform->GetLocalScale());
        transform->SetPosition(otherTransform->GetPosition());
        transform->SetRotation(Normalize(otherTransform->GetRotation()));
    }
    Nerin::GameObject* go = GetGameObjectPtr();
    Nerin::GameObject* otherGO = other.GetGameObjectPtr();
    if (go != nullptr && otherGO != nullptr)
        go->SetLayer(int(otherGO->GetLayer()));

    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_EventMask = other.m_EventMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_PreviousPosition = other.m_PreviousPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_ViewStale = other.m_ViewStale;
    m_ProjectionStale = other.m_ProjectionStale;
    m_ClipStale = other.m_ClipStale;
    m_ViewFromTransform = other.m_ViewFromTransform;
    m_ProjectionFromSettings = other.m_ProjectionFromSettings;
    m_AspectFromViewport = other.m_AspectFromViewport;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_PassTargetTexture = other.m_PassTargetTexture;
    m_TargetColorSurface = other.m_TargetColorSurface;
    m_TargetDepthSurface = other.m_TargetDepthSurface;
    m_TargetBuffersTexture = other.m_TargetBuffersTexture;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    m_DepthTextureMode = other.m_DepthTextureMode;
    m_ClearStencilAfterLightingPass = other.m_ClearStencilAfterLightingPass;
    m_RenderingPath = other.m_RenderingPath;
    std::copy(std::begin(other.m_LayerCullDistances), std::end(other.m_LayerCullDistances), m_LayerCullDistances);
    m_TransparencySortMode = other.m_TransparencySortMode;
    m_LayerCullSpherical = other.m_LayerCullSpherical;
    m_OcclusionCulling = other.m_OcclusionCulling;
}

// ---------------------------------------------------------------------------------------------------------
// Culling

Nerin::Culler& Camera::GetCuller()
{
    if (!m_Culler)
        m_Culler.reset(new Nerin::Culler());
    return *m_Culler;
}

void Camera::Cull()
{
    Cull(*this, false, m_OcclusionCulling);
}

void Camera::StandaloneCull()
{
    Cull(*this, true, m_OcclusionCulling);
}

void Camera::Cull(Camera& cullingCamera, bool explicitCull, bool useOcclusion)
{
    m_CulledNodes.clear();
    if (!IsValidToRender())
        return;
    Nerin::Culler::SetLocked(true);

    const int instanceID = GetInstanceID();
    if (Nerin::GameObject* go = GetGameObjectPtr())
    {
        MessageData data;
        go->SendMessageAny(kPreCull, data);
        // A script may have destroyed the camera.
        if (Object::IDToPointerNoThreadCheck(instanceID) != this)
        {
            Nerin::Culler::SetLocked(false);
            return;
        }
    }

    CullingParameters parameters;
    cullingCamera.CalculateCullingParameters(parameters, useOcclusion);
    // Terrains are culled by the managed terrain component, which queues their one-frame renderers here.
    ScriptingManager* scripting = GetScriptingManagerPtr();
    ScriptingMethodPtr cullTerrains = scripting != nullptr ? scripting->GetCommonClasses().cullAllTerrains : nullptr;
    if (m_CullingMask.m_Bits != 0 && cullTerrains != nullptr)
    {
        ScriptingInvocation invocation(cullTerrains);
        invocation.Arguments().AddInt(int(m_CullingMask.m_Bits));
        invocation.objectInstanceIDContextForException = this;
        invocation.Invoke();
        if (Object::IDToPointerNoThreadCheck(instanceID) != this)
        {
            Nerin::Culler::SetLocked(false);
            return;
        }
    }
    if (explicitCull || (IsActive() && GetEnabled()))
        GetCuller().Cull(parameters, &m_FrameIntermediateRenderers, m_CulledNodes);
    Nerin::Culler::SetLocked(false);
}

void Camera::CalculateFrustumPlanes(Plane outPlanes[6], const Matrix4x4f& worldToClip, float farDistance, float& outBaseFarDistance,
                                    bool rebuildNearAndFar) const
{
    ExtractProjectionPlanes(worldToClip, outPlanes);
    if (!rebuildNearAndFar && !m_ViewFromTransform)
    {
        outBaseFarDistance = outPlanes[5].distance - farDistance;
        return;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Vector3f axis = cameraToWorld.GetAxisZ();
    const float length = Magnitude(axis);
    axis = length > Vector3f::epsilon ? axis / length : Vector3f(0.0F, 0.0F, 0.0F);
    const Vector3f position = cameraToWorld.GetPosition();
    outPlanes[4] = Plane(-axis, Dot(axis, position) - m_NearClip);
    outBaseFarDistance = -Dot(axis, position);
    outPlanes[5] = Plane(axis, outBaseFarDistance + farDistance);
}

void Camera::CalculateCullingParameters(CullingParameters& out, bool useOcclusion) const
{
    out.worldToClipMatrix = GetWorldToClipMatrix();
    out.position = GetPosition();
    Plane planes[6];
    float baseFarDistance = 0.0F;
    CalculateFrustumPlanes(planes, out.worldToClipMatrix, m_FarClip, baseFarDistance, false);
    CalculateCustomCullingParameters(out, useOcclusion, planes, 6);
    if (m_LayerCullSpherical)
    {
        std::copy(std::begin(m_LayerCullDistances), std::end(m_LayerCullDistances), out.layerCullDistances);
        out.layerCull = kLayerCullSpherical;
    }
    else
    {
        CalculateFarCullDistances(out.layerCullDistances, baseFarDistance);
        out.layerCull = kLayerCullPlanar;
    }
}

void Camera::CalculateCustomCullingParameters(CullingParameters& out, bool useOcclusion, const Plane* planes, int planeCount) const
{
    out.lodPosition = GetPosition();
    out.lodFieldOfView = m_FieldOfView;
    out.orthoSize = m_OrthographicSize;
    out.cameraPixelHeight = int32_t(GetCameraRect(false).height);
    planeCount = std::min(std::max(planeCount, 0), int(kMaxCullingPlanes));
    for (int i = 0; i < planeCount; ++i)
        out.cullingPlanes[i] = planes[i];
    out.cullingPlaneCount = planeCount;
    out.layerCull = kLayerCullNone;
    out.isOrthographic = m_Orthographic;
    out.cullingMask = m_CullingMask.m_Bits;
    out.useOcclusionCulling = useOcclusion;
    out.lodMasks = nullptr;
    out.lodMaskCount = 0;
    out.occlusionRegion = nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// One-frame renderers

void Camera::ClearIntermediateRenderers(size_t startIndex)
{
    ClearIntermediateRendererList(m_FrameIntermediateRenderers, startIndex);
    if (m_FrameIntermediateRenderers.empty())
        m_FrameIntermediateRenderersNode.RemoveFromList();
}

void Camera::RememberFrameIntermediateRenderers()
{
    if (!m_FrameIntermediateRenderersNode.IsInList())
        s_CamerasWithFrameRenderers.push_back(m_FrameIntermediateRenderersNode);
}

void Camera::ClearAllFrameIntermediateRenderers()
{
    while (!s_CamerasWithFrameRenderers.empty())
    {
        ListNode<Camera>* node = s_CamerasWithFrameRenderers.begin();
        node->RemoveFromList();
        ClearIntermediateRendererList(node->GetData()->m_FrameIntermediateRenderers, 0);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Class

void Camera::OnTransformChanged(void* receiver, int, MessageData&)
{
    Camera& camera = *static_cast<Camera*>(receiver);
    camera.m_ViewStale = camera.m_ClipStale = true;
}

void Camera::InitializeClass()
{
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
    Nerin::GameObject::RegisterMessageHandler(ClassID(Camera), kTransformChanged, &Camera::OnTransformChanged, kMessageParamInt);
}

void Camera::CleanupClass()
{
    // The render manager and the scene live as long as the camera class: they are made at graphics
    // start-up and go with the class clean-up.
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
}
