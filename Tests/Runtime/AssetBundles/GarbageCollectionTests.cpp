#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/AssetBundles/AssetBundleTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

using namespace BundleTest;

namespace
{
    // Stand-ins of a material (class 21) and a mesh renderer (class 23), which this program does not
    // link: a material refers to a texture, a renderer to its materials. Both are followed by their
    // reference visitors.
    class TestMaterial : public NamedObject
    {
    public:
        typedef NamedObject Super;
        enum { kClassID = 21 };
        TestMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
        int GetClassIDVirtualInternal() const override { return kClassID; }
        DECLARE_OBJECT_SERIALIZE(TestMaterial)
        PPtr<Object> m_Texture;
    };
    template<class TransferFunction>
    void TestMaterial::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Texture);
    }
    IMPLEMENT_OBJECT_SERIALIZE(TestMaterial)

    class TestRenderer : public Nerin::Component
    {
    public:
        typedef Nerin::Component Super;
        enum { kClassID = 23 };
        TestRenderer(MemLabelId label, ObjectCreationMode mode) : Nerin::Component(label, mode) {}
        int GetClassIDVirtualInternal() const override { return kClassID; }
        DECLARE_OBJECT_SERIALIZE(TestRenderer)
        std::vector<PPtr<Object>> m_Materials;
    };
    template<class TransferFunction>
    void TestRenderer::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TRANSFER(m_Materials);
    }
    IMPLEMENT_OBJECT_SERIALIZE(TestRenderer)

    template<class T>
    void InstallFactory()
    {
        Object::RTTI* rtti = Object::ClassIDToRTTI(T::kClassID);
        ASSERT_NE(rtti, nullptr);
        rtti->factory = [](MemLabelId label, ObjectCreationMode mode) -> Object* { return NERIN_NEW(T, label)(label, mode); };
        rtti->size = int(sizeof(T));
        rtti->isAbstract = false;
    }

    // An object of the class under the instance ID (0: a new run-time ID).
    template<class T = Object>
    T* Make(int classID, int instanceID = 0)
    {
        Object* object = Object::Produce(classID, instanceID, kMemBaseObject, kObjectCreateDefault);
        object->Reset();
        return static_cast<T*>(object);
    }

    bool Alive(int id)
    {
        return Object::IDToPointerNoThreadCheck(id) != nullptr;
    }

    class GarbageCollection : public AssetBundleTest
    {
    protected:
        void SetUp() override
        {
            AssetBundleTest::SetUp();
            InstallFactory<TestMaterial>();
            InstallFactory<TestRenderer>();
        }
        // Runs one collection and returns the console lines it printed.
        std::vector<std::string> Collect()
        {
            LogCapture log(LogCapture::kConsoleLines);
            GarbageCollectSharedAssets(false);
            return log.Messages();
        }
    };
}

TEST_F(GarbageCollection, AnUnreferencedAssetGoesAndOneUsedByARuntimeRendererStays)
{
    Object* lonely = Make(ClassID(TextAsset));
    Object* used = Make(ClassID(TextAsset));
    TestMaterial* material = Make<TestMaterial>(TestMaterial::kClassID);
    material->m_Texture = PPtr<Object>(used->GetInstanceID());
    Nerin::GameObject* go = CreateGameObject("Runtime", "Transform", "MeshRenderer", nullptr);
    TestRenderer* renderer = static_cast<TestRenderer*>(go->GetComponentPtrAtIndex(1));
    ASSERT_EQ(renderer->GetClassID(), 23);
    renderer->m_Materials = { PPtr<Object>(material->GetInstanceID()) };
    const int lonelyID = lonely->GetInstanceID(), usedID = used->GetInstanceID(), materialID = material->GetInstanceID();

    Collect();
    EXPECT_FALSE(Alive(lonelyID));
    EXPECT_TRUE(Alive(usedID));
    EXPECT_TRUE(Alive(materialID));
    EXPECT_TRUE(Alive(go->GetInstanceID()));

    // Without the renderer's reference the material and its texture go; the run-time game object never.
    renderer->m_Materials.clear();
    Collect();
    EXPECT_FALSE(Alive(materialID));
    EXPECT_FALSE(Alive(usedID));
    EXPECT_TRUE(Alive(go->GetInstanceID()));
    EXPECT_TRUE(Alive(renderer->GetInstanceID()));
}

TEST_F(GarbageCollection, APrefabNothingRefersToIsCollectedWhole)
{
    Nerin::GameObject* prefab = CreateGameObject("Prefab", "Transform", "MeshRenderer", nullptr);
    Nerin::GameObject* child = CreateGameObject("Child", "Transform", nullptr);
    child->GetComponent<Transform>().SetParent(&prefab->GetComponent<Transform>());
    std::vector<int> ids;
    for (Nerin::GameObject* go : { prefab, child })
    {
        go->SetIsPersistent(true);
        ids.push_back(go->GetInstanceID());
        for (int i = 0; i < go->GetComponentCount(); ++i)
        {
            go->GetComponentPtrAtIndex(i)->SetIsPersistent(true);
            ids.push_back(go->GetComponentPtrAtIndex(i)->GetInstanceID());
        }
    }
    // Kept while a run-time renderer refers to the child's game object.
    Nerin::GameObject* user = CreateGameObject("User", "Transform", "MeshRenderer", nullptr);
    TestRenderer* renderer = static_cast<TestRenderer*>(user->GetComponentPtrAtIndex(1));
    renderer->m_Materials = { PPtr<Object>(child->GetInstanceID()) };
    Collect();
    for (int id : ids)
        EXPECT_TRUE(Alive(id)) << id;

    renderer->m_Materials.clear();
    std::vector<std::string> lines = Collect();
    for (int id : ids)
        EXPECT_FALSE(Alive(id)) << id;
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("\nUnloading 5 unused Assets to reduce memory usage.") == 0; }),
              1)
        << ::testing::PrintToString(lines);
}

TEST_F(GarbageCollection, HideFlagFourKeepsAnObjectAndWhatItRefersTo)
{
    TestMaterial* kept = Make<TestMaterial>(TestMaterial::kClassID);
    Object* texture = Make(ClassID(TextAsset));
    kept->m_Texture = PPtr<Object>(texture->GetInstanceID());
    kept->SetHideFlags(4);
    TestMaterial* other = Make<TestMaterial>(TestMaterial::kClassID);
    other->SetHideFlags(1 | 2 | 8);
    const int otherID = other->GetInstanceID();
    Collect();
    EXPECT_TRUE(Alive(kept->GetInstanceID()));
    EXPECT_TRUE(Alive(texture->GetInstanceID()));
    EXPECT_FALSE(Alive(otherID));
}

TEST_F(GarbageCollection, ABundleSurvivesButWhatOnlyItListsGoes)
{
    AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
    bundle->SetHideFlags(0);
    Object* listed = Make(ClassID(TextAsset));
    Object* preloaded = Make(ClassID(TextAsset));
    AssetBundle::AssetInfo info;
    info.asset = PPtr<Object>(listed->GetInstanceID());
    bundle->m_Container.insert(AssetBundle::Container::value_type("a", info));
    bundle->m_MainAsset = info;
    bundle->m_PreloadTable = { PPtr<Object>(preloaded->GetInstanceID()) };
    const int listedID = listed->GetInstanceID(), preloadedID = preloaded->GetInstanceID();
    Collect();
    EXPECT_TRUE(Alive(bundle->GetInstanceID()));
    EXPECT_FALSE(Alive(listedID));
    EXPECT_FALSE(Alive(preloadedID));
}

TEST_F(GarbageCollection, LargeInstanceIDsGiveTheSameResult)
{
    for (int base : { 100, 70000 })
    {
        // Persistent stand-ins under positive IDs: a chain material -> texture held by a kept material,
        // and an unreferenced material with its texture.
        TestMaterial* root = Make<TestMaterial>(TestMaterial::kClassID, base + 1);
        TestMaterial* held = Make<TestMaterial>(TestMaterial::kClassID, base + 3);
        Object* heldTexture = Make(ClassID(TextAsset), base + 5);
        TestMaterial* loose = Make<TestMaterial>(TestMaterial::kClassID, base + 7);
        Object* looseTexture = Make(ClassID(TextAsset), base + 9);
        for (Object* o : std::initializer_list<Object*>{ root, held, heldTexture, loose, looseTexture })
            o->SetIsPersistent(true);
        root->SetHideFlags(4);
        root->m_Texture = PPtr<Object>(held->GetInstanceID());
        held->m_Texture = PPtr<Object>(heldTexture->GetInstanceID());
        loose->m_Texture = PPtr<Object>(looseTexture->GetInstanceID());

        Collect();
        EXPECT_EQ(GetLastGarbageCollectionReport().usedDirectIndex, base < 64000) << base;
        EXPECT_EQ(GetLastGarbageCollectionReport().unloaded, 2u) << base;
        EXPECT_TRUE(Alive(base + 1) && Alive(base + 3) && Alive(base + 5)) << base;
        EXPECT_FALSE(Alive(base + 7) || Alive(base + 9)) << base;
        DestroySingleObject(root);
        DestroySingleObject(held);
        DestroySingleObject(heldTexture);
    }
}

TEST_F(GarbageCollection, ARunWithoutCandidatesReportsNothingUnloadedInBothLines)
{
    Collect();
    std::vector<std::string> all = Collect();
    // The persistent manager's own line about unloaded files comes first.
    std::vector<std::string> lines;
    for (const std::string& line : all)
        if (line.find("Unused Serialized files") == std::string::npos)
            lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(all);
    const std::string count = "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: " +
                              std::to_string(Object::GetLoadedObjectCount()) + ".\n";
    EXPECT_EQ(lines[0], count);
    // "Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n"
    const std::string& times = lines[1];
    float total, find, map, mark, del;
    char end[3] = {};
    ASSERT_EQ(std::sscanf(times.c_str(), "Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)%2c",
                          &total, &find, &map, &mark, &del, end),
              6)
        << times;
    EXPECT_STREQ(end, "\n\n");
    EXPECT_NE(times.find("ms  DeleteObjects"), std::string::npos);
    EXPECT_GE(total, find);
}
