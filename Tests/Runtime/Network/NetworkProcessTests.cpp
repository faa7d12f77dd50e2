// A server of this process and a client in a second copy of this program, over 127.0.0.1: the handshake
// reaches the scripts of both, the server's shutdown notice reaches the client, and a killed client is
// lost. The child reports what its scripts received on its standard output, ends by itself after a
// bounded time and is killed when the test ends.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkManager.h"
#include "Tests/Runtime/Network/NetworkTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
class ChildClient : public ChildTestRun
{
public:
    explicit ChildClient(uint16_t port, const char* test = "ChildClient", const std::string& extra = "")
        : ChildTestRun(std::string("NetworkProcess.") + test, Environment(port, extra))
    {
    }

private:
    static std::vector<std::string> Environment(uint16_t port, const std::string& extra)
    {
        std::vector<std::string> environment = { "NETWORK_CHILD_CONNECT=" + std::to_string(port) };
        if (!extra.empty())
            environment.push_back(extra);
        return environment;
    }
};
}

// Run by the tests below in a copy of this program: a client of the server on NETWORK_CHILD_CONNECT that
// prints what its scripts receive, until the server leaves or 30 s pass.
TEST(NetworkProcess, ChildClient)
{
    const char* port = std::getenv("NETWORK_CHILD_CONNECT");
    if (!port)
        GTEST_SKIP() << "started only by the tests of two processes";
    CreateListener();
    NetworkManager* client = MakeManager();
    client->SetDebugLevel(1);
    LogCapture log;
    ASSERT_EQ(0, client->Connect("127.0.0.1", std::atoi(port), 0, ""));
    size_t printed = 0;
    auto print = [&] {
        for (; printed < NetworkEvents().size(); ++printed)
            std::printf("event %s\n", NetworkEvents()[printed].c_str());
        std::fflush(stdout);
    };
    ASSERT_TRUE(PumpUntil({ { client, "client" } }, [&] { return client->IsClient(); }));
    print();
    std::string batches = "batches";
    for (uint32_t batch : client->GetViewIDAllocator().GetReceivedBatches())
        batches += " " + std::to_string(batch);
    std::printf("%s\n%s\nconnected\n", batches.c_str(), log.Contains("Set player ID to 1\n") ? "player 1" : "no player ID");
    std::fflush(stdout);
    PumpUntil({ { client, "client" } }, [&] { return !client->IsClient(); }, 30000);
    print();
    std::printf("done\n");
    std::fflush(stdout);
    DestroyManager(client);
    DestroyListener();
}

namespace
{
// A game object with a transform and a view of scene ID 5 observing it, in the given mode.
Nerin::GameObject* MakeSceneView(int mode)
{
    Nerin::GameObject* object = CreateGameObject("Synced", "Transform", "NetworkView", nullptr);
    NetworkView* view = object->QueryComponent<NetworkView>();
    view->SetObserved(PPtr<Nerin::Component>(object->QueryTransform()));
    view->SetStateSynchronization(mode);
    NetworkViewID id;
    id.SetSceneID(5);
    view->SetViewID(id);
    return object;
}
}

// Run in a copy of this program: a client with the scene view of NETWORK_CHILD_VIEW's mode, printing
// its transform's position each time it changes ("x y z"), until the server leaves or 30 s pass.
TEST(NetworkProcess, ChildViewClient)
{
    const char* port = std::getenv("NETWORK_CHILD_CONNECT");
    const char* mode = std::getenv("NETWORK_CHILD_VIEW");
    if (!port || !mode)
        GTEST_SKIP() << "started only by the tests of two processes";
    CreateListener();
    NetworkManager* client = MakeManager();
    SetManagerPtrInContext(ManagerContext::kNetworkManager, client);
    Nerin::GameObject* object = MakeSceneView(std::atoi(mode));
    LogCapture log;
    // Taken before connecting: the initial state may arrive in the same update as the handshake.
    Vector3f last = object->QueryTransform()->GetLocalPosition();
    ASSERT_EQ(0, client->Connect("127.0.0.1", std::atoi(port), 0, ""));
    ASSERT_TRUE(PumpUntil({ { client, "client" } }, [&] { return client->IsClient(); }));
    std::printf("connected\n");
    std::fflush(stdout);
    PumpUntil({ { client, "client" } }, [&] {
        const Vector3f now = object->QueryTransform()->GetLocalPosition();
        if (now != last)
        {
            std::printf("%g %g %g\n", now.x, now.y, now.z);
            std::fflush(stdout);
            last = now;
        }
        return !client->IsClient();
    }, 30000);
    std::printf("done\n");
    std::fflush(stdout);
    DestroyObjectHighLevel(object);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
    DestroyManager(client);
    DestroyListener();
}

class NetworkProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateListener();
        m_Server = MakeManager();
        SetRecordingSide("server");
        ASSERT_EQ(0, m_Server->InitializeServer(4, 0, false));
        SetRecordingSide("");
    }
    void TearDown() override
    {
        DestroyManager(m_Server);
        DestroyListener();
    }
    NetworkManager* m_Server = nullptr;
};

TEST_F(NetworkProcessTest, HandshakeAndShutdownNoticeReachBothProcesses)
{
    ChildClient child(uint16_t(m_Server->GetPort()));
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return child.HasLine("connected"); }, 10000));
    EXPECT_TRUE(child.HasLine("event client:OnConnectedToServer"));
    EXPECT_TRUE(child.HasLine("player 1"));
    EXPECT_TRUE(child.HasLine("batches 1 2"));
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return m_Server->GetConnectionCount() == 1; }));

    SetRecordingSide("server");
    m_Server->Disconnect(200);
    SetRecordingSide("");
    ASSERT_TRUE(PumpUntil({}, [&] { return child.HasLine("done"); }, 10000));
    EXPECT_TRUE(child.HasLine("event client:OnDisconnectedFromServer:19"));
    EXPECT_EQ((std::vector<std::string>{ "server:OnServerInitialized:0", "server:OnPlayerConnected:1", "server:OnDisconnectedFromServer:19" }),
              NetworkEvents());
}

TEST_F(NetworkProcessTest, AKilledClientIsLost)
{
    m_Server->GetPeer()->SetTimeoutTime(1000, kUnassignedSystemAddress);
    ChildClient child(uint16_t(m_Server->GetPort()));
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return child.HasLine("connected") && m_Server->GetConnectionCount() == 1; }, 10000));
    LogCapture log;
    m_Server->SetDebugLevel(1);
    child.Kill();
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return m_Server->GetConnectionCount() == 0; }, 10000));
    EXPECT_EQ(1, CountNetworkEvents("server:OnPlayerDisconnected:1"));
    EXPECT_TRUE(log.Contains("A client has disconnected from this server. Player ID 1, IP 127.0.0.1|"));
}

TEST_F(NetworkProcessTest, TransformViewsReachTheClientInEachSyncMode)
{
    for (int mode : { 1, 2 })
    {
        SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Server);
        Nerin::GameObject* object = MakeSceneView(mode);
        ChildClient child(uint16_t(m_Server->GetPort()), "ChildViewClient", "NETWORK_CHILD_VIEW=" + std::to_string(mode));
        ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return child.HasLine("connected") && m_Server->GetConnectionCount() == 1; }, 10000));
        // Each position is held until the client shows it; a reliable view sends the initial state first.
        for (int step = 1; step <= 3; ++step)
        {
            object->QueryTransform()->SetLocalPosition(Vector3f(float(step), 2, 0.5f));
            const std::string line = std::to_string(step) + " 2 0.5";
            EXPECT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return child.HasLine(line); }, 10000)) << mode << " " << line;
        }
        m_Server->Disconnect(200);
        EXPECT_TRUE(PumpUntil({}, [&] { return child.HasLine("done"); }, 10000));
        DestroyObjectHighLevel(object);
        SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
        LogCapture quiet;
        ASSERT_EQ(0, m_Server->InitializeServer(4, 0, false));
    }
}

TEST_F(NetworkProcessTest, ALateJoinerGetsTheInitialStateAndScopeIsPerPlayer)
{
    SetManagerPtrInContext(ManagerContext::kNetworkManager, m_Server);
    Nerin::GameObject* object = MakeSceneView(1);
    NetworkView* view = object->QueryComponent<NetworkView>();
    ChildClient first(uint16_t(m_Server->GetPort()), "ChildViewClient", "NETWORK_CHILD_VIEW=1");
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return first.HasLine("connected") && m_Server->GetConnectionCount() == 1; }, 10000));
    object->QueryTransform()->SetLocalPosition(Vector3f(1, 1, 1));
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return first.HasLine("1 1 1"); }, 10000));

    // The second client joins while the state stands still: a reliable view ignores updates until its
    // initial state, so it shows the position only because the initial state reached it.
    ChildClient late(uint16_t(m_Server->GetPort()), "ChildViewClient", "NETWORK_CHILD_VIEW=1");
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return late.HasLine("connected") && m_Server->GetConnectionCount() == 2; }, 10000));
    EXPECT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return late.HasLine("1 1 1"); }, 10000));

    // Player 2 out of scope: only the first client follows; back in scope, the late one catches up.
    EXPECT_TRUE(view->SetPlayerScope(2, false));
    object->QueryTransform()->SetLocalPosition(Vector3f(2, 2, 2));
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return first.HasLine("2 2 2"); }, 10000));
    object->QueryTransform()->SetLocalPosition(Vector3f(3, 3, 3));
    ASSERT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return first.HasLine("3 3 3"); }, 10000));
    EXPECT_FALSE(late.HasLine("2 2 2"));
    EXPECT_FALSE(late.HasLine("3 3 3"));
    EXPECT_TRUE(view->SetPlayerScope(2, true));
    object->QueryTransform()->SetLocalPosition(Vector3f(4, 4, 4));
    EXPECT_TRUE(PumpUntil({ { m_Server, "server" } }, [&] { return late.HasLine("4 4 4") && first.HasLine("4 4 4"); }, 10000));

    m_Server->Disconnect(200);
    EXPECT_TRUE(PumpUntil({}, [&] { return first.HasLine("done") && late.HasLine("done"); }, 10000));
    DestroyObjectHighLevel(object);
    SetManagerPtrInContext(ManagerContext::kNetworkManager, nullptr);
}
