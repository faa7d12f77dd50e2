#pragma once
// MemoryStream: the kit stream in memory through which cooked meshes pass. Over a caller's buffer it reads
// and writes in place and never frees it; made without one it allocates the buffer ("File" label) and owns
// it. Stores append at the written size and grow the buffer (by 4096 bytes for stores up to 4096 bytes,
// else by twice the store), after which the stream owns the new buffer. Reads run from the read position
// and are bounded by the capacity; a read that would pass it copies nothing and returns 0. Bytes the
// stream allocated start as zero. One thread at a time.

#include <cstdint>

#include "Runtime/PhysicsKit/PhysicsKit.h"

class MemoryStream : public physkit::Stream
{
public:
    MemoryStream(uint8_t* buffer, uint32_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    uint8_t readByte() override;
    uint16_t readWord() override;
    uint32_t readDword() override;
    float readFloat() override;
    double readDouble() override;
    void readBuffer(void* destination, uint32_t size) override;
    Stream& storeByte(uint8_t value) override;
    Stream& storeWord(uint16_t value) override;
    Stream& storeDword(uint32_t value) override;
    Stream& storeFloat(float value) override;
    Stream& storeDouble(double value) override;
    Stream& storeBuffer(const void* source, uint32_t size) override;

    uint8_t* GetBuffer() const { return m_Buffer; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    uint32_t GetWrittenSize() const { return m_WrittenSize; }
    uint32_t GetCapacity() const { return m_Capacity; }
    bool OwnsBuffer() const { return m_OwnsBuffer; }

private:
    template<class T> T Read();
    // Whether it copied.
    bool ReadInto(void* destination, uint32_t size);

    bool m_OwnsBuffer = false;
    uint32_t m_ReadPosition = 0;
    uint32_t m_WrittenSize = 0;
    uint32_t m_Capacity = 0;
    uint8_t* m_Buffer = nullptr;
};
