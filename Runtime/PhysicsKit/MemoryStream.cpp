#include "Runtime/PhysicsKit/MemoryStream.h"

#include <cstring>

#include "Runtime/Allocator/AllocatorLabels.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
    uint8_t* AllocateZeroed(uint32_t size)
    {
        uint8_t* buffer = static_cast<uint8_t*>(NERIN_MALLOC_ALIGNED(kMemFile, size == 0 ? 1 : size, 16));
        std::memset(buffer, 0, size == 0 ? 1 : size);
        return buffer;
    }
}

MemoryStream::MemoryStream(uint8_t* buffer, uint32_t size) : m_Capacity(size)
{
    if (buffer != nullptr)
        m_Buffer = buffer;
    else
    {
        m_Buffer = AllocateZeroed(size);
        m_OwnsBuffer = true;
    }
}

MemoryStream::~MemoryStream()
{
    if (m_OwnsBuffer)
        NERIN_FREE(kMemFile, m_Buffer);
}

bool MemoryStream::ReadInto(void* destination, uint32_t size)
{
    if (uint64_t(m_ReadPosition) + size > m_Capacity)
        return false;
    if (size != 0)
        std::memcpy(destination, m_Buffer + m_ReadPosition, size);
    m_ReadPosition += size;
    return true;
}

template<class T>
T MemoryStream::Read()
{
    T value;
    return ReadInto(&value, sizeof(T)) ? value : T(0);
}

uint8_t MemoryStream::readByte() { return Read<uint8_t>(); }
uint16_t MemoryStream::readWord() { return Read<uint16_t>(); }
uint32_t MemoryStream::readDword() { return Read<uint32_t>(); }
float MemoryStream::readFloat() { return Read<float>(); }
double MemoryStream::readDouble() { return Read<double>(); }
void MemoryStream::readBuffer(void* destination, uint32_t size) { ReadInto(destination, size); }

physkit::Stream& MemoryStream::storeBuffer(const void* source, uint32_t size)
{
    if (uint64_t(m_WrittenSize) + size >= m_Capacity)
    {
        const uint32_t growth = size <= 4096 ? 4096 : 2 * size;
        const uint32_t capacity = m_Capacity + growth;
        uint8_t* grown = AllocateZeroed(capacity);
        if (m_WrittenSize != 0)
            std::memcpy(grown, m_Buffer, m_WrittenSize);
        if (m_OwnsBuffer)
            NERIN_FREE(kMemFile, m_Buffer);
        m_Buffer = grown;
        m_Capacity = capacity;
        m_OwnsBuffer = true;
    }
    if (size != 0)
        std::memcpy(m_Buffer + m_WrittenSize, source, size);
    m_WrittenSize += size;
    return *this;
}

physkit::Stream& MemoryStream::storeByte(uint8_t value) { return storeBuffer(&value, sizeof(value)); }
physkit::Stream& MemoryStream::storeWord(uint16_t value) { return storeBuffer(&value, sizeof(value)); }
physkit::Stream& MemoryStream::storeDword(uint32_t value) { return storeBuffer(&value, sizeof(value)); }
physkit::Stream& MemoryStream::storeFloat(float value) { return storeBuffer(&value, sizeof(value)); }
physkit::Stream& MemoryStream::storeDouble(double value) { return storeBuffer(&value, sizeof(value)); }
