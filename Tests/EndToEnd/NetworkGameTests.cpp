// Player processes playing Scripts/NetworkGame.cs against each other and the network services
// program: found through the master server and joined over 127.0.0.1, joined by GUID through NAT
// punch-through via the facilitator on another loopback address and, where network namespaces may be
// made, with the server behind a masquerading router of its own; against services that lie; and, with
// Scripts/NetworkBurst.cs, many remote calls in one frame through a relay that loses, repeats and
// delays datagrams; and with Scripts/NetworkSpawn.cs, objects made on both players by Network.Instantiate
// from a prefab of the network manager's table. Every process has its time limit; the services take ports the system hands out.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Tests/EndToEnd/PlayerRun.h"
#include "Tests/Support/ChildProcess/ChildProcess.h"
#include "Tests/Support/NetServices/NetServiceProcess.h"

namespace
{
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The text after `prefix` up to the end of its line; empty when the prefix is not there.
std::string After(const std::string& text, const std::string& prefix)
{
    const size_t at = text.find(prefix);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + prefix.size();
    return text.substr(start, text.find('\n', start) - start);
}

// One player process of the game, run on a thread of its own in a sandbox of its own.
class GamePlayer
{
public:
    // The level is the script's game object with a network view observing it, unless a level is given (with
    // a description of the shared assets when not empty).
    GamePlayer(const std::vector<std::string>& environment, const std::string& networkNamespace = "", const std::string& script = "NetworkGame",
               const std::string& level = "", const std::string& sharedAssets = "")
    {
        const std::string scene = m_Sandbox.Root() + "/game.scene";
        WriteTextFile(scene, !level.empty() ? level : "gameobject Game\n  script EndToEndScripts.dll " + script + "\n  networkview 1 sync reliable observe script\n");
        std::vector<std::string> writer = { std::string("mainData=") + NERIN_SAMPLE_MANAGERS, "--player-names", "Nerin", "Net Game",
                                            "--scene", "mainData=" + scene, "sharedassets0.assets=" };
        if (!sharedAssets.empty())
        {
            // The resources table and the network manager, which the shared assets' lines fill, at their slots.
            writer[0] += ",147@14,149@15";
            WriteTextFile(m_Sandbox.Root() + "/assets.scene", sharedAssets);
            writer.insert(writer.end(), { "--scene", "sharedassets0.assets=" + m_Sandbox.Root() + "/assets.scene" });
        }
        std::string output;
        m_Ready = m_Sandbox.WriteDataFolder("Data", writer, &output) && AddAssemblies(m_Sandbox);
        EXPECT_TRUE(m_Ready) << output;
        if (!m_Ready)
            return;
        m_LogFile = m_Sandbox.Root() + "/player.log";
        std::vector<std::string> command = { m_Sandbox.AppFolder() + "/NerinPlayer", "-batchmode", "-logfile", m_LogFile };
        if (!networkNamespace.empty())
            command.insert(command.begin(), { "/usr/bin/ip", "netns", "exec", networkNamespace });
        m_Thread = std::thread([this, command, environment] {
            m_Result = m_Sandbox.Run(command, 90, environment);
            m_Done = true;
        });
    }
    ~GamePlayer() { Wait(); }

    // The log so far.
    std::string Log() const { return m_LogFile.empty() ? std::string() : ReadTextFile(m_LogFile); }
    // Waits up to timeoutMs for the text to appear in the log.
    bool WaitFor(const std::string& text, unsigned timeoutMs = 60000) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!Contains(Log(), text))
        {
            if (std::chrono::steady_clock::now() > end || m_Done)
                return Contains(Log(), text);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return true;
    }
    const ChildResult& Wait()
    {
        if (m_Thread.joinable())
            m_Thread.join();
        return m_Result;
    }
    void ExpectCleanExit()
    {
        const ChildResult& result = Wait();
        EXPECT_FALSE(result.timedOut) << result.output;
        EXPECT_EQ(0, result.signal) << result.output;
        EXPECT_EQ(0, result.exitStatus) << result.output;
        EXPECT_FALSE(Contains(result.output, "AddressSanitizer")) << result.output;
        EXPECT_FALSE(Contains(result.output, "runtime error")) << result.output;
        EXPECT_FALSE(Contains(Log(), "Exception")) << Log();
    }

private:
    PlayerSandbox m_Sandbox;
    bool m_Ready = false;
    std::string m_LogFile;
    std::thread m_Thread;
    ChildResult m_Result;
    std::atomic<bool> m_Done{ false };
};

// The exchange both ends log once the client has joined.
void ExpectGamePlayed(GamePlayer& server, GamePlayer& client)
{
    server.ExpectCleanExit();
    client.ExpectCleanExit();
    const std::string serverLog = server.Log(), clientLog = client.Log();
    EXPECT_TRUE(Contains(serverLog, "NetGame server: player connected 1 of 1")) << serverLog;
    EXPECT_TRUE(Contains(serverLog, "NetGame server: reply thanks from 1")) << serverLog;
    EXPECT_TRUE(Contains(serverLog, "NetGame server: player left 1")) << serverLog;
    EXPECT_TRUE(Contains(clientLog, "NetGame client: connected as 1")) << clientLog;
    EXPECT_TRUE(Contains(clientLog, "NetGame client: hello welcome 42 from 0")) << clientLog;
    // The third state the client read: the server's counter, its vector and its text agree.
    const std::string state = After(clientLog, "NetGame client: state ");
    const int counter = std::atoi(state.c_str());
    EXPECT_GE(counter, 3) << clientLog;
    EXPECT_EQ(std::to_string(counter) + " " + std::to_string(counter) + ",2,3 tick" + std::to_string(counter) + " from 0", state);
    EXPECT_TRUE(Contains(clientLog, "NetGame client: quit done")) << clientLog;
}

// The peer tests' lossy relay (LossyRelay.py) in front of a server port, for the given seconds at most;
// stopped when the object goes.
class LossyRelay
{
public:
    LossyRelay(uint16_t serverPort, int seconds, double share)
    {
        ChildProgram program;
        program.arguments = { "/usr/bin/python3", NERIN_LOSSY_RELAY, std::to_string(serverPort), std::to_string(seconds), std::to_string(share) };
        program.timeoutSeconds = seconds + 30;
        if (m_Relay.Start(program) && m_Relay.WaitForOutput("\n", 30))
            m_Port = uint16_t(std::atoi(m_Relay.Output().c_str()));
    }
    ~LossyRelay() { m_Relay.Stop(SIGTERM); }
    // The port the client sends to; 0 when the relay did not start.
    uint16_t Port() const { return m_Port; }

private:
    ChildProcess m_Relay;
    uint16_t m_Port = 0;
};

bool Command(const std::vector<std::string>& arguments)
{
    ChildProgram program;
    program.arguments = arguments;
    return RunChildProgram(program).Succeeded();
}

std::string Words(const std::vector<std::string>& arguments)
{
    std::string text;
    for (const std::string& argument : arguments)
        text += (text.empty() ? "" : " ") + argument;
    return text;
}

// Three network namespaces of this test's own: "pub" holds the facilitator and the client, "srv" the
// server, and "rtr" routes between them, masquerading what leaves the server's side. Removed again with
// everything in them.
class MasqueradeNetwork
{
public:
    MasqueradeNetwork()
    {
        const std::string id = std::to_string(getpid());
        pub = "nerin-pub-" + id;
        rtr = "nerin-rtr-" + id;
        srv = "nerin-srv-" + id;
        const std::string pubLink = "nvp" + id, rtrPub = "nvq" + id, rtrSrv = "nvr" + id, srvLink = "nvs" + id;
        m_Made = Command({ "ip", "netns", "add", pub }) && Command({ "ip", "netns", "add", rtr }) && Command({ "ip", "netns", "add", srv });
        const std::vector<std::vector<std::string>> steps = {
            { "ip", "link", "add", pubLink, "netns", pub, "type", "veth", "peer", "name", rtrPub, "netns", rtr },
            { "ip", "link", "add", rtrSrv, "netns", rtr, "type", "veth", "peer", "name", srvLink, "netns", srv },
            { "ip", "-n", pub, "addr", "add", "203.0.113.1/24", "dev", pubLink },
            { "ip", "-n", rtr, "addr", "add", "203.0.113.2/24", "dev", rtrPub },
            { "ip", "-n", rtr, "addr", "add", "10.77.0.1/24", "dev", rtrSrv },
            { "ip", "-n", srv, "addr", "add", "10.77.0.2/24", "dev", srvLink },
            { "ip", "-n", pub, "link", "set", "lo", "up" }, { "ip", "-n", rtr, "link", "set", "lo", "up" }, { "ip", "-n", srv, "link", "set", "lo", "up" },
            { "ip", "-n", pub, "link", "set", pubLink, "up" }, { "ip", "-n", rtr, "link", "set", rtrPub, "up" },
            { "ip", "-n", rtr, "link", "set", rtrSrv, "up" }, { "ip", "-n", srv, "link", "set", srvLink, "up" },
            { "ip", "-n", srv, "route", "add", "default", "via", "10.77.0.1" },
            { "ip", "netns", "exec", rtr, "sysctl", "-w", "net.ipv4.ip_forward=1" },
            { "ip", "netns", "exec", rtr, "iptables", "-t", "nat", "-A", "POSTROUTING", "-o", rtrPub, "-j", "MASQUERADE" },
        };
        for (const std::vector<std::string>& step : steps)
            if (m_Made && !Command(step))
            {
                m_Made = false;
                m_Failed = Words(step);
            }
    }
    ~MasqueradeNetwork()
    {
        for (const std::string& ns : { pub, rtr, srv })
            Command({ "ip", "netns", "del", ns });
    }
    bool Made() const { return m_Made; }
    const std::string& Failed() const { return m_Failed; }

    std::string pub, rtr, srv;

private:
    bool m_Made = false;
    std::string m_Failed;
};
} // namespace

// The server registers (too early first, then running), the client finds it in the master server's list
// with the registration's fields and the server's GUID, joins and plays.
TEST(NetworkGame, FoundThroughTheMasterServerAndPlayed)
{
    NetServiceProcess master("master", { "--bind", "127.0.0.1" });
    ASSERT_TRUE(master.WaitReady()) << master.Output();
    const std::string masterAddress = "NERIN_NET_MASTER=127.0.0.1:" + std::to_string(master.Port());
    GamePlayer server({ "NERIN_NET_ROLE=server", masterAddress });
    ASSERT_TRUE(server.WaitFor("NetGame server: running port ")) << server.Log();
    GamePlayer client({ "NERIN_NET_ROLE=client", masterAddress });
    ExpectGamePlayed(server, client);

    const std::string serverLog = server.Log(), clientLog = client.Log();
    EXPECT_TRUE(Contains(serverLog, "NetGame server: master RegistrationFailedNoServer")) << serverLog;
    EXPECT_TRUE(Contains(serverLog, "NetGame server: master RegistrationSucceeded")) << serverLog;
    const std::string running = After(serverLog, "NetGame server: running port ");
    const std::string port = running.substr(0, running.find(' '));
    const std::string guid = After(serverLog, " guid ").substr(0, After(serverLog, " guid ").find(' '));
    ASSERT_FALSE(guid.empty()) << serverLog;
    // Not dedicated: the server counts as a player and a place.
    EXPECT_EQ("Room one|a comment|1|5|" + port + "|" + guid + "|False|False|NerinNetGame|True",
              After(clientLog, "NetGame client: host ")) << clientLog;
    EXPECT_TRUE(Contains(clientLog, "NetGame client: connect to host NoError")) << clientLog;
}

// The client names the server by its GUID; the facilitator on another loopback address brings them
// together, and both ends report the punch-through.
TEST(NetworkGame, JoinedByGuidThroughTheFacilitator)
{
    NetServiceProcess facilitator("facilitator", { "--bind", "127.0.0.3" });
    ASSERT_TRUE(facilitator.WaitReady()) << facilitator.Output();
    const std::string facilitatorAddress = "NERIN_NET_FACILITATOR=127.0.0.3:" + std::to_string(facilitator.Port());
    GamePlayer server({ "NERIN_NET_ROLE=server", "NERIN_NET_NAT=1", facilitatorAddress });
    ASSERT_TRUE(server.WaitFor("Connected to facilitator at 127.0.0.3")) << server.Log();
    const std::string guid = After(server.Log(), " guid ").substr(0, After(server.Log(), " guid ").find(' '));
    GamePlayer client({ "NERIN_NET_ROLE=client", "NERIN_NET_GUID=" + guid, facilitatorAddress });
    ExpectGamePlayed(server, client);
    EXPECT_TRUE(Contains(client.Log(), "NetGame client: connect by GUID NoError")) << client.Log();
    EXPECT_TRUE(Contains(client.Log(), "Successfully performed NAT punchthrough to ")) << client.Log();
    EXPECT_TRUE(Contains(server.Log(), "Successfully accepted NAT punchthrough connection from ")) << server.Log();
}

// The server sits behind a router of its own that masquerades its traffic; the client reaches it by
// punch-through at the router's address.
TEST(NetworkGame, JoinedByGuidBehindAMasqueradingRouter)
{
    if (geteuid() != 0 || FindChildProgram("iptables").empty() || FindChildProgram("ip").empty())
        GTEST_SKIP() << "network namespaces with iptables need root and the ip and iptables programs";
    MasqueradeNetwork network;
    if (!network.Made())
        GTEST_SKIP() << "no network namespaces with a masquerading router may be made here"
                     << (network.Failed().empty() ? "" : " (failed: " + network.Failed() + ")");

    NetServiceProcess facilitator("facilitator", { "--bind", "203.0.113.1" }, network.pub);
    ASSERT_TRUE(facilitator.WaitReady()) << facilitator.Output();
    const std::string facilitatorAddress = "NERIN_NET_FACILITATOR=203.0.113.1:" + std::to_string(facilitator.Port());
    GamePlayer server({ "NERIN_NET_ROLE=server", "NERIN_NET_NAT=1", facilitatorAddress }, network.srv);
    ASSERT_TRUE(server.WaitFor("Connected to facilitator at 203.0.113.1")) << server.Log();
    const std::string guid = After(server.Log(), " guid ").substr(0, After(server.Log(), " guid ").find(' '));
    GamePlayer client({ "NERIN_NET_ROLE=client", "NERIN_NET_GUID=" + guid, facilitatorAddress }, network.pub);
    ExpectGamePlayed(server, client);
    // The facilitator saw the server at the router's address, and that is where the client went.
    EXPECT_TRUE(Contains(facilitator.Output(), "to 203.0.113.2|")) << facilitator.Output();
    EXPECT_TRUE(Contains(client.Log(), "Successfully performed NAT punchthrough to 203.0.113.2|")) << client.Log();
}

// Master server and facilitator answer with random and lying messages: both players log errors, keep
// running until their time is up and quit cleanly.
TEST(NetworkGame, LyingServicesAreLoggedAndSurvived)
{
    const std::vector<std::string> hostile = { "--bind", "127.0.0.1", "--hostile", "7" };
    NetServiceProcess master("master", hostile), facilitator("facilitator", hostile);
    ASSERT_TRUE(master.WaitReady() && facilitator.WaitReady()) << master.Output() << facilitator.Output();
    const std::string masterAddress = "NERIN_NET_MASTER=127.0.0.1:" + std::to_string(master.Port());
    const std::string facilitatorAddress = "NERIN_NET_FACILITATOR=127.0.0.1:" + std::to_string(facilitator.Port());
    GamePlayer server({ "NERIN_NET_ROLE=server", "NERIN_NET_NAT=1", masterAddress, facilitatorAddress, "NERIN_NET_SECONDS=8" });
    GamePlayer lister({ "NERIN_NET_ROLE=client", "NERIN_NET_LIST_ONLY=1", masterAddress, "NERIN_NET_SECONDS=8" });
    GamePlayer joiner({ "NERIN_NET_ROLE=client", "NERIN_NET_GUID=12345", facilitatorAddress, "NERIN_NET_SECONDS=8" });
    for (GamePlayer* player : { &server, &lister, &joiner })
        player->ExpectCleanExit();
    EXPECT_TRUE(Contains(server.Log(), "NetGame server: quit timed out")) << server.Log();
    EXPECT_TRUE(Contains(lister.Log(), "NetGame client: hosts ")) << lister.Log();
    EXPECT_TRUE(Contains(server.Log() + lister.Log() + joiner.Log(), "malformed")) << server.Log() << lister.Log() << joiner.Log();
}

// The server and its client each send the other 500 numbered calls, 50 a frame, and the client allocates
// view IDs faster than its first batches last, through a relay that drops a tenth of the datagrams each
// way and repeats or delays as many again: every call arrives once and in order, and every batch the
// client asked for comes, so that in the end it holds as many IDs as it should, one run of them.
TEST(NetworkGame, ManyRemoteCallsInOneFrameArriveWholeThroughALossyLink)
{
    GamePlayer server({ "NERIN_NET_ROLE=server", "NERIN_NET_SECONDS=45" }, "", "NetworkBurst");
    ASSERT_TRUE(server.WaitFor("NetBurst server: running port ")) << server.Log();
    const int serverPort = std::atoi(After(server.Log(), "NetBurst server: running port ").c_str());
    ASSERT_GT(serverPort, 0) << server.Log();
    LossyRelay relay(uint16_t(serverPort), 60, 0.3);
    ASSERT_NE(relay.Port(), 0);
    GamePlayer client({ "NERIN_NET_ROLE=client", "NERIN_NET_SERVER=127.0.0.1:" + std::to_string(relay.Port()), "NERIN_NET_SECONDS=45" }, "",
                      "NetworkBurst");
    server.ExpectCleanExit();
    client.ExpectCleanExit();
    const std::string serverLog = server.Log(), clientLog = client.Log();
    EXPECT_TRUE(Contains(serverLog, "NetBurst server: player left 1 after calls 500 of 500 out of order 0")) << serverLog;
    EXPECT_TRUE(Contains(clientLog, "NetBurst client: calls 500 of 500 out of order 0, view IDs 1099 distinct 1099 in a run of 1099, refused in the last frame 0"))
        << clientLog << "\nThe server's log:\n" << serverLog;
}

// Each player makes a ball from the network prefab of the shared assets (loaded by its resource path) with
// Network.Instantiate: both players clone
// both balls, each owned by its maker with view IDs of its maker's, and the server's lifted ball rises on
// the client through its network view.
TEST(NetworkGame, NetworkInstantiateMakesEachPlayersBallOnBoth)
{
    const std::string level = "gameobject Game\n  script EndToEndScripts.dll NetworkSpawn\n";
    const std::string prefabs = "gameobject Ball\n  networkprefab\n  resource Prefabs/Ball\n  script EndToEndScripts.dll NetworkBall\n"
                                "  networkview 1 sync reliable observe transform\n";
    GamePlayer server({ "NERIN_NET_ROLE=server" }, "", "", level, prefabs);
    ASSERT_TRUE(server.WaitFor("NetSpawn server: running port ")) << server.Log();
    const int serverPort = std::atoi(After(server.Log(), "NetSpawn server: running port ").c_str());
    ASSERT_GT(serverPort, 0) << server.Log();
    GamePlayer client({ "NERIN_NET_ROLE=client", "NERIN_NET_SERVER=127.0.0.1:" + std::to_string(serverPort) }, "", "", level, prefabs);
    server.ExpectCleanExit();
    client.ExpectCleanExit();
    const std::string serverLog = server.Log(), clientLog = client.Log();
    for (const std::string* log : { &serverLog, &clientLog })
        EXPECT_FALSE(Contains(*log, "must be a prefab")) << *log;
    EXPECT_TRUE(Contains(serverLog, "NetSpawn server: made Ball(Clone) view ")) << serverLog;
    EXPECT_TRUE(Contains(serverLog, "NetSpawn server: ball at 2 from -1 owner 0 mine True view ")) << serverLog;
    EXPECT_TRUE(Contains(serverLog, "NetSpawn server: ball at -2 from 1 owner 1 mine False view ")) << serverLog;
    EXPECT_TRUE(Contains(serverLog, "NetSpawn server: player left 1")) << serverLog;
    EXPECT_TRUE(Contains(clientLog, "NetSpawn client: made Ball(Clone) view ")) << clientLog;
    EXPECT_TRUE(Contains(clientLog, "NetSpawn client: ball at -2 from -1 owner 1 mine True view ")) << clientLog;
    EXPECT_TRUE(Contains(clientLog, "NetSpawn client: ball at 2 from 0 owner 0 mine False view ")) << clientLog;
    EXPECT_TRUE(Contains(clientLog, "NetSpawn client: saw the server's ball rise to 3.0")) << clientLog;
    // Each ball has the same view ID on both players; the maker's own clone comes from its own address,
    // which names no connected player (-1).
    EXPECT_EQ(After(serverLog, "NetSpawn server: ball at 2 from -1 owner 0 mine True view "), After(clientLog, "NetSpawn client: ball at 2 from 0 owner 0 mine False view "));
    EXPECT_EQ(After(serverLog, "NetSpawn server: ball at -2 from 1 owner 1 mine False view "), After(clientLog, "NetSpawn client: ball at -2 from -1 owner 1 mine True view "));
}
