// Screenshots on the headless device of batch mode: the queue's rules, a plain shot whose PNG (decoded by
// ImageMagick) holds exactly what was drawn, and a super-sized shot whose samples, each painted its own
// colour by a render hook standing in for the cameras and each with the GUI painted over it, are interleaved
// into the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>
#include <filesystem>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "PlatformDependent/Linux/PlayerPlatform/ScreenManager.h"
#include "PlatformDependent/LinuxPlayer/PlayerModules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/Interfaces/IRenderManager.h"
#include "Runtime/Player/CaptureScreenshot.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Modules/EngineModule.h"
#include "Tests/Support/Display/XvfbServer.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
    const int kWidth = 640, kHeight = 480;

    std::string TestFolder()
    {
        const char* home = std::getenv("HOME");
        return home != nullptr ? home : "/tmp";
    }

    // The file as ImageMagick decodes it: width, height and RGB rows from the top.
    bool DecodePNG(const std::string& path, int& width, int& height, std::vector<unsigned char>& rgb)
    {
        int status = 0;
        const std::string size = RunProgramOutput({"/usr/bin/identify", "-format", "%w %h", path}, &status);
        if (status != 0 || std::sscanf(size.c_str(), "%d %d", &width, &height) != 2)
            return false;
        const std::string pixels = RunProgramOutput({"/usr/bin/convert", path, "-depth", "8", "rgb:-"}, &status);
        rgb.assign(pixels.begin(), pixels.end());
        return status == 0 && rgb.size() == size_t(width) * height * 3;
    }

    // The window rectangle and the cameras of a super-sized shot: every sample clears the screen to the
    // colour of its number, in the order the samples are asked for.
    class PaintingRenderHook : public IRenderManager
    {
    public:
        void AddOnRenderObject(ListNode<Behaviour>&) override {}
        void GetWindowOrigin(float& x, float& y) const override
        {
            x = 0.0F;
            y = 0.0F;
        }
        void ApplyWindowViewport() override {}
        bool GetCurrentCameraView(CurrentCameraView&) const override { return false; }
        void GetWindowRect(float& x, float& y, float& width, float& height) const override
        {
            x = 0.0F;
            y = 0.0F;
            width = float(kWidth);
            height = float(kHeight);
        }
        void BeginShiftedRendering() override { calls.push_back("begin"); }
        void RenderShifted(float offsetX, float offsetY) override
        {
            offsets.push_back({offsetX, offsetY});
            const float colour[4] = {float(samples * 60 + 20) / 255.0F, float(200 - samples * 40) / 255.0F, 0.5F, 1.0F};
            GetGfxDevice().Clear(kGfxClearColor, colour, 1.0F, 0);
            ++samples;
        }
        void EndShiftedRendering() override { calls.push_back("end"); }

        int samples = 0;
        std::vector<std::pair<float, float>> offsets;
        std::vector<std::string> calls;
    };

    class CaptureScreenshotTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            RuntimeInitialize();
            InstallPlayerModules();
            ASSERT_TRUE(InitializeEngineNoGraphics());
            // The test reads and draws through OpenGL on this thread, so the device runs directly.
            SetForcedGfxThreadingMode(kGfxThreadingModeDirect);
            ASSERT_TRUE(InitializeEngineGraphics(true));
            ASSERT_TRUE(SwitchToBatchmode());
            m_Previous = GetIRenderManager();
            SetIRenderManager(&m_Hook);
            // The batch screen is 640 x 480 of a framebuffer standing in for the window.
            NERINGL_glGenRenderbuffersEXT(1, &m_Colour);
            NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, m_Colour);
            NERINGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, kWidth, kHeight);
            NERINGL_glGenFramebuffersEXT(1, &m_Screen);
            NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, m_Screen);
            NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, m_Colour);
            ASSERT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE_EXT), NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT));
            gDefaultFBOGL = m_Screen;
        }
        void TearDown() override
        {
            FinishAllCaptureScreenshot();
            SetIRenderManager(m_Previous);
            gDefaultFBOGL = 0;
            NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
            NERINGL_glDeleteFramebuffersEXT(1, &m_Screen);
            NERINGL_glDeleteRenderbuffersEXT(1, &m_Colour);
            CleanupEngine();
            DestroyMainContextGL();
            if (IsMasterGraphicsContextValid())
                CleanupMasterContext();
            SetEngineModules({});
        }
        PaintingRenderHook m_Hook;
        IRenderManager* m_Previous = nullptr;
        GLuint m_Screen = 0, m_Colour = 0;
    };
}

TEST(CaptureScreenshotQueue, SuperSizeIsClampedAndTheLastRequestWins)
{
    const struct { int asked, used; } cases[] = {{40, 16}, {16, 16}, {-3, 0}, {0, 0}, {1, 1}, {2, 2}};
    for (const auto& c : cases)
    {
        QueueScreenshot("shot.png", c.asked);
        EXPECT_EQ(c.used, GetQueuedScreenshotSuperSize()) << c.asked;
    }
    EXPECT_TRUE(IsScreenshotQueued());
    // No window to read: the request is dropped with the error, and nothing stays queued.
    LogCapture log;
    UpdateCaptureScreenshot();
    EXPECT_FALSE(IsScreenshotQueued());
    EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
}

TEST_F(CaptureScreenshotTest, APlainShotHoldsWhatWasDrawnAtTheWindowsSize)
{
    // Four bands of colour from the bottom up, and a marker in the top left corner.
    const unsigned char bands[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {250, 200, 10}};
    glEnable(GL_SCISSOR_TEST);
    for (int band = 0; band < 4; ++band)
    {
        glScissor(0, band * kHeight / 4, kWidth, kHeight / 4);
        glClearColor(bands[band][0] / 255.0F, bands[band][1] / 255.0F, bands[band][2] / 255.0F, 1.0F);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glScissor(0, kHeight - 10, 10, 10);
    glClearColor(1.0F, 1.0F, 1.0F, 1.0F);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const std::string first = TestFolder() + "/first.png", second = TestFolder() + "/second.png";
    QueueScreenshot(first, 0);
    QueueScreenshot(second, -3);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    EXPECT_FALSE(IsScreenshotQueued());
    EXPECT_FALSE(std::filesystem::exists(first)) << "only the second request is written";

    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(DecodePNG(second, width, height, rgb));
    EXPECT_EQ(kWidth, width);
    EXPECT_EQ(kHeight, height);
    size_t wrong = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const int glRow = height - 1 - row;
            const bool marker = column < 10 && glRow >= kHeight - 10;
            const unsigned char* expected = bands[glRow / (kHeight / 4)];
            const unsigned char white[3] = {255, 255, 255};
            if (marker)
                expected = white;
            const unsigned char* got = &rgb[(size_t(row) * width + column) * 3];
            if (got[0] != expected[0] || got[1] != expected[1] || got[2] != expected[2])
                ++wrong;
        }
    EXPECT_EQ(0u, wrong);
    EXPECT_TRUE(m_Hook.calls.empty()) << "a plain shot renders nothing again";
}

namespace
{
    PaintingRenderHook* s_RepaintedHook = nullptr;
    const EngineEventBinding kRepaintEvents[] = {
        {EngineEvent::GUIRepaint, [](const EngineEventArgs&) { s_RepaintedHook->calls.push_back("repaint " + std::to_string(s_RepaintedHook->samples)); }},
    };
    const EngineModule kRepaintModule = {.name = "RepaintRecorder", .events = kRepaintEvents};
}

TEST_F(CaptureScreenshotTest, ASuperSizedShotInterleavesItsShiftedSamples)
{
    // The GUI is painted over each sample, after its cameras.
    s_RepaintedHook = &m_Hook;
    AddEngineModule(&kRepaintModule);
    const std::string path = TestFolder() + "/super.png";
    QueueScreenshot(path, 2);
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    EXPECT_EQ((std::vector<std::string>{"begin", "repaint 1", "repaint 2", "repaint 3", "repaint 4", "end"}), m_Hook.calls);
    // Rows of samples outside, columns inside, each offset i / N - 0.5 of a pixel.
    const std::vector<std::pair<float, float>> offsets = {{-0.5F, -0.5F}, {0.0F, -0.5F}, {-0.5F, 0.0F}, {0.0F, 0.0F}};
    EXPECT_EQ(offsets, m_Hook.offsets);

    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(DecodePNG(path, width, height, rgb));
    ASSERT_EQ(1280, width);
    ASSERT_EQ(960, height);
    // File pixel (c * 2 + i, r * 2 + j), counted from the bottom as the window is, is sample (i, j),
    // painted as number j * 2 + i.
    size_t wrong = 0;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
        {
            const int glRow = height - 1 - row;
            const int sample = (glRow % 2) * 2 + column % 2;
            const unsigned char* got = &rgb[(size_t(row) * width + column) * 3];
            if (got[0] != sample * 60 + 20 || got[1] != 200 - sample * 40)
                ++wrong;
        }
    EXPECT_EQ(0u, wrong);
    // Pixel (1, 0) at the bottom left comes from the second column sample of sample row 0.
    const unsigned char* pixel = &rgb[(size_t(height - 1) * width + 1) * 3];
    EXPECT_EQ(80, int(pixel[0]));
}
