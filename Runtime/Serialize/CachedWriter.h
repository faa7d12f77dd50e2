#pragma once
// CachedWriter writes bytes into a CacheWriterBase block by block. Writing a value that fits strictly
// before the block end is one comparison and one copy; UpdateWriteCache moves on to the next block.
// Allocates nothing. Belongs to one thread.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheReaderBase.h"

class CachedWriter
{
public:
    CachedWriter() : m_Cache(nullptr), m_CacheStart(nullptr), m_CacheEnd(nullptr), m_Block(-1), m_Cacher(nullptr) {}

    void InitWrite(CacheWriterBase& cacher);
    void Write(const void* source, size_t size);
    template<class T>
    void Write(const T& value)
    {
        if (m_Cache + sizeof(T) < m_CacheEnd)
        {
            std::memcpy(m_Cache, &value, sizeof(T));
            m_Cache += sizeof(T);
        }
        else
            UpdateWriteCache(&value, sizeof(T));
    }
    void UpdateWriteCache(const void* source, size_t size);
    void Align4Write();
    size_t GetPosition() const { return size_t(m_Cache - m_CacheStart) + size_t(m_Block) * m_CacheSize; }
    void SetPosition(size_t position);
    // Unlocks the current block and lets the cacher finish at the current position.
    bool CompleteWriting();
    CacheWriterBase* GetCacher() const { return m_Cacher; }

private:
    uint8_t* m_Cache;
    uint8_t* m_CacheStart;
    uint8_t* m_CacheEnd;
    int32_t m_Block;
    CacheWriterBase* m_Cacher;
    size_t m_CacheSize = 0;
};
