#pragma once
// RenderManager: the one object that knows every active camera and renders them each frame, off-screen
// cameras (those with a target texture) first, each list in ascending depth, cameras of equal depth in
// the order they were added. Camera-list changes requested while a pass walks a list are queued and
// applied when the pass ends, so the lists never change under iteration. It also keeps the current
// camera and its pixel viewport, the window rectangle, the camera renderables (objects the render loops
// draw when they reach a render queue) and the behaviours whose script has OnRenderObject.
// Cameras are held by reference and resolved at each use: one that no longer exists is skipped.
// Main thread only.

#include <list>
#include <vector>
#include <map>

#include "Runtime/BaseClasses/IntrusiveList.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Math/Rect.h"

class Behaviour;
class Camera;

// An object a camera's render loop draws when it reaches the object's render queue.
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(bool replacementShader) = 0;
};

class RenderManager : public IRenderManager
{
public:
    typedef std::list<PPtr<Camera>> CameraContainer;
    typedef std::multimap<int, Renderable*> Renderables;

    RenderManager();
    ~RenderManager() override;

    // Create and destroy the single manager; it installs itself as IRenderManager.
    static void InitializeClass();
    static void CleanupClass();

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddRemoveCamerasDelayed();
    // Render all on-screen cameras, and all off-screen cameras.
    void RenderCameras();
    void RenderOffscreenCameras();

    // Stores the window rectangle and lets every on-screen camera follow its new size.
    void SetWindowRect(const Rectf& rect);
    // IRenderManager: the same, from the screen manager; nothing when the rectangle is the stored one.
    void SetWindowRect(float x, float y, float width, float height) override;
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // IRenderManager: the window's origin, the device viewport on the window rectangle, and the
    // current camera's view.
    void GetWindowOrigin(float& x, float& y) const override
    {
        x = m_WindowRect.x;
        y = m_WindowRect.y;
    }
    void ApplyWindowViewport() override;
    bool GetCurrentCameraView(CurrentCameraView& out) const override;
    const Viewport& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const Viewport& viewport) { m_CurrentViewport = viewport; }
    Camera* GetCurrentCameraPtr() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }
    // The camera is being destroyed.
    void ForgetCamera(Camera* camera);
    const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
    const CameraContainer& GetOffscreenCameras() const { return m_OffScreenCameras; }
    bool IsInsideRender() const { return m_InsideRenderOrCull; }

    // A second entry with the same key goes after the first.
    void AddCameraRenderable(Renderable* renderable, int queue);
    // Removes every entry of the renderable.
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // IRenderManager: a behaviour joins the end of the OnRenderObject list.
    void AddOnRenderObject(ListNode<Behaviour>& node) override;
    // Calls OnRenderObject of every listed behaviour in list order (after a camera's scene).
    void InvokeOnRenderObjectCallbacks();
    void GetWindowRect(float& x, float& y, float& width, float& height) const override;
    void BeginShiftedRendering() override;
    // Each camera goes back to its implicit projection, then takes it shifted: an orthographic one moves
    // its clip-space translation, a perspective one skews its projection, by the offset over half its
    // pixel size; then all on-screen cameras render.
    void RenderShifted(float offsetX, float offsetY) override;
    void EndShiftedRendering() override;
    const List<Behaviour>& GetOnRenderObjectList() const { return m_OnRenderObjectCallbacks; }

    // Brings renderers and their scene nodes up to date before culling: one UpdateRenderer for every
    // renderer in the update list (SceneRenderer).
    static void UpdateAllRenderers();

private:
    void RenderCameraList(CameraContainer& cameras, bool bracketWithScene);

    Camera* m_CurrentCamera;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    bool m_InsideRenderOrCull;
    Rectf m_WindowRect;
    Viewport m_CurrentViewport;
    Renderables m_Renderables;
    List<Behaviour> m_OnRenderObjectCallbacks;
    struct SavedCameraData
    {
        int instanceID;
        Rectf viewport;
    };
    std::vector<SavedCameraData> m_ShiftedCameras;
};

RenderManager& GetRenderManager();
// Null before InitializeClass and after CleanupClass.
RenderManager* GetRenderManagerPtr();
