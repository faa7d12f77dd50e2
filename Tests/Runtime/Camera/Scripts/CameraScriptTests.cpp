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
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/TestGameObject.h"
#include "Tests/Support/Scripts/ScriptTestEnvironment.h"

namespace
{
using testscript::AddScript;
using testscript::Take;

Behaviour* s_Chosen = nullptr;

void DisableChosen()
{
    if (s_Chosen != nullptr)
        s_Chosen->SetEnabled(false);
}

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

// Renderers are the test's own.
void UseTestRenderer()
{
    Object::ClassIDToRTTI(ClassID(Renderer))->factory = [](MemLabelId label, ObjectCreationMode mode) -> Object* {
        return NERIN_NEW(ScriptTestRenderer, label)(label, mode);
    };
}

class CameraGraphicsEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { InitializeCameraGraphics(); }
};
const ::testing::Environment* const s_Engine = ::testing::AddGlobalTestEnvironment(
    new EngineTestEnvironment({&kScriptingModule, &kCameraModule}, EngineTestEnvironment::kWithMessageHandlers, &UseTestRenderer));
const ::testing::Environment* const s_Graphics = ::testing::AddGlobalTestEnvironment(new CameraGraphicsEnvironment);
const ::testing::Environment* const s_Scripts = ::testing::AddGlobalTestEnvironment(new ScriptTestEnvironment({
    .dataFolder = NERIN_CAMERA_SCRIPT_TEST_DATA,
    .internalCalls = {{"TestEngine::DisableChosen", (const void*)&DisableChosen}},
    .delayedCalls = false,
}));
}

TEST(CameraScripts, OnRenderObjectRunsInRegistrationOrderAndSkipsWhatADisableRemoved)
{
    Take();
    Nerin::GameObject& go = MakeGameObject({.name = "Scripts"});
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
    Nerin::GameObject& eye = MakeGameObject({.name = "Eye"});
    Camera* camera = static_cast<Camera*>(AddComponentUnchecked(eye, ClassID(Camera), nullptr, nullptr));
    AddScript(eye, "CullMessages");

    Nerin::GameObject& seen = MakeGameObject({.name = "Seen", .position = Vector3f(0, 0, 5)});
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
