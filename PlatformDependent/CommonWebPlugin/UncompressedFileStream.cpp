#include "PlatformDependent/CommonWebPlugin/UncompressedFileStream.h"

#include <algorithm>

#include "PlatformDependent/CommonWebPlugin/FileStreamDiskCacheWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

void UncompressedFileStream::AddFile(const std::string& name, uint32_t offset, uint64_t end)
{
    if (end <= m_Stored.load(std::memory_order_acquire))
        AppendEntry(name, offset, end, &m_Blocks);
}

void UncompressedFileStream::Feed(const uint8_t* bytes, size_t length)
{
    if (HasError())
        return;
    std::string refusal;
    if (!m_Blocks.IsAllocated() && !m_Blocks.Allocate(m_TotalSize, &refusal))
    {
        SetError(!refusal.empty() ? refusal
                                  : Format("Could not allocate decompress buffer blocks array (size %d)", int(m_TotalSize)));
        return;
    }
    const uint64_t position = GetProcessedBytes();
    const uint64_t processed = position + length;
    if (processed > m_TotalSize)
    {
        if (!m_ReportedExcess)
            ErrorString(Format("Processing more than expected, %d < %d", int(processed), int(m_TotalSize)));
        m_ReportedExcess = true;
        m_Processed.store(processed, std::memory_order_release);
        return;
    }
    if (!m_Blocks.Write(position, bytes, length))
        SetError(Format("Could not allocate small decompress buffer block (size %d)", int(FileStreamBlocks::kBlockSize)));
    else
        m_Stored.store(processed, std::memory_order_release);
    m_Processed.store(processed, std::memory_order_release);
}

bool UncompressedFileStream::LoadFiles(bool stillArriving)
{
    return LoadFilesFromBlocks(m_Blocks, m_Stored.load(std::memory_order_acquire), stillArriving);
}

void UncompressedFileStream::ReleaseMemory()
{
    {
        Mutex::AutoLock lock(GetMutex());
        m_Directory.clear();
    }
    m_Blocks.Free();
}

void UncompressedFileStream::Finish()
{
    LoadFiles(false);
    CheckCRCIfNeeded();
}

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const std::string& url, int version)
    : m_Writer(std::make_unique<FileStreamDiskCacheWriter>(url, version))
{
}

UncompressedFileStreamDiskCache::~UncompressedFileStreamDiskCache() {}

void UncompressedFileStreamDiskCache::AddFile(const std::string& name, uint32_t offset, uint64_t end)
{
    AppendEntry(name, offset, end, nullptr);
}

void UncompressedFileStreamDiskCache::Feed(const uint8_t* bytes, size_t length)
{
    while (length > 0 && !HasError())
    {
        const size_t size = std::min(length, size_t(kChunkSize));
        const uint64_t position = GetProcessedBytes();
        m_Processed.store(position + size, std::memory_order_release);
        if (!m_DirectoryRead)
        {
            if (!ParseDirectoryHeaders(bytes, size))
                return;
            m_DirectoryRead = true;
            if (const char* error = m_Writer->MakeRoom(m_TotalSize))
            {
                SetError(error);
                return;
            }
        }
        if (const char* error = m_Writer->Write(m_Directory, position, bytes, size, m_TotalSize))
            SetError(error);
        bytes += size;
        length -= size;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    if (!HasError())
    {
        if (const char* error = m_Writer->Finish(m_Directory))
            SetError(error);
    }
}
