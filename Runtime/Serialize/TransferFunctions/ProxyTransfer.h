#pragma once
// ProxyTransfer builds a TypeTree by running a class's Transfer without moving data: every field visit
// adds a node (field name, type name, byte size, meta flags ORed with the parent's). Align marks the
// node just closed with kMetaAlignAfter and its parent with kMetaChildAligns. Containers are described
// by one default-constructed element.

#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"
#include "Runtime/Serialize/TypeTree.h"

class Object;
struct StreamingInfo;

class ProxyTransfer : public TransferBase
{
public:
    static constexpr bool IsProxyTransfer() { return true; }

    // objectAddress/objectSize let the builder record byte offsets of fields inside the object.
    ProxyTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectAddress, int objectSize);

    void BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags metaFlags);
    void EndTransfer();
    void BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, TransferMetaFlags metaFlags);
    void EndArrayTransfer();

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(&data), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        BeginTransfer(name, typeName, reinterpret_cast<char*>(&data), metaFlags);
        if constexpr (SerializeTraits<T>::IsBasicType())
            m_ActiveFather->m_ByteSize = int32_t(sizeof(T));
        else
            SerializeTraits<T>::Transfer(data, *this);
        EndTransfer();
    }

    template<class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename C::value_type E;
        int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        E element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }
    template<class C>
    void TransferSTLStyleMap(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename SerializeDetail::RemoveConstPair<typename C::value_type>::type Pair;
        int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Pair pair{};
        Transfer(pair, "data");
        EndArrayTransfer();
    }
    template<class C>
    void TransferSTLStyleSet(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename C::value_type E;
        int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        E element{};
        Transfer(element, "data");
        EndArrayTransfer();
    }
    template<class E>
    void TransferStaticArray(E* data, size_t n, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        int32_t size = 0;
        BeginArrayTransfer("Array", "Array", size, metaFlags);
        Transfer(data[0], "data");
        EndArrayTransfer();
    }

    void TransferTypeless(int32_t* length, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags);
    void TransferTypelessData(uint32_t, const void*, TransferMetaFlags = kNoTransferFlags) {}

    void Align();
    void SetVersion(int version);
    void AddMetaFlag(TransferMetaFlags flags);
    bool ReadStreamingInfo(StreamingInfo*) { return false; }

    TypeTree* GetActiveNode() { return m_ActiveFather; }

private:
    TypeTree& m_TypeTree;
    TypeTree* m_ActiveFather;
    char* m_ObjectPtr;
    int m_ObjectSize;
    int m_Index;
};

namespace SerializeDetail
{
    template<class T>
    void TransferRootProxy(T& object, ProxyTransfer& transfer, const char* className)
    {
        transfer.BeginTransfer("Base", className, reinterpret_cast<char*>(&object), kNoTransferFlags);
        object.Transfer(transfer);
        transfer.EndTransfer();
    }
}
