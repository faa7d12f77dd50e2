#pragma once
// The player's persistent manager: a file is known by its path name, compared without regard to the
// case of ASCII letters, and global file indices are handed out in the order paths are first
// registered, from 0. External references are resolved by their path name alone.

#include <map>
#include <string>
#include <vector>

#include "Runtime/PersistentManager/PersistentManager.h"

class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(int cacheBlockCount) : PersistentManager(cacheBlockCount) {}
    ~PathNamePersistentManager() override;

    int InsertFileIdentifierInternal(const FileIdentifier& identifier, bool create) override;
    // The known index, a new one (create), or -1.
    int InsertPathNameInternal(const std::string& path, bool create) override;
    // The path as first spelled; the index must have been handed out.
    std::string PathIDToPathNameInternal(int serializedFileIndex) override;
    FileIdentifier PathIDToFileIdentifierInternal(int serializedFileIndex) override;

private:
    std::map<std::string, int> m_PathToIndex;
    std::vector<std::string> m_IndexToPath;
};

// Creates the one manager (cache-block count 2); start-up calls it once before the first file is named.
void InitPathNamePersistentManager();
