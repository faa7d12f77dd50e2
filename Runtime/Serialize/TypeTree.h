#pragma once
// A TypeTree describes the serialized layout of one class: one node per field, in the order the class's
// Transfer visits them, with type and field names, fixed byte sizes (-1 when variable), versions and
// meta flags. Trees are compared to decide between the streamed and the safe read, and stored in
// serialized files in a simple pre-order binary form. Nodes and their strings live under "TypeTree".
// A tree is not changed after it is built or read; children keep stable addresses (a list).

#include <cstdint>
#include <list>
#include <string>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Utilities/SerializationMetaFlags.h"

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTypeTreeId>> TypeTreeString;

class TypeTree
{
public:
    typedef std::list<TypeTree, stl_allocator<TypeTree, kMemTypeTreeId>> TypeTreeList;
    typedef TypeTreeList::iterator iterator;
    typedef TypeTreeList::const_iterator const_iterator;

    TypeTree();
    TypeTree(const char* name, const char* type, int32_t byteSize);
    TypeTree(const TypeTree& other);
    TypeTree& operator=(const TypeTree& other);

    // Pre-order text rendering for diagnostics.
    void DebugPrint(std::string& out, int indent = 0) const;

    TypeTreeList m_Children;
    TypeTree* m_Father;
    TypeTreeString m_Type;
    TypeTreeString m_Name;
    int32_t m_ByteSize;
    int32_t m_Index;
    int32_t m_IsArray;
    int32_t m_Version;
    uint32_t m_MetaFlag;
    int32_t m_ByteOffset;
    void* m_DirectPtr;

    bool IsBasicDataType() const { return m_Children.empty() && m_ByteSize > 0; }
    bool HasMetaFlag(uint32_t flag) const { return (m_MetaFlag & flag) != 0; }

private:
    void FixFathers();
};

enum { kTypeTreeMaxDepth = 50, kTypeTreeMaxChildren = 5000 };

// Reads one tree from [*cursor, end) in the form of the given file format version; false (logged) on
// an invalid header, including a tree that does not fit before end. Numbers are swapped with `swap`.
bool ReadTypeTree(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, int formatVersion, bool swap);
// Appends the tree's full binary form.
void WriteTypeTree(const TypeTree& tree, SerializationByteArray& out, bool swap);
// A 32-bit format version followed by the tree; false and an empty tree when the cursor is at the end.
bool ReadVersionedTypeTreeFromVector(TypeTree& tree, const uint8_t** cursor, const uint8_t* end, bool swap);

bool IsStreamedBinaryCompatbile(const TypeTree& lhs, const TypeTree& rhs);
bool IsStreamedBinaryCompatbileAndIndices(const TypeTree& lhs, const TypeTree& rhs);

// Node reached by field names joined with "."; null when any part is missing.
const TypeTree* FindAttributeInTypeTreeNoArrays(const TypeTree& tree, const char* path);
int FindTypeTreeSeperator(const char* text);
// Renumbers indices from `counter`, recomputes byte sizes and parent links of the subtree.
void RecalculateTypeTreeByteSize(TypeTree& tree, int& counter);
void AppendTypeTree(TypeTree& tree, const TypeTree& node);
void AppendTypeTree(TypeTree& tree, TypeTree::const_iterator first, TypeTree::const_iterator last);
void RemoveFromTypeTree(TypeTree& tree, TypeTree::iterator first, TypeTree::iterator last);
// The element node of a container node: the last child of its last child.
const TypeTree& GetElementTypeFromContainer(const TypeTree& container);
int32_t GetContainerArraySize(const TypeTree& node, const void* data);
void GetTypePath(const TypeTree* node, std::string& out);

// The pair of trees kept per class of a serialized file: the stored one and the running class's.
class Type
{
public:
    Type() : m_OldType(nullptr), m_NewType(nullptr), m_Equals(false) {}
    ~Type();
    Type(const Type&) = delete;
    Type& operator=(const Type&) = delete;

    void SetOldType(TypeTree* tree);
    void SetNewType(TypeTree* tree);
    const TypeTree* GetOldType() const { return m_OldType; }
    const TypeTree* GetNewType() const { return m_NewType; }
    bool EqualsTypes() const { return m_Equals; }

private:
    void Update();
    TypeTree* m_OldType;
    TypeTree* m_NewType;
    bool m_Equals;
};
