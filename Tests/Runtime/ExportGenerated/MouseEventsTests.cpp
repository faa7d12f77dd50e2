// The mouse messages of scene objects (the engine assembly's SendMouseEvents) against a real physics
// scene: a camera 10 units before a box the script watches, the pointer put on the box or beside it, one
// call a frame as the player loop makes it.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IScriptingRuntime.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/ExportGenerated/BindingsTestEnvironment.h"
#include "Tests/Runtime/ExportGenerated/PhysicsBindingsFixture.h"

namespace
{
const Vector2f kOnTheBox(320.0F, 240.0F);
const int kMouseButton0 = 323;
const Vector2f kBesideIt(20.0F, 20.0F);

class MouseEvents : public PhysicsBindingsFixture
{
protected:
    void SetUp() override
    {
        PhysicsBindingsFixture::SetUp();
        GetRenderManager().SetWindowRect(Rectf(0.0F, 0.0F, 640.0F, 480.0F));
        m_Input = static_cast<InputManager*>(Object::Produce(ClassID(InputManager), 0, kMemBaseObject, kObjectCreateDefault));
        SetManagerPtrInContext(ManagerContext::kInputManager, m_Input);
        std::string error;
        m_Camera = static_cast<Camera*>(AddComponent(Node("Viewer", Vector3f(0.0F, 0.0F, -10.0F)), ClassID(Camera), nullptr, &error));
        ASSERT_NE(m_Camera, nullptr) << error;
        m_Box = &Node("Box", Vector3f(0.0F, 0.0F, 0.0F));
        ASSERT_NE(AddComponent(*m_Box, ClassID(BoxCollider), nullptr, &error), nullptr) << error;
        CallScript("MouseEventScripts", "Watch", {ObjectToScriptingObjectImpl(m_Box)});
        CallScriptString("MouseEventScripts", "Take");
    }
    void TearDown() override
    {
        // The engine assembly remembers the last object under the pointer: a frame beside every box
        // sends its exit before the objects go.
        Frame(kBesideIt);
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        DestroySingleObject(m_Input);
        PhysicsBindingsFixture::TearDown();
    }
    // One frame with the pointer at `position` and the left button as given: what the box got.
    std::string Frame(const Vector2f& position, bool pressed = false)
    {
        m_Input->SetMousePosition(position);
        m_Input->SetKeyState(kMouseButton0, pressed);
        GetIScriptingRuntime()->SendMouseEvents(false);
        m_Input->InputEndFrame();
        return CallScriptString("MouseEventScripts", "Take");
    }

    InputManager* m_Input = nullptr;
    Camera* m_Camera = nullptr;
    Nerin::GameObject* m_Box = nullptr;
};
} // namespace

// The frame the pointer enters the box brings OnMouseEnter and then OnMouseOver, every later frame over
// it OnMouseOver, the frame it leaves OnMouseExit.
TEST_F(MouseEvents, EnteringGivesEnterThenOverAndStayingOverEveryFrame)
{
    ASSERT_NE(GetIScriptingRuntime(), nullptr);
    const struct { Vector2f pointer; const char* seen; } frames[] = {
        {kBesideIt, ""},
        {kOnTheBox, "Box.Enter Box.Over"},
        {kOnTheBox, "Box.Over"},
        {Vector2f(330.0F, 250.0F), "Box.Over"},
        {kBesideIt, "Box.Exit"},
        {kBesideIt, ""},
        {kOnTheBox, "Box.Enter Box.Over"},
    };
    int frame = 0;
    for (const auto& f : frames)
        EXPECT_EQ(f.seen, Frame(f.pointer)) << "frame " << frame++;
}

// The ray hits only what the camera draws and listens to: a box on a layer outside the camera's culling
// mask, or its event mask, gets no mouse messages.
TEST_F(MouseEvents, TheRayHitsOnlyLayersTheCameraDrawsAndListensTo)
{
    const uint32_t kBoxLayer = 9;
    const struct { const char* name; uint32_t culling; uint32_t events; const char* seen; } cases[] = {
        {"every layer", ~0u, ~0u, "Box.Enter Box.Over"},
        {"the box's layer not drawn", ~(1u << kBoxLayer), ~0u, ""},
        {"the box's layer not listened to", ~0u, ~(1u << kBoxLayer), ""},
        {"only the box's layer", 1u << kBoxLayer, 1u << kBoxLayer, "Box.Enter Box.Over"},
    };
    m_Box->SetLayer(kBoxLayer);
    for (const auto& c : cases)
    {
        m_Camera->SetCullingMask(c.culling);
        m_Camera->SetEventMask(c.events);
        EXPECT_EQ(c.seen, Frame(kOnTheBox)) << c.name;
        Frame(kBesideIt);
    }
}

// A press over the box is OnMouseDown; its release OnMouseUp, and over the box also OnMouseUpAsButton (a
// click), not when the pointer was let go beside it; held while it moves, OnMouseDrag.
TEST_F(MouseEvents, AReleaseOverTheObjectPressedIsAClick)
{
    const struct { Vector2f pointer; bool pressed; const char* seen; } frames[] = {
        {kOnTheBox, false, "Box.Enter Box.Over"},
        {kOnTheBox, true, "Box.Down Box.Over"},
        {kOnTheBox, false, "Box.Click Box.Up Box.Over"},
        {kOnTheBox, true, "Box.Down Box.Over"},
        {kBesideIt, true, "Box.Drag Box.Exit"},
        {kBesideIt, false, "Box.Up"},
    };
    int frame = 0;
    for (const auto& f : frames)
        EXPECT_EQ(f.seen, Frame(f.pointer, f.pressed)) << "frame " << frame++;
}
