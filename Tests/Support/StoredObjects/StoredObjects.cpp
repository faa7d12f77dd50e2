#include "Tests/Support/StoredObjects/StoredObjects.h"

namespace
{
    struct Cursor
    {
        const std::string& bytes;
        size_t at;
        size_t end;
        bool failed = false;

        uint32_t Word()
        {
            if (at + 4 > end)
            {
                failed = true;
                return 0;
            }
            uint32_t v = ReadWord(bytes, at);
            at += 4;
            return v;
        }
        uint16_t Half()
        {
            if (at + 2 > end)
            {
                failed = true;
                return 0;
            }
            uint16_t v = uint16_t(uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8));
            at += 2;
            return v;
        }
        void String()
        {
            while (at < end && bytes[at] != 0)
                ++at;
            if (at >= end)
                failed = true;
            ++at;
        }
        // A type-tree node in the full form, with its children.
        void Node(int depth)
        {
            String();
            String();
            for (int i = 0; i < 5; ++i)
                Word();
            uint32_t children = Word();
            if (failed || depth > 64 || children > 10000)
            {
                failed = true;
                return;
            }
            for (uint32_t i = 0; i < children && !failed; ++i)
                Node(depth + 1);
        }
    };

    uint32_t ReadBigWord(const std::string& file, size_t at)
    {
        return (uint32_t(uint8_t(file[at])) << 24) | (uint32_t(uint8_t(file[at + 1])) << 16) | (uint32_t(uint8_t(file[at + 2])) << 8) |
               uint32_t(uint8_t(file[at + 3]));
    }
}

uint32_t ReadWord(const std::string& file, size_t at)
{
    return uint32_t(uint8_t(file[at])) | (uint32_t(uint8_t(file[at + 1])) << 8) | (uint32_t(uint8_t(file[at + 2])) << 16) |
           (uint32_t(uint8_t(file[at + 3])) << 24);
}

void WriteWord(std::string& file, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = char(uint8_t(value >> (8 * i)));
}

bool ReadStoredObjects(const std::string& file, std::vector<StoredObject>& out)
{
    out.clear();
    if (file.size() < 20 || ReadBigWord(file, 8) != 9 || file[16] != 0)
        return false;
    const size_t metadataSize = ReadBigWord(file, 0);
    const size_t dataOffset = ReadBigWord(file, 12);
    if (20 + metadataSize > file.size())
        return false;
    Cursor c{ file, 20, 20 + metadataSize };
    c.String();  // engine version
    c.Word();    // target platform
    uint32_t types = c.Word();
    for (uint32_t i = 0; i < types && !c.failed; ++i)
    {
        c.Word();
        c.Node(0);
    }
    bool longIDs = c.Word() != 0;
    uint32_t count = c.Word();
    for (uint32_t i = 0; i < count && !c.failed; ++i)
    {
        StoredObject object;
        object.localID = int32_t(c.Word());
        if (longIDs)
            c.Word();
        object.tableEntry = c.at;
        object.dataStart = dataOffset + c.Word();
        object.dataSize = c.Word();
        c.Word();  // type
        object.classID = int16_t(c.Half());
        c.Half();  // destroyed
        if (object.dataStart + object.dataSize > file.size())
            return false;
        out.push_back(object);
    }
    return !c.failed;
}

const StoredObject* FindStoredGameObject(const std::string& file, const std::vector<StoredObject>& objects, const std::string& name)
{
    for (const StoredObject& object : objects)
    {
        if (object.classID != 1 || object.dataSize < 8)
            continue;
        size_t at = object.dataStart;
        const size_t end = object.dataStart + object.dataSize;
        const uint32_t pairs = ReadWord(file, at);
        at += 4 + size_t(pairs) * 12 + 4;  // the pairs, then the layer
        if (at + 4 > end)
            continue;
        const uint32_t length = ReadWord(file, at);
        if (at + 4 + length <= end && file.compare(at + 4, length, name) == 0 && length == name.size())
            return &object;
    }
    return nullptr;
}

const StoredObject* FindStoredComponent(const std::string& file, const std::vector<StoredObject>& objects, int classID,
                                        const StoredObject& gameObject)
{
    for (const StoredObject& object : objects)
        if (object.classID == classID && object.dataSize >= 8 && ReadWord(file, object.dataStart) == 0 &&
            int32_t(ReadWord(file, object.dataStart + 4)) == gameObject.localID)
            return &object;
    return nullptr;
}
