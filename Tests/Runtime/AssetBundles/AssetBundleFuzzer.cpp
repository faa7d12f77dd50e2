// libFuzzer entry over the bundle readers. The first byte picks the reader: even, the uncompressed
// bundle file reader (the rest written to an in-memory file and mounted by path); odd, a web stream fed
// the rest in one piece and mounted from memory. A mounted bundle is then used as scripts use one: its
// main asset, everything of class Object, and an unload with its objects.
//
// With NERIN_BUNDLE_FUZZ_SEEDS=<folder> in the environment it writes its seeds there and exits: the
// sample bundle of the bundle tests (one file "CAB-test" with its AssetBundle object and two game
// objects) for both readers, the same without the AssetBundle object, and a bundle of two files.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoading.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace
{
    // The readers' messages are expected; the fuzzer's output stays readable without them.
    void Quiet(const char*, int, const char*, int, int, int, int) {}

    std::vector<uint8_t> SampleFile(const std::string& fileName, bool withBundleObject)
    {
        Nerin::GameObject* cube = CreateGameObject("Cube", "Transform", nullptr);
        Nerin::GameObject* sphere = CreateGameObject("Sphere", "Transform", nullptr);
        AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
        SerializedFileBuilder file(fileName);
        if (withBundleObject)
            file.AddObject(*bundle, 1);
        file.AddObject(*cube, 2);
        file.AddObject(cube->GetComponentAtIndex(0), 3);
        file.AddObject(*sphere, 4);
        file.AddObject(sphere->GetComponentAtIndex(0), 5);
        bundle->m_PreloadTable = { PPtr<Object>(cube->GetInstanceID()), PPtr<Object>(cube->GetComponentAtIndex(0).GetInstanceID()),
                                   PPtr<Object>(sphere->GetInstanceID()), PPtr<Object>(sphere->GetComponentAtIndex(0).GetInstanceID()) };
        AssetBundle::AssetInfo cubeInfo;
        cubeInfo.preloadIndex = 0;
        cubeInfo.preloadSize = 2;
        cubeInfo.asset = PPtr<Object>(cube->GetInstanceID());
        AssetBundle::AssetInfo sphereInfo;
        sphereInfo.preloadIndex = 2;
        sphereInfo.preloadSize = 2;
        sphereInfo.asset = PPtr<Object>(sphere->GetInstanceID());
        bundle->m_Container.insert(AssetBundle::Container::value_type("assets/cube.prefab", cubeInfo));
        bundle->m_Container.insert(AssetBundle::Container::value_type("assets/both", sphereInfo));
        bundle->m_MainAsset = sphereInfo;
        std::vector<uint8_t> bytes;
        file.Write(bytes, SerializedFileWriteOptions());
        DestroyObjectHighLevel(cube, true);
        DestroyObjectHighLevel(sphere, true);
        DestroySingleObject(bundle);
        return bytes;
    }

    void WriteSeed(const std::string& folder, const std::string& name, uint8_t mode, const std::vector<uint8_t>& bundle)
    {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.put(char(mode));
        out.write(reinterpret_cast<const char*>(bundle.data()), std::streamsize(bundle.size()));
    }

    void WriteSeeds(const std::string& folder)
    {
        const std::vector<uint8_t> sample = WriteUncompressedBundle({ { "CAB-test", SampleFile("CAB-test", true) } });
        WriteSeed(folder, "sample-file", 0, sample);
        WriteSeed(folder, "sample-stream", 1, sample);
        WriteSeed(folder, "no-bundle-object", 0, WriteUncompressedBundle({ { "CAB-bare", SampleFile("CAB-bare", false) } }));
        WriteSeed(folder, "two-files", 1,
                  WriteUncompressedBundle({ { "first", SampleFile("first", false) }, { "BuildPlayer-second", SampleFile("BuildPlayer-second", true) } }));
    }

    void UseBundle(AssetBundle* bundle)
    {
        if (bundle == nullptr)
            return;
        LoadMainObjectFromAssetBundle(*bundle);
        std::vector<Object*> all;
        LoadAllFromAssetBundle(*bundle, AssetBundleClassFilter(ClassID(Object)), all);
        LoadNamedObjectFromAssetBundle(*bundle, "assets/cube.prefab", AssetBundleClassFilter(ClassID(GameObject)));
        UnloadAssetBundle(*bundle, true);
    }

    int s_File = -1;
    std::string s_FilePath;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetEngineModules(GetProgramEngineModules());
    StartObjectModel(kObjectModelWithMessageHandlers);
    InitPathNamePersistentManager();
    if (const char* seeds = std::getenv("NERIN_BUNDLE_FUZZ_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    RegisterLogToConsole(&Quiet);
    s_File = memfd_create("bundle", 0);
    s_FilePath = "/proc/self/fd/" + std::to_string(s_File);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || s_File < 0)
        return 0;
    const uint8_t* bundle = data + 1;
    const size_t length = size - 1;
    if ((data[0] & 1) == 0)
    {
        if (ftruncate(s_File, 0) != 0 || pwrite(s_File, bundle, length, 0) != ssize_t(length))
            return 0;
        UseBundle(ExtractAssetBundle(s_FilePath));
    }
    else
    {
        NerinWebStream* stream = new NerinWebStream(nullptr, 0, 0);
        stream->Retain();
        stream->FeedDownloadData(bundle, length, true);
        stream->WaitForThreadDecompression();
        UseBundle(ExtractAssetBundle(stream, "<fuzz>", false));
        stream->Release();
    }
    return 0;
}
