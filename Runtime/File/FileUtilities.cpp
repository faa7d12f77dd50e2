#include "Runtime/File/FileUtilities.h"

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/File/File.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

bool ReadFromFile(const std::string& path, void* buffer, size_t length)
{
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    bool ok = size_t(file.GetFileLength()) >= length && size_t(file.Read(0, buffer, length)) == length;
    file.Close();
    return ok;
}

bool ReadStringFromFile(std::string* outData, const std::string& path)
{
    File file;
    if (!file.Open(path, File::kReadPermission, File::kSilentReturnOnOpenFail))
        return false;
    int length = file.GetFileLength();
    outData->resize(size_t(length));
    bool ok = length == 0 || file.Read(0, outData->data(), size_t(length)) == length;
    file.Close();
    if (!ok)
        outData->clear();
    return ok;
}

bool WriteBytesToFile(const void* data, size_t length, const std::string& path)
{
    File file;
    if (!file.Open(path, File::kWritePermission))
        return false;
    bool ok = file.Write(data, length);
    file.Close();
    return ok;
}

int GetFileLength(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return 0;
    return st.st_size > 0x7fffffff ? 0x7fffffff : int(st.st_size);
}

bool SetFileLength(const std::string& path, int length)
{
    return length >= 0 && truncate(path.c_str(), off_t(length)) == 0;
}

bool IsFileCreated(const std::string& path)
{
    struct stat st;
    return stat(PathToAbsolutePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectoryCreated(const std::string& path)
{
    struct stat st;
    return stat(PathToAbsolutePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectory(const std::string& path)
{
    const std::string absolute = PathToAbsolutePath(path);
    struct stat st;
    if (stat(absolute.c_str(), &st) == 0)
    {
        if (S_ISREG(st.st_mode))
            return false;
        if (S_ISDIR(st.st_mode))
            return true;
    }
    return mkdir(absolute.c_str(), 0755) == 0;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    const std::string absolute = PathToAbsolutePath(path);
    if (absolute.empty())
        return false;
    if (IsDirectoryCreated(absolute))
        return true;
    const std::string parent = DeleteLastPathNameComponent(absolute);
    if (!parent.empty() && !CreateDirectoryRecursive(parent))
        return false;
    // Another thread may have made it meanwhile.
    return CreateDirectory(absolute) || IsDirectoryCreated(absolute);
}

bool DeleteFile(const std::string& path)
{
    return IsFileCreated(path) && unlink(PathToAbsolutePath(path).c_str()) == 0;
}

int DeleteFilesAndDirsRecursive(const std::string& path)
{
    struct stat st;
    int result = lstat(path.c_str(), &st);
    if (result != 0)
        return result;
    if (!S_ISDIR(st.st_mode))
        return unlink(path.c_str());

    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return -1;
    result = 0;
    while (struct dirent* entry = readdir(dir))
    {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        result = DeleteFilesAndDirsRecursive(AppendPathName(path, entry->d_name));
        if (result != 0)
            break;
    }
    closedir(dir);
    if (result != 0)
        return result;
    return rmdir(path.c_str());
}

bool DeleteFileOrDirectory(const std::string& path)
{
    return DeleteFilesAndDirsRecursive(PathToAbsolutePath(path)) == 0;
}

bool ShouldIgnoreFile(const char* name, size_t length)
{
    if (length == 0 || name[0] == '.')
        return true;
    if (length == 3 && StrNICmp(name, "cvs", 3) == 0)
        return true;
    if (name[length - 1] == '~')
        return true;
    if (length >= 4 && StrNICmp(name + length - 4, ".tmp", 4) == 0)
        return true;
    return false;
}

bool GetFolderContentsAtPath(const std::string& path, std::set<std::string>& outPaths)
{
    DIR* dir = opendir(PathToAbsolutePath(path).c_str());
    if (dir == nullptr)
        return false;
    while (struct dirent* entry = readdir(dir))
    {
        if (ShouldIgnoreFile(entry->d_name, strlen(entry->d_name)))
            continue;
        outPaths.insert(AppendPathName(path, entry->d_name));
    }
    closedir(dir);
    return true;
}

bool IsFileOrDirectoryInUse(const std::string& path)
{
    if (IsDirectoryCreated(path))
    {
        std::set<std::string> contents;
        if (!GetFolderContentsAtPath(path, contents))
            return false;
        for (const std::string& entry : contents)
        {
            if (IsFileOrDirectoryInUse(entry))
                return true;
        }
        return false;
    }
    if (!IsFileCreated(path))
        return false;

    File file;
    if (!file.Open(path, File::kReadPermission))
        return true;
    bool locked = file.Lock(File::kExclusive, false);
    if (locked)
        file.Lock(File::kNone, false);
    file.Close();
    return !locked;
}

void SetupFileLimits()
{
    // Raise to 10240; a limit already above that is kept rather than lowered.
    const rlim_t kWanted = 10240;
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    {
        printf_console("setrlimit() failed with errno=%d\n", errno);
        return;
    }
    if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < kWanted)
        limit.rlim_cur = kWanted;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kWanted)
        limit.rlim_max = kWanted;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        printf_console("setrlimit() failed with errno=%d\n", errno);
}

std::string GetUniqueTempPath(const std::string& prefix)
{
    for (;;)
    {
        NerinGUID guid;
        guid.Init();
        std::string path = prefix + GUIDToString(guid);
        if (!IsFileCreated(path))
            return path;
    }
}

std::string GetUniqueTempPathInProject()
{
    return GetUniqueTempPath("Temp/NerinTempFile-");
}
