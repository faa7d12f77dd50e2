#include "Runtime/Player/ResourceManager.h"

#include <algorithm>
#include <set>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace
{
    bool DependencyLess(const ResourceManager::Dependency& a, const ResourceManager::Dependency& b)
    {
        return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
    }
}

ResourceManager::~ResourceManager() = default;

ResourceManager::Range ResourceManager::GetPathRange(const NerinStr& path) const
{
    NerinStr key(path);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return m_Container.equal_range(key);
}

void ResourceManager::AddDependency(const Dependency& dependency)
{
    m_DependentAssets.push_back(dependency);
    SortDependencies();
}

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), &DependencyLess);
}

const ResourceManager::Dependency* ResourceManager::FindDependency(int instanceID) const
{
    Dependency probe;
    probe.m_Object.SetInstanceID(instanceID);
    DependencyContainer::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), probe, &DependencyLess);
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    std::set<int> visited;
    // Explicit stack of (record, next index) so that long chains cannot overflow the thread's stack.
    std::vector<std::pair<const Dependency*, size_t>> stack;
    auto enter = [&](int id) {
        if (visited.count(id) != 0)
            return;
        const Dependency* record = FindDependency(id);
        if (record == nullptr)
            return;
        visited.insert(id);
        stack.push_back(std::make_pair(record, size_t(0)));
    };
    enter(instanceID);
    while (!stack.empty())
    {
        std::pair<const Dependency*, size_t>& top = stack.back();
        if (top.second >= top.first->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        int id = top.first->m_Dependencies[top.second++].GetInstanceID();
        if (Object::IDToPointerNoThreadCheck(id) == nullptr)
            ReadObjectFromPersistentManager(id);
        enter(id);
    }
}

void ResourceManager::ClearDependencyInfo()
{
    DependencyContainer().swap(m_DependentAssets);
}

ResourceManager& GetResourceManager()
{
    return *GetResourceManagerPtr();
}

ResourceManager* GetResourceManagerPtr()
{
    return static_cast<ResourceManager*>(GetManagerPtrFromContext(ManagerContext::kResourceManager));
}

NERIN_IMPLEMENT_CLASS(ResourceManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)
