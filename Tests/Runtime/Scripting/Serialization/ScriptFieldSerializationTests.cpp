#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/File/File.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/StdConverters.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Scripts/ScriptTestRuntime.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

class FieldEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AddScriptingClassesToRegistry();
        StartObjectModel(kObjectModelWithMessageHandlers);
        std::string error;
        ASSERT_TRUE(testscript::Start({.dataFolder = NERIN_FIELD_TEST_DATA, .worldPlaying = false, .delayedCalls = false}, &error))
            << error;
    }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new FieldEnvironment);

// The behaviour's own fields: m_GameObject (8), m_Enabled (4), m_Script (8), an empty m_Name (4).
const size_t kEngineFieldBytes = 24;

MonoScript* MakeScript(const char* className)
{
    MonoScript* script = NERIN_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(script);
    script->Reset();
    script->Init(NerinStr(), className, "", "GameScripts.dll", false);
    script->AwakeFromLoad(kDefaultAwakeFromLoad);
    return script;
}

RiduRerereviz* MakeBehaviour(MonoScript* script)
{
    RiduRerereviz* behaviour = NERIN_NEW(RiduRerereviz, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault);
    Object::AllocateAndAssignInstanceID(behaviour);
    behaviour->Reset();
    if (script)
        behaviour->SetScript(PPtr<MonoScript>(script));
    return behaviour;
}

Bytes Write(RiduRerereviz& behaviour)
{
    SerializationByteArray bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    behaviour.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return Bytes(bytes.begin(), bytes.end());
}

// Reads into the behaviour; false when the reader found the data damaged.
template<bool kSwap>
bool Read(RiduRerereviz& behaviour, const Bytes& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<kSwap> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    behaviour.VirtualRedirectTransfer(reader);
    bool ok = !cache.IsOutOfBounds();
    cache.End();
    return ok;
}

TypeTree TypeTreeOf(RiduRerereviz& behaviour)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &behaviour, (int)sizeof(RiduRerereviz));
    behaviour.VirtualRedirectTransfer(proxy);
    return tree;
}

bool SafeRead(RiduRerereviz& behaviour, const TypeTree& stored, const Bytes& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored, 0, bytes.size(), kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    behaviour.VirtualRedirectTransfer(reader);
    bool ok = !cache.IsOutOfBounds();
    cache.End();
    return ok;
}

Bytes FileBytes(const char* name)
{
    std::ifstream in(std::string(NERIN_FIELD_TEST_DATA) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes ScriptPart(const Bytes& all)
{
    return all.size() < kEngineFieldBytes ? Bytes() : Bytes(all.begin() + kEngineFieldBytes, all.end());
}

MonoClassField* Field(RiduRerereviz& behaviour, const char* name)
{
    for (MonoClass* k = behaviour.GetClass(); k; k = mono_class_get_parent(k))
        if (MonoClassField* f = mono_class_get_field_from_name(k, name))
            return f;
    return nullptr;
}

template<class T>
T Get(RiduRerereviz& behaviour, const char* name)
{
    T value{};
    mono_field_get_value(behaviour.GetInstance(), Field(behaviour, name), &value);
    return value;
}

template<class T>
void Set(RiduRerereviz& behaviour, const char* name, T value)
{
    mono_field_set_value(behaviour.GetInstance(), Field(behaviour, name), &value);
}

void SetObject(RiduRerereviz& behaviour, const char* name, MonoObject* value)
{
    mono_field_set_value(behaviour.GetInstance(), Field(behaviour, name), value);
}

std::string GetString(RiduRerereviz& behaviour, const char* name)
{
    return MonoStringToCpp(Get<MonoString*>(behaviour, name));
}

void PutInt(Bytes& out, size_t at, int32_t value) { std::memcpy(out.data() + at, &value, 4); }
int32_t IntAt(const Bytes& bytes, size_t at)
{
    int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

const TypeTree* Child(const TypeTree& node, const char* name)
{
    for (const TypeTree& c : node.m_Children)
        if (c.m_Name == name)
            return &c;
    return nullptr;
}
}

TEST(ScriptFieldSerialization, WriterMatchesIndependentlyWrittenBytes)
{
    MonoScript* script = MakeScript("AllFields");
    RiduRerereviz* behaviour = MakeBehaviour(script);
    ASSERT_NE(nullptr, behaviour->GetInstance());

    LogCapture log;
    Bytes all = Write(*behaviour);
    ASSERT_GE(all.size(), kEngineFieldBytes);
    const uint8_t header[12] = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 };
    EXPECT_EQ(0, std::memcmp(all.data(), header, sizeof(header)));
    EXPECT_EQ(script->GetInstanceID(), IntAt(all, 12));
    EXPECT_EQ(0, IntAt(all, 16));
    EXPECT_EQ(0, IntAt(all, 20));
    EXPECT_EQ(FileBytes("AllFields.bytes"), ScriptPart(all));
    EXPECT_EQ(1, log.Count("Unsupported enum type: le"));

    // Every visitor leaves default-constructed objects in null embedded-class elements.
    MonoObject* inners = Get<MonoObject*>(*behaviour, "inners");
    ASSERT_NE(nullptr, inners);
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

TEST(ScriptFieldSerialization, ReadRestoresEveryStoredKind)
{
    MonoScript* script = MakeScript("AllFields");
    RiduRerereviz* source = MakeBehaviour(script);
    Set<int32_t>(*source, "i", 77);
    Set<uint8_t>(*source, "flag", 0);
    SetObject(*source, "text", (MonoObject*)MonoStringNew("changed"));
    Set<double>(*source, "d", -8.5);
    Set<int32_t>(*source, "privSerialized", 31);
    SetObject(*source, "ints", nullptr);
    Bytes bytes = Write(*source);

    RiduRerereviz* target = MakeBehaviour(nullptr);
    ASSERT_TRUE(Read<false>(*target, bytes));
    ASSERT_NE(nullptr, target->GetInstance());
    EXPECT_EQ(77, Get<int32_t>(*target, "i"));
    EXPECT_EQ(0, Get<uint8_t>(*target, "flag"));
    EXPECT_EQ("changed", GetString(*target, "text"));
    EXPECT_EQ(-8.5, Get<double>(*target, "d"));
    EXPECT_EQ(31, Get<int32_t>(*target, "privSerialized"));
    EXPECT_EQ(6, Get<int32_t>(*target, "priv"));
    EXPECT_EQ("", GetString(*target, "nullText")) << "a null string reads back empty";
    MonoArray* ints = Get<MonoArray*>(*target, "ints");
    ASSERT_NE(nullptr, ints) << "a null array reads back as an empty array";
    EXPECT_EQ(0u, (unsigned)mono_array_length(ints));
    MonoArray* strings = Get<MonoArray*>(*target, "strings");
    ASSERT_EQ(3u, (unsigned)mono_array_length(strings));
    EXPECT_EQ("yz", MonoStringToCpp(mono_array_get(strings, MonoString*, 2)));
    EXPECT_EQ(-1, Get<int32_t>(*target, "last"));
    // Writing the read instance gives the same bytes.
    EXPECT_EQ(ScriptPart(bytes), ScriptPart(Write(*target)));
    delete_object_internal(source);
    delete_object_internal(target);
    delete_object_internal(script);
}

TEST(ScriptFieldSerialization, SwappingReaderReadsOtherByteOrder)
{
    MonoScript* script = MakeScript("Simple");
    // Big-endian engine fields, a = 0x01020304, b = 1.0f.
    Bytes bytes = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0 };
    int32_t id = script->GetInstanceID();
    for (int i = 3; i >= 0; --i)
        bytes.push_back((uint8_t)((uint32_t)id >> (8 * i)));
    Bytes rest = { 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0x3F, 0x80, 0, 0 };
    bytes.insert(bytes.end(), rest.begin(), rest.end());
    RiduRerereviz* behaviour = MakeBehaviour(nullptr);
    ASSERT_TRUE(Read<true>(*behaviour, bytes));
    ASSERT_NE(nullptr, behaviour->GetInstance());
    EXPECT_EQ(0x01020304, Get<int32_t>(*behaviour, "a"));
    EXPECT_EQ(1.0f, Get<float>(*behaviour, "b"));
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

TEST(ScriptFieldSerialization, PrivateFieldsOfAttributedClass)
{
    MonoScript* script = MakeScript("PrivateFields");
    RiduRerereviz* behaviour = MakeBehaviour(script);
    Bytes part = ScriptPart(Write(*behaviour));
    ASSERT_EQ(4u, part.size());
    EXPECT_EQ(42, IntAt(part, 0));
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

TEST(ScriptFieldSerialization, IndirectSelfNestingStopsAtDepthEight)
{
    MonoScript* script = MakeScript("Loops");
    RiduRerereviz* behaviour = MakeBehaviour(script);
    Bytes part = ScriptPart(Write(*behaviour));
    EXPECT_EQ(FileBytes("Loops.bytes"), part) << part.size() << " bytes";
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

TEST(ScriptFieldSerialization, DamagedCountsFailTheObject)
{
    MonoScript* script = MakeScript("OnlyArray");
    RiduRerereviz* source = MakeBehaviour(script);
    const Bytes good = Write(*source);
    ASSERT_EQ(kEngineFieldBytes + 12 + 4, good.size());
    struct Case { size_t offset; int32_t value; };
    const Case cases[] = {
        { kEngineFieldBytes, 0x7FFFFFFF },     // int array count far beyond the data
        { kEngineFieldBytes, -1 },             // negative count
        { kEngineFieldBytes, 3 },              // one element more than stored
        { kEngineFieldBytes + 12, 0x40000000 } // embedded-class list count
    };
    for (const Case& c : cases)
    {
        Bytes bad = good;
        PutInt(bad, c.offset, c.value);
        RiduRerereviz* target = MakeBehaviour(nullptr);
        LogCapture log;
        EXPECT_FALSE(Read<false>(*target, bad)) << "offset " << c.offset << " value " << c.value;
        delete_object_internal(target);
    }
    delete_object_internal(source);
    delete_object_internal(script);
}

TEST(ScriptFieldSerialization, ReferencesStoreInstanceIDsAndCheckTheClass)
{
    MonoScript* script = MakeScript("References");
    RiduRerereviz* source = MakeBehaviour(script);
    TextAsset* text = CreateObjectFromCode<TextAsset>();
    MonoObject* wrapper = ObjectToScriptingObjectImpl(text);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(wrapper, ObjectToScriptingObjectImpl(text)) << "one wrapper per object";
    SetObject(*source, "text", wrapper);
    Bytes bytes = Write(*source);
    Bytes part = ScriptPart(bytes);
    ASSERT_EQ(28u, part.size());
    EXPECT_EQ(text->GetInstanceID(), IntAt(part, 0));
    EXPECT_EQ(0, IntAt(part, 4));
    // A reference to a text asset stored where a skin is expected reads as null.
    PutInt(bytes, kEngineFieldBytes + 8, text->GetInstanceID());
    RiduRerereviz* target = MakeBehaviour(nullptr);
    ASSERT_TRUE(Read<false>(*target, bytes));
    EXPECT_EQ(wrapper, Get<MonoObject*>(*target, "text"));
    EXPECT_EQ(nullptr, Get<MonoObject*>(*target, "skin"));
    ASSERT_NE(nullptr, Get<MonoArray*>(*target, "texts"));

    // A destroyed object's wrapper equals null; a live one equals itself only.
    EXPECT_FALSE(CompareBaseObjects(wrapper, nullptr));
    EXPECT_TRUE(CompareBaseObjects(wrapper, wrapper));
    delete_object_internal(text);
    EXPECT_TRUE(CompareBaseObjects(wrapper, nullptr));
    delete_object_internal(source);
    delete_object_internal(target);
    delete_object_internal(script);
}

TEST(ScriptFieldSerialization, WriterReplacesNullListWithEmptyList)
{
    MonoScript* script = MakeScript("NullList");
    RiduRerereviz* behaviour = MakeBehaviour(script);
    ASSERT_EQ(nullptr, Get<MonoObject*>(*behaviour, "items"));
    Bytes part = ScriptPart(Write(*behaviour));
    ASSERT_EQ(4u, part.size());
    EXPECT_EQ(0, IntAt(part, 0));
    EXPECT_NE(nullptr, Get<MonoObject*>(*behaviour, "items"));
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

TEST(ScriptFieldTypeTree, BehaviourNodesThenScriptFields)
{
    MonoScript* script = MakeScript("Simple");
    RiduRerereviz* behaviour = MakeBehaviour(script);
    TypeTree tree = TypeTreeOf(*behaviour);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("RiduRerereviz", tree.m_Type);
    struct Node { const char* name; const char* type; uint32_t meta; };
    const Node expected[] = {
        { "m_GameObject", "PPtr<GameObject>", 0x41 }, { "m_Enabled", "UInt8", 0x101 },
        { "m_Script", "PPtr<MonoScript>", 0 }, { "m_Name", "string", 1 },
        { "a", "SInt32", 0x800 }, { "b", "float", 0x800 },
    };
    ASSERT_EQ(sizeof(expected) / sizeof(expected[0]), tree.m_Children.size());
    size_t i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(expected[i].name, child.m_Name);
        EXPECT_EQ(expected[i].type, child.m_Type);
        // Alignment bits aside.
        EXPECT_EQ(expected[i].meta, child.m_MetaFlag & 0x0FFF) << child.m_Name;
        ++i;
    }
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

TEST(ScriptFieldTypeTree, KindsAndArrays)
{
    MonoScript* script = MakeScript("AllFields");
    RiduRerereviz* behaviour = MakeBehaviour(script);
    TypeTree tree = TypeTreeOf(*behaviour);
    struct Node { const char* name; const char* type; };
    const Node expected[] = {
        { "baseValue", "SInt32" }, { "flag", "UInt8" }, { "text", "string" }, { "d", "double" },
        { "v3", "Vector3f" }, { "c32", "ColorRGBA" }, { "m", "Matrix4x4f" }, { "se", "UInt8" }, { "ie", "SInt32" },
        { "ints", "vector" }, { "strings", "vector" }, { "inner", "Inner" }, { "inners", "Inner" },
        { "asset", "PPtr<$TextAsset>" },
    };
    for (const Node& n : expected)
    {
        const TypeTree* node = Child(tree, n.name);
        ASSERT_NE(nullptr, node) << n.name;
        EXPECT_EQ(n.type, node->m_Type) << n.name;
    }
    for (const char* absent : { "le", "priv", "ro", "ns", "skippedLong", "doubles", "callback", "notStored", "hiddenBase" })
        EXPECT_EQ(nullptr, Child(tree, absent)) << absent;
    EXPECT_EQ(0x900u, Child(tree, "flag")->m_MetaFlag & 0x0FFF);
    EXPECT_EQ(0x200800u, Child(tree, "v3")->m_MetaFlag & 0x200FFF);
    EXPECT_EQ(0x800u, Child(tree, "m")->m_MetaFlag & 0x200FFF);
    const TypeTree& innersArray = Child(tree, "inners")->m_Children.front();
    ASSERT_EQ(1u, innersArray.m_Children.size() - 1);
    EXPECT_EQ("Generic Mono", innersArray.m_Children.back().m_Type);
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

TEST(ScriptFieldTolerantRead, ChangedClassMatchesFieldsByName)
{
    MonoScript* oldScript = MakeScript("Simple");
    MonoScript* newScript = MakeScript("SimpleChanged");
    RiduRerereviz* source = MakeBehaviour(oldScript);
    Set<int32_t>(*source, "a", 12);
    Set<float>(*source, "b", 2.5f);
    TypeTree stored = TypeTreeOf(*source);
    Bytes bytes = Write(*source);
    // The stored data now names the edited script.
    PutInt(bytes, 12, newScript->GetInstanceID());

    RiduRerereviz* target = MakeBehaviour(nullptr);
    ASSERT_TRUE(SafeRead(*target, stored, bytes));
    ASSERT_NE(nullptr, target->GetInstance());
    EXPECT_EQ(2.5f, Get<float>(*target, "b")) << "found by name although it moved";
    EXPECT_EQ(-1, Get<int32_t>(*target, "renamedA")) << "a renamed field keeps its constructed value";
    EXPECT_EQ("ctor", GetString(*target, "added"));
    EXPECT_EQ("", GetString(*target, "addedNull"));
    MonoArray* addedArray = Get<MonoArray*>(*target, "addedArray");
    ASSERT_NE(nullptr, addedArray) << "an absent null array becomes empty";
    EXPECT_EQ(0u, (unsigned)mono_array_length(addedArray));
    delete_object_internal(source);
    delete_object_internal(target);
    delete_object_internal(oldScript);
    delete_object_internal(newScript);
}

TEST(ScriptFieldTolerantRead, SameClassRoundTrip)
{
    MonoScript* script = MakeScript("AllFields");
    RiduRerereviz* source = MakeBehaviour(script);
    Set<int32_t>(*source, "i", -5);
    SetObject(*source, "text", (MonoObject*)MonoStringNew("tolerant"));
    TypeTree stored = TypeTreeOf(*source);
    Bytes bytes = Write(*source);
    RiduRerereviz* target = MakeBehaviour(nullptr);
    ASSERT_TRUE(SafeRead(*target, stored, bytes));
    EXPECT_EQ(-5, Get<int32_t>(*target, "i"));
    EXPECT_EQ("tolerant", GetString(*target, "text"));
    EXPECT_EQ(ScriptPart(bytes), ScriptPart(Write(*target)));
    delete_object_internal(source);
    delete_object_internal(target);
    delete_object_internal(script);
}

TEST(ScriptFieldTypeTree, LongReferenceClassNamesAreKeptWhole)
{
    MonoScript* script = MakeScript("References");
    RiduRerereviz* behaviour = MakeBehaviour(script);
    TypeTree tree = TypeTreeOf(*behaviour);
    const TypeTree* node = Child(tree, "longNamed");
    ASSERT_NE(nullptr, node);
    const std::string className = mono_class_get_name(mono_class_from_mono_type(mono_field_get_type(Field(*behaviour, "longNamed"))));
    ASSERT_GT(className.size(), 121u);
    EXPECT_EQ("PPtr<$" + className + ">", std::string(node->m_Type.c_str()));
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

namespace
{
class SwapIDs : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) override
    {
        seen.push_back({ oldInstanceID, (uint32_t)metaFlags });
        return oldInstanceID == from ? to : oldInstanceID;
    }
    int from = 0, to = 0;
    std::vector<std::pair<int, uint32_t>> seen;
};
}

TEST(ScriptFieldRemap, ReferencesGoThroughTheFunctorAndAreStoredBackWhenWritingBack)
{
    MonoScript* script = MakeScript("References");
    RiduRerereviz* behaviour = MakeBehaviour(script);
    TextAsset* a = CreateObjectFromCode<TextAsset>();
    TextAsset* b = CreateObjectFromCode<TextAsset>();
    SetObject(*behaviour, "text", ObjectToScriptingObjectImpl(a));
    SwapIDs functor;
    functor.from = a->GetInstanceID();
    functor.to = b->GetInstanceID();
    for (bool writeBack : { false, true })
    {
        functor.seen.clear();
        RemapPPtrTransfer remap(kNoTransferInstructionFlags, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        behaviour->VirtualRedirectTransfer(remap);
        bool sawScript = false, sawText = false;
        for (const auto& [id, meta] : functor.seen)
        {
            sawScript |= id == script->GetInstanceID();
            if (id == a->GetInstanceID())
            {
                sawText = true;
                EXPECT_EQ(0x800u, meta & 0x800u) << "script fields carry their meta flags";
            }
        }
        EXPECT_TRUE(sawScript);
        EXPECT_TRUE(sawText);
        EXPECT_EQ(ObjectToScriptingObjectImpl(writeBack ? b : a), Get<MonoObject*>(*behaviour, "text")) << "write back " << writeBack;
    }
    delete_object_internal(a);
    delete_object_internal(b);
    delete_object_internal(behaviour);
    delete_object_internal(script);
}

TEST(ScriptFieldTolerantRead, ChangedFieldTypeUsesTheRegisteredConverter)
{
    MonoScript* oldScript = MakeScript("Simple");
    MonoScript* newScript = MakeScript("SimpleTypeChanged");
    RiduRerereviz* source = MakeBehaviour(oldScript);
    Set<int32_t>(*source, "a", 12);
    Set<float>(*source, "b", 2.5f);
    TypeTree stored = TypeTreeOf(*source);
    Bytes bytes = Write(*source);
    PutInt(bytes, 12, newScript->GetInstanceID());
    for (bool withConverters : { false, true })
    {
        if (withConverters)
            InitializeStdConverters();
        RiduRerereviz* target = MakeBehaviour(nullptr);
        ASSERT_TRUE(SafeRead(*target, stored, bytes));
        EXPECT_EQ(withConverters ? 12.0f : -1.0f, Get<float>(*target, "a")) << "converters " << withConverters;
        EXPECT_EQ(2.5f, Get<float>(*target, "b"));
        delete_object_internal(target);
    }
    CleanupStdConverters();
    delete_object_internal(source);
    delete_object_internal(oldScript);
    delete_object_internal(newScript);
}

TEST(ScriptFieldTolerantRead, ReferenceWithChangedClassKeepsOnlyMatchingObjects)
{
    MonoScript* oldScript = MakeScript("References");
    MonoScript* newScript = MakeScript("ReferencesChanged");
    RiduRerereviz* source = MakeBehaviour(oldScript);
    TextAsset* text = CreateObjectFromCode<TextAsset>();
    MonoObject* wrapper = ObjectToScriptingObjectImpl(text);
    SetObject(*source, "text", wrapper);
    TypeTree stored = TypeTreeOf(*source);
    Bytes bytes = Write(*source);
    // The skin reference now names the text asset too.
    PutInt(bytes, kEngineFieldBytes + 8, text->GetInstanceID());
    PutInt(bytes, 12, newScript->GetInstanceID());
    RiduRerereviz* target = MakeBehaviour(nullptr);
    ASSERT_TRUE(SafeRead(*target, stored, bytes));
    EXPECT_EQ(nullptr, Get<MonoObject*>(*target, "text")) << "a text asset is no skin";
    EXPECT_EQ(wrapper, Get<MonoObject*>(*target, "skin")) << "any engine object fits an Object field";
    delete_object_internal(text);
    delete_object_internal(source);
    delete_object_internal(target);
    delete_object_internal(oldScript);
    delete_object_internal(newScript);
}

TEST(ScriptingObjectWrapper, LoadingThreadBindsTheSameWrapper)
{
    TextAsset* text = CreateObjectFromCode<TextAsset>();
    const int id = text->GetInstanceID();
    MonoObject* fromThread[2] = { nullptr, nullptr };
    std::thread loader([&] {
        MonoThread* attached = AttachMonoThread(mono_get_root_domain());
        fromThread[0] = TransferPPtrToMonoObjectUnChecked(id, true);
        fromThread[1] = TransferPPtrToMonoObjectUnChecked(id, true);
        if (attached)
            DetachMonoThread(attached);
    });
    loader.join();
    ASSERT_NE(nullptr, fromThread[0]);
    EXPECT_EQ(fromThread[0], fromThread[1]);
    EXPECT_EQ(fromThread[0], ObjectToScriptingObjectImpl(text));
    EXPECT_EQ(nullptr, TransferPPtrToMonoObjectUnChecked(0, true));
    delete_object_internal(text);
}

namespace
{
int CallInt(RiduRerereviz& behaviour, const char* method, int argument = -1)
{
    MonoMethod* m = mono_class_get_method_from_name(behaviour.GetClass(), method, argument < 0 ? 0 : 1);
    void* args[1] = { &argument };
    MonoObject* result = mono_runtime_invoke(m, behaviour.GetInstance(), argument < 0 ? nullptr : args, nullptr);
    return result ? *(int*)mono_object_unbox(result) : -1;
}
}

TEST(ScriptFieldSerialization, EmbeddedListKeepsItsItemArrayOnlyWhenItFits)
{
    MonoScript* script = MakeScript("ListShapes");
    struct Case { int stored; int currentCount; int capacityAfter; };
    // A list of capacity 8 holding currentCount elements reads `stored` elements.
    const Case cases[] = {
        { 3, 5, 3 }, // fewer than it holds: a new item array of exactly 3
        { 6, 5, 8 }, // more, within capacity: the item array stays
        { 9, 5, 9 }, // beyond capacity: a new item array of 9
    };
    for (bool tolerant : { false, true })
        for (const Case& c : cases)
        {
            RiduRerereviz* source = MakeBehaviour(script);
            CallInt(*source, "Fill", c.stored);
            TypeTree stored = TypeTreeOf(*source);
            Bytes bytes = Write(*source);
            RiduRerereviz* target = MakeBehaviour(script);
            CallInt(*target, "Fill", c.currentCount);
            ASSERT_EQ(8, CallInt(*target, "Capacity"));
            ASSERT_TRUE(tolerant ? SafeRead(*target, stored, bytes) : Read<false>(*target, bytes));
            EXPECT_EQ(c.stored, CallInt(*target, "Count")) << "tolerant " << tolerant << " stored " << c.stored;
            EXPECT_EQ(c.capacityAfter, CallInt(*target, "Capacity")) << "tolerant " << tolerant << " stored " << c.stored;
            EXPECT_EQ(c.stored - 1, CallInt(*target, "ValueAt", c.stored - 1));
            delete_object_internal(source);
            delete_object_internal(target);
        }
    delete_object_internal(script);
}
