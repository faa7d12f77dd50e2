#include "Runtime/Camera/RenderManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Interfaces/IParticleSystemJobs.h"
#include "Runtime/Mono/RiduRerereviz.h"

namespace
{
    RenderManager* gRenderManager = nullptr;

    void RemoveAll(RenderManager::CameraContainer& cameras, const PPtr<Camera>& camera)
    {
        cameras.remove(camera);
    }
}

RenderManager::RenderManager()
    : m_CurrentCamera(nullptr), m_InsideRenderOrCull(false), m_WindowRect(0.0F, 0.0F, 128.0F, 128.0F)
{
    m_CurrentViewport.width = 128;
    m_CurrentViewport.height = 128;
}

RenderManager::~RenderManager()
{
    // The listed behaviours own their nodes; they are only unlinked.
    m_OnRenderObjectCallbacks.clear();
}

void RenderManager::InitializeClass()
{
    if (gRenderManager == nullptr)
        gRenderManager = NERIN_NEW(RenderManager, kMemRenderer)();
    SetIRenderManager(gRenderManager);
}

void RenderManager::CleanupClass()
{
    if (GetIRenderManager() == gRenderManager)
        SetIRenderManager(nullptr);
    if (gRenderManager != nullptr)
        NERIN_DELETE(gRenderManager, kMemRenderer);
}

RenderManager& GetRenderManager()
{
    return *gRenderManager;
}

RenderManager* GetRenderManagerPtr()
{
    return gRenderManager;
}

void RenderManager::ApplyWindowViewport()
{
    if (IsGfxDevice())
        SetGLViewport(m_WindowRect);
}

bool RenderManager::GetCurrentCameraView(CurrentCameraView& out) const
{
    if (m_CurrentCamera == nullptr)
        return false;
    const Rectf pixelRect = m_CurrentCamera->GetCameraRect(true);
    out.pixelRect[0] = pixelRect.x;
    out.pixelRect[1] = pixelRect.y;
    out.pixelRect[2] = pixelRect.width;
    out.pixelRect[3] = pixelRect.height;
    const Viewport viewport = RectfToViewport(m_CurrentCamera->GetRenderRectangle());
    out.renderViewport[0] = viewport.x;
    out.renderViewport[1] = viewport.y;
    out.renderViewport[2] = viewport.width;
    out.renderViewport[3] = viewport.height;
    std::memcpy(out.projection, m_CurrentCamera->GetProjectionMatrix().GetPtr(), sizeof(out.projection));
    out.hdr = m_CurrentCamera->GetHDR();
    return true;
}

void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const PPtr<Camera> reference(camera);
    if (m_InsideRenderOrCull)
    {
        RemoveAll(m_CamerasToRemove, reference);
        m_CamerasToAdd.push_back(reference);
        return;
    }
    RemoveAll(m_CamerasToAdd, reference);
    RemoveAll(m_CamerasToRemove, reference);
    RemoveAll(m_Cameras, reference);
    RemoveAll(m_OffScreenCameras, reference);

    CameraContainer& cameras = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    const float depth = camera->GetDepth();
    CameraContainer::iterator position = cameras.begin();
    for (; position != cameras.end(); ++position)
    {
        Camera* other = *position;
        if (other != nullptr && other->GetDepth() > depth)
            break;
    }
    cameras.insert(position, reference);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const PPtr<Camera> reference(camera);
    RemoveAll(m_CamerasToAdd, reference);
    RemoveAll(m_CamerasToRemove, reference);
    if (m_InsideRenderOrCull)
        m_CamerasToRemove.push_back(reference);
    else
    {
        RemoveAll(m_Cameras, reference);
        RemoveAll(m_OffScreenCameras, reference);
    }
    if (m_CurrentCamera == camera)
        m_CurrentCamera = m_Cameras.empty() ? nullptr : static_cast<Camera*>(m_Cameras.front());
}

void RenderManager::ForgetCamera(Camera* camera)
{
    if (m_CurrentCamera == camera)
        m_CurrentCamera = nullptr;
}

void RenderManager::AddRemoveCamerasDelayed()
{
    // The two operations edit the queues themselves: take them out first.
    CameraContainer toRemove;
    CameraContainer toAdd;
    toRemove.swap(m_CamerasToRemove);
    toAdd.swap(m_CamerasToAdd);
    toRemove.unique();
    for (const PPtr<Camera>& reference : toRemove)
    {
        if (Camera* camera = reference)
            RemoveCamera(camera);
        else
        {
            // A camera destroyed during the pass leaves no entry behind.
            RemoveAll(m_Cameras, reference);
            RemoveAll(m_OffScreenCameras, reference);
        }
    }
    toAdd.unique();
    for (const PPtr<Camera>& reference : toAdd)
        if (Camera* camera = reference)
            AddCamera(camera);
    m_CamerasToRemove.clear();
    m_CamerasToAdd.clear();
}

void RenderManager::RenderCameraList(CameraContainer& cameras, bool bracketWithScene)
{
    Nerin::Scene* scene = Nerin::GetScenePtr();
    for (const PPtr<Camera>& reference : cameras)
    {
        if (bracketWithScene && scene != nullptr)
            scene->BeginCameraRender();
        Camera* camera = reference;
        m_CurrentCamera = camera;
        if (camera != nullptr && camera->GetEnabled())
        {
            const int instanceID = camera->GetInstanceID();
            camera->Cull();
            // A script of the cull may have destroyed or disabled the camera.
            if (Object::IDToPointerNoThreadCheck(instanceID) == camera && camera->GetEnabled())
                camera->Render(kCameraRenderBindTarget);
        }
        if (bracketWithScene && scene != nullptr)
            scene->EndCameraRender();
    }
}

void RenderManager::RenderCameras()
{
    m_InsideRenderOrCull = true;
    RenderCameraList(m_Cameras, true);
    m_InsideRenderOrCull = false;
    AddRemoveCamerasDelayed();
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRenderOrCull = true;
    const Viewport savedViewport = m_CurrentViewport;
    RenderCameraList(m_OffScreenCameras, false);
    m_CurrentViewport = savedViewport;
    m_InsideRenderOrCull = false;
    // Removals deferred during these culls are applied here too, not only after on-screen cameras.
    if (Nerin::Scene* scene = Nerin::GetScenePtr())
        scene->ApplyPendingRemovals();
    AddRemoveCamerasDelayed();
}

void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (const PPtr<Camera>& reference : m_Cameras)
        if (Camera* camera = reference)
            camera->WindowSizeHasChanged();
}

void RenderManager::SetWindowRect(float x, float y, float width, float height)
{
    const Rectf rect(x, y, width, height);
    if (rect != m_WindowRect)
        SetWindowRect(rect);
}

void RenderManager::AddCameraRenderable(Renderable* renderable, int queue)
{
    // multimap inserts after the entries of an equal key.
    m_Renderables.insert(std::make_pair(queue, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

void RenderManager::AddOnRenderObject(ListNode<Behaviour>& node)
{
    m_OnRenderObjectCallbacks.push_back(node);
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    if (m_OnRenderObjectCallbacks.empty())
        return;
    // Each node goes back to the manager's list just before its call: the list ends in its old order, a
    // behaviour disabled before its turn has left the local list, one enabled meanwhile waits a pass.
    List<Behaviour> pending;
    pending.append(m_OnRenderObjectCallbacks);
    while (!pending.empty())
    {
        ListNode<Behaviour>* node = pending.begin();
        m_OnRenderObjectCallbacks.push_back(*node);
        if (RiduRerereviz* behaviour = static_cast<RiduRerereviz*>(node->GetData()))
            behaviour->InvokeOnRenderObject();
    }
}

void RenderManager::UpdateAllRenderers()
{
    // Particle renderers' bounds come from the particle jobs of the frame: they are finished first.
    if (IParticleSystemJobs* particles = GetIParticleSystemJobs())
        particles->SyncParticleSystemJobs();
    SceneRenderer::UpdateAllRenderersInternal();
}

void RenderManager::GetWindowRect(float& x, float& y, float& width, float& height) const
{
    x = m_WindowRect.x;
    y = m_WindowRect.y;
    width = m_WindowRect.width;
    height = m_WindowRect.height;
}

void RenderManager::BeginShiftedRendering()
{
    m_ShiftedCameras.clear();
    for (const PPtr<Camera>& reference : m_Cameras)
        if (Camera* camera = reference)
            m_ShiftedCameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect()});
}

void RenderManager::RenderShifted(float offsetX, float offsetY)
{
    for (const SavedCameraData& saved : m_ShiftedCameras)
    {
        Camera* camera = dynamic_cast<Camera*>(Object::IDToPointerNoThreadCheck(saved.instanceID));
        if (camera == nullptr)
            continue;
        camera->ResetProjectionMatrix();
        const Rectf rect = camera->GetCameraRect(true);
        Matrix4x4f projection = camera->GetProjectionMatrix();
        const float shiftX = rect.width > 0.0F ? offsetX / (rect.width * 0.5F) : 0.0F;
        const float shiftY = rect.height > 0.0F ? offsetY / (rect.height * 0.5F) : 0.0F;
        if (camera->GetOrthographic())
        {
            projection.m_Data[12] -= shiftX;
            projection.m_Data[13] -= shiftY;
        }
        else
        {
            projection.m_Data[8] += shiftX;
            projection.m_Data[9] += shiftY;
        }
        camera->SetProjectionMatrix(projection);
    }
    RenderCameras();
}

void RenderManager::EndShiftedRendering()
{
    for (const SavedCameraData& saved : m_ShiftedCameras)
        if (Camera* camera = dynamic_cast<Camera*>(Object::IDToPointerNoThreadCheck(saved.instanceID)))
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            camera->ResetProjectionMatrix();
        }
    m_ShiftedCameras.clear();
}
