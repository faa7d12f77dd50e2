#include "Runtime/Plugins/NativePlugins.h"

#include <dlfcn.h>

#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/MonoManager.h"

namespace
{
    std::vector<NerinPlugin>& LoadedPlugins()
    {
        static std::vector<NerinPlugin> s_Plugins;
        return s_Plugins;
    }

    const EngineEventBinding kNativePluginsEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetScriptPluginFinder(&OpenNerinPluginForScripts); }},
        {EngineEvent::PluginsRenderMarker, [](const EngineEventArgs& args) { PluginsRenderMarker(args.value); }},
        {EngineEvent::GfxDeviceShutdown,
         [](const EngineEventArgs& args) { PluginsSetGraphicsDevice(nullptr, args.value, kGfxDeviceEventShutdown); }},
    };
}

const EngineModule kNativePluginsModule = {
    .name = "NativePlugins",
    .events = kNativePluginsEvents,
};

const char* FindAndLoadNerinPlugin(const char* name)
{
    const char* path = FindPluginExecutable(name);
    if (path == nullptr || std::strcmp(path, name) == 0)
        return path;

    void* library = dlopen(path, RTLD_NOW);
    if (library == nullptr)
        return path;
    std::vector<NerinPlugin>& plugins = LoadedPlugins();
    for (const NerinPlugin& plugin : plugins)
    {
        if (plugin.library == library)
        {
            // The record keeps its own reference.
            dlclose(library);
            return path;
        }
    }

    NerinPlugin plugin;
    plugin.library = library;
    plugin.setGraphicsDevice = reinterpret_cast<NerinSetGraphicsDeviceFunc>(dlsym(library, "NerinSetGraphicsDevice"));
    plugin.renderEvent = reinterpret_cast<NerinRenderEventFunc>(dlsym(library, "NerinRenderEvent"));
    plugins.push_back(plugin);

    if (IsGfxDevice() && plugin.setGraphicsDevice != nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        plugin.setGraphicsDevice(device.GetNativeGfxDevice(), int(device.GetRenderer()), kGfxDeviceEventInitialize);
    }
    return path;
}

void PluginsSetGraphicsDevice(void* device, int deviceType, GfxDeviceEventType eventType)
{
    for (const NerinPlugin& plugin : LoadedPlugins())
        if (plugin.setGraphicsDevice != nullptr)
            plugin.setGraphicsDevice(device, deviceType, int(eventType));
}

void PluginsRenderMarker(int eventID)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    for (const NerinPlugin& plugin : LoadedPlugins())
    {
        if (plugin.renderEvent == nullptr)
            continue;
        device.InvalidateState();
        plugin.renderEvent(eventID);
        device.InvalidateState();
    }
}

void UnloadAllPlugins()
{
    std::vector<NerinPlugin>& plugins = LoadedPlugins();
    for (const NerinPlugin& plugin : plugins)
        dlclose(plugin.library);
    plugins.clear();
}

int GetLoadedPluginCount() { return int(LoadedPlugins().size()); }

const NerinPlugin& GetLoadedPlugin(int index) { return LoadedPlugins()[size_t(index)]; }

void* OpenNerinPluginForScripts(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* path = FindAndLoadNerinPlugin(name);
    if (path == nullptr || std::strcmp(path, name) == 0)
        return nullptr;
    return dlopen(path, RTLD_NOW);
}
