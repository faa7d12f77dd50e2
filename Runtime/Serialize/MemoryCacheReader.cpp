#include "Runtime/Serialize/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::DirectRead(void* dest, size_t position, size_t size)
{
    if (position > m_Size || size > m_Size - position)
    {
        std::memset(dest, 0, size);
        return;
    }
    std::memcpy(dest, m_Data + position, size);
}

void MemoryCacheReader::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    size_t base = size_t(block) * kMemoryCacheBlockSize;
    ++m_LockCount;
    if (block < 0 || base >= m_Size)
    {
        *start = nullptr;
        *end = nullptr;
        return;
    }
    *start = const_cast<uint8_t*>(m_Data) + base;
    *end = *start + std::min<size_t>(kMemoryCacheBlockSize, m_Size - base);
}

void MemoryCacheWriter::LockCacheBlock(int block, uint8_t** start, uint8_t** end)
{
    size_t needed = size_t(block) * kMemoryCacheBlockSize + kMemoryCacheBlockSize;
    if (m_Data->size() < needed)
        m_Data->resize_initialized(needed, 0, true);
    ++m_LockCount;
    *start = m_Data->data() + size_t(block) * kMemoryCacheBlockSize;
    *end = *start + kMemoryCacheBlockSize;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Data->resize_initialized(size, 0);
    m_Data->shrink_to_fit();
    return m_Data->size() == size;
}
