#pragma once
// Block sources for the serialized-file reader. FileCacherRead reads a file on demand into a small
// least-recently-used cache of fixed-size blocks; MemoryCacherReadBlocks presents data that already lies
// in memory as an array of blocks. ReadFileCache copies any byte range out of any block source.
//
// Block i covers bytes [i * blockSize, min((i + 1) * blockSize, length)). A block that lies wholly past
// the end of the data is refused: LockCacheBlock hands back null for both addresses and caches nothing.
// Neither source has a lock of its own: each serves one serialized file, whose owner serialises access.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/File/File.h"
#include "Runtime/Serialize/CacheReaderBase.h"

// Copies `size` bytes from `position` of the source into `destination`, locking each block it spans
// once. Bytes of blocks the source refuses are left untouched.
void ReadFileCache(CacheReaderBase& source, void* destination, size_t position, size_t size);

class FileCacherRead : public CacheReaderBase
{
public:
    // Opens the file (logged when it cannot be opened; the cacher then delivers nothing) and takes a
    // shared advisory lock on it. blockCount is the number of blocks kept while none is locked.
    FileCacherRead(const std::string& pathName, size_t blockSize, size_t blockCount);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void DirectRead(void* dest, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override;
    int GetCacheSize() const override { return int(m_BlockSize); }
    // The absolute path of the file.
    std::string GetPathName() const override { return m_Path; }
    // The length found when the cacher was made (0 for a missing file).
    size_t GetFileLength() const override { return m_FileLength; }

    // Inspection for tests and diagnostics.
    size_t GetCachedBlockCount() const { return m_Cache.size(); }
    bool IsBlockCached(int block) const { return m_Cache.find(block) != m_Cache.end(); }

private:
    struct CacheBlock
    {
        uint8_t* data = nullptr;
        int32_t block = 0;
        int32_t lockCount = 0;
        uint32_t lastUsed = 0;
    };
    typedef std::map<int, CacheBlock, std::less<int>, stl_allocator<std::pair<const int, CacheBlock>, kMemFileId>> CacheMap;

    // Valid byte count of a block (may be 0 or negative past the end).
    int64_t ValidLength(int block) const;
    CacheBlock& AllocateCacheBlock(int block);
    void ReadCacheBlock(CacheBlock& block);
    // Evicts the unlocked block used least recently (lowest index on a tie); false when all are locked.
    bool FreeSingleCache();

    CacheMap m_Cache;
    size_t m_BlockSize;
    size_t m_BlockCount;
    size_t m_FileLength;
    uint32_t m_UseCounter;
    std::string m_Path;
    File m_File;
    bool m_IsOpen;
};

// A view of caller-owned blocks of blockSize bytes each (the last one up to `length`). The caller keeps
// the blocks and the array alive for the life of the cacher and frees them afterwards.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // `name` is what messages call the blocks ("none" when empty).
    MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize, const std::string& name = std::string());

    void DirectRead(void* dest, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override {}
    int GetCacheSize() const override { return int(m_BlockSize); }
    std::string GetPathName() const override { return m_Name.empty() ? std::string("none") : m_Name; }
    size_t GetFileLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
    std::string m_Name;
};
