// Display binding file. The native display pointer is ignored: every display reports the screen, which
// the bindings reach through the screen manager's resolution interface (all sizes 0 without one).

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NerinEngineDisplay.bindings.h"
#include "Runtime/Interfaces/IScreenResolutionRequests.h"

// The managed render-buffer record: the render texture's instance ID, then the native buffer handle.
struct ScriptingRenderBufferHandle
{
    int renderTextureInstanceID;
    void* renderBuffer;
};
static_assert(sizeof(ScriptingRenderBufferHandle) == 16, "the managed RenderBuffer is 16 bytes");

static void Display_CUSTOM_GetSystemExtImpl(void*, int& width, int& height)
{
    IScreenResolutionRequests* screen = GetIScreenResolutionRequests();
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

static void Display_CUSTOM_GetRenderingExtImpl(void*, int& width, int& height)
{
    IScreenResolutionRequests* screen = GetIScreenResolutionRequests();
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

static void Display_CUSTOM_GetRenderingBuffersImpl(void*, ScriptingRenderBufferHandle& color, ScriptingRenderBufferHandle& depth)
{
    color.renderBuffer = nullptr;
    depth.renderBuffer = nullptr;
}

static void Display_CUSTOM_SetRenderingResolutionImpl(void*, int width, int height)
{
    if (IScreenResolutionRequests* screen = GetIScreenResolutionRequests())
        screen->RequestResolution(width, height, true, -1);
}

NERIN_BINDING_FILE(NerinEngineDisplay)
