#pragma once
// What a camera asks of the render loops library, which sits above the camera (it needs the lights, the
// renderers and the level's render settings): its render state, the drawing of its visible nodes on a
// rendering path, the image filters, the replacement-shader draws of its depth textures and the skybox.
// The render loops install it with their module's services. While none is installed a camera still
// culls, sets itself up on the device and clears, but draws no objects, no skybox and no depth texture.
// Main thread only, inside a camera's render.

#include <string>

#include "Runtime/Camera/Culler.h"
#include "Runtime/Utilities/ServiceSlot.h"

class Camera;
class ImageFilters;
class RenderLoop;
class Shader;
class Texture;
namespace Nerin { class Material; }

class ICameraRenderLoops
{
public:
    virtual ~ICameraRenderLoops() {}
    // The camera's own render state; the camera owns it and gives it back to DeleteRenderLoop.
    virtual RenderLoop* CreateRenderLoop(Camera& camera) = 0;
    virtual void DeleteRenderLoop(RenderLoop* loop) = 0;
    // Draws the nodes (borrowed for the call) on the path (0 vertex-lit, 1 forward, 2 deferred);
    // replacement null with an empty tag when there is none.
    virtual void DoRenderLoop(RenderLoop& loop, int renderingPath, VisibleNodes& nodes, bool skipRenderables, Shader* replacement,
                              const std::string& tag) = 0;
    // The loop's image-filter chains (owned by the loop).
    virtual ImageFilters& GetImageFilters(RenderLoop& loop) = 0;
    // One of the camera's two image-filter lists.
    virtual void RenderImageFilters(RenderLoop& loop, Texture* targetTexture, bool afterOpaque) = 0;
    // Gives back the temporary textures the render took.
    virtual void CleanupAfterRenderLoop(RenderLoop& loop) = 0;
    // Draws every material slot of the nodes with the replacement shader, matched by the tag.
    virtual void RenderSceneShaderReplacement(const VisibleNodes& nodes, Shader* shader, const std::string& tag) = 0;
    // The material of the camera's enabled Skybox component, else the level's skybox; null for none.
    virtual Nerin::Material* GetSkyboxMaterial(Camera& camera) = 0;
    virtual void RenderSkybox(Nerin::Material* material, Camera& camera) = 0;
};

NERIN_SERVICE_ACCESSORS(ICameraRenderLoops);
