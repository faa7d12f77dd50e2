// The downloads', the asset bundles' and legacy animation's C# suites, each run by the player program in batch mode on a small
// data folder of its own; every case the suite reports must pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Runtime/Export/DownloadTestSupport.h"

namespace
{
    bool LogContains(const std::string& text, const std::string& part)
    {
        return text.find(part) != std::string::npos;
    }

    size_t Count(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    // A data folder whose first level holds one game object running the suite's class, after the rest of
    // the scene description given.
    ::testing::AssertionResult WriteSuiteFolder(PlayerSandbox& sandbox, const std::string& suiteClass,
                                                const std::vector<std::string>& moreArguments = {}, const std::string& moreScene = "",
                                                const std::string& suiteProperties = "")
    {
        const std::string scene = sandbox.Root() + "/suite.scene";
        WriteTextFile(scene, moreScene + "gameobject Suite\n" + suiteProperties + "  script EndToEndScripts.dll " + suiteClass + "\n");
        std::vector<std::string> arguments = { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin", "Suite Game",
                                               "--scene", "mainData=" + scene, "sharedassets0.assets=" };
        arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
        std::string output;
        if (!sandbox.WriteDataFolder("Data", arguments, &output))
            return ::testing::AssertionFailure() << output;
        return AddAssemblies(sandbox);
    }

    // The suite's log from start to its "done" line, with no failed case and no exception.
    void ExpectSuitePassed(const std::string& suite, const ChildResult& run, const std::string& log)
    {
        EXPECT_FALSE(run.timedOut) << run.output;
        EXPECT_EQ(0, run.exitStatus) << run.output;
        EXPECT_TRUE(LogContains(log, suite + " done: ")) << log;
        EXPECT_TRUE(LogContains(log, " checks, 0 failed\n")) << log;
        EXPECT_FALSE(LogContains(log, suite + " FAIL")) << log;
        EXPECT_FALSE(LogContains(log, "Exception")) << log;
    }
}

// Scripts/DownloadSuite.cs against the loopback download server, with a text asset in its level.
TEST(ScriptSuite, DownloadSuitePassesInThePlayer)
{
    downloadtest::NoProxyEnvironment noProxy;
    downloadtest::LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::string folder = server.GetFolder();
    WriteTextFile(folder + "/text.txt", "gr\xC3\xBC\xC3\x9F" "e\n");
    WriteTextFile(folder + "/page.txt", "page\n");
    // 2x2 RGBA, rows red, green / blue, white at alpha 128, written by Python's zlib and struct.
    const unsigned char png[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49,
        0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34, 0x08, 0x34, 0x00, 0x00, 0x49,
        0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82
    };
    WriteTextFile(folder + "/image.png", std::string(reinterpret_cast<const char*>(png), sizeof(png)));

    PlayerSandbox sandbox;
    // The level's text asset: a zero byte inside, a byte that is not UTF-8 after it.
    WriteTextFile(sandbox.Root() + "/notes.bin", std::string("before\0after\xff", 13));
    ASSERT_TRUE(WriteSuiteFolder(sandbox, "DownloadSuite", {}, "textasset Notes\n  file notes.bin\n"));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", logFile }, 120,
                                          { "NERIN_TEST_SERVER=" + server.URL(""), "NERIN_TEST_FOLDER=" + folder });
    const std::string log = ReadTextFile(logFile);
    ExpectSuitePassed("DownloadSuite", run, log);
    EXPECT_TRUE(LogContains(log, "DownloadSuite: log writer")) << log;
    // The log writer wrote its text once and nothing for null.
    EXPECT_EQ(Count(log, "DownloadSuite log writer: written as it is\n"), 1u) << log;
    EXPECT_EQ(Count(log, "had the following error when downloading.\n404 Not Found"), 1u) << log;
}

// Scripts/BundleSuite.cs on a bundle the data-folder writer puts in the data folder.
TEST(ScriptSuite, BundleSuitePassesInThePlayer)
{
    PlayerSandbox sandbox;
    const std::string bundle = sandbox.Root() + "/bundle.scene";
    WriteTextFile(bundle, "gameobject Sphere\n  meshfilter sphere\ngameobject Cube\n  meshfilter cube\n");
    ASSERT_TRUE(WriteSuiteFolder(sandbox, "BundleSuite", { "--bundle", "StreamingAssets/suite.nerinbundle=" + bundle }));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", logFile });
    const std::string log = ReadTextFile(logFile);
    ExpectSuitePassed("BundleSuite", run, log);
    EXPECT_TRUE(LogContains(log, "BundleSuite: game center")) << log;
    // The junk's mount is refused with a message, once.
    EXPECT_EQ(Count(log, "Error parsing asset bundle"), 1u) << log;
}

// Scripts/AnimationSuite.cs on a game object whose legacy Animation plays a looping clip of the data folder,
// with an event that calls the suite.
TEST(ScriptSuite, AnimationSuitePassesInThePlayer)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteSuiteFolder(sandbox, "AnimationSuite", {}, "",
                                 "  animation Swing wrap 2\n  rotationkey 0 0 0 0\n  rotationkey 0.5 90 0 0\n  animationevent 0.1 OnSwingEvent\n"));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", logFile });
    const std::string log = ReadTextFile(logFile);
    ExpectSuitePassed("AnimationSuite", run, log);
    EXPECT_TRUE(LogContains(log, "AnimationSuite: clip length")) << log;
}

// Scripts/AvatarSuite.cs: avatars built from hierarchies the suite makes, and the human trait tables.
TEST(ScriptSuite, AvatarSuitePassesInThePlayer)
{
    PlayerSandbox sandbox;
    ASSERT_TRUE(WriteSuiteFolder(sandbox, "AvatarSuite"));
    const std::string logFile = sandbox.Root() + "/run.log";
    ChildResult run = sandbox.RunPlayer({ "-batchmode", "-logfile", logFile });
    const std::string log = ReadTextFile(logFile);
    ExpectSuitePassed("AvatarSuite", run, log);
    EXPECT_TRUE(LogContains(log, "AvatarSuite: human trait")) << log;
    // The build from null arrays logs the first missing bone, once; so does the missing root-motion
    // transform.
    EXPECT_EQ(Count(log, "AvatarBuilder 'Lone': Required human bone 'Hips' not found"), 1u) << log;
    EXPECT_EQ(Count(log, "AvatarBuilder 'Top': Cannot find root motion transform 'Nowhere'"), 1u) << log;
    EXPECT_EQ(Count(log, "AvatarBuilder 'Rig'"), 0u) << log;
}
