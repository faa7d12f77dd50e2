#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/File/File.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Runtime/Utilities/TestFiles.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"

using testutil::ReadFile;
using testutil::TempFolder;
using testutil::WriteFile;

namespace
{
    std::string Bytes(int count)
    {
        std::string s;
        for (int i = 0; i < count; ++i)
            s.push_back(char('a' + i % 26));
        return s;
    }
}

TEST(FilePaths, PathToAbsolutePathUsesTheEngineDirectory)
{
    struct Case { const char* current; const char* path; const char* absolute; };
    const Case cases[] = {
        { "/game/Data", "mainData", "/game/Data/mainData" },
        { "/game/Data", "/tmp/x", "/tmp/x" },
        { "/game/Data/", "level0", "/game/Data/level0" },
        { "", "mainData", "mainData" },
        { "/game/Data", "", "/game/Data" },
    };
    for (const Case& c : cases)
    {
        File::SetCurrentDirectory(c.current);
        EXPECT_EQ(PathToAbsolutePath(c.path), c.absolute) << c.current << " " << c.path;
    }
    File::CleanupClass();
    EXPECT_EQ(File::GetCurrentDirectory(), "");
    EXPECT_FALSE(IsAbsoluteFilePath(""));
    EXPECT_TRUE(IsAbsoluteFilePath("/a"));
}

TEST(File, OpenFailureLogsUnlessSilent)
{
    TempFolder tmp;
    const std::string missing = tmp / "missing.bin";
    {
        LogCapture log;
        File f;
        EXPECT_FALSE(f.Open(missing, File::kReadPermission, File::kSilentReturnOnOpenFail));
        EXPECT_TRUE(log.Messages().empty());
        EXPECT_FALSE(f.IsOpen());
    }
    {
        LogCapture log;
        File f;
        EXPECT_FALSE(f.Open(missing, File::kReadPermission));
        ASSERT_EQ(log.Messages().size(), 1u);
        EXPECT_EQ(log.Messages()[0], "Failed to open file at path: " + missing);
    }
    {
        LogCapture log;
        File f;
        EXPECT_FALSE(f.Open(missing, File::kReadWritePermission, File::kRetryOnOpenFail | File::kSilentReturnOnOpenFail));
        EXPECT_TRUE(log.Messages().empty());
    }
}

TEST(File, TransfersOnAClosedFileLogAndFail)
{
    LogCapture log;
    File f;
    char buffer[4];
    EXPECT_EQ(f.Read(0, buffer, 4), 0);
    EXPECT_FALSE(f.Write(0, "abcd", 4));
    EXPECT_EQ(f.Read(buffer, 4), 0);
    EXPECT_FALSE(f.Write("abcd", 4));
    EXPECT_TRUE(f.Close());
    const std::vector<std::string> expected = {
        "Reading failed because the file was not opened", "Writing failed because the file was not opened",
        "Reading failed because the file was not opened", "Writing failed because the file was not opened",
    };
    EXPECT_EQ(log.Messages(), expected);
}

TEST(File, AppendStartsAtTheEndAndReadsStopAtTheEnd)
{
    TempFolder tmp;
    const std::string path = tmp / "hundred.bin";
    WriteFile(path, Bytes(100));

    File append;
    ASSERT_TRUE(append.Open(path, File::kAppendPermission));
    EXPECT_EQ(append.GetCachedPosition(), 100);
    EXPECT_TRUE(append.Write("XYZ", 3));
    EXPECT_EQ(append.GetCachedPosition(), 103);
    append.Close();
    EXPECT_EQ(ReadFile(path), Bytes(100) + "XYZ");

    File f;
    ASSERT_TRUE(f.Open(path, File::kReadPermission));
    char buffer[10];
    EXPECT_EQ(f.Read(98, buffer, 10), 5);
    EXPECT_EQ(std::string(buffer, 5), Bytes(100).substr(98) + "XYZ");
    EXPECT_EQ(f.GetCachedPosition(), 103);
    EXPECT_EQ(f.Read(200, buffer, 10), 0);
    EXPECT_EQ(f.Read(0, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(f.GetFileLength(), 103);
    f.Close();
    EXPECT_EQ(f.GetPath(), "");
}

// A pipe cannot seek: sequential reads succeed only if they never seek, and a read elsewhere fails.
TEST(File, SequentialReadsNeverSeek)
{
    TempFolder tmp;
    const std::string fifo = tmp / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        int fd = open(fifo.c_str(), O_WRONLY);
        std::string data = Bytes(30);
        ssize_t written = write(fd, data.data(), data.size());
        (void)written;
        close(fd);
    });
    File f;
    ASSERT_TRUE(f.Open(fifo, File::kReadPermission));
    char buffer[10];
    EXPECT_EQ(f.Read(0, buffer, 10), 10);
    EXPECT_EQ(f.Read(10, buffer, 10), 10);
    EXPECT_EQ(std::string(buffer, 10), Bytes(20).substr(10));
    EXPECT_EQ(f.GetCachedPosition(), 20);
    EXPECT_EQ(f.Read(5, buffer, 10), 0);
    EXPECT_EQ(f.GetCachedPosition(), -1);
    f.Close();
    writer.join();
}

TEST(File, MixedReadsAndWritesKeepPositionsRight)
{
    TempFolder tmp;
    const std::string path = tmp / "rw.bin";
    WriteFile(path, "0123456789");
    File f;
    ASSERT_TRUE(f.Open(path, File::kReadWritePermission));
    char buffer[4];
    EXPECT_EQ(f.Read(0, buffer, 4), 4);
    EXPECT_TRUE(f.Write(4, "ab", 2));
    EXPECT_EQ(f.Read(6, buffer, 2), 2);
    EXPECT_EQ(std::string(buffer, 2), "67");
    EXPECT_TRUE(f.Write("cd", 2));
    EXPECT_EQ(f.GetCachedPosition(), 10);
    EXPECT_TRUE(f.SetFileLength(12));
    EXPECT_EQ(f.GetFileLength(), 12);
    f.Close();
    EXPECT_EQ(ReadFile(path), std::string("0123ab67cd\0\0", 12));
}

TEST(File, FailedCloseIsLoggedAndStillCloses)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    LogCapture log;
    File f;
    ASSERT_TRUE(f.Open("/dev/full", File::kWritePermission));
    EXPECT_TRUE(f.Write("data", 4));  // buffered; the device refuses it when flushed
    EXPECT_TRUE(f.Close());
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{ "Closing file /dev/full" });
}

TEST(File, RelativePathsUseTheEngineDirectoryNotTheProcessOne)
{
    TempFolder tmp;
    ASSERT_EQ(mkdir((tmp / "engine").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((tmp / "process").c_str(), 0755), 0);
    int status = RunInChild([&] {
        if (chdir((tmp / "process").c_str()) != 0)
            return 2;
        File::SetCurrentDirectory(tmp / "engine");
        File f;
        if (!f.Open("rel.bin", File::kWritePermission) || !f.Write("x", 1))
            return 3;
        f.Close();
        return 0;
    });
    ASSERT_EQ(status, 0);
    EXPECT_EQ(ReadFile(tmp / "engine/rel.bin"), "x");
    EXPECT_NE(access((tmp / "process/rel.bin").c_str(), F_OK), 0);
}
