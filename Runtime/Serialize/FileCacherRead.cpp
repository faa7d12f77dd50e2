#include "Runtime/Serialize/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void ReadFileCache(CacheReaderBase& source, void* destination, size_t position, size_t size)
{
    if (size == 0)
        return;
    const size_t blockSize = size_t(source.GetCacheSize());
    if (blockSize == 0)
        return;
    const size_t first = position / blockSize;
    const size_t last = (position + size - 1) / blockSize;
    uint8_t* out = static_cast<uint8_t*>(destination);
    for (size_t i = first; i <= last; ++i)
    {
        if (i > size_t(INT32_MAX))
            break;
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        source.LockCacheBlock(int(i), &start, &end);
        if (start != nullptr && end > start)
        {
            // The block stands for source bytes [blockBase, blockBase + (end - start)).
            const size_t blockBase = i * blockSize;
            const size_t validEnd = blockBase + size_t(end - start);
            const size_t from = std::max(position, blockBase);
            const size_t to = std::min(position + size, validEnd);
            if (to > from)
                std::memcpy(out + (from - position), start + (from - blockBase), to - from);
        }
        source.UnlockCacheBlock(int(i));
    }
}

// ---------------------------------------------------------------------------------------------------

FileCacherRead::FileCacherRead(const std::string& pathName, size_t blockSize, size_t blockCount)
    : m_BlockSize(std::max<size_t>(blockSize, 16)), m_BlockCount(blockCount), m_FileLength(0), m_UseCounter(0),
      m_Path(PathToAbsolutePath(pathName)), m_IsOpen(false)
{
    int length = ::GetFileLength(m_Path);
    m_FileLength = length > 0 ? size_t(length) : 0;
    m_IsOpen = m_File.Open(m_Path, File::kReadPermission, File::kSilentReturnOnOpenFail);
    if (!m_IsOpen)
    {
        ErrorString(Format("Could not open file %s for read", m_Path.c_str()));
        return;
    }
    m_File.Lock(File::kShared, false);
}

FileCacherRead::~FileCacherRead()
{
    for (CacheMap::iterator it = m_Cache.begin(); it != m_Cache.end(); ++it)
        NERIN_FREE(kMemFile, it->second.data);
    m_Cache.clear();
    if (m_IsOpen)
    {
        m_File.Lock(File::kNone, false);
        m_File.Close();
    }
}

int64_t FileCacherRead::ValidLength(int block) const
{
    return std::min<int64_t>(int64_t(m_BlockSize), int64_t(m_FileLength) - int64_t(block) * int64_t(m_BlockSize));
}

FileCacherRead::CacheBlock& FileCacherRead::AllocateCacheBlock(int block)
{
    CacheBlock& entry = m_Cache[block];
    entry.data = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemFile, m_BlockSize, 16));
    entry.block = block;
    entry.lockCount = 0;
    entry.lastUsed = 0;
    return entry;
}

void FileCacherRead::ReadCacheBlock(CacheBlock& block)
{
    int64_t length = ValidLength(block.block);
    if (length <= 0 || !m_IsOpen)
        return;
    int got = m_File.Read(size_t(block.block) * m_BlockSize, block.data, size_t(length));
    // A file that shrank since it was opened must not leave stale bytes in the block.
    if (got < length)
        std::memset(block.data + std::max(got, 0), 0, size_t(length - std::max(got, 0)));
}

bool FileCacherRead::FreeSingleCache()
{
    CacheMap::iterator victim = m_Cache.end();
    for (CacheMap::iterator it = m_Cache.begin(); it != m_Cache.end(); ++it)
    {
        if (it->second.lockCount != 0)
            continue;
        // The map is ordered by index, so a strict comparison keeps the lowest index on equal stamps.
        if (victim == m_Cache.end() || it->second.lastUsed < victim->second.lastUsed)
            victim = it;
    }
    if (victim == m_Cache.end())
        return false;
    NERIN_FREE(kMemFile, victim->second.data);
    m_Cache.erase(victim);
    return true;
}

void FileCacherRead::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    *start = nullptr;
    *end = nullptr;
    if (block < 0 || ValidLength(block) <= 0)
        return;
    CacheMap::iterator it = m_Cache.find(block);
    CacheBlock* entry;
    if (it != m_Cache.end())
        entry = &it->second;
    else
    {
        if (m_Cache.size() >= m_BlockCount)
            FreeSingleCache();
        entry = &AllocateCacheBlock(block);
        ReadCacheBlock(*entry);
    }
    entry->lastUsed = ++m_UseCounter;
    ++entry->lockCount;
    *start = entry->data;
    *end = entry->data + ValidLength(block);
}

void FileCacherRead::UnlockCacheBlock(int block)
{
    CacheMap::iterator it = m_Cache.find(block);
    // Refused blocks were never cached; unlocking them is a no-op.
    if (it == m_Cache.end())
        return;
    if (it->second.lockCount > 0)
        --it->second.lockCount;
    if (it->second.lockCount == 0 && m_Cache.size() > m_BlockCount)
        FreeSingleCache();
}

void FileCacherRead::DirectRead(void* dest, size_t position, size_t size)
{
    if (position > m_FileLength || m_FileLength - position < size)
        DebugStringToFile("m_FileSize - position < size", 0, __FILE__, __LINE__, kError | kFatal | kReportBug);
    m_File.Read(position, dest, size);
}

// ---------------------------------------------------------------------------------------------------

MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, size_t length, size_t blockSize, const std::string& name)
    : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize), m_Name(name)
{
}

void MemoryCacherReadBlocks::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    *start = nullptr;
    *end = nullptr;
    if (block < 0 || m_Blocks == nullptr || m_BlockSize == 0)
        return;
    const size_t base = size_t(block) * m_BlockSize;
    if (base >= m_Length)
        return;
    *start = m_Blocks[block];
    *end = *start + std::min(m_BlockSize, m_Length - base);
}

void MemoryCacherReadBlocks::DirectRead(void* dest, size_t position, size_t size)
{
    ReadFileCache(*this, dest, position, size);
}
