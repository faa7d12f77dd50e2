#pragma once
// StreamedBinaryWrite produces the layout StreamedBinaryRead consumes: counts and lengths as 32-bit
// values, elements in order, strings padded to 4, maps as count then (key, value) pairs in key order.
// <true> swaps each value before writing.

#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

template<bool kSwap>
class StreamedBinaryWrite : public TransferBase
{
public:
    static constexpr bool IsWriting() { return true; }
    static constexpr bool ConvertEndianess() { return kSwap; }

    void Init(TransferInstructionFlags flags, BuildTargetSelection target)
    {
        m_Flags = flags;
        m_Target = target;
        m_UserData = nullptr;
    }
    // Also takes over the cached writer's state; the usage tag is not used.
    void Init(const CachedWriter& writer, TransferInstructionFlags flags, BuildTargetSelection target, int usageTag = 0)
    {
        Init(flags, target);
        m_Cache = writer;
    }
    CachedWriter& GetCachedWriter() { return m_Cache; }
    BuildTargetSelection GetBuildingTarget() const { return m_Target; }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::IsBasicType())
            TransferBasicData(data);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template<class T>
    void TransferBasicData(const T& data)
    {
        T value = data;
        if constexpr (kSwap)
            SwapEndianBytes(value);
        m_Cache.Write(value);
    }

    void Align() { m_Cache.Align4Write(); }

    template<class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename C::value_type E;
        int32_t count = int32_t(data.size());
        TransferBasicData(count);
        if constexpr (!kSwap && SerializeDetail::HasContiguousData<C> && std::is_trivially_copyable<E>::value)
        {
            if (SerializeTraits<E>::AllowTransferOptimization())
            {
                m_Cache.Write(static_cast<const void*>(data.data()), size_t(count) * sizeof(E));
                return;
            }
        }
        for (auto& element : data)
            Transfer(element, "data");
    }

    template<class C>
    void TransferSTLStyleMap(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename SerializeDetail::RemoveConstPair<typename C::value_type>::type Pair;
        int32_t count = int32_t(data.size());
        TransferBasicData(count);
        for (auto& entry : data)
        {
            Pair pair(entry.first, entry.second);
            Transfer(pair, "data");
        }
    }

    template<class C>
    void TransferSTLStyleSet(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename C::value_type E;
        int32_t count = int32_t(data.size());
        TransferBasicData(count);
        for (const E& entry : data)
        {
            E element = entry;
            Transfer(element, "data");
        }
    }

    template<class E>
    void TransferStaticArray(E* data, size_t n, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t count = int32_t(n);
        TransferBasicData(count);
        for (size_t i = 0; i < n; ++i)
            Transfer(data[i], "data");
    }

    void TransferTypeless(int32_t* length, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferBasicData(*length);
    }
    void TransferTypelessData(uint32_t length, const void* data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        // No padding after an empty block, matching the reader.
        if (length == 0)
            return;
        m_Cache.Write(data, length);
        m_Cache.Align4Write();
    }

private:
    CachedWriter m_Cache;
    BuildTargetSelection m_Target;
};
