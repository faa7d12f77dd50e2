#pragma once
// What every transfer visitor has in common: the instruction flags of the operation (constant during
// one run), a user-data pointer (null at the start) and the version queries. Only the safe reader knows
// stored versions; for every other visitor the data is of the current version.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

class TransferBase
{
public:
    TransferBase() : m_Flags(kNoTransferInstructionFlags), m_UserData(nullptr) {}

    TransferInstructionFlags GetFlags() const { return m_Flags; }
    bool NeedsInstanceIDRemapping() const { return (m_Flags & kFlagSerializedFile) != 0; }
    void* GetUserData() const { return m_UserData; }
    void SetUserData(void* data) { m_UserData = data; }

    void SetVersion(int) {}
    bool IsCurrentVersion() const { return true; }
    bool IsOldVersion(int) const { return false; }
    bool IsVersionSmallerOrEqual(int) const { return false; }
    bool CompareVersion(int) const { return false; }
    void AddMetaFlag(TransferMetaFlags) {}

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapPPtrTransfer() { return false; }
    static constexpr bool IsProxyTransfer() { return false; }
    static constexpr bool IsSafeBinaryRead() { return false; }
    static constexpr bool IsBlobWrite() { return false; }
    static constexpr bool ConvertEndianess() { return false; }

protected:
    TransferInstructionFlags m_Flags;
    void* m_UserData;
};

namespace SerializeDetail
{
    template<class C> concept HasResizeInitialized = requires(C& c, size_t n) { c.resize_initialized(n); };
    template<class C> concept HasContiguousData = requires(C& c) { { c.data() } -> std::convertible_to<const void*>; };
    template<class C> concept HasAssignExternal = requires(C& c, typename C::value_type* p) { c.assign_external(p, p); };

    // Resizes a container that is being read; false when it could not take the size.
    template<class C>
    bool ResizeForRead(C& c, size_t n)
    {
        if constexpr (HasResizeInitialized<C>)
            c.resize_initialized(n);
        else
            c.resize(n);
        return c.size() == n;
    }

    // Smallest number of stream bytes one element of T can take; bounds stored counts.
    template<class T>
    size_t MinStoredSize()
    {
        if constexpr (SerializeTraits<T>::IsBasicType())
            return sizeof(T);
        else if constexpr (SerializeTraits<T>::IsContainer())
            return 4;
        else
            return SerializeTraits<T>::AllowTransferOptimization() ? sizeof(T) : 1;
    }

    template<class T> struct RemoveConstPair { typedef T type; };
    template<class A, class B> struct RemoveConstPair<std::pair<const A, B>> { typedef std::pair<A, B> type; };
}
