#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"
#include "Runtime/File/File.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/SettingsClassRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/ExportGenerated/BindingsModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/CameraEffectsModule.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Filters/Deformation/DeformationModule.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Movies/MoviesModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/AssetBundles/AssetBundlesModule.h"

namespace
{
MonoManager* s_Manager = nullptr;

std::vector<const EngineModule*>& ExtraModules()
{
    static std::vector<const EngineModule*> s_Modules;
    return s_Modules;
}

std::vector<const EngineModule*>& LaterModules()
{
    static std::vector<const EngineModule*> s_Later;
    return s_Later;
}

class BindingsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::mainThreadId = Thread::GetCurrentThreadID();
        // The modules whose classes the bindings reach; their classes are registered with the object model.
        static std::vector<const EngineModule*> s_Modules = {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule,
                                                             &kLightsModule, &kRenderLoopsModule, &kCameraEffectsModule, &kRenderersModule,
                                                             &kDeformationModule, &kAnimationModule, &kTextModule, &kRenderLayersModule, &kInputModule,
                                                             &kMoviesModule, &kScriptingModule, &kAssetBundlesModule};
        s_Modules.insert(s_Modules.end(), ExtraModules().begin(), ExtraModules().end());
        s_Modules.push_back(&kBindingsModule);
        s_Modules.insert(s_Modules.end(), LaterModules().begin(), LaterModules().end());
        SetEngineModules(s_Modules);
        AddAllModuleClasses();
        AddSettingsClassesToRegistry();
        AddStartupClassesToRegistry();
        StartObjectModel(kObjectModelWithMessageHandlers);
        File::SetCurrentDirectory(NERIN_BINDINGS_TEST_DATA);
        std::vector<std::string> paths = { "/usr/lib", std::string(NERIN_BINDINGS_TEST_DATA) + "/Managed" };
        ASSERT_TRUE(InitializeMonoFromMain(paths, "/etc", 0, nullptr));

        s_Manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(s_Manager);
        MonoManager::AssemblyNames& names = s_Manager->GetAssemblyNames();
        names.push_back(NerinStr("NerinEngine.dll"));
        names.push_back(NerinStr(""));
        names.push_back(NerinStr("GameScripts.dll"));
        ASSERT_EQ(0, int(s_Manager->ReloadAssembly(s_Manager->GetAvailableDllAssemblyMask())));
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new BindingsEnvironment);

}

bool AddBindingsTestModule(const EngineModule* module)
{
    ExtraModules().push_back(module);
    return true;
}

bool AddBindingsTestModuleAfterBindings(const EngineModule* module)
{
    LaterModules().push_back(module);
    return true;
}

MonoImage* EngineImage()
{
    return s_Manager != nullptr ? s_Manager->GetEngineImage() : nullptr;
}

MonoObject* CallScript(const char* className, const char* methodName, std::vector<void*> arguments,
                       MonoObject** exception)
{
    MonoClass* klass = s_Manager->GetMonoClassWithAssemblyName(className, "", "GameScripts.dll");
    EXPECT_NE(nullptr, klass) << className;
    if (klass == nullptr)
        return nullptr;
    MonoMethod* method = mono_class_get_method_from_name(klass, methodName, int(arguments.size()));
    EXPECT_NE(nullptr, method) << className << "." << methodName;
    if (method == nullptr)
        return nullptr;
    MonoObject* thrown = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments.empty() ? nullptr : arguments.data(), &thrown);
    if (exception != nullptr)
        *exception = thrown;
    else
        EXPECT_EQ(nullptr, thrown) << className << "." << methodName << " threw " << ExceptionClassName(thrown) << ": "
                                   << ExceptionMessage(thrown);
    return thrown != nullptr ? nullptr : result;
}

float CallScriptFloat(const char* className, const char* methodName, std::vector<void*> arguments)
{
    MonoObject* boxed = CallScript(className, methodName, std::move(arguments));
    return boxed != nullptr ? *static_cast<float*>(mono_object_unbox(boxed)) : -12345.0F;
}

int CallScriptInt(const char* className, const char* methodName, std::vector<void*> arguments)
{
    MonoObject* boxed = CallScript(className, methodName, std::move(arguments));
    return boxed != nullptr ? *static_cast<int*>(mono_object_unbox(boxed)) : -12345;
}

bool CallScriptBool(const char* className, const char* methodName, std::vector<void*> arguments)
{
    MonoObject* boxed = CallScript(className, methodName, std::move(arguments));
    return boxed != nullptr && *static_cast<MonoBoolean*>(mono_object_unbox(boxed)) != 0;
}

std::string CallScriptString(const char* className, const char* methodName, std::vector<void*> arguments)
{
    MonoObject* result = CallScript(className, methodName, std::move(arguments));
    return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)) : std::string("<null>");
}

void ExpectChecks(const std::string& reported, const std::vector<std::pair<std::string, std::string>>& expected)
{
    std::vector<std::pair<std::string, std::string>> checks;
    size_t start = 0;
    while (start < reported.size())
    {
        size_t end = reported.find('\n', start);
        if (end == std::string::npos)
            end = reported.size();
        const std::string line = reported.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            ADD_FAILURE() << "not a check: " << line;
        if (equals != std::string::npos)
            checks.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        start = end + 1;
    }
    auto find = [](const std::vector<std::pair<std::string, std::string>>& list, const std::string& label) {
        for (const auto& entry : list)
            if (entry.first == label)
                return &entry;
        return static_cast<const std::pair<std::string, std::string>*>(nullptr);
    };
    for (const auto& check : expected)
    {
        const auto* found = find(checks, check.first);
        EXPECT_NE(nullptr, found) << "check not reported: " << check.first << "\nreported:\n" << reported;
        if (found != nullptr)
        {
            EXPECT_EQ(check.second, found->second) << "check: " << check.first;
        }
    }
    for (const auto& check : checks)
        EXPECT_NE(nullptr, find(expected, check.first)) << "check reported but not expected: " << check.first;
}

std::string ExceptionClassName(MonoObject* exception)
{
    if (exception == nullptr)
        return "";
    MonoClass* klass = mono_object_get_class(exception);
    return std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);
}

// Read through the Message property: formatting the whole exception (ToString) walks its stack trace,
// which the runtime cannot do for every exception an internal call raised.
std::string ExceptionMessage(MonoObject* exception)
{
    if (exception == nullptr)
        return "";
    MonoClass* klass = mono_object_get_class(exception);
    MonoProperty* property = nullptr;
    for (MonoClass* k = klass; k != nullptr && property == nullptr; k = mono_class_get_parent(k))
        property = mono_class_get_property_from_name(k, "Message");
    if (property == nullptr)
        return "";
    MonoObject* inner = nullptr;
    MonoObject* text = mono_property_get_value(property, exception, nullptr, &inner);
    return inner == nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(text)) : std::string();
}
