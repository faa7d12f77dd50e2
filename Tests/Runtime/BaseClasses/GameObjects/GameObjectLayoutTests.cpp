// Streamed layouts of GameObject, Component, Behaviour and Transform, checked against bytes written by
// hand in both byte orders; an older stored layout read through a hand-written type tree.

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/BaseClasses/GameObjects/GameObjectTestSupport.h"

using Nerin::Component;
using Nerin::GameObject;

namespace
{
// Bytes built independently of the writers, little-endian unless asked otherwise.
struct Bytes
{
    std::vector<uint8_t> data;
    bool big = false;
    Bytes() = default;
    explicit Bytes(bool bigEndian) : big(bigEndian) {}
    Bytes& U8(uint8_t v) { data.push_back(v); return *this; }
    Bytes& U16(uint16_t v) { return big ? U8((uint8_t)(v >> 8)).U8((uint8_t)v) : U8((uint8_t)v).U8((uint8_t)(v >> 8)); }
    Bytes& Int(int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back((uint8_t)((uint32_t)v >> (8 * (big ? 3 - i : i))));
        return *this;
    }
    Bytes& F32(float f)
    {
        int32_t v;
        std::memcpy(&v, &f, 4);
        return Int(v);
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

// Reads an object with the streamed reader of either byte order; false when the bytes did not match.
bool ReadStreamed(Object& object, const Bytes& bytes)
{
    SerializationByteArray data = ToArray(bytes);
    MemoryCacheReader cacher(data);
    size_t end;
    bool outOfBounds;
    if (bytes.big)
    {
        StreamedBinaryRead<true> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, data.size());
        object.VirtualRedirectTransfer(reader);
        end = cache.End();
        outOfBounds = cache.IsOutOfBounds();
    }
    else
    {
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
        cache.InitRead(cacher, 0, data.size());
        object.VirtualRedirectTransfer(reader);
        end = cache.End();
        outOfBounds = cache.IsOutOfBounds();
    }
    return !outOfBounds && end == data.size();
}

// A stored type-tree node, written out by hand.
TypeTree Node(const char* name, const char* type, int byteSize, std::initializer_list<TypeTree> children = {}, uint32_t metaFlags = 0,
              int isArray = 0)
{
    TypeTree node;
    node.m_Name = name;
    node.m_Type = type;
    node.m_ByteSize = byteSize;
    node.m_MetaFlag = metaFlags;
    node.m_IsArray = isArray;
    for (const TypeTree& child : children)
        node.m_Children.push_back(child);
    for (TypeTree& child : node.m_Children)
        child.m_Father = &node;
    return node;
}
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

TEST_F(GameObjectLayoutTest, BigEndianStreamsReadLikeLittleEndianOnes)
{
    for (bool big : { false, true })
    {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        GameObject* go = MakeGameObject("Target");
        const GameObject::Container own = go->GetComponentContainerInternal();
        ASSERT_TRUE(ReadStreamed(*go, Bytes(big).Int(2).Int(4).Int(-70002).Int(0).Int(33).Int(-70004).Int(0).Int(0x0102).Str("Swapped")
                                          .U16(0x0304).U8(1)));
        ASSERT_EQ(2, go->GetComponentCount());
        EXPECT_EQ(4, go->GetComponentClassIDAtIndex(0));
        EXPECT_EQ(-70002, go->GetComponentContainerInternal()[0].second.GetInstanceID());
        EXPECT_EQ(33, go->GetComponentClassIDAtIndex(1));
        EXPECT_EQ(-70004, go->GetComponentContainerInternal()[1].second.GetInstanceID());
        EXPECT_EQ(0x0102u, go->GetLayer());
        EXPECT_STREQ("Swapped", go->GetName());
        EXPECT_EQ(0x0304u, go->GetTag());
        EXPECT_TRUE(go->IsSelfActive());
        go->GetComponentContainerInternal() = own;

        GameObject* owner = MakeGameObject("Owner");
        Component* plain = static_cast<Component*>(Object::Produce(ClassID(Component), 0, kMemBaseObject, kObjectCreateDefault));
        ASSERT_TRUE(ReadStreamed(*plain, Bytes(big).Int(owner->GetInstanceID()).Int(0)));
        EXPECT_EQ(owner->GetInstanceID(), plain->GetGameObjectInstanceID());
        DestroySingleObject(plain);

        RecordingBehaviour* behaviour = AddBehaviour(*owner, ClassID(Light), "b");
        behaviour->SetEnabled(false);
        ASSERT_TRUE(ReadStreamed(*behaviour, Bytes(big).Int(owner->GetInstanceID()).Int(0).U8(1).U8(0).U8(0).U8(0)));
        EXPECT_TRUE(behaviour->GetEnabled());

        Transform* transform = owner->QueryTransform();
        Bytes placement(big);
        placement.Int(owner->GetInstanceID()).Int(0);
        placement.F32(0.0f).F32(0.0f).F32(0.6f).F32(0.8f);       // m_LocalRotation
        placement.F32(1.5f).F32(-2.0f).F32(3.25f);               // m_LocalPosition
        placement.F32(2.0f).F32(2.0f).F32(2.0f);                 // m_LocalScale
        placement.Int(1).Int(-70006).Int(0);                     // m_Children
        placement.Int(-70008).Int(0);                            // m_Father
        ASSERT_TRUE(ReadStreamed(*transform, placement));
        EXPECT_FLOAT_EQ(0.6f, transform->GetLocalRotation().z);
        EXPECT_FLOAT_EQ(0.8f, transform->GetLocalRotation().w);
        EXPECT_FLOAT_EQ(-2.0f, transform->GetLocalPosition().y);
        EXPECT_FLOAT_EQ(3.25f, transform->GetLocalPosition().z);
        EXPECT_FLOAT_EQ(2.0f, transform->GetLocalScale().x);
        EXPECT_EQ(kUniformScaleTransform, transform->GetLocalTransformType());
        ASSERT_EQ(1, transform->GetChildrenCount());
        EXPECT_EQ(-70006, transform->GetChildrenInternal()[0].GetInstanceID());
        EXPECT_EQ(-70008, transform->GetParentPtrInternal().GetInstanceID());
        // The IDs name no objects: leave the hierarchy empty again before the fixture destroys it.
        transform->GetChildrenInternal().clear();
        transform->GetParentPtrInternal() = nullptr;
        DestroyAllGameObjects();
    }
}

TEST_F(GameObjectLayoutTest, SafeReadOfVersionThreeMakesPersistentGameObjectsActive)
{
    // An older game object stored without its component list: layer, name, tag, active flag.
    const Bytes stored = Bytes().Int(3).Str("Stored").U16(2).U8(0);
    const SerializationByteArray bytes = ToArray(stored);
    TypeTree tree = Node("Base", "GameObject", -1,
                         { Node("m_Layer", "UInt32", 4),
                           Node("m_Name", "string", -1,
                                { Node("Array", "Array", -1, { Node("size", "SInt32", 4), Node("data", "char", 1) }, 0x4000, 1) }, 0x8000),
                           Node("m_Tag", "UInt16", 2), Node("m_IsActive", "bool", 1) },
                         0x8000);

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
        EXPECT_FALSE(cache.IsOutOfBounds());
        EXPECT_STREQ("Stored", target->GetName());
        EXPECT_EQ(3u, target->GetLayer());
        EXPECT_EQ(2u, target->GetTag());
        EXPECT_EQ(c.active, target->IsSelfActive()) << c.version << " " << c.persistent;
        target->SetIsPersistent(false);
    }
}
