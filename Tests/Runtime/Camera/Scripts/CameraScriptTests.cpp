// Script behaviours with the cameras, against the real script runtime: the render manager's
// OnRenderObject list and the script messages a camera's cull sends.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/File/File.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptingModule.h"

namespace
{
MonoManager* s_Manager = nullptr;
Behaviour* s_Chosen = nullptr;

void DisableChosen()
{
    if (s_Chosen != nullptr)
        s_Chosen->SetEnabled(false);
}
void NoOpBehaviourConstructor(MonoObject*) {}

// The renderer component as far as a cull reaches it.
class ScriptTestRenderer : public Nerin::Component, public SceneRenderer
{
public:
    ScriptTestRenderer(MemLabelId label, ObjectCreationMode mode) : Nerin::Component(label, mode), SceneRenderer(RendererType::Mesh) {}
    ~ScriptTestRenderer() override
    {
        if (IsInScene() && Nerin::GetScenePtr() != nullptr)
            Nerin::GetScene().RemoveRenderer(m_SceneHandle);
    }
    int GetClassIDVirtualInternal() const override { return ClassID(Renderer); }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override
    {
        const Vector3f position = GetTransform().GetPosition();
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.worldAABB = AABB(position, Vector3f(0.5F, 0.5F, 0.5F));
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
    }
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Nerin::Material> GetMaterial(int) const override { return PPtr<Nerin::Material>(); }
    Nerin::Component* GetRendererComponent() override { return this; }
};

class CameraScriptEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::mainThreadId = Thread::GetCurrentThreadID();
        static const EngineModule* const kModules[] = {&kScriptingModule, &kCameraModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelWithMessageHandlers, [] {
            Object::ClassIDToRTTI(ClassID(Renderer))->factory = [](MemLabelId label, ObjectCreationMode mode) -> Object* {
                return NERIN_NEW(ScriptTestRenderer, label)(label, mode);
            };
        });
        SetIsWorldPlaying(true);
        InitializeCameraGraphics();

        File::SetCurrentDirectory(NERIN_CAMERA_SCRIPT_TEST_DATA);
        std::vector<std::string> paths = {"/usr/lib", std::string(NERIN_CAMERA_SCRIPT_TEST_DATA) + "/Managed"};
        ASSERT_TRUE(InitializeMonoFromMain(paths, "/etc", 0, nullptr));
        mono_add_internal_call("TestEngine::DisableChosen", (const void*)&DisableChosen);
        mono_add_internal_call("NerinEngine.RiduRerereviz::.ctor", (const void*)&NoOpBehaviourConstructor);
        s_Manager = NERIN_NEW(MonoManager, kMemManager)(kMemManager, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(s_Manager);
        for (const char* name : {"NerinEngine.dll", "", "GameScripts.dll"})
            s_Manager->GetAssemblyNames().push_back(NerinStr(name));
        ASSERT_EQ(0, (int)s_Manager->ReloadAssembly(s_Manager->GetAvailableDllAssemblyMask()));
    }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new CameraScriptEnvironment);

std::string Take()
{
    MonoClass* trace = s_Manager->GetMonoClassWithAssemblyName("Trace", "", "GameScripts.dll");
    MonoMethod* take = mono_class_get_method_from_name(trace, "Take", 0);
    return MonoStringToCpp((MonoString*)mono_runtime_invoke(take, nullptr, nullptr, nullptr));
}

MonoScript* Script(const char* className)
{
    static std::map<std::string, MonoScript*> s_Scripts;
    MonoScript*& script = s_Scripts[className];
    if (script == nullptr)
    {
        script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
        Object::AllocateAndAssignInstanceID(script);
        script->Reset();
        script->Init(NerinStr(), className, "", "GameScripts.dll", false);
        script->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    return script;
}

RiduRerereviz* AddScript(Nerin::GameObject& go, const char* className)
{
    RiduRerereviz* behaviour = NERIN_NEW(RiduRerereviz, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->Reset();
    behaviour->SetScript(PPtr<MonoScript>(Script(className)));
    Nerin::GameObject::AddComponentInternal(go, *behaviour);
    behaviour->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return behaviour;
}

Nerin::GameObject& MakeObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
{
    Nerin::GameObject* go = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
    go->QueryTransform()->SetPosition(position);
    return *go;
}
}

TEST(CameraScripts, OnRenderObjectRunsInRegistrationOrderAndSkipsWhatADisableRemoved)
{
    Take();
    Nerin::GameObject& go = MakeObject("Scripts");
    RiduRerereviz* first = AddScript(go, "RenderObjectFirst");
    RiduRerereviz* disabler = AddScript(go, "RenderObjectDisablesChosen");
    RiduRerereviz* second = AddScript(go, "RenderObjectSecond");
    RenderManager& manager = GetRenderManager();
    ASSERT_EQ(3, [&] {
        int n = 0;
        for (const ListNode<Behaviour>* node = manager.GetOnRenderObjectList().begin(); node != manager.GetOnRenderObjectList().end();
             node = node->GetNext())
            ++n;
        return n;
    }());

    // The start sequence runs before the first OnRenderObject.
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ("Start1,R1,D,R2", Take());

    // A behaviour disabled by an earlier callback is not called in that pass; enabled again it joins the end.
    s_Chosen = second;
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ("R1,D", Take());
    s_Chosen = nullptr;
    second->SetEnabled(true);
    first->SetEnabled(false);
    first->SetEnabled(true);
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ("D,R2,R1", Take());
    (void)disabler;

    DestroyObjectHighLevel(&go, true);
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ("", Take());
    EXPECT_TRUE(manager.GetOnRenderObjectList().empty());
}

TEST(CameraScripts, ACullSendsOnPreCullAndOnWillRenderObjectToScripts)
{
    Take();
    Nerin::GameObject& eye = MakeObject("Eye");
    Camera* camera = static_cast<Camera*>(AddComponentUnchecked(eye, ClassID(Camera), nullptr, nullptr));
    AddScript(eye, "CullMessages");

    Nerin::GameObject& seen = MakeObject("Seen", Vector3f(0, 0, 5));
    ScriptTestRenderer* renderer = static_cast<ScriptTestRenderer*>(AddComponentUnchecked(seen, ClassID(Renderer), nullptr, nullptr));
    AddScript(seen, "CullMessages");
    ASSERT_TRUE((seen.GetSupportedMessages() & 16) != 0);  // a script with OnWillRenderObject
    renderer->NotifySceneHandleChange(Nerin::GetScene().AddRenderer(*renderer));
    Nerin::GetScene().GetRendererNode(renderer->GetSceneHandle()).needsWillRenderObject = true;

    GetRenderManager().RenderCameras();
    EXPECT_EQ("PreCull,WillRender", Take());
    EXPECT_EQ(1u, camera->GetCulledNodes().size());

    // Behind the camera: the pre-cull message still comes, OnWillRenderObject does not.
    seen.QueryTransform()->SetPosition(Vector3f(0, 0, -5));
    renderer->m_TransformDirty = true;
    Nerin::GetScene().SetDirtyAABB(renderer->GetSceneHandle());
    GetRenderManager().RenderCameras();
    EXPECT_EQ("PreCull", Take());

    DestroyObjectHighLevel(&seen, true);
    DestroyObjectHighLevel(&eye, true);
}
