#pragma once
// OffsetPtr<T>: a position-independent pointer inside a blob: the signed distance from the pointer's own
// address to its target (0 is null), followed by a cached raw pointer refreshed whenever it is resolved.
// A blob of such pointers can be copied with one memcpy and used wherever it lies.
// OffsetPtrArrayTransfer<T> lets a blob structure transfer an array held as a count plus an OffsetPtr.

#include <cstddef>
#include <cstdint>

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

    OffsetPtrArrayTransfer(OffsetPtr<T>& data, uint32_t& size) : m_Data(data), m_Size(size) {}

    size_t size() const { return m_Size; }
    T* begin() { return m_Data.Get(); }
    T* end() { return m_Data.Get() + m_Size; }
    OffsetPtr<T>& GetOffsetPtr() { return m_Data; }

private:
    OffsetPtr<T>& m_Data;
    uint32_t& m_Size;
};

namespace SerializeDetail
{
    template<class T> struct IsOffsetPtr { static constexpr bool value = false; };
    template<class T> struct IsOffsetPtr<OffsetPtr<T>> { static constexpr bool value = true; };
    template<class T> struct IsOffsetPtrArray { static constexpr bool value = false; };
    template<class T> struct IsOffsetPtrArray<OffsetPtrArrayTransfer<T>> { static constexpr bool value = true; };
}

#include "Runtime/Serialize/SerializeTraits.h"

// Outside blobs an offset pointer is described as ("OffsetPtr", name) with its pointee as "data", and
// an offset-pointer array as a vector of its elements. Only present pointees are visited.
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
            transfer.Transfer(*data.Refresh(), "data");
        else if constexpr (TransferFunction::IsProxyTransfer())
        {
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
        if constexpr (TransferFunction::IsProxyTransfer() || TransferFunction::IsWriting())
            transfer.TransferSTLStyleArray(data, kNoTransferFlags);
    }
};
