// Streamed layouts of the object-model classes, checked against bytes written out by hand.

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/BaseClasses/ObjectTestEnvironment.h"

namespace
{
// Little-endian stream of 32-bit words and padded strings, built independently of the writers.
struct Bytes
{
    std::vector<uint8_t> data;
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

SerializationByteArray ToArray(const Bytes& bytes)
{
    SerializationByteArray array;
    for (uint8_t b : bytes.data)
        array.push_back(b);
    return array;
}

std::vector<uint8_t> ToVector(const SerializationByteArray& array) { return std::vector<uint8_t>(array.begin(), array.end()); }

// A tag manager with the game tag Enemy and the user layer 8 Ground, as streamed.
Bytes TagManagerBytes(const char* layer4, const char* layer8)
{
    Bytes b;
    b.Int(2).Str("Enemy").Str("");
    const char* layers[32] = {"Default", "TransparentFX", "Ignore Raycast", "", layer4, "", "", "", layer8};
    for (int i = 0; i < 32; ++i)
        b.Str(layers[i] ? layers[i] : "");
    return b;
}

// An object with one reference of each kind.
class ReferenceHolder : public EditorExtension
{
public:
    DECLARE_OBJECT_SERIALIZE(ReferenceHolder)
    ReferenceHolder(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassIDVirtualInternal() const override { return ClassID(EditorExtension); }
    PPtr<Object> m_Reference;
    ImmediatePtr<Object> m_Immediate;
};

template<class TransferFunction>
void ReferenceHolder::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Reference, "m_Reference");
    transfer.Transfer(m_Immediate, "m_Immediate");
}
IMPLEMENT_OBJECT_SERIALIZE(ReferenceHolder)

class TestAsset : public NamedObject
{
public:
    TestAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return ClassID(TextAsset); }
};
}

TEST(SerializedLayout, TagManagerWritesTagsThenThirtyTwoLayerNames)
{
    RegisterDefaultTagsAndLayerMasks();
    RegisterTag(20000, "Enemy");
    RegisterTag(20001, "");
    RegisterLayer(8, "Ground");
    ObjectScope scope;
    TagManager* manager = scope.Track(CreateObjectFromCode<TagManager>());

    SerializationByteArray written;
    WriteObjectToVector(*manager, written);
    EXPECT_EQ(TagManagerBytes("Water", "Ground").data, ToVector(written));
    RegisterDefaultTagsAndLayerMasks();
}

TEST(SerializedLayout, TagManagerReadInstallsTagsAndUserLayersOnly)
{
    RegisterDefaultTagsAndLayerMasks();
    ObjectScope scope;
    TagManager* manager = scope.Track(CreateObjectFromCode<TagManager>());

    ReadObjectFromVector(manager, ToArray(TagManagerBytes("Lava", "Ground")));
    EXPECT_EQ(20000u, StringToTag("Enemy"));
    EXPECT_EQ("", TagToString(20001));
    EXPECT_EQ("Water", LayerToString(4));
    EXPECT_EQ("Ground", LayerToString(8));
    EXPECT_EQ(8u, StringToLayer("Ground"));

    // Written again: the same bytes (no second empty tag), the built-in name restored.
    SerializationByteArray again;
    WriteObjectToVector(*manager, again);
    EXPECT_EQ(TagManagerBytes("Water", "Ground").data, ToVector(again));
    RegisterDefaultTagsAndLayerMasks();
}

TEST(SerializedLayout, NamedObjectNameIsAPaddedString)
{
    ObjectScope scope;
    TestAsset* asset = scope.Track(CreateObjectFromCode<TestAsset>());
    asset->SetName("Rock");
    SerializationByteArray written;
    WriteObjectToVector(*asset, written);
    EXPECT_EQ(Bytes().Str("Rock").data, ToVector(written));

    ReadObjectFromVector(asset, ToArray(Bytes().Str("Boulder")));
    EXPECT_STREQ("Boulder", asset->GetName());
    EXPECT_EQ(kMemBaseObject, ConstantString::AllocatedStringHeader::GetLabel(asset->GetNameString().GetOwnedHeader()));

    ReadObjectFromVector(asset, ToArray(Bytes().Str("")));
    EXPECT_STREQ("", asset->GetName());
}

TEST(SerializedLayout, ReferencesInMemoryCarryTheInstanceID)
{
    ObjectScope scope;
    ReferenceHolder* holder = scope.Track(CreateObjectFromCode<ReferenceHolder>());
    EditorExtension* target = scope.Track(CreateObjectFromCode<EditorExtension>());
    holder->m_Reference = PPtr<Object>(-40);
    holder->m_Immediate = target;

    SerializationByteArray written;
    WriteObjectToVector(*holder, written);
    EXPECT_EQ(Bytes().Int(-40).Int(0).Int(target->GetInstanceID()).Int(0).data, ToVector(written));

    ReadObjectFromVector(holder, ToArray(Bytes().Int(-44).Int(123).Int(target->GetInstanceID()).Int(7)));
    EXPECT_EQ(-44, holder->m_Reference.GetInstanceID()); // m_PathID ignored
    EXPECT_EQ(target, (Object*)holder->m_Immediate);
}

TEST(SerializedLayout, ReferencesInFilesGoThroughThePersistentManager)
{
    RecordingPersistentManager manager; // maps ID n to (file 1, local ID n / 2)
    ObjectScope scope;
    ReferenceHolder* holder = scope.Track(CreateObjectFromCode<ReferenceHolder>());
    holder->m_Reference = PPtr<Object>(600);
    holder->m_Immediate.SetInstanceID(602);

    SerializationByteArray written;
    WriteObjectToVector(*holder, written, kFlagSerializedFile);
    EXPECT_EQ(Bytes().Int(1).Int(300).Int(1).Int(301).data, ToVector(written));

    ReadObjectFromVector(holder, ToArray(Bytes().Int(1).Int(400).Int(1).Int(401)), kFlagSerializedFile);
    EXPECT_EQ(800, holder->m_Reference.GetInstanceID());
    EXPECT_FALSE(holder->m_Immediate.IsLoaded()); // nothing resolved until first use
    EXPECT_EQ(802, holder->m_Immediate.GetInstanceID());
    EXPECT_TRUE(manager.m_ReadRequests.empty());
}

namespace
{
const TypeTree& Child(const TypeTree& node, size_t index)
{
    TypeTree::const_iterator it = node.m_Children.begin();
    std::advance(it, index);
    return *it;
}
std::string TypeOf(const TypeTree& node) { return std::string(node.m_Type.c_str()); }
std::string NameOf(const TypeTree& node) { return std::string(node.m_Name.c_str()); }
}

TEST(SerializedLayout, TypeTrees)
{
    ObjectScope scope;
    TypeTree tags;
    GenerateTypeTree(*scope.Track(CreateObjectFromCode<TagManager>()), tags, kNoTransferInstructionFlags);
    EXPECT_EQ("Base", NameOf(tags));
    EXPECT_EQ("TagManager", TypeOf(tags));
    ASSERT_EQ(33u, tags.m_Children.size());
    EXPECT_EQ("tags", NameOf(Child(tags, 0)));
    EXPECT_EQ("vector", TypeOf(Child(tags, 0)));
    EXPECT_TRUE(Child(tags, 0).HasMetaFlag(0x800));
    EXPECT_EQ("Builtin Layer 7", NameOf(Child(tags, 8)));
    EXPECT_TRUE(Child(tags, 8).HasMetaFlag(0x10));
    EXPECT_EQ("User Layer 8", NameOf(Child(tags, 9)));
    EXPECT_EQ("string", TypeOf(Child(tags, 9)));
    EXPECT_FALSE(Child(tags, 9).HasMetaFlag(0x10));

    TypeTree holder;
    GenerateTypeTree(*scope.Track(CreateObjectFromCode<ReferenceHolder>()), holder, kNoTransferInstructionFlags);
    ASSERT_EQ(2u, holder.m_Children.size());
    const TypeTree& reference = Child(holder, 0);
    EXPECT_EQ("PPtr<Object>", TypeOf(reference));
    ASSERT_EQ(2u, reference.m_Children.size());
    EXPECT_EQ("m_FileID", NameOf(Child(reference, 0)));
    EXPECT_EQ("SInt32", TypeOf(Child(reference, 0)));
    EXPECT_EQ("m_PathID", NameOf(Child(reference, 1)));
    EXPECT_EQ("PPtr<Object>", TypeOf(Child(holder, 1)));

    TypeTree asset;
    GenerateTypeTree(*scope.Track(CreateObjectFromCode<TestAsset>()), asset, kNoTransferInstructionFlags);
    EXPECT_EQ("TextAsset", TypeOf(asset));
    ASSERT_EQ(1u, asset.m_Children.size());
    EXPECT_EQ("m_Name", NameOf(Child(asset, 0)));
    EXPECT_EQ("string", TypeOf(Child(asset, 0)));
    EXPECT_TRUE(Child(asset, 0).HasMetaFlag(0x1));
}
