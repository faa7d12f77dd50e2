// Script remote calls, network instantiation and script state serializers against the real script
// runtime: arguments packed into the bits the python bit writer makes, unpacked into the scripts of the
// receiving object, the refusals with their messages, the server's buffer and its limits; then servers
// and clients in copies of this program over 127.0.0.1 (every call mode, relays, buffered calls for a
// late joiner, instantiation and destruction on three peers, a client destroying what it does not own).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/File/File.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkingModule.h"
#include "Runtime/Network/StateSerializers.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Runtime/Network/NetworkTestSupport.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Scripts/ScriptTestEnvironment.h"

namespace
{
using testscript::AddScript;
using testscript::Calls;
using testscript::GameClass;
using testscript::Manager;
using testscript::Take;

StepClock s_Clock;

const ::testing::Environment* const s_Engine = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    { &kScriptingModule, &kNetworkingModule }, EngineTestEnvironment::kWithMessageHandlers, &RegisterNetworkMessageRecorders));
const ::testing::Environment* const s_Scripts =
    ::testing::AddGlobalTestEnvironment(new ScriptTestEnvironment({.dataFolder = NETWORK_SCRIPT_TEST_DATA, .clock = &s_Clock}));

// "Target": a view of scene ID 5 without state synchronisation and the given scripts.
Nerin::GameObject* MakeTarget(std::initializer_list<const char*> scripts, uint32_t sceneID = 5)
{
    Nerin::GameObject* object = CreateGameObject("Target", "Transform", "NetworkView", nullptr);
    NetworkView* view = object->QueryComponent<NetworkView>();
    view->SetStateSynchronization(0);
    NetworkViewID id;
    id.SetSceneID(sceneID);
    view->SetViewID(id);
    for (const char* script : scripts)
        AddScript(*object, script);
    return object;
}

void Destroy(Nerin::GameObject* object)
{
    DestroyObjectHighLevel(object, true);
    Calls().ClearAll();
}

// Runs the delayed calls of one frame (delayed destruction among them).
void EndFrame()
{
    s_Clock.Step();
    Calls().Update(DelayedCallManager::kRunDynamicFrameRate);
}

MonoObject* Int(int value) { return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value); }
MonoObject* Float(float value) { return mono_value_box(mono_domain_get(), mono_get_single_class(), &value); }
MonoObject* Bool(bool value)
{
    MonoBoolean b = value ? 1 : 0;
    return mono_value_box(mono_domain_get(), mono_get_boolean_class(), &b);
}
MonoObject* Text(const std::string& text) { return (MonoObject*)MonoStringNewLength(text.data(), int(text.size())); }
MonoObject* Value(const char* nameSpace, const char* className, const void* data)
{
    MonoClass* klass = Manager().GetMonoClassWithAssemblyName(className, nameSpace, "NerinEngine.dll");
    return mono_value_box(mono_domain_get(), klass, const_cast<void*>(data));
}
MonoObject* Bytes(std::initializer_list<uint8_t> bytes)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_byte_class(), bytes.size());
    int i = 0;
    for (uint8_t b : bytes)
        mono_array_set(array, uint8_t, i++, b);
    return (MonoObject*)array;
}
MonoArray* Arguments(std::initializer_list<MonoObject*> values)
{
    MonoArray* array = mono_array_new(mono_domain_get(), mono_get_object_class(), values.size());
    int i = 0;
    for (MonoObject* v : values)
        mono_array_setref(array, i++, v);
    return array;
}

std::vector<uint8_t> BytesOf(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

NetworkView& ViewOf(Nerin::GameObject* object)
{
    return *object->QueryComponent<NetworkView>();
}
}

TEST(NetworkRemoteCall, ArgumentsPackIntoTheReferenceBitsAndReachTheScript)
{
    Nerin::GameObject* target = MakeTarget({ "Receiver" });
    const float position[3] = { 1, 2, 3 };
    const float rotation[4] = { 0, 0, 0.6f, 0.8f };
    const int32_t player = 3;
    const uint32_t viewID[3] = { 0, 5, 1 };
    MonoArray* arguments = Arguments({ Bool(true), Float(1.5f), Text("hello"), Value("NerinEngine", "NetworkPlayer", &player),
                                       Value("NerinEngine", "NetworkViewID", viewID), Value("NerinEngine", "Vector3", position),
                                       Value("NerinEngine", "Quaternion", rotation), Int(-7), Bytes({ 1, 2, 255 }) });
    BitStream payload;
    LogCapture log;
    ASSERT_TRUE(PackRPCParameters(*target, "Values", payload, arguments, &ViewOf(target)));
    // Scene ID 5 with prefix 0 in its 16-bit form: 0, 0, four prefix bits, the ID's low byte, its bits 9-8.
    EXPECT_EQ(BuildBits("flag 1\nf32 1.5\nstr hello\nu32 3\nbits 0 6\nu8 5\nbits 0 2\nf32 1\nf32 2\nf32 3\n"
                        "f32 0\nf32 0\nf32 0.6\nf32 0.8\nu32 -7\nu32 3\nu8 1\nu8 2\nu8 255\n"),
              BytesOf(payload));

    (void)payload.SetReadOffset(0);
    ASSERT_TRUE(UnpackAndInvokeRPCMethod(*target, "Values", payload, SystemAddress(), NetworkViewID(), 0, &ViewOf(target)));
    EXPECT_EQ("Values True 1.5 hello 3 1,2,3 0,0,0.6,0.8 -7 01-02-FF\n", Take());
    EXPECT_TRUE(log.Messages().empty()) << log.Messages().front();
    Destroy(target);
}

TEST(NetworkRemoteCall, RefusedCallsSayWhyAndPackNothingUsable)
{
    struct Case
    {
        const char* method;
        std::vector<MonoObject*> arguments;
        const char* message;
    };
    const Case cases[] = {
        { "Hit", {}, "Sending RPC 'Hit' failed because the number of supplied parameters doesn't match the rpc declaration. Expected 2 but got 0 parameters." },
        { "Bytes", {}, "Sending RPC 'Bytes' failed because the number of supplied parameters doesn't match the RPC declaration. Expected 1 but got 0 parameters." },
        { "Hit", { Int(1), Int(2), Int(3) }, "Sending RPC 'Hit' failed because the number of supplied parameters doesn't match the rpc declaration. Expected 2 but got 3 parameters." },
        { "Hit", { nullptr }, "Sending RPC failed because 'Hit' parameter 0 was null" },
        { "Hit", { Float(1) }, "Sending RPC failed because 'Hit' parameter 0 didn't match the RPC declaration. Expected 'System.Int32' but got 'System.Single'" },
        { "Colour", { Value("NerinEngine", "Color", std::vector<float>{ 1, 0, 0, 1 }.data()) }, "Sending RPC failed because 'Colour' parameter 0 (NerinEngine.Color) is not supported." },
        { "Floats", { (MonoObject*)mono_array_new(mono_domain_get(), mono_get_single_class(), 2) }, "Sending RPC failed because 'Floats' parameter 0 (System.Single[]) is not supported." },
        { "Plain", { Int(1) }, "RPC call failed because the function 'Plain' in 'Receiver' does not have the RPC attribute. You need to add the RPC attribute in front of the function declaration" },
        { "Missing", {}, "RPC call failed because the function 'Missing' does not exist in the any script attached to'Target'" },
    };
    Nerin::GameObject* target = MakeTarget({ "Receiver" });
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        MonoArray* arguments = mono_array_new(mono_domain_get(), mono_get_object_class(), c.arguments.size());
        for (size_t i = 0; i < c.arguments.size(); ++i)
            mono_array_setref(arguments, i, c.arguments[i]);
        BitStream payload;
        LogCapture log(LogCapture::kConsoleEntries);
        EXPECT_FALSE(PackRPCParameters(*target, c.method, payload, arguments, &ViewOf(target)));
        EXPECT_TRUE(log.Contains(c.message)) << (log.Messages().empty() ? "" : log.Messages().front());
        EXPECT_EQ(ViewOf(target).GetInstanceID(), log.Find(c.message).instanceID);
    }
    Destroy(target);

    // A later script whose declaration differs refuses the call the first one accepted; a component that
    // is no script cannot carry a call.
    Nerin::GameObject* mixed = MakeTarget({ "Receiver", "Mismatched" });
    BitStream payload;
    LogCapture log;
    EXPECT_FALSE(PackRPCParameters(*mixed, "Hit", payload, Arguments({ Int(1) }), nullptr));
    EXPECT_TRUE(log.Contains("Sending RPC failed because 'Hit' parameter 0 didn't match the RPC declaration. Expected 'System.String' but got 'System.Int32'"));
    ScriptingMethodPtr method = nullptr;
    EXPECT_EQ(-1, FindRPCMethod(*mixed->QueryTransform(), "Hit", &method, nullptr));
    EXPECT_TRUE(log.Contains("RPC call failed because the observed object is not a script."));
    Destroy(mixed);
}

TEST(NetworkRemoteCall, EveryScriptWithTheMethodRunsFromOnePackedCopy)
{
    Nerin::GameObject* target = MakeTarget({ "Receiver", "Second" });
    BitStream payload;
    // The message info of the first script's declaration is not sent: one int is all.
    ASSERT_TRUE(PackRPCParameters(*target, "Hit", payload, Arguments({ Int(4) }), nullptr));
    EXPECT_EQ(32u, payload.GetNumberOfBitsUsed());
    ASSERT_TRUE(UnpackAndInvokeRPCMethod(*target, "Hit", payload, SystemAddress(), NetworkViewID(), 2500, nullptr));
    EXPECT_EQ("Receiver.Hit 4 from -1 timed\nSecond.Hit 4\n", Take());

    // A coroutine starts from the call; an exception is logged against the script and fails the call.
    BitStream later;
    later.Write(int32_t(9));
    ASSERT_TRUE(UnpackAndInvokeRPCMethod(*target, "Later", later, SystemAddress(), NetworkViewID(), 0, nullptr));
    EXPECT_EQ("Later started 9\n", Take());
    EXPECT_EQ(1, target->QueryComponent<RiduRerereviz>()->GetCoroutineCount());
    BitStream throwing;
    throwing.Write(int32_t(3));
    LogCapture log;
    EXPECT_FALSE(UnpackAndInvokeRPCMethod(*target, "Throws", throwing, SystemAddress(), NetworkViewID(), 0, nullptr));
    EXPECT_TRUE(log.Contains("remote call 3"));
    Destroy(target);
}

TEST(NetworkRemoteCall, ShortOrLyingPayloadsAreRefusedBeforeTheScriptRuns)
{
    Nerin::GameObject* target = MakeTarget({ "Receiver" });
    const std::vector<uint8_t> whole = BuildBits("flag 1\nf32 1.5\nstr hello\nu32 3\nbits 0 6\nu8 5\nbits 0 2\nf32 1\nf32 2\nf32 3\n"
                                                 "f32 0\nf32 0\nf32 0\nf32 1\nu32 7\nu32 2\nu8 1\nu8 2\n");
    const char* refusal = "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. 'Values' of 'Receiver'.";
    for (size_t cut = 0; cut < whole.size(); cut += 3)
    {
        SCOPED_TRACE(cut);
        BitStream payload(whole.data(), cut);
        LogCapture log;
        EXPECT_FALSE(UnpackAndInvokeRPCMethod(*target, "Values", payload, SystemAddress(), NetworkViewID(), 0, nullptr));
        EXPECT_TRUE(log.Contains(refusal));
        EXPECT_EQ("", Take());
    }
    // A byte array claiming four billion bytes with three behind it is refused without allocating them.
    for (const char* lines : { "u32 4294967295\nu8 1\nu8 2\nu8 3\n", "u32 4\nu8 1\nu8 2\nu8 3\n" })
    {
        const std::vector<uint8_t> bytes = BuildBits(lines);
        BitStream payload(bytes.data(), bytes.size());
        LogCapture log;
        EXPECT_FALSE(UnpackAndInvokeRPCMethod(*target, "Bytes", payload, SystemAddress(), NetworkViewID(), 0, nullptr));
        EXPECT_TRUE(log.Contains("'Bytes' of 'Receiver'."));
        EXPECT_EQ("", Take());
    }
    const std::vector<uint8_t> exact = BuildBits("u32 3\nu8 1\nu8 2\nu8 3\n");
    BitStream payload(exact.data(), exact.size());
    EXPECT_TRUE(UnpackAndInvokeRPCMethod(*target, "Bytes", payload, SystemAddress(), NetworkViewID(), 0, nullptr));
    EXPECT_EQ("Bytes 3\n", Take());
    Destroy(target);
}

TEST(NetworkRemoteCall, RandomPayloadsAreReadSafely)
{
    // Whatever a peer sends as a call's arguments or an instantiation is read within its bits: a call
    // runs only with arguments read whole, anything else is refused with an error.
    Nerin::GameObject* target = MakeTarget({ "Receiver", "Second" });
    NetworkManager* manager = MakeManager();
    uint32_t state = 12345;
    auto next = [&] { return state = state * 1664525u + 1013904223u; };
    LogCapture quiet;
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<uint8_t> bytes(next() % 40);
        for (uint8_t& b : bytes)
            b = uint8_t(next() >> 24);
        const char* methods[] = { "Values", "Hit", "Bytes", "Text", "Later" };
        BitStream payload(bytes.data(), bytes.size());
        UnpackAndInvokeRPCMethod(*target, methods[round % 5], payload, SystemAddress(), NetworkViewID(), 0, nullptr);
        BitStream instantiation(bytes.data(), bytes.size());
        EXPECT_EQ(nullptr, manager->NetworkInstantiateImpl(instantiation, SystemAddress(), 0));
    }
    Take();
    DestroyManager(manager);
    Destroy(target);
}

TEST(NetworkRemoteCall, StringsAreCutAtTheirLimit)
{
    Nerin::GameObject* target = MakeTarget({ "Receiver" });
    const struct
    {
        size_t length;
        bool error;
        const char* trace;
    } cases[] = { { 4095, false, "Text 4095 z\n" }, { 5000, true, "Text 4095 a\n" } };
    for (const auto& c : cases)
    {
        std::string text(c.length, 'a');
        text[4094] = 'z';
        if (c.length > 4095)
            text[4094] = 'a';
        BitStream payload;
        LogCapture log;
        ASSERT_TRUE(PackRPCParameters(*target, "Text", payload, Arguments({ Text(text) }), nullptr));
        EXPECT_EQ(c.error, log.Contains("Strings sent via RPC calls may not be larger than 4096 UTF8 characters"));
        ASSERT_TRUE(UnpackAndInvokeRPCMethod(*target, "Text", payload, SystemAddress(), NetworkViewID(), 0, nullptr));
        EXPECT_EQ(c.trace, Take());
    }
    Destroy(target);
}

namespace
{
class ServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateListener();
        m_Server = MakeManager();
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Server);
        LogCapture quiet;
        ASSERT_EQ(0, m_Server->InitializeServer(4, 0, false));
    }
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        DestroyManager(m_Server);
        DestroyListener();
        Calls().ClearAll();
    }
    NetworkManager* m_Server = nullptr;
};
}

TEST_F(ServerTest, BufferedCallsAreKeptUnderTheirPlayerAndRemovedByTheTable)
{
    Nerin::GameObject* target = MakeTarget({ "Receiver" });
    ViewOf(target).RPCCall("Hit", kRPCTargetAll | kRPCBuffered, Arguments({ Int(5) }));
    // The peer runs a call to all itself first; its own address is not in its player table.
    EXPECT_EQ("Receiver.Hit 5 from -1 timed\n", Take());
    ViewOf(target).RPCCall("Hit", kRPCTargetOthers, Arguments({ Int(6) }));
    ASSERT_EQ(1u, m_Server->GetRPCBuffer().size());
    EXPECT_EQ(0, m_Server->GetRPCBuffer()[0].player);
    EXPECT_EQ(ViewOf(target).GetViewID(), m_Server->GetRPCBuffer()[0].viewID);

    NetworkViewID other;
    other.SetSceneID(9);
    BitStream payload;
    payload.Write(int32_t(1));
    const struct
    {
        int player;
        NetworkViewID view;
        uint32_t mask;
        size_t left;
    } cases[] = {
        { 3, NetworkViewID(), ~0u, 4 },     // nobody's calls
        { -1, other, ~0u, 2 },              // the calls of view 9
        { 1, NetworkViewID(), 1u << 1, 1 }, // player 1's calls in group 1
        { -1, NetworkViewID(), ~0u, 0 },    // everything
    };
    m_Server->AddRPC("A", 1, other, 0, payload);
    m_Server->AddRPC("B", 1, NetworkViewID(), 1, payload);
    m_Server->AddRPC("C", 2, other, 2, payload);
    for (const auto& c : cases)
    {
        m_Server->RemoveRPCs(c.player, c.view, c.mask);
        EXPECT_EQ(c.left, m_Server->GetRPCBuffer().size()) << c.player;
    }
    Destroy(target);
}

TEST_F(ServerTest, OnePlayerCannotFillTheBufferWithoutLimit)
{
    BitStream small;
    small.Write(int32_t(1));
    LogCapture log;
    for (int i = 0; i < NetworkManager::kMaxBufferedRPCsPerPlayer + 10; ++i)
        m_Server->AddRPC("Flood", 1, NetworkViewID(), 0, small);
    EXPECT_EQ(size_t(NetworkManager::kMaxBufferedRPCsPerPlayer), m_Server->GetRPCBuffer().size());
    EXPECT_EQ(1, log.Count("The RPC buffer of player 1 is full"));

    // Bytes count too; another player's share is its own, and removed calls free their share.
    const std::vector<uint8_t> block(600 * 1024, 7);
    BitStream large(block.data(), block.size());
    m_Server->AddRPC("Large", 2, NetworkViewID(), 0, large);
    m_Server->AddRPC("Large", 2, NetworkViewID(), 0, large);
    EXPECT_EQ(size_t(NetworkManager::kMaxBufferedRPCsPerPlayer) + 1, m_Server->GetRPCBuffer().size());
    EXPECT_EQ(1, log.Count("The RPC buffer of player 2 is full"));
    m_Server->RemoveRPCs(2, NetworkViewID(), ~0u);
    m_Server->AddRPC("Large", 2, NetworkViewID(), 0, large);
    EXPECT_EQ(size_t(NetworkManager::kMaxBufferedRPCsPerPlayer) + 1, m_Server->GetRPCBuffer().size());
}

// Removing a player's buffered calls gives back their share in calls as well as in bytes: a player
// whose buffer was full may fill it again.
TEST_F(ServerTest, RemovedCallsGiveBackTheirShareInCalls)
{
    BitStream small;
    small.Write(int32_t(1));
    LogCapture log;
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 0; i < NetworkManager::kMaxBufferedRPCsPerPlayer; ++i)
            m_Server->AddRPC("Again", 3, NetworkViewID(), 0, small);
        EXPECT_EQ(size_t(NetworkManager::kMaxBufferedRPCsPerPlayer), m_Server->GetRPCBuffer().size()) << round;
        m_Server->RemoveRPCs(3, NetworkViewID(), ~0u);
        EXPECT_TRUE(m_Server->GetRPCBuffer().empty()) << round;
    }
    EXPECT_EQ(0, log.Count("The RPC buffer of player 3 is full"));
}

namespace
{
NerinGUID PrefabGUID()
{
    return NerinGUID(0x11111111u, 0x22222222u, 0x33333333u, 0x44444444u);
}

// A prefab with a view and the instantiation script on its root and a view on its child, known to the
// manager under PrefabGUID.
Nerin::GameObject* MakePrefab(NetworkManager& manager)
{
    Nerin::GameObject* prefab = CreateGameObject("Spawnable", "Transform", "NetworkView", nullptr);
    prefab->QueryComponent<NetworkView>()->SetStateSynchronization(0);
    AddScript(*prefab, "Spawned");
    Nerin::GameObject* child = CreateGameObject("Part", "Transform", "NetworkView", nullptr);
    child->QueryComponent<NetworkView>()->SetStateSynchronization(0);
    child->QueryTransform()->SetParent(prefab->QueryTransform());
    NetworkManager::AssetToPrefab map;
    map[PrefabGUID()] = PPtr<Nerin::GameObject>(prefab);
    manager.SetAssetToPrefab(map);
    return prefab;
}

// Destroys every object with a view but the given ones (the clones a test made).
void DestroyClones(NetworkManager& manager, std::initializer_list<Nerin::GameObject*> keep)
{
    std::vector<int> roots;
    for (NetworkView* view : manager.GetAllNetworkViews())
    {
        Nerin::GameObject* object = &view->GetGameObject().QueryTransform()->GetRoot().GetGameObject();
        if (std::find(keep.begin(), keep.end(), object) == keep.end() &&
            std::find(roots.begin(), roots.end(), object->GetInstanceID()) == roots.end())
            roots.push_back(object->GetInstanceID());
    }
    for (int id : roots)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroyObjectHighLevel(static_cast<Nerin::GameObject*>(object), true);
}

std::vector<NetworkViewID> ViewIDsOf(Nerin::GameObject& root)
{
    std::vector<NetworkViewID> ids;
    ids.push_back(root.QueryComponent<NetworkView>()->GetViewID());
    Transform* transform = root.QueryTransform();
    for (int i = 0; i < transform->GetChildrenCount(); ++i)
        ids.push_back(transform->GetChild(i)->GetGameObject().QueryComponent<NetworkView>()->GetViewID());
    return ids;
}
}

TEST_F(ServerTest, InstantiationGivesFreshViewIDsAndIsBufferedForLaterPlayers)
{
    Nerin::GameObject* prefab = MakePrefab(*m_Server);
    Take();
    Object* made = m_Server->Instantiate(*prefab, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(nullptr, made);
    Nerin::GameObject& clone = *static_cast<Nerin::GameObject*>(made);
    EXPECT_NE(prefab, &clone);
    EXPECT_EQ(Vector3f(1, 2, 3), clone.QueryTransform()->GetPosition());
    // The server's own batch starts at ID 1.
    NetworkViewID first, second;
    first.SetAllocatedID(1);
    second.SetAllocatedID(2);
    EXPECT_EQ((std::vector<NetworkViewID>{ first, second }), ViewIDsOf(clone));
    EXPECT_EQ("OnNetworkInstantiate from -1\n", Take());
    ASSERT_EQ(1u, m_Server->GetRPCBuffer().size());
    EXPECT_EQ("__RPCNetworkInstantiate", m_Server->GetRPCBuffer()[0].name);
    EXPECT_EQ(first, m_Server->GetRPCBuffer()[0].viewID);
    EXPECT_EQ(0, m_Server->GetRPCBuffer()[0].player);

    // A component reference clones its game object and answers the clone's component.
    Object* byComponent = m_Server->Instantiate(*prefab->QueryTransform(), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 0);
    ASSERT_NE(nullptr, byComponent);
    EXPECT_TRUE(byComponent->IsDerivedFrom(ClassID(Transform)));
    EXPECT_NE(prefab->QueryTransform(), byComponent);
    Take();

    // Received payloads: IDs that do not match the prefab's views, an unknown prefab, an index past the
    // components, a lying count.
    auto payloadWith = [](const NerinGUID& guid, uint8_t index, uint32_t count, int ids) {
        BitStream payload;
        payload.Write(uint32_t(0));
        for (uint32_t word : guid.data)
            payload.Write(word);
        payload.Write(index);
        for (float f : { 0.f, 0.f, 0.f, 0.f, 0.f, 0.f, 1.f })
            payload.Write(f);
        payload.Write(count);
        for (int i = 0; i < ids; ++i)
        {
            NetworkViewID id;
            id.SetAllocatedID(uint32_t(100 + i));
            id.Write(payload);
        }
        return payload;
    };
    const struct
    {
        BitStream payload;
        bool made;
        const char* message;
    } cases[] = {
        { payloadWith(PrefabGUID(), 255, 1, 1), true, "Network.Instantiate received non-matching number of view id's as contained in prefab" },
        { payloadWith(PrefabGUID(), 255, 3, 3), true, "Network.Instantiate received non-matching number of view id's as contained in prefab" },
        { payloadWith(NerinGUID(1, 2, 3, 4), 255, 0, 0), false, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project" },
        { payloadWith(PrefabGUID(), 9, 0, 0), false, "Network.Instantiate component index is out of bounds." },
        { payloadWith(PrefabGUID(), 255, 100000, 2), false, "Network.Instantiate received a damaged instantiation message; nothing was created." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.message);
        BitStream payload = c.payload;
        LogCapture log;
        Object* result = m_Server->NetworkInstantiateImpl(payload, SystemAddress(), 0);
        EXPECT_EQ(c.made, result != nullptr);
        EXPECT_TRUE(log.Contains(c.message));
    }
    DestroyClones(*m_Server, { prefab });
    Destroy(prefab);
    Take();
}

TEST_F(ServerTest, ScriptSerializersSeeTheStreamOnlyWhileTheyRun)
{
    Nerin::GameObject* object = MakeTarget({ "Serialized" });
    NetworkView& view = ViewOf(object);
    view.SetObserved(PPtr<Nerin::Component>(object->QueryComponent<RiduRerereviz>()));
    BitStream stream;
    int refSize = 0;
    std::vector<uint8_t> state;
    LogCapture log;
    view.Pack(stream, &state, nullptr, refSize, 128);
    EXPECT_EQ("OnSerializeNetworkView from -1\n", Take());
    MonoClassField* kept = mono_class_get_field_from_name(GameClass("Serialized"), "s_Kept");
    MonoObject* stored = nullptr;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), GameClass("Serialized")), kept, &stored);
    ASSERT_NE(nullptr, stored);
    MonoClassField* pointer = mono_class_get_field_from_name(mono_object_get_class(stored), "m_Ptr");
    void* native = reinterpret_cast<void*>(1);
    mono_field_get_value(stored, pointer, &native);
    EXPECT_EQ(nullptr, native);
    EXPECT_FALSE(log.Contains("is not supported"));

    // Deactivated, the script is not asked.
    object->Deactivate();
    view.Pack(stream, &state, nullptr, refSize, 128);
    EXPECT_EQ("", Take());
    Destroy(object);
}

// Run by the tests below in a copy of this program: a client of the server on NETWORK_CHILD_CONNECT with
// the same scene view (scene ID 5 with the Receiver and Second scripts) and prefab as the server. It
// prints "connected <player>", then every script trace as "trace <line>", and carries out the lines the
// test writes to its input: "rpc <mode> <method> <int>", "target <player> <method> <int>",
// "instantiate", "destroy <allocated ID>", "destroy-scene", "destroy-players <player>", "quit". Whenever
// they change it prints how many views with allocated IDs it has and whether its scene view lives.
TEST(NetworkRemoteCall, Child)
{
    const char* port = std::getenv("NETWORK_CHILD_CONNECT");
    if (!port)
        GTEST_SKIP() << "started only by the tests of several processes";
    CreateListener();
    NetworkManager* client = MakeManager();
    SetManagerPtrInContext(ManagerContext::kNetworkManager, client);
    Nerin::GameObject* target = MakeTarget({ "Receiver", "Second" });
    const int targetID = target->GetInstanceID();
    Nerin::GameObject* prefab = MakePrefab(*client);
    LogCapture log;
    ASSERT_EQ(0, client->Connect("127.0.0.1", std::atoi(port), 0, ""));
    ASSERT_TRUE(PumpUntil({ { client, "client" } }, [&] { return client->IsClient() && client->GetPlayerID() > 0; }));
    std::printf("connected %d\n", client->GetPlayerID());
    std::fflush(stdout);
    bool quit = false;
    std::string printedState;
    PumpUntil({ { client, "client" } }, [&] {
        EndFrame();
        std::string traces = Take();
        for (size_t end; (end = traces.find('\n')) != std::string::npos; traces.erase(0, end + 1))
            std::printf("trace %s\n", traces.substr(0, end).c_str());
        std::string line;
        while (ReadParentLine(line))
        {
            char method[64] = {};
            int a = 0, b = 0;
            unsigned id = 0;
            if (std::sscanf(line.c_str(), "rpc %d %63s %d", &a, method, &b) == 3)
                ViewOf(target).RPCCall(method, a, Arguments({ Int(b) }));
            else if (std::sscanf(line.c_str(), "target %d %63s %d", &a, method, &b) == 3)
                ViewOf(target).RPCCallSpecificTarget(method, a, Arguments({ Int(b) }));
            else if (line == "instantiate")
            {
                Object* made = client->Instantiate(*prefab, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), 0);
                std::printf("instantiated %s\n", made ? ViewIDsOf(*static_cast<Nerin::GameObject*>(made))[0].ToString().c_str() : "nothing");
            }
            else if (std::sscanf(line.c_str(), "destroy %u", &id) == 1)
            {
                NetworkViewID view;
                view.SetAllocatedID(id);
                client->DestroyDelayed(view);
            }
            else if (line == "destroy-scene")
                client->DestroyDelayed(ViewOf(target).GetViewID());
            else if (std::sscanf(line.c_str(), "destroy-players %d", &a) == 1)
            {
                LogCapture refused;
                client->DestroyPlayerObjects(a);
                if (refused.Contains("A client can only destroy his own player objects"))
                    std::printf("refused\n");
            }
            else if (line == "quit")
                quit = true;
        }
        // The views with allocated IDs and whether the scene view lives, printed whenever they change.
        int clones = 0;
        for (NetworkView* view : client->GetAllNetworkViews())
            clones += view->GetViewID().IsAllocatedID() && view->GetViewID() != NetworkViewID() ? 1 : 0;
        const std::string state = "views " + std::to_string(clones) + " scene " +
                                  std::to_string(Object::IDToPointerNoThreadCheck(targetID) != nullptr);
        if (state != printedState)
            std::printf("%s\n", (printedState = state).c_str());
        std::fflush(stdout);
        return quit || !client->IsClient();
    }, 60000);
    std::printf("done\n");
    std::fflush(stdout);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    DestroyManager(client);
    DestroyListener();
}

namespace
{
class Child : public ChildTestRun
{
public:
    explicit Child(NetworkManager& server)
        : ChildTestRun("NetworkRemoteCall.Child", { "NETWORK_CHILD_CONNECT=" + std::to_string(server.GetPort()) })
    {
    }
    // The last state line the child printed.
    std::string State()
    {
        std::string state;
        for (const std::string& line : Lines())
            if (line.rfind("views ", 0) == 0)
                state = line;
        return state;
    }
    // The child's script traces so far, in order.
    std::vector<std::string> Traces()
    {
        std::vector<std::string> traces;
        for (const std::string& line : Lines())
            if (line.rfind("trace ", 0) == 0)
                traces.push_back(line.substr(6));
        return traces;
    }
};

class SessionTest : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        m_Target = MakeTarget({ "Receiver", "Second" });
        m_Prefab = MakePrefab(*m_Server);
        Take();
    }
    void TearDown() override
    {
        m_Server->Disconnect(200);
        DestroyClones(*m_Server, { m_Target, m_Prefab });
        Destroy(m_Target);
        Destroy(m_Prefab);
        ServerTest::TearDown();
    }
    // Pumps the server, running the delayed calls and collecting its scripts' traces, until done.
    bool Pump(const std::function<bool()>& done, unsigned timeoutMs = 15000)
    {
        return PumpUntil({ { m_Server, "server" } }, [&] {
            EndFrame();
            const std::string traces = Take();
            m_Traces += traces;
            return done();
        }, timeoutMs);
    }
    bool Join(Child& child, int player)
    {
        const std::string line = "connected " + std::to_string(player);
        if (Pump([&] { return child.HasLine(line); }))
            return true;
        for (const std::string& l : child.Lines())
            std::printf("child: %s\n", l.c_str());
        return false;
    }
    static bool Traced(Child& child, const std::vector<std::string>& expected) { return child.Traces() == expected; }

    Nerin::GameObject* m_Target = nullptr;
    Nerin::GameObject* m_Prefab = nullptr;
    std::string m_Traces;
};
}

TEST_F(SessionTest, CallsReachThePeersOfTheirModeAndBufferedOnesReachALateJoiner)
{
    Child a(*m_Server);
    ASSERT_TRUE(Join(a, 1));
    Child b(*m_Server);
    ASSERT_TRUE(Join(b, 2));

    // The server to the others, buffered; then to all (it runs the call itself first).
    ViewOf(m_Target).RPCCall("Hit", kRPCTargetOthers | kRPCBuffered, Arguments({ Int(7) }));
    ViewOf(m_Target).RPCCall("Hit", kRPCTargetAll, Arguments({ Int(8) }));
    const std::vector<std::string> fromServer = { "Receiver.Hit 7 from 0 timed", "Second.Hit 7", "Receiver.Hit 8 from 0 timed", "Second.Hit 8" };
    EXPECT_TRUE(Pump([&] { return Traced(a, fromServer) && Traced(b, fromServer); })) << a.Traces().size() << " " << b.Traces().size();
    EXPECT_EQ("Receiver.Hit 8 from -1 timed\nSecond.Hit 8\n", m_Traces);

    // A client to the server only; to the others, buffered (the server relays it to b); to player 2
    // alone, relayed through the server, which does not run it.
    m_Traces.clear();
    a.Send("rpc 0 Hit 3");
    ASSERT_TRUE(Pump([&] { return m_Traces == "Receiver.Hit 3 from 1 timed\nSecond.Hit 3\n"; })) << m_Traces;
    a.Send("rpc 5 Hit 4");
    a.Send("target 2 Hit 5");
    std::vector<std::string> atB = fromServer;
    for (const char* line : { "Receiver.Hit 4 from 0 timed", "Second.Hit 4", "Receiver.Hit 5 from 0 timed", "Second.Hit 5" })
        atB.push_back(line);
    EXPECT_TRUE(Pump([&] { return Traced(b, atB); })) << b.Traces().size();
    EXPECT_EQ("Receiver.Hit 3 from 1 timed\nSecond.Hit 3\nReceiver.Hit 4 from 1 timed\nSecond.Hit 4\n", m_Traces);
    EXPECT_EQ(fromServer, a.Traces());

    // The buffer holds the server's call under player 0 and a's under player 1, in call order; a late
    // joiner gets them in that order.
    ASSERT_EQ(2u, m_Server->GetRPCBuffer().size());
    EXPECT_EQ(0, m_Server->GetRPCBuffer()[0].player);
    EXPECT_EQ(1, m_Server->GetRPCBuffer()[1].player);
    Child late(*m_Server);
    ASSERT_TRUE(Join(late, 3));
    const std::vector<std::string> buffered = { "Receiver.Hit 7 from 0 timed", "Second.Hit 7", "Receiver.Hit 4 from 0 timed", "Second.Hit 4" };
    EXPECT_TRUE(Pump([&] { return Traced(late, buffered); })) << late.Traces().size();
    for (Child* child : { &a, &b, &late })
        child->Send("quit");
    EXPECT_TRUE(Pump([&] { return a.HasLine("done") && b.HasLine("done") && late.HasLine("done"); }));
}

TEST_F(SessionTest, InstantiatedObjectsAppearOnEveryPeerAndOnlyOwnersDestroyThem)
{
    Child a(*m_Server);
    ASSERT_TRUE(Join(a, 1));
    Child b(*m_Server);
    ASSERT_TRUE(Join(b, 2));

    // A client instantiates: the server and the other client create it with the same view IDs.
    a.Send("instantiate");
    std::string made;
    ASSERT_TRUE(Pump([&] {
        for (const std::string& line : a.Lines())
            if (line.rfind("instantiated ", 0) == 0)
                made = line.substr(13);
        return !made.empty() && m_Traces == "OnNetworkInstantiate from 1\n" && b.HasLine("trace OnNetworkInstantiate from 0") &&
               a.HasLine("trace OnNetworkInstantiate from -1");
    })) << m_Traces;
    EXPECT_NE("nothing", made);
    int serverClones = 0;
    NetworkViewID root;
    for (NetworkView* view : m_Server->GetAllNetworkViews())
        if (view->GetViewID().IsAllocatedID() && view->GetViewID() != NetworkViewID())
        {
            ++serverClones;
            if (view->GetViewID().ToString() == made)
                root = view->GetViewID();
        }
    EXPECT_EQ(2, serverClones);
    ASSERT_NE(NetworkViewID(), root);
    EXPECT_EQ(1, m_Server->GetNetworkViewIDOwner(root));

    // A late joiner creates it from the buffer.
    Child late(*m_Server);
    ASSERT_TRUE(Join(late, 3));
    EXPECT_TRUE(Pump([&] { return late.HasLine("trace OnNetworkInstantiate from 0"); }));

    // b may not destroy a's object nor the scene view: the server refuses both and nothing changes.
    LogCapture log;
    b.Send("destroy " + std::to_string(root.GetIDValue()));
    b.Send("destroy-scene");
    ASSERT_TRUE(Pump([&] { return log.Count("refused: only the view's owner or the server may destroy it.") == 2; }));
    EXPECT_NE(nullptr, m_Server->ViewIDToNetworkView(ViewOf(m_Target).GetViewID()));
    EXPECT_NE(nullptr, m_Server->ViewIDToNetworkView(root));
    b.Send("destroy-players 1");
    EXPECT_TRUE(Pump([&] { return b.HasLine("refused"); }));

    // a destroys its own objects: they go everywhere.
    a.Send("destroy-players 1");
    ASSERT_TRUE(Pump([&] {
        int clones = 0;
        for (NetworkView* view : m_Server->GetAllNetworkViews())
            clones += view->GetViewID().IsAllocatedID() && view->GetViewID() != NetworkViewID() ? 1 : 0;
        return clones == 0;
    }));
    // b destroyed its own copies when it asked (a destroy runs here first); the others keep the scene.
    EXPECT_TRUE(Pump([&] { return a.State() == "views 0 scene 1" && late.State() == "views 0 scene 1" && b.State() == "views 0 scene 0"; }))
        << a.State() << " / " << b.State() << " / " << late.State();
    for (Child* child : { &a, &b, &late })
        child->Send("quit");
    EXPECT_TRUE(Pump([&] { return a.HasLine("done") && b.HasLine("done") && late.HasLine("done"); }));
}
