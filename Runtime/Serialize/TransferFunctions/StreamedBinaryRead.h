#pragma once
// StreamedBinaryRead consumes an object's bytes in exactly the order its Transfer visits the fields: no
// names, no tags, no type checks. <true> byte-swaps every value of 2, 4 or 8 bytes. Stored counts and
// lengths are bounded by the bytes left in the object's range; a count that cannot fit marks the
// object corrupt (reported like an out-of-bounds read) and leaves the container empty. Arrays of plain
// fixed-size values are read with one bulk copy in native byte order.

#include <cstring>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

template<bool kSwap>
class StreamedBinaryRead : public TransferBase
{
public:
    static constexpr bool IsReading() { return true; }
    static constexpr bool ConvertEndianess() { return kSwap; }

    CachedReader& Init(TransferInstructionFlags flags)
    {
        m_Flags = flags;
        m_UserData = nullptr;
        return m_Cache;
    }
    CachedReader& GetCachedReader() { return m_Cache; }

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
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same<T, bool>::value)
        {
            // Any stored byte other than 0 is true; a bool never holds another bit pattern.
            uint8_t byte = 0;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Cache.Read(data);
            if constexpr (kSwap)
                SwapEndianBytes(data);
        }
    }

    void Align() { m_Cache.Align4Read(); }
    void ReadDirect(void* data, size_t size) { m_Cache.Read(data, size); }

    template<class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename C::value_type E;
        if (m_Cache.GetActiveResourceImage() != nullptr)
        {
            TransferResourceImageArray(data);
            return;
        }
        int32_t count = ReadCount();
        if (!m_Cache.CheckStoredCount(count, SerializeDetail::MinStoredSize<E>()) || !SerializeDetail::ResizeForRead(data, size_t(count)))
        {
            SerializeDetail::ResizeForRead(data, 0);
            return;
        }
        if (count == 0)
            return;
        // Bools go one by one: a stored byte other than 0 or 1 must still read as a valid bool.
        if constexpr (!kSwap && SerializeDetail::HasContiguousData<C> && std::is_trivially_copyable<E>::value && !std::is_same<E, bool>::value)
        {
            if (SerializeTraits<E>::AllowTransferOptimization())
            {
                ReadDirect(const_cast<void*>(static_cast<const void*>(data.data())), size_t(count) * sizeof(E));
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
        int32_t count = ReadCount();
        data.clear();
        if (!m_Cache.CheckStoredCount(count, SerializeDetail::MinStoredSize<typename Pair::first_type>() + SerializeDetail::MinStoredSize<typename Pair::second_type>()))
            return;
        for (int32_t i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
        {
            Pair pair{};
            Transfer(pair, "data");
            data.insert(std::move(pair));
        }
    }

    template<class C>
    void TransferSTLStyleSet(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename C::value_type E;
        int32_t count = ReadCount();
        data.clear();
        if (!m_Cache.CheckStoredCount(count, SerializeDetail::MinStoredSize<E>()))
            return;
        for (int32_t i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
        {
            E element{};
            Transfer(element, "data");
            data.insert(std::move(element));
        }
    }

    template<class E>
    void TransferStaticArray(E* data, size_t n, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t count = ReadCount();
        if (count < 0 || size_t(count) != n)
        {
            // A fixed-size member cannot take another count: the data is corrupt.
            m_Cache.CheckStoredCount(-1, 1);
            return;
        }
        for (size_t i = 0; i < n; ++i)
            Transfer(data[i], "data");
    }

    void TransferTypeless(int32_t* length, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t stored = ReadCount();
        if (!m_Cache.CheckStoredCount(stored, 1))
            stored = 0;
        *length = stored;
    }
    void TransferTypelessData(uint32_t length, void* data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if (length == 0)
            return;
        if (data != nullptr)
            m_Cache.Read(data, length);
        else
            m_Cache.Skip(length);
        m_Cache.Align4Read();
    }

    // Where a bulk block lives when it stays in the active resource image; false when none is active.
    bool ReadStreamingInfo(StreamingInfo* info)
    {
        if (m_Cache.GetActiveResourceImage() == nullptr)
            return false;
        uint32_t size = 0, offset = 0;
        TransferBasicData(size);
        TransferBasicData(offset);
        m_Cache.GetStreamingInfo(offset, size, *info);
        info->path = m_Cache.GetActiveResourceImage()->GetPath();
        return true;
    }

private:
    int32_t ReadCount()
    {
        int32_t count = 0;
        TransferBasicData(count);
        return count;
    }

    template<class C>
    void TransferResourceImageArray(C& data)
    {
        typedef typename C::value_type E;
        int32_t count = 0;
        uint32_t offset = 0;
        TransferBasicData(count);
        TransferBasicData(offset);
        uint64_t bytes = count < 0 ? UINT64_MAX : uint64_t(count) * sizeof(E);
        const uint8_t* source = m_Cache.FetchResourceImageData(offset, bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes));
        if (bytes > UINT32_MAX)
            source = nullptr;
        m_Cache.ClearActiveResourceImage();
        if constexpr (SerializeDetail::HasAssignExternal<C>)
        {
            if (source != nullptr)
            {
                E* first = reinterpret_cast<E*>(const_cast<uint8_t*>(source));
                data.assign_external(first, first + count);
            }
        }
    }

    CachedReader m_Cache;
};
