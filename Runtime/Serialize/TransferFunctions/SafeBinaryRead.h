#pragma once
// SafeBinaryRead reads an object whose stored layout (the type tree stored with the data) differs from
// the running class's. Every field the class asks for is looked up by name among the stored fields of
// the enclosing node (forward from the last field found, then once from the start, also under old
// names registered for the enclosing type); stored fields the class no longer has are skipped by
// walking their data; fields missing from the data keep their values; a field stored under another type
// is read through a registered converter or left alone. Stored counts are bounded by the bytes left in
// the object's range: a count that cannot fit marks the object corrupt (reported like an out-of-bounds
// read) and leaves the container empty. One reader per object and thread; the registries are filled
// at start-up and only read while loading.

#include <string>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Serialize/TypeTree.h"

class SafeBinaryRead : public TransferBase
{
public:
    typedef bool (*ConversionFunction)(void* data, SafeBinaryRead& transfer);

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsSafeBinaryRead() { return true; }
    // Whether stored values are byte-swapped as they are read.
    bool ConvertEndianess() const { return (m_Flags & kFlagSwapBytes) != 0; }

    SafeBinaryRead();
    ~SafeBinaryRead();

    // Prepares reading one object stored at [byteStart, byteStart + byteSize) under `oldBase`; the caller
    // then starts the returned reader on that range (InitRead), transfers and calls End.
    CachedReader& Init(const TypeTree& oldBase, size_t byteStart, size_t byteSize, TransferInstructionFlags flags);
    // Prepares a reader rooted at the parent's current field and starts its cached reader (converters).
    void Init(SafeBinaryRead& parent);
    CachedReader& GetCachedReader() { return m_Cache; }

    // 0: the field is not stored; -1: stored under another type that no rename allows (converter set
    // when one is registered; the field is open); 1: found, read through its structure; 2: found with a
    // fixed size and no padding inside.
    int BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter);
    void EndTransfer();
    bool BeginArrayTransfer(const char* name, const char* typeName, int32_t& size);
    void EndArrayTransfer();

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        ConversionFunction converter = nullptr;
        int r = BeginTransfer(name, typeName, &converter);
        if (r == 0)
            return;
        if (r < 0)
        {
            if (converter != nullptr)
                converter(&data, *this);
        }
        else
            TransferFound(data);
        EndTransfer();
    }

    template<class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename C::value_type E;
        int32_t size = int32_t(data.size());
        if (!BeginArrayTransfer("Array", "Array", size))
            return;
        if (!ResizeChecked(data, size))
        {
            EndArrayTransfer();
            return;
        }
        if (size != 0)
            TransferElements(data.begin(), data.end(), SerializeTraits<E>::GetTypeString(&*data.begin()));
        EndArrayTransfer();
    }

    template<class C>
    void TransferSTLStyleMap(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename SerializeDetail::RemoveConstPair<typename C::value_type>::type Pair;
        int32_t size = int32_t(data.size());
        if (!BeginArrayTransfer("Array", "Array", size))
            return;
        data.clear();
        if (CheckArraySize(size))
            InsertElements<Pair>(data, size);
        EndArrayTransfer();
    }

    template<class C>
    void TransferSTLStyleSet(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t size = int32_t(data.size());
        if (!BeginArrayTransfer("Array", "Array", size))
            return;
        data.clear();
        if (CheckArraySize(size))
            InsertElements<typename C::value_type>(data, size);
        EndArrayTransfer();
    }

    template<class E>
    void TransferStaticArray(E* data, size_t n, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t size = int32_t(n);
        if (!BeginArrayTransfer("Array", "Array", size))
            return;
        if (CheckArraySize(size))
        {
            size_t count = std::min<size_t>(n, size_t(size));
            if (count > 0)
                TransferElements(data, data + count, SerializeTraits<E>::GetTypeString(data));
        }
        EndArrayTransfer();
    }

    void TransferTypeless(int32_t* length, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t length, void* data, TransferMetaFlags metaFlags = kNoTransferFlags);

    void Align() {}
    bool ReadStreamingInfo(StreamingInfo*) { return false; }

    void SetVersion(int version);
    bool IsCurrentVersion() const;
    bool IsOldVersion(int version) const;
    bool IsVersionSmallerOrEqual(int version) const;
    bool CompareVersion(int version) const;
    void OverrideRootTypeName(const char* typeName);

    // The stored node of the open field and its data position.
    const TypeTree& GetActiveOldTypeTree() const { return *m_StackInfo.back().type; }
    size_t GetCurrentBytePosition() const { return m_StackInfo.back().bytePosition; }
    const char* GetActiveFieldName() const { return m_StackInfo.back().type->m_Name.c_str(); }

    // Skips one stored field starting at `position`.
    void Walk(const TypeTree& node, size_t& position);

    static void RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction converter);
    static ConversionFunction FindConverter(const char* storedType, const char* requestedType);
    static void CleanupConverterTable();

private:
    struct StackedInfo
    {
        const TypeTree* type;
        const char* currentTypeName;
        size_t bytePosition;
        int version;
        size_t cachedBytePosition;
        TypeTree::const_iterator cachedIterator;
    };
    struct ArrayPositionInfo
    {
        int64_t arrayPosition;
        int64_t cachedBytePosition;
        int64_t cachedArrayPosition;
    };

    template<class T>
    void TransferFound(T& data)
    {
        if constexpr (SerializeTraits<T>::IsBasicType())
            ReadBasicAt(data, m_StackInfo.back().bytePosition);
        else
            SerializeTraits<T>::Transfer(data, *this);
    }

    template<class T>
    void ReadBasicAt(T& data, size_t position)
    {
        m_Cache.SetPosition(position);
        if constexpr (std::is_same<T, bool>::value)
        {
            uint8_t byte = 0;
            m_Cache.Read(byte);
            data = byte != 0;
        }
        else
        {
            m_Cache.Read(data);
            if (m_Flags & kFlagSwapBytes)
                SwapEndianBytes(data);
        }
    }

    bool CheckArraySize(int32_t size);
    template<class C>
    bool ResizeChecked(C& data, int32_t size)
    {
        if (!CheckArraySize(size) || !SerializeDetail::ResizeForRead(data, size_t(size)))
        {
            SerializeDetail::ResizeForRead(data, 0);
            return false;
        }
        return true;
    }

    template<class It>
    void TransferElements(It first, It last, const char* elementTypeName)
    {
        int r = BeginTransfer("data", elementTypeName, nullptr);
        m_PositionInArray.back().arrayPosition = 0;
        if (r == 2)
        {
            size_t first0 = m_StackInfo.back().bytePosition;
            size_t width = size_t(m_StackInfo.back().type->m_ByteSize);
            for (It it = first; it != last && !m_Cache.IsOutOfBounds(); ++it)
            {
                StackedInfo& entry = m_StackInfo.back();
                ArrayPositionInfo& array = m_PositionInArray.back();
                size_t position = first0 + width * size_t(array.arrayPosition);
                entry.bytePosition = position;
                entry.cachedBytePosition = position;
                entry.cachedIterator = entry.type->m_Children.begin();
                ++array.arrayPosition;
                TransferFound(*it);
            }
            EndTransfer();
            return;
        }
        if (r != 0)
            EndTransfer();
        for (It it = first; it != last && !m_Cache.IsOutOfBounds(); ++it)
            TransferWithTypeString(*it, "data", elementTypeName);
    }

    template<class E, class C>
    void InsertElements(C& data, int32_t size)
    {
        E element{};
        const char* typeName = SerializeTraits<E>::GetTypeString(&element);
        for (int32_t i = 0; i < size && !m_Cache.IsOutOfBounds(); ++i)
        {
            E value{};
            TransferWithTypeString(value, "data", typeName);
            data.insert(std::move(value));
        }
    }

    CachedReader m_Cache;
    size_t m_BaseByteStart;
    // Where the object's bytes start: fields align to 4 bytes from there (the object's file may lie
    // anywhere in its stream, as the files of a bundle do).
    size_t m_AlignBase = 0;
    size_t m_BaseByteSize;
    const TypeTree* m_OldBaseType;
    std::vector<StackedInfo, stl_allocator<StackedInfo, kMemSerializationId>> m_StackInfo;
    std::vector<ArrayPositionInfo, stl_allocator<ArrayPositionInfo, kMemSerializationId>> m_PositionInArray;
};

// Registries of accepted renames, filled by classes at start-up.
void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName);
void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName);
// The old field names accepted for (enclosing type, new name), or null.
const std::vector<std::string>* GetAllowedNameConversions(const char* typeName, const char* newName);
bool AllowTypeNameConversion(const char* oldTypeName, const char* newTypeName);
// Empties both rename registries.
void ClearTypeNameConversion();

namespace SerializeDetail
{
    template<class T>
    void TransferRootSafe(T& object, SafeBinaryRead& transfer, const char* className)
    {
        SafeBinaryRead::ConversionFunction converter = nullptr;
        if (transfer.BeginTransfer("Base", className, &converter) == 0)
            return;
        const TypeTree& stored = transfer.GetActiveOldTypeTree();
        SafeBinaryRead::ConversionFunction rootConverter = stored.m_Type != className ? SafeBinaryRead::FindConverter(stored.m_Type.c_str(), className) : nullptr;
        if (rootConverter != nullptr)
            rootConverter(&object, transfer);
        else
            object.Transfer(transfer);
        transfer.EndTransfer();
    }
}
