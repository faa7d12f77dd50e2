#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCacheWriter.h"

#include <algorithm>

#include "Runtime/File/FileUtilities.h"
#include "Runtime/Caching/Cache.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    const char kCantWriteFile[] = "Couldn't write to cache file!";
}

FileStreamDiskCacheWriter::FileStreamDiskCacheWriter(const std::string& url, int version)
    : m_URL(url)
    , m_Version(version)
    , m_Cache(GetCachingManager().GetCurrentCache())
    , m_TempFolder(CachingManager::GetTempFolder())
{
    m_IsLocked = !m_TempFolder.empty() &&
                 m_LockFile.Open(AppendPathName(m_TempFolder, kCacheLockFileName), File::kWritePermission,
                                 File::kSilentReturnOnOpenFail) &&
                 m_LockFile.Lock(File::kExclusive, false);
}

FileStreamDiskCacheWriter::~FileStreamDiskCacheWriter()
{
    CloseOutput();
    if (m_LockFile.IsOpen())
        m_LockFile.Close();
    if (!m_TempFolder.empty() && IsDirectoryCreated(m_TempFolder))
        DeleteFileOrDirectory(m_TempFolder);
}

void FileStreamDiskCacheWriter::CloseOutput()
{
    if (m_Output.IsOpen())
        m_Output.Close();
    m_OutputName.clear();
}

const char* FileStreamDiskCacheWriter::MakeRoom(uint64_t totalSize)
{
    if (!m_IsLocked || !m_Cache)
        return kCantWriteFile;
    const int64_t free = m_Cache->GetMaximumDiskSpaceAvailable() - m_Cache->GetCachingDiskSpaceUsed();
    if (int64_t(totalSize) > free && !m_Cache->FreeSpace(int64_t(totalSize)))
        return "Not enough space in cache to write file.";
    return nullptr;
}

bool FileStreamDiskCacheWriter::PrepareFiles(const std::vector<FileStream::Data>& directory)
{
    m_FilesPrepared = true;
    bool created = true;
    for (size_t i = 0; i < directory.size(); ++i)
    {
        if (directory[i].end > directory[i].offset)
        {
            m_FilesByOffset.push_back(i);
            continue;
        }
        // An empty file has no byte that would open it.
        File empty;
        if (empty.Open(AppendPathName(m_TempFolder, directory[i].name), File::kWritePermission, File::kSilentReturnOnOpenFail))
            empty.Close();
        else
            created = false;
    }
    std::sort(m_FilesByOffset.begin(), m_FilesByOffset.end(),
              [&](size_t a, size_t b) { return directory[a].offset < directory[b].offset; });
    return created;
}

const char* FileStreamDiskCacheWriter::Write(const std::vector<FileStream::Data>& directory, uint64_t position,
                                             const uint8_t* bytes, size_t size, uint64_t totalSize)
{
    if (!m_IsLocked)
        return kCantWriteFile;
    const char* error = nullptr;
    if (!m_FilesPrepared && !PrepareFiles(directory))
        error = kCantWriteFile;

    const uint64_t available = position >= totalSize ? 0 : std::min<uint64_t>(size, totalSize - position);
    const uint64_t chunkEnd = position + available;
    // Files do not overlap, so in offset order at most the first file began in an earlier piece.
    for (size_t index : m_FilesByOffset)
    {
        const FileStream::Data& file = directory[index];
        if (file.end <= position || file.offset >= chunkEnd)
            continue;
        if (m_OutputName != file.name)
        {
            CloseOutput();
            if (!m_Output.Open(AppendPathName(m_TempFolder, file.name), File::kWritePermission, File::kSilentReturnOnOpenFail))
            {
                error = error ? error : kCantWriteFile;
                continue;
            }
            m_OutputName = file.name;
        }
        const uint64_t start = std::max<uint64_t>(file.offset, position);
        const uint64_t stop = std::min<uint64_t>(file.end, chunkEnd);
        if (!m_Output.Write(size_t(start - file.offset), bytes + (start - position), size_t(stop - start)))
            error = error ? error : kCantWriteFile;
        m_BytesWritten += stop - start;
        if (stop == file.end)
            CloseOutput();
    }
    return error;
}

const char* FileStreamDiskCacheWriter::Finish(const std::vector<FileStream::Data>& directory)
{
    CloseOutput();
    if (!m_IsLocked || !m_Cache)
        return kCantWriteFile;
    m_Cache->GetFolder(std::string(), true);

    std::vector<std::string> names;
    for (const FileStream::Data& file : directory)
        names.push_back(file.name);
    const size_t infoSize = CachingManager::WriteInfoFile(m_TempFolder, names);
    if (infoSize == 0)
        return "Couldn't write cache header file.";
    m_BytesWritten += infoSize;

    const std::string target = m_Cache->GetFolder(m_Cache->URLToPath(m_URL, m_Version), false);
    if (!target.empty() && (IsDirectoryCreated(target) || IsFileCreated(target)) && !DeleteFileOrDirectory(target))
        return "Couldn't remove existing cached file.";
    // The folder moves while still locked, so that no clean-up takes it on the way; the lock file goes after.
    if (!CachingManager::MoveTempFolder(m_TempFolder, target))
        return "Couldn't move cache data into place.";
    m_TempFolder.clear();
    m_LockFile.Close();
    DeleteFile(AppendPathName(target, kCacheLockFileName));

    printf_console("%s cached to %s\n", m_URL.c_str(), target.c_str());
    m_Cache->AddToCache(target, m_BytesWritten);
    return nullptr;
}
