#pragma once
// One open file read or written at byte positions over a C stream. The cached position spares a seek for
// every sequential transfer; it always equals the stream position or is -1 (unknown, next call seeks).
// Relative paths are resolved against the engine's current directory, never the process's.
// A File belongs to one thread at a time. The destructor does not close the stream: owners call Close.

#include <cstddef>
#include <cstdio>
#include <string>

bool IsAbsoluteFilePath(const std::string& path);
// The path when absolute, else joined to the engine's current directory (left relative when that is empty).
std::string PathToAbsolutePath(const std::string& path);

class File
{
public:
    enum Permission
    {
        kReadPermission = 0,
        kWritePermission = 1,
        kReadWritePermission = 2,
        kAppendPermission = 3
    };
    enum AutoBehavior
    {
        kNormalBehavior = 0,
        kSilentReturnOnOpenFail = 1,
        kRetryOnOpenFail = 2
    };
    enum LockMode
    {
        kShared = 1,
        kExclusive = 2,
        kNone = 8
    };

    File();
    ~File();

    bool Open(const std::string& path, Permission permission, int behavior = kNormalBehavior);
    // Always true; a failing fclose is logged.
    bool Close();
    bool IsOpen() const { return m_File != nullptr; }

    // Bytes read; a short count at the end of the file is a success.
    int Read(size_t position, void* buffer, size_t size);
    int Read(void* buffer, size_t size);
    // True only when every byte was written.
    bool Write(size_t position, const void* data, size_t size);
    bool Write(const void* data, size_t size);

    bool Lock(LockMode mode, bool wait);
    int GetFileLength();
    bool SetFileLength(int length);

    int GetCachedPosition() const { return m_Position; }
    const std::string& GetPath() const { return m_Path; }

    static std::string GetCurrentDirectory();
    // Written at start-up and shutdown on the main thread only.
    static void SetCurrentDirectory(const std::string& path);
    static void CleanupClass();

private:
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Switching between reading and writing a stream needs a seek in between.
    void SwitchDirection(int transfer);

    int m_Position;
    std::string m_Path;
    FILE* m_File;
    int m_LastTransfer;
};
