#pragma once
// BuiltinResourceManager: the registry of the engine assets shipped in the default resources file
// ("Library/nerin default resources", remapped at start-up to the data folder's copy). It knows each
// resource's class, name, local file ID and instance ID; registration maps the identifiers without
// reading the file, and each resource is loaded on the first request that reaches it and then stays
// loaded. Entries are sorted once by (name, class ID); a lookup is a binary search that must match both
// exactly. The registry does not own the objects. Main thread only.

#include <string>
#include <vector>

class Object;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;  // points into the registration table, not owned
        int classID;
        int fileID;
        int instanceID;
    };

    static void StaticInitialize();
    static void StaticDestroy();
    // Registers the built-in table (once, at graphics start-up) and sets the initialised flag.
    static void InitializeAllResources();
    static bool AreResourcesInitialized();

    void InitializeResources();
    // Append one entry; the caller sorts (InitializeResources does).
    void RegisterResource(int fileID, const char* name, const char* className);
    void RegisterShader(int fileID, const char* name);
    int RegisterResourceInternal(int fileID, const char* name, const char* className);

    // The loaded object of exactly this class and name (loaded now if needed), or null. A registered
    // entry that cannot be loaded, or loads as another class, logs an error.
    Object* GetResource(int classID, const std::string& name);
    // One element per entry, in entry order, null for each that fails.
    std::vector<Object*> GetAllResources();
    // Destroys the loaded resources and empties the registry.
    void DestroyAllResources();

    const std::vector<Resource>& GetEntries() const { return m_Resources; }
    const std::string& GetResourcePath() const { return m_ResourcePath; }

private:
    void SortResources();

    std::vector<Resource> m_Resources;
    std::string m_ResourcePath;
};

// The path under which the default resources are addressed.
extern const char* const kResourcePath;

// Never null between runtime initialisation and clean-up.
BuiltinResourceManager& GetBuiltinResourceManager();
