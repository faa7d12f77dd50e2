#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

void CachedWriter::InitWrite(CacheWriterBase& cacher)
{
    m_Cacher = &cacher;
    m_CacheSize = size_t(cacher.GetCacheSize());
    m_Block = 0;
    m_Cacher->LockCacheBlock(0, &m_CacheStart, &m_CacheEnd);
    m_Cache = m_CacheStart;
}

void CachedWriter::Write(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size > 0)
    {
        if (size < size_t(m_CacheEnd - m_Cache))
        {
            std::memcpy(m_Cache, in, size);
            m_Cache += size;
            return;
        }
        size_t piece = std::min(size, m_CacheSize);
        UpdateWriteCache(in, piece);
        in += piece;
        size -= piece;
    }
}

void CachedWriter::UpdateWriteCache(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    size_t position = GetPosition();
    size_t available = size_t(m_CacheEnd - m_Cache);
    size_t first = std::min(size, available);
    if (first > 0)
        std::memcpy(m_Cache, in, first);
    size_t endPosition = position + size;
    int endBlock = int(endPosition / m_CacheSize);
    if (endBlock != m_Block)
    {
        m_Cacher->UnlockCacheBlock(m_Block);
        m_Block = endBlock;
        m_Cacher->LockCacheBlock(m_Block, &m_CacheStart, &m_CacheEnd);
    }
    m_Cache = m_CacheStart + (endPosition - size_t(m_Block) * m_CacheSize);
    if (size > first)
        std::memcpy(m_CacheStart, in + first, size - first);
}

void CachedWriter::Align4Write()
{
    const uint8_t zero = 0;
    while ((size_t(m_Cache - m_CacheStart) & 3) != 0)
        Write(zero);
}

void CachedWriter::SetPosition(size_t position)
{
    int block = int(position / m_CacheSize);
    if (block != m_Block)
    {
        m_Cacher->UnlockCacheBlock(m_Block);
        m_Block = block;
        m_Cacher->LockCacheBlock(m_Block, &m_CacheStart, &m_CacheEnd);
    }
    m_Cache = m_CacheStart + (position - size_t(m_Block) * m_CacheSize);
}

bool CachedWriter::CompleteWriting()
{
    size_t position = GetPosition();
    m_Cacher->UnlockCacheBlock(m_Block);
    bool ok = m_Cacher->CompleteWriting(position);
    m_Block = -1;
    m_Cache = m_CacheStart = m_CacheEnd = nullptr;
    return ok;
}
