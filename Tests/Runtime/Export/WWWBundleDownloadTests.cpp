#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Export/WWWBundleDownload.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Tests/Runtime/AssetBundles/AssetBundleTestSupport.h"
#include "Tests/Runtime/Export/DownloadTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

using downloadtest::DownloadHandle;
using downloadtest::LoopbackServer;

namespace
{
    class WWWBundleDownloadTest : public BundleTest::AssetBundleTest
    {
    protected:
        static WWW* Get(const std::string& url) { return WWW::Create(url.c_str(), nullptr, -1, WWWHeaders(), true, false, 0, 0); }

        downloadtest::NoProxyEnvironment noProxy;
        PythonScriptRun run;
    };
}

// A bundle container served over HTTP feeds the download's web stream; once done, the download's bundle
// mounts from that stream under the URL, loads its assets and is the same bundle when asked again.
TEST_F(WWWBundleDownloadTest, ADownloadedContainerMountsAndLoads)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::string container = BundleTest::WriteRawBundle(run, "sample.bundle", { BundleTest::MakeSampleBundleFile() });
    BundleTest::WriteFile(server.GetFolder() + "/sample.bundle", BundleTest::ReadFile(container));

    DownloadHandle download(Get(server.URL("/file/sample.bundle")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
    ASSERT_NE(download->GetNerinWebStream(), nullptr);

    LogCapture log;
    AssetBundle* bundle = ExtractAssetBundle(*download);
    ASSERT_NE(bundle, nullptr) << ::testing::PrintToString(log.Messages());
    EXPECT_TRUE(log.Messages().empty()) << ::testing::PrintToString(log.Messages());
    EXPECT_EQ(bundle->GetWebStream(), download->GetNerinWebStream());
    EXPECT_TRUE(GetPersistentManager().IsStreamLoaded("CAB-test"));
    Object* main = LoadMainObjectFromAssetBundle(*bundle);
    ASSERT_NE(main, nullptr);
    EXPECT_STREQ(main->GetName(), "Sphere");
    Object* cube = LoadNamedObjectFromAssetBundle(*bundle, "assets/cube.prefab", AssetBundleClassFilter(ClassID(GameObject)));
    ASSERT_NE(cube, nullptr);
    EXPECT_STREQ(cube->GetName(), "Cube");

    EXPECT_EQ(ExtractAssetBundle(*download), bundle);
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded("CAB-test"));
}

// A failed download logs its error and mounts nothing; so does one still running (without blocking), and
// a finished download of bytes that are no container gives null.
TEST_F(WWWBundleDownloadTest, FailedRunningAndPlainDownloadsGiveNull)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    LogCapture log;

    DownloadHandle missing(Get(server.URL("/status/404")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*missing));
    EXPECT_EQ(ExtractAssetBundle(*missing), nullptr);
    EXPECT_EQ(log.Count("You are trying to load data from a www stream which had the following error when downloading.\n404"), 1)
        << ::testing::PrintToString(log.Messages());

    DownloadHandle slow(Get(server.URL("/drip/100000/200")));
    EXPECT_EQ(ExtractAssetBundle(*slow), nullptr);
    EXPECT_EQ(log.Count("which has not completed the download yet"), 1) << ::testing::PrintToString(log.Messages());
    slow->Cancel();

    DownloadHandle plain(Get(server.URL("/bytes/1000")));
    ASSERT_TRUE(downloadtest::WaitUntilDone(*plain));
    EXPECT_EQ(plain->GetNerinWebStream(), nullptr);
    EXPECT_EQ(ExtractAssetBundle(*plain), nullptr);
    EXPECT_EQ(log.Count("The asset bundle '" + server.URL("/bytes/1000") + "' can't be loaded: Error parsing asset bundle"), 1)
        << ::testing::PrintToString(log.Messages());
}

// A container whose header size or level count is damaged never makes a web stream: its bundle is null
// with an error naming the URL.
TEST_F(WWWBundleDownloadTest, AContainerWithADamagedHeaderGivesNullWithAnErrorNamingTheURL)
{
    LoopbackServer server;
    ASSERT_TRUE(server.IsRunning());
    const std::vector<uint8_t> good = BundleTest::ReadFile(BundleTest::WriteRawBundle(run, "sample.bundle", { BundleTest::MakeSampleBundleFile() }));
    // Signature, format version, two version strings, reserved count, then the header size and, after the
    // levels before streaming, the level count (big-endian words).
    const std::string text(good.begin(), good.end());
    const size_t firstVersion = text.find('\0') + 1 + 4;
    const size_t secondVersion = text.find('\0', firstVersion) + 1;
    const size_t headerSize = text.find('\0', secondVersion) + 1 + 4;
    const struct
    {
        const char* name;
        size_t at;
    } cases[] = { { "header-size.bundle", headerSize }, { "level-count.bundle", headerSize + 8 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> damaged = good;
        for (size_t i = 0; i < 4; ++i)
            damaged[c.at + i] = 0x7F;
        BundleTest::WriteFile(server.GetFolder() + "/" + c.name, damaged);
        const std::string url = server.URL(std::string("/file/") + c.name);
        DownloadHandle download(Get(url));
        ASSERT_TRUE(downloadtest::WaitUntilDone(*download));
        LogCapture log;
        EXPECT_EQ(ExtractAssetBundle(*download), nullptr);
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{ "The asset bundle '" + url + "' can't be loaded: Error parsing asset bundle" }));
    }
}
