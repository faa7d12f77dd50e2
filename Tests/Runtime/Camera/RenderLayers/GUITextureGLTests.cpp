// Textured screen quads and GUI textures on llvmpipe, read back pixel by pixel from a 128 x 128 frame
// buffer drawn in pixel coordinates (origin bottom left).

#include "Tests/Runtime/Camera/RenderLayers/GUITestSupport.h"

#include <cmath>

#include "External/tintcraft/Library/PropertySheet.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLayers/GUITexture.h"
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/IGUILayers.h"
#include "Runtime/Interfaces/IGUITextureDrawing.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
const ColorRGBA32 kHalf(128, 128, 128, 128);

bool IsColor(const gltest::Pixel& p, int r, int g, int b)
{
    return p.r == r && p.g == g && p.b == b;
}

std::string Describe(const gltest::Pixel& p)
{
    return std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + "," + std::to_string(p.a);
}

class GUITextureGLTest : public GUIGLTest
{
protected:
    // A GUI texture centred at viewport (0.5, 0.5) with no scale, its box given by the pixel inset.
    GUITexture& MakeGUITexture(Texture2D& texture, const Rectf& inset)
    {
        Nerin::GameObject& go = world->MakeGameObject("GUI texture", Vector3f(0.5F, 0.5F, 0.0F));
        go.QueryTransform()->SetLocalScale(Vector3f(0.0F, 0.0F, 1.0F));
        GUITexture& element = world->AddComponent<GUITexture>(go);
        element.SetPixelInset(inset);
        element.SetTexture(&texture);
        return element;
    }
    void Clear()
    {
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearColor, black, 1.0f, 0);
    }
    // The first column of row y that is not black, or -1.
    int FirstLitColumn(int y)
    {
        for (int x = 0; x < kTarget; ++x)
            if (Read(x, y).r != 0)
                return x;
        return -1;
    }
};
}

TEST_F(GUITextureGLTest, SourceRectangleSelectsPartOfTheTextureAndTheImageIsUprightForYDown)
{
    // Bottom row red, green; top row blue, white.
    Texture2D& texture = MakeTexture(2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255});
    DrawGUITexture(Rectf(0, 0, 128, 128), &texture, kHalf, nullptr);
    // The rectangle's y + height edge takes the lower texture row: in this y-up space the image is flipped.
    EXPECT_TRUE(IsColor(Read(32, 96), 255, 0, 0)) << Describe(Read(32, 96));
    EXPECT_TRUE(IsColor(Read(96, 96), 0, 255, 0)) << Describe(Read(96, 96));
    EXPECT_TRUE(IsColor(Read(32, 32), 0, 0, 255)) << Describe(Read(32, 32));
    EXPECT_TRUE(IsColor(Read(96, 32), 255, 255, 255)) << Describe(Read(96, 32));

    Clear();
    DrawGUITexture(Rectf(0, 0, 128, 128), &texture, Rectf(0, 0, 0.5F, 1), 0, 0, 0, 0, kHalf, nullptr);
    for (int x : {2, 60, 66, 125})
    {
        EXPECT_TRUE(IsColor(Read(x, 96), 255, 0, 0)) << x << ": " << Describe(Read(x, 96));
        EXPECT_TRUE(IsColor(Read(x, 32), 0, 0, 255)) << x << ": " << Describe(Read(x, 32));
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GUITextureGLTest, NullTextureIsLoggedAndDrawsNothing)
{
    LogCapture log;
    DrawGUITexture(Rectf(0, 0, 128, 128), nullptr, kHalf, nullptr);
    EXPECT_EQ(log.Count("DrawGUITexture: texture is null"), 1);
    ASSERT_FALSE(log.Types().empty());
    EXPECT_EQ(log.Types()[0], LogType_Error);
    EXPECT_TRUE(IsColor(Read(64, 64), 0, 0, 0));
}

TEST_F(GUITextureGLTest, EdgesSnapUpToWholePixelsAlsoWhenNegative)
{
    Texture2D& white = MakeSolidTexture(1, 1, 255, 255, 255, 255);
    struct Case
    {
        float left;
        int firstPixel;
    };
    // Device x -20 is pixel 0, so negative edges are on screen.
    const Case cases[] = {{-10.5F, 10}, {-10.4F, 10}, {-10.6F, 9}, {10.5F, 31}, {10.49F, 30}, {-0.5F, 20}};
    for (const Case& c : cases)
    {
        Clear();
        LoadPixelMatrix(Rectf(-20.0F, 0.0F, float(kTarget), float(kTarget)), *device, true, false);
        DrawGUITexture(Rectf(c.left, 0, 40, 128), &white, kHalf, nullptr);
        EXPECT_EQ(FirstLitColumn(64), c.firstPixel) << "left edge " << c.left;
    }
}

TEST_F(GUITextureGLTest, NonPowerOfTwoTextureSamplesOnlyItsDataAreaWhenTheDeviceAllowsNone)
{
    gGraphicsCaps.npotSupport = kNPOTNone;
    Texture2D& texture = MakeTexture(3, 1, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255});
    ASSERT_EQ(texture.GetGLWidth(), 4);
    const int thirds[3] = {20, 60, 100};
    const gltest::Pixel expected[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};

    DrawGUITexture(Rectf(0, 0, 120, 128), &texture, kHalf, nullptr);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsColor(Read(thirds[i], 64), expected[i].r, expected[i].g, expected[i].b)) << "free, " << i << ": " << Describe(Read(thirds[i], 64));

    Clear();
    GUITexture& element = MakeGUITexture(texture, Rectf(-64, -64, 120, 128));
    ASSERT_NE(element.GetSheet(), nullptr);
    EXPECT_EQ(element.GetSheet()->GetVector(Tintcraft::FastPropertyName("_MainTex_ST")), Vector4f(0.75F, 1.0F, 0.0F, 0.0F));
    element.RenderGUIElement(Rectf(0, 0, 128, 128));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(IsColor(Read(thirds[i], 64), expected[i].r, expected[i].g, expected[i].b)) << "element, " << i << ": " << Describe(Read(thirds[i], 64));
}

TEST_F(GUITextureGLTest, CentredSquareFromPositionScaleAndInset)
{
    Texture2D& white = MakeSolidTexture(4, 4, 255, 255, 255, 255);
    GUITexture& element = MakeGUITexture(white, Rectf(-32, -32, 64, 64));
    EXPECT_EQ(element.GetScreenRect(Rectf(0, 0, 128, 128)), Rectf(32, 32, 64, 64));
    element.RenderGUIElement(Rectf(0, 0, 128, 128));
    struct Case
    {
        int x, y;
        bool lit;
    };
    const Case cases[] = {{32, 32, true}, {95, 95, true}, {64, 64, true}, {31, 64, false}, {96, 64, false}, {64, 31, false}, {64, 96, false}};
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.x, c.y).r != 0, c.lit) << c.x << ", " << c.y;
}

TEST_F(GUITextureGLTest, VertexColourIsPackedFromTheElementsColour)
{
    // The shader shows twice the vertex colour times the texture: byte 128 is the texture as it is,
    // byte 127 would read 254.
    Texture2D& white = MakeSolidTexture(1, 1, 255, 255, 255, 255);
    GUITexture& element = MakeGUITexture(white, Rectf(-64, -64, 128, 128));
    EXPECT_EQ(element.GetColor(), ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F));  // the reset colour
    struct Case
    {
        ColorRGBAf color;
        int red;
    };
    const Case cases[] = {
        {ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F), 255},
        {ColorRGBAf(0.25F, 0.25F, 0.25F, 1.0F), 128},   // byte 64
        {ColorRGBAf(0.1F, 0.1F, 0.1F, 1.0F), 52},       // truncate(25.5 + 0.5) = 26
        {ColorRGBAf(-1.0F, 0.0F, 0.0F, 1.0F), 0},       // clamped
        {ColorRGBAf(2.0F, 0.0F, 0.0F, 1.0F), 255},
        {ColorRGBAf(std::nanf(""), 0.0F, 0.0F, 1.0F), 0},  // a damaged stored colour
    };
    for (const Case& c : cases)
    {
        Clear();
        element.SetColor(c.color);
        element.RenderGUIElement(Rectf(0, 0, 128, 128));
        EXPECT_EQ(Read(64, 64).r, c.red) << c.color.r;
    }
}

TEST_F(GUITextureGLTest, NineSliceKeepsBordersAtTheirPixelSize)
{
    // 8 x 8: bottom two rows blue, top two yellow, left two columns red, right two green, white inside.
    std::vector<uint8_t> texels;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            if (y < 2)
                texels.insert(texels.end(), {0, 0, 255, 255});
            else if (y >= 6)
                texels.insert(texels.end(), {255, 255, 0, 255});
            else if (x < 2)
                texels.insert(texels.end(), {255, 0, 0, 255});
            else if (x >= 6)
                texels.insert(texels.end(), {0, 255, 0, 255});
            else
                texels.insert(texels.end(), {255, 255, 255, 255});
        }
    Texture2D& texture = MakeTexture(8, 8, texels);
    struct Box
    {
        int width, height;
    };
    for (const Box& box : {Box{20, 20}, Box{50, 30}, Box{100, 64}, Box{9, 120}})
    {
        SCOPED_TRACE(std::to_string(box.width) + " x " + std::to_string(box.height));
        Clear();
        GUITexture& element = MakeGUITexture(texture, Rectf(-box.width / 2.0F, -box.height / 2.0F, float(box.width), float(box.height)));
        element.SetBorders(2, 2, 2, 2);
        element.RenderGUIElement(Rectf(0, 0, 128, 128));
        const int x0 = 64 - box.width / 2, x1 = x0 + box.width, y0 = 64 - box.height / 2, y1 = y0 + box.height;
        const int midY = (y0 + y1) / 2, midX = (x0 + x1) / 2;
        EXPECT_TRUE(IsColor(Read(x0, midY), 255, 0, 0)) << Describe(Read(x0, midY));
        EXPECT_TRUE(IsColor(Read(x0 + 1, midY), 255, 0, 0)) << Describe(Read(x0 + 1, midY));
        EXPECT_TRUE(IsColor(Read(x0 + 2, midY), 255, 255, 255)) << Describe(Read(x0 + 2, midY));
        EXPECT_TRUE(IsColor(Read(x1 - 1, midY), 0, 255, 0)) << Describe(Read(x1 - 1, midY));
        EXPECT_TRUE(IsColor(Read(x1 - 2, midY), 0, 255, 0)) << Describe(Read(x1 - 2, midY));
        EXPECT_TRUE(IsColor(Read(x1 - 3, midY), 255, 255, 255)) << Describe(Read(x1 - 3, midY));
        EXPECT_TRUE(IsColor(Read(midX, y0), 0, 0, 255)) << Describe(Read(midX, y0));
        EXPECT_TRUE(IsColor(Read(midX, y0 + 1), 0, 0, 255)) << Describe(Read(midX, y0 + 1));
        EXPECT_TRUE(IsColor(Read(midX, y0 + 2), 255, 255, 255)) << Describe(Read(midX, y0 + 2));
        EXPECT_TRUE(IsColor(Read(midX, y1 - 1), 255, 255, 0)) << Describe(Read(midX, y1 - 1));
        EXPECT_TRUE(IsColor(Read(midX, y1 - 3), 255, 255, 255)) << Describe(Read(midX, y1 - 3));
        EXPECT_TRUE(IsColor(Read(x0 - 1, midY), 0, 0, 0));
        EXPECT_TRUE(IsColor(Read(x1, midY), 0, 0, 0));
        element.SetEnabled(false);
    }
}

TEST_F(GUITextureGLTest, TheCursorServiceDrawsTheWholeTexture)
{
    Texture2D& texture = MakeSolidTexture(16, 8, 0, 255, 0, 255);
    IGUITextureDrawing* drawing = GetIGUITextureDrawing();
    ASSERT_NE(drawing, nullptr);
    int width = 0, height = 0;
    ASSERT_TRUE(drawing->GetTextureDrawSize(texture, width, height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_FALSE(drawing->GetTextureDrawSize(*world->MakeGameObject("Not a texture").QueryTransform(), width, height));
    drawing->SaveDeviceMatrices();
    LoadPixelMatrix(Rectf(0, 0, 64, 64), *device, true, false);
    drawing->DrawGUITexture(Rectf(10, 30, 16, -8), texture, kHalf);
    drawing->RestoreDeviceMatrices();
    // Pixel space 64 x 64 over the 128 x 128 target: (10, 22)..(26, 30) becomes (20, 44)..(52, 60).
    EXPECT_TRUE(IsColor(Read(21, 45), 0, 255, 0)) << Describe(Read(21, 45));
    EXPECT_TRUE(IsColor(Read(51, 59), 0, 255, 0)) << Describe(Read(51, 59));
    EXPECT_TRUE(IsColor(Read(53, 50), 0, 0, 0));
    Matrix4x4f expected;
    CalcPixelMatrix(Rectf(0, 0, float(kTarget), float(kTarget)), expected);
    EXPECT_EQ(0, std::memcmp(device->GetProjectionMatrix(), expected.GetPtr(), sizeof(float) * 16));
}

TEST_F(GUITextureGLTest, WithoutTheGUIShaderNothingIsDrawn)
{
    Nerin::Material* material = GetGUI2DMaterial();
    Shader* shader = GetGUI2DShader();
    Texture2D& white = MakeSolidTexture(1, 1, 255, 255, 255, 255);
    CleanupGUIShaders();
    DrawGUITexture(Rectf(0, 0, 128, 128), &white, kHalf, nullptr);
    EXPECT_TRUE(IsColor(Read(64, 64), 0, 0, 0));
    EXPECT_EQ(GetGUI2DMaterial(), nullptr);
    // An own material still draws.
    DrawGUITexture(Rectf(0, 0, 128, 128), &white, kHalf, material);
    EXPECT_TRUE(IsColor(Read(64, 64), 255, 255, 255)) << Describe(Read(64, 64));
    InitializeGUIShadersWithShader(shader);
}

TEST_F(GUITextureGLTest, AnOwnMaterialDrawsWithoutLookingUpTheDefaultShader)
{
    Nerin::Material* material = GetGUI2DMaterial();
    Shader* shader = GetGUI2DShader();
    Texture2D& white = MakeSolidTexture(1, 1, 255, 255, 255, 255);
    CleanupGUIShaders();
    // The default shader is registered but cannot be loaded here: every lookup of it is logged.
    GetBuiltinResourceManager().RegisterShader(7, "Internal-GUITexture.shader");
    const std::string lookup = "The resource Internal-GUITexture.shader could not be loaded from the resource file!";
    LogCapture log;
    DrawGUITexture(Rectf(0, 0, 128, 128), &white, kHalf, material);
    EXPECT_TRUE(IsColor(Read(64, 64), 255, 255, 255)) << Describe(Read(64, 64));
    EXPECT_EQ(0, log.Count(lookup));
    // A draw without a material of its own needs the default one and looks it up.
    DrawGUITexture(Rectf(0, 0, 128, 128), &white, kHalf, nullptr);
    EXPECT_EQ(1, log.Count(lookup));
    GetBuiltinResourceManager().DestroyAllResources();
    InitializeGUIShadersWithShader(shader);
}

TEST_F(GUITextureGLTest, SheetFollowsTheTexturesDataSizeBetweenDraws)
{
    gGraphicsCaps.npotSupport = kNPOTNone;
    Texture2D& texture = MakeSolidTexture(4, 4, 255, 255, 255, 255);
    GUITexture& element = MakeGUITexture(texture, Rectf(-8, -8, 16, 16));
    const Tintcraft::FastPropertyName scaleOffset("_MainTex_ST");
    ASSERT_NE(element.GetSheet(), nullptr);
    EXPECT_EQ(element.GetSheet()->GetVector(scaleOffset), Vector4f(1, 1, 0, 0));
    ASSERT_TRUE(texture.ResizeWithFormat(3, 6, kTexFormatRGBA32, false));
    texture.Apply(false, false);
    element.RenderGUIElement(Rectf(0, 0, 128, 128));
    ASSERT_NE(element.GetSheet(), nullptr);
    EXPECT_EQ(element.GetSheet()->GetVector(scaleOffset), Vector4f(0.75F, 0.75F, 0, 0));
}

TEST_F(GUITextureGLTest, TheLayerDrawsTexturesInTheCamerasPixels)
{
    Camera& camera = world->MakeCamera("Camera");
    camera.SetNormalizedViewportRect(Rectf(0.5F, 0.0F, 0.5F, 1.0F));
    GUILayer& layer = world->AddComponent<GUILayer>(camera.GetGameObject());
    Texture2D& white = MakeSolidTexture(1, 1, 255, 255, 255, 255);
    MakeGUITexture(white, Rectf(-8, -8, 16, 16));
    // The camera's render has set its viewport; the element's box is relative to the camera's corner.
    device->SetViewport(64, 0, 64, 128);
    GetIGUILayers()->RenderGUILayer(layer);
    device->SetViewport(0, 0, kTarget, kTarget);
    // Box (24, 56)..(40, 72) of the camera lands at (88, 56)..(104, 72) of the target.
    EXPECT_TRUE(IsColor(Read(88, 56), 255, 255, 255)) << Describe(Read(88, 56));
    EXPECT_TRUE(IsColor(Read(103, 71), 255, 255, 255)) << Describe(Read(103, 71));
    EXPECT_TRUE(IsColor(Read(87, 64), 0, 0, 0));
    EXPECT_TRUE(IsColor(Read(104, 64), 0, 0, 0));
    EXPECT_TRUE(IsColor(Read(30, 64), 0, 0, 0));
}
