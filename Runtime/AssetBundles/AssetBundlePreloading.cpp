#include "Runtime/AssetBundles/AssetBundlePreloading.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/Player/PreloadLevelOperation.h"

namespace
{
    // The asset a path names (the main asset for an empty path); null when no entry matches.
    const AssetBundle::AssetInfo* PickAsset(const AssetBundle& bundle, const std::string& assetPath)
    {
        if (assetPath.empty())
            return &bundle.m_MainAsset;
        AssetBundle::Range range = bundle.GetPathRange(assetPath);
        return range.first == range.second ? nullptr : &range.first->second;
    }

    // The instance IDs of the asset's preload run when it still has to be read; empty otherwise.
    std::vector<int> PendingPreloadRun(const AssetBundle& bundle, const std::string& assetPath)
    {
        std::vector<int> ids;
        const AssetBundle::AssetInfo* info = PickAsset(bundle, assetPath);
        if (info == nullptr || Object::IDToPointerNoThreadCheck(info->asset.GetInstanceID()) != nullptr || info->preloadSize < 1)
            return ids;
        std::pair<size_t, size_t> run = bundle.GetPreloadRun(*info);
        for (size_t i = run.first; i < run.second; ++i)
            ids.push_back(bundle.m_PreloadTable[i].GetInstanceID());
        return ids;
    }
}

PreloadLevelOperation* PreloadBundleAsset(AssetBundle& bundle, const std::string& assetPath)
{
    return PreloadLevelOperation::LoadObjects(PendingPreloadRun(bundle, assetPath));
}

void PreloadBundleAssetSync(AssetBundle& bundle, const std::string& assetPath)
{
    for (int id : PendingPreloadRun(bundle, assetPath))
    {
        if (id == 0 || Object::IDToPointerNoThreadCheck(id) != nullptr)
            continue;
        Object* loaded = PPtr<Object>(id);
        (void)loaded;
    }
}
