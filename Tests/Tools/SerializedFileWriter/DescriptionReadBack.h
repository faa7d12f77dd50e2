#pragma once
// Writing a scene description in process and reading what it made back with the player's persistent
// manager, for the tests that compare each written field with what the description asked for.

#include <string>
#include <vector>

#include "Runtime/PersistentManager/SerializedFile.h"

class Object;
class PersistentManager;
class TestFolder;

// An object the description made: its class, its name (a component's: its game object's) and its local
// ID in the written file.
struct DescribedObject
{
    int classID = 0;
    std::string name;
    LocalIdentifierInFileType localID = 0;
};

// Writes the description into <folder>/Data/level0 (its relative file names read from the folder), the
// objects it made listed in `written` and destroyed afterwards; false with the writer's error.
bool WriteDescriptionToFolder(const std::string& text, const TestFolder& folder, std::vector<DescribedObject>& written, std::string& error);

// Reads <folder>/Data/level0 with the player's persistent manager; the objects it loads are destroyed with
// it.
class DescriptionReadBack
{
public:
    // Loads every written object, as a level load does, so that references between them resolve.
    DescriptionReadBack(const TestFolder& folder, const std::vector<DescribedObject>& written);
    ~DescriptionReadBack();
    DescriptionReadBack(const DescriptionReadBack&) = delete;
    DescriptionReadBack& operator=(const DescriptionReadBack&) = delete;

    // The loaded object of the class (and name, when not empty); null when there is none.
    Object* Find(int classID, const std::string& name = std::string()) const;
    template<class T> T* Find(const std::string& name = std::string()) const
    {
        return dynamic_cast<T*>(Find(T::GetClassIDStatic(), name));
    }
    // The name of the object a reference leads to (a component's: its game object's), "none" for null.
    static std::string NameOf(int instanceID);

private:
    std::string m_Previous;
    PersistentManager* m_Manager = nullptr;
    std::vector<DescribedObject> m_Written;
    std::vector<int> m_Loaded;
};
