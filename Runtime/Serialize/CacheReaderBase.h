#pragma once
// Block sources and sinks under CachedReader and CachedWriter. The data is seen as numbered blocks of a
// fixed size (GetCacheSize, a multiple of 4); a block is made addressable by LockCacheBlock and released
// by UnlockCacheBlock. Implemented by the file cache, memory blocks and the byte-vector cachers.

#include <cstddef>
#include <cstdint>
#include <string>

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}
    // Copies size bytes at an absolute position straight into dest, bypassing the blocks.
    virtual void DirectRead(void* dest, size_t position, size_t size) = 0;
    // Makes block `block` addressable; start is null when the block lies past the data.
    virtual void LockCacheBlock(int block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual int GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The whole content when it lies in memory; the base logs an error and returns null.
    virtual void* GetAddressOfMemory();
};

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}
    virtual bool CompleteWriting(size_t size) = 0;
    virtual bool WriteHeaderAndCloseFile(void* header, size_t headerSize, size_t totalSize) { return false; }
    // Must make the block exist.
    virtual void LockCacheBlock(int block, uint8_t** start, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(int block) = 0;
    virtual int GetCacheSize() const = 0;
    virtual std::string GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    virtual void* GetAddressOfMemory();
};
