#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    // The registries live under "Serialization".
    typedef std::pair<std::string, std::string> NamePair;
    typedef std::map<NamePair, SafeBinaryRead::ConversionFunction, std::less<NamePair>,
                     stl_allocator<std::pair<const NamePair, SafeBinaryRead::ConversionFunction>, kMemSerializationId>> ConverterMap;
    typedef std::multimap<std::string, std::string, std::less<std::string>,
                          stl_allocator<std::pair<const std::string, std::string>, kMemSerializationId>> TypeNameConversions;
    typedef std::map<NamePair, std::vector<std::string>, std::less<NamePair>,
                     stl_allocator<std::pair<const NamePair, std::vector<std::string>>, kMemSerializationId>> FieldNameConversions;

    ConverterMap& Converters()
    {
        static ConverterMap s_Converters;
        return s_Converters;
    }
    TypeNameConversions& TypeRenames()
    {
        static TypeNameConversions s_TypeRenames;
        return s_TypeRenames;
    }
    FieldNameConversions& FieldRenames()
    {
        static FieldNameConversions s_FieldRenames;
        return s_FieldRenames;
    }

    bool HasAlignFlags(const TypeTree& node) { return (node.m_MetaFlag & (kMetaAlignAfter | kMetaChildAligns)) != 0; }
    bool IsFixedSizeWithoutPadding(const TypeTree& node) { return node.m_ByteSize != -1 && !HasAlignFlags(node); }
}

SafeBinaryRead::SafeBinaryRead() : m_BaseByteStart(0), m_BaseByteSize(0), m_OldBaseType(nullptr) {}

SafeBinaryRead::~SafeBinaryRead() {}

CachedReader& SafeBinaryRead::Init(const TypeTree& oldBase, size_t byteStart, size_t byteSize, TransferInstructionFlags flags)
{
    m_OldBaseType = &oldBase;
    m_BaseByteStart = byteStart;
    m_AlignBase = byteStart;
    m_BaseByteSize = byteSize;
    m_Flags = flags;
    m_UserData = nullptr;
    m_StackInfo.clear();
    m_PositionInArray.clear();
    return m_Cache;
}

void SafeBinaryRead::Init(SafeBinaryRead& parent)
{
    const StackedInfo& current = parent.m_StackInfo.back();
    size_t parentEnd = parent.m_BaseByteStart + parent.m_BaseByteSize;
    size_t start = std::min(current.bytePosition, parentEnd);
    Init(*current.type, start, parentEnd - start, parent.m_Flags);
    m_AlignBase = parent.m_AlignBase;
    if (parent.m_Cache.IsOutOfBounds())
        m_Cache.SetOutOfBounds();
    m_Cache.InitRead(*parent.m_Cache.GetCacher(), m_BaseByteStart, m_BaseByteSize);
}

bool SafeBinaryRead::CheckArraySize(int32_t size)
{
    // Elements of a stored array take at least one byte each (their fixed size when they have one).
    const TypeTree& array = *m_StackInfo.back().type;
    size_t unit = 1;
    if (!array.m_Children.empty())
    {
        const TypeTree& element = array.m_Children.back();
        if (element.m_ByteSize > 0)
            unit = size_t(element.m_ByteSize);
    }
    size_t position = m_StackInfo.back().bytePosition + 4;
    size_t rangeEnd = m_BaseByteStart + m_BaseByteSize;
    size_t left = position < rangeEnd ? rangeEnd - position : 0;
    if (size >= 0 && size_t(size) <= left / unit)
        return true;
    m_Cache.SetPosition(std::min(position, rangeEnd));
    m_Cache.CheckStoredCount(size < 0 ? -1 : int64_t(size), unit);
    return false;
}

void SafeBinaryRead::Walk(const TypeTree& node, size_t& position)
{
    if (m_Cache.IsOutOfBounds())
        return;
    if (node.m_ByteSize != -1 && (node.m_MetaFlag & kMetaChildAligns) == 0)
    {
        position += size_t(node.m_ByteSize);
    }
    else if (node.m_IsArray && node.m_Children.size() >= 2)
    {
        int32_t count = 0;
        m_Cache.SetPosition(position);
        m_Cache.Read(count);
        if (m_Flags & kFlagSwapBytes)
            SwapEndianBytes(count);
        position += 4;
        const TypeTree& element = node.m_Children.back();
        size_t unit = element.m_ByteSize > 0 ? size_t(element.m_ByteSize) : 1;
        if (count > 0)
        {
            m_Cache.SetPosition(std::min(position, m_BaseByteStart + m_BaseByteSize));
            if (position > m_BaseByteStart + m_BaseByteSize || !m_Cache.CheckStoredCount(count, unit))
                return;
        }
        if (IsFixedSizeWithoutPadding(element))
            position += size_t(std::max(count, 0)) * size_t(element.m_ByteSize);
        else
        {
            for (int32_t i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
                Walk(element, position);
        }
    }
    else
    {
        for (const TypeTree& child : node.m_Children)
            Walk(child, position);
    }
    if (node.m_MetaFlag & kMetaAlignAfter)
        position = m_AlignBase + ((position - m_AlignBase + 3) & ~size_t(3));
}

int SafeBinaryRead::BeginTransfer(const char* name, const char* typeName, ConversionFunction* converter)
{
    if (converter != nullptr)
        *converter = nullptr;

    if (m_StackInfo.empty())
    {
        if (m_OldBaseType->m_Name != name)
            ErrorString("name != m_OldBaseType->m_Name");
        StackedInfo root = { m_OldBaseType, typeName, m_BaseByteStart, 1, m_BaseByteStart, m_OldBaseType->m_Children.begin() };
        m_StackInfo.push_back(root);
        return 1;
    }

    StackedInfo& entry = m_StackInfo.back();
    const TypeTree& parent = *entry.type;
    size_t position = entry.cachedBytePosition;
    TypeTree::const_iterator found = parent.m_Children.end();
    for (TypeTree::const_iterator it = entry.cachedIterator; it != parent.m_Children.end(); ++it)
    {
        if (it->m_Name == name)
        {
            found = it;
            break;
        }
        Walk(*it, position);
    }
    if (found == parent.m_Children.end())
    {
        const std::vector<std::string>* oldNames = GetAllowedNameConversions(entry.currentTypeName, name);
        position = entry.bytePosition;
        for (TypeTree::const_iterator it = parent.m_Children.begin(); it != parent.m_Children.end(); ++it)
        {
            bool match = it->m_Name == name;
            if (!match && oldNames != nullptr)
                match = std::find(oldNames->begin(), oldNames->end(), std::string(it->m_Name.c_str())) != oldNames->end();
            if (match)
            {
                found = it;
                break;
            }
            Walk(*it, position);
        }
        if (found == parent.m_Children.end())
            return 0;
    }

    entry.cachedIterator = found;
    entry.cachedBytePosition = position;

    const TypeTree& child = *found;
    if (parent.m_IsArray && found != parent.m_Children.begin() && !m_PositionInArray.empty())
    {
        ArrayPositionInfo& array = m_PositionInArray.back();
        int64_t index = array.arrayPosition;
        if (IsFixedSizeWithoutPadding(child))
            position += size_t(child.m_ByteSize) * size_t(index);
        else
        {
            int64_t start = 0;
            if (array.cachedArrayPosition <= index)
            {
                position = size_t(array.cachedBytePosition);
                start = array.cachedArrayPosition;
            }
            for (int64_t i = start; i < index && !m_Cache.IsOutOfBounds(); ++i)
                Walk(child, position);
            array.cachedArrayPosition = index;
            array.cachedBytePosition = int64_t(position);
        }
        array.arrayPosition = index + 1;
    }

    StackedInfo pushed = { &child, typeName, position, 1, position, child.m_Children.begin() };
    m_StackInfo.push_back(pushed);

    if (child.m_Type != typeName && !AllowTypeNameConversion(child.m_Type.c_str(), typeName))
    {
        if (converter != nullptr)
            *converter = FindConverter(child.m_Type.c_str(), typeName);
        return -1;
    }
    return IsFixedSizeWithoutPadding(child) ? 2 : 1;
}

void SafeBinaryRead::EndTransfer()
{
    m_StackInfo.pop_back();
}

bool SafeBinaryRead::BeginArrayTransfer(const char* name, const char* typeName, int32_t& size)
{
    if (BeginTransfer(name, typeName, nullptr) == 0)
        return false;
    const TypeTree& array = *m_StackInfo.back().type;
    if (!array.m_IsArray || array.m_Children.size() < 2)
    {
        // Not an array in the stored layout: nothing to read.
        EndTransfer();
        return false;
    }
    int32_t stored = 0;
    ReadBasicAt(stored, m_StackInfo.back().bytePosition);
    size = stored;
    ArrayPositionInfo info = { 0, -1, INT_MAX };
    m_PositionInArray.push_back(info);
    return true;
}

void SafeBinaryRead::EndArrayTransfer()
{
    m_PositionInArray.pop_back();
    m_StackInfo.pop_back();
}

void SafeBinaryRead::TransferTypeless(int32_t* length, const char* name, TransferMetaFlags metaFlags)
{
    *length = 0;
    if (BeginTransfer(name, "TypelessData", nullptr) == 0)
        return;
    int32_t stored = 0;
    ReadBasicAt(stored, m_StackInfo.back().bytePosition);
    if (!m_Cache.CheckStoredCount(stored, 1))
        stored = 0;
    *length = stored;
    EndTransfer();
}

void SafeBinaryRead::TransferTypelessData(uint32_t length, void* data, TransferMetaFlags metaFlags)
{
    if (length != 0 && data != nullptr)
        m_Cache.Read(data, length);
}

void SafeBinaryRead::SetVersion(int version)
{
    m_StackInfo.back().version = version;
}

bool SafeBinaryRead::IsCurrentVersion() const
{
    return m_StackInfo.back().type->m_Version == m_StackInfo.back().version;
}

bool SafeBinaryRead::IsOldVersion(int version) const
{
    return m_StackInfo.back().type->m_Version == version;
}

bool SafeBinaryRead::IsVersionSmallerOrEqual(int version) const
{
    return m_StackInfo.back().type->m_Version <= version;
}

bool SafeBinaryRead::CompareVersion(int version) const
{
    return m_StackInfo.back().type->m_Version == version;
}

void SafeBinaryRead::OverrideRootTypeName(const char* typeName)
{
    m_StackInfo.back().currentTypeName = typeName;
}

void SafeBinaryRead::RegisterConverter(const char* storedType, const char* requestedType, ConversionFunction converter)
{
    Converters()[std::make_pair(std::string(storedType), std::string(requestedType))] = converter;
}

SafeBinaryRead::ConversionFunction SafeBinaryRead::FindConverter(const char* storedType, const char* requestedType)
{
    ConverterMap& converters = Converters();
    ConverterMap::iterator it = converters.find(std::make_pair(std::string(storedType), std::string(requestedType)));
    if (it != converters.end())
        return it->second;
    if (std::strcmp(storedType, "int") == 0)
        return FindConverter("SInt32", requestedType);
    if (std::strcmp(storedType, "unsigned int") == 0)
        return FindConverter("UInt32", requestedType);
    return nullptr;
}

void SafeBinaryRead::CleanupConverterTable()
{
    Converters().clear();
}

void RegisterAllowNameConversion(const char* typeName, const char* oldName, const char* newName)
{
    std::vector<std::string>& names = FieldRenames()[std::make_pair(std::string(typeName), std::string(newName))];
    if (std::find(names.begin(), names.end(), oldName) == names.end())
        names.push_back(oldName);
}

void RegisterAllowTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    TypeRenames().insert(std::make_pair(std::string(oldTypeName), std::string(newTypeName)));
}

const std::vector<std::string>* GetAllowedNameConversions(const char* typeName, const char* newName)
{
    FieldNameConversions& renames = FieldRenames();
    if (renames.empty())
        return nullptr;
    FieldNameConversions::const_iterator it = renames.find(std::make_pair(std::string(typeName), std::string(newName)));
    return it != renames.end() ? &it->second : nullptr;
}

bool AllowTypeNameConversion(const char* oldTypeName, const char* newTypeName)
{
    TypeNameConversions& renames = TypeRenames();
    auto range = renames.equal_range(oldTypeName);
    for (auto it = range.first; it != range.second; ++it)
    {
        if (it->second == newTypeName)
            return true;
    }
    if (std::strncmp(newTypeName, "PPtr<$", 6) == 0)
        return std::strncmp(oldTypeName, "PPtr<", 5) == 0;
    return false;
}

void ClearTypeNameConversion()
{
    TypeRenames().clear();
    FieldRenames().clear();
}
