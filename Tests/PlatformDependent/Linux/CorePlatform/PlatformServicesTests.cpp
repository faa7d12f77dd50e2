#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include "PlatformDependent/Linux/CorePlatform/PlatformServices.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

using testutil::ReadFile;
using testutil::TempFolder;
using testutil::WriteFile;

TEST(StartupClock, ASetBackClockHoldsTheLastValueThenRisesFromIt)
{
    // Raw readings of a wall clock; the second column is what the process sees.
    struct Step { double raw; double expected; };
    const Step steps[] = {
        {1000.0, 0.0},
        {1002.0, 2.0},
        {1005.0, 5.0},
        {995.0, 5.0},   // set back by 10 seconds
        {995.5, 5.5},
        {997.0, 7.0},
        {996.5, 6.5},   // half a second back falls with the clock
        {995.6, 5.6},   // 0.9 below the last value: still followed
        {994.5, 5.6},   // 1.1 below: held
        {995.0, 6.1},
    };
    StartupClock clock;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.raw);
        EXPECT_NEAR(clock.Sample(step.raw), step.expected, 1e-9);
    }
}

TEST(PlatformServices, TimeSinceStartupStartsNearZeroAndNeverFalls)
{
    double first = GetTimeSinceStartup();
    EXPECT_GE(first, 0.0);
    double last = first;
    for (int i = 0; i < 1000; ++i)
    {
        double now = GetTimeSinceStartup();
        EXPECT_GE(now, last);
        last = now;
    }
}

TEST(PlatformServices, PathsAndFileChecks)
{
    TempFolder folder;
    WriteFile(folder / "five", "12345");
    mkdir((folder / "sub").c_str(), 0755);

    EXPECT_TRUE(IsPathCreated(folder / "five"));
    EXPECT_TRUE(IsPathCreated(folder / "sub"));
    EXPECT_FALSE(IsPathCreated(folder / "missing"));
    EXPECT_EQ(GetFileSize(folder / "five"), 5);
    EXPECT_EQ(GetFileSize(folder / "missing"), -1);

    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    EXPECT_EQ(GetApplicationExecutablePath(), exe);
    EXPECT_EQ(GetApplicationPath(), DeleteLastPathNameComponent(exe));
    EXPECT_EQ(GetApplicationFolder(), GetApplicationPath());
    EXPECT_EQ(GetApplicationExecutableFileSize(), GetFileSize(exe));
}

TEST(PlatformServices, CreateFileMakesOnlyNewEmptyFilesWithShortNames)
{
    TempFolder folder;
    struct Case { std::string name; bool created; };
    const Case cases[] = {
        {"new file", true},
        {std::string(254, 'a'), true},
        {std::string(255, 'b'), false},
        {"missing folder/file", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name.size());
        EXPECT_EQ(CreateFile(folder / c.name, 0, 0), c.created);
        EXPECT_EQ(IsPathCreated(folder / c.name), c.created);
    }
    EXPECT_EQ(GetFileSize(folder / "new file"), 0);
    WriteFile(folder / "existing", "keep");
    EXPECT_FALSE(CreateFile(folder / "existing", 0, 0));
    EXPECT_EQ(ReadFile(folder / "existing"), "keep");
}

TEST(PlatformServices, LoadedLibrariesStartWithTheExecutable)
{
    std::vector<std::string> libraries = GetLoadedDylibs();
    ASSERT_GE(libraries.size(), 2u);
    EXPECT_EQ(libraries[0], GetApplicationExecutablePath());
    bool hasC = false;
    for (const std::string& name : libraries)
        hasC |= name.find("libc.so") != std::string::npos;
    EXPECT_TRUE(hasC);
    EXPECT_GT(GetLoadedDylibFileSize(), GetApplicationExecutableFileSize());
}

TEST(PlatformServices, ValidURLs)
{
    struct Case { const char* url; bool valid; };
    const Case cases[] = {
        {"https://example.com/path?q=1&r=2#frag", true},
        {"mailto:someone@example.com", true},
        {"file:///tmp/a%20b", true},
        {"http://example.com/$(touch%20x);'", true},
        {"example.com", false},
        {"-o http://x", false},
        {"http://example.com/a b", false},
        {"http://example.com/\"quoted\"", false},
        {"http://example.com/%zz", false},
        {"http://example.com/%2", false},
        {"1http://x", false},
        {"http://caf\xc3\xa9.com", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsValidURL(c.url), c.valid);
    }
}

// A stand-in xdg-open on PATH records its arguments; shell characters in the URL reach it untouched.
TEST(PlatformServices, OpenURLPassesTheURLAsOneArgumentWithoutAShell)
{
    TempFolder folder;
    const std::string script = folder / "xdg-open";
    WriteFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
    chmod(script.c_str(), 0755);
    const std::string url = "http://example.com/$(touch%20" + folder.path + "/pwned);touch%20x&y='z'";

    int status = RunInChild([&] {
        setenv("PATH", (folder.path + ":" + getenv("PATH")).c_str(), 1);
        if (OpenURL("not a url"))
            return 1;
        if (!OpenURL(url))
            return 2;
        for (int i = 0; i < 1000 && !IsPathCreated(script + ".args"); ++i)
            usleep(10000);
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(script + ".args"), url + "\n");
    EXPECT_FALSE(IsPathCreated(folder / "pwned"));
}

TEST(PlatformServices, ProxyFromTheEnvironment)
{
    struct Case
    {
        const char* url;
        std::vector<std::pair<const char*, const char*>> environment;
        bool found;
        const char* proxy;
        const char* credentials;
    };
    const Case cases[] = {
        {"http://example.com/a", {{"http_proxy", "http://proxy.local:3128"}}, true, "proxy.local:3128", ""},
        {"http://example.com/a", {{"http_proxy", "http://user:p%40ss@proxy.local:8080/"}}, true, "proxy.local:8080", "user:p@ss"},
        {"http://example.com/a", {{"http_proxy", "user@proxy.local:8080"}}, true, "proxy.local:8080", "user:"},
        {"http://example.com/a", {{"http_proxy", "proxy.local"}}, true, "proxy.local:1080", ""},
        {"http://example.com/a", {{"HTTP_PROXY", "proxy.local:1"}}, false, "", ""},
        {"https://example.com/a", {{"HTTPS_PROXY", "secure.local:443"}}, true, "secure.local:443", ""},
        {"https://example.com/a", {{"http_proxy", "plain.local:80"}}, false, "", ""},
        {"ftp://example.com/a", {{"all_proxy", "socks.local:9050"}}, true, "socks.local:9050", ""},
        {"http://www.example.com/", {{"http_proxy", "p:1"}, {"no_proxy", "localhost, .example.com"}}, false, "", ""},
        {"http://notexample.com/", {{"http_proxy", "p:1"}, {"no_proxy", "example.com"}}, true, "p:1", ""},
        {"http://anything/", {{"http_proxy", "p:1"}, {"NO_PROXY", "*"}}, false, "", ""},
        {"http://example.com/", {{"http_proxy", "p:99999"}}, false, "", ""},
        {"http://example.com/", {}, false, "", ""},
        {"not a url", {{"http_proxy", "p:1"}}, false, "", ""},
    };
    const char* names[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "ftp_proxy", "FTP_PROXY",
                           "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url + std::string(" ") + (c.environment.empty() ? "" : c.environment[0].second));
        for (const char* name : names)
            unsetenv(name);
        for (const auto& variable : c.environment)
            setenv(variable.first, variable.second, 1);
        std::string proxy = "stale", credentials = "stale";
        EXPECT_EQ(GetProxyForURL(c.url, proxy, credentials), c.found);
        EXPECT_EQ(proxy, c.proxy);
        EXPECT_EQ(credentials, c.credentials);
    }
    for (const char* name : names)
        unsetenv(name);
}

TEST(PlatformServices, PluginLibraryInsideTheApplicationOrTheBareName)
{
    const std::string plugins = AppendPathName(GetApplicationPath(), "Contents/Plugins");
    ASSERT_TRUE(std::filesystem::create_directories(plugins + "/FolderPlugin.bundle"));
    WriteFile(plugins + "/FilePlugin.bundle", "library");

    EXPECT_STREQ(FindPluginExecutable("FilePlugin"), (plugins + "/FilePlugin.bundle").c_str());
    EXPECT_STREQ(FindPluginExecutable("FolderPlugin"), "FolderPlugin");
    EXPECT_STREQ(FindPluginExecutable("MissingPlugin"), "MissingPlugin");
    EXPECT_EQ(FindPluginExecutable(nullptr), nullptr);

    std::error_code removeError;
    std::filesystem::remove_all(AppendPathName(GetApplicationPath(), "Contents"), removeError);
}
