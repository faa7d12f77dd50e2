#include "Tools/SerializedFileWriter/Objects/StoredFields.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Arrays longer than this are refused when a path grows them (the bytes of an object stay bounded).
constexpr size_t kMaximumStoredArrayLength = 1u << 20;

// One field of the stored layout with its value: the bytes of a basic value, the fields of a
// structure, or the elements of an array.
struct StoredValue
{
    const TypeTree* node = nullptr;
    std::vector<uint8_t> bytes;
    std::vector<StoredValue> children;
};

bool IsReference(const TypeTree& node)
{
    return node.m_Type.compare(0, 5, "PPtr<") == 0 && node.m_Children.size() == 2 && node.m_Children.front().m_Name == "m_FileID";
}

std::string ReferenceClass(const TypeTree& node)
{
    std::string name(node.m_Type.c_str() + 5, node.m_Type.size() - 5);
    if (!name.empty() && name.back() == '>')
        name.pop_back();
    if (!name.empty() && name[0] == '$')
        name.erase(0, 1);
    return name;
}

const TypeTree& ElementNode(const TypeTree& array) { return array.m_Children.back(); }

// A node without fields that is no basic value either: basic values have a size.
bool IsEmptyStructure(const TypeTree& node) { return !node.m_IsArray && node.m_Children.empty() && node.m_ByteSize <= 0; }

// The array node holding a value's elements: the node itself (typeless data), or the one "Array" child
// of a container (vector, map, set, string).
StoredValue* ArrayOf(StoredValue& value)
{
    if (value.node->m_IsArray)
        return &value;
    if (value.children.size() == 1 && value.children[0].node->m_IsArray && value.children[0].node->m_Name == "Array")
        return &value.children[0];
    return nullptr;
}

bool IsString(const StoredValue& value)
{
    return value.node->m_Type == "string" && value.children.size() == 1 && value.children[0].node->m_IsArray &&
           ElementNode(*value.children[0].node).m_Type == "char";
}

bool Decode(const TypeTree& node, const std::vector<uint8_t>& bytes, size_t& position, StoredValue& out, int depth)
{
    out.node = &node;
    if (depth > kTypeTreeMaxDepth)
        return false;
    if (node.m_IsArray)
    {
        if (node.m_Children.size() != 2 || bytes.size() - std::min(position, bytes.size()) < 4)
            return false;
        int32_t count;
        std::memcpy(&count, &bytes[position], 4);
        position += 4;
        if (count < 0 || size_t(count) > bytes.size() - position)
            return false;
        out.children.resize(size_t(count));
        for (StoredValue& element : out.children)
            if (!Decode(ElementNode(node), bytes, position, element, depth + 1))
                return false;
    }
    else if (IsEmptyStructure(node))
    {
        // A structure without fields (a class that stores nothing of its own) takes no bytes.
    }
    else if (node.m_Children.empty())
    {
        if (bytes.size() - std::min(position, bytes.size()) < size_t(node.m_ByteSize))
            return false;
        out.bytes.assign(bytes.begin() + long(position), bytes.begin() + long(position) + node.m_ByteSize);
        position += size_t(node.m_ByteSize);
    }
    else
    {
        out.children.resize(node.m_Children.size());
        size_t i = 0;
        for (const TypeTree& child : node.m_Children)
            if (!Decode(child, bytes, position, out.children[i++], depth + 1))
                return false;
    }
    if (node.HasMetaFlag(kMetaAlignAfter))
        position = (position + 3) & ~size_t(3);
    return position <= bytes.size();
}

void Encode(const StoredValue& value, std::vector<uint8_t>& out)
{
    const TypeTree& node = *value.node;
    if (node.m_IsArray)
    {
        const int32_t count = int32_t(value.children.size());
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&count);
        out.insert(out.end(), raw, raw + 4);
        for (const StoredValue& element : value.children)
            Encode(element, out);
    }
    else if (node.m_Children.empty())
        out.insert(out.end(), value.bytes.begin(), value.bytes.end());
    else
        for (const StoredValue& child : value.children)
            Encode(child, out);
    if (node.HasMetaFlag(kMetaAlignAfter))
        out.resize((out.size() + 3) & ~size_t(3), 0);
}

// A zero-filled value of the node's layout: basic values 0, arrays empty, references null.
StoredValue DefaultValue(const TypeTree& node)
{
    StoredValue value;
    value.node = &node;
    if (node.m_IsArray)
        return value;
    if (node.m_Children.empty())
        value.bytes.assign(size_t(std::max(node.m_ByteSize, 0)), 0);
    else
        for (const TypeTree& child : node.m_Children)
            value.children.push_back(DefaultValue(child));
    return value;
}

// The object's stored layout and its current values.
struct StoredObject
{
    TypeTree tree;
    StoredValue root;
};

bool ReadStoredObject(Object& object, StoredObject& out, std::string& reason)
{
    GenerateTypeTree(object, out.tree, kFlagFileTypeTree);
    SerializationByteArray written;
    WriteObjectToVector(object, written);
    const std::vector<uint8_t> bytes(written.begin(), written.end());
    size_t position = 0;
    if (!Decode(out.tree, bytes, position, out.root, 0) || position != bytes.size())
        return reason = "the stored bytes of " + Object::ClassIDToString(object.GetClassID()) + " do not follow its layout", false;
    return true;
}

// The value's words: split at spaces, a word in double quotes kept whole.
bool SplitValueWords(const std::string& text, std::vector<std::string>& out, std::string& reason)
{
    for (size_t i = 0; i < text.size();)
    {
        if (text[i] == ' ' || text[i] == '\t')
        {
            ++i;
            continue;
        }
        if (text[i] == '"')
        {
            const size_t end = text.find('"', i + 1);
            if (end == std::string::npos)
                return reason = "a value's quote is not closed", false;
            out.push_back(text.substr(i + 1, end - i - 1));
            i = end + 1;
            continue;
        }
        const size_t end = text.find_first_of(" \t", i);
        out.push_back(text.substr(i, end == std::string::npos ? std::string::npos : end - i));
        i = end == std::string::npos ? text.size() : end;
    }
    return true;
}

// A value that is one string or name: the text itself, or what one pair of quotes around it holds.
std::string WholeValue(const std::string& text)
{
    const std::string trimmed = Trim(text, " \t");
    if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"' && trimmed.find('"', 1) == trimmed.size() - 1)
        return trimmed.substr(1, trimmed.size() - 2);
    return trimmed;
}

bool ParseWhole(const std::string& word, bool isSigned, int64_t& signedOut, uint64_t& unsignedOut)
{
    if (word.empty())
        return false;
    const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
    char* end = nullptr;
    errno = 0;
    if (isSigned)
        signedOut = std::strtoll(word.c_str(), &end, hex ? 16 : 10);
    else
    {
        if (word[0] == '-')
            return false;
        unsignedOut = std::strtoull(word.c_str(), &end, hex ? 16 : 10);
    }
    return *end == 0 && errno == 0;
}

// A basic value from one word, by the node's type.
bool ParseBasic(const TypeTree& node, const std::string& word, std::vector<uint8_t>& out, std::string& reason)
{
    const std::string type = node.m_Type.c_str();
    const size_t size = size_t(node.m_ByteSize);
    auto refuse = [&]() { return reason = "\"" + word + "\" is not a value of " + type, false; };
    out.assign(size, 0);
    if (type == "float" || type == "double")
    {
        char* end = nullptr;
        const double value = std::strtod(word.c_str(), &end);
        if (word.empty() || *end != 0 || !std::isfinite(value) || (type == "float" && std::fabs(value) > 3.4e38))
            return refuse();
        if (size == 4)
        {
            const float f = float(value);
            std::memcpy(out.data(), &f, 4);
        }
        else if (size == 8)
            std::memcpy(out.data(), &value, 8);
        else
            return refuse();
        return true;
    }
    if (type == "bool")
    {
        if (word != "0" && word != "1" && word != "true" && word != "false")
            return reason = "\"" + word + "\" is not a bool (0, 1, true or false)", false;
        out[0] = word == "1" || word == "true" ? 1 : 0;
        return true;
    }
    static const char* const kSigned[] = {"SInt8", "SInt16", "SInt32", "int", "SInt64", "long long", "char"};
    static const char* const kUnsigned[] = {"UInt8", "UInt16", "UInt32", "unsigned int", "UInt64", "unsigned long long", "FileSize"};
    bool isSigned = false, known = false;
    for (const char* name : kSigned)
        if (type == name)
            isSigned = known = true;
    for (const char* name : kUnsigned)
        if (type == name)
            known = true;
    if (!known || (size != 1 && size != 2 && size != 4 && size != 8))
        return reason = "fields of type " + type + " cannot be set", false;
    int64_t s = 0;
    uint64_t u = 0;
    if (!ParseWhole(word, isSigned, s, u))
        return refuse();
    const unsigned bits = unsigned(size * 8);
    if (isSigned && bits < 64 && (s < -(int64_t(1) << (bits - 1)) || s >= (int64_t(1) << (bits - 1))))
        return refuse();
    if (!isSigned && bits < 64 && u >= (uint64_t(1) << bits))
        return refuse();
    const uint64_t raw = isSigned ? uint64_t(s) : u;
    std::memcpy(out.data(), &raw, size);  // little-endian: the low bytes
    return true;
}

std::string ShowBasic(const StoredValue& value)
{
    const std::string type = value.node->m_Type.c_str();
    const std::vector<uint8_t>& b = value.bytes;
    if (type == "float" && b.size() == 4)
    {
        float f;
        std::memcpy(&f, b.data(), 4);
        return Format("%.9g", double(f));
    }
    if (type == "double" && b.size() == 8)
    {
        double d;
        std::memcpy(&d, b.data(), 8);
        return Format("%.17g", d);
    }
    uint64_t raw = 0;
    std::memcpy(&raw, b.data(), std::min<size_t>(b.size(), 8));
    const bool isSigned = type.compare(0, 4, "SInt") == 0 || type == "int" || type == "long long" || type == "char";
    if (isSigned && b.size() < 8 && (raw >> (b.size() * 8 - 1)) != 0)
        raw |= ~uint64_t(0) << (b.size() * 8);
    return isSigned ? std::to_string(int64_t(raw)) : std::to_string(raw);
}

int32_t ReferenceID(const StoredValue& value)
{
    int32_t id = 0;
    std::memcpy(&id, value.children[0].bytes.data(), std::min<size_t>(4, value.children[0].bytes.size()));
    return id;
}

std::string ShowValue(const StoredValue& value)
{
    if (IsReference(*value.node))
        return std::to_string(ReferenceID(value));
    if (IsString(value))
    {
        std::string text;
        for (const StoredValue& c : value.children[0].children)
            text += char(c.bytes[0]);
        return "\"" + text + "\"";
    }
    if (value.node->m_Children.empty())
        return ShowBasic(value);
    if (StoredValue* array = ArrayOf(const_cast<StoredValue&>(value)); array != nullptr && array != &value)
        return ShowValue(*array);
    std::string out;
    for (const StoredValue& part : value.children)
        out += (out.empty() ? "" : " ") + ShowValue(part);
    return value.node->m_IsArray ? "[" + out + "]" : out;
}

// The values a flat list of words fills in order: every basic field, string and reference of a
// structure, depth first; false when it holds an array of another kind.
bool FlatFields(StoredValue& value, std::vector<StoredValue*>& out)
{
    if (IsEmptyStructure(*value.node))
        return true;
    if (IsReference(*value.node) || IsString(value) || value.node->m_Children.empty())
    {
        out.push_back(&value);
        return true;
    }
    if (ArrayOf(value) != nullptr)
        return false;
    for (StoredValue& child : value.children)
        if (!FlatFields(child, out))
            return false;
    return true;
}

class FieldSetter
{
public:
    FieldSetter(const std::string& path, const StoredReferenceResolver& resolve) : m_Path(path), m_Resolve(resolve) {}

    // One word (or the whole value, for strings and references) into a field that takes one.
    bool SetOne(StoredValue& field, const std::string& word, std::string& reason)
    {
        if (IsReference(*field.node))
        {
            int32_t id = 0;
            if (word != "none")
            {
                int found = 0;
                if (!m_Resolve || !m_Resolve(word, ReferenceClass(*field.node), found, reason))
                {
                    if (reason.empty())
                        reason = "no object named \"" + word + "\" for the reference " + m_Path;
                    return false;
                }
                id = int32_t(found);
            }
            StoredValue& fileID = field.children[0];
            StoredValue& pathID = field.children[1];
            fileID.bytes.assign(fileID.bytes.size(), 0);
            std::memcpy(fileID.bytes.data(), &id, std::min<size_t>(4, fileID.bytes.size()));
            pathID.bytes.assign(pathID.bytes.size(), 0);
            return true;
        }
        if (IsString(field))
        {
            StoredValue& array = field.children[0];
            array.children.clear();
            for (char c : word)
            {
                array.children.push_back(DefaultValue(ElementNode(*array.node)));
                array.children.back().bytes.assign(1, uint8_t(c));
            }
            return true;
        }
        if (!field.node->m_Children.empty())
            return reason = m_Path + " (" + field.node->m_Type.c_str() + ") is not a single value", false;
        std::vector<uint8_t> bytes;
        if (!ParseBasic(*field.node, word, bytes, reason))
            return reason = reason + " for " + m_Path, false;
        field.bytes = bytes;
        return true;
    }

    bool Set(StoredValue& field, const std::string& text, std::string& reason)
    {
        if (IsReference(*field.node) || IsString(field))
            return SetOne(field, WholeValue(text), reason);
        std::vector<std::string> words;
        if (!SplitValueWords(text, words, reason))
            return false;
        if (field.node->m_Children.empty())
        {
            if (words.size() != 1)
                return reason = m_Path + " (" + field.node->m_Type.c_str() + ") takes one value", false;
            return SetOne(field, words[0], reason);
        }
        // A 32-bit colour: four bytes r g b a, or the word itself.
        if (field.node->m_Type == "ColorRGBA" && field.children.size() == 1 && field.children[0].node->m_Name == "rgba" && words.size() == 4)
        {
            std::vector<uint8_t> rgba;
            for (const std::string& word : words)
            {
                uint64_t u = 0;
                int64_t s = 0;
                if (!ParseWhole(word, false, s, u) || u > 255)
                    return reason = "\"" + word + "\" is not a byte (0 to 255) for " + m_Path, false;
                rgba.push_back(uint8_t(u));
            }
            field.children[0].bytes = rgba;
            return true;
        }
        if (StoredValue* array = ArrayOf(field))
        {
            const TypeTree& element = ElementNode(*array->node);
            StoredValue probe = DefaultValue(element);
            if (!(IsReference(element) || IsString(probe) || element.m_Children.empty()))
                return reason = m_Path + " holds structures (" + element.m_Type.c_str() + "): set its elements one by one, " + m_Path + "[0]...", false;
            if (words.size() > kMaximumStoredArrayLength)
                return reason = m_Path + " takes at most " + std::to_string(kMaximumStoredArrayLength) + " elements", false;
            std::vector<StoredValue> elements(words.size(), probe);
            for (size_t i = 0; i < words.size(); ++i)
                if (!SetOne(elements[i], words[i], reason))
                    return false;
            array->children = std::move(elements);
            return true;
        }
        std::vector<StoredValue*> fields;
        if (!FlatFields(field, fields))
            return reason = m_Path + " (" + field.node->m_Type.c_str() + ") holds an array: set its fields one by one", false;
        if (words.size() != fields.size())
            return reason = m_Path + " (" + field.node->m_Type.c_str() + ") takes " + std::to_string(fields.size()) + " values, found " +
                            std::to_string(words.size()),
                   false;
        for (size_t i = 0; i < words.size(); ++i)
            if (!SetOne(*fields[i], words[i], reason))
                return false;
        return true;
    }

private:
    const std::string& m_Path;
    const StoredReferenceResolver& m_Resolve;
};

// Where a path leads: the field, or the array whose size it names.
struct FieldPlace
{
    StoredValue* field = nullptr;
    StoredValue* sizeOf = nullptr;
};

// Follows the path from the root; with `grow`, an index past an array's end grows it.
bool FindField(StoredValue& root, const std::string& className, const std::string& path, bool grow, FieldPlace& out, std::string& reason)
{
    StoredValue* current = &root;
    std::string walked;
    size_t start = 0;
    if (path.empty())
        return reason = "a path names a field", false;
    while (start <= path.size())
    {
        size_t dot = path.find('.', start);
        if (dot == std::string::npos)
            dot = path.size();
        const std::string segment = path.substr(start, dot - start);
        // A field whose own name holds brackets ("colorAnimation[0]") is that field, not an element.
        bool wholeName = false;
        if (ArrayOf(*current) == nullptr)
            for (const StoredValue& candidate : current->children)
                wholeName = wholeName || candidate.node->m_Name == segment.c_str();
        const size_t bracket = wholeName ? std::string::npos : segment.find('[');
        const std::string name = segment.substr(0, bracket);
        const bool last = dot == path.size();
        if (name.empty())
            return reason = "\"" + path + "\" is not a path of fields", false;
        if (name == "size" && bracket == std::string::npos && last && ArrayOf(*current) != nullptr)
        {
            out.sizeOf = ArrayOf(*current);
            return true;
        }
        StoredValue* child = nullptr;
        if (ArrayOf(*current) == nullptr)
            for (StoredValue& candidate : current->children)
                if (candidate.node->m_Name == name.c_str())
                {
                    child = &candidate;
                    break;
                }
        if (child == nullptr)
        {
            if (ArrayOf(*current) != nullptr)
                return reason = "the array " + walked + " takes an index or \"size\", not \"" + name + "\"", false;
            return reason = className + " has no field " + (walked.empty() ? name : walked + "." + name), false;
        }
        walked += (walked.empty() ? "" : ".") + name;
        current = child;
        for (size_t at = bracket; at != std::string::npos;)
        {
            const size_t close = segment.find(']', at);
            const std::string digits = close == std::string::npos ? std::string() : segment.substr(at + 1, close - at - 1);
            if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 9)
                return reason = "\"" + segment + "\" is not a field name with indices", false;
            const size_t index = size_t(std::atol(digits.c_str()));
            StoredValue* array = ArrayOf(*current);
            if (array == nullptr)
                return reason = walked + " (" + current->node->m_Type.c_str() + ") is not an array", false;
            if (index >= array->children.size())
            {
                if (!grow)
                    return reason = walked + " has no element " + digits, false;
                if (index >= kMaximumStoredArrayLength)
                    return reason = walked + " takes at most " + std::to_string(kMaximumStoredArrayLength) + " elements", false;
                array->children.resize(index + 1, DefaultValue(ElementNode(*array->node)));
            }
            current = &array->children[index];
            walked += "[" + digits + "]";
            at = close + 1 < segment.size() ? close + 1 : std::string::npos;
            if (at != std::string::npos && segment[at] != '[')
                return reason = "\"" + segment + "\" is not a field name with indices", false;
        }
        if (last)
        {
            out.field = current;
            return true;
        }
        start = dot + 1;
    }
    return reason = "\"" + path + "\" is not a path of fields", false;
}

void ListFields(const StoredValue& value, const std::string& path, std::vector<StoredFieldListing>& out)
{
    if (IsEmptyStructure(*value.node))
        return;
    if (IsReference(*value.node) || IsString(value) || value.node->m_Children.empty())
    {
        out.push_back({path, value.node->m_Type.c_str(), ShowValue(value)});
        return;
    }
    if (StoredValue* array = ArrayOf(const_cast<StoredValue&>(value)))
    {
        out.push_back({path + ".size", std::string(value.node->m_Type.c_str()) + " of " + ElementNode(*array->node).m_Type.c_str(),
                       std::to_string(array->children.size())});
        return;
    }
    for (const StoredValue& child : value.children)
        ListFields(child, path.empty() ? child.node->m_Name.c_str() : path + "." + child.node->m_Name.c_str(), out);
}

std::string EncodedField(const FieldPlace& place)
{
    if (place.sizeOf != nullptr)
        return std::to_string(place.sizeOf->children.size());
    std::vector<uint8_t> bytes;
    Encode(*place.field, bytes);
    return std::string(bytes.begin(), bytes.end());
}
} // namespace

bool SetStoredField(Object& object, const std::string& path, const std::string& value, const StoredReferenceResolver& resolve, std::string& reason)
{
    const std::string className = Object::ClassIDToString(object.GetClassID());
    StoredObject stored;
    if (!ReadStoredObject(object, stored, reason))
        return false;
    FieldPlace place;
    if (!FindField(stored.root, className, path, true, place, reason))
        return false;
    if (place.sizeOf != nullptr)
    {
        std::vector<std::string> words;
        uint64_t count = 0;
        int64_t s = 0;
        if (!SplitValueWords(value, words, reason))
            return false;
        if (words.size() != 1 || !ParseWhole(words[0], false, s, count) || count > kMaximumStoredArrayLength)
            return reason = "the size of " + path.substr(0, path.size() - 5) + " is a whole number from 0 to " + std::to_string(kMaximumStoredArrayLength), false;
        place.sizeOf->children.resize(size_t(count), DefaultValue(ElementNode(*place.sizeOf->node)));
    }
    else
    {
        FieldSetter setter(path, resolve);
        if (!setter.Set(*place.field, value, reason))
            return false;
    }
    const std::string wanted = EncodedField(place);

    std::vector<uint8_t> bytes;
    Encode(stored.root, bytes);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored.tree, 0, bytes.size(), kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    if (cache.IsOutOfBounds())
        return reason = className + " could not read back " + path, false;

    // What the object holds now.
    StoredObject kept;
    FieldPlace keptPlace;
    std::string ignored;
    if (!ReadStoredObject(object, kept, reason))
        return false;
    if (!FindField(kept.root, className, path, false, keptPlace, ignored) || EncodedField(keptPlace) != wanted)
    {
        std::string held;
        GetStoredField(object, path, held, ignored);
        return reason = className + " does not keep " + path + " at " + Trim(value, " \t") + (held.empty() ? std::string() : " (it holds " + held + ")"), false;
    }
    return true;
}

bool GetStoredField(Object& object, const std::string& path, std::string& out, std::string& reason)
{
    StoredObject stored;
    if (!ReadStoredObject(object, stored, reason))
        return false;
    FieldPlace place;
    if (!FindField(stored.root, Object::ClassIDToString(object.GetClassID()), path, false, place, reason))
        return false;
    out = place.sizeOf != nullptr ? std::to_string(place.sizeOf->children.size()) : ShowValue(*place.field);
    return true;
}

bool ListStoredFields(Object& object, std::vector<StoredFieldListing>& out, std::string& reason)
{
    StoredObject stored;
    if (!ReadStoredObject(object, stored, reason))
        return false;
    out.clear();
    ListFields(stored.root, std::string(), out);
    return true;
}
