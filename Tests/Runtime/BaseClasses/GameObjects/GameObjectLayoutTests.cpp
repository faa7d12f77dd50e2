// Streamed layouts of GameObject, Component and Behaviour, checked against bytes written by hand.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::Component;
using Nerin::GameObject;

namespace
{
// Little-endian bytes built independently of the writers.
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& U8(uint8_t v) { data.push_back(v); return *this; }
    Bytes& U16(uint16_t v) { U8((uint8_t)v); return U8((uint8_t)(v >> 8)); }
    Bytes& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back((uint8_t)((uint32_t)v >> (8 * i)));
        return *this;
    }
    Bytes& Str(const char* s)
    {
        size_t n = std::strlen(s);
        Int((int32_t)n);
        data.insert(data.end(), s, s + n);
        while (data.size() % 4)
            data.push_back(0);
        return *this;
    }
};

SerializationByteArray ToArray(const Bytes& b)
{
    SerializationByteArray a;
    for (uint8_t v : b.data)
        a.push_back(v);
    return a;
}
std::vector<uint8_t> ToVector(const SerializationByteArray& a) { return std::vector<uint8_t>(a.begin(), a.end()); }
}

class GameObjectLayoutTest : public ::testing::Test
{
protected:
    void TearDown() override { DestroyAllGameObjects(); }
};

TEST_F(GameObjectLayoutTest, GameObjectStreamsPairsLayerNameTagAndFlagWithoutTrailingPadding)
{
    GameObject* go = MakeGameObject("Cube");
    RecordingComponent* c = AddRecording(*go, ClassID(MeshFilter));
    go->SetLayer(9);
    go->SetTag(5);
    int transformID = go->QueryTransform()->GetInstanceID();

    SerializationByteArray written;
    WriteObjectToVector(*go, written);
    Bytes expected;
    expected.Int(2).Int(4).Int(transformID).Int(0).Int(33).Int(c->GetInstanceID()).Int(0);
    expected.Int(9).Str("Cube").U16(5).U8(1);
    EXPECT_EQ(expected.data, ToVector(written));

    // Copies of serialized state leave the component list out.
    WriteObjectToVector(*go, written, kFlagCopySerialized);
    EXPECT_EQ(Bytes().Int(9).Str("Cube").U16(5).U8(1).data, ToVector(written));
}

TEST_F(GameObjectLayoutTest, GameObjectReadTakesEveryFieldAndForgetsTheActiveCache)
{
    GameObject* go = MakeGameObject("Old");
    EXPECT_TRUE(go->IsActive());
    Bytes input;
    input.Int(1).Int(4).Int(-77776).Int(0).Int(31).Str("Sphere").U16(3).U8(0);
    ReadObjectFromVector(go, ToArray(input));
    ASSERT_EQ(1, go->GetComponentCount());
    EXPECT_EQ(4, go->GetComponentClassIDAtIndex(0));
    EXPECT_EQ(-77776, go->GetComponentContainerInternal()[0].second.GetInstanceID());
    EXPECT_FALSE(go->GetComponentContainerInternal()[0].second.IsLoaded());
    EXPECT_EQ(31u, go->GetLayer());
    EXPECT_STREQ("Sphere", go->GetName());
    EXPECT_EQ(3u, go->GetTag());
    EXPECT_FALSE(go->IsSelfActive());
    EXPECT_FALSE(go->IsActive()); // recomputed, not the stale cached "active"
    go->GetComponentContainerInternal().clear();
}

TEST_F(GameObjectLayoutTest, ComponentAndBehaviourLayouts)
{
    GameObject* go = MakeGameObject("B");
    Component* plain = static_cast<Component*>(Object::Produce(ClassID(Component), 0, kMemBaseObject, kObjectCreateDefault));
    GameObject::AddComponentInternal(*go, *plain);
    SerializationByteArray written;
    WriteObjectToVector(*plain, written);
    EXPECT_EQ(Bytes().Int(go->GetInstanceID()).Int(0).data, ToVector(written));
    WriteObjectToVector(*plain, written, kFlagCopySerialized);
    EXPECT_TRUE(written.empty());

    RecordingBehaviour* b = AddBehaviour(*go, ClassID(Light), "b");
    b->SetEnabled(false);
    WriteObjectToVector(*b, written);
    EXPECT_EQ(Bytes().Int(go->GetInstanceID()).Int(0).U8(0).U8(0).U8(0).U8(0).data, ToVector(written));

    // Read as enabled 1 with the game object active: awakening adds it.
    ReadObjectFromVector(b, ToArray(Bytes().Int(go->GetInstanceID()).Int(0).U8(1).U8(0).U8(0).U8(0)));
    EXPECT_TRUE(b->GetEnabled());
    b->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_TRUE(b->IsAddedToManager());
    ReadObjectFromVector(b, ToArray(Bytes().Int(go->GetInstanceID()).Int(0).U8(0).U8(0).U8(0).U8(0)));
    b->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FALSE(b->IsAddedToManager());
}

TEST_F(GameObjectLayoutTest, GameObjectTypeTree)
{
    GameObject* go = MakeGameObject("T");
    TypeTree tree;
    GenerateTypeTree(*go, tree, kNoTransferInstructionFlags);
    EXPECT_EQ("GameObject", std::string(tree.m_Type.c_str()));
    const char* names[] = {"m_Component", "m_Layer", "m_Name", "m_Tag", "m_IsActive"};
    const char* types[] = {"vector", "UInt32", "string", "UInt16", "bool"};
    ASSERT_EQ(5u, tree.m_Children.size());
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(names[i], std::string(child.m_Name.c_str()));
        EXPECT_EQ(types[i], std::string(child.m_Type.c_str()));
        ++i;
    }
    const TypeTree& components = tree.m_Children.front();
    EXPECT_TRUE(components.HasMetaFlag(0x10041));
    const TypeTree& element = components.m_Children.front().m_Children.back();
    EXPECT_EQ("pair", std::string(element.m_Type.c_str()));
    EXPECT_EQ("PPtr<Component>", std::string(element.m_Children.back().m_Type.c_str()));
}

TEST_F(GameObjectLayoutTest, SafeReadOfVersionThreeMakesPersistentGameObjectsActive)
{
    GameObject* source = MakeGameObject("Stored", false);
    TypeTree tree;
    GenerateTypeTree(*source, tree, kNoTransferInstructionFlags);
    SerializationByteArray bytes;
    WriteObjectToVector(*source, bytes, kFlagCopySerialized);
    tree.m_Children.pop_front(); // stored without the component list, as the copy was written

    struct Case { int version; bool persistent; bool active; };
    for (Case c : {Case{3, true, true}, Case{3, false, false}, Case{4, true, false}})
    {
        tree.m_Version = c.version;
        GameObject* target = MakeGameObject("target", false);
        target->SetIsPersistent(c.persistent);
        MemoryCacheReader cacher(bytes);
        SafeBinaryRead reader;
        CachedReader& cache = reader.Init(tree, 0, bytes.size(), kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, bytes.size());
        target->VirtualRedirectTransfer(reader);
        cache.End();
        EXPECT_STREQ("Stored", target->GetName());
        EXPECT_EQ(c.active, target->IsSelfActive()) << c.version << " " << c.persistent;
        target->SetIsPersistent(false);
    }
}
