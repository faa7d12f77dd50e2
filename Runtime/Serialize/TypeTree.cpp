#include "Runtime/Serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Utilities/LogAssert.h"

TypeTree::TypeTree()
    : m_Father(nullptr), m_ByteSize(-1), m_Index(-1), m_IsArray(0), m_Version(1), m_MetaFlag(0), m_ByteOffset(-1), m_DirectPtr(nullptr)
{
}

TypeTree::TypeTree(const char* name, const char* type, int32_t byteSize) : TypeTree()
{
    m_Name = name;
    m_Type = type;
    m_ByteSize = byteSize;
}

TypeTree::TypeTree(const TypeTree& other)
    : m_Children(other.m_Children), m_Father(other.m_Father), m_Type(other.m_Type), m_Name(other.m_Name),
      m_ByteSize(other.m_ByteSize), m_Index(other.m_Index), m_IsArray(other.m_IsArray), m_Version(other.m_Version),
      m_MetaFlag(other.m_MetaFlag), m_ByteOffset(other.m_ByteOffset), m_DirectPtr(other.m_DirectPtr)
{
    FixFathers();
}

TypeTree& TypeTree::operator=(const TypeTree& other)
{
    if (this == &other)
        return *this;
    // Copy first: `other` may be one of our own descendants.
    TypeTreeList children(other.m_Children);
    m_Children.swap(children);
    m_Father = other.m_Father;
    m_Type = other.m_Type;
    m_Name = other.m_Name;
    m_ByteSize = other.m_ByteSize;
    m_Index = other.m_Index;
    m_IsArray = other.m_IsArray;
    m_Version = other.m_Version;
    m_MetaFlag = other.m_MetaFlag;
    m_ByteOffset = other.m_ByteOffset;
    m_DirectPtr = other.m_DirectPtr;
    FixFathers();
    return *this;
}

void TypeTree::FixFathers()
{
    for (TypeTree& child : m_Children)
        child.m_Father = this;
}

void TypeTree::DebugPrint(std::string& out, int indent) const
{
    out.append(size_t(indent), '\t');
    out += m_Name.c_str();
    out += " Type:";
    out += m_Type.c_str();
    out += " ByteSize:" + std::to_string(m_ByteSize);
    out += " MetaFlag:" + std::to_string(m_MetaFlag);
    if (m_IsArray)
        out += " IsArray";
    out += "\n";
    for (const TypeTree& child : m_Children)
        child.DebugPrint(out, indent + 1);
}

namespace
{
    struct TreeReader
    {
        const uint8_t* cursor;
        const uint8_t* end;
        int version;
        bool swap;
        bool failed;

        void ReadString(TypeTreeString& out)
        {
            const uint8_t* start = cursor;
            while (cursor < end && *cursor != 0)
                ++cursor;
            out.assign(reinterpret_cast<const char*>(start), size_t(cursor - start));
            if (cursor < end)
                ++cursor;
        }
        int32_t ReadInt()
        {
            if (end - cursor < 4)
            {
                failed = true;
                cursor = end;
                return 0;
            }
            int32_t v;
            std::memcpy(&v, cursor, 4);
            cursor += 4;
            if (swap)
                SwapEndianBytes(v);
            return v;
        }
    };

    // The byte size a node of a basic type must have; 0 for every other type name. A stored tree whose
    // basic node claims another size would make the checked reader place every later field wrongly.
    int BasicTypeByteSize(const TypeTreeString& type)
    {
        static const struct
        {
            const char* name;
            int size;
        } kBasicTypes[] = {
            { "bool", 1 }, { "char", 1 }, { "SInt8", 1 }, { "UInt8", 1 },
            { "SInt16", 2 }, { "UInt16", 2 }, { "short", 2 }, { "unsigned short", 2 },
            { "SInt32", 4 }, { "UInt32", 4 }, { "int", 4 }, { "unsigned int", 4 }, { "float", 4 },
            { "SInt64", 8 }, { "UInt64", 8 }, { "long long", 8 }, { "unsigned long long", 8 }, { "double", 8 },
        };
        // No basic type name is longer.
        if (type.size() > 18)
            return 0;
        for (const auto& basic : kBasicTypes)
            if (type == basic.name)
                return basic.size;
        return 0;
    }

    void LogInvalidHeader()
    {
        ErrorString("Fatal error while reading file. Header is invalid!");
    }

    bool ReadNode(TypeTree& node, TreeReader& reader, int depth)
    {
        reader.ReadString(node.m_Type);
        reader.ReadString(node.m_Name);
        node.m_ByteSize = reader.ReadInt();
        if (reader.version == 2)
            reader.ReadInt();
        if (reader.version != 3)
            node.m_Index = reader.ReadInt();
        node.m_IsArray = reader.ReadInt();
        node.m_Version = reader.ReadInt();
        if (reader.version != 3)
            node.m_MetaFlag = uint32_t(reader.ReadInt());
        int32_t childCount = reader.ReadInt();
        // Each child needs at least its two string terminators and five numbers.
        const int basicSize = BasicTypeByteSize(node.m_Type);
        if (reader.failed || depth > kTypeTreeMaxDepth || childCount < 0 || childCount > kTypeTreeMaxChildren ||
            int64_t(childCount) * 2 > int64_t(reader.end - reader.cursor) || (basicSize != 0 && node.m_ByteSize != basicSize))
        {
            LogInvalidHeader();
            return false;
        }
        for (int32_t i = 0; i < childCount; ++i)
        {
            node.m_Children.emplace_back();
            TypeTree& child = node.m_Children.back();
            child.m_Father = &node;
            if (!ReadNode(child, reader, depth + 1))
                return false;
        }
        return true;
    }

    void AppendInt(SerializationByteArray& out, int32_t v, bool swap)
    {
        if (swap)
            SwapEndianBytes(v);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&v);
        out.insert(out.end(), bytes, bytes + 4);
    }

    void AppendString(SerializationByteArray& out, const TypeTreeString& s)
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(s.c_str());
        out.insert(out.end(), bytes, bytes + s.size() + 1);
    }

    bool CompatibleNodes(const TypeTree& a, const TypeTree& b, bool indices)
    {
        if (a.m_ByteSize != b.m_ByteSize || a.m_Name != b.m_Name || a.m_Type != b.m_Type || a.m_Version != b.m_Version ||
            ((a.m_MetaFlag ^ b.m_MetaFlag) & kMetaAlignAfter) != 0 || a.m_Children.size() != b.m_Children.size())
            return false;
        if (indices && a.m_Index != b.m_Index)
            return false;
        for (auto i = a.m_Children.begin(), j = b.m_Children.begin(); i != a.m_Children.end(); ++i, ++j)
        {
            if (!CompatibleNodes(*i, *j, indices))
                return false;
        }
        return true;
    }
}

bool ReadTypeTree(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, int formatVersion, bool swap)
{
    TreeReader reader = { *cursor, end, formatVersion, swap, false };
    bool ok = ReadNode(tree, reader, 1);
    *cursor = reader.cursor;
    return ok;
}

static void WriteNode(const TypeTree& node, SerializationByteArray& out, bool swap)
{
    AppendString(out, node.m_Type);
    AppendString(out, node.m_Name);
    AppendInt(out, node.m_ByteSize, swap);
    AppendInt(out, node.m_Index, swap);
    AppendInt(out, node.m_IsArray, swap);
    AppendInt(out, node.m_Version, swap);
    AppendInt(out, int32_t(node.m_MetaFlag), swap);
    AppendInt(out, int32_t(node.m_Children.size()), swap);
    for (const TypeTree& child : node.m_Children)
        WriteNode(child, out, swap);
}

void WriteTypeTree(const TypeTree& tree, SerializationByteArray& out, bool swap)
{
    WriteNode(tree, out, swap);
}

bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, bool swap)
{
    tree = TypeTree();
    if (*cursor >= end)
        return false;
    if (end - *cursor < 4)
    {
        LogInvalidHeader();
        return false;
    }
    int32_t version;
    std::memcpy(&version, *cursor, 4);
    if (swap)
        SwapEndianBytes(version);
    *cursor += 4;
    return ReadTypeTree(tree, cursor, end, version, swap);
}

bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs)
{
    return CompatibleNodes(lhs, rhs, false);
}

bool IsStreamedBinaryCompatbileAndIndices(const TypeTree& lhs, const TypeTree& rhs)
{
    return CompatibleNodes(lhs, rhs, true);
}

int FindTypeTreeSeperator(const char* text)
{
    int i = 0;
    while (text[i] != 0 && text[i] != '.')
        ++i;
    return i;
}

const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path)
{
    const TypeTree* node = &tree;
    const char* part = path;
    while (true)
    {
        int length = FindTypeTreeSeperator(part);
        const TypeTree* found = nullptr;
        for (const TypeTree& child : node->m_Children)
        {
            if (child.m_Name.size() == size_t(length) && std::memcmp(child.m_Name.data(), part, size_t(length)) == 0)
            {
                found = &child;
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        node = found;
        if (part[length] == 0)
            return node;
        part += length + 1;
    }
}

void RecalculateTypeTreeByteSize(TypeTree& tree, int& counter)
{
    tree.m_Index = counter++;
    if (tree.m_Children.empty())
        return;
    int32_t size = 0;
    bool variable = tree.m_IsArray != 0;
    for (TypeTree& child : tree.m_Children)
    {
        child.m_Father = &tree;
        RecalculateTypeTreeByteSize(child, counter);
        if (child.m_ByteSize == -1)
            variable = true;
        else
            size += child.m_ByteSize;
    }
    tree.m_ByteSize = variable ? -1 : size;
}

static void RecalculateWhole(TypeTree& tree)
{
    tree.m_ByteSize = -1;
    int counter = 0;
    RecalculateTypeTreeByteSize(tree, counter);
}

void AppendTypeTree(TypeTree& tree, const TypeTree& node)
{
    TypeTree copy(node);
    tree.m_Children.push_back(copy);
    RecalculateWhole(tree);
}

void AppendTypeTree(TypeTree& tree, TypeTree::const_iterator first, TypeTree::const_iterator last)
{
    TypeTree::TypeTreeList copies(first, last);
    tree.m_Children.splice(tree.m_Children.end(), copies);
    RecalculateWhole(tree);
}

void RemoveFromTypeTree(TypeTree& tree, TypeTree::iterator first, TypeTree::iterator last)
{
    tree.m_Children.erase(first, last);
    RecalculateWhole(tree);
}

const TypeTree& GetElementTypeFromContainer(const TypeTree& container)
{
    return container.m_Children.back().m_Children.back();
}

int32_t GetContainerArraySize(const TypeTree& node, const void* data)
{
    int32_t size;
    std::memcpy(&size, data, 4);
    return size;
}

void GetTypePath(const TypeTree* node, std::string& out)
{
    if (node->m_Father != nullptr)
    {
        out += " -> ";
        GetTypePath(node->m_Father, out);
    }
    out += node->m_Name.c_str();
    out += "(";
    out += node->m_Type.c_str();
    out += ") ";
}

Type::~Type()
{
    NERIN_DELETE(m_OldType, kMemTypeTree);
    NERIN_DELETE(m_NewType, kMemTypeTree);
}

void Type::SetOldType(TypeTree* tree)
{
    if (tree != m_OldType)
        NERIN_DELETE(m_OldType, kMemTypeTree);
    m_OldType = tree;
    Update();
}

void Type::SetNewType(TypeTree* tree)
{
    if (tree != m_NewType)
        NERIN_DELETE(m_NewType, kMemTypeTree);
    m_NewType = tree;
    Update();
}

void Type::Update()
{
    m_Equals = m_OldType != nullptr && m_NewType != nullptr && IsStreamedBinaryCompatbile(*m_OldType, *m_NewType);
}
