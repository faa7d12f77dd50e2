#pragma once
// NetworkManager (class 149, manager slot 14, stored in "mainData"): the one network peer of the game,
// run as a server, as a client or not at all. It keeps the table of connected players, receives and
// dispatches every incoming message once per frame (NetworkUpdate), hands out view IDs from batches and
// reports connections, disconnections and failures to scripts as engine messages sent to every active
// game object. Connection operations return NetworkConnectionError codes: 0 success, -2 the peer or a
// service connection did not start, -3 the connect call was refused, -4 an empty host list.
//
// Everything here runs on the main thread. The peer runs its own service thread and the ping thread
// runs one Ping at a time; the manager only starts it, queues pings and waits for it on quit. Whatever a
// packet holds is read with the bit stream's checked reads: a short or lying message keeps the fields it
// could not read at their initial values, and a sender may not change the table behind another
// player's back (an admitted player cannot be admitted again, relayed traffic is taken only from the
// proxy this server uses, and a player holds at most kMaxBatchesPerPlayer view-ID batches).

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/NatPunchthroughClient.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/NetworkViewIDAllocator.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GUID.h"

class ConnectionTester;
class Ping;
class NetworkView;
class Vector3f;
class Quaternionf;
struct MessageIdentifier;
struct NetworkInstantiateMessage;
class NetworkManager;

// A remote call's handler: run by the manager whose peer received the call, and given that manager (a
// process may run a server and a client side by side).
typedef void (*NetworkRPCFunction)(NetworkManager& manager, RPCParameters* parameters);
namespace Nerin { class GameObject; }

// The stored form of a GUID: four "UInt32" words "data[0]" to "data[3]".
template<>
struct SerializeTraits<NerinGUID>
{
    typedef NerinGUID value_type;
    static const char* GetTypeString(const void* = nullptr) { return "GUID"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool IsContainer() { return false; }
    static bool MightContainPPtr() { return false; }
    static bool AllowTransferOptimization() { return false; }
    template<class TransferFunction>
    static void Transfer(value_type& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.data[0], "data[0]");
        transfer.Transfer(data.data[1], "data[1]");
        transfer.Transfer(data.data[2], "data[2]");
        transfer.Transfer(data.data[3], "data[3]");
    }
};

inline bool operator<(const NerinGUID& a, const NerinGUID& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.data[i] != b.data[i])
            return a.data[i] < b.data[i];
    return false;
}

// A remote call kept by the server for players who connect later.
struct BufferedRPC
{
    std::string name;
    NetworkViewID viewID;
    int player = -1;
    uint32_t group = 0;
    // The payload rounded up to whole bytes.
    std::vector<uint8_t> payload;
};

// One connected player.
struct PlayerTable
{
    int playerIndex = -1;
    int initIndex = -1;
    SystemAddress playerAddress;
    uint32_t maxReceiveGroups = ~0u;
    uint32_t maxSendGroups = ~0u;
    bool isDisconnected = false;
    bool relayed = false;
    std::string guid;
};

enum NetworkPeerType
{
    kDisconnected = 0,
    kServer = 1,
    kClient = 2
};

// Engine message IDs (first byte of a packet, after an optional timestamp).
enum NetworkMessageID : uint8_t
{
    kNetMsgStateUpdate = 127,
    kNetMsgInitialState = 128,
    kNetMsgClientInit = 129,
    kNetMsgRemoveRPCs = 130,
    kNetMsgRequestInit = 131,
    kNetMsgRequestInitViaProxy = 132,
    kNetMsgToServerViaProxy = 133,
    kNetMsgToClientViaProxy = 134,
    kNetMsgRelayedByProxy = 135,
    kNetMsgProxyServerInit = 136,
    // Server -> client through the proxy: the connection is refused, reason u8 (23: wrong password).
    kNetMsgRefusedViaProxy = 137
};

// The host names the service addresses resolve from while a game has set none of its own. No public
// services exist, so the names are empty: an unset address does not resolve, and using the service
// fails with its message. Games run the services of Tools/NetServices (or their own) and set the
// addresses.
extern const char* const kDefaultFacilitatorHost;
extern const char* const kDefaultProxyHost;
extern const char* const kDefaultConnTesterHost;

class NetworkManager : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(NetworkManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(NetworkManager)
public:
    typedef std::map<NerinGUID, PPtr<Nerin::GameObject>> AssetToPrefab;
    typedef std::map<int, NerinGUID> PrefabToAsset;

    // View-ID batches one player may hold; further requests are logged and dropped.
    static constexpr int kMaxBatchesPerPlayer = 32;
    static constexpr int kProtocolVersion = 1;

    NetworkManager(MemLabelId label, ObjectCreationMode mode);
    ~NetworkManager() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    void NetworkOnApplicationQuit() override;
    void NetworkUpdate() override;

    // Life cycle.
    int InitializeServer(int connections, int listenPort, bool useNat);
    int Connect(const std::string& host, int remotePort, int listenPort, const std::string& password);
    int Connect(const std::string& host, int remotePort, const std::string& password);
    int Connect(const std::vector<std::string>& hosts, int remotePort, int listenPort, const std::string& password);
    // Connects to the server of that GUID by NAT punch-through through the facilitator.
    int Connect(const PeerGUID& target, int listenPort, const std::string& password);
    void Disconnect(int timeoutMs, bool resetSecurity = true);
    void CloseConnection(int player, bool sendDisconnectionNotification);
    void InitializeSecurity();

    // Dispatch of one received packet as NetworkUpdate does it: its type is its first byte, or its tenth
    // when it starts with a timestamp prefix and is at least 10 bytes long. The packet is borrowed for
    // the call.
    void DispatchPacket(Packet& packet);
    // Reaction to the current packet, whose type is id.
    void ProcessPacket(uint8_t id);

    // Queries and settings.
    int GetPeerType() const { return m_PeerType; }
    bool IsServer() const { return m_PeerType == kServer; }
    bool IsClient() const { return m_PeerType == kClient; }
    int GetPlayerID() const { return m_PlayerID; }
    int GetDebugLevel() const { return m_DebugLevel; }
    void SetDebugLevel(int level) { m_DebugLevel = level; }
    bool GetMessageQueueRunning() const { return m_MessageQueueRunning; }
    void SetMessageQueueRunning(bool run) { m_MessageQueueRunning = run; }
    // Prefixes the 32-bit scene form cannot carry (above NetworkViewID::kMaxLevelPrefix) are refused
    // with an error; the prefix stays as it was.
    void SetLevelPrefix(int prefix);
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    PeerInterface* GetPeer() { return m_Peer.get(); }
    float GetSendRate() const { return m_Sendrate; }
    void SetSendRate(float rate) { m_Sendrate = rate; }
    int GetMinimumAllocatableViewIDs() const { return m_MinimumViewIDs; }
    // Values below 1 are raised to 1.
    void SetMinimumAllocatableViewIDs(int count);
    bool GetUseNat() const { return m_UseNat; }
    // Attaches the punch-through plug-in to the peer, or detaches it, when the value changes.
    void SetUseNat(bool enabled);
    bool GetUseProxy() const { return m_UseProxy; }
    void SetUseProxy(bool enabled) { m_UseProxy = enabled; }
    SystemAddress& GetProxyAddress() { return m_ProxyAddress; }
    void SetProxyAddress(const SystemAddress& address) { m_ProxyAddress = address; }
    std::string GetProxyPassword() const { return m_ProxyPassword; }
    void SetProxyPassword(const std::string& password) { m_ProxyPassword = password; }
    // The facilitator's address, resolved from its host name first when asked and its IP is unset.
    SystemAddress& GetFacilitatorAddress(bool resolve = false);
    void SetFacilitatorAddress(const SystemAddress& address) { m_FacilitatorAddress = address; }
    const SystemAddress& GetConnTesterAddress() const { return m_ConnTesterAddress; }
    // Stores the tester's address and resets the tester (made now if there is none): status -1, its
    // peer shut down; the cached result -1.
    void SetConnTesterAddress(const SystemAddress& address);
    uint16_t GetRelayPort() const { return m_RelayPort; }
    SystemAddress GetServerAddress() const { return m_ServerAddress; }
    const PeerGUID& GetNatTarget() const { return m_NatTarget; }
    NatPunchthroughClient& GetNatPunchthrough() { return m_NatPunchthrough; }

    // The master server moved this server to another facilitator: the connection to the current one
    // closes and, when it was up, one to the new address is made.
    void SwapFacilitatorID(const SystemAddress& newFacilitator);
    // Disconnections from that address (a master server this server left) are ignored on a server.
    void SetOldMasterServerAddress(const SystemAddress& address) { m_OldMasterServerAddress = address; }

    // The connection tester's result (ConnectionTester.h): the cached one unless a new test is forced or
    // none exists.
    int TestConnection(bool forceNATType, bool forceTest);
    ConnectionTester* GetConnectionTester() { return m_ConnTester.get(); }
    int GetLastTestResult() const { return m_LastTestResult; }

    int GetMaxConnections() const { return m_MaxConnections; }
    // -1 means the current connection count.
    void SetMaxConnections(int connections);
    void SetIncomingPassword(const std::string& password);
    std::string GetIncomingPassword();
    bool IsPasswordProtected();

    int GetConnectionCount() const { return int(m_Players.size()); }
    // The player indices in table order; returns how many were written (at most capacity).
    int GetConnections(int* players, int capacity) const;
    std::vector<PlayerTable> GetPlayerAddresses() const { return m_Players; }
    PlayerTable* GetPlayerEntry(int playerIndex);
    PlayerTable* GetPlayerEntry(const SystemAddress& address);
    int GetIndexFromSystemAddress(const SystemAddress& address) const;
    SystemAddress GetSystemAddressFromIndex(int playerIndex) const;

    SystemAddress GetPlayerAddress() const;
    int GetPort() const;
    std::string GetIPAddress() const;
    std::string GetExternalIP() const;
    int GetExternalPort() const;
    std::string GetGUID() const;
    std::string GetIPAddress(int player) const;
    int GetPort(int player) const;
    std::string GetGUID(int player) const;
    int GetLastPing(int player) const;
    int GetAveragePing(int player) const;
    double GetTime() const;
    uint64_t GetTimestamp() const;

    // Groups are taken modulo 32.
    void SetSendingGroupEnabled(int group, bool enabled);
    void SetSendingGroupEnabled(int player, int group, bool enabled);
    void SetReceivingGroupEnabled(int player, int group, bool enabled);
    bool MaySend(int group) const;
    bool MaySendToPlayer(const SystemAddress& address, int group);
    bool MayReceiveFromPlayer(const SystemAddress& address, int group) const;
    uint32_t GetSendingGroups() const { return m_SendingEnabled; }

    // Registers a remote-call name with this manager (its own four are registered at construction); the
    // function runs on the main thread inside NetworkUpdate, given this manager, before any script method
    // of that name.
    void RegisterRPC(const char* name, NetworkRPCFunction function);
    // Runs one received remote-call packet, with sender as the caller: a function registered with this
    // manager, else the script methods of the name on the call's view (a name some loaded script's
    // method carries with the RPC attribute). Null on success, else the reason (valid until the next
    // call). Main thread.
    const char* HandleRPCPacket(const uint8_t* data, int length, const SystemAddress& sender);

    // Runs the ping on the ping thread, now or after the pings queued before it. Takes a reference.
    void PingWrapper(Ping* ping);
    size_t GetPendingPingCount() const { return m_PingQueue.size(); }

    // View IDs.
    NetworkViewID AllocateViewID();
    int GetNetworkViewIDOwner(const NetworkViewID& id) const { return m_NetworkViewIDAllocator.FindOwner(id); }
    bool WasViewIdAllocatedByMe(const NetworkViewID& id) const { return GetNetworkViewIDOwner(id) == m_PlayerID; }
    // The view of that ID among every awoken view; null, with an error, when none has it.
    NetworkView* ViewIDToNetworkView(const NetworkViewID& id);

    // Views: every awoken view, and the enabled ones with state synchronisation on or off. Adding a view
    // to a list it is in does nothing; removing takes it out of every list.
    void AddAllNetworkView(NetworkView* view);
    void AddNetworkView(NetworkView* view);
    void AddNonSyncNetworkView(NetworkView* view);
    void RemoveFromSyncLists(NetworkView* view);
    void RemoveNetworkView(NetworkView* view);
    const std::vector<NetworkView*>& GetAllNetworkViews() const { return m_AllViews; }
    NetworkViewIDAllocator& GetViewIDAllocator() { return m_NetworkViewIDAllocator; }

    const AssetToPrefab& GetAssetToPrefab() const { return m_AssetToPrefab; }
    void SetAssetToPrefab(const AssetToPrefab& map);
    const PrefabToAsset& GetPrefabToAsset() const { return m_PrefabToAsset; }

    // Logging at the manager's debug level: errors and warnings always, information from level 1,
    // traces from level 2.
    void NetworkError(Object* context, const char* format, ...) const;
    void NetworkWarning(Object* context, const char* format, ...) const;
    void NetworkInfo(Object* context, const char* format, ...) const;
    void NetworkLog(Object* context, const char* format, ...) const;

    // The built-in remote calls of the view-ID batches.
    static void RPCRequestViewIDBatch(NetworkManager& manager, RPCParameters* parameters);
    static void RPCReceiveViewIDBatch(NetworkManager& manager, RPCParameters* parameters);

    // Remote calls. Modes: bits 0-1 the target (0 server, 1 others, 2 all, 3 one player), bit 2 buffered.
    // Sends a call this peer makes: a server to every player (buffering it when asked), a client to its
    // server (through the proxy when it uses one).
    void PerformRPC(const std::string& name, int mode, BitStream& payload, const NetworkViewID& viewID, uint32_t group);
    // Sends to every connected player but `excluded` whose sending groups hold the group; a null
    // timestamp sends none.
    void BroadcastRPC(const std::string& name, const BitStream& payload, PacketPriority priority,
                      const SystemAddress& excluded, const uint64_t* timestamp, uint32_t group);
    // Sends to one player (found by the entry's address) with a timestamp.
    void PerformRPCSpecificTarget(const std::string& name, const PlayerTable& player, const BitStream& payload, uint32_t group);
    // The server's relay of a received call to the others, and its buffering; nothing on other peers.
    void PeformRPCRelayAll(const std::string& name, int mode, const NetworkViewID& viewID, uint32_t group,
                           uint64_t timestamp, const SystemAddress& sender, const BitStream& payload);
    // The server forwards a client's call to another client.
    void PerformRPCRelaySpecific(const std::string& name, const BitStream& payload, int player);

    // Network instantiation: creates a copy of a prefab (a game object, or a component of one) here and
    // on every peer, with fresh view IDs for its views; null (logged) when it cannot.
    Object* Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group);
    // Creates the object an instantiation payload describes; null (logged) when it cannot.
    Object* NetworkInstantiateImpl(BitStream& payload, const SystemAddress& sender, uint64_t timestampMs);
    // The same for a message already read (a server reads a client's to check its view IDs first).
    Object* InstantiateFromMessage(const NetworkInstantiateMessage& message, const SystemAddress& sender,
                                   uint64_t timestampMs);
    // Destroys the view's game object here and on every peer.
    void DestroyDelayed(const NetworkViewID& viewID);
    // Destroys every networked object a player owns (a client only its own).
    void DestroyPlayerObjects(int playerIndex);
    static void RPCNetworkInstantiate(NetworkManager& manager, RPCParameters* parameters);
    static void RPCNetworkDestroy(NetworkManager& manager, RPCParameters* parameters);

    // Remote-call buffer (server only), in call order. Each player may hold at most kMaxBufferedRPCsPerPlayer
    // calls and kMaxBufferedRPCBytesPerPlayer payload bytes; further calls are relayed but not kept, with
    // one warning per player.
    static constexpr int kMaxBufferedRPCsPerPlayer = 4096;
    static constexpr size_t kMaxBufferedRPCBytesPerPlayer = 1u << 20;
    void AddRPC(const std::string& name, int player, const NetworkViewID& viewID, uint32_t group, const BitStream& payload);
    // Removes the entries of player (-1 any) and view (all-zero: any) whose group bit is set in the mask;
    // a client sends the request to its server instead.
    void RemoveRPCs(int playerIndex, const NetworkViewID& viewID, uint32_t groupMask);
    const std::vector<BufferedRPC>& GetRPCBuffer() const { return m_RPCBuffer; }

    // The init index bits taken by connected players.
    const std::vector<bool>& GetUsedInitIndices() const { return m_UsedInitIndices; }

private:
    void MsgNewConnection(const SystemAddress& proxiedAddress);
    void MsgClientInit();
    void MsgClientDidDisconnect(const SystemAddress& address);
    void MsgStateUpdate(const SystemAddress& sender);
    void MsgRemoveRPCs();
    void MsgConnectionAccepted();
    void MsgDisconnection(uint8_t id);
    void MsgRelayedByProxy();
    void MsgProxyServerInit();
    bool RelayedPasswordMatches();
    void MsgRefusedViaProxy();
    void SendRPCBuffer(PlayerTable& player);

    int GetValidInitIndex();
    void SendToAllNetworkViews(const MessageIdentifier& message, int value);
    void SendToAllNetworkViews(const MessageIdentifier& message);
    bool SendToServer(const BitStream& stream);
    void FailedToConnect(int error);
    void StartPingThread(Ping* ping);
    // Resolves the proxy's address from its host name when its IP is unset.
    SystemAddress& ResolvedProxyAddress();
    static void* PingThreadEntry(void* ping);

    // Stored.
    int m_DebugLevel = 0;
    float m_Sendrate = 15.0f;
    AssetToPrefab m_AssetToPrefab;

    // Run-time.
    std::unique_ptr<PeerInterface> m_Peer;
    Packet* m_Packet = nullptr;
    int m_PeerType = kDisconnected;
    int m_PlayerID = -1;
    int m_HighestPlayerID = 0;
    int m_MinimumViewIDs = 100;
    uint32_t m_LevelPrefix = 0;
    bool m_MessageQueueRunning = true;
    float m_LastSendTime = -1.0f;
    BitStream m_BitStream;
    SystemAddress m_ServerAddress;
    std::string m_ServerPassword;
    std::vector<BufferedRPC> m_RPCBuffer;
    struct BufferUsage
    {
        int calls = 0;
        size_t bytes = 0;
        bool warned = false;
    };
    std::map<int, BufferUsage> m_RPCBufferUsage;
    std::vector<PlayerTable> m_Players;
    std::vector<NetworkView*> m_AllViews;
    std::vector<NetworkView*> m_SyncedViews;
    std::vector<NetworkView*> m_NonSyncedViews;
    NetworkViewIDAllocator m_NetworkViewIDAllocator;
    uint32_t m_SendingEnabled = 0;
    bool m_UseNat = false;
    NatPunchthroughClient m_NatPunchthrough;
    PeerGUID m_NatTarget;
    SystemAddress m_FacilitatorAddress{ 0, 50005 };
    bool m_PingingNatTargets = false;
    double m_PingStartSeconds = 0.0;
    SystemAddress m_OldMasterServerAddress;
    SystemAddress m_OldFacilitatorAddress;
    std::vector<bool> m_UsedInitIndices;
    std::unique_ptr<ConnectionTester> m_ConnTester;
    int m_LastTestResult = -1;
    SystemAddress m_ConnTesterAddress{ 0, 10737 };
    int m_MaxConnections = 0;
    Thread m_PingThread;
    std::deque<Ping*> m_PingQueue;
    SystemAddress m_ProxyAddress{ 0, 10746 };
    bool m_UseProxy = false;
    std::string m_ProxyPassword;
    uint16_t m_RelayPort = 0;
    PrefabToAsset m_PrefabToAsset;
    std::map<std::string, NetworkRPCFunction, std::less<>> m_RPCFunctions;
    std::string m_RPCError;
};

template<class TransferFunction>
void NetworkManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DebugLevel, "m_DebugLevel");
    transfer.Transfer(m_Sendrate, "m_Sendrate");
    transfer.Transfer(m_AssetToPrefab, "m_AssetToPrefab", kHideInEditorMask);
}

NetworkManager& GetNetworkManager();
// Null before the managers are loaded.
NetworkManager* GetNetworkManagerPtr();

// The internet reachability scripts read: 2 (reachable over a local network) on this platform.
int GetInternetReachability();

void RegisterClass_NetworkManager();
