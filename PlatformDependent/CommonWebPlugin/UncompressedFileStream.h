#pragma once
// The file streams of stored payloads ("NerinRaw" containers), whose length the reader sets from the
// container header (complete file size − header size) before the first byte.

#include <atomic>
#include <memory>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

class FileStreamDiskCacheWriter;

// Kind 2: the payload kept in memory blocks; the directory lists a file once its last byte arrived.
// Bytes beyond the total are an error (logged once) and are not kept.
class UncompressedFileStream : public FileStream
{
public:
    void SetTotalSize(uint64_t size) { m_TotalSize = size; }

    void AddFile(const std::string& name, uint32_t offset, uint64_t end) override;
    void Feed(const uint8_t* bytes, size_t length) override;
    // Re-reads the directory and checks the CRC.
    void Finish() override;
    Kind GetType() const override { return kUncompressedMemory; }
    uint64_t GetTotalSize() const override { return m_TotalSize; }
    uint64_t GetProcessedBytes() const override { return m_Processed.load(std::memory_order_acquire); }
    bool LoadFiles(bool stillArriving) override;
    void ReleaseMemory() override;

private:
    uint64_t m_TotalSize = 0;
    // Bytes fed, and the leading ones of them kept in the blocks.
    std::atomic<uint64_t> m_Processed{ 0 };
    std::atomic<uint64_t> m_Stored{ 0 };
    bool m_ReportedExcess = false;
    FileStreamBlocks m_Blocks;
};

// Kind 3: the payload's files written into a temporary folder, in pieces of at most 256 KiB, and moved
// into the bundle cache under (url, version) when finished. The first piece must hold the directory.
class UncompressedFileStreamDiskCache : public FileStream
{
public:
    enum
    {
        kChunkSize = 262144
    };

    UncompressedFileStreamDiskCache(const std::string& url, int version);
    ~UncompressedFileStreamDiskCache() override;

    void SetTotalSize(uint64_t size) { m_TotalSize = size; }

    void AddFile(const std::string& name, uint32_t offset, uint64_t end) override;
    // Ignored once the error text is set.
    void Feed(const uint8_t* bytes, size_t length) override;
    // Moves the files into the cache unless an error is set.
    void Finish() override;
    Kind GetType() const override { return kUncompressedDiskCache; }
    uint64_t GetTotalSize() const override { return m_TotalSize; }
    uint64_t GetProcessedBytes() const override { return m_Processed.load(std::memory_order_acquire); }

private:
    uint64_t m_TotalSize = 0;
    std::atomic<uint64_t> m_Processed{ 0 };
    bool m_DirectoryRead = false;
    std::unique_ptr<FileStreamDiskCacheWriter> m_Writer;
};
