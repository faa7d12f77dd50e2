#pragma once
// Finds objects in the bytes of a version-9 little-endian serialized file with type trees (what the
// data-folder writer produces by default), so that tests can damage chosen fields of chosen objects.
// Written from the file layout alone, without the engine's reader.

#include <cstdint>
#include <string>
#include <vector>

struct StoredObject
{
    int32_t localID = 0;
    size_t dataStart = 0;  // position of the object's bytes in the file
    size_t dataSize = 0;
    int classID = 0;
    size_t tableEntry = 0;  // position of the entry's data start in the object table (data size follows)
};

// The object table; false when the bytes are not such a file.
bool ReadStoredObjects(const std::string& file, std::vector<StoredObject>& out);
// The game object stored under `name` (its layout: component pairs, layer, name, tag, active flag).
const StoredObject* FindStoredGameObject(const std::string& file, const std::vector<StoredObject>& objects, const std::string& name);
// The object of the class whose first field, a reference to a game object, names `gameObject`.
const StoredObject* FindStoredComponent(const std::string& file, const std::vector<StoredObject>& objects, int classID,
                                        const StoredObject& gameObject);

uint32_t ReadWord(const std::string& file, size_t at);
void WriteWord(std::string& file, size_t at, uint32_t value);
