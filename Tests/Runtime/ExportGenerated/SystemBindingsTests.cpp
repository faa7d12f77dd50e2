// Layer names, player preferences, system information, scriptable objects, the resources table and the
// profiler, from C#.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>
#include <sys/utsname.h>

#include "PlatformDependent/Linux/CorePlatform/SystemInfo.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
std::string ReadWholeFile(const char* path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "MemTotal:" line of /proc/meminfo, in megabytes.
int MemTotalMB()
{
    std::istringstream lines(ReadWholeFile("/proc/meminfo"));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("MemTotal:", 0) == 0)
            return int(std::stoll(line.substr(9)) / 1024);
    return -1;
}

std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}
}

TEST(LayerMaskBindings, NamesAndNumbers)
{
    RegisterLayer(9, "Bindings Layer");
    LogCapture log;
    ExpectChecks(CallScriptString("SystemScripts", "Layers"), {
                                                                  { "LayerToName 0", LayerToString(0) },
                                                                  { "LayerToName 32", "" },
                                                                  { "LayerToName -1", "" },
                                                                  { "LayerToName 9", "Bindings Layer" },
                                                                  { "NameToLayer Bindings Layer", "9" },
                                                                  { "NameToLayer Default", std::to_string(int(StringToLayer("Default"))) },
                                                                  { "NameToLayer unknown", "-1" },
                                                                  { "NameToLayer null", "-1" },
                                                              });
    EXPECT_EQ(2, log.Count("Layer index out of bounds"));
}

TEST(PlayerPrefsBindings, StoreReadAndDelete)
{
    ExpectChecks(CallScriptString("SystemScripts", "Preferences"), {
                                                                       { "HasKey before", "False" },
                                                                       { "GetInt default", "5" },
                                                                       { "GetString default", "nobody" },
                                                                       { "GetInt", "42" },
                                                                       { "GetFloat", "0.75" },
                                                                       { "GetString", "Zo\xC3\xAB" },
                                                                       { "GetInt of a float", "-1" },
                                                                       { "GetInt a_b", "3" },
                                                                       { "HasKey after", "True" },
                                                                       { "HasKey deleted", "False" },
                                                                       { "Save", "done" },
                                                                       { "HasKey after DeleteAll", "False" },
                                                                   });
}

TEST(SystemInfoBindings, MachineFactsAgreeWithTheSystem)
{
    char host[256] = {};
    gethostname(host, sizeof(host) - 1);
    struct utsname name;
    ASSERT_EQ(0, uname(&name));
    const std::string reported = CallScriptString("SystemScripts", "Machine");
    ExpectChecks(reported, {
                               { "operatingSystem", systeminfo::GetOperatingSystem() },
                               { "processorType", systeminfo::ProcessorTypeFromCpuInfo(ReadWholeFile("/proc/cpuinfo")) },
                               { "processorCount", std::to_string(sysconf(_SC_NPROCESSORS_ONLN)) },
                               { "systemMemorySize", std::to_string(MemTotalMB()) },
                               { "deviceUniqueIdentifier", Trimmed(ReadWholeFile("/etc/machine-id")) },
                               { "deviceName", host },
                               { "deviceModel", systeminfo::GetDeviceModel() },
                               { "supportsAccelerometer", "False" },
                               { "supportsGyroscope", "False" },
                               { "supportsLocationService", "False" },
                               { "supportsVibration", "False" },
                               { "deviceType", "Desktop" },
                           });
    EXPECT_EQ(0u, systeminfo::GetOperatingSystem().rfind(std::string(name.sysname) + " ", 0));
}

namespace
{
class SystemInfoGraphics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        m_SavedDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        gGraphicsCaps.SetRendererStringsGL("3.3 (Compatibility Profile) Mesa 22.3.6", "llvmpipe (LLVM 15.0.6, 256 bits)", "Mesa");
        gGraphicsCaps.SetVideoMemoryMB(300.7F);
        gGraphicsCaps.vendorID = 0x10de;
        gGraphicsCaps.rendererID = 0x1c82;
        gGraphicsCaps.shaderLevel = 30;
        gGraphicsCaps.has3DTextures = true;
        gGraphicsCaps.hasComputeShaders = false;
        gGraphicsCaps.hasInstancing = true;
        gGraphicsCaps.hasVertexPrograms = true;
        gGraphicsCaps.hasFragmentPrograms = true;
        gGraphicsCaps.hasRenderTargetStencil = true;
        gGraphicsCaps.npotSupport = kNPOTRestricted;
        gGraphicsCaps.npotRenderTextureSupport = kNPOTRestricted;
        gGraphicsCaps.maxMRTs = 4;
        gGraphicsCaps.maxTextureSize = 8192;
        gGraphicsCaps.hasRenderToTexture = true;
        for (bool& supported : gGraphicsCaps.supportsRenderTextureFormat)
            supported = false;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    }
    void TearDown() override
    {
        RenderTexture::SetEnabled(true);
        SetGfxDevice(m_SavedDevice);
        gGraphicsCaps = m_SavedCaps;
    }

    GraphicsCaps m_SavedCaps;
    GfxDevice* m_SavedDevice = nullptr;
    RecordingGfxDevice m_Device;
};
}

TEST_F(SystemInfoGraphics, DeviceFactsComeFromTheCapabilityRecord)
{
    SetGfxDevice(&m_Device);
    RenderTexture::SetEnabled(true);
    ExpectChecks(CallScriptString("SystemScripts", "Graphics"), {
                                                                    { "graphicsMemorySize", "300" },
                                                                    { "graphicsDeviceName", "llvmpipe (LLVM 15.0.6, 256 bits)" },
                                                                    { "graphicsDeviceVendor", "Mesa" },
                                                                    { "graphicsDeviceID", std::to_string(0x1c82) },
                                                                    { "graphicsDeviceVendorID", std::to_string(0x10de) },
                                                                    { "graphicsDeviceVersion", gGraphicsCaps.versionString.c_str() },
                                                                    { "graphicsShaderLevel", "30" },
                                                                    { "graphicsPixelFillrate", "-1" },
                                                                    // No depth render textures: no shadows.
                                                                    { "supportsShadows", "False" },
                                                                    { "supportsRenderTextures", "True" },
                                                                    { "supportsImageEffects", "True" },
                                                                    { "supports3DTextures", "True" },
                                                                    { "supportsComputeShaders", "False" },
                                                                    { "supportsInstancing", "True" },
                                                                    { "supportedRenderTargetCount", "4" },
                                                                    { "supportsStencil", "1" },
                                                                    { "supportsVertexPrograms", "True" },
                                                                    { "format ARGB32", "True" },
                                                                    { "format Depth", "False" },
                                                                    { "format 20", "False" },
                                                                    { "format -1", "False" },
                                                                    { "npotSupport", "Restricted" },
                                                                    { "maxTextureSize", "8192" },
                                                                });
    EXPECT_NE(std::string::npos, std::string(gGraphicsCaps.versionString.c_str()).find("Mesa 22.3.6"));

    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    EXPECT_NE(std::string::npos, CallScriptString("SystemScripts", "Graphics").find("supportsShadows=True\n"));
}

// The fill rate is the card table's row for the device's vendor and device IDs; a card the table does not
// know (as above) reads -1.
TEST_F(SystemInfoGraphics, PixelFillrateComesFromTheCardTable)
{
    SetGfxDevice(&m_Device);
    const struct
    {
        int vendorID, deviceID;
        const char* expected;
    } cases[] = {
        {0x10de, 0x1188, "graphicsPixelFillrate=45000\n"},
        {0x15ad, 0x0405, "graphicsPixelFillrate=1000\n"},
        {0x8086, 0x1132, "graphicsPixelFillrate=150\n"},
    };
    for (const auto& c : cases)
    {
        gGraphicsCaps.vendorID = c.vendorID;
        gGraphicsCaps.rendererID = c.deviceID;
        const std::string reported = CallScriptString("SystemScripts", "Graphics");
        EXPECT_NE(std::string::npos, reported.find(c.expected)) << c.expected << reported;
    }
}

TEST_F(SystemInfoGraphics, RenderTextureFactsAreOffWhileRenderTexturesAre)
{
    SetGfxDevice(&m_Device);
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    RenderTexture::SetEnabled(false);
    const std::string reported = CallScriptString("SystemScripts", "Graphics");
    for (const char* check : { "supportsShadows=False\n", "supportsRenderTextures=False\n", "supportsImageEffects=False\n",
                               "supportedRenderTargetCount=0\n", "format ARGB32=False\n", "format Depth=False\n" })
        EXPECT_NE(std::string::npos, reported.find(check)) << check << reported;
}

TEST(ScriptableObjectBindings, CreationAndDirtyMarking)
{
    // The runtime script of the test asset class, as the game's scripts would have it.
    static MonoScript* s_Script = nullptr;
    if (s_Script == nullptr)
    {
        s_Script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(s_Script);
        s_Script->Reset();
        s_Script->Init(NerinStr(), "TestAsset", "", "GameScripts.dll", false);
        s_Script->AwakeFromLoad(kDefaultAwakeFromLoad);
        GetScriptingManager().GetMonoScriptManager().RegisterRuntimeScript(s_Script);
    }
    LogCapture log;
    ExpectChecks(CallScriptString("SystemScripts", "ScriptableObjects"),
                 {
                     { "CreateInstance", "7" },
                     { "CreateInstance has an object", "True" },
                     { "CreateInstance of type", "TestAsset" },
                     { "constructed has an object", "True" },
                     { "CreateInstance unknown", "null" },
                     { "CreateInstance of a non-asset type", "null" },
                     { "SetDirty", "done" },
                     { "SetDirty destroyed", "NullReferenceException: " },
                 });
    EXPECT_EQ(1, log.Count("TestAsset must be instantiated using the ScriptableObject.CreateInstance method instead of new TestAsset."));
    EXPECT_EQ(1, log.Count("Instance of NoSuchAsset couldn't be created because there is no script with that name."));
}

namespace
{
class ResourcesBindings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Resources = static_cast<ResourceManager*>(Object::Produce(ClassID(ResourceManager), 0, kMemBaseObject, kObjectCreateDefault));
        ASSERT_NE(nullptr, m_Resources);
        SetManagerPtrInContext(ManagerContext::kResourceManager, m_Resources);
        Add("textures/grass", Text("grass"));
        Add("shared", Text("first"));
        Nerin::GameObject* prefab = CreateGameObject("prefab", "Transform", nullptr);
        m_Objects.push_back(prefab);
        Add("shared", prefab);
        Add("tex", Text("tex"));
        Add("tex/a", Text("tex-a"));
        // An entry whose object cannot be had is skipped.
        m_Resources->AddAsset(NerinStr("tex/dead"), PPtr<Object>(987654321));
        Add("texture/a", Text("texture-a"));
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kResourceManager, nullptr);
        DestroySingleObject(m_Resources);
        for (Object* object : m_Objects)
            DestroyObjectHighLevel(object);
    }
    TextAsset* Text(const char* name)
    {
        TextAsset* text = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset), 0, kMemBaseObject, kObjectCreateDefault));
        text->SetName(name);
        m_Objects.push_back(text);
        return text;
    }
    void Add(const char* path, Object* object) { m_Resources->AddAsset(NerinStr(path), PPtr<Object>(object)); }

    ResourceManager* m_Resources = nullptr;
    std::vector<Object*> m_Objects;
};
}

TEST_F(ResourcesBindings, LoadAndLoadAllByPathAndType)
{
    const std::string nullType = "NullReferenceException: (null)";
    ExpectChecks(CallScriptString("SystemScripts", "ResourcesLoad"),
                 {
                     { "Load Textures/Grass", "grass:TextAsset" },
                     { "Load shared TextAsset", "first:TextAsset" },
                     { "Load shared Transform", "prefab:Transform" },
                     { "Load shared GameObject", "prefab:GameObject" },
                     { "Load shared Camera", "null" },
                     { "Load any", "first:TextAsset" },
                     { "Load missing", "null" },
                     { "Load dead", "null" },
                     { "Load null type", nullType },
                     { "LoadAll tex", "[tex:TextAsset, tex-a:TextAsset]" },
                     { "LoadAll TEX/", "[tex-a:TextAsset]" },
                     { "LoadAll empty", "[first:TextAsset, prefab:GameObject, tex:TextAsset, tex-a:TextAsset, texture-a:TextAsset, grass:TextAsset]" },
                     { "LoadAll Transform", "[prefab:Transform]" },
                     { "LoadAll none", "[]" },
                     { "LoadAll array type", "Object[]" },
                     { "LoadAll null type", nullType },
                     { "LoadAssetAtPath", "null" },
                 });
}

TEST_F(ResourcesBindings, FindBuiltinUnload)
{
    TextAsset* hidden = Text("hidden");
    hidden->SetHideFlags(4);
    MonoObject* wrapper = ObjectToScriptingObjectImpl(hidden);
    ExpectChecks(CallScriptString("SystemScripts", "ResourcesOther", { wrapper }),
                 {
                     { "FindObjectsOfTypeAll has the hidden object", "True" },
                     { "FindObjectsOfTypeIncludingAssets has it", "False" },
                     { "GetBuiltinResource empty", "ArgumentException: Invalid path" },
                     { "GetBuiltinResource null type", "NullReferenceException: (null)" },
                     { "GetBuiltinResource missing", "null" },
                     { "UnloadAsset null", "done" },
                     // An object that lives in no file stays.
                     { "UnloadAsset scene object", "True" },
                     { "UnloadUnusedAssets", "AsyncOperation" },
                 });
}

TEST(ProfilerBindings, NoProfilerButRealMemoryTotals)
{
    LogCapture log;
    ExpectChecks(CallScriptString("SystemScripts", "ProfilerCalls"),
                 {
                     { "supported", "False" },
                     { "logFile", "null" },
                     { "enableBinaryLog", "False" },
                     { "enabled", "False" },
                     { "usedHeapSize", "0" },
                     { "GetRuntimeMemorySize null", "0" },
                     { "GetMonoHeapSize", "0" },
                     { "GetMonoUsedSize", "0" },
                     { "CaptureScreenshot", "NerinException: This method only works with internal development builds." },
                 });
    EXPECT_EQ(3, log.Count("Profiler is not supported in this build"));

    const size_t allocatedBefore = GetMemoryManager().GetTotalAllocatedMemory();
    std::istringstream totals(CallScriptString("SystemScripts", "MemoryTotals"));
    const size_t reservedAfter = GetMemoryManager().GetTotalReservedMemory();
    unsigned long long allocated = 0, unused = 0, reserved = 0;
    totals >> allocated >> unused >> reserved;
    // The memory manager's own counts (allocations between the reads move them a little).
    EXPECT_NEAR(double(allocatedBefore), double(allocated), 4.0 * 1024 * 1024);
    EXPECT_NEAR(double(reservedAfter), double(reserved), 4.0 * 1024 * 1024);
    EXPECT_NEAR(double(reserved - allocated), double(unused), 4.0 * 1024 * 1024);
}
