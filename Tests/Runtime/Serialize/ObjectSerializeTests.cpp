// Whole objects through their VirtualRedirectTransfer entries: streamed round trips of named objects
// and the tag manager, the type tree of a class, collecting and remapping references, copying.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Tests/Runtime/Serialize/SerializeTestSupport.h"

namespace
{
    class ObjectModelEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            StartObjectModel(kObjectModelClassesOnly);
        }
        void TearDown() override
        {
            StopObjectModel();
        }
    };
    const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);

    // A named object with strong and weak references (test only; it keeps NamedObject's class ID).
    class RefHolder : public NamedObject
    {
    public:
        typedef NamedObject Super;
        RefHolder(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
        DECLARE_OBJECT_SERIALIZE(RefHolder)

        PPtr<Object> m_Strong;
        PPtr<Object> m_Weak;
        std::vector<PPtr<Object>> m_List;
        int32_t m_Value = 0;
        int m_AwakeMode = -1;
        void AwakeFromLoad(AwakeFromLoadMode mode) override { m_AwakeMode = mode; }
    };

    template<class TransferFunction>
    void RefHolder::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Strong, "m_Strong", kMetaStrongReference);
        transfer.Transfer(m_Weak, "m_Weak");
        transfer.Transfer(m_List, "m_List", kMetaStrongReference);
        TRANSFER(m_Value);
    }
    IMPLEMENT_OBJECT_SERIALIZE(RefHolder)

    class Objects
    {
    public:
        ~Objects()
        {
            for (int id : m_IDs)
                if (Object* o = Object::IDToPointerNoThreadCheck(id))
                    DestroySingleObject(o);
        }
        RefHolder* Make(const char* name)
        {
            RefHolder* o = NERIN_NEW(RefHolder, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
            Object::AllocateAndAssignInstanceID(o);
            o->SetName(name);
            m_IDs.push_back(o->GetInstanceID());
            return o;
        }
        template<class T>
        T* Track(T* o)
        {
            m_IDs.push_back(o->GetInstanceID());
            return o;
        }

    private:
        std::vector<int> m_IDs;
    };

    struct Bytes
    {
        std::vector<uint8_t> out;
        Bytes& U32(uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); return *this; }
        Bytes& Str(const std::string& s)
        {
            U32(uint32_t(s.size()));
            out.insert(out.end(), s.begin(), s.end());
            while (out.size() % 4)
                out.push_back(0);
            return *this;
        }
    };

    class MappingPersistentManager : public IPersistentManager
    {
    public:
        MappingPersistentManager() { SetIPersistentManager(this); }
        ~MappingPersistentManager() override { SetIPersistentManager(nullptr); }
        Object* ReadObject(int) override { return nullptr; }
        Object* ReadObjectThreaded(int) override { return nullptr; }
        bool IsObjectAvailable(int) override { return false; }
        void MakeObjectUnpersistent(int, int) override {}
        void InstanceIDToLocalSerializedObjectIdentifier(int id, LocalSerializedObjectIdentifier& out) override
        {
            out.localSerializedFileIndex = 3;
            out.localIdentifierInFile = -id;
        }
        void LocalSerializedObjectIdentifierToInstanceID(const LocalSerializedObjectIdentifier& id, int& out) override
        {
            out = id.localSerializedFileIndex == 3 ? -id.localIdentifierInFile : 0;
        }
    };
}

TEST(ObjectSerialize, NamedObjectLayoutAndRoundTrip)
{
    Objects objects;
    RefHolder* a = objects.Make("ab");
    RefHolder* b = objects.Make("b");
    a->m_Strong = PPtr<Object>(b);
    a->m_List = { PPtr<Object>(b), PPtr<Object>(a) };
    a->m_Value = 5;

    Bytes expected;
    expected.Str("ab").U32(uint32_t(b->GetInstanceID())).U32(0).U32(0).U32(0);
    expected.U32(2).U32(uint32_t(b->GetInstanceID())).U32(0).U32(uint32_t(a->GetInstanceID())).U32(0).U32(5);
    SerializationByteArray bytes;
    WriteObjectToVector(*a, bytes);
    EXPECT_EQ(expected.out, ToVector(bytes));

    RefHolder* c = objects.Make("old name");
    LogCapture log;
    ReadObjectFromVector(c, bytes);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_STREQ("ab", c->GetName());
    EXPECT_EQ(b->GetInstanceID(), c->m_Strong.GetInstanceID());
    EXPECT_EQ(a->m_List, c->m_List);
    EXPECT_EQ(5, c->m_Value);
    SerializationByteArray again;
    WriteObjectToVector(*c, again);
    EXPECT_EQ(ToVector(bytes), ToVector(again));

    // A vector that ends early: the object reads zeros from there and the read is reported.
    SerializationByteArray shortBytes;
    shortBytes.assign(bytes.begin(), bytes.begin() + 10);
    ReadObjectFromVector(c, shortBytes);
    EXPECT_EQ(1u, log.Count("Error while reading serialized data."));
    EXPECT_EQ(0, c->m_Value);
}

TEST(ObjectSerialize, ReferencesInFilesGoThroughThePersistentManager)
{
    MappingPersistentManager manager;
    Objects objects;
    RefHolder* a = objects.Make("");
    a->m_Weak = PPtr<Object>(-40);
    SerializationByteArray bytes;
    WriteObjectToVector(*a, bytes, kFlagSerializedFile);
    Bytes expected;
    expected.Str("").U32(3).U32(0).U32(3).U32(40).U32(0).U32(0);
    EXPECT_EQ(expected.out, ToVector(bytes));

    RefHolder* b = objects.Make("x");
    ReadObjectFromVector(b, bytes, kFlagSerializedFile);
    EXPECT_EQ(-40, b->m_Weak.GetInstanceID());
    EXPECT_EQ(0, b->m_Strong.GetInstanceID());
}

TEST(ObjectSerialize, SwappedReadOfANamedObject)
{
    Objects objects;
    RefHolder* a = objects.Make("");
    std::vector<uint8_t> big = { 0, 0, 0, 3, 'x', 'y', 'z', 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2 };
    MemoryCacheReader cacher(big.data(), big.size());
    StreamedBinaryRead<true> reader;
    CachedReader& cache = reader.Init(kFlagSwapBytes);
    cache.InitRead(cacher, 0, big.size());
    a->VirtualRedirectTransfer(reader);
    EXPECT_EQ(big.size(), cache.End());
    EXPECT_STREQ("xyz", a->GetName());
    EXPECT_EQ(8, a->m_Strong.GetInstanceID());
    EXPECT_EQ(0x0102, a->m_Value);

    // The byte-swapping writer's entry writes nothing for any object.
    SerializationByteArray out;
    MemoryCacheWriter writer(out);
    StreamedBinaryWrite<true> swapped;
    swapped.GetCachedWriter().InitWrite(writer);
    a->VirtualRedirectTransfer(swapped);
    EXPECT_EQ(0u, swapped.GetCachedWriter().GetPosition());
    swapped.GetCachedWriter().CompleteWriting();
}

TEST(ObjectSerialize, GeneratedTypeTreeOfAClass)
{
    Objects objects;
    RefHolder* a = objects.Make("");
    TypeTree tree;
    GenerateTypeTree(*a, tree, kNoTransferInstructionFlags);
    std::string text;
    tree.DebugPrint(text);
    EXPECT_EQ("Base Type:NamedObject ByteSize:-1 MetaFlag:32768\n"
              "\tm_Name Type:string ByteSize:-1 MetaFlag:32769\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:16385 IsArray\n"
              "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\t\t\tdata Type:char ByteSize:1 MetaFlag:1\n"
              "\tm_Strong Type:PPtr<Object> ByteSize:8 MetaFlag:64\n"
              "\t\tm_FileID Type:SInt32 ByteSize:4 MetaFlag:65\n"
              "\t\tm_PathID Type:SInt32 ByteSize:4 MetaFlag:65\n"
              "\tm_Weak Type:PPtr<Object> ByteSize:8 MetaFlag:0\n"
              "\t\tm_FileID Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\t\tm_PathID Type:SInt32 ByteSize:4 MetaFlag:1\n"
              "\tm_List Type:vector ByteSize:-1 MetaFlag:64\n"
              "\t\tArray Type:Array ByteSize:-1 MetaFlag:64 IsArray\n"
              "\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:64\n"
              "\t\t\tdata Type:PPtr<Object> ByteSize:8 MetaFlag:64\n"
              "\t\t\t\tm_FileID Type:SInt32 ByteSize:4 MetaFlag:65\n"
              "\t\t\t\tm_PathID Type:SInt32 ByteSize:4 MetaFlag:65\n"
              "\tm_Value Type:SInt32 ByteSize:4 MetaFlag:0\n",
              text);

    // The same object read back through that tree with the safe reader.
    a->SetName("named");
    a->m_Value = 9;
    SerializationByteArray bytes;
    WriteObjectToVector(*a, bytes);
    RefHolder* b = objects.Make("");
    MemoryCacheReader cacher(bytes);
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(tree, 0, bytes.size(), kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    b->VirtualRedirectTransfer(reader);
    EXPECT_EQ(bytes.size(), cache.End());
    EXPECT_STREQ("named", b->GetName());
    EXPECT_EQ(9, b->m_Value);
}

TEST(ObjectSerialize, TagManagerRoundTrip)
{
    RegisterDefaultTagsAndLayerMasks();
    Objects objects;
    TagManager* tags = objects.Track(CreateObjectFromCode<TagManager>());
    SerializationByteArray bytes;
    WriteObjectToVector(*tags, bytes);

    // Stored user tags first, then the 32 layer names.
    auto expectedBytes = []() {
        std::vector<NerinStr> userTags;
        CollectUserTagsForWriting(userTags);
        Bytes expected;
        expected.U32(uint32_t(userTags.size()));
        for (const NerinStr& t : userTags)
            expected.Str(std::string(t.c_str()));
        for (int i = 0; i < kNumLayers; ++i)
            expected.Str(LayerToString(uint32_t(i)));
        return expected.out;
    };
    EXPECT_EQ(expectedBytes(), ToVector(bytes));

    // Reading stored names installs them.
    Bytes stored;
    stored.U32(1).Str("Enemy");
    for (int i = 0; i < kNumLayers; ++i)
        stored.Str(i == 9 ? "Water Deep" : LayerToString(uint32_t(i)));
    SerializationByteArray storedBytes;
    storedBytes.assign(stored.out.data(), stored.out.data() + stored.out.size());
    LogCapture log;
    ReadObjectFromVector(tags, storedBytes);
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ("Water Deep", LayerToString(9));
    std::vector<NerinStr> userTags;
    CollectUserTagsForWriting(userTags);
    ASSERT_FALSE(userTags.empty());
    EXPECT_STREQ("Enemy", userTags[0].c_str());
    SerializationByteArray again;
    WriteObjectToVector(*tags, again);
    EXPECT_EQ(expectedBytes(), ToVector(again));
    RegisterDefaultTagsAndLayerMasks();
}

TEST(ObjectSerialize, TagManagerTypeTree)
{
    Objects objects;
    TagManager* tags = objects.Track(CreateObjectFromCode<TagManager>());
    TypeTree tree;
    GenerateTypeTree(*tags, tree, kNoTransferInstructionFlags);
    EXPECT_EQ("Base", std::string(tree.m_Name.c_str()));
    EXPECT_EQ("TagManager", std::string(tree.m_Type.c_str()));
    ASSERT_EQ(1u + kNumLayers, tree.m_Children.size());
    const TypeTree& tagList = tree.m_Children.front();
    EXPECT_EQ("tags", std::string(tagList.m_Name.c_str()));
    EXPECT_EQ("vector", std::string(tagList.m_Type.c_str()));
    EXPECT_EQ(uint32_t(0x800 | kMetaChildAligns), tagList.m_MetaFlag);
    EXPECT_EQ("string", std::string(GetElementTypeFromContainer(tagList).m_Type.c_str()));
    const TypeTree* builtin = FindAttributeInTypeTreeNoArrays(tree, GetLayerFieldName(0));
    const TypeTree* user = FindAttributeInTypeTreeNoArrays(tree, GetLayerFieldName(8));
    ASSERT_NE(nullptr, builtin);
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(uint32_t(kNotEditableMask | kMetaChildAligns), builtin->m_MetaFlag);
    EXPECT_EQ(uint32_t(kMetaChildAligns), user->m_MetaFlag);
}

TEST(ObjectSerialize, CollectFollowsStrongReferencesOnceEach)
{
    Objects objects;
    RefHolder* a = objects.Make("a");
    RefHolder* b = objects.Make("b");
    RefHolder* c = objects.Make("c");
    RefHolder* d = objects.Make("d");
    a->m_Strong = PPtr<Object>(b);
    b->m_Strong = PPtr<Object>(a);  // cycle
    a->m_Weak = PPtr<Object>(c);    // not followed
    b->m_List = { PPtr<Object>(d), PPtr<Object>(-999998) };  // the second refers to nothing

    std::set<int> ids;
    CollectPPtrs(*a, ids);
    EXPECT_EQ((std::set<int>{ a->GetInstanceID(), b->GetInstanceID(), d->GetInstanceID() }), ids);

    std::vector<Object*> found;
    CollectPPtrs(*b, found);
    ASSERT_EQ(3u, found.size());
    EXPECT_LT(found[0]->GetInstanceID(), found[1]->GetInstanceID());
    EXPECT_LT(found[1]->GetInstanceID(), found[2]->GetInstanceID());
}

namespace
{
    struct Remapper : GenerateIDFunctor
    {
        std::map<int, int> table;
        std::vector<std::pair<int, uint32_t>> seen;
        int GenerateInstanceID(int id, TransferMetaFlags flags) override
        {
            seen.push_back({ id, uint32_t(flags) });
            auto it = table.find(id);
            return it != table.end() ? it->second : id;
        }
    };
}

TEST(ObjectSerialize, RemapVisitsEveryReferenceWithItsFlagsAndWritesBack)
{
    Objects objects;
    RefHolder* a = objects.Make("a");
    a->m_Strong = PPtr<Object>(10);
    a->m_Weak = PPtr<Object>(20);
    a->m_List = { PPtr<Object>(10), PPtr<Object>(30) };
    Remapper remapper;
    remapper.table = { { 10, 110 }, { 30, 130 } };

    RemapPPtrTransfer look(kNoTransferInstructionFlags, false);
    look.SetGenerateIDFunctor(&remapper);
    a->VirtualRedirectTransfer(look);
    EXPECT_EQ(10, a->m_Strong.GetInstanceID());
    const std::vector<std::pair<int, uint32_t>> expectedSeen = { { 10, 0x40 }, { 20, 0 }, { 10, 0x40 }, { 30, 0x40 } };
    EXPECT_EQ(expectedSeen, remapper.seen);

    RemapPPtrTransfer write(kNoTransferInstructionFlags, true);
    write.SetGenerateIDFunctor(&remapper);
    a->VirtualRedirectTransfer(write);
    EXPECT_EQ(110, a->m_Strong.GetInstanceID());
    EXPECT_EQ(20, a->m_Weak.GetInstanceID());
    EXPECT_EQ((std::vector<PPtr<Object>>{ PPtr<Object>(110), PPtr<Object>(130) }), a->m_List);
}

TEST(ObjectSerialize, CopySerialized)
{
    Objects objects;
    RefHolder* a = objects.Make("source");
    a->m_Value = 42;
    a->m_List = { PPtr<Object>(a) };
    RefHolder* b = objects.Make("target");
    CopySerialized(*a, *b);
    EXPECT_STREQ("source", b->GetName());
    EXPECT_EQ(42, b->m_Value);
    EXPECT_EQ(a->m_List, b->m_List);
    EXPECT_EQ(kInstantiateOrCreateFromCodeAwakeFromLoad, b->m_AwakeMode);

    LogCapture log;
    TagManager* tags = objects.Track(CreateObjectFromCode<TagManager>());
    CopySerialized(*a, *tags);
    EXPECT_EQ(1u, log.Count("Source and Destination Types do not match"));
}
