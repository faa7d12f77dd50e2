#include "Runtime/Serialize/CachedReader.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

CachedReader::CachedReader()
    : m_Cache(nullptr), m_CacheStart(nullptr), m_CacheEnd(nullptr), m_Cacher(nullptr), m_Block(-1), m_CacheSize(0),
      m_RangeStart(0), m_RangeEnd(0), m_OutOfBounds(false), m_ActiveResourceImage(nullptr)
{
}

void CachedReader::LockBlock(int block)
{
    m_Block = block;
    m_Cacher->LockCacheBlock(block, &m_CacheStart, &m_CacheEnd);
    if (m_CacheStart == nullptr)
        m_CacheEnd = nullptr;
}

void CachedReader::InitRead(CacheReaderBase& cacher, size_t position, size_t size)
{
    m_Cacher = &cacher;
    m_CacheSize = size_t(cacher.GetCacheSize());
    m_RangeStart = position;
    m_RangeEnd = position + size;
    LockBlock(int(position / m_CacheSize));
    if (m_CacheStart != nullptr)
    {
        size_t blockBase = size_t(m_Block) * m_CacheSize;
        if (m_RangeEnd - blockBase < size_t(m_CacheEnd - m_CacheStart))
            m_CacheEnd = m_CacheStart + (m_RangeEnd - blockBase);
    }
    m_Cache = m_CacheStart;
    SetPosition(position);
}

void CachedReader::LockCacheBlockBounded()
{
    if (m_Cacher == nullptr || m_Block < 0)
        return;
    size_t pos = GetPosition();
    m_Cacher->UnlockCacheBlock(m_Block);
    LockBlock(m_Block);
    if (m_CacheStart != nullptr)
    {
        size_t blockBase = size_t(m_Block) * m_CacheSize;
        if (m_RangeEnd > blockBase && m_RangeEnd - blockBase < size_t(m_CacheEnd - m_CacheStart))
            m_CacheEnd = m_CacheStart + (m_RangeEnd - blockBase);
    }
    m_Cache = m_CacheStart + (pos - size_t(m_Block) * m_CacheSize);
}

bool CachedReader::OutOfBoundsError(size_t position, size_t size)
{
    if (m_OutOfBounds)
        return true;
    size_t end = position + size;
    if (size > SIZE_MAX - position)
        end = SIZE_MAX;
    size_t fileLength = m_Cacher ? m_Cacher->GetFileLength() : 0;
    const char* relation = nullptr;
    size_t other = 0;
    if (end > fileLength)
    {
        relation = ">";
        other = fileLength;
    }
    else if (end > m_RangeEnd)
    {
        relation = ">";
        other = m_RangeEnd;
    }
    else if (m_RangeStart > position)
    {
        relation = "<=";
        other = m_RangeStart;
    }
    if (relation == nullptr)
        return false;

    std::string path = m_Cacher ? m_Cacher->GetPathName() : std::string();
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "The file '%s' is corrupted! Remove it and launch nerin again!\n[Position out of bounds! %zu %s %zu]",
                  path.c_str(), end, relation, other);
    DebugStringToFile(buffer, 0, __FILE__, __LINE__, kError | kFatal);
    m_OutOfBounds = true;
    return true;
}

bool CachedReader::CheckStoredCount(int64_t count, size_t minElementSize)
{
    if (m_OutOfBounds)
        return false;
    size_t left = BytesLeftInRange();
    size_t unit = std::max<size_t>(minElementSize, 1);
    if (count >= 0 && uint64_t(count) <= left / unit)
        return true;
    // Report the impossible extent like any read past the range.
    size_t want = count < 0 ? SIZE_MAX - GetPosition() : size_t(std::min<uint64_t>(uint64_t(count), SIZE_MAX / unit)) * unit;
    if (!OutOfBoundsError(GetPosition(), std::max(want, left + 1)))
    {
        // The range lies inside the source, so the extent above always fails; keep the flag consistent.
        m_OutOfBounds = true;
    }
    return false;
}

void CachedReader::SetPosition(size_t position)
{
    if (OutOfBoundsError(position, 0))
        return;
    int block = int(position / m_CacheSize);
    if (block != m_Block)
    {
        m_Cacher->UnlockCacheBlock(m_Block);
        LockBlock(block);
    }
    m_Cache = m_CacheStart + (position - size_t(m_Block) * m_CacheSize);
}

void CachedReader::Skip(size_t count)
{
    if (m_CacheEnd - m_Cache >= 0 && count <= size_t(m_CacheEnd - m_Cache))
        m_Cache += count;
    else
        SetPosition(GetPosition() + count);
}

void CachedReader::UpdateReadCache(void* dest, size_t size)
{
    size_t position = GetPosition();
    if (OutOfBoundsError(position, size))
    {
        std::memset(dest, 0, size);
        return;
    }
    SetPosition(position);
    size_t available = m_CacheEnd > m_Cache ? size_t(m_CacheEnd - m_Cache) : 0;
    size_t first = std::min(size, available);
    if (first > 0)
        std::memcpy(dest, m_Cache, first);
    if (first == size)
    {
        m_Cache += size;
        return;
    }
    SetPosition(position + size);
    size_t rest = size - first;
    if (m_CacheStart == nullptr || size_t(m_Cache - m_CacheStart) < rest)
    {
        // The source gave a block shorter than its stated length.
        std::memset(static_cast<uint8_t*>(dest) + first, 0, rest);
        return;
    }
    std::memcpy(static_cast<uint8_t*>(dest) + first, m_Cache - rest, rest);
}

void CachedReader::Read(void* dest, size_t size)
{
    if (m_CacheEnd - m_Cache >= 0 && size <= size_t(m_CacheEnd - m_Cache))
    {
        if (size > 0)
            std::memcpy(dest, m_Cache, size);
        m_Cache += size;
        return;
    }
    size_t position = GetPosition();
    if (OutOfBoundsError(position, size))
    {
        std::memset(dest, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(dest);
    size_t remaining = size;
    size_t toBoundary = (m_CacheSize - position % m_CacheSize) % m_CacheSize;
    if (toBoundary != 0)
    {
        size_t piece = std::min(toBoundary, remaining);
        UpdateReadCache(out, piece);
        out += piece;
        position += piece;
        remaining -= piece;
    }
    size_t fileLength = m_Cacher->GetFileLength();
    size_t limit = std::min(position + remaining, fileLength);
    size_t blocks = limit > position ? (limit - position) / m_CacheSize : 0;
    if (blocks > 0)
    {
        size_t bytes = blocks * m_CacheSize;
        m_Cacher->DirectRead(out, position, bytes);
        out += bytes;
        position += bytes;
        remaining -= bytes;
        SetPosition(position);
    }
    while (remaining > 0)
    {
        size_t piece = std::min(remaining, m_CacheSize);
        UpdateReadCache(out, piece);
        out += piece;
        remaining -= piece;
    }
}

size_t CachedReader::End()
{
    size_t position = GetPosition();
    OutOfBoundsError(position, 0);
    if (m_Cacher != nullptr && m_Block >= 0)
        m_Cacher->UnlockCacheBlock(m_Block);
    m_Block = -1;
    m_Cache = m_CacheStart = m_CacheEnd = nullptr;
    return position;
}

const uint8_t* CachedReader::FetchResourceImageData(uint32_t offset, uint32_t size)
{
    ResourceImage* image = m_ActiveResourceImage;
    if (image == nullptr || !image->IsLoaded() || uint64_t(offset) + uint64_t(size) > uint64_t(image->GetSize()))
    {
        std::string message = "Resource image for '" + (m_Cacher ? m_Cacher->GetPathName() : std::string()) + "' couldn't be loaded!";
        ErrorString(message.c_str());
        return nullptr;
    }
    return image->GetData() + offset;
}

void CachedReader::GetStreamingInfo(uint32_t offset, uint32_t size, StreamingInfo& info)
{
    info.offset = offset;
    info.size = size;
    info.path = m_ActiveResourceImage ? m_ActiveResourceImage->GetPath() : std::string();
}

ResourceImage::ResourceImage(const std::string& path, bool streamed) : m_Data(nullptr), m_Size(0), m_Path(path)
{
    if (streamed)
        return;
    FILE* file = std::fopen(path.c_str(), "rb");
    bool complete = false;
    if (file != nullptr)
    {
        if (std::fseek(file, 0, SEEK_END) == 0)
        {
            long length = std::ftell(file);
            if (length >= 0 && uint64_t(length) <= UINT32_MAX && std::fseek(file, 0, SEEK_SET) == 0)
            {
                m_Size = uint32_t(length);
                m_Data = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemResource, std::max<size_t>(m_Size, 1), 16));
                complete = std::fread(m_Data, 1, m_Size, file) == m_Size;
            }
        }
        std::fclose(file);
    }
    if (!complete)
    {
        ErrorString("Resource image couldn't be loaded completely");
        // A partial image would hand out garbage offsets; treat it as missing.
        if (m_Data != nullptr)
            NERIN_FREE(kMemResource, m_Data);
        m_Data = nullptr;
        m_Size = 0;
    }
}

ResourceImage::~ResourceImage()
{
    if (m_Data != nullptr)
        NERIN_FREE(kMemResource, m_Data);
}

void ResourceImage::SetData(const void* data, uint32_t size)
{
    if (m_Data != nullptr)
        NERIN_FREE(kMemResource, m_Data);
    m_Data = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemResource, std::max<size_t>(size, 1), 16));
    std::memcpy(m_Data, data, size);
    m_Size = size;
}
