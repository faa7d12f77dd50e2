// Display binding file. The native display pointer is ignored: every display reports the screen.

#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/NerinEngineDisplay.bindings.h"
#include "Runtime/Graphics/ScreenManager.h"

// The managed render-buffer record: the render texture's instance ID, then the native buffer handle.
struct ScriptingRenderBufferHandle
{
    int renderTextureInstanceID;
    void* renderBuffer;
};
static_assert(sizeof(ScriptingRenderBufferHandle) == 16, "the managed RenderBuffer is 16 bytes");

static void Display_CUSTOM_GetSystemExtImpl(void*, int& width, int& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
    width = screen != nullptr ? screen->GetWidth() : 0;
    height = screen != nullptr ? screen->GetHeight() : 0;
}

static void Display_CUSTOM_GetRenderingExtImpl(void*, int& width, int& height)
{
    ScreenManager* screen = GetScreenManagerPtr();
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
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestResolution(width, height, true, -1);
}

NERIN_BINDING_FILE(NerinEngineDisplay)
