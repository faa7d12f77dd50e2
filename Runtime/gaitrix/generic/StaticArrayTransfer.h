#pragma once
// The stored form of a fixed-capacity array of the core library ("staticvector"): a count, then that many
// elements. Writers always store the capacity. Streamed readers take a stored count below the capacity
// as that many elements (the rest keep their values) and read past the surplus of a longer one, so that
// later fields stay in place; a negative count, or one the bytes left cannot hold, makes the object
// corrupt. The by-name reader and the other visitors treat it as any fixed-size array.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Serialize/SerializationFwd.h"
#include "Runtime/Serialize/SerializeTraits.h"

template<class T, size_t N>
struct StaticArrayTransfer
{
    explicit StaticArrayTransfer(T (&array)[N]) : data(array) {}
    T* data;
};

template<class T, size_t N>
StaticArrayTransfer<T, N> MakeStaticArrayTransfer(T (&array)[N])
{
    return StaticArrayTransfer<T, N>(array);
}

namespace SerializeDetail
{
    template<class TransferFunction> struct IsStreamedRead { static constexpr bool value = false; };
    template<bool kSwap> struct IsStreamedRead<StreamedBinaryRead<kSwap>> { static constexpr bool value = true; };
}

template<class T, size_t N>
struct SerializeTraits<StaticArrayTransfer<T, N>>
{
    typedef StaticArrayTransfer<T, N> value_type;
    typedef T element_type;
    static const char* GetTypeString(const void* = nullptr) { return "staticvector"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return true; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& array, TransferFunction& transfer)
    {
        if constexpr (SerializeDetail::IsStreamedRead<TransferFunction>::value)
        {
            int32_t count = 0;
            transfer.TransferBasicData(count);
            // Every stored element takes at least 4 bytes.
            if (!transfer.GetCachedReader().CheckStoredCount(count, 4))
                return;
            for (int32_t i = 0; i < count; ++i)
            {
                if (size_t(i) < N)
                    transfer.Transfer(array.data[i], "data");
                else
                {
                    T surplus{};
                    transfer.Transfer(surplus, "data");
                }
            }
        }
        else
            transfer.TransferStaticArray(array.data, N, kNoTransferFlags);
    }
};

// A fixed array as a field: the stored "staticvector" in streams and type trees, the N elements inline
// in blobs.
template<class TransferFunction, class T, size_t N>
void TransferFixedArray(TransferFunction& transfer, T (&array)[N], const char* name)
{
    if constexpr (TransferFunction::IsBlobWrite())
    {
        for (size_t i = 0; i < N; ++i)
            transfer.Transfer(array[i], "data");
    }
    else
    {
        StaticArrayTransfer<T, N> fixed(array);
        transfer.Transfer(fixed, name);
    }
}
