#include "Runtime/PersistentManager/PathNamePersistentManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    std::string LowerAsciiKey(const std::string& path)
    {
        std::string key = path;
        for (char& c : key)
            if (c >= 'A' && c <= 'Z')
                c = char(c + ('a' - 'A'));
        return key;
    }
}

PathNamePersistentManager::~PathNamePersistentManager()
{
    m_IndexToPath.clear();
    m_PathToIndex.clear();
}

int PathNamePersistentManager::InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create)
{
    return InsertPathNameInternal(identifier.pathName, create);
}

int PathNamePersistentManager::InsertPathNameInternal(const std::string& path, bool create)
{
    std::string key = LowerAsciiKey(path);
    std::map<std::string, int>::iterator it = m_PathToIndex.find(key);
    if (it != m_PathToIndex.end())
        return it->second;
    if (!create)
        return -1;
    int index = int(m_IndexToPath.size());
    m_PathToIndex.insert(std::make_pair(key, index));
    m_IndexToPath.push_back(path);
    AddStream();
    return index;
}

std::string PathNamePersistentManager::PathIDToPathNameInternal(int serializedFileIndex)
{
    if (serializedFileIndex < 0 || size_t(serializedFileIndex) >= m_IndexToPath.size())
    {
        AssertString("PathIDToPathNameInternal: unknown file index");
        return std::string();
    }
    return m_IndexToPath[size_t(serializedFileIndex)];
}

FileIdentifier PathNamePersistentManager::PathIDToFileIdentifierInternal(int serializedFileIndex)
{
    FileIdentifier identifier;
    identifier.pathName = PathIDToPathNameInternal(serializedFileIndex);
    return identifier;
}

void InitPathNamePersistentManager()
{
    NERIN_NEW(PathNamePersistentManager, kMemManager)(2);
}
