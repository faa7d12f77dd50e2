// The clipboard on a virtual X server, read and written from the outside with xclip, and the clipboard
// of a player without SDL video (batch mode). Tests skip when no X server or no xclip can be had.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "PlatformDependent/Linux/PlayerPlatform/Clipboard.h"
#include "Tests/Support/Display/XvfbServer.h"

namespace
{
    // Runs the command on another thread while this one handles SDL's events, so that the player can
    // answer the X server's requests for its clipboard meanwhile.
    std::string RunWhilePumping(const std::string& command)
    {
        std::atomic<bool> done(false);
        std::string output;
        std::thread runner([&] {
            output = RunCommandOutput(command);
            done = true;
        });
        while (!done)
        {
            SDL_PumpEvents();
            SDL_Delay(5);
        }
        runner.join();
        return output;
    }

    // Puts bytes on the clipboard from another program, as the given X target, and waits until that
    // program owns it.
    bool PutFromOutside(const std::string& bytes, const std::string& target)
    {
        // In a folder of its own, so that test programs running side by side never share the file.
        std::string folder = std::string(testing::TempDir()) + "/nerin-clipboard-XXXXXX";
        if (mkdtemp(folder.data()) == nullptr)
            return false;
        const std::string path = folder + "/clipboard-input";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        // xclip has read the file when it returns; the program that owns the clipboard runs on.
        RunWhilePumping("xclip -selection clipboard -t " + target + " -i '" + path + "' >/dev/null 2>&1");
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        for (int attempt = 0; attempt < 100; ++attempt)
        {
            const std::string targets = RunWhilePumping("xclip -selection clipboard -o -t TARGETS 2>/dev/null");
            if (targets.find(target) != std::string::npos)
                return true;
            SDL_Delay(20);
        }
        return false;
    }

    class ClipboardTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            s_Server.reset(new XvfbServer());
            std::string error;
            if (!s_Server->Start(320, 240, error))
                s_Skip = "no X server: " + error;
            else if (FindChildProgram("xclip").empty())
                s_Skip = "xclip is not installed";
            else if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
                s_Skip = std::string("no SDL video: ") + SDL_GetError();
        }
        static void TearDownTestSuite()
        {
            if (SDL_WasInit(SDL_INIT_VIDEO))
                SDL_QuitSubSystem(SDL_INIT_VIDEO);
            s_Server.reset();
        }
        void SetUp() override
        {
            if (!s_Skip.empty())
                GTEST_SKIP() << s_Skip;
        }
        static std::unique_ptr<XvfbServer> s_Server;
        static std::string s_Skip;
    };
    std::unique_ptr<XvfbServer> ClipboardTest::s_Server;
    std::string ClipboardTest::s_Skip;
}

TEST_F(ClipboardTest, TextSetByThePlayerIsWhatOtherProgramsRead)
{
    struct Case
    {
        std::string set;
        std::string read;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"", ""},
        {std::string("a\0b", 3), "a"},
        {"gr\xC3\xBCn \xE2\x9C\x93\nzwei Zeilen", "gr\xC3\xBCn \xE2\x9C\x93\nzwei Zeilen"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.read);
        SetCopyBuffer(c.set);
        EXPECT_EQ(c.read, RunWhilePumping("xclip -selection clipboard -o 2>/dev/null"));
        EXPECT_EQ(c.read, GetCopyBuffer());
    }
}

TEST_F(ClipboardTest, TextOfOtherProgramsIsReadUnlessItIsNoUTF8Text)
{
    struct Case
    {
        std::string bytes;
        std::string target;
        std::string read;
    };
    const Case cases[] = {
        {"from outside \xE2\x82\xAC", "UTF8_STRING", "from outside \xE2\x82\xAC"},
        {"\x89PNG\r\n\x1a\n-not-text", "image/png", ""},
        {"broken \xFF\xFE bytes", "UTF8_STRING", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.target + " " + c.read);
        ASSERT_TRUE(PutFromOutside(c.bytes, c.target));
        EXPECT_EQ(c.read, GetCopyBuffer());
    }
}

TEST(ClipboardWithoutVideo, APlayerWithoutAWindowSystemKeepsTheTextItself)
{
    ASSERT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));
    EXPECT_EQ("", GetCopyBuffer());
    SetCopyBuffer(std::string("kept\0cut", 8));
    EXPECT_EQ("kept", GetCopyBuffer());
    SetCopyBuffer("");
    EXPECT_EQ("", GetCopyBuffer());
}
