#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include <cmath>

#include "External/tintcraft/Library/IntShader.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/ShaderTagIDs.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementRenderLoop.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
    bool s_InsideRenderLoop = false;

    Nerin::Material* ResolveSlotMaterial(BaseRenderer& renderer, int slot)
    {
        const PPtr<Nerin::Material> reference = renderer.GetMaterial(slot);
        Nerin::Material* material = reference.GetInstanceID() != 0 ? static_cast<Nerin::Material*>(reference) : nullptr;
        return material != nullptr ? material : Nerin::Material::GetDefault();
    }
}

RenderLoop::RenderLoop(Camera& camera)
    : m_OpaqueObjects(kMemRenderer)
    , m_TransparentObjects(kMemRenderer)
    , m_PrePassLoop(CreatePrePassRenderLoop())
    , m_ForwardLoop(CreateForwardShaderRenderLoop())
    , m_VertexLoop(CreateForwardVertexRenderLoop())
    , m_TempBuffers()
    , m_TempBufferCount(0)
{
    m_Camera = &camera;
    m_Owner = this;
}

RenderLoop::~RenderLoop()
{
    DeletePrePassRenderLoop(m_PrePassLoop);
    DeleteForwardShaderRenderLoop(m_ForwardLoop);
    DeleteForwardVertexRenderLoop(m_VertexLoop);
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    return NERIN_NEW(RenderLoop, kMemRenderer)(camera);
}

void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop != nullptr)
        NERIN_DELETE(loop, kMemRenderer);
}

void RenderLoop::PrepareFrame(bool skipRenderables, bool shaderReplacement)
{
    Camera& camera = *m_Camera;
    m_WorldToCamera = camera.GetWorldToCameraMatrix();
    m_CameraPosition = camera.GetPosition();
    m_RenderRect = camera.GetRenderRectangle();
    const int sortMode = camera.GetTransparencySortMode();
    m_OrthographicSorting = sortMode == 2 ? true : sortMode == 1 ? false : camera.GetOrthographic();
    m_SkipRenderables = skipRenderables;
    m_ShaderReplacement = shaderReplacement;
    SetupShadowCullData(camera, m_CameraPosition, m_ShadowCullDataStorage);
    m_ShadowCullData = &m_ShadowCullDataStorage;
    m_OpaqueObjects.resize_uninitialized(0);
    m_TransparentObjects.resize_uninitialized(0);
    m_TempBufferCount = 0;
}

void BuildRenderObjectLists(RenderLoop& loop, VisibleNodes& nodes, Shader* replacement, const std::string& tag)
{
    const int tagID = replacement != nullptr && !tag.empty() ? Tintcraft::GetShaderTagID(tag) : -1;
    Tintcraft::IntShader* replacementParsed = replacement != nullptr ? replacement->GetParsedShader() : nullptr;
    const Matrix4x4f& worldToCamera = loop.m_WorldToCamera;
    for (VisibleNode& node : nodes)
    {
        if (!std::isfinite(node.invScale))
            continue;
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        const Vector3f center = node.worldAABB.GetCenter();
        const float z = worldToCamera.Get(2, 0) * center.x + worldToCamera.Get(2, 1) * center.y + worldToCamera.Get(2, 2) * center.z +
                        worldToCamera.Get(2, 3);
        float sortDistance = loop.m_OrthographicSorting ? z : -SqrMagnitude(center - loop.m_CameraPosition);
        sortDistance -= renderer->GetSortingFudge();

        const int materialCount = renderer->GetMaterialCount();
        const int staticBatchIndex = renderer->GetStaticBatchIndex();
        for (int slot = 0; slot < materialCount; ++slot)
        {
            Nerin::Material* material = ResolveSlotMaterial(*renderer, slot);
            Shader* shader = material->GetShader();
            int subShader = -1;
            if (replacement != nullptr)
            {
                subShader = 0;
                if (tagID != -1)
                {
                    Tintcraft::IntShader* parsed = shader != nullptr ? shader->GetParsedShader() : nullptr;
                    const int value = parsed != nullptr ? parsed->GetTag(tagID, true) : -1;
                    if (value == -1)
                        continue;
                    subShader = replacement->GetSubShaderWithTagValue(tagID, value);
                    if (subShader == -1)
                        continue;
                }
            }
            int queue;
            if (replacement != nullptr && (material->GetRawRenderQueue() & Nerin::Material::kCustomRenderQueueBit) == 0 &&
                replacementParsed != nullptr && subShader < replacementParsed->GetSubShaderCount())
                queue = replacementParsed->GetRenderQueue(subShader);
            else
                queue = material->GetRenderQueue();

            RenderObjectData object;
            object.material = material;
            object.renderQueue = int16_t(queue);
            object.subsetIndex = uint16_t(renderer->GetSubsetIndex(slot));
            object.subShaderIndex = int16_t(subShader);
            object.materialSlot = uint16_t(slot);
            object.lightmapIndex = renderer->m_LightmapIndex;
            object.staticBatchIndex = staticBatchIndex;
            object.sortDistance = sortDistance;
            object.viewDepth = -z;
            object.visibleNode = &node;
            object.shader = replacement != nullptr ? replacement : shader;
            (queue > kQueueIndexMinTransparent ? loop.m_TransparentObjects : loop.m_OpaqueObjects).push_back(object);
        }
    }
}

void DoRenderLoop(RenderLoop& loop, int renderingPath, VisibleNodes& nodes, bool skipRenderables, Shader* replacement, const std::string& tag)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool wireframe = device.GetWireframe();
    loop.PrepareFrame(skipRenderables, replacement != nullptr);
    LightManager* lights = GetLightManagerPtr();
    if (lights != nullptr)
        lights->BeginRendering(*loop.m_ShadowCullData, renderingPath == 2);
    loop.m_ShadowCullDataStorage.replacementShader = replacement;
    loop.m_ShadowCullDataStorage.replacementTag = tag;
    BuildRenderObjectLists(loop, nodes, replacement, tag);
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;

    loop.m_QueueRangeStart = 0;
    loop.m_QueueRangeEnd = kQueueIndexMinTransparent + 1;
    RenderTexture* depthTexture = nullptr;
    RenderTexture* depthNormalsTexture = nullptr;
    bool depthWasCopied = false;
    if (renderingPath == 2)
    {
        RenderObjectDataContainer& forwardFallback = loop.m_PrePassLoop->m_ForwardFallback;
        forwardFallback.resize_uninitialized(0);
        RenderTexture* mainShadowTexture = nullptr;
        DoPrePassRenderLoop(loop.m_PrePassLoop, loop, loop.m_OpaqueObjects, forwardFallback, depthTexture, depthNormalsTexture, mainShadowTexture,
                            &depthWasCopied, linear);
        if (!forwardFallback.empty())
        {
            DoForwardShaderRenderLoop(loop.m_ForwardLoop, loop, forwardFallback, true, true, mainShadowTexture, linear, false);
            UpdateCameraDepthTextures(*loop.m_Camera, depthTexture, depthNormalsTexture, forwardFallback, depthWasCopied, true, true);
        }
    }
    else if (renderingPath == 1)
        DoForwardShaderRenderLoop(loop.m_ForwardLoop, loop, loop.m_OpaqueObjects, true, false, nullptr, linear, true);
    else
        DoForwardVertexRenderLoop(loop.m_VertexLoop, loop, loop.m_OpaqueObjects, true, linear, true);

    device.SetSRGBWrite(linear);
    loop.m_Camera->RenderSkybox();
    device.SetSRGBWrite(false);
    RenderImageFilters(loop, loop.m_Camera->GetTargetTexture(), true);

    loop.m_QueueRangeStart = kQueueIndexMinTransparent + 1;
    loop.m_QueueRangeEnd = 5000;
    if (renderingPath != 0)
        DoForwardShaderRenderLoop(loop.m_ForwardLoop, loop, loop.m_TransparentObjects, false, false, nullptr, linear, false);
    else
        DoForwardVertexRenderLoop(loop.m_VertexLoop, loop, loop.m_TransparentObjects, false, linear, false);
    UpdateCameraDepthTextures(*loop.m_Camera, depthTexture, depthNormalsTexture, loop.m_TransparentObjects, depthWasCopied, false, false);

    if (lights != nullptr)
        lights->EndRendering();
    device.SetWireframe(wireframe);
}

ImageFilters& GetRenderLoopImageFilters(RenderLoop& loop)
{
    return loop.m_ImageFilters;
}

void RenderImageFilters(RenderLoop& loop, Texture* targetTexture, bool afterOpaque)
{
    Camera& camera = *loop.m_Camera;
    ImageFilters& filters = loop.m_ImageFilters;
    const bool needsIntoTexture = camera.CalculateNeedsToRenderIntoRT();
    const bool usesScreen = filters.HasImageFilter() && camera.GetUsesScreenForCompositing(needsIntoTexture);
    if (usesScreen && IsGfxDevice())
    {
        RenderTexture* grab = afterOpaque ? filters.GetTargetBeforeOpaque() : filters.GetTargetAfterOpaque(needsIntoTexture, true);
        if (grab != nullptr)
        {
            GetGfxDevice().IgnoreNextUnresolveOnCurrentRenderTarget();
            const Viewport pixels = RectfToViewport(camera.GetCameraRect(false));
            grab->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
            grab->CorrectVerticalTexelSize(false);
        }
    }
    filters.DoRender(dynamic_cast<RenderTexture*>(targetTexture), needsIntoTexture, afterOpaque, usesScreen, camera.IsHDRInUse());
    if (afterOpaque && !usesScreen)
        camera.SetPassTargetTexture(filters.GetTargetAfterOpaque(needsIntoTexture, false));
}

void UpdateCameraDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture, RenderObjectDataContainer& objects,
                               bool depthHasOwnBuffer, bool skipDepthTexture, bool afterOpaque)
{
    // Only the deferred loop hands depth textures here.
    if (depthTexture == nullptr || objects.empty() || !IsGfxDevice())
        return;
    const int flags = afterOpaque ? kCameraRenderBindTarget : (kCameraRenderBindTarget | kCameraRenderFinalTarget);
    RenderTexture* pass = dynamic_cast<RenderTexture*>(camera.GetPassTargetTexture());
    RenderSurfaceHandle passDepth = pass != nullptr ? pass->GetDepthSurfaceHandle() : RenderSurfaceHandle();
    const int passWidth = pass != nullptr ? pass->GetGLWidth() : depthTexture->GetGLWidth();
    const int passHeight = pass != nullptr ? pass->GetGLHeight() : depthTexture->GetGLHeight();
    if (!skipDepthTexture && gGraphicsCaps.hasNativeDepthTexture && (camera.GetDepthTextureMode() & 1u) != 0)
        if (Shader* shader = Camera::GetCameraDepthTextureShader())
        {
            if (depthHasOwnBuffer)
                RenderTexture::SetActive(depthTexture);
            else
            {
                RenderSurfaceHandle color = depthTexture->GetColorSurfaceHandle();
                RenderTexture::SetActive(1, &color, passDepth, depthTexture, passWidth, passHeight, kCubeFaceUnknown, 0);
            }
            RenderSceneShaderReplacement(objects, shader, "RenderType");
            camera.Setup(flags);
        }
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & 2u) != 0)
        if (Shader* shader = Camera::GetCameraDepthNormalsTextureShader())
        {
            RenderSurfaceHandle color = depthNormalsTexture->GetColorSurfaceHandle();
            RenderTexture::SetActive(1, &color, passDepth, depthNormalsTexture, passWidth, passHeight, kCubeFaceUnknown, 0);
            RenderSceneShaderReplacement(objects, shader, "RenderType");
            camera.Setup(flags);
        }
}

void AddRenderLoopTempBuffer(RenderLoop* loop, RenderTexture* texture)
{
    if (loop != nullptr && loop->m_TempBufferCount < RenderLoop::kMaxTempBuffers)
        loop->m_TempBuffers[loop->m_TempBufferCount++] = texture;
}

void CleanupAfterRenderLoop(RenderLoop& loop)
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        for (int i = 0; i < loop.m_TempBufferCount; ++i)
            pool->ReleaseTempBuffer(loop.m_TempBuffers[i]);
    loop.m_TempBufferCount = 0;
    Tintcraft::ClearGrabPassFrameState();
}

void StartRenderLoop()
{
    s_InsideRenderLoop = true;
}

void EndRenderLoop()
{
    s_InsideRenderLoop = false;
}

bool IsInsideRenderLoop()
{
    return s_InsideRenderLoop;
}
