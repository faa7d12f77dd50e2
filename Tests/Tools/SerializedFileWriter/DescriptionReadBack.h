#pragma once
// Writing a scene description in process and reading what it made back with the player's persistent
// manager, for the tests that compare each written field with what the description asked for.

#include <set>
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

// Writes the description into <folder>/Data/<file> (its relative file names read from the folder), the
// objects it made listed in `written` and destroyed afterwards; false with the writer's error.
bool WriteDescriptionToFolder(const std::string& text, const TestFolder& folder, std::vector<DescribedObject>& written, std::string& error,
                              const std::string& file = "level0");

// Reads <folder>/Data/<file> with the player's persistent manager; every object made while it lives (what
// it loads, also through references) is destroyed with it.
class DescriptionReadBack
{
public:
    // Loads every written object, as a level load does, so that references between them resolve.
    DescriptionReadBack(const TestFolder& folder, const std::vector<DescribedObject>& written, const std::string& file = "level0");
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
    std::string m_File;
    PersistentManager* m_Manager = nullptr;
    std::vector<DescribedObject> m_Written;
    std::vector<int> m_Loaded;
    // The objects that were there before reading.
    std::set<int> m_Before;
};
