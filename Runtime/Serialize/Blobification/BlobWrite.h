#pragma once
// BlobWrite packs a structure graph into one contiguous, position-independent block of bytes: it runs
// the structures' Transfer with itself as the visitor, lays out each structure in its own region, places
// every pointee after what is already written (aligned), and writes OffsetPtr fields as distances. The
// layout can target another platform: 32- or 64-bit offsets, the other byte order (kFlagSwapBytes),
// with or without the 8-byte debug slot after each offset (present for the running player, target -2).
// One BlobWrite packs one graph and belongs to one thread.

#include <cstring>
#include <type_traits>
#include <vector>

#include "Runtime/Serialize/Blobification/BlobSize.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array.h"

typedef dynamic_array<uint8_t, 16> BlobBuffer;

bool IsBuildTarget64BitBlob(BuildTargetPlatform platform);
bool DoesBuildTargetSupportBlobification(BuildTargetPlatform platform, TransferInstructionFlags flags);

class BlobWrite : public TransferBase
{
public:
    struct TypeContext
    {
        size_t regionStart;
        size_t writeOffset;
        const void* source;
        size_t size;
    };
    struct ReduceCopyData
    {
        size_t ptrLocation;
        size_t targetPosition;
        size_t sizeBefore;
    };
    enum : size_t { kNoReduce = 0xfffff };

    static constexpr bool IsWriting() { return true; }
    static constexpr bool IsBlobWrite() { return true; }

    BlobWrite(BlobBuffer& output, TransferInstructionFlags flags, BuildTargetPlatform target);

    // Lets identical pointees share one copy.
    void SetReduceCopies(bool reduce) { m_ReduceCopies = reduce; }
    bool HasOffsetPtrWithDebugPtr() const { return m_Target == kBuildNoTargetPlatform; }
    bool AllowDataLayoutValidation() const { return m_Is64Bit && m_Target == kBuildNoTargetPlatform; }
    void ValidateSerializedLayout(const void*, const char*) {}
    bool ConvertEndianess() const { return m_Swap; }
    BuildTargetPlatform GetTarget() const { return m_Target; }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeDetail::IsOffsetPtr<T>::value)
            TransferOffsetPtr(data);
        else if constexpr (SerializeDetail::IsOffsetPtrArray<T>::value)
            TransferOffsetPtrArray(data);
        else
        {
            bool pending = m_Pending;
            if (pending)
                Push(BlobSize::CalculateSize(data, HasOffsetPtrWithDebugPtr(), m_Is64Bit), &data, alignof(T));
            AlignWriteOffset(alignof(T));
            if constexpr (std::is_arithmetic<T>::value)
                WriteValue(data);
            else
                data.Transfer(*this);
            if (pending)
                m_Context.pop_back();
        }
    }
    template<class T>
    void Transfer(const T& data, const char* name, TransferMetaFlags flags = kNoTransferFlags)
    {
        Transfer(const_cast<T&>(data), name, flags);
    }

    void Align() {}

    void Push(size_t size, const void* source, size_t alignment);
    void TransferPtrImpl(bool notNull, ReduceCopyData& reduce, size_t targetAlignment);
    void ReduceCopyImpl(const ReduceCopyData& reduce, size_t alignment);
    void WritePtrValueAtLocation(size_t location, int64_t value);

private:
    size_t CurrentPosition() const { return m_Context.back().regionStart + m_Context.back().writeOffset; }
    void AlignWriteOffset(size_t alignment)
    {
        TypeContext& c = m_Context.back();
        size_t position = c.regionStart + c.writeOffset;
        c.writeOffset += (alignment - position % alignment) % alignment;
    }
    void WriteBytes(const void* bytes, size_t size);

    template<class T>
    void WriteValue(T value)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        WriteBytes(&value, sizeof(T));
    }

    bool PushPointerRegionIfPending(const void* address)
    {
        if (!m_Pending)
            return false;
        Push(HasOffsetPtrWithDebugPtr() ? 16 : 8, address, 8);
        return true;
    }

    template<class T>
    void TransferOffsetPtr(OffsetPtr<T>& ptr)
    {
        bool pushed = PushPointerRegionIfPending(&ptr);
        AlignWriteOffset(8);
        ReduceCopyData reduce;
        TransferPtrImpl(!ptr.IsNull(), reduce, alignof(T));
        if (!ptr.IsNull())
            Transfer(*ptr.Refresh(), "data");
        ReduceCopyImpl(reduce, alignof(T));
        if (pushed)
            m_Context.pop_back();
    }

    template<class T>
    void TransferOffsetPtrArray(OffsetPtrArrayTransfer<T>& array)
    {
        bool pushed = PushPointerRegionIfPending(&array.GetOffsetPtr());
        AlignWriteOffset(8);
        ReduceCopyData reduce;
        size_t count = array.size();
        TransferPtrImpl(count != 0, reduce, alignof(T));
        if (count != 0)
        {
            T* elements = array.GetOffsetPtr().Refresh();
            size_t elementSize = BlobSize::CalculateSize(elements[0], HasOffsetPtrWithDebugPtr(), m_Is64Bit);
            Push(count * elementSize, elements, alignof(T));
            for (size_t i = 0; i < count; ++i)
                Transfer(elements[i], "data");
            m_Context.pop_back();
        }
        ReduceCopyImpl(reduce, alignof(T));
        if (pushed)
            m_Context.pop_back();
    }

    BlobBuffer& m_Output;
    BuildTargetPlatform m_Target;
    bool m_Pending;
    bool m_ReduceCopies;
    bool m_Is64Bit;
    bool m_Swap;
    std::vector<TypeContext> m_Context;
};

namespace SerializeDetail
{
    // Lays the graph out for the running player and copies it into the block `allocate` (size → pointer)
    // gives; null when the root is empty or there is no block.
    template<class T, class AllocateFunction>
    T* CopyBlobInto(T& root, size_t& outSize, AllocateFunction allocate)
    {
        BlobBuffer buffer;
        BlobWrite writer(buffer, kNoTransferInstructionFlags, kBuildNoTargetPlatform);
        writer.Transfer(root, "Base");
        outSize = buffer.size();
        if (outSize == 0)
            return nullptr;
        void* copy = allocate(outSize);
        if (copy == nullptr)
            return nullptr;
        std::memcpy(copy, buffer.data(), outSize);
        return static_cast<T*>(copy);
    }
}

// Copies a blob graph into one block from `label` (16-byte aligned) laid out for the running player;
// returns it (null when the root is empty) and its size. The caller frees it under the same label.
template<class T>
T* CopyBlob(T& root, MemLabelId label, size_t& outSize)
{
    return SerializeDetail::CopyBlobInto(root, outSize, [label](size_t size) { return NERIN_MALLOC_ALIGNED(label, size, 16); });
}

// The same copy as one 16-byte aligned block of `allocator` (an InPlaceAllocator puts it in its buffer).
// outSize is the blob's size; the result is null when the root is empty or the allocator cannot serve
// the block. The copy is released as one block through the same allocator.
template<class T>
T* CopyBlob(T& root, gaitrix::memory::Allocator& allocator, size_t& outSize)
{
    return SerializeDetail::CopyBlobInto(root, outSize, [&allocator](size_t size) {
        allocator.Profile(size, 1, 16, "unknow", nullptr, 0);
        return allocator.Allocate(size, 16);
    });
}
