#pragma once
// ResourceManager: the resources table, the global manager (slot 13) that lists the assets a game may
// load by path at run time. Keys are lower-case paths, ordered byte-wise; equal keys keep the order of
// the file. Each asset may have a record of the assets it depends on; the records are sorted by the
// asset's instance ID after every read, so lookups are binary searches. Main thread only.

#include <map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/NerinString.h"

class ResourceManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(ResourceManager)
public:
    struct Dependency
    {
        static const char* GetTypeString() { return "ResourceManager_Dependency"; }
        static bool MightContainPPtr() { return true; }
        static bool AllowTransferOptimization() { return false; }
        template<class TransferFunction> void Transfer(TransferFunction& transfer);

        PPtr<Object> m_Object;
        std::vector<PPtr<Object>> m_Dependencies;
    };

    typedef std::multimap<NerinStr, PPtr<Object>> Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;
    typedef std::vector<Dependency> DependencyContainer;

    ResourceManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    ~ResourceManager() override;

    // The table is marked by the unused-asset collection but its references are not followed.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // The entries whose key equals the path with A-Z lower-cased; other bytes are compared as they are.
    Range GetPathRange(const NerinStr& path) const;
    Range GetAll() const { return Range(m_Container.begin(), m_Container.end()); }
    // Loads, on this thread, every asset in the dependency closure of the asset that is not loaded yet:
    // depth first, in the order of each list; cycles end at assets already visited.
    void PreloadDependencies(int instanceID);
    void ClearDependencyInfo();

    // Appends at the end of the key's run.
    void AddAsset(const NerinStr& path, PPtr<Object> asset) { m_Container.insert(Container::value_type(path, asset)); }
    void AddDependency(const Dependency& dependency);
    const Container& GetContainer() const { return m_Container; }
    const DependencyContainer& GetDependentAssets() const { return m_DependentAssets; }

private:
    void SortDependencies();
    const Dependency* FindDependency(int instanceID) const;

    Container m_Container;
    DependencyContainer m_DependentAssets;
};

template<class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Object);
    TRANSFER(m_Dependencies);
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if constexpr (TransferFunction::IsReading())
        SortDependencies();
}

// The manager in context slot 13; null before "mainData" is loaded.
ResourceManager& GetResourceManager();
ResourceManager* GetResourceManagerPtr();
void RegisterClass_ResourceManager();
