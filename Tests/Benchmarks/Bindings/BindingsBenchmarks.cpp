#include <benchmark/benchmark.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"
#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Player/SettingsClassRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/ExportGenerated/BindingsModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshModule.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
MonoClass* s_Bench = nullptr;
MonoObject* s_Transform = nullptr;
MonoClass* s_GraphicsBench = nullptr;
MonoObject* s_Camera = nullptr;
MonoObject* s_Mesh = nullptr;

bool StartRuntime()
{
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    BaseObjectManager::StaticInitialize();
    TextAsset::RegisterClass();
    MonoScript::RegisterClass();
    MonoManager::RegisterClass();
    AddSettingsClassesToRegistry();
    static const EngineModule* const kClassModules[] = {&kTexturesModule, &kShadersModule, &kMeshModule, &kCameraModule, &kInputModule};
    SetEngineModules(kClassModules);
    AddAllModuleClasses();
    StartObjectModel(kObjectModelWithMessageHandlers);

    std::string data = NERIN_BENCH_DATA;
    std::string engine;
    if (!ReadStringFromFile(&engine, NERIN_ENGINE_DLL)
        || !WriteBytesToFile(engine.data(), engine.size(), data + "/Managed/NerinEngine.dll"))
        return false;
    File::SetCurrentDirectory(data);
    static const EngineModule* const kModules[] = {&kScriptingModule, &kBindingsModule};
    SetEngineModules(kModules);
    if (!InitializeMonoFromMain({ "/usr/lib", data + "/Managed" }, "/etc", 0, nullptr))
        return false;

    MonoManager* manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(manager);
    manager->GetAssemblyNames() = { "NerinEngine.dll", "", "BindingsBench.dll" };
    if (manager->ReloadAssembly(manager->GetAvailableDllAssemblyMask()) != MonoManager::kEverythingLoaded)
        return false;
    s_Bench = manager->GetMonoClassWithAssemblyName("BindingsBench", "", "BindingsBench.dll");
    s_GraphicsBench = manager->GetMonoClassWithAssemblyName("GraphicsBindingsBench", "", "BindingsBench.dll");
    Nerin::GameObject* cameraObject = CreateGameObject("Camera", "Transform", "Camera", nullptr);
    s_Camera = ObjectToScriptingObjectImpl(&cameraObject->GetComponent<Camera>());
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    static const Vector3f kVertices[3] = {Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F)};
    mesh->SetVertices(kVertices, 3);
    s_Mesh = ObjectToScriptingObjectImpl(mesh);
    Nerin::GameObject* go = CreateGameObject("Bench", "Transform", nullptr);
    s_Transform = ObjectToScriptingObjectImpl(&go->GetComponent<Transform>());
    // An input manager with its default axes, "a" held.
    InputManager* input = static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kObjectCreateDefault));
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    input->SetKeyState('a', true);
    return s_Bench != nullptr && s_Transform != nullptr && s_GraphicsBench != nullptr && s_Camera != nullptr && s_Mesh != nullptr;
}

// Each iteration is one managed loop of 1000 calls; items are the calls, so the time per item is the
// cost of one call from C#.
void BM_TransformPositionGetterFromScript(benchmark::State& state)
{
    MonoMethod* method = mono_class_get_method_from_name(s_Bench, "ReadPosition", 2);
    int times = 1000;
    void* parameters[] = { s_Transform, &times };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, parameters, &exception));
    }
    state.SetItemsProcessed(state.iterations() * times);
}
BENCHMARK(BM_TransformPositionGetterFromScript);

void BM_MathfLeafCallFromScript(benchmark::State& state)
{
    MonoMethod* method = mono_class_get_method_from_name(s_Bench, "NextPowerOfTwo", 1);
    int times = 1000;
    void* parameters[] = { &times };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, parameters, &exception));
    }
    state.SetItemsProcessed(state.iterations() * times);
}
BENCHMARK(BM_MathfLeafCallFromScript);

// A managed loop of 1000 calls of a static method of the bench assembly: (times) or, with an object,
// (object, times). Items are the calls.
void RunManagedLoop(benchmark::State& state, const char* className, const char* name, MonoObject* object = nullptr)
{
    MonoClass* klass = mono_class_from_name(mono_class_get_image(s_Bench), "", className);
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, object != nullptr ? 2 : 1) : nullptr;
    if (method == nullptr)
    {
        state.SkipWithError("the bench method is missing from the bench assembly");
        return;
    }
    int times = 1000;
    void* withObject[] = { object, &times };
    void* withoutObject[] = { &times };
    void** parameters = object != nullptr ? withObject : withoutObject;
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, parameters, &exception));
    }
    state.SetItemsProcessed(state.iterations() * times);
}

// A managed loop over one getter of an engine object; items are the calls.
void RunGraphicsGetterLoop(benchmark::State& state, const char* name, MonoObject* object)
{
    MonoMethod* method = mono_class_get_method_from_name(s_GraphicsBench, name, 2);
    int times = 1000;
    void* parameters[] = { object, &times };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, parameters, &exception));
    }
    state.SetItemsProcessed(state.iterations() * times);
}

// The leaf getters against the raw math call above and an ordinary call of the same shape.
void BM_CameraFieldOfViewFromScript(benchmark::State& state) { RunGraphicsGetterLoop(state, "ReadFieldOfView", s_Camera); }
BENCHMARK(BM_CameraFieldOfViewFromScript);
void BM_MeshVertexCountFromScript(benchmark::State& state) { RunGraphicsGetterLoop(state, "ReadVertexCount", s_Mesh); }
BENCHMARK(BM_MeshVertexCountFromScript);
void BM_CameraPixelWidthOrdinaryCallFromScript(benchmark::State& state) { RunGraphicsGetterLoop(state, "ReadPixelWidth", s_Camera); }
BENCHMARK(BM_CameraPixelWidthOrdinaryCallFromScript);

// The input polls of a frame: a key by code (an ordinary call: a bad code raises), an axis by name and the
// mouse position (leaf calls).
void RunInputLoop(benchmark::State& state, const char* name)
{
    MonoMethod* method = mono_class_get_method_from_name(s_Bench, name, 1);
    int times = 1000;
    void* parameters[] = { &times };
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, parameters, &exception));
    }
    state.SetItemsProcessed(state.iterations() * times);
}

void BM_InputGetKeyFromScript(benchmark::State& state)
{
    RunInputLoop(state, "GetKey");
}
BENCHMARK(BM_InputGetKeyFromScript);

void BM_InputGetAxisFromScript(benchmark::State& state)
{
    RunInputLoop(state, "GetAxis");
}
BENCHMARK(BM_InputGetAxisFromScript);

void BM_InputMousePositionFromScript(benchmark::State& state)
{
    RunInputLoop(state, "MousePosition");
}
BENCHMARK(BM_InputMousePositionFromScript);
}

int main(int argc, char** argv)
{
    // As the player starts: the memory manager first.
    MemoryManager::StaticInitialize();
    if (!StartRuntime())
    {
        fprintf(stderr, "The script runtime could not be started\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

// GL immediate mode from C#: GL.Vertex3 (a leaf call) against the leaf math call above and GL.Begin (an
// ordinary call: an unknown mode raises), on a device whose immediate-mode entries only count, so the
// figures are the calls' own cost.
namespace
{
class CountingImmediateDevice : public RecordingGfxDevice
{
public:
    void ImmediateVertex(float, float, float) override { ++vertices; }
    void ImmediateBegin(GfxPrimitiveType) override { ++begins; }
    void ImmediateEnd() override {}
    long vertices = 0;
    long begins = 0;
};

void RunGLLoop(benchmark::State& state, const char* name)
{
    static CountingImmediateDevice* s_Device = nullptr;
    if (s_Device == nullptr)
    {
        s_Device = new CountingImmediateDevice();
        SetGfxDevice(s_Device);
    }
    RunManagedLoop(state, "GLBindingsBench", name);
}

void BM_GLVertex3FromScript(benchmark::State& state) { RunGLLoop(state, "Vertex3"); }
BENCHMARK(BM_GLVertex3FromScript);
void BM_GLBeginOrdinaryCallFromScript(benchmark::State& state) { RunGLLoop(state, "Begin"); }
BENCHMARK(BM_GLBeginOrdinaryCallFromScript);
}

// GUI.color read and written from C#, outside a GUI pass (the GUI state's own colours), against the raw
// math call of BM_MathfLeafCallFromScript; items are the calls.
namespace
{
void RunGUIColorLoop(benchmark::State& state, const char* name) { RunManagedLoop(state, "GUIColorBench", name); }

void BM_GUIColorGetterFromScript(benchmark::State& state) { RunGUIColorLoop(state, "ReadColor"); }
BENCHMARK(BM_GUIColorGetterFromScript);
void BM_GUIColorSetterFromScript(benchmark::State& state) { RunGUIColorLoop(state, "WriteColor"); }
BENCHMARK(BM_GUIColorSetterFromScript);
}

// Material property calls from C# (leaf calls), against the leaf math call and the ordinary camera getter
// above. The material's shader has a float property and a sub-shader forced to count as supported, so its
// property sheet is built without a graphics device.
namespace
{
MonoObject* BenchMaterial()
{
    static MonoObject* s_Material = nullptr;
    if (s_Material == nullptr)
    {
        Nerin::Material* material = Nerin::Material::CreateMaterial("Shader \"Bench\" { Properties { _Glow (\"G\", Float) = 0.5 } SubShader { Tags { \"ForceSupported\" = \"True\" } Pass { } } }", 0);
        s_Material = ObjectToScriptingObjectImpl(material);
    }
    return s_Material;
}

void RunMaterialLoop(benchmark::State& state, const char* name) { RunManagedLoop(state, "MaterialBindingsBench", name, BenchMaterial()); }

void BM_MaterialSetFloatFromScript(benchmark::State& state) { RunMaterialLoop(state, "SetFloat"); }
BENCHMARK(BM_MaterialSetFloatFromScript);
void BM_MaterialGetFloatFromScript(benchmark::State& state) { RunMaterialLoop(state, "GetFloat"); }
BENCHMARK(BM_MaterialGetFloatFromScript);
void BM_MaterialRenderQueueFromScript(benchmark::State& state) { RunMaterialLoop(state, "ReadRenderQueue"); }
BENCHMARK(BM_MaterialRenderQueueFromScript);
}  // namespace
