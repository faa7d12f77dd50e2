// Native plug-ins against real libraries: the test plug-ins lie in the program's "Contents/Plugins" as
// "<name>.bundle". Each plug-in reports every call of its entry points to the recorder below, which the
// test hands to the library (opened by the test first, so that the load's own first call is seen).
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Plugins/NativePlugins.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Utilities/PlatformFolders.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"

namespace
{
struct PluginCall
{
    int plugin;
    int entry; // 0 device event, 1 render event
    int value;
    int deviceType;
    void* device;
    bool operator==(const PluginCall& o) const
    {
        return plugin == o.plugin && entry == o.entry && value == o.value && deviceType == o.deviceType && device == o.device;
    }
};

void PrintTo(const PluginCall& c, std::ostream* os)
{
    *os << "{plugin " << c.plugin << ", entry " << c.entry << ", value " << c.value << ", type " << c.deviceType
        << ", device " << c.device << "}";
}

std::vector<PluginCall> s_Calls;

void RecordCall(int plugin, int entry, int value, int deviceType, void* device)
{
    s_Calls.push_back({plugin, entry, value, deviceType, device});
}

std::string PluginFile(const char* name)
{
    return GetApplicationPath() + "/Contents/Plugins/" + name + ".bundle";
}

// Opens the plug-in's library as the loader will, and makes it report to RecordCall.
void* WatchPlugin(const char* name)
{
    void* library = dlopen(PluginFile(name).c_str(), RTLD_NOW);
    EXPECT_NE(nullptr, library) << dlerror();
    if (library == nullptr)
        return nullptr;
    typedef void (*SetRecorder)(void (*)(int, int, int, int, void*));
    SetRecorder setRecorder = reinterpret_cast<SetRecorder>(dlsym(library, "TestPluginSetRecorder"));
    EXPECT_NE(nullptr, setRecorder);
    if (setRecorder != nullptr)
        setRecorder(&RecordCall);
    return library;
}

const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment({&kScriptingModule, &kNativePluginsModule}));
}

TEST(NativePlugins, AScriptsNativeCallIsServedByThePluginInsideTheApplication)
{
    void* library = WatchPlugin("NerinTestPluginB");
    ASSERT_NE(nullptr, library);
    std::vector<std::string> paths = {"/usr/lib", "."};
    ASSERT_TRUE(InitializeMonoFromMain(paths, "/etc", 0, nullptr));
    // The manager puts the runtime's lookup of native libraries in place.
    MonoManager* manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(manager);

    MonoAssembly* assembly = mono_domain_assembly_open(mono_domain_get(), NATIVE_PLUGIN_SCRIPTS);
    ASSERT_NE(nullptr, assembly);
    MonoClass* klass = mono_class_from_name(mono_assembly_get_image(assembly), "", "PluginCalls");
    ASSERT_NE(nullptr, klass);
    MonoMethod* method = mono_class_get_method_from_name(klass, "AnswerOfPluginB", 0);
    ASSERT_NE(nullptr, method);
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(42, *static_cast<int*>(mono_object_unbox(result)));

    ASSERT_EQ(1, GetLoadedPluginCount());
    EXPECT_EQ(library, GetLoadedPlugin(0).library);
    EXPECT_NE(nullptr, GetLoadedPlugin(0).setGraphicsDevice);
    EXPECT_NE(nullptr, GetLoadedPlugin(0).renderEvent);
    // No device: nothing to tell it.
    EXPECT_TRUE(s_Calls.empty());

    // A second lookup answers the same file and records nothing new; a name the application does not
    // ship is handed back for the runtime to resolve.
    EXPECT_EQ(PluginFile("NerinTestPluginB"), FindAndLoadNerinPlugin("NerinTestPluginB"));
    EXPECT_EQ(1, GetLoadedPluginCount());
    EXPECT_STREQ("libm.so.6", FindAndLoadNerinPlugin("libm.so.6"));
    EXPECT_EQ(nullptr, FindAndLoadNerinPlugin(nullptr));
    EXPECT_EQ(1, GetLoadedPluginCount());
}

TEST(NativePlugins, PluginsLoadedAfterTheDeviceHearOfItAndOfItsShutdown)
{
    ASSERT_TRUE(gltest::EnsureDevice()) << "no OpenGL context: " << GetPlatformContextError();
    ASSERT_NE(nullptr, WatchPlugin("NerinTestPluginA"));

    // A plug-in without the entry points is kept, and never called.
    FindAndLoadNerinPlugin("NerinTestPluginPlain");
    FindAndLoadNerinPlugin("NerinTestPluginA");
    ASSERT_EQ(2, GetLoadedPluginCount());
    EXPECT_EQ(nullptr, GetLoadedPlugin(0).setGraphicsDevice);
    EXPECT_EQ(nullptr, GetLoadedPlugin(0).renderEvent);
    // The OpenGL device has no native handle; its renderer type is 0.
    EXPECT_EQ((std::vector<PluginCall>{{1, 0, kGfxDeviceEventInitialize, 0, nullptr}}), s_Calls);

    s_Calls.clear();
    DestroyGfxDevice();
    gltest::Device() = nullptr;
    EXPECT_EQ((std::vector<PluginCall>{{1, 0, kGfxDeviceEventShutdown, 0, nullptr}}), s_Calls);

    // Without a device a render event reaches nobody.
    s_Calls.clear();
    PluginsRenderMarker(3);
    EXPECT_TRUE(s_Calls.empty());
    UnloadAllPlugins();
    EXPECT_EQ(0, GetLoadedPluginCount());
}

TEST(NativePlugins, ARenderEventReachesEveryPluginInLoadOrderAndTheirStateDoesNotLeak)
{
    ASSERT_TRUE(gltest::EnsureDevice()) << "no OpenGL context: " << GetPlatformContextError();
    GfxDeviceGL& device = *gltest::Device();
    ASSERT_NE(nullptr, WatchPlugin("NerinTestPluginB"));
    ASSERT_NE(nullptr, WatchPlugin("NerinTestPluginA"));
    FindAndLoadNerinPlugin("NerinTestPluginB");
    FindAndLoadNerinPlugin("NerinTestPluginA");
    ASSERT_EQ(2, GetLoadedPluginCount());

    gltest::ResetScene(device);
    GfxDepthState depth;
    depth.depthFunc = kFuncLEqual;
    depth.depthWrite = true;
    const DeviceDepthState* depthState = device.CreateDepthState(depth);
    device.SetDepthState(depthState);

    // Plug-in A leaves the depth test failing everything behind.
    s_Calls.clear();
    device.InsertCustomMarker(7);
    EXPECT_EQ((std::vector<PluginCall>{{2, 1, 7, 0, nullptr}, {1, 1, 7, 0, nullptr}}), s_Calls);

    // The engine asks for the depth state it had before; the device must send it again.
    device.SetDepthState(depthState);
    const float red[4] = {1, 0, 0, 1};
    gltest::DrawQuad(device, -1, -1, 1, 1, 0, red);
    gltest::ExpectPixel(gltest::kSize / 2, gltest::kSize / 2, {255, 0, 0, 255}, 1);
}
