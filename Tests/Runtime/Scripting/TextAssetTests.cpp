#include <cstring>
#include <iterator>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
class AssetEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        BaseObjectManager::StaticInitialize();
        TextAsset::RegisterClass();
        MonoScript::RegisterClass();
        MonoManager::RegisterClass();
        StartObjectModel(kObjectModelClassesOnly);
    }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new AssetEnvironment);

typedef std::vector<uint8_t> Bytes;

// A length-prefixed string padded to 4 bytes, as the stored form has it.
void PutString(Bytes& out, const std::string& text)
{
    uint32_t length = (uint32_t)text.size();
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)(length >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
    while (out.size() % 4)
        out.push_back(0);
}

// Reads the object from the bytes; true when exactly all of them were consumed.
bool ReadObject(Object& object, const Bytes& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    size_t end = cache.End();
    return !cache.IsOutOfBounds() && end == bytes.size();
}

Bytes WriteObject(Object& object)
{
    SerializationByteArray bytes;
    MemoryCacheWriter cacher(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
    writer.GetCachedWriter().InitWrite(cacher);
    object.VirtualRedirectTransfer(writer);
    writer.GetCachedWriter().CompleteWriting();
    return Bytes(bytes.begin(), bytes.end());
}

TypeTree TreeOf(Object& object)
{
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &object, 0);
    object.VirtualRedirectTransfer(proxy);
    return tree;
}

const TypeTree& At(const TypeTree& tree, int index)
{
    auto it = tree.m_Children.begin();
    std::advance(it, index);
    return *it;
}

const TypeTree* Child(const TypeTree& tree, const char* name)
{
    for (const TypeTree& child : tree.m_Children)
        if (child.m_Name == name)
            return &child;
    return nullptr;
}

template<class T>
struct Scoped
{
    Scoped() : object(NERIN_NEW(T, kMemBaseObject)(kMemBaseObject, kObjectCreateDefault))
    {
        Object::AllocateAndAssignInstanceID(object);
        object->Reset();
    }
    ~Scoped() { DestroySingleObject(object); }
    T* operator->() { return object; }
    T* object;
};
}

TEST(TextAsset, StoredLayoutPutsTheTextBeforeThePath)
{
    Bytes bytes;
    PutString(bytes, "notes");
    PutString(bytes, std::string("ab\0c\xFF", 5));
    PutString(bytes, "Assets/notes.txt");

    Scoped<TextAsset> asset;
    ASSERT_TRUE(ReadObject(*asset.object, bytes));
    EXPECT_STREQ(asset->GetName(), "notes");
    EXPECT_EQ(asset->GetScript(), NerinStr("ab\0c\xFF", 5));
    EXPECT_EQ(asset->GetPathName(), "Assets/notes.txt");
    EXPECT_EQ(WriteObject(*asset.object), bytes);
}

TEST(TextAsset, TruncatedDataIsRefused)
{
    Bytes bytes;
    PutString(bytes, "notes");
    bytes.insert(bytes.end(), { 0xFF, 0xFF, 0xFF, 0x7F, 'a' });
    Scoped<TextAsset> asset;
    EXPECT_FALSE(ReadObject(*asset.object, bytes));
    EXPECT_TRUE(asset->GetScript().size() <= 1);
}

TEST(TextAsset, TypeTreeOfTheStrings)
{
    Scoped<TextAsset> asset;
    TypeTree tree = TreeOf(*asset.object);
    EXPECT_EQ(tree.m_Type, "TextAsset");
    ASSERT_EQ(tree.m_Children.size(), 3u);
    EXPECT_EQ(At(tree, 1).m_Name, "m_Script");
    EXPECT_EQ(At(tree, 2).m_Name, "m_PathName");
    for (const char* name : { "m_Script", "m_PathName" })
    {
        const TypeTree* field = Child(tree, name);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->m_Type, "string");
        EXPECT_TRUE(field->HasMetaFlag(kHideInEditorMask));
        EXPECT_TRUE(field->HasMetaFlag(kMetaChildAligns));
        ASSERT_EQ(field->m_Children.size(), 1u);
        const TypeTree& array = At(*field, 0);
        EXPECT_EQ(array.m_Name, "Array");
        EXPECT_TRUE(array.m_IsArray);
        EXPECT_TRUE(array.HasMetaFlag(kHideInEditorMask));
        ASSERT_EQ(array.m_Children.size(), 2u);
        EXPECT_EQ(At(array, 1).m_Type, "char");
        EXPECT_EQ(At(array, 1).m_ByteSize, 1);
    }
}

TEST(TextAsset, SetScriptKeepsUtf8AndBinaryAndFiltersTheRest)
{
    struct Case
    {
        std::string text;
        bool binary;
        std::string stored;
    } cases[] = {
        { "plain", false, "plain" },
        { "caf\xC3\xA9 \xE2\x82\xAC", false, "caf\xC3\xA9 \xE2\x82\xAC" },
        { std::string("a\0b", 3), false, std::string("a\0b", 3) },
        { "x\xFFy\x80z\x7F", false, "xyz" },
        { "x\xFFy\x80z\x7F", true, "x\xFFy\x80z\x7F" },
        // A truncated sequence and an overlong encoding are not UTF-8.
        { "ok\xC3", false, "ok" },
        { "\xC0\xAF!", false, "!" },
    };
    Scoped<TextAsset> asset;
    for (const Case& c : cases)
    {
        EXPECT_TRUE(asset->SetScript(NerinStr(c.text.data(), c.text.size()), c.binary));
        EXPECT_EQ(std::string(asset->GetScript().data(), asset->GetScript().size()), c.stored) << c.text;
    }
    EXPECT_EQ(asset->GetScriptClassName(), "");
}

TEST(MonoScript, StoredLayout)
{
    Bytes bytes;
    PutString(bytes, "Player");
    const uint8_t numbers[] = { 0xF6, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12 };
    bytes.insert(bytes.end(), numbers, numbers + sizeof(numbers));
    PutString(bytes, "Player");
    PutString(bytes, "Game.Logic");
    PutString(bytes, "GameScripts.dll");
    bytes.push_back(1);

    Scoped<MonoScript> script;
    ASSERT_TRUE(ReadObject(*script.object, bytes));
    script->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_STREQ(script->GetName(), "Player");
    EXPECT_EQ(script->GetExecutionOrder(), -10);
    EXPECT_EQ(script->GetPropertiesHash(), 0x12345678u);
    EXPECT_EQ(script->GetScriptClassName(), "Player");
    EXPECT_EQ(script->GetNameSpace(), "Game.Logic");
    EXPECT_EQ(script->GetAssemblyName(), "GameScripts.dll");
    EXPECT_TRUE(script->IsEditorScript());
    EXPECT_EQ(script->GetScriptFullClassName(), "Game.Logic.Player");
    EXPECT_EQ(WriteObject(*script.object), bytes);
    // Without a script runtime the class cannot be found.
    EXPECT_EQ(script->GetScriptType(), kScriptTypeClassNotFound);
    EXPECT_EQ(script->GetClass(), nullptr);
}

namespace
{
// The stored layout of a version 1 script: the fields of today and the old assembly identifier.
struct OldMonoScript
{
    NerinStr m_Name = "Old";
    int32_t m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    NerinStr m_ClassName = "Mover";
    NerinStr m_Namespace;
    NerinStr m_AssemblyName;
    bool m_IsEditorScript = false;
    NerinStr m_AssemblyIdentifier;

    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_Name);
        TRANSFER(m_ExecutionOrder);
        TRANSFER(m_PropertiesHash);
        TRANSFER(m_ClassName);
        TRANSFER(m_Namespace);
        TRANSFER(m_AssemblyName);
        TRANSFER(m_IsEditorScript);
        transfer.Align();
        TRANSFER(m_AssemblyIdentifier);
    }
};

TypeTree OldScriptTree()
{
    OldMonoScript layout;
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, &layout, (int)sizeof(layout));
    proxy.BeginTransfer("Base", "MonoScript", reinterpret_cast<char*>(&layout), kNoTransferFlags);
    layout.Transfer(proxy);
    proxy.EndTransfer();
    return tree;
}

bool SafeReadObject(Object& object, const TypeTree& stored, const Bytes& bytes)
{
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    SafeBinaryRead reader;
    CachedReader& cache = reader.Init(stored, 0, bytes.size(), kNoTransferInstructionFlags);
    cache.InitRead(cacher, 0, bytes.size());
    object.VirtualRedirectTransfer(reader);
    cache.End();
    return !cache.IsOutOfBounds();
}
}

TEST(MonoScript, OldAssemblyIdentifiersAreConverted)
{
    TypeTree stored = OldScriptTree();
    struct Case
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    } cases[] = {
        { "Nerin Engine Special", "NerinEngine.dll", "NerinEngine" },
        { "Nerin Editor Special", "NerinEditor.dll", "NerinEditor" },
        { "Gameplay", "Assembly - Gameplay.dll", "" },
    };
    for (const Case& c : cases)
    {
        Bytes bytes;
        PutString(bytes, "Old");
        bytes.insert(bytes.end(), 8, 0);
        PutString(bytes, "Mover");
        PutString(bytes, "");
        PutString(bytes, "");
        bytes.insert(bytes.end(), { 0, 0, 0, 0 });
        PutString(bytes, c.identifier);

        Scoped<MonoScript> script;
        ASSERT_TRUE(SafeReadObject(*script.object, stored, bytes)) << c.identifier;
        EXPECT_EQ(script->GetScriptClassName(), "Mover");
        EXPECT_EQ(script->GetAssemblyName(), c.assembly);
        EXPECT_EQ(script->GetNameSpace(), c.nameSpace);
    }
}

namespace
{
// A text asset stored without its path.
struct OnlyScript
{
    NerinStr m_Name = "n";
    NerinStr m_Script = "s";
    template<class T>
    void Transfer(T& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Script);
    }
};
}

TEST(TextAsset, SafeReadWithoutThePathLeavesItEmpty)
{
    OnlyScript layout;
    TypeTree stored;
    ProxyTransfer proxy(stored, kNoTransferInstructionFlags, &layout, (int)sizeof(layout));
    proxy.BeginTransfer("Base", "TextAsset", reinterpret_cast<char*>(&layout), kNoTransferFlags);
    layout.Transfer(proxy);
    proxy.EndTransfer();

    Bytes bytes;
    PutString(bytes, "readme");
    PutString(bytes, "hello");
    Scoped<TextAsset> asset;
    asset->SetPathName("unchanged");
    ASSERT_TRUE(SafeReadObject(*asset.object, stored, bytes));
    EXPECT_EQ(asset->GetScript(), "hello");
    EXPECT_STREQ(asset->GetName(), "readme");
    EXPECT_EQ(asset->GetPathName(), "unchanged");
}

TEST(MonoScript, FullClassNameAndLogicGraphsName)
{
    Scoped<MonoScript> script;
    script->Init(NerinStr("text"), "Mover", "", "GameScripts.dll", false);
    EXPECT_EQ(script->GetScriptFullClassName(), "Mover");
    EXPECT_EQ(script->GetScriptName(), "Mover");
    EXPECT_EQ(script->GetPropertiesHash(), 0u);
    EXPECT_EQ(GetGeneratedLogicGraphsDllName(), "LogicGraphs.dll");
}

namespace
{
void PutInt(Bytes& out, int32_t value)
{
    for (int i = 0; i < 4; i++)
        out.push_back((uint8_t)((uint32_t)value >> (8 * i)));
}

// The manager as version 1 stored it.
struct OldMonoManager
{
    std::set<PPtr<MonoScript>> m_Scripts;
    std::vector<NerinStr> m_AssemblyNames;
    std::set<NerinStr> m_CustomDlls;

    template<class T>
    void Transfer(T& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_Scripts);
        TRANSFER(m_AssemblyNames);
        TRANSFER(m_CustomDlls);
    }
};
}

TEST(MonoManager, StoredLayout)
{
    // Outside a serialized file a reference is stored as the instance ID and a zero path ID.
    Bytes bytes;
    PutInt(bytes, 2);
    PutInt(bytes, 4);
    PutInt(bytes, 0);
    PutInt(bytes, 10);
    PutInt(bytes, 0);
    PutInt(bytes, 3);
    PutString(bytes, "NerinEngine.dll");
    PutString(bytes, "");
    PutString(bytes, "Game.dll");

    Scoped<MonoManager> manager;
    ASSERT_TRUE(ReadObject(*manager.object, bytes));
    EXPECT_EQ(manager->GetMonoScriptManager().GetScripts().size(), 2u);
    EXPECT_EQ(manager->GetMonoScriptManager().GetScripts().begin()->GetInstanceID(), 4);
    ASSERT_EQ(manager->GetAssemblyNames().size(), 3u);
    EXPECT_EQ(manager->GetAssemblyNames()[2], "Game.dll");
    EXPECT_EQ(WriteObject(*manager.object), bytes);
}

TEST(MonoManager, Version1NamesAreConverted)
{
    OldMonoManager layout;
    TypeTree stored;
    ProxyTransfer proxy(stored, kNoTransferInstructionFlags, &layout, (int)sizeof(layout));
    proxy.BeginTransfer("Base", "MonoManager", reinterpret_cast<char*>(&layout), kNoTransferFlags);
    layout.Transfer(proxy);
    proxy.EndTransfer();

    Bytes bytes;
    PutInt(bytes, 0);
    PutInt(bytes, 3);
    PutString(bytes, "Old Engine.dll");
    PutString(bytes, "Old Editor.dll");
    PutString(bytes, "Game.dll");
    PutInt(bytes, 2);
    PutString(bytes, "Extra.dll");
    PutString(bytes, "Game.dll");

    Scoped<MonoManager> manager;
    ASSERT_TRUE(SafeReadObject(*manager.object, stored, bytes));
    std::vector<std::string> names;
    for (const NerinStr& name : manager->GetAssemblyNames())
        names.push_back(name.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{ "NerinEngine.dll", "", "Game.dll", "Extra.dll" }));
}

TEST(MonoManager, WithoutTheRuntimeNothingLoads)
{
    Scoped<MonoManager> manager;
    manager->GetAssemblyNames() = { "NerinEngine.dll" };
    EXPECT_EQ(manager->ReloadAssembly(manager->GetAvailableDllAssemblyMask()),
              MonoManager::kFailedLoadingEngineOrEditorAssemblies);
    EXPECT_EQ(manager->GetEngineImage(), nullptr);
    EXPECT_EQ(manager->InstantiateScriptingWrapperForClassID(ClassID(MonoScript)), nullptr);
}
