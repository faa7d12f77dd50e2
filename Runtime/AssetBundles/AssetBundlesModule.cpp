#include "Runtime/AssetBundles/AssetBundlesModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/GarbageCollectSharedAssets.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    void AddAssetBundleClasses()
    {
        AddImplementedClass(ClassID(AssetBundle), &AssetBundle::RegisterClass, &RegisterClass_AssetBundle);
    }

    const EngineEventBinding kAssetBundleEvents[] = {
        {EngineEvent::GarbageCollectSharedAssets, [](const EngineEventArgs& args) { GarbageCollectSharedAssets(args.flag); }},
    };
}

const EngineModule kAssetBundlesModule = {
    .name = "AssetBundles",
    .addClasses = &AddAssetBundleClasses,
    .events = kAssetBundleEvents,
};
