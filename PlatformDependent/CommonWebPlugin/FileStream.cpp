#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include <algorithm>
#include <cstring>
#include <set>

#include <sys/resource.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Caching/CachingManager.h"
#include "Runtime/Caching/Checksums.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    const char kCantReadDirectory[] = "Invalid Nerin Web File (Can't read Directory).";

    struct DirectoryEntry
    {
        std::string name;
        uint32_t offset;
        uint64_t end;
    };

    uint32_t ReadBigEndianU32(const uint8_t* p)
    {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    }

    // Names become cache file names, so each must be one and unique; files lie inside the payload
    // without overlapping, which is what the cache writers and the memory readers rely on.
    bool IsUsableDirectory(const std::vector<DirectoryEntry>& entries, uint64_t totalSize)
    {
        std::set<std::string> names;
        std::vector<const DirectoryEntry*> files;
        for (const DirectoryEntry& entry : entries)
        {
            if (!IsValidCacheFileName(entry.name) || !names.insert(entry.name).second || entry.end > totalSize)
                return false;
            if (entry.end > entry.offset)
                files.push_back(&entry);
        }
        std::sort(files.begin(), files.end(),
                  [](const DirectoryEntry* a, const DirectoryEntry* b) { return a->offset < b->offset; });
        for (size_t i = 1; i < files.size(); ++i)
        {
            if (files[i - 1]->end > files[i]->offset)
                return false;
        }
        return true;
    }
}

namespace
{
    std::atomic<uint64_t> s_MaximumDecompressedMemory{ 0 };
    std::atomic<uint64_t> s_DecompressedMemoryInUse{ 0 };
}

bool ReserveDecompressedMemory(uint64_t size, uint64_t& limit, uint64_t& inUse)
{
    limit = GetMaximumDecompressedMemory();
    inUse = s_DecompressedMemoryInUse.load(std::memory_order_relaxed);
    do
    {
        if (inUse > limit || size > limit - inUse)
            return false;
    } while (!s_DecompressedMemoryInUse.compare_exchange_weak(inUse, inUse + size, std::memory_order_acq_rel));
    return true;
}

void ReleaseDecompressedMemory(uint64_t bytes) { s_DecompressedMemoryInUse.fetch_sub(bytes, std::memory_order_acq_rel); }

uint64_t ReadAutomaticDecompressedMemoryLimit()
{
    uint64_t available = UINT64_MAX;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        available = uint64_t(pages) * uint64_t(pageSize);
    available /= 2;
    // Under an address-space limit the script runtime, the drivers and the heap reserve most of the
    // space for themselves as they start (a player under 4 GB reserves 3.9 GB), so a payload may take
    // an eighth of it: one that exhausted the heap left the runtime's next allocation failing.
    rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        available = std::min<uint64_t>(available, uint64_t(limit.rlim_cur) / 8);
    return available;
}

void SetMaximumDecompressedMemory(uint64_t bytes) { s_MaximumDecompressedMemory.store(bytes, std::memory_order_relaxed); }

uint64_t GetMaximumDecompressedMemory()
{
    const uint64_t setting = s_MaximumDecompressedMemory.load(std::memory_order_relaxed);
    if (setting != 0)
        return setting;
    static const uint64_t s_Automatic = ReadAutomaticDecompressedMemoryLimit();
    return s_Automatic;
}

uint64_t GetDecompressedMemoryInUse() { return s_DecompressedMemoryInUse.load(std::memory_order_acquire); }

FileStreamBlocks::~FileStreamBlocks() { Free(); }

void FileStreamBlocks::Free()
{
    uint8_t** blocks = m_Blocks.exchange(nullptr, std::memory_order_acq_rel);
    if (blocks != nullptr)
    {
        for (size_t i = 0; i < m_BlockCount; ++i)
        {
            if (blocks[i] != nullptr)
                NERIN_FREE(kMemFile, blocks[i]);
        }
        NERIN_FREE(kMemFile, blocks);
    }
    m_BlockCount = 0;
    s_DecompressedMemoryInUse.fetch_sub(m_Reserved, std::memory_order_acq_rel);
    m_Reserved = 0;
}

bool FileStreamBlocks::Allocate(uint64_t totalSize, std::string* refusal)
{
    uint64_t limit = 0;
    uint64_t inUse = 0;
    if (!ReserveDecompressedMemory(totalSize, limit, inUse))
    {
        if (refusal != nullptr)
            *refusal = Format("Not enough memory to decompress the asset bundle: it unpacks to %llu bytes, and %llu of the "
                              "%llu bytes that asset bundles may unpack into memory are in use.",
                              (unsigned long long)totalSize, (unsigned long long)inUse, (unsigned long long)limit);
        return false;
    }
    const uint64_t count = totalSize / kBlockSize + 1;
    void* blocks = count > SIZE_MAX / sizeof(uint8_t*) ? nullptr
        : calloc_internal(size_t(count), sizeof(uint8_t*), kDefaultMemoryAlignment, kMemFile,
                          kAllocateOptionalMayFail, __FILE__, __LINE__);
    if (blocks == nullptr)
    {
        s_DecompressedMemoryInUse.fetch_sub(totalSize, std::memory_order_acq_rel);
        printf_console("Could not allocate decompress buffer blocks array (size %d)\n", int(totalSize));
        return false;
    }
    m_Reserved = totalSize;
    m_BlockCount = size_t(count);
    m_Blocks.store(static_cast<uint8_t**>(blocks), std::memory_order_release);
    return true;
}

bool FileStreamBlocks::Write(uint64_t position, const uint8_t* bytes, size_t size)
{
    uint8_t** blocks = m_Blocks.load(std::memory_order_relaxed);
    while (size > 0)
    {
        const uint64_t index = position / kBlockSize;
        if (blocks == nullptr || index >= m_BlockCount)
            return false;
        if (blocks[index] == nullptr)
        {
            blocks[index] = static_cast<uint8_t*>(NERIN_MALLOC_NULL(kMemFile, kBlockSize));
            if (blocks[index] == nullptr)
            {
                printf_console("Could not allocate small decompress buffer block (size %d)\n", int(kBlockSize));
                return false;
            }
        }
        const size_t within = size_t(position % kBlockSize);
        const size_t count = std::min(size, size_t(kBlockSize) - within);
        memcpy(blocks[index] + within, bytes, count);
        position += count;
        bytes += count;
        size -= count;
    }
    return true;
}

void FileStreamBlocks::Read(uint64_t position, uint8_t* out, size_t size) const
{
    while (size > 0)
    {
        const uint8_t* block = GetBlock(size_t(position / kBlockSize));
        const size_t within = size_t(position % kBlockSize);
        const size_t count = std::min(size, size_t(kBlockSize) - within);
        memcpy(out, block + within, count);
        position += count;
        out += count;
        size -= count;
    }
}

const uint8_t* FileStreamBlocks::GetBlock(size_t index) const
{
    uint8_t** blocks = m_Blocks.load(std::memory_order_acquire);
    return blocks != nullptr && index < m_BlockCount ? blocks[index] : nullptr;
}

FileStream::FileStream() {}
FileStream::~FileStream() {}

void FileStream::SetError(const std::string& error)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Error.empty())
        m_Error = error;
}

std::string FileStream::GetError() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Error;
}

bool FileStream::HasError() const
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_Error.empty();
}

bool FileStream::ParseDirectoryHeaders(const uint8_t* bytes, size_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    m_Directory.clear();

    std::vector<DirectoryEntry> entries;
    bool read = length >= 4;
    if (read)
    {
        const uint32_t count = ReadBigEndianU32(bytes);
        size_t cursor = 4;
        for (uint32_t i = 0; read && i < count; ++i)
        {
            const void* nul = memchr(bytes + cursor, 0, length - cursor);
            if (nul == nullptr)
            {
                read = false;
                break;
            }
            const size_t nameEnd = size_t(static_cast<const uint8_t*>(nul) - bytes);
            if (length - nameEnd - 1 < 8)
            {
                read = false;
                break;
            }
            DirectoryEntry entry;
            entry.name.assign(reinterpret_cast<const char*>(bytes + cursor), nameEnd - cursor);
            entry.offset = ReadBigEndianU32(bytes + nameEnd + 1);
            entry.end = uint64_t(entry.offset) + ReadBigEndianU32(bytes + nameEnd + 5);
            entries.push_back(std::move(entry));
            cursor = nameEnd + 9;
        }
    }
    if (!read || !IsUsableDirectory(entries, GetTotalSize()))
    {
        SetError(kCantReadDirectory);
        return false;
    }
    for (const DirectoryEntry& entry : entries)
        AddFile(entry.name, entry.offset, entry.end);
    return true;
}

void FileStream::AppendEntry(const std::string& name, uint32_t offset, uint64_t end, const FileStreamBlocks* blocks)
{
    Data data;
    data.name = name;
    data.offset = offset;
    data.end = end;
    data.blocks = blocks;
    m_Directory.push_back(std::move(data));
}

const FileStream::Data* FileStream::Find(const std::string& name) const
{
    for (const Data& data : m_Directory)
    {
        if (data.name == name)
            return &data;
    }
    return nullptr;
}

std::vector<FileStream::Data> FileStream::GetDirectory() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Directory;
}

void FileStream::CheckCRCIfNeeded()
{
    if (m_ExpectedCRC == 0)
        return;
    uint32_t crc = CRCBegin();
    {
        Mutex::AutoLock lock(m_Mutex);
        for (const Data& data : m_Directory)
        {
            if (data.blocks == nullptr)
                continue;
            for (uint64_t position = data.offset; position < data.end;)
            {
                const size_t within = size_t(position % FileStreamBlocks::kBlockSize);
                const size_t count = size_t(std::min<uint64_t>(data.end - position, FileStreamBlocks::kBlockSize - within));
                crc = CRCFeed(crc, data.blocks->GetBlock(size_t(position / FileStreamBlocks::kBlockSize)) + within, count);
                position += count;
            }
        }
    }
    crc = CRCDone(crc);
    if (crc != m_ExpectedCRC)
        SetError(Format("CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle", (unsigned long)m_ExpectedCRC,
                        (unsigned long)crc));
}

bool FileStream::LoadFilesFromBlocks(const FileStreamBlocks& blocks, uint64_t produced, bool stillArriving)
{
    Mutex::AutoLock lock(m_Mutex);
    // The first block is published together with the first produced bytes.
    const uint8_t* first = produced > 0 ? blocks.GetBlock(0) : nullptr;
    // Nothing yet is no directory yet; at the end, nothing is no directory at all.
    if (first == nullptr)
        return stillArriving || ParseDirectoryHeaders(nullptr, 0);
    const bool hadError = !m_Error.empty();
    const bool read = ParseDirectoryHeaders(first, size_t(std::min<uint64_t>(produced, FileStreamBlocks::kBlockSize)));
    if (!read && stillArriving && !hadError)
        m_Error.clear();
    return read;
}
