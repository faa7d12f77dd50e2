// Cursors on a virtual X server: what the server shows under the pointer (XFixes' cursor image) for
// the cursors made from textures, the cache that keeps them, the default cursor and the software
// cursor. Tests skip when no X server can be started.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlayerPlatform/Cursors.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Interfaces/ICursorInitialization.h"
#include "Runtime/Interfaces/ICursors.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace
{
    struct ShownCursor
    {
        int width = 0, height = 0, hotX = -1, hotY = -1;
        std::vector<uint32_t> argb; // rows from the top
        bool operator==(const ShownCursor& o) const
        {
            return width == o.width && height == o.height && hotX == o.hotX && hotY == o.hotY && argb == o.argb;
        }
    };

    void PrintTo(const ShownCursor& c, std::ostream* os)
    {
        *os << c.width << "x" << c.height << " hot " << c.hotX << "," << c.hotY << " pixels";
        for (uint32_t p : c.argb)
            *os << " " << std::hex << p << std::dec;
    }

    // The colours of the test texture's rows, bottom row first, opaque.
    const uint32_t kRowColours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};

    // The cursor image the texture of the given colours should give, top row first.
    ShownCursor ExpectedCursor(const uint32_t rows[4], int hotX, int hotY)
    {
        ShownCursor cursor;
        cursor.width = cursor.height = 4;
        cursor.hotX = hotX;
        cursor.hotY = hotY;
        for (int y = 3; y >= 0; --y)
            for (int x = 0; x < 4; ++x)
                cursor.argb.push_back(rows[y]);
        return cursor;
    }

    class CursorsTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_Server.reset(new XvfbServer());
            std::string error;
            if (!s_Server->Start(320, 240, error))
            {
                s_Skip = "no X server: " + error;
                return;
            }
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            {
                s_Skip = std::string("no SDL video: ") + SDL_GetError();
                return;
            }
            // The player has its built-in textures: a software cursor's system cursor is the black one.
            builtintex::GenerateBuiltinTextures();
            s_Window = SDL_CreateWindow("Cursors", 0, 0, 64, 64, SDL_WINDOW_SHOWN);
            s_X = XOpenDisplay(nullptr);
            if (s_Window == nullptr || s_X == nullptr)
                s_Skip = "no window";
        }
        static void TearDownTestSuite()
        {
            Cursors::CleanupCursors();
            if (s_X != nullptr)
                XCloseDisplay(s_X);
            if (s_Window != nullptr)
                SDL_DestroyWindow(s_Window);
            if (SDL_WasInit(SDL_INIT_VIDEO))
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            s_Server.reset();
        }
        void SetUp() override
        {
            if (!s_Skip.empty())
                GTEST_SKIP() << s_Skip;
            // The pointer over the window, whose cursor the server then shows.
            for (int attempt = 0; attempt < 50; ++attempt)
            {
                SDL_PumpEvents();
                SDL_WarpMouseInWindow(s_Window, 32, 32);
                XSync(s_X, False);
                Window root, child;
                int rootX = 0, rootY = 0, x = 0, y = 0;
                unsigned mask = 0;
                XQueryPointer(s_X, DefaultRootWindow(s_X), &root, &child, &rootX, &rootY, &x, &y, &mask);
                if (child != None && rootX == 32 && rootY == 32)
                    break;
                SDL_Delay(20);
            }
        }
        void TearDown() override { Cursors::CleanupCursors(); }

        // What the server shows, once it has handled everything asked of it.
        static ShownCursor Shown()
        {
            SDL_PumpEvents();
            XSync(s_X, False);
            SDL_Delay(10);
            ShownCursor shown;
            XFixesCursorImage* image = XFixesGetCursorImage(s_X);
            if (image == nullptr)
                return shown;
            shown.width = image->width;
            shown.height = image->height;
            shown.hotX = image->xhot;
            shown.hotY = image->yhot;
            for (int i = 0; i < image->width * image->height; ++i)
                shown.argb.push_back(uint32_t(image->pixels[i]));
            XFree(image);
            return shown;
        }

        // A 4 x 4 RGBA32 texture, each row one colour.
        static Texture2D* MakeTexture(const uint32_t rows[4])
        {
            Texture2D* texture = CreateObjectFromCode<Texture2D>();
            EXPECT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1));
            uint8_t* pixels = texture->GetRawImageData();
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                {
                    uint8_t* p = pixels + (y * 4 + x) * 4;
                    p[0] = uint8_t(rows[y] >> 16);
                    p[1] = uint8_t(rows[y] >> 8);
                    p[2] = uint8_t(rows[y]);
                    p[3] = uint8_t(rows[y] >> 24);
                }
            return texture;
        }

        static std::unique_ptr<XvfbServer> s_Server;
        static std::string s_Skip;
        static SDL_Window* s_Window;
        static Display* s_X;
    };
    std::unique_ptr<XvfbServer> CursorsTest::s_Server;
    std::string CursorsTest::s_Skip;
    SDL_Window* CursorsTest::s_Window = nullptr;
    Display* CursorsTest::s_X = nullptr;
}

TEST_F(CursorsTest, TheServerShowsTheTexturesImageLastRowOnTopWithItsHotSpot)
{
    const ShownCursor systemCursor = Shown();
    Texture2D* texture = MakeTexture(kRowColours);

    Cursors::SetCursor(texture, Vector2f(1.0F, 2.0F), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(ExpectedCursor(kRowColours, 1, 2), Shown());
    EXPECT_EQ(nullptr, Cursors::GetSoftwareCursor());

    // No texture: the default cursor again, which is the system's while the settings give none.
    Cursors::SetCursor(nullptr, Vector2f(), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(systemCursor, Shown());
    DestroySingleObject(texture);
}

TEST_F(CursorsTest, TheCacheKeepsACursorUntilItsHotSpotMovesByMoreThanAMillionth)
{
    Texture2D* texture = MakeTexture(kRowColours);
    struct Step
    {
        float hotX;
        int mode;
        int builds; // SDL cursors built by this step
    };
    const Step steps[] = {
        {1.25F, Cursors::kAutoHardwareCursor, 1},
        {1.25F, Cursors::kAutoHardwareCursor, 0},
        {1.25F + 5e-7F, Cursors::kAutoHardwareCursor, 0},
        {1.25F + 3e-6F, Cursors::kAutoHardwareCursor, 1},
        // The software cursor replaces the texture's entry (with a system cursor of its own), and the
        // hardware one replaces it again.
        {1.25F + 3e-6F, Cursors::kForceSoftwareCursor, 1},
        {1.25F + 3e-6F, Cursors::kForceSoftwareCursor, 0},
        {1.25F + 3e-6F, Cursors::kAutoHardwareCursor, 1},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(testing::Message() << "hot spot x " << step.hotX << ", mode " << step.mode);
        const int before = Cursors::GetCreatedCursorCount();
        Cursors::SetCursor(texture, Vector2f(step.hotX, 1.0F), step.mode);
        EXPECT_EQ(step.builds, Cursors::GetCreatedCursorCount() - before);
        // A reused entry keeps the hot spot it was built with.
        EXPECT_NEAR(step.hotX, Cursors::GetCursorHotspot().x, 1e-6);
        EXPECT_EQ(step.mode == Cursors::kForceSoftwareCursor ? texture : nullptr, Cursors::GetSoftwareCursor());
    }
    EXPECT_EQ(ExpectedCursor(kRowColours, 1, 1), Shown());
    DestroySingleObject(texture);
}

TEST_F(CursorsTest, TheSettingsDefaultCursorIsWhatNoTextureRestores)
{
    ASSERT_NE(nullptr, GetICursorInitialization());
    ASSERT_NE(nullptr, GetICursors());
    const uint32_t otherRows[4] = {0xFF000000u, 0xFF808080u, 0xFFFFFF00u, 0xFF00FFFFu};
    Texture2D* defaultTexture = MakeTexture(otherRows);
    Texture2D* texture = MakeTexture(kRowColours);

    GetICursorInitialization()->InitializeCursors(defaultTexture, Vector2f(3.0F, 0.0F));
    EXPECT_EQ(ExpectedCursor(otherRows, 3, 0), Shown());
    Cursors::SetCursor(texture, Vector2f(0.0F, 0.0F), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(ExpectedCursor(kRowColours, 0, 0), Shown());
    Cursors::SetCursor(nullptr, Vector2f(), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(ExpectedCursor(otherRows, 3, 0), Shown());

    // What the engine draws for a software cursor, through the object model's interface.
    Cursors::SetCursor(texture, Vector2f(2.0F, 1.0F), Cursors::kForceSoftwareCursor);
    EXPECT_EQ(texture->GetInstanceID(), GetICursors()->GetSoftwareCursorTextureID());
    float x = 0.0F, y = 0.0F;
    GetICursors()->GetCursorHotspot(x, y);
    EXPECT_EQ(2.0F, x);
    EXPECT_EQ(1.0F, y);

    // A software cursor whose texture is gone draws nothing; clean-up forgets everything.
    DestroySingleObject(texture);
    EXPECT_EQ(0, GetICursors()->GetSoftwareCursorTextureID());
    Cursors::CleanupCursors();
    EXPECT_EQ(0.0F, Cursors::GetCursorHotspot().x);
    EXPECT_EQ(nullptr, Cursors::GetHardwareCursor());
    DestroySingleObject(defaultTexture);
}

// While the engine draws a software cursor the server shows a cursor with nothing to see, pinned at its
// top-left corner; a hardware cursor afterwards is visible again.
TEST_F(CursorsTest, ASoftwareCursorLeavesTheServerATransparentCursor)
{
    ASSERT_NE(nullptr, builtintex::GetBlackTexture());
    Texture2D* texture = MakeTexture(kRowColours);
    Cursors::SetCursor(texture, Vector2f(2.0F, 3.0F), Cursors::kForceSoftwareCursor);
    const ShownCursor shown = Shown();
    EXPECT_EQ(0, shown.hotX);
    EXPECT_EQ(0, shown.hotY);
    ASSERT_FALSE(shown.argb.empty());
    for (uint32_t pixel : shown.argb)
        EXPECT_EQ(0u, pixel >> 24) << std::hex << pixel;
    EXPECT_EQ(texture, Cursors::GetSoftwareCursor());

    Cursors::SetCursor(texture, Vector2f(1.0F, 2.0F), Cursors::kAutoHardwareCursor);
    EXPECT_EQ(ExpectedCursor(kRowColours, 1, 2), Shown());
    DestroySingleObject(texture);
}
