#pragma once
// Block cachers over one byte array in memory, 256-byte blocks, path name "MemoryStream". The reader
// borrows the array; the writer grows it as blocks are locked and trims it to the written size when
// writing completes. Each serves one thread.

#include <cstdint>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef dynamic_array<uint8_t> SerializationByteArray;

enum { kMemoryCacheBlockSize = 256 };

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(const SerializationByteArray& data) : m_Data(data.data()), m_Size(data.size()), m_LockCount(0) {}
    MemoryCacheReader(const void* data, size_t size) : m_Data(static_cast<const uint8_t*>(data)), m_Size(size), m_LockCount(0) {}

    void DirectRead(void* dest, size_t position, size_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override { --m_LockCount; }
    int GetCacheSize() const override { return kMemoryCacheBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Size; }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data); }
    int GetLockCount() const { return m_LockCount; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    int m_LockCount;
};

class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(SerializationByteArray& data) : m_Data(&data), m_LockCount(0) {}

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int block) override { --m_LockCount; }
    int GetCacheSize() const override { return kMemoryCacheBlockSize; }
    std::string GetPathName() const override { return "MemoryStream"; }
    size_t GetFileLength() const override { return m_Data->size(); }
    void* GetAddressOfMemory() override { return m_Data->data(); }
    int GetLockCount() const { return m_LockCount; }

private:
    SerializationByteArray* m_Data;
    int m_LockCount;
};
