#pragma once
// Fixtures of the GUI element tests: the object model with the mesh, texture, shader, text, camera and
// GUI modules; per test a fresh render manager (window 128 x 128 unless a test changes it), scene and
// GUI element registry, game objects destroyed at the end; a GUI element that records what the layer
// asks of it; the box font (a texture font of fixed glyph boxes); a headless GL device drawing into a
// 128 x 128 frame buffer with the built-in GUI shader; and a byte builder for stored layouts.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"

class Camera;
class Font;
class Shader;
class Texture2D;
namespace Nerin
{
class Component;
class GameObject;
class Material;
}

// A GUI element of a fixed screen rectangle (in the camera's pixels) that logs its draws.
class RecordingGUIElement : public GUIElement
{
public:
    RecordingGUIElement(MemLabelId label, ObjectCreationMode mode);
    int GetClassIDVirtualInternal() const override { return ClassID(GUIElement); }
    void RenderGUIElement(const Rectf& cameraRect) override;
    Rectf GetScreenRect(const Rectf&) override { return m_ScreenRect; }

    Rectf m_ScreenRect;
    // Instance IDs of the recorders in draw order, shared by all of them; and the last camera rectangle.
    static std::vector<int> s_Draws;
    static Rectf s_LastCameraRect;
};

// The objects of one test.
class GUIWorld
{
public:
    GUIWorld();
    ~GUIWorld();

    // An active game object with a Transform at `position` on `layer`.
    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0), int layer = 0);
    template<class T>
    T& AddComponent(Nerin::GameObject& go)
    {
        return static_cast<T&>(AddComponentOfClass(go, T::GetClassIDStatic()));
    }
    Nerin::Component& AddComponentOfClass(Nerin::GameObject& go, int classID);
    RecordingGUIElement& MakeRecorder(const char* name, const Vector3f& position, const Rectf& screenRect, int layer = 0);
    Camera& MakeCamera(const char* name);
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

private:
    std::vector<int> m_Objects;
};

// The box font, own size 16, line spacing 15, ascent 12: every printable character has the glyph box
// vert (1, 8, 8, -10) and advance 10, except "." (advance 5); the space advances 4 and has no box. Its
// material is `material` (may be null).
Font* MakeBoxFont(GUIWorld& world, Nerin::Material* material);

class GUITest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<GUIWorld> world;
};

// The GL device drawing into a 128 x 128 frame buffer cleared to black, the GUI material made from the
// built-in shader's text, pixel coordinates over the frame buffer.
class GUIGLTest : public GLDeviceTest
{
protected:
    static const int kTarget = 128;
    void SetUp() override;
    void TearDown() override;
    // Pixel at (x, y) of the frame buffer, origin bottom left.
    gltest::Pixel Read(int x, int y);
    // An RGBA32 texture without mip maps, point-filtered and clamped, texels bottom row first.
    Texture2D& MakeTexture(int width, int height, const std::vector<uint8_t>& rgba);
    Texture2D& MakeSolidTexture(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    std::unique_ptr<GUIWorld> world;

private:
    unsigned m_Framebuffer = 0;
    unsigned m_Color = 0;
};
