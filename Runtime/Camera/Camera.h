#pragma once
// Camera (class 20): turns its game object's Transform into a view of the scene. It looks down the
// Transform's +z axis (camera space looks down -z). Its world-to-camera, projection and world-to-clip
// matrices are cached and recomputed lazily after a setter, a transform change or a load marks them
// stale; every reader goes through the getters. Custom view and projection matrices replace the derived
// ones until reset. Invalid settings are never rejected when set: they make IsValidToRender false and the
// camera then neither culls nor renders. Enabled cameras register with the render manager, which visits
// them in depth order. Each camera owns its culler (made on first use), the list of its last cull and the
// one-frame renderers queued on it. Main thread only.

#include <memory>
#include <string>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Texture;
class RenderTexture;
class Cubemap;
class ImageFilters;
struct ImageFilter;
class RenderLoop;
class Shader;
class Ray;
namespace Nerin { class Material; }

// The bit set given to Camera::Render and Camera::Setup.
enum CameraRenderFlag
{
    // Asked for explicitly (scripts, cube maps): the final steps run even for a disabled camera.
    kCameraRenderExplicit = 1,
    // Setup makes the camera's target current and sets the viewport.
    kCameraRenderBindTarget = 2,
    // Setup prepares the image-filter targets (Render always adds it).
    kCameraRenderPrepareFilters = 4,
    // A stand-alone render neither saves nor restores the render state.
    kCameraRenderNoRestore = 8,
    // Setup takes the image filters' final target instead of their before-opaque target.
    kCameraRenderFinalTarget = 16
};

// Clear flags of the device's Clear.
enum CameraClearBits
{
    kCameraClearColor = 1,
    kCameraClearDepth = 2,
    kCameraClearStencil = 4,
    kCameraClearAll = 7
};

enum class RenderingPath : int32_t
{
    UsePlayerSettings = -1,
    VertexLit = 0,
    Forward = 1,
    DeferredLighting = 2
};

// The culling mask as it is stored: a "BitField" of version 2. Data of version 1 with bit 5 set also gets
// bits 16 to 31.
struct CameraCullingMask
{
    uint32_t m_Bits = 0xFFFFFFFFu;
    static const char* GetTypeString() { return "BitField"; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", TransferMetaFlags(0x400001));
        if (transfer.IsVersionSmallerOrEqual(1) && (m_Bits & (1u << 5)) != 0)
            m_Bits |= 0xFFFF0000u;
    }
};

class Camera : public Behaviour
{
    NERIN_DECLARE_OBJECT(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE(Camera)
public:
    enum ClearMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };
    // The values an explicit render puts back afterwards.
    struct CameraTemporarySettings
    {
        int renderingPath;
        float fieldOfView;
        float aspect;
        bool implicitAspect;
    };

    Camera(MemLabelId label, ObjectCreationMode mode);
    ~Camera() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Setters.
    void SetFov(float degrees);
    float GetFov() const { return m_FieldOfView; }
    void SetNear(float distance);
    float GetNear() const { return m_NearClip; }
    void SetFar(float distance);
    float GetFar() const { return m_FarClip; }
    void SetOrthographicSize(float size);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographic(bool orthographic);
    bool GetOrthographic() const { return m_Orthographic; }
    // Stops the aspect from following the pixel rectangle.
    void SetAspect(float aspect);
    float GetAspect() const { return m_Aspect; }
    // Aspect from the pixel rectangle (1 when its height is 0), following it from now on.
    void ResetAspect();
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    bool IsViewFromTransform() const { return m_ViewFromTransform; }
    bool IsProjectionFromSettings() const { return m_ProjectionFromSettings; }
    bool IsAspectFromViewport() const { return m_AspectFromViewport; }

    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetClearFlags(int flags) { m_ClearFlags = uint32_t(flags); }
    int GetClearFlags() const { return int(m_ClearFlags); }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetReplacementShader(Shader* shader, const std::string& tag);
    int GetReplacementShaderInstanceID() const { return m_ReplacementShader.GetInstanceID(); }
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    // Re-sorts an enabled camera among the others.
    void SetDepth(float depth);
    float GetDepth() const { return m_Depth; }
    void SetNormalizedViewportRect(const Rectf& rect);
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    // Pixels of the target rectangle with zero origin.
    void SetScreenViewportRect(const Rectf& pixels);
    // A render texture (class 84), or null for the window.
    void SetTargetTexture(Texture* texture);
    void SetTargetBuffers(RenderSurfaceHandle color, RenderSurfaceHandle depth, Texture* buffersTexture);
    // The target render texture when it exists, else null.
    Texture* GetTargetTexture() const;
    RenderSurfaceHandle GetTargetColorSurface() const { return m_TargetColorSurface; }
    RenderSurfaceHandle GetTargetDepthSurface() const { return m_TargetDepthSurface; }

    int GetRenderingPath() const { return m_RenderingPath; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }
    uint32_t GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(uint32_t mode) { m_DepthTextureMode = mode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    bool GetUseOcclusionCulling() const { return m_OcclusionCulling; }
    void SetUseOcclusionCulling(bool use) { m_OcclusionCulling = use; }
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float distances[32]);
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    void SetLayerCullSpherical(bool spherical) { m_LayerCullSpherical = spherical; }
    bool GetClearStencilAfterLightingPass() const { return m_ClearStencilAfterLightingPass; }
    void SetClearStencilAfterLightingPass(bool clear) { m_ClearStencilAfterLightingPass = clear; }
    const Vector3f& GetVelocity() const { return m_Velocity; }
    int GetTargetCubeFace() const { return m_TargetCubeFace; }
    void GetTemporarySettings(CameraTemporarySettings& out) const;
    void SetTemporarySettings(const CameraTemporarySettings& settings);

    // Matrices, recomputed when stale.
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;
    Matrix4x4f GetCameraToWorldMatrix() const;
    void GetClipToWorldMatrix(Matrix4x4f& out) const;
    // The projection the settings give with other near and far planes; never cached.
    void GetImplicitProjectionMatrix(float nearPlane, float farPlane, Matrix4x4f& out) const;
    void GetImplicitProjectionMatrix(float nearPlane, Matrix4x4f& out) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    bool IsValidToRender() const;
    Vector3f GetPosition() const;

    // Entry i: the far distance of layer i (the far plane where it is 0) plus `offset`.
    void CalculateFarCullDistances(float out[32], float offset) const;

    // Rectangles in pixels.
    Rectf GetCameraTargetRect(bool zeroOrigin) const;
    Rectf GetCameraRect(bool zeroOrigin) const;
    // (0, 0, window width, window height) for null.
    static Rectf GetCameraOrWindowRect(const Camera* camera);
    Rectf GetRenderRectangle() const;
    // The render manager's window rectangle changed.
    void WindowSizeHasChanged();

    // Conversions between world, screen (pixels with view depth) and viewport (0..1) space.
    Vector3f WorldToScreenPoint(const Vector3f& point, bool* outOk = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& point) const;
    Vector3f ScreenToWorldPoint(const Vector3f& screen) const;
    Vector3f ViewportToWorldPoint(const Vector3f& viewport) const;
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    Vector3f ViewportToScreenPoint(const Vector3f& viewport) const;
    Ray ScreenPointToRay(const Vector2f& screen) const;
    Ray ViewportPointToRay(const Vector2f& viewport) const;
    Vector3f ViewportToCameraPoint(const Vector3f& viewport) const;
    float CalculateNearPlaneWorldSpaceLength() const;
    float CalculateFarPlaneWorldSpaceLength() const;

    void CopyFrom(const Camera& other);

    // Culling.
    void Cull();
    void StandaloneCull();
    void Cull(Camera& cullingCamera, bool explicitCull, bool useOcclusion);
    void CalculateCullingParameters(CullingParameters& out, bool useOcclusion) const;
    void CalculateCustomCullingParameters(CullingParameters& out, bool useOcclusion, const Plane* planes, int planeCount) const;
    // The six planes of `worldToClip` with the far plane at `farDistance`; also gives the distance term of
    // the plane through the camera with the far plane's normal.
    void CalculateFrustumPlanes(Plane outPlanes[6], const Matrix4x4f& worldToClip, float farDistance, float& outBaseFarDistance,
                                bool rebuildNearAndFar) const;
    Nerin::Culler& GetCuller();
    const VisibleNodes& GetCulledNodes() const { return m_CulledNodes; }

    // One-frame renderers queued on this camera (the list owns them).
    IntermediateRendererList& GetFrameIntermediateRenderers() { return m_FrameIntermediateRenderers; }
    void ClearIntermediateRenderers(size_t startIndex = 0);
    // Keeps the camera among those whose one-frame renderers the frame's end deletes.
    void RememberFrameIntermediateRenderers();
    static void ClearAllFrameIntermediateRenderers();

    // Rendering. Render culls nothing: the render manager (or a stand-alone render) culls first. Render
    // refuses re-entry with a warning; a camera that is not valid to render is skipped silently.
    void Render(int renderFlags, Shader* replacementShader = nullptr, const std::string& replacementTag = std::string());
    void DoRender(bool explicitReplacement, Shader* replacementShader, const std::string& replacementTag);
    void Setup(int renderFlags);
    // The built-in shader values of the camera (matrices, time, screen and projection parameters).
    void SetCameraShaderProps();
    // Clears the render rectangle by the clear mode; colourOnly keeps only the colour bit.
    void ClearNoSkybox(bool colorOnly);
    // The clear that scripts ask for: the stored background colour, the skybox for mode 1.
    void Clear();
    void ClearWithSkybox(bool clearDepth);
    void RenderSkybox();
    Nerin::Material* GetSkyboxMaterial() const;
    // Scissored clear of a rectangle in pixels; the time it takes goes to the device's frame statistics.
    static void ClearFramebuffer(uint32_t clearFlags, const Rectf& rect, const ColorRGBAf& color);
    // The path this camera actually renders with (0 vertex-lit, 1 forward, 2 deferred).
    int CalculateRenderingPath() const;
    bool CalculateUsingHDR() const;
    bool IsHDRInUse() const { return m_HDRInUse; }
    void DisplayHDRWarnings() const;
    int CalculateAntiAliasingForRT() const;
    bool CalculateNeedsToRenderIntoRT() const;
    bool GetUsesScreenForCompositing(bool mustRenderIntoTexture) const;
    void UpdateDepthTextures();
    RenderTexture* GetDepthTexture() const { return m_CameraDepthRT; }
    RenderTexture* GetDepthNormalsTexture() const { return m_CameraDepthNormalsRT; }
    // The render texture the current pass draws into, or null for the screen.
    Texture* GetPassTargetTexture() const { return m_PassTargetTexture; }
    void SetPassTargetTexture(Texture* texture) { m_PassTargetTexture = texture; }
    bool IsInsideRender() const { return m_InsideRender; }
    // The camera's render state, made on first use; null while no render loops are installed.
    RenderLoop* GetRenderLoop();
    // The image filters of the render loop; null while no render loops are installed.
    ImageFilters* GetImageFilters();
    void AddImageFilter(const ImageFilter& filter);
    void RemoveImageFilter(const ImageFilter& filter);

    // Renders on request: the camera becomes the render manager's current camera and is set up.
    void StandaloneSetup();
    // Culls and renders the camera once (flag 1 added); unless `renderFlags` has 8 the device viewport,
    // matrices, active render texture and current camera are put back afterwards.
    void StandaloneRender(int renderFlags, Shader* replacementShader, const std::string& replacementTag);
    // The faces of `faceMask` (bit i: face i) rendered from the camera's position with a 90 degree
    // view, forward even for a deferred camera; false (logged for bad arguments) when nothing could
    // be rendered.
    bool StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask);
    bool StandaloneRenderToCubemap(RenderTexture* texture, int faceMask);

    // The camera's depth-texture shaders, found by name; null when missing or unsupported.
    static Shader* GetCameraDepthTextureShader();
    static Shader* GetCameraDepthNormalsTextureShader();

    static void OnTransformChanged(void* receiver, int messageID, MessageData& data);
    static void InitializeClass();
    static void CleanupClass();

private:
    void MarkAllStale() { m_ViewStale = m_ProjectionStale = m_ClipStale = true; }
    void RenderDepthTexture(RenderTexture*& slot, int colorFormat, Shader* shader, const ColorRGBAf& clearColor, const char* propertyName);
    void ReleaseDepthTextures();
    void SetTargetTextureBuffers(Texture* texture, RenderSurfaceHandle color, RenderSurfaceHandle depth, Texture* buffersTexture);
    Transform* GetTransformPtr() const { return QueryTransform(); }

    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    std::unique_ptr<Nerin::Culler> m_Culler;
    RenderLoop* m_RenderLoop;
    RenderTexture* m_CameraDepthRT;
    RenderTexture* m_CameraDepthNormalsRT;
    PPtr<Texture> m_TargetTexture;
    RenderSurfaceHandle m_TargetColorSurface;
    RenderSurfaceHandle m_TargetDepthSurface;
    Texture* m_TargetBuffersTexture;
    // The render texture the current pass draws into; null for the screen or the explicit surfaces.
    Texture* m_PassTargetTexture;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
    VisibleNodes m_CulledNodes;
    IntermediateRendererList m_FrameIntermediateRenderers;
    ListNode<Camera> m_FrameIntermediateRenderersNode;

    uint32_t m_ClearFlags;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect;
    CameraCullingMask m_CullingMask;
    uint32_t m_EventMask;
    float m_Depth;
    Vector3f m_Velocity;
    Vector3f m_PreviousPosition;
    float m_OrthographicSize;
    float m_FieldOfView;
    float m_NearClip;
    float m_FarClip;
    int32_t m_RenderingPath;
    float m_LayerCullDistances[32];
    float m_Aspect;
    int32_t m_TransparencySortMode;
    int32_t m_TargetCubeFace;
    uint32_t m_DepthTextureMode;
    mutable bool m_ViewStale;
    mutable bool m_ProjectionStale;
    mutable bool m_ClipStale;
    bool m_ViewFromTransform;
    bool m_ProjectionFromSettings;
    bool m_AspectFromViewport;
    bool m_Orthographic;
    bool m_OcclusionCulling;
    bool m_LayerCullSpherical;
    bool m_HDR;
    bool m_HDRInUse;
    bool m_InsideRender;
    bool m_ClearStencilAfterLightingPass;
};

void RegisterClass_Camera();
