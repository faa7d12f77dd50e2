#pragma once
// Native plug-ins: libraries a game ships in "Contents/Plugins" of the application and calls from its
// scripts. The script runtime asks FindAndLoadNerinPlugin where the library of a script's native-call
// declaration is; besides answering, the library is opened here and kept, and when it exports the
// rendering entry points "NerinSetGraphicsDevice" and "NerinRenderEvent" the engine tells it about the
// graphics device and lets it render where scripts ask for a plug-in event.
//
// The loaded plug-ins stay in load order; every call reaches them in that order. Loading runs on the
// thread on which the script runtime resolves native calls (the main thread); render events run where
// device commands execute. Nothing here takes a lock.

struct EngineModule;

// What a plug-in's "NerinSetGraphicsDevice" is told.
enum GfxDeviceEventType
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1
};

// The entry points, as the plug-in exports them.
typedef void (*NerinSetGraphicsDeviceFunc)(void* device, int deviceType, int eventType);
typedef void (*NerinRenderEventFunc)(int eventID);

struct NerinPlugin
{
    void* library = nullptr;
    NerinSetGraphicsDeviceFunc setGraphicsDevice = nullptr;
    NerinRenderEventFunc renderEvent = nullptr;
};

// The path the script runtime should open for the library name: the plug-in's file inside the
// application, or the name itself (null for null) when there is none. A plug-in file is opened and
// recorded once; one loaded while a graphics device exists gets event 0 at once. The result stays valid
// until the next call.
const char* FindAndLoadNerinPlugin(const char* name);
// Tells every plug-in with a device entry, in load order.
void PluginsSetGraphicsDevice(void* device, int deviceType, GfxDeviceEventType eventType);
// Lets every plug-in with a render entry render, in load order, on the device that issues the native
// calls; the device's cached state is invalidated before and after each, since a plug-in may change any
// native state. Nothing without a graphics device.
void PluginsRenderMarker(int eventID);
// Closes every plug-in library, in load order, and forgets them.
void UnloadAllPlugins();
// The loaded plug-ins, in load order.
int GetLoadedPluginCount();
const NerinPlugin& GetLoadedPlugin(int index);

// The script runtime's lookup of scripts' native libraries: a handle of the plug-in file for a name
// that FindAndLoadNerinPlugin resolves inside the application, else null (the runtime looks on).
void* OpenNerinPluginForScripts(const char* name);

// The module record: installs the script runtime's lookup, and answers the render-marker and
// device-shutdown events.
extern const EngineModule kNativePluginsModule;
