#include "Runtime/File/File.h"

#include <cerrno>
#include <climits>

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    std::string* gCurrentDirectory = nullptr;

    const char* const kModes[] = { "rb", "wb", "r+b", "ab" };

    // Positions past the 32-bit range are not cached: every transfer there seeks.
    int CachePosition(long long position)
    {
        return (position < 0 || position > INT_MAX) ? -1 : int(position);
    }
}

bool IsAbsoluteFilePath(const std::string& path)
{
    return !path.empty() && path[0] == '/';
}

std::string PathToAbsolutePath(const std::string& path)
{
    if (IsAbsoluteFilePath(path))
        return path;
    return AppendPathName(File::GetCurrentDirectory(), path);
}

std::string File::GetCurrentDirectory()
{
    return gCurrentDirectory ? *gCurrentDirectory : std::string();
}

void File::SetCurrentDirectory(const std::string& path)
{
    if (gCurrentDirectory == nullptr)
        gCurrentDirectory = new std::string();
    *gCurrentDirectory = path;
}

void File::CleanupClass()
{
    delete gCurrentDirectory;
    gCurrentDirectory = nullptr;
}

File::File() : m_Position(0), m_File(nullptr), m_LastTransfer(0)
{
}

void File::SwitchDirection(int transfer)
{
    if (m_LastTransfer != 0 && m_LastTransfer != transfer)
        fseeko(m_File, 0, SEEK_CUR);
    m_LastTransfer = transfer;
}

File::~File()
{
}

bool File::Open(const std::string& path, Permission permission, int behavior)
{
    Close();
    m_Path = path;
    if (permission < kReadPermission || permission > kAppendPermission)
    {
        ErrorString("Failed to open file at path: " + path);
        m_Path.clear();
        return false;
    }

    const std::string absolute = PathToAbsolutePath(path);
    const int attempts = (behavior & kRetryOnOpenFail) ? 5 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(0.2);
        m_File = fopen(absolute.c_str(), kModes[permission]);
        if (m_File != nullptr)
            break;
    }
    m_Position = 0;
    m_LastTransfer = 0;

    if (m_File != nullptr)
    {
        if (permission == kAppendPermission)
            m_Position = CachePosition(ftello(m_File));
        return true;
    }

    if (!(behavior & kSilentReturnOnOpenFail))
        ErrorString("Failed to open file at path: " + path);
    m_Path.clear();
    return false;
}

bool File::Close()
{
    if (m_File != nullptr)
    {
        if (fclose(m_File) != 0)
            ErrorString("Closing file " + m_Path);
        m_File = nullptr;
    }
    m_Path.clear();
    return true;
}

int File::Read(size_t position, void* buffer, size_t size)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (m_Position < 0 || size_t(m_Position) != position)
    {
        if (position > size_t(LLONG_MAX) || fseeko(m_File, off_t(position), SEEK_SET) != 0)
        {
            m_Position = -1;
            return 0;
        }
        m_Position = CachePosition((long long)position);
    }
    return Read(buffer, size);
}

int File::Read(void* buffer, size_t size)
{
    if (m_File == nullptr)
    {
        ErrorString("Reading failed because the file was not opened");
        return 0;
    }
    if (size > size_t(INT_MAX))
        size = size_t(INT_MAX);
    SwitchDirection(1);
    size_t got = fread(buffer, 1, size, m_File);
    if (got != size && ferror(m_File))
    {
        clearerr(m_File);
        m_Position = -1;
        return 0;
    }
    if (got != size)
        clearerr(m_File);
    if (m_Position >= 0)
        m_Position = CachePosition((long long)m_Position + (long long)got);
    return int(got);
}

bool File::Write(size_t position, const void* data, size_t size)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    if (m_Position < 0 || size_t(m_Position) != position)
    {
        if (position > size_t(LLONG_MAX) || fseeko(m_File, off_t(position), SEEK_SET) != 0)
        {
            m_Position = -1;
            return false;
        }
        m_Position = CachePosition((long long)position);
    }
    return Write(data, size);
}

bool File::Write(const void* data, size_t size)
{
    if (m_File == nullptr)
    {
        ErrorString("Writing failed because the file was not opened");
        return false;
    }
    SwitchDirection(2);
    size_t written = fwrite(data, 1, size, m_File);
    if (written != size)
    {
        clearerr(m_File);
        m_Position = -1;
        return false;
    }
    if (m_Position >= 0)
        m_Position = CachePosition((long long)m_Position + (long long)written);
    return true;
}

bool File::Lock(LockMode mode, bool wait)
{
    if (m_File == nullptr)
        return false;
    int operation;
    switch (mode)
    {
        case kShared: operation = LOCK_SH; break;
        case kExclusive: operation = LOCK_EX; break;
        case kNone: operation = LOCK_UN; break;
        default: return false;
    }
    if (!wait)
        operation |= LOCK_NB;
    fflush(m_File);
    int result;
    do
        result = flock(fileno(m_File), operation);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

int File::GetFileLength()
{
    struct stat st;
    if (m_Path.empty())
        return 0;
    if (m_File != nullptr)
        fflush(m_File);
    if (stat(PathToAbsolutePath(m_Path).c_str(), &st) != 0)
        return 0;
    return st.st_size > INT_MAX ? INT_MAX : int(st.st_size);
}

bool File::SetFileLength(int length)
{
    if (m_Path.empty() || length < 0)
        return false;
    if (m_File != nullptr)
        fflush(m_File);
    return truncate(PathToAbsolutePath(m_Path).c_str(), off_t(length)) == 0;
}
