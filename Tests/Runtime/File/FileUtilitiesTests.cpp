#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/File/File.h"
#include "Runtime/File/FileUtilities.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

using testutil::ReadFile;
using testutil::TempFolder;
using testutil::WriteFile;

TEST(FileUtilities, WholeFileReadsAndWrites)
{
    TempFolder tmp;
    const std::string path = tmp / "nine.bin";
    ASSERT_TRUE(WriteBytesToFile("123456789", 9, path));
    EXPECT_EQ(GetFileLength(path), 9);

    char buffer[10];
    memset(buffer, '#', sizeof(buffer));
    EXPECT_FALSE(ReadFromFile(path, buffer, 10));
    EXPECT_EQ(buffer[0], '#');
    EXPECT_TRUE(ReadFromFile(path, buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "1234");

    std::string text = "old";
    EXPECT_TRUE(ReadStringFromFile(&text, path));
    EXPECT_EQ(text, "123456789");
    text = "kept";
    EXPECT_FALSE(ReadStringFromFile(&text, tmp / "missing"));
    EXPECT_EQ(text, "kept");

    EXPECT_TRUE(SetFileLength(path, 3));
    EXPECT_EQ(ReadFile(path), "123");
    EXPECT_EQ(GetFileLength(tmp / "missing"), 0);
    EXPECT_FALSE(SetFileLength(tmp / "missing", 3));
}

TEST(FileUtilities, ExistenceAndDirectoryCreation)
{
    TempFolder tmp;
    WriteFile(tmp / "file", "x");
    EXPECT_TRUE(IsFileCreated(tmp / "file"));
    EXPECT_FALSE(IsDirectoryCreated(tmp / "file"));
    EXPECT_TRUE(IsDirectoryCreated(tmp.path));
    EXPECT_FALSE(IsFileCreated(tmp.path));

    EXPECT_FALSE(CreateDirectory(tmp / "file"));
    EXPECT_EQ(ReadFile(tmp / "file"), "x");
    EXPECT_TRUE(CreateDirectory(tmp.path));
    EXPECT_TRUE(CreateDirectory(tmp / "one"));
    EXPECT_FALSE(CreateDirectory(tmp / "two/levels"));
    EXPECT_TRUE(CreateDirectoryRecursive(tmp / "two/levels/deep"));
    EXPECT_TRUE(IsDirectoryCreated(tmp / "two/levels/deep"));
    EXPECT_FALSE(CreateDirectoryRecursive(tmp / "file/below"));

    EXPECT_TRUE(DeleteFile(tmp / "file"));
    EXPECT_FALSE(DeleteFile(tmp / "file"));
    EXPECT_FALSE(DeleteFile(tmp / "one"));
}

TEST(FileUtilities, FolderListingSkipsIgnoredNames)
{
    TempFolder tmp;
    for (const char* name : { ".hidden", "CVS", "notes~", "data.TMP", "tmp", "a.tmpx", "keep.txt" })
        WriteFile(tmp / name, "");
    ASSERT_TRUE(CreateDirectory(tmp / "sub"));
    std::set<std::string> listed;
    ASSERT_TRUE(GetFolderContentsAtPath(tmp.path, listed));
    const std::set<std::string> expected = { tmp / "a.tmpx", tmp / "keep.txt", tmp / "sub", tmp / "tmp" };
    EXPECT_EQ(listed, expected);
    EXPECT_FALSE(GetFolderContentsAtPath(tmp / "missing", listed));

    struct Case { const char* name; bool ignored; };
    const Case cases[] = {
        { "", true }, { ".x", true }, { "cvs", true }, { "Cvs", true }, { "cvsx", false }, { "a~", true },
        { ".tmp", true }, { "x.Tmp", true }, { "tmp", false }, { "xtmp", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShouldIgnoreFile(c.name, strlen(c.name)), c.ignored) << c.name;
}

TEST(FileUtilities, DeleteRemovesTreesButNotLinkTargets)
{
    TempFolder tmp;
    ASSERT_TRUE(CreateDirectoryRecursive(tmp / "target/inner"));
    WriteFile(tmp / "target/inner/f", "x");
    ASSERT_TRUE(CreateDirectoryRecursive(tmp / "tree/a/b"));
    WriteFile(tmp / "tree/a/b/f", "x");
    WriteFile(tmp / "tree/.dot", "x");
    ASSERT_EQ(symlink((tmp / "target").c_str(), (tmp / "tree/link").c_str()), 0);
    ASSERT_EQ(symlink((tmp / "target").c_str(), (tmp / "toplink").c_str()), 0);

    EXPECT_TRUE(DeleteFileOrDirectory(tmp / "toplink"));
    EXPECT_TRUE(DeleteFileOrDirectory(tmp / "tree"));
    EXPECT_FALSE(IsDirectoryCreated(tmp / "tree"));
    EXPECT_EQ(ReadFile(tmp / "target/inner/f"), "x");
    EXPECT_FALSE(DeleteFileOrDirectory(tmp / "tree"));
    EXPECT_NE(DeleteFilesAndDirsRecursive(tmp / "tree"), 0);
}

namespace
{
    // Holds a lock on `path` in another process (util-linux flock) until destroyed.
    struct ForeignLock
    {
        ChildProcess holder;
        ForeignLock(const std::string& path, const std::string& readyFile, bool shared)
        {
            ChildProgram program;
            program.arguments = { "flock", shared ? "-s" : "-x", path, "sh", "-c", "touch \"$0\"; cat > /dev/null", readyFile };
            program.inputPipe = true;
            holder.Start(program);
            // Wait for the lock to be held (bounded, so a missing tool cannot hang the test).
            for (int i = 0; i < 1000 && access(readyFile.c_str(), F_OK) != 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        bool Held(const std::string& readyFile) const { return holder.IsStarted() && access(readyFile.c_str(), F_OK) == 0; }
        ~ForeignLock()
        {
            holder.CloseInput();
            holder.Wait();
        }
    };
}

TEST(FileUtilities, FileInUseWhenAnotherProcessHoldsALock)
{
    if (FindChildProgram("flock").empty())
        GTEST_SKIP() << "util-linux flock is not installed";
    TempFolder tmp;
    ASSERT_TRUE(CreateDirectoryRecursive(tmp / "dir/sub"));
    WriteFile(tmp / "dir/sub/file", "x");
    WriteFile(tmp / "dir/other", "y");

    EXPECT_FALSE(IsFileOrDirectoryInUse(tmp / "dir/sub/file"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(tmp / "dir"));
    EXPECT_FALSE(IsFileOrDirectoryInUse(tmp / "missing"));

    for (bool shared : { false, true })
    {
        const std::string ready = tmp / (shared ? "ready-shared" : "ready-exclusive");
        {
            ForeignLock lock(tmp / "dir/sub/file", ready, shared);
            ASSERT_TRUE(lock.Held(ready));
            EXPECT_TRUE(IsFileOrDirectoryInUse(tmp / "dir/sub/file")) << shared;
            EXPECT_TRUE(IsFileOrDirectoryInUse(tmp / "dir")) << shared;
            EXPECT_FALSE(IsFileOrDirectoryInUse(tmp / "dir/other")) << shared;

            File f;
            ASSERT_TRUE(f.Open(tmp / "dir/sub/file", File::kReadPermission));
            EXPECT_EQ(f.Lock(File::kShared, false), shared) << shared;
            EXPECT_FALSE(f.Lock(File::kExclusive, false)) << shared;
            f.Close();
        }
        EXPECT_FALSE(IsFileOrDirectoryInUse(tmp / "dir/sub/file")) << shared;
    }
}

TEST(FileUtilities, OpenFileLimitIsRaisedNotLowered)
{
    int status = RunInChild([] {
        struct rlimit limit;
        getrlimit(RLIMIT_NOFILE, &limit);
        if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 10240)
            return 0;  // nothing to check on this machine
        const rlim_t hard = limit.rlim_max;
        limit.rlim_cur = 100;
        setrlimit(RLIMIT_NOFILE, &limit);
        SetupFileLimits();
        getrlimit(RLIMIT_NOFILE, &limit);
        return (limit.rlim_cur >= 10240 && limit.rlim_max == hard) ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
}

TEST(FileUtilities, OpenFileLimitFailureIsReported)
{
    TempFolder tmp;
    int status = RunInChild([&] {
        FILE* f = fopen((tmp / "out.txt").c_str(), "w");
        dup2(fileno(f), 1);
        fclose(f);
        // Root may raise the hard limit: give that up first.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return 2;
        struct rlimit limit = { 64, 64 };
        setrlimit(RLIMIT_NOFILE, &limit);
        SetupFileLimits();
        getrlimit(RLIMIT_NOFILE, &limit);
        return limit.rlim_cur == 64 ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(tmp / "out.txt"), "setrlimit() failed with errno=1\n");
}

TEST(FileUtilities, UniqueTempPathsAreNewNames)
{
    TempFolder tmp;
    const std::string prefix = tmp / "t-";
    std::set<std::string> seen;
    for (int i = 0; i < 20; ++i)
    {
        std::string path = GetUniqueTempPath(prefix);
        ASSERT_EQ(path.size(), prefix.size() + 32);
        EXPECT_EQ(path.compare(0, prefix.size(), prefix), 0);
        EXPECT_FALSE(IsFileCreated(path));
        EXPECT_TRUE(seen.insert(path).second);
        WriteFile(path, "");
    }
    File::SetCurrentDirectory(tmp.path);
    const std::string project = GetUniqueTempPathInProject();
    EXPECT_EQ(project.rfind("Temp/NerinTempFile-", 0), 0u);
    EXPECT_EQ(project.size(), 19u + 32u);
    File::CleanupClass();
}
