#pragma once
// RemapPPtrTransfer visits only object references: each instance ID is handed to a functor together
// with the meta flags in force (the field's flags ORed with those of every enclosing transfer), and the
// returned ID replaces the visited one when the visitor writes back. Values that cannot hold references
// are not visited at all.

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Serialize/TransferFunctions/TransferPPtr.h"

struct StreamingInfo;

class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() {}
    virtual int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) = 0;
};

class RemapPPtrTransfer : public TransferBase
{
public:
    static constexpr bool IsRemapPPtrTransfer() { return true; }

    RemapPPtrTransfer(TransferInstructionFlags flags, bool writeBack);

    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_GenerateIDFunctor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_GenerateIDFunctor; }
    bool IsWritingBack() const { return m_WriteBack; }

    void PushMetaFlag(TransferMetaFlags flags);
    void PopMetaFlag();
    void AddMetaFlag(TransferMetaFlags flags);
    TransferMetaFlags GetMetaFlags() const { return m_CachedMetaFlags; }

    template<class T>
    void Transfer(T& data, const char* name, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if constexpr (SerializeTraits<T>::IsBasicType())
            return;
        else
        {
            if (!SerializeTraits<T>::MightContainPPtr())
                return;
            if (metaFlags != kNoTransferFlags)
                PushMetaFlag(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != kNoTransferFlags)
                PopMetaFlag();
        }
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        Transfer(data, name, metaFlags);
    }

    template<class C>
    void TransferSTLStyleArray(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        if (!SerializeTraits<typename C::value_type>::MightContainPPtr())
            return;
        for (auto& element : data)
            Transfer(element, "data", metaFlags);
    }
    template<class C>
    void TransferSTLStyleMap(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename SerializeDetail::RemoveConstPair<typename C::value_type>::type Pair;
        if (!SerializeTraits<Pair>::MightContainPPtr())
            return;
        // Keys may change under remapping: rebuild the map from remapped pairs.
        C remapped;
        for (auto& entry : data)
        {
            Pair pair(entry.first, entry.second);
            Transfer(pair, "data", metaFlags);
            remapped.insert(std::move(pair));
        }
        if (m_WriteBack)
            data.swap(remapped);
    }
    template<class C>
    void TransferSTLStyleSet(C& data, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        typedef typename C::value_type E;
        if (!SerializeTraits<E>::MightContainPPtr())
            return;
        C remapped;
        for (const E& entry : data)
        {
            E element = entry;
            Transfer(element, "data", metaFlags);
            remapped.insert(std::move(element));
        }
        if (m_WriteBack)
            data.swap(remapped);
    }
    template<class E>
    void TransferStaticArray(E* data, size_t n, TransferMetaFlags metaFlags = kNoTransferFlags)
    {
        for (size_t i = 0; i < n; ++i)
            Transfer(data[i], "data", metaFlags);
    }

    void TransferTypeless(int32_t*, const char*, TransferMetaFlags = kNoTransferFlags) {}
    void TransferTypelessData(uint32_t, const void*, TransferMetaFlags = kNoTransferFlags) {}
    void Align() {}
    bool ReadStreamingInfo(StreamingInfo*) { return false; }

    // One reference: the functor's answer replaces the ID when writing back.
    void VisitInstanceID(int& instanceID)
    {
        int newID = m_GenerateIDFunctor != nullptr ? m_GenerateIDFunctor->GenerateInstanceID(instanceID, m_CachedMetaFlags) : instanceID;
        if (m_WriteBack)
            instanceID = newID;
    }

private:
    GenerateIDFunctor* m_GenerateIDFunctor;
    std::vector<TransferMetaFlags, stl_allocator<TransferMetaFlags, kMemSerializationId>> m_MetaFlags;
    TransferMetaFlags m_CachedMetaFlags;
    bool m_WriteBack;
};
