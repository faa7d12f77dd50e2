#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <limits>
#include <memory>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "PlatformDependent/Linux/CorePlatform/AtomicFile.h"
#include "PlatformDependent/Linux/CorePlatform/PlayerPrefs.h"
#include "Runtime/Utilities/ApplicationPaths.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/Engine/TestPlayerInfo.h"

using testutil::ReadFile;
using testutil::TempFolder;
using testutil::WriteFile;

TEST(PlayerPrefsStore, ValuesSurviveASaveAndAReload)
{
    TempFolder folder;
    const std::string path = folder / "sub/game.playerprefs";
    const std::string awkwardKey = "key with = and \\ and\nnewline\r";
    const std::string awkwardValue = "value = \\n literal\nreal newline \xc3\xa9";
    {
        PlayerPrefsStore store(path);
        EXPECT_TRUE(store.SetInt("int max", std::numeric_limits<int>::max()));
        EXPECT_TRUE(store.SetInt("int min", std::numeric_limits<int>::min()));
        EXPECT_TRUE(store.SetFloat("tenth", 0.1f));
        EXPECT_TRUE(store.SetFloat("tiny", 1.0e-40f));
        EXPECT_TRUE(store.SetFloat("negative zero", -0.0f));
        EXPECT_TRUE(store.SetFloat("infinity", std::numeric_limits<float>::infinity()));
        EXPECT_TRUE(store.SetString(awkwardKey, awkwardValue));
        EXPECT_TRUE(store.SetString("empty", ""));
        ASSERT_TRUE(store.Sync());
    }
    PlayerPrefsStore reloaded(path);
    EXPECT_EQ(reloaded.GetInt("int max", 0), std::numeric_limits<int>::max());
    EXPECT_EQ(reloaded.GetInt("int min", 0), std::numeric_limits<int>::min());
    EXPECT_EQ(reloaded.GetFloat("tenth", 0), 0.1f);
    EXPECT_EQ(reloaded.GetFloat("tiny", 0), 1.0e-40f);
    EXPECT_TRUE(std::signbit(reloaded.GetFloat("negative zero", 1)));
    EXPECT_EQ(reloaded.GetFloat("infinity", 0), std::numeric_limits<float>::infinity());
    EXPECT_EQ(reloaded.GetString(awkwardKey, "default"), awkwardValue);
    EXPECT_TRUE(reloaded.HasKey("empty"));
    EXPECT_EQ(reloaded.GetString("empty", "default"), "");
}

TEST(PlayerPrefsStore, ReadingAsAnotherTypeGivesTheDefault)
{
    PlayerPrefsStore store;
    store.SetInt("i", 7);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "12");
    struct Case { const char* key; int intResult; float floatResult; const char* stringResult; };
    const Case cases[] = {
        {"i", 7, -1.0f, "default"},
        {"f", -1, 2.5f, "default"},
        {"s", -1, -1.0f, "12"},
        {"missing", -1, -1.0f, "default"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.GetInt(c.key, -1), c.intResult);
        EXPECT_EQ(store.GetFloat(c.key, -1.0f), c.floatResult);
        EXPECT_EQ(store.GetString(c.key, "default"), c.stringResult);
    }
}

TEST(PlayerPrefsStore, AtSignAndUnderscoreNameTheSameKey)
{
    PlayerPrefsStore store;
    store.SetInt("player@1 score", 10);
    EXPECT_EQ(store.GetInt("player_1 score", 0), 10);
    EXPECT_TRUE(store.HasKey("player@1 score"));
    store.SetInt("player_1 score", 11);
    EXPECT_EQ(store.GetInt("player@1 score", 0), 11);
    store.DeleteKey("player@1 score");
    EXPECT_FALSE(store.HasKey("player_1 score"));
    EXPECT_EQ(GetPreferencesKey("a@b@@c"), "a_b__c");
}

TEST(PlayerPrefsStore, AStringThatIsNotUTF8RemovesTheKeyAndReportsFailure)
{
    PlayerPrefsStore store;
    store.SetString("name", "old");
    EXPECT_FALSE(store.SetString("name", "bad \xc3\x28 bytes"));
    EXPECT_FALSE(store.HasKey("name"));
}

TEST(PlayerPrefsStore, DeleteAllRemovesEveryValueFromTheFile)
{
    TempFolder folder;
    const std::string path = folder / "p.playerprefs";
    PlayerPrefsStore store(path);
    store.SetInt("a", 1);
    store.SetString("b", "x");
    store.Sync();
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("a"));
    ASSERT_TRUE(store.Sync());
    EXPECT_EQ(ReadFile(path), "");
}

// A set that leaves every value as it was writes nothing (the file, removed behind the store's back,
// stays away); a changed value, a new key (even one set to 0) or a changed type writes again.
TEST(PlayerPrefsStore, SettingTheValuesKeysHaveWritesNothing)
{
    TempFolder folder;
    const std::string path = folder / "p.playerprefs";
    PlayerPrefsStore store(path);
    store.SetInt("width", 1024);
    store.SetFloat("zero", 0.0f);
    store.SetString("name", "x");
    ASSERT_TRUE(store.Sync());
    struct Case { const char* what; void (*set)(PlayerPrefsStore&); bool writes; };
    const Case cases[] = {
        {"the same values", [](PlayerPrefsStore& s) { s.SetInt("width", 1024); s.SetFloat("zero", 0.0f); s.SetString("name", "x"); }, false},
        {"a changed int", [](PlayerPrefsStore& s) { s.SetInt("width", 800); }, true},
        {"negative zero for zero", [](PlayerPrefsStore& s) { s.SetFloat("zero", -0.0f); }, true},
        {"a changed string", [](PlayerPrefsStore& s) { s.SetString("name", "y"); }, true},
        {"a new key set to 0", [](PlayerPrefsStore& s) { s.SetInt("new", 0); }, true},
        {"another type", [](PlayerPrefsStore& s) { s.SetString("width", "800"); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::remove(path.c_str());
        c.set(store);
        ASSERT_TRUE(store.Sync());
        struct stat info;
        EXPECT_EQ(c.writes, stat(path.c_str(), &info) == 0);
    }
}

// The file layout, written out by hand.
TEST(PlayerPrefsStore, WritesTheDocumentedLineLayout)
{
    TempFolder folder;
    const std::string path = folder / "p.playerprefs";
    PlayerPrefsStore store(path);
    store.SetInt("Screenmanager Resolution Width", 1024);
    store.SetFloat("volume", 0.5f);
    store.SetFloat("third", 1.0f / 3.0f);
    store.SetString("a=b", "line1\nline2\\");
    store.SetInt("neg", -42);
    ASSERT_TRUE(store.Sync());
    EXPECT_EQ(ReadFile(path),
              "i:Screenmanager Resolution Width=1024\n"
              "s:a\\eb=line1\\nline2\\\\\n"
              "i:neg=-42\n"
              "f:third=0.33333334\n"
              "f:volume=0.5\n");
}

TEST(PlayerPrefsStore, ReadsAHandWrittenFileAndSkipsDamagedLines)
{
    TempFolder folder;
    const std::string path = folder / "p.playerprefs";
    WriteFile(path,
              "i:wide=4294967301\n"        // written by another program: 2^32 + 5
              "i:negative wide=-4294967297\n"
              "f:speed=12.25\n"
              "s:greeting=hello\\eworld\\n\n"
              "i:twice=1\n"
              "i:twice=2\n"
              "garbage line\n"
              "x:unknown type=1\n"
              "i:not a number=12abc\n"
              "f:bad float=\n"
              "\n"
              "s:last=no newline at end");
    PlayerPrefsStore store(path);
    EXPECT_EQ(store.GetInt("wide", 0), 5);
    EXPECT_EQ(store.GetInt("negative wide", 0), -1);
    EXPECT_EQ(store.GetFloat("speed", 0), 12.25f);
    EXPECT_EQ(store.GetString("greeting", ""), "hello=world\n");
    EXPECT_EQ(store.GetInt("twice", 0), 2);
    EXPECT_FALSE(store.HasKey("unknown type"));
    EXPECT_FALSE(store.HasKey("not a number"));
    EXPECT_FALSE(store.HasKey("bad float"));
    EXPECT_EQ(store.GetString("last", ""), "no newline at end");
}

TEST(PlayerPrefsStore, ChangesMadeBeforeTheFileIsKnownWinOverTheFile)
{
    TempFolder folder;
    const std::string path = folder / "p.playerprefs";
    WriteFile(path, "i:kept=1\ni:overwritten=2\ni:deleted=3\n");
    PlayerPrefsStore store;
    store.SetInt("overwritten", 20);
    store.DeleteKey("deleted");
    EXPECT_FALSE(store.Sync());
    ASSERT_TRUE(store.AttachFile(path));
    EXPECT_EQ(store.GetInt("kept", 0), 1);
    EXPECT_EQ(store.GetInt("overwritten", 0), 20);
    EXPECT_FALSE(store.HasKey("deleted"));
    ASSERT_TRUE(store.Sync());
    EXPECT_EQ(ReadFile(path), "i:kept=1\ni:overwritten=20\n");

    PlayerPrefsStore clearedFirst;
    clearedFirst.DeleteAll();
    clearedFirst.SetInt("new", 5);
    ASSERT_TRUE(clearedFirst.AttachFile(path));
    EXPECT_FALSE(clearedFirst.HasKey("kept"));
    ASSERT_TRUE(clearedFirst.Sync());
    EXPECT_EQ(ReadFile(path), "i:new=5\n");
}

TEST(PlayerPrefsStore, AFailedSaveKeepsTheValuesAndTheOldFile)
{
    TempFolder folder;
    // A plain file where the store's folder should be.
    WriteFile(folder / "blocker", "x");
    PlayerPrefsStore blocked(folder / "blocker/p.playerprefs");
    blocked.SetInt("a", 1);
    EXPECT_FALSE(blocked.Sync());
    EXPECT_EQ(blocked.GetInt("a", 0), 1);

    // A path that exists but cannot be read as a file is never overwritten.
    mkdir((folder / "dir.playerprefs").c_str(), 0755);
    PlayerPrefsStore unreadable;
    EXPECT_FALSE(unreadable.AttachFile(folder / "dir.playerprefs"));
    unreadable.SetInt("a", 1);
    EXPECT_FALSE(unreadable.Sync());
    struct stat st;
    ASSERT_EQ(stat((folder / "dir.playerprefs").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

namespace
{
    // Enough entries that one save takes many write calls.
    void FillStore(PlayerPrefsStore& store, const std::string& generation, int count, size_t valueBytes = 100)
    {
        for (int i = 0; i < count; ++i)
            store.SetString("key " + std::to_string(i), generation + std::string(valueBytes, 'x'));
        store.SetString("generation", generation);
    }

    // Whole and of one generation: every key is there and holds the generation's value.
    std::string GenerationOfFile(const std::string& path, int count, size_t valueBytes = 100)
    {
        PlayerPrefsStore store(path);
        std::string generation = store.GetString("generation", "");
        for (int i = 0; i < count; ++i)
        {
            if (store.GetString("key " + std::to_string(i), "") != generation + std::string(valueBytes, 'x'))
                return "torn";
        }
        return generation;
    }
}

// The child dies from the file-size limit in the middle of writing the new contents.
TEST(PlayerPrefsStore, ACrashHalfWayThroughASaveLeavesThePreviousFile)
{
    TempFolder folder;
    const std::string path = folder / "p.playerprefs";
    const int count = 2000;
    {
        PlayerPrefsStore store(path);
        FillStore(store, "old", count);
        ASSERT_TRUE(store.Sync());
    }
    const std::string before = ReadFile(path);
    ASSERT_GT(before.size(), 100000u);

    ChildProcess child;
    ASSERT_TRUE(child.StartFunction([&] {
        PlayerPrefsStore store(path);
        FillStore(store, "newer", count);
        rlimit limit = {rlim_t(before.size() / 2), rlim_t(before.size() / 2)};
        setrlimit(RLIMIT_FSIZE, &limit);
        store.Sync();
        return 0;
    }));
    const pid_t pid = child.GetPid();
    const ChildResult result = child.Wait();
    ASSERT_NE(0, result.signal) << result.Describe();
    EXPECT_EQ(result.signal, SIGXFSZ);

    // The half-written temporary file is there; the real file is untouched.
    struct stat st;
    ASSERT_EQ(stat(GetAtomicWriteTemporaryPathForProcess(path, pid).c_str(), &st), 0);
    EXPECT_GT(st.st_size, 0);
    EXPECT_EQ(ReadFile(path), before);
    EXPECT_EQ(GenerationOfFile(path, count), "old");

    // The next run saves over it normally.
    PlayerPrefsStore store(path);
    FillStore(store, "next", count);
    ASSERT_TRUE(store.Sync());
    EXPECT_EQ(GenerationOfFile(path, count), "next");
}

// Killed from outside right after it opened a file to save into, the file is always one whole generation.
TEST(PlayerPrefsStore, KillingAProcessThatKeepsSavingNeverTearsTheFile)
{
    TempFolder folder;
    const std::string path = folder / "p.playerprefs";
    const int count = 100;
    const size_t valueBytes = 10000;
    for (int round = 0; round < 4; ++round)
    {
        SCOPED_TRACE(round);
        int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, folder.path.c_str(), IN_OPEN), 0);
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        ChildProcess child;
        ASSERT_TRUE(child.StartFunction([&]() -> int {
            close(pipeFds[0]);
            close(watch);
            // Two generations filled once; the loop does little but save them in turn.
            PlayerPrefsStore first(path), second(path);
            FillStore(first, "first", count, valueBytes);
            FillStore(second, "second", count, valueBytes);
            first.Sync();
            char c = 1;
            (void)!write(pipeFds[1], &c, 1);
            for (int save = 1;; ++save)
            {
                PlayerPrefsStore& store = save % 2 ? second : first;
                store.SetString("generation", save % 2 ? "second" : "first");
                store.Sync();
            }
        }));
        const pid_t pid = child.GetPid();
        // A failed check below must not leave the child saving forever: the child's end kills it.
        struct CloseWatch
        {
            int watch;
            ~CloseWatch() { close(watch); }
        } closeWatch{watch};
        close(pipeFds[1]);
        char c = 0;
        ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
        close(pipeFds[0]);
        // Kills at the first or the second save, as soon as the file to be written is opened.
        int opens = 0;
        alignas(inotify_event) char events[4096];
        while (opens <= round % 2)
        {
            ssize_t got = read(watch, events, sizeof(events));
            ASSERT_GT(got, 0);
            for (char* at = events; at < events + got;)
            {
                const inotify_event* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && strncmp(event->name, "p.playerprefs", 13) == 0)
                    ++opens;
                at += sizeof(inotify_event) + event->len;
            }
        }
        child.Stop(SIGKILL, 0);
        std::string generation = GenerationOfFile(path, count, valueBytes);
        EXPECT_TRUE(generation == "first" || generation == "second") << generation;
        unlink(GetAtomicWriteTemporaryPathForProcess(path, pid).c_str());
    }
}

namespace
{
    bool TestGameNames(std::string& company, std::string& product)
    {
        company = "Test Company";
        product = "Test Game";
        return true;
    }
}

// The process-wide store, in separate processes as separate runs of a game would be.
TEST(PlayerPrefs, ValuesSurviveARestartInTheConfigFolder)
{
    TempFolder folder;
    const std::string config = folder / "config";
    auto run = [&](const std::function<int()>& body) {
        return RunInChild([&] {
            setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            return body();
        });
    };

    EXPECT_EQ(run([] {
        // Before the game's identity is known nothing can be saved, but values are kept.
        PlayerPrefs::SetInt("early", 1);
        if (PlayerPrefs::Sync() || !PlayerPrefs::GetPreferencesFilePath().empty())
            return 1;
        SetTestPlayerInfo(TestGameNames, nullptr, nullptr);
        PlayerPrefs::SetString("name@1", "player");
        PlayerPrefs::SetFloat("volume", 0.75f);
        return PlayerPrefs::Sync() ? 0 : 2;
    }), 0);
    EXPECT_EQ(ReadFile(config + "/Nerin/Test Game.playerprefs"), "i:early=1\ns:name_1=player\nf:volume=0.75\n");

    EXPECT_EQ(run([] {
        SetTestPlayerInfo(TestGameNames, nullptr, nullptr);
        if (PlayerPrefs::GetInt("early", 0) != 1 || PlayerPrefs::GetString("name_1", "") != "player" ||
            PlayerPrefs::GetFloat("volume", 0) != 0.75f)
            return 1;
        PlayerPrefs::DeleteKey("early");
        return PlayerPrefs::Sync() ? 0 : 2;
    }), 0);
    EXPECT_EQ(ReadFile(config + "/Nerin/Test Game.playerprefs"), "s:name_1=player\nf:volume=0.75\n");
}
