#pragma once
// OffsetPtr<T>: a position-independent pointer inside a blob: the signed distance from the pointer's own
// address to its target (0 is null), followed by a cached raw pointer refreshed whenever it is resolved.
// A blob of such pointers can be copied with one memcpy and used wherever it lies.
// OffsetPtrArrayTransfer<T> lets a blob structure transfer an array held as a count plus an OffsetPtr.
//
// Readers make what a blob is missing from the gaitrix allocator in the visitor's user-data slot: a null
// OffsetPtr gets one default-constructed record, an array its elements (resize). Nothing is freed: a
// re-read takes new storage. Without an allocator, or when it runs out, the link stays null, the array
// empty, and the object is reported corrupt. Writers write a default record for a null link without
// touching the source; the blob writer writes offset 0.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/Blobification/BlobAllocator.h"

template<class T>
class OffsetPtr
{
public:
    typedef T value_type;

    OffsetPtr() : m_Offset(0), m_DebugPtr(nullptr) {}
    // Copies point at the same target from their own address.
    OffsetPtr(const OffsetPtr& other) : m_DebugPtr(nullptr) { Set(other.Get()); }
    OffsetPtr& operator=(const OffsetPtr& other)
    {
        Set(other.Get());
        return *this;
    }

    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this);
        m_DebugPtr = target;
    }
    OffsetPtr& operator=(T* target)
    {
        Set(target);
        return *this;
    }

    T* Get() const
    {
        return m_Offset == 0 ? nullptr : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + m_Offset);
    }
    // Resolves and refreshes the cached pointer.
    T* Refresh()
    {
        m_DebugPtr = Get();
        return m_DebugPtr;
    }
    bool IsNull() const { return m_Offset == 0; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    T& operator[](size_t i) const { return Get()[i]; }
    int64_t GetOffset() const { return m_Offset; }

private:
    int64_t m_Offset;
    T* m_DebugPtr;
};

static_assert(sizeof(OffsetPtr<int>) == 16, "an offset pointer is the offset and the cached pointer");

template<class T>
class OffsetPtrArrayTransfer
{
public:
    typedef T value_type;
    typedef T* iterator;

    // A null allocator is taken from the visitor's user-data slot when the array is read. With clear
    // set, resize fills the new elements with zero bytes after constructing them.
    OffsetPtrArrayTransfer(OffsetPtr<T>& data, uint32_t& size, gaitrix::memory::Allocator* allocator = nullptr, bool clear = false)
        : m_Data(data), m_Size(size), m_Allocator(allocator), m_Clear(clear), m_AllocationFailed(false)
    {
    }

    size_t size() const { return m_Size; }
    // Contiguous: streamed readers and writers move arrays of plain values as one block.
    T* data() { return m_Data.Get(); }
    T* begin() { return m_Data.Get(); }
    T* end() { return m_Data.Get() + m_Size; }
    OffsetPtr<T>& GetOffsetPtr() { return m_Data; }

    gaitrix::memory::Allocator* GetAllocator() const { return m_Allocator; }
    void SetAllocator(gaitrix::memory::Allocator* allocator) { m_Allocator = allocator; }
    // Whether a resize could not get its storage (the array was left empty).
    bool HasAllocationFailed() const { return m_AllocationFailed; }

    // New storage for count default elements; the previous block is neither reused nor freed. Count 0
    // links nothing. Without an allocator or storage the array becomes empty.
    void resize(size_t count)
    {
        T* elements = nullptr;
        if (count != 0)
        {
            elements = count <= UINT32_MAX && m_Allocator != nullptr ? m_Allocator->ConstructArray<T>(count) : nullptr;
            if (elements == nullptr)
            {
                m_AllocationFailed = true;
                count = 0;
            }
            else if (m_Clear)
                std::memset(static_cast<void*>(elements), 0, count * sizeof(T));
        }
        m_Data = elements;
        m_Size = uint32_t(count);
    }

private:
    OffsetPtr<T>& m_Data;
    uint32_t& m_Size;
    gaitrix::memory::Allocator* m_Allocator;
    bool m_Clear;
    bool m_AllocationFailed;
};

namespace SerializeDetail
{
    template<class T> struct IsOffsetPtr { static constexpr bool value = false; };
    template<class T> struct IsOffsetPtr<OffsetPtr<T>> { static constexpr bool value = true; };
    template<class T> struct IsOffsetPtrArray { static constexpr bool value = false; };
    template<class T> struct IsOffsetPtrArray<OffsetPtrArrayTransfer<T>> { static constexpr bool value = true; };
}

#include "Runtime/Serialize/SerializeTraits.h"

class CachedReader;

namespace SerializeDetail
{
    // Logs that a blob record or array could not be made while reading and marks the object corrupt.
    void ReportBlobAllocationFailure(CachedReader& reader, const char* what);

    template<class TransferFunction>
    gaitrix::memory::Allocator* BlobAllocatorOf(TransferFunction& transfer)
    {
        return static_cast<gaitrix::memory::Allocator*>(transfer.GetUserData());
    }
}

// Outside blobs an offset pointer is described as ("OffsetPtr", name) with its pointee as "data", and
// an offset-pointer array as a vector of its elements.
template<class T>
struct SerializeTraits<OffsetPtr<T>>
{
    typedef OffsetPtr<T> value_type;
    static const char* GetTypeString(const void* = nullptr) { return "OffsetPtr"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return false; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        if (!data.IsNull())
        {
            transfer.Transfer(*data.Refresh(), "data");
            return;
        }
        if constexpr (TransferFunction::IsReading())
        {
            gaitrix::memory::Allocator* allocator = SerializeDetail::BlobAllocatorOf(transfer);
            T* record = allocator != nullptr ? allocator->Construct<T>(alignof(T) < 8 ? 8 : alignof(T)) : nullptr;
            if (record == nullptr)
            {
                SerializeDetail::ReportBlobAllocationFailure(transfer.GetCachedReader(), "record");
                return;
            }
            data = record;
            transfer.Transfer(*data.Refresh(), "data");
        }
        else if constexpr (TransferFunction::IsProxyTransfer() || TransferFunction::IsWriting())
        {
            // A link is always written with a pointee, so that readers find every field.
            T layout{};
            transfer.Transfer(layout, "data");
        }
    }
};

template<class T>
struct SerializeTraits<OffsetPtrArrayTransfer<T>>
{
    typedef OffsetPtrArrayTransfer<T> value_type;
    typedef T element_type;
    static const char* GetTypeString(const void* = nullptr) { return "vector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        if constexpr (TransferFunction::IsReading())
        {
            if (data.GetAllocator() == nullptr)
                data.SetAllocator(SerializeDetail::BlobAllocatorOf(transfer));
            transfer.TransferSTLStyleArray(data, kNoTransferFlags);
            if (data.HasAllocationFailed())
                SerializeDetail::ReportBlobAllocationFailure(transfer.GetCachedReader(), "array");
        }
        else if constexpr (TransferFunction::IsProxyTransfer() || TransferFunction::IsWriting())
            transfer.TransferSTLStyleArray(data, kNoTransferFlags);
    }
};
