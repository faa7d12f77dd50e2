#include "Runtime/Serialize/Blobification/BlobWrite.h"

bool IsBuildTarget64BitBlob(BuildTargetPlatform platform)
{
    return platform == kBuildNoTargetPlatform || platform == 19 || platform == 22 || platform == 24 || platform == 25;
}

bool DoesBuildTargetSupportBlobification(BuildTargetPlatform platform, TransferInstructionFlags flags)
{
    return (flags & kFlagAllowBlobs) != 0;
}

BlobWrite::BlobWrite(BlobBuffer& output, TransferInstructionFlags flags, BuildTargetPlatform target)
    : m_Output(output), m_Target(target), m_Pending(true), m_ReduceCopies(false), m_Is64Bit(IsBuildTarget64BitBlob(target)),
      m_Swap((flags & kFlagSwapBytes) != 0)
{
    m_Flags = flags;
}

void BlobWrite::Push(size_t size, const void* source, size_t alignment)
{
    size_t start = (m_Output.size() + alignment - 1) / alignment * alignment;
    TypeContext context = { start, 0, source, size };
    m_Context.push_back(context);
    m_Output.resize_initialized(start + size, 0);
    m_Pending = false;
}

void BlobWrite::WriteBytes(const void* bytes, size_t size)
{
    TypeContext& c = m_Context.back();
    size_t position = c.regionStart + c.writeOffset;
    // A region is sized by BlobSize; never write outside the output.
    if (position + size > m_Output.size())
        m_Output.resize_initialized(position + size, 0);
    std::memcpy(m_Output.data() + position, bytes, size);
    c.writeOffset += size;
}

void BlobWrite::WritePtrValueAtLocation(size_t location, int64_t value)
{
    if (m_Is64Bit)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        std::memcpy(m_Output.data() + location, &value, 8);
    }
    else
    {
        int32_t narrow = int32_t(value);
        if (m_Swap)
            SwapEndianBytes(narrow);
        std::memcpy(m_Output.data() + location, &narrow, 4);
    }
}

void BlobWrite::TransferPtrImpl(bool notNull, ReduceCopyData& reduce, size_t targetAlignment)
{
    m_Pending = notNull;
    size_t target = (m_Output.size() + targetAlignment - 1) / targetAlignment * targetAlignment;
    size_t location = CurrentPosition();
    size_t width = (m_Is64Bit ? 8 : 4) + (HasOffsetPtrWithDebugPtr() ? 8 : 0);
    if (location + width > m_Output.size())
        m_Output.resize_initialized(location + width, 0);
    WritePtrValueAtLocation(location, notNull ? int64_t(target) - int64_t(location) : 0);
    if (notNull)
        reduce = { location, target, m_Output.size() };
    else
        reduce = { kNoReduce, kNoReduce, kNoReduce };
    m_Context.back().writeOffset += width;
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& reduce, size_t alignment)
{
    if (!m_ReduceCopies || reduce.ptrLocation == kNoReduce)
        return;
    size_t target = reduce.targetPosition;
    if (target > m_Output.size())
        return;
    size_t length = m_Output.size() - target;
    for (size_t s = 0; s < target; s += alignment)
    {
        if (s + length <= reduce.sizeBefore && std::memcmp(m_Output.data() + s, m_Output.data() + target, length) == 0)
        {
            WritePtrValueAtLocation(reduce.ptrLocation, int64_t(s) - int64_t(reduce.ptrLocation));
            m_Output.resize_initialized(reduce.sizeBefore, 0);
            return;
        }
    }
}
