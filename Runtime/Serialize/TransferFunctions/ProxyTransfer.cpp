#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"

ProxyTransfer::ProxyTransfer(TypeTree& tree, TransferInstructionFlags flags, void* objectAddress, int objectSize)
    : m_TypeTree(tree), m_ActiveFather(nullptr), m_ObjectPtr(static_cast<char*>(objectAddress)), m_ObjectSize(objectSize), m_Index(0)
{
    m_Flags = flags;
}

void ProxyTransfer::BeginTransfer(const char* name, const char* typeName, char* data, TransferMetaFlags metaFlags)
{
    TypeTree* node;
    if (m_ActiveFather == nullptr)
    {
        node = &m_TypeTree;
        node->m_Father = nullptr;
        node->m_MetaFlag = metaFlags;
    }
    else
    {
        m_ActiveFather->m_Children.emplace_back();
        node = &m_ActiveFather->m_Children.back();
        node->m_Father = m_ActiveFather;
        node->m_MetaFlag = (uint32_t(metaFlags) | m_ActiveFather->m_MetaFlag) & ~uint32_t(kMetaChildAligns);
    }
    node->m_Name = name;
    node->m_Type = typeName;
    node->m_ByteSize = 0;
    node->m_Index = m_Index++;
    if (m_ObjectPtr != nullptr && data >= m_ObjectPtr && data < m_ObjectPtr + m_ObjectSize)
        node->m_ByteOffset = int32_t(data - m_ObjectPtr);
    node->m_DirectPtr = data;
    m_ActiveFather = node;
}

void ProxyTransfer::EndTransfer()
{
    TypeTree* closed = m_ActiveFather;
    m_ActiveFather = closed->m_Father;
    if (m_ActiveFather == nullptr)
        return;
    if (m_ActiveFather->m_ByteSize == -1 || closed->m_ByteSize == -1)
        m_ActiveFather->m_ByteSize = -1;
    else
        m_ActiveFather->m_ByteSize += closed->m_ByteSize;
    if (closed->m_MetaFlag & kMetaChildAligns)
        m_ActiveFather->m_MetaFlag |= kMetaChildAligns;
}

void ProxyTransfer::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size, TransferMetaFlags metaFlags)
{
    BeginTransfer(name, typeName, nullptr, metaFlags);
    m_ActiveFather->m_IsArray = 1;
    int32_t dummy = 0;
    Transfer(dummy, "size");
}

void ProxyTransfer::EndArrayTransfer()
{
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
}

void ProxyTransfer::TransferTypeless(int32_t* length, const char* name, TransferMetaFlags metaFlags)
{
    BeginTransfer(name, "TypelessData", reinterpret_cast<char*>(length), kNoTransferFlags);
    m_ActiveFather->m_IsArray = 1;
    int32_t size = 0;
    Transfer(size, "size");
    uint8_t data = 0;
    Transfer(data, "data", metaFlags);
    m_ActiveFather->m_ByteSize = -1;
    EndTransfer();
    Align();
}

void ProxyTransfer::Align()
{
    if (m_ActiveFather == nullptr || m_ActiveFather->m_Children.empty())
        return;
    m_ActiveFather->m_Children.back().m_MetaFlag |= kMetaAlignAfter;
    m_ActiveFather->m_MetaFlag |= kMetaChildAligns;
}

void ProxyTransfer::SetVersion(int version)
{
    if (m_ActiveFather != nullptr)
        m_ActiveFather->m_Version = version;
}

void ProxyTransfer::AddMetaFlag(TransferMetaFlags flags)
{
    if (m_ActiveFather != nullptr)
        m_ActiveFather->m_MetaFlag |= flags;
}
