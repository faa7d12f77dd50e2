#include "PlatformDependent/Linux/CorePlatform/AtomicFile.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/File/FileUtilities.h"

std::string GetAtomicWriteTemporaryPathForProcess(const std::string& path, int processID)
{
    return path + ".tmp." + std::to_string(processID);
}

bool WriteFileAtomically(const std::string& path, const std::string& contents)
{
    size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
    if (!CreateDirectoryRecursive(folder))
        return false;
    const std::string temp = GetAtomicWriteTemporaryPathForProcess(path, int(getpid()));
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < contents.size())
    {
        ssize_t n = write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            close(fd);
            unlink(temp.c_str());
            return false;
        }
        done += size_t(n);
    }
    if (fsync(fd) != 0)
    {
        close(fd);
        unlink(temp.c_str());
        return false;
    }
    if (close(fd) != 0 || rename(temp.c_str(), path.c_str()) != 0)
    {
        unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0)
    {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}
