#include "Tests/Runtime/AssetBundles/AssetBundleTestSupport.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/PersistentManager/PathNamePersistentManager.h"
#include "Runtime/PersistentManager/PersistentManager.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tools/SerializedFileWriter/FileFormat/SerializedFileWriter.h"

namespace BundleTest
{
    namespace
    {
        const ::testing::Environment* const s_Environment =
            ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(EngineTestEnvironment::kWithMessageHandlers));

        std::vector<int> s_AtStart;

        // Destroys what the test left: game objects with their components first, then the rest.
        void DestroyLeftovers()
        {
            std::vector<int> ids = LoadedInstanceIDs();
            for (int id : ids)
                if (Object* object = Object::IDToPointerNoThreadCheck(id); object != nullptr && object->GetClassID() == ClassID(GameObject) &&
                    std::find(s_AtStart.begin(), s_AtStart.end(), id) == s_AtStart.end())
                    DestroyObjectHighLevel(object, true);
            ids = LoadedInstanceIDs();
            for (int id : ids)
                if (Object* object = Object::IDToPointerNoThreadCheck(id);
                    object != nullptr && std::find(s_AtStart.begin(), s_AtStart.end(), id) == s_AtStart.end())
                    DestroySingleObject(object);
        }
    }

    FedStream::FedStream(const std::vector<uint8_t>& bytes) : m_Stream(new NerinWebStream(nullptr, 0, 0))
    {
        m_Stream->Retain();
        m_Stream->FeedDownloadData(bytes.data(), bytes.size(), true);
        m_Stream->WaitForThreadDecompression();
    }

    FedStream::~FedStream() { m_Stream->Release(); }

    void AssetBundleTest::SetUp()
    {
        s_AtStart = LoadedInstanceIDs();
        InitPathNamePersistentManager();
    }

    void AssetBundleTest::TearDown()
    {
        ReleasePreloadManager();
        DestroyLeftovers();
        CleanupPersistentManager();
    }

    BundleFile MakeSampleBundleFile(const SampleBundleOptions& options)
    {
        Nerin::GameObject* cube = CreateGameObject("Cube", "Transform", nullptr);
        Nerin::GameObject* sphere = CreateGameObject("Sphere", "Transform", nullptr);
        AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();

        SerializedFileBuilder file(options.fileName);
        if (options.withBundleObject)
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
        sphereInfo.preloadIndex = 3;
        sphereInfo.preloadSize = 5;
        sphereInfo.asset = PPtr<Object>(sphere->GetInstanceID());
        bundle->m_Container.insert(AssetBundle::Container::value_type("assets/cube.prefab", cubeInfo));
        bundle->m_Container.insert(AssetBundle::Container::value_type("assets/both", cubeInfo));
        bundle->m_Container.insert(AssetBundle::Container::value_type("assets/both", sphereInfo));
        bundle->m_MainAsset = sphereInfo;
        bundle->m_MainAsset.preloadIndex = 2;
        bundle->m_MainAsset.preloadSize = 2;
        bundle->m_RuntimeCompatibility = options.runtimeCompatibility;
        bundle->m_ScriptCompatibility = options.scripts;
        bundle->m_ClassCompatibility = options.classes;

        BundleFile out;
        out.name = options.fileName;
        SerializedFileWriteOptions writeOptions;
        std::string error;
        EXPECT_TRUE(file.Write(out.bytes, writeOptions, &error)) << error;

        DestroyObjectHighLevel(cube, true);
        DestroyObjectHighLevel(sphere, true);
        DestroySingleObject(bundle);
        return out;
    }

    std::string WriteRawBundle(PythonScriptRun& run, const std::string& containerName, const std::vector<BundleFile>& files,
                               const std::string& options)
    {
        std::string arguments = (options.empty() ? std::string() : options + " ") + run.Argument(containerName);
        for (size_t i = 0; i < files.size(); ++i)
        {
            std::string part = "part" + std::to_string(i);
            WriteFile(run.Path(part), files[i].bytes);
            arguments += " " + ShellQuote(files[i].name) + " " + run.Argument(part);
        }
        EXPECT_TRUE(run.Run(std::string(NERIN_BUNDLE_TEST_SOURCE_DIR) + "/make_raw_bundle.py", arguments));
        return run.Path(containerName);
    }

    Nerin::GameObject* FindGameObject(const std::string& name)
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(GameObject), &objects, false);
        for (Object* object : objects)
            if (name == object->GetName())
                return static_cast<Nerin::GameObject*>(object);
        return nullptr;
    }

    std::vector<int> LoadedInstanceIDs()
    {
        std::vector<Object*> objects;
        Object::FindObjectsOfType(ClassID(Object), &objects, false);
        std::vector<int> ids;
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());
        return ids;
    }

    std::vector<uint8_t> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}
