#pragma once
// BlobSize computes how many bytes one structure takes inside a blob for a target layout: every field
// at its alignment, offset pointers as 4 or 8 bytes (plus 8 for the debug slot) at alignment 8, the
// total rounded up to the structure's alignment. Pointees are not counted.

#include <cstddef>
#include <type_traits>

#include "Runtime/Serialize/Blobification/OffsetPtr.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"

class BlobSize : public TransferBase
{
public:
    BlobSize(bool hasDebugPtr, bool is64BitOffsets) : m_Size(0), m_HasDebugPtr(hasDebugPtr), m_Is64Bit(is64BitOffsets) {}

    static constexpr bool IsBlobWrite() { return true; }

    // The blob size of one value of T (its fields only), rounded up to T's alignment.
    template<class T>
    static size_t CalculateSize(T& data, bool hasDebugPtr, bool is64BitOffsets)
    {
        BlobSize sizer(hasDebugPtr, is64BitOffsets);
        sizer.Transfer(data, "data");
        sizer.AlignTo(alignof(T));
        return sizer.m_Size;
    }

    size_t PointerSize() const { return (m_Is64Bit ? 8 : 4) + (m_HasDebugPtr ? 8 : 0); }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeDetail::IsOffsetPtr<T>::value || SerializeDetail::IsOffsetPtrArray<T>::value)
        {
            AlignTo(8);
            m_Size += PointerSize();
        }
        else if constexpr (std::is_arithmetic<T>::value)
        {
            AlignTo(alignof(T));
            m_Size += sizeof(T);
        }
        else
        {
            AlignTo(alignof(T));
            data.Transfer(*this);
            AlignTo(alignof(T));
        }
    }
    template<class T>
    void Transfer(const T& data, const char* name, TransferMetaFlags flags = kNoTransferFlags)
    {
        Transfer(const_cast<T&>(data), name, flags);
    }

    void Align() {}

private:
    void AlignTo(size_t alignment) { m_Size = (m_Size + alignment - 1) / alignment * alignment; }

    size_t m_Size;
    bool m_HasDebugPtr;
    bool m_Is64Bit;
};
