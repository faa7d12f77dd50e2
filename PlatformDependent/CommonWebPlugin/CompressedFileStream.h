#pragma once
// The file streams of LZMA payloads ("NerinWeb" containers). The payload is the LZMA-alone layout: 5 bytes
// of properties, an 8-byte little-endian decompressed size of which the low 32 bits count, then the
// compressed data; the first piece fed must hold those 13 bytes. Output comes in chunks of up to 256 KiB,
// which each kind keeps in memory blocks or writes into the bundle cache. Input left over once the
// declared size has been produced is ignored. Decoders share one 8 MiB dictionary buffer (the usual
// size) while only one stream decodes at a time; others allocate their own.

#include <atomic>
#include <memory>

#include "PlatformDependent/CommonWebPlugin/FileStream.h"

class FileStreamDiskCacheWriter;
struct LzmaDecoder;

class CompressedFileStream : public FileStream
{
public:
    enum
    {
        kOutputBufferSize = 262144,
        kLzmaHeaderSize = 13
    };

    CompressedFileStream();
    ~CompressedFileStream() override;

    // Ignored once the error text is set.
    void Feed(const uint8_t* bytes, size_t length) override;
    // Releases the decoder and its buffers.
    void Finish() override;
    uint64_t GetTotalSize() const override { return m_TotalSize.load(std::memory_order_acquire); }
    uint64_t GetProcessedBytes() const override { return m_Produced.load(std::memory_order_acquire); }

protected:
    // The count new bytes at GetOutput(), which start at payload position GetProcessedBytes().
    virtual void ProcessDecompressedData(size_t count) = 0;
    // Once the declared size is known, before the decoder allocates anything: false (with the error set)
    // refuses the payload.
    virtual bool PrepareOutput(uint64_t totalSize) { return true; }
    const uint8_t* GetOutput() const { return m_Output; }
    void ReleaseDecoder();

private:
    bool Init(const uint8_t*& bytes, size_t& length);
    void Decompress(const uint8_t* bytes, size_t length);

    std::unique_ptr<LzmaDecoder> m_Decoder;
    std::atomic<uint64_t> m_TotalSize{ 0 };
    std::atomic<uint64_t> m_Produced{ 0 };
    uint8_t* m_Output = nullptr;
    bool m_Initialized = false;
};

// Kind 0: the payload kept in memory blocks; the directory lists a file once its last byte is decoded.
class CompressedFileStreamMemory : public CompressedFileStream
{
public:
    void AddFile(const std::string& name, uint32_t offset, uint64_t end) override;
    // Re-reads the directory, checks the CRC and releases the decoder.
    void Finish() override;
    Kind GetType() const override { return kCompressedMemory; }
    bool LoadFiles(bool stillArriving) override;
    void ReleaseMemory() override;

protected:
    void ProcessDecompressedData(size_t count) override;
    // Reserves the declared size and makes the block array.
    bool PrepareOutput(uint64_t totalSize) override;

private:
    FileStreamBlocks m_Blocks;
};

// Kind 1: the payload's files written into a temporary folder and moved into the bundle cache under
// (url, version) when finished; the directory, fixed by the first chunk, lists every file.
class CompressedFileStreamDiskCache : public CompressedFileStream
{
public:
    CompressedFileStreamDiskCache(const std::string& url, int version);
    ~CompressedFileStreamDiskCache() override;

    void AddFile(const std::string& name, uint32_t offset, uint64_t end) override;
    // Moves the files into the cache unless an error is set, and releases the decoder.
    void Finish() override;
    Kind GetType() const override { return kCompressedDiskCache; }

protected:
    void ProcessDecompressedData(size_t count) override;

private:
    std::unique_ptr<FileStreamDiskCacheWriter> m_Writer;
};

// Frees the shared dictionary buffer; at runtime clean-up.
void CleanupLZMASharedBuffer();
