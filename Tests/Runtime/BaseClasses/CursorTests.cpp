#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Interfaces/ICursors.h"
#include "Runtime/Interfaces/IGUITextureDrawing.h"
#include "Runtime/Interfaces/IInputManager.h"
#include "Runtime/Interfaces/IScreenManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

namespace
{
// Installs recording stand-ins for the services the software cursor uses.
struct CursorWorld : ICursors, IScreenManager, IInputManager, IGUITextureDrawing
{
    int textureID = 0;
    bool showCursor = true;
    std::vector<std::string> calls;
    Rectf drawnRect;
    ColorRGBA32 drawnColor;

    CursorWorld()
    {
        SetICursors(this);
        SetIScreenManager(this);
        SetIInputManager(this);
        SetIGUITextureDrawing(this);
    }
    ~CursorWorld() override
    {
        SetICursors(nullptr);
        SetIScreenManager(nullptr);
        SetIInputManager(nullptr);
        SetIGUITextureDrawing(nullptr);
    }
    int GetSoftwareCursorTextureID() override { return textureID; }
    void GetCursorHotspot(float& x, float& y) override { x = 4.0f, y = 3.0f; }
    bool GetShowCursor() const override { return showCursor; }
    int GetWidth() const override { return 640; }
    int GetHeight() const override { return 480; }
    void GetMousePosition(float& x, float& y) const override { x = 100.6f, y = 50.2f; }
    void SaveDeviceMatrices() override { calls.push_back("save"); }
    void RestoreDeviceMatrices() override { calls.push_back("restore"); }
    void SetupPixelCorrectCoordinates() override { calls.push_back("pixel"); }
    bool GetTextureDrawSize(Object&, int& w, int& h) override
    {
        w = 32, h = 16;
        return true;
    }
    void DrawGUITexture(const Rectf& rect, Object&, const ColorRGBA32& color) override
    {
        calls.push_back("draw");
        drawnRect = rect;
        drawnColor = color;
    }
};
}

TEST(SoftwareCursor, DrawsAtTheMouseMinusHotspot)
{
    CursorWorld world;
    ObjectScope scope;
    world.textureID = scope.Track(CreateObjectFromCode<EditorExtension>())->GetInstanceID();
    Cursors::RenderSoftwareCursor();
    EXPECT_EQ((std::vector<std::string>{"save", "pixel", "draw", "restore"}), world.calls);
    EXPECT_EQ(96.0f, world.drawnRect.x);
    EXPECT_EQ(53.0f, world.drawnRect.y);
    EXPECT_EQ(32.0f, world.drawnRect.width);
    EXPECT_EQ(-16.0f, world.drawnRect.height);
    EXPECT_EQ(128, world.drawnColor.r);
    EXPECT_EQ(128, world.drawnColor.a);
}

TEST(SoftwareCursor, NothingHappensWithoutACursorOrWhenHidden)
{
    CursorWorld world;
    Cursors::RenderSoftwareCursor(); // no texture set
    world.textureID = -777770;       // a texture that does not exist
    Cursors::RenderSoftwareCursor();
    ObjectScope scope;
    world.textureID = scope.Track(CreateObjectFromCode<EditorExtension>())->GetInstanceID();
    world.showCursor = false;
    Cursors::RenderSoftwareCursor();
    EXPECT_TRUE(world.calls.empty()); // device matrices untouched
}

TEST(SoftwareCursor, RectangleTruncatesTowardZero)
{
    Rectf r = Cursors::CalculateSoftwareCursorRect(2.5f, -3.7f, 4.0f, 0.0f, 8, 8);
    EXPECT_EQ(-1.0f, r.x); // -1.5 truncates to -1
    EXPECT_EQ(-3.0f, r.y);
}
