#pragma once
// A file stream receives the payload of a bundle container in order, piece by piece, decompresses it when
// needed, and makes the files of its directory available: in memory, as 100 KiB blocks that readers take
// bytes from directly, or written into a temporary folder that is moved into the bundle cache at the end.
// The four kinds (GetType): 0 LZMA into memory, 1 LZMA into the cache, 2 stored into memory, 3 stored
// into the cache.
//
// The decompressed payload begins with the directory: a big-endian 32-bit file count, then per file its
// NUL-terminated name and its big-endian 32-bit offset and size in the payload. A directory is refused
// when a name cannot be a cache file name (IsValidCacheFileName) or repeats, or when files overlap or
// reach past the payload's total size.
//
// Threads: Feed and Finish run on the owning web stream's decompression thread only. The directory and
// the error text are guarded by the stream's mutex; the main thread reads a memory stream's directory
// (GetDirectory, or Find with GetMutex held) while bytes still arrive. The error text keeps the first
// failure; empty means none.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Threads/Mutex.h"

// What the memory streams of all web streams together may decompress into memory, in bytes. Each memory
// stream reserves its whole declared size before it allocates anything and gives it back when its blocks
// are freed, so a payload that declares more than is left is refused up front, however the streams that
// run at the same time share it. 0 (the default) is automatic: half of the physical memory, and at most an
// eighth of the process's address-space limit when it has one.
void SetMaximumDecompressedMemory(uint64_t bytes);
uint64_t GetMaximumDecompressedMemory();
// The automatic budget as the system gives it now (GetMaximumDecompressedMemory reads it once per process).
uint64_t ReadAutomaticDecompressedMemoryLimit();
// The bytes reserved now by all memory streams.
uint64_t GetDecompressedMemoryInUse();
// Takes bytes of the same budget for another body inflating into memory (a download whose transfer coding
// the HTTP layer inflates); false, taking nothing, when that would pass the limit, with the limit and the
// bytes in use for the refusal's text. ReleaseDecompressedMemory gives them back. Any thread.
bool ReserveDecompressedMemory(uint64_t bytes, uint64_t& limit, uint64_t& inUse);
void ReleaseDecompressedMemory(uint64_t bytes);

// The decompressed payload of a memory stream: payload byte k is byte k mod kBlockSize of block
// k / kBlockSize. The block-pointer array is allocated for the whole payload at once; each block when
// the payload first reaches it. One writer; readers read only bytes the writer has published.
class FileStreamBlocks
{
public:
    enum
    {
        kBlockSize = 102400
    };

    FileStreamBlocks() = default;
    ~FileStreamBlocks();
    FileStreamBlocks(const FileStreamBlocks&) = delete;
    FileStreamBlocks& operator=(const FileStreamBlocks&) = delete;

    // Room for totalSize bytes: reserves them from the shared decompression budget, then allocates the
    // array. False when the budget cannot grant them (with *refusal set to the stream's error text) or
    // when the array cannot be allocated (with the console message, and *refusal left empty).
    bool Allocate(uint64_t totalSize, std::string* refusal = nullptr);
    // Frees the blocks and the array and returns the reservation; no reader may hold the blocks.
    void Free();
    bool IsAllocated() const { return m_Blocks.load(std::memory_order_acquire) != nullptr; }
    // Copies bytes in at a payload position, allocating the blocks it reaches; false (with the console
    // message) when a block cannot be allocated or the bytes reach past the array.
    bool Write(uint64_t position, const uint8_t* bytes, size_t size);
    // Copies out bytes that were written.
    void Read(uint64_t position, uint8_t* out, size_t size) const;
    // The block holding payload byte index × kBlockSize; null before the payload reached it.
    const uint8_t* GetBlock(size_t index) const;
    // The block-pointer array itself, for readers that take the payload block by block (a serialized
    // file over memory blocks); null before Allocate.
    uint8_t** GetBlockTable() const { return m_Blocks.load(std::memory_order_acquire); }
    size_t GetBlockCount() const { return m_BlockCount; }

private:
    std::atomic<uint8_t**> m_Blocks{ nullptr };
    size_t m_BlockCount = 0;
    uint64_t m_Reserved = 0;
};

class FileStream
{
public:
    enum Kind
    {
        kCompressedMemory = 0,
        kCompressedDiskCache = 1,
        kUncompressedMemory = 2,
        kUncompressedDiskCache = 3
    };

    // One directory entry: the file's bytes are [offset, end) of the decompressed payload, read through
    // blocks in a memory stream (null in a disk-cache stream).
    struct Data
    {
        std::string name;
        uint64_t end = 0;
        const FileStreamBlocks* blocks = nullptr;
        uint32_t offset = 0;
    };

    FileStream();
    virtual ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Called by ParseDirectoryHeaders for every entry; each kind decides whether to record it.
    virtual void AddFile(const std::string& name, uint32_t offset, uint64_t end) = 0;
    // Once, after the last byte or after a failure, to release what the stream holds.
    virtual void Finish() = 0;
    // Appends payload bytes, in order.
    virtual void Feed(const uint8_t* bytes, size_t length) = 0;
    virtual Kind GetType() const = 0;
    // The decompressed payload's length; 0 while unknown.
    virtual uint64_t GetTotalSize() const = 0;
    // Decompressed bytes so far (stored bytes fed so far); any thread.
    virtual uint64_t GetProcessedBytes() const = 0;
    // Memory kinds re-read the directory from what has been decompressed: true when it was read whole
    // (or, while stillArriving, nothing has arrived yet). While stillArriving, an incomplete directory is
    // not an error. The
    // disk-cache kinds fix their directory on the first piece and answer true.
    virtual bool LoadFiles(bool stillArriving) { return true; }
    bool IsInMemory() const { return GetType() == kCompressedMemory || GetType() == kUncompressedMemory; }
    // After a failure, before any reader was given the files: the memory kinds empty their directory and
    // free their blocks. With the web stream's global mutex held, once nothing feeds the stream any more.
    virtual void ReleaseMemory() {}

    // Re-reads the directory from scratch from [bytes, bytes + length); false, with the error text
    // "Invalid Nerin Web File (Can't read Directory).", when it is cut short or refused.
    bool ParseDirectoryHeaders(const uint8_t* bytes, size_t length);

    // The first entry of that name, or null; call with GetMutex held, or once the stream is finished.
    const Data* Find(const std::string& name) const;
    std::vector<Data> GetDirectory() const;
    Mutex& GetMutex() const { return m_Mutex; }

    std::string GetError() const;
    bool HasError() const;
    // 0 for none; checked by the memory kinds when they finish.
    void SetExpectedCRC(uint32_t crc) { m_ExpectedCRC = crc; }

protected:
    // Keeps the first error.
    void SetError(const std::string& error);
    // Appends a directory entry; from AddFile, under the directory mutex.
    void AppendEntry(const std::string& name, uint32_t offset, uint64_t end, const FileStreamBlocks* blocks);
    // The CRC-32 over the entries' bytes in directory order against the expected CRC (memory kinds).
    void CheckCRCIfNeeded();
    // Re-reads the directory from the first min(produced, kBlockSize) bytes of the blocks.
    bool LoadFilesFromBlocks(const FileStreamBlocks& blocks, uint64_t produced, bool stillArriving);

    std::vector<Data> m_Directory;
    uint32_t m_ExpectedCRC = 0;

private:
    mutable Mutex m_Mutex;
    std::string m_Error;
};
