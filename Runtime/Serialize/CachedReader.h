#pragma once
// CachedReader reads a range [start, end) of a CacheReaderBase block by block. Reading a value that lies
// inside the locked block is one comparison and one copy; UpdateReadCache handles block boundaries.
// The first access outside the range (or past the source's length) is logged once as a corrupted file
// and sets the out-of-bounds flag; from then on slow-path reads yield zero bytes and SetPosition does
// nothing, so a transfer runs to its end on zeros and the caller sees a wrong end position.
// Allocates nothing. Belongs to one thread.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheReaderBase.h"

struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;
};

// A bulk data file kept beside a serialized file. A streamed image keeps only its path.
class ResourceImage
{
public:
    ResourceImage(const std::string& path, bool streamed);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    const uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }
    // False when the file could not be read completely; such an image holds no data.
    bool IsLoaded() const { return m_Data != nullptr; }

    // Fills the image from bytes in memory (used where the data does not come from a file).
    void SetData(const void* data, uint32_t size);

private:
    uint8_t* m_Data;
    uint32_t m_Size;
    std::string m_Path;
};

enum ResourceImageGroupSlot { kResourceImageGroupG = 0, kResourceImageGroupDefault = 1, kResourceImageGroupStreamed = 2, kResourceImageGroupCount = 3 };

struct ResourceImageGroup
{
    ResourceImage* resourceImages[kResourceImageGroupCount] = { nullptr, nullptr, nullptr };
};

class CachedReader
{
public:
    CachedReader();

    void InitRead(CacheReaderBase& cacher, size_t position, size_t size);
    void InitResourceImages(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }

    // Returns the final absolute position and leaves the reader idle.
    size_t End();

    void Read(void* dest, size_t size);
    void Skip(size_t count);
    void SetPosition(size_t position);
    size_t GetPosition() const { return size_t(m_Cache - m_CacheStart) + size_t(m_Block) * m_CacheSize; }
    // Aligns to 4 bytes counted from the start of the range (the object's first byte), which need not be
    // 4-aligned in its source: a file inside a bundle may start at any offset. The reads that follow find
    // their block from the position, also when the padding reaches past the locked block.
    void Align4Read()
    {
        size_t relative = size_t(m_Cache - m_CacheStart) + size_t(m_Block) * m_CacheSize - m_RangeStart;
        m_Cache += (4 - (relative & 3)) & 3;
    }

    template<class T>
    void Read(T& value)
    {
        if (m_CacheEnd - m_Cache >= ptrdiff_t(sizeof(T)))
        {
            std::memcpy(&value, m_Cache, sizeof(T));
            m_Cache += sizeof(T);
        }
        else
            UpdateReadCache(&value, sizeof(T));
    }

    // The slow path of every read of at most one block.
    void UpdateReadCache(void* dest, size_t size);

    // Logs once and sets the out-of-bounds flag when [position, position + size) leaves the range or
    // the source. Returns whether the flag is set afterwards.
    bool OutOfBoundsError(size_t position, size_t size);
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // Takes over a bounds error already reported by a reader over the same data.
    void SetOutOfBounds() { m_OutOfBounds = true; }

    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes between the current position and the end of the range (0 once past it).
    size_t BytesLeftInRange() const
    {
        size_t pos = GetPosition();
        return pos < m_RangeEnd ? m_RangeEnd - pos : 0;
    }
    // A stored count or length of `count` elements of at least `minElementSize` bytes each: true when
    // it fits the bytes left; else the object is treated as corrupt (reported like an out-of-bounds read).
    bool CheckStoredCount(int64_t count, size_t minElementSize);

    // Resource images.
    void SetActiveResourceImage(ResourceImageGroupSlot slot) { m_ActiveResourceImage = m_ResourceImageGroup.resourceImages[slot]; }
    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }
    // The address of [offset, offset + size) in the active image, or null (logged) when there is no
    // image or the range does not lie inside it.
    const uint8_t* FetchResourceImageData(uint32_t offset, uint32_t size);
    void GetStreamingInfo(uint32_t offset, uint32_t size, StreamingInfo& info);

    CacheReaderBase* GetCacher() const { return m_Cacher; }
    void LockCacheBlockBounded();

private:
    void LockBlock(int block);

    uint8_t* m_Cache;
    uint8_t* m_CacheStart;
    uint8_t* m_CacheEnd;
    CacheReaderBase* m_Cacher;
    int32_t m_Block;
    size_t m_CacheSize;
    size_t m_RangeStart;
    size_t m_RangeEnd;
    bool m_OutOfBounds;
    ResourceImage* m_ActiveResourceImage;
    ResourceImageGroup m_ResourceImageGroup;
};
