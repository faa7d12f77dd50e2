#pragma once
// The disk side of the two cache kinds of file stream. It takes a fresh temporary folder from the caching
// manager and holds its "__lock" file locked, which keeps clean-up and eviction away from it; writes the
// directory's files into it as the payload passes, one file open at a time, in payload order; and at
// the end writes the "__info" file and moves the folder into its place in the current cache, replacing
// an older copy of the same bundle. A writer that never finishes deletes its temporary folder when it is
// destroyed, so an interrupted download never enters the cache. Each step returns null or its error text.
// One thread (the web stream's decompression thread).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"
#include "Runtime/File/File.h"

class Cache;

class FileStreamDiskCacheWriter
{
public:
    FileStreamDiskCacheWriter(const std::string& url, int version);
    ~FileStreamDiskCacheWriter();
    FileStreamDiskCacheWriter(const FileStreamDiskCacheWriter&) = delete;
    FileStreamDiskCacheWriter& operator=(const FileStreamDiskCacheWriter&) = delete;

    // Before the first piece: makes room for the payload's total size in the cache.
    const char* MakeRoom(uint64_t totalSize);
    // Writes the directory's bytes found in the piece [bytes, bytes + size) at payload position `position`;
    // bytes past totalSize are ignored.
    const char* Write(const std::vector<FileStream::Data>& directory, uint64_t position, const uint8_t* bytes,
                      size_t size, uint64_t totalSize);
    // Writes "__info" and moves the folder into the cache.
    const char* Finish(const std::vector<FileStream::Data>& directory);

    const std::string& GetTempFolder() const { return m_TempFolder; }
    // The files' bytes and the "__info" file's size so far.
    uint64_t GetBytesWritten() const { return m_BytesWritten; }

private:
    bool PrepareFiles(const std::vector<FileStream::Data>& directory);
    void CloseOutput();

    std::string m_URL;
    int m_Version;
    std::shared_ptr<Cache> m_Cache;
    std::string m_TempFolder;
    File m_LockFile;
    bool m_IsLocked = false;
    File m_Output;
    std::string m_OutputName;
    uint64_t m_BytesWritten = 0;
    // Directory indices of the non-empty files, by offset; built on the first piece.
    std::vector<size_t> m_FilesByOffset;
    bool m_FilesPrepared = false;
};
