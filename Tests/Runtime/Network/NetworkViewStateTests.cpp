// A network view's state messages: the bits of an initial state and an update against the python bit
// writer, delta-coding against the last state on both ends, updates before any initial state, scope
// and initial-state bits per init index, groups and unsupported observed classes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Network/NetworkView.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const std::string kBitWriter = std::string(NETPEER_TEST_DATA) + "/BitWriter.py";

struct ViewObject
{
    Nerin::GameObject* object = nullptr;
    NetworkView* view = nullptr;
    Transform* transform = nullptr;

    explicit ViewObject(int mode, uint32_t id = 300)
    {
        object = CreateGameObject("Viewed", "Transform", "NetworkView", nullptr);
        view = object->QueryComponent<NetworkView>();
        transform = object->QueryTransform();
        view->SetObserved(PPtr<Nerin::Component>(transform));
        view->SetStateSynchronization(mode);
        NetworkViewID viewID;
        viewID.SetAllocatedID(id);
        view->SetViewID(viewID);
    }
    ~ViewObject() { DestroyObjectHighLevel(object); }
};

// Reads the header Pack wrote, as the manager's dispatch does before Unpack.
int ReadHeader(BitStream& stream, uint64_t& timestamp, NetworkViewID& id)
{
    uint8_t first = 0, message = 0;
    EXPECT_TRUE(stream.Read(first) && stream.Read(timestamp) && stream.Read(message) && id.Read(stream));
    EXPECT_EQ(27, first);
    return message;
}

std::string F32Op(float f) { return "f32 " + std::to_string(double(f)) + "\n"; }
}

TEST(NetworkViewState, InitialStateAndUpdateMatchThePythonBitWriter)
{
    ViewObject sender(1);
    sender.transform->SetLocalTRS(Vector3f(1.5f, -2, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));
    BitStream initial;
    std::vector<uint8_t> state;
    int refSize = 0;
    EXPECT_TRUE(sender.view->Pack(initial, &state, nullptr, refSize, 128));

    uint64_t timestamp = 0;
    std::memcpy(&timestamp, initial.GetData() + 1, 8);
    timestamp = __builtin_bswap64(timestamp);
    // 27, the timestamp, 128, allocated ID 300 (flags 01, its low byte, its high bits as 6 bits), then
    // against zero: x and y changed, z unchanged, the rotation's w and the three scales changed.
    std::string ops = "u8 27\nu64 " + std::to_string(timestamp) + "\nu8 128\nbits 1 2\nu8 44\nbits 1 6\n";
    ops += "flag 1\n" + F32Op(1.5f) + "flag 1\n" + F32Op(-2) + "flag 0\n";
    ops += "flag 0\nflag 0\nflag 0\nflag 1\n" + F32Op(1);
    ops += "flag 1\n" + F32Op(1) + "flag 1\n" + F32Op(1) + "flag 1\n" + F32Op(1);
    const std::vector<uint8_t> expected = RunPythonScript(kBitWriter, "", std::vector<uint8_t>(ops.begin(), ops.end()));
    EXPECT_EQ(expected, std::vector<uint8_t>(initial.GetData(), initial.GetData() + initial.GetNumberOfBytesUsed()));
    EXPECT_EQ(8 + 64 + 8 + 16 + 6 * 33 + 4u, initial.GetNumberOfBitsUsed());

    // Unchanged, the update holds one bit per float after the header; it reports no change.
    BitStream update;
    std::vector<uint8_t> next;
    refSize = int(state.size());
    EXPECT_FALSE(sender.view->Pack(update, &next, state.data(), refSize, 127));
    EXPECT_EQ(8 + 64 + 8 + 16 + 10u, update.GetNumberOfBitsUsed());
    EXPECT_EQ(state, next);
}

TEST(NetworkViewState, ReliableViewsNeedTheInitialStateAndUnreliableOnesDoNot)
{
    ViewObject sender(1);
    sender.transform->SetLocalPosition(Vector3f(4, 5, 6));
    BitStream initial;
    std::vector<uint8_t> state;
    int refSize = 0;
    sender.view->Pack(initial, &state, nullptr, refSize, 128);
    sender.transform->SetLocalPosition(Vector3f(4, 7, 6));
    BitStream update;
    std::vector<uint8_t> next;
    refSize = int(state.size());
    EXPECT_TRUE(sender.view->Pack(update, &next, state.data(), refSize, 127));

    ViewObject receiver(1);
    NetworkMessageInfo info;
    {
        LogCapture log;
        BitStream early(update.GetData(), update.GetNumberOfBytesUsed());
        uint64_t time;
        NetworkViewID id;
        receiver.view->Unpack(early, info, ReadHeader(early, time, id));
        EXPECT_TRUE(log.Contains("Received state update for view ID AllocatedID: 300 but no initial state has ever been sent. Ignoring message."));
        EXPECT_EQ(Vector3f(0, 0, 0), receiver.transform->GetLocalPosition());
    }
    for (BitStream* message : { &initial, &update })
    {
        BitStream in(message->GetData(), message->GetNumberOfBytesUsed());
        uint64_t time;
        NetworkViewID id;
        receiver.view->Unpack(in, info, ReadHeader(in, time, id));
    }
    EXPECT_TRUE(receiver.view->HasReceivedInitialState());
    EXPECT_EQ(Vector3f(4, 7, 6), receiver.transform->GetLocalPosition());
    EXPECT_EQ(next, receiver.view->GetReceivedStateBuffer());

    // An unreliable view packs every value plainly and accepts updates without an initial state.
    ViewObject plainSender(2);
    plainSender.transform->SetLocalPosition(Vector3f(-1, 0, 2));
    BitStream plain;
    int noRef = 0;
    EXPECT_TRUE(plainSender.view->Pack(plain, nullptr, nullptr, noRef, 127));
    EXPECT_EQ(8 + 64 + 8 + 16 + 10 * 32u, plain.GetNumberOfBitsUsed());
    ViewObject plainReceiver(2);
    BitStream in(plain.GetData(), plain.GetNumberOfBytesUsed());
    uint64_t time;
    NetworkViewID id;
    plainReceiver.view->Unpack(in, info, ReadHeader(in, time, id));
    EXPECT_EQ(Vector3f(-1, 0, 2), plainReceiver.transform->GetLocalPosition());
}

TEST(NetworkViewState, ScopeInitialStateAndGroups)
{
    ViewObject v(1);
    EXPECT_TRUE(v.view->CheckScope(5)) << "an unknown index is in scope";
    v.view->SetScope(5, false);
    EXPECT_FALSE(v.view->CheckScope(5));
    EXPECT_TRUE(v.view->CheckScope(2));
    EXPECT_FALSE(v.view->CheckScope(-1));

    EXPECT_FALSE(v.view->GetInitStateStatus(7));
    v.view->SetInitState(7, false);
    EXPECT_FALSE(v.view->GetInitStateStatus(7));
    v.view->SetInitState(7, true);
    EXPECT_TRUE(v.view->GetInitStateStatus(7));
    v.view->SetInitState(7, false);
    EXPECT_FALSE(v.view->GetInitStateStatus(7));

    v.view->SetGroup(31);
    LogCapture log;
    v.view->SetGroup(32);
    EXPECT_TRUE(log.Contains("Groups must be between 0 and 31."));
    EXPECT_EQ(31u, v.view->GetGroup());
}

TEST(NetworkViewState, UnsupportedOrMissingObservedObjectsAreLogged)
{
    ViewObject v(1);
    v.view->SetObserved(PPtr<Nerin::Component>(v.view));
    LogCapture log;
    BitStream stream;
    std::vector<uint8_t> state;
    int refSize = 0;
    EXPECT_FALSE(v.view->Pack(stream, &state, nullptr, refSize, 128));
    EXPECT_TRUE(log.Contains("Network View synchronization of  NetworkView is not supported. Pack the state manually from a script."));

    ViewObject sender(1);
    BitStream initial;
    sender.view->Pack(initial, &state, nullptr, refSize, 128);
    NetworkMessageInfo info;
    for (bool missing : { false, true })
    {
        if (missing)
            v.view->SetObserved(PPtr<Nerin::Component>());
        BitStream in(initial.GetData(), initial.GetNumberOfBytesUsed());
        uint64_t time;
        NetworkViewID id;
        v.view->Unpack(in, info, ReadHeader(in, time, id));
    }
    EXPECT_TRUE(log.Contains("Network View synchronization error. Received packet but the observed class is not supported as a synchronization type"));
    EXPECT_TRUE(log.Contains("Receiving state for an object whose network view exists but the observed object no longer exists"));
}

TEST(NetworkViewState, ResetObservesTheTransformWhenTheObservedObjectIsGone)
{
    ViewObject v(1);
    v.view->SetObserved(PPtr<Nerin::Component>());
    v.view->Reset();
    EXPECT_EQ(static_cast<Nerin::Component*>(v.transform), static_cast<Nerin::Component*>(v.view->GetObserved()));
}
