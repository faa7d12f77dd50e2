#include "PlatformDependent/CommonWebPlugin/CompressedFileStream.h"

#include <algorithm>

#include "LzmaDec.h"
#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCacheWriter.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

struct LzmaDecoder
{
    CLzmaDec state;
};

namespace
{
    const size_t kSharedDictionarySize = 8388608;

    Mutex s_LZMABufferLock;
    void* s_LZMABuffer = nullptr;
    bool s_LZMABufferInUse = false;

    void* SzAlloc(void*, size_t size)
    {
        if (size == kSharedDictionarySize)
        {
            Mutex::AutoLock lock(s_LZMABufferLock);
            if (!s_LZMABufferInUse)
            {
                if (s_LZMABuffer == nullptr)
                    s_LZMABuffer = NERIN_MALLOC_NULL(kMemFile, kSharedDictionarySize);
                if (s_LZMABuffer != nullptr)
                {
                    s_LZMABufferInUse = true;
                    return s_LZMABuffer;
                }
            }
        }
        return NERIN_MALLOC_NULL(kMemFile, size);
    }

    void SzFree(void*, void* address)
    {
        if (address == nullptr)
            return;
        {
            Mutex::AutoLock lock(s_LZMABufferLock);
            if (address == s_LZMABuffer)
            {
                s_LZMABufferInUse = false;
                return;
            }
        }
        NERIN_FREE(kMemFile, address);
    }

    ISzAlloc s_LzmaAllocator = { &SzAlloc, &SzFree };

    RegisterRuntimeInitializeAndCleanup s_LZMABufferCallbacks(nullptr, &CleanupLZMASharedBuffer);
}

void CleanupLZMASharedBuffer()
{
    Mutex::AutoLock lock(s_LZMABufferLock);
    if (s_LZMABuffer != nullptr && !s_LZMABufferInUse)
    {
        NERIN_FREE(kMemFile, s_LZMABuffer);
        s_LZMABuffer = nullptr;
    }
}

CompressedFileStream::CompressedFileStream() {}

CompressedFileStream::~CompressedFileStream() { ReleaseDecoder(); }

void CompressedFileStream::ReleaseDecoder()
{
    if (m_Decoder)
    {
        LzmaDec_Free(&m_Decoder->state, &s_LzmaAllocator);
        m_Decoder.reset();
    }
    if (m_Output != nullptr)
    {
        NERIN_FREE(kMemFile, m_Output);
        m_Output = nullptr;
    }
}

void CompressedFileStream::Finish() { ReleaseDecoder(); }

bool CompressedFileStream::Init(const uint8_t*& bytes, size_t& length)
{
    m_Initialized = true;
    if (length < kLzmaHeaderSize)
    {
        SetError(Format("Invalid Nerin Web File (LZMA header to short, got %d, needed %d).", int(length),
                        int(kLzmaHeaderSize)));
        return false;
    }
    const uint64_t total = uint64_t(bytes[5]) | uint64_t(bytes[6]) << 8 | uint64_t(bytes[7]) << 16 | uint64_t(bytes[8]) << 24;
    m_TotalSize.store(total, std::memory_order_release);
    if (!PrepareOutput(total))
        return false;
    m_Decoder = std::make_unique<LzmaDecoder>();
    LzmaDec_Construct(&m_Decoder->state);
    const SRes result = LzmaDec_Allocate(&m_Decoder->state, bytes, LZMA_PROPS_SIZE, &s_LzmaAllocator);
    if (result != SZ_OK)
    {
        m_Decoder.reset();
        SetError(Format("Invalid Nerin Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                        int(result), bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]));
        return false;
    }
    LzmaDec_Init(&m_Decoder->state);
    m_Output = static_cast<uint8_t*>(NERIN_MALLOC_NULL(kMemFile, kOutputBufferSize));
    if (m_Output == nullptr)
    {
        SetError("Invalid Nerin Web File (Decompression Failure).");
        return false;
    }
    bytes += kLzmaHeaderSize;
    length -= kLzmaHeaderSize;
    return true;
}

void CompressedFileStream::Feed(const uint8_t* bytes, size_t length)
{
    if (HasError())
        return;
    if (!m_Initialized && !Init(bytes, length))
        return;
    if (m_Decoder)
        Decompress(bytes, length);
}

void CompressedFileStream::Decompress(const uint8_t* bytes, size_t length)
{
    const uint64_t total = GetTotalSize();
    while (length > 0)
    {
        const uint64_t produced = GetProcessedBytes();
        if (produced >= total)
            return;
        SizeT room = kOutputBufferSize;
        ELzmaFinishMode mode = LZMA_FINISH_ANY;
        if (total - produced <= kOutputBufferSize)
        {
            room = SizeT(total - produced);
            mode = LZMA_FINISH_END;
        }
        SizeT consumed = length;
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&m_Decoder->state, m_Output, &room, bytes, &consumed, mode, &status) != SZ_OK)
        {
            SetError("Invalid Nerin Web File (Decompression Failure).");
            return;
        }
        bytes += consumed;
        length -= consumed;
        if (room > 0)
        {
            ProcessDecompressedData(room);
            m_Produced.store(produced + room, std::memory_order_release);
            if (HasError())
                return;
        }
        else if (consumed == 0)
            return;
    }
}

void CompressedFileStreamMemory::AddFile(const std::string& name, uint32_t offset, uint64_t end)
{
    if (end <= GetProcessedBytes())
        AppendEntry(name, offset, end, &m_Blocks);
}

bool CompressedFileStreamMemory::PrepareOutput(uint64_t totalSize)
{
    std::string refusal;
    if (m_Blocks.Allocate(totalSize, &refusal))
        return true;
    SetError(!refusal.empty() ? refusal
                              : Format("Could not allocate decompress buffer blocks array (size %d)", int(totalSize)));
    return false;
}

void CompressedFileStreamMemory::ProcessDecompressedData(size_t count)
{
    if (!m_Blocks.Write(GetProcessedBytes(), GetOutput(), count))
        SetError(Format("Could not allocate small decompress buffer block (size %d)", int(FileStreamBlocks::kBlockSize)));
}

void CompressedFileStreamMemory::ReleaseMemory()
{
    {
        Mutex::AutoLock lock(GetMutex());
        m_Directory.clear();
    }
    m_Blocks.Free();
    ReleaseDecoder();
}

bool CompressedFileStreamMemory::LoadFiles(bool stillArriving)
{
    return LoadFilesFromBlocks(m_Blocks, GetProcessedBytes(), stillArriving);
}

void CompressedFileStreamMemory::Finish()
{
    LoadFiles(false);
    CheckCRCIfNeeded();
    CompressedFileStream::Finish();
}

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const std::string& url, int version)
    : m_Writer(std::make_unique<FileStreamDiskCacheWriter>(url, version))
{
}

CompressedFileStreamDiskCache::~CompressedFileStreamDiskCache() {}

void CompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t offset, uint64_t end)
{
    AppendEntry(name, offset, end, nullptr);
}

void CompressedFileStreamDiskCache::ProcessDecompressedData(size_t count)
{
    const uint64_t position = GetProcessedBytes();
    if (position == 0)
    {
        if (const char* error = m_Writer->MakeRoom(GetTotalSize()))
        {
            SetError(error);
            return;
        }
        if (!ParseDirectoryHeaders(GetOutput(), count))
            return;
    }
    if (const char* error = m_Writer->Write(m_Directory, position, GetOutput(), count, GetTotalSize()))
        SetError(error);
}

void CompressedFileStreamDiskCache::Finish()
{
    if (!HasError())
    {
        if (const char* error = m_Writer->Finish(m_Directory))
            SetError(error);
    }
    CompressedFileStream::Finish();
}
