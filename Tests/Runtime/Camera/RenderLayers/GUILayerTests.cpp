// The GUI layer: which registered elements a camera draws and in what order, the registry's delayed
// additions and removals, and which element a screen point hits.

#include "Tests/Runtime/Camera/RenderLayers/GUITestSupport.h"

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Interfaces/IGUILayers.h"

#include <algorithm>

namespace
{
class GUILayerTest : public GUITest
{
protected:
    // A camera over the whole 128 x 128 window with a GUI layer.
    GUILayer& MakeLayer(Camera** outCamera = nullptr)
    {
        Camera& camera = world->MakeCamera("Camera");
        if (outCamera != nullptr)
            *outCamera = &camera;
        return world->AddComponent<GUILayer>(camera.GetGameObject());
    }
    void Render(GUILayer& layer) { GetIGUILayers()->RenderGUILayer(layer); }
    Behaviour* Hit(GUILayer& layer, float x, float y) { return GetIGUILayers()->HitTestGUILayer(layer, Vector2f(x, y)); }
};
}

TEST_F(GUILayerTest, DrawsElementsOnTheCamerasLayersBackToFrontInTheCameraRectangle)
{
    Camera* camera = nullptr;
    GUILayer& layer = MakeLayer(&camera);
    camera->SetCullingMask(~(1u << 5));
    camera->SetNormalizedViewportRect(Rectf(0.5F, 0.25F, 0.5F, 0.5F));
    const Rectf box(0, 0, 10, 10);
    RecordingGUIElement& far = world->MakeRecorder("Far", Vector3f(0, 0, 3), box);
    RecordingGUIElement& near = world->MakeRecorder("Near", Vector3f(0, 0, -1), box);
    RecordingGUIElement& middle = world->MakeRecorder("Middle", Vector3f(0, 0, 1), box);
    world->MakeRecorder("Hidden layer", Vector3f(0, 0, 2), box, 5);
    RecordingGUIElement& ignoreRaycast = world->MakeRecorder("Layer 2", Vector3f(0, 0, 0), box, 2);

    Render(layer);
    EXPECT_EQ(RecordingGUIElement::s_Draws,
              (std::vector<int>{near.GetInstanceID(), ignoreRaycast.GetInstanceID(), middle.GetInstanceID(), far.GetInstanceID()}));
    // The camera's rectangle within its target, measured from the target's lower left corner.
    EXPECT_EQ(RecordingGUIElement::s_LastCameraRect, Rectf(64, 32, 64, 64));
}

TEST_F(GUILayerTest, ADisabledLayerOrALayerWithoutCameraDrawsAndHitsNothing)
{
    world->MakeRecorder("Element", Vector3f(0, 0, 0), Rectf(0, 0, 128, 128));
    Nerin::GameObject& lonely = world->MakeGameObject("No camera");
    GUILayer& layer = world->AddComponent<GUILayer>(lonely);
    Render(layer);
    EXPECT_TRUE(RecordingGUIElement::s_Draws.empty());
    EXPECT_EQ(Hit(layer, 10, 10), nullptr);
    // Nothing installed: nothing to ask.
    IGUILayers* installed = GetIGUILayers();
    SetIGUILayers(nullptr);
    EXPECT_EQ(GetIGUILayers(), nullptr);
    SetIGUILayers(installed);
}

TEST_F(GUILayerTest, AdditionsAndRemovalsWaitForTheNextRender)
{
    GUILayer& layer = MakeLayer();
    const Rectf all(0, 0, 128, 128);
    RecordingGUIElement& flicker = world->MakeRecorder("Enabled and disabled", Vector3f(0, 0, 0), all);
    flicker.SetEnabled(false);
    RecordingGUIElement& steady = world->MakeRecorder("Disabled and enabled", Vector3f(0, 0, 1), all);
    // Queued for addition: not hit before the render applies the queue.
    EXPECT_EQ(Hit(layer, 5, 5), nullptr);
    Render(layer);
    EXPECT_EQ(GUILayer::ms_GUIElements->size(), 1u);
    EXPECT_EQ(RecordingGUIElement::s_Draws, std::vector<int>{steady.GetInstanceID()});
    EXPECT_EQ(Hit(layer, 5, 5), &steady);

    steady.SetEnabled(false);
    steady.SetEnabled(true);
    flicker.SetEnabled(true);
    flicker.SetEnabled(false);
    RecordingGUIElement::s_Draws.clear();
    Render(layer);
    EXPECT_EQ(RecordingGUIElement::s_Draws, std::vector<int>{steady.GetInstanceID()});

    // Queued for removal: still hit until the next render.
    steady.SetEnabled(false);
    EXPECT_EQ(Hit(layer, 5, 5), &steady);
    RecordingGUIElement::s_Draws.clear();
    Render(layer);
    EXPECT_TRUE(RecordingGUIElement::s_Draws.empty());
    EXPECT_EQ(Hit(layer, 5, 5), nullptr);
    EXPECT_EQ(GUILayer::ms_GUIElements->queued(), 0u);
}

TEST_F(GUILayerTest, HitTestEdgesAndTheViewportBorder)
{
    GUILayer& layer = MakeLayer();
    RecordingGUIElement& box = world->MakeRecorder("Box", Vector3f(0, 0, 0), Rectf(10, 20, 30, 40));
    RecordingGUIElement& cover = world->MakeRecorder("Right strip", Vector3f(0, 0, -5), Rectf(100, 0, 100, 200));
    Render(layer);
    struct Case
    {
        float x, y;
        Behaviour* expected;
    };
    const Case cases[] = {
        {10, 20, &box},          // left and bottom edges belong to the element
        {39.99F, 59.99F, &box},  // just inside the right and top edges
        {40, 30, nullptr},       // on the right edge
        {20, 60, nullptr},       // on the top edge
        {9.99F, 30, nullptr},
        {127.99F, 5, &cover},
        {128, 5, nullptr},       // viewport coordinate 1
        {50, 128, nullptr},
        {-0.01F, 30, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Hit(layer, c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST_F(GUILayerTest, HitTestTakesTheLargestDepthThenTheLowestInstanceIDAndSkipsLayerTwo)
{
    Camera* camera = nullptr;
    GUILayer& layer = MakeLayer(&camera);
    const Rectf all(0, 0, 128, 128);
    RecordingGUIElement& first = world->MakeRecorder("First", Vector3f(0, 0, 1), all);
    RecordingGUIElement& second = world->MakeRecorder("Same depth", Vector3f(0, 0, 1), all);
    RecordingGUIElement& below = world->MakeRecorder("Below", Vector3f(0, 0, 0), all);
    RecordingGUIElement& raycastIgnored = world->MakeRecorder("Layer 2 on top", Vector3f(0, 0, 9), all, 2);
    RecordingGUIElement& culled = world->MakeRecorder("Culled on top", Vector3f(0, 0, 8), all, 7);
    camera->SetCullingMask(~(1u << 7));
    Render(layer);
    (void)below;
    (void)culled;
    // Layer 2 is drawn, but never hit.
    EXPECT_NE(std::find(RecordingGUIElement::s_Draws.begin(), RecordingGUIElement::s_Draws.end(), raycastIgnored.GetInstanceID()),
              RecordingGUIElement::s_Draws.end());
    // Objects made at run time get IDs counting down, so the later one has the lower ID.
    ASSERT_LT(second.GetInstanceID(), first.GetInstanceID());
    EXPECT_EQ(Hit(layer, 64, 64), &second);
}

TEST_F(GUILayerTest, ElementHitTestUsesTheCameraOrTheWindowRectangle)
{
    Camera* camera = nullptr;
    MakeLayer(&camera);
    camera->SetNormalizedViewportRect(Rectf(0.5F, 0.0F, 0.5F, 1.0F));
    // A recorder's rectangle is fixed; the GUI text and texture tests cover rectangles that follow the camera.
    RecordingGUIElement& box = world->MakeRecorder("Box", Vector3f(0, 0, 0), Rectf(0, 0, 10, 10));
    EXPECT_TRUE(GetIGUILayers()->HitTestGUIElement(box, Vector2f(5, 5), camera));
    EXPECT_TRUE(GetIGUILayers()->HitTestGUIElement(box, Vector2f(5, 5), nullptr));
    EXPECT_FALSE(GetIGUILayers()->HitTestGUIElement(box, Vector2f(10, 5), nullptr));
    EXPECT_FALSE(GetIGUILayers()->HitTestGUIElement(*camera, Vector2f(5, 5), nullptr));
}
