#include "Runtime/Network/NetworkManager.h"

// Sections:
//   Logging
//   Script messages
//   Life cycle
//   The frame
//   Pings
//   Settings and queries
//   Groups
//   View IDs

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdarg>
#include <string_view>

#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Network/ConnectionTester.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/Utility/NetworkUtility.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_CLASS(NetworkManager, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NetworkManager)
INSTANTIATE_TEMPLATE_TRANSFER(NetworkManager)

const char* const kDefaultFacilitatorHost = "";
const char* const kDefaultProxyHost = "";
const char* const kDefaultConnTesterHost = "";

namespace
{
    const char kFacilitatorResolveError[] = "Cannot resolve facilitator address, make sure you are connected to the internet before connecting to a server with NAT punchthrough enabled";
    const char kProxyResolveError[] = "Cannot resolve proxy address, make sure you are connected to the internet before connecting to a server.";
    const char kConnTesterResolveError[] = "Cannot resolve connection tester address, you must be connected to the internet before performing this or set the address to something accessible to you.";
}

namespace
{
    void LogAt(int mode, Object* context, const char* format, va_list args)
    {
        const std::string text = VFormat(format, args);
        DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, mode, context ? context->GetInstanceID() : 0);
    }

    uint32_t GroupBit(int group)
    {
        return 1u << (unsigned(group) % 32u);
    }

    SocketDescriptor ListenSocket(int port)
    {
        SocketDescriptor socket;
        socket.port = uint16_t(port);
        return socket;
    }
}

NetworkManager::NetworkManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Peer(std::make_unique<PeerInterface>())
{
    m_DebugLevel = 0;
    m_Sendrate = 15.0f;
    m_MessageQueueRunning = true;
    RegisterRPC("__RPCNetworkInstantiate", &NetworkManager::RPCNetworkInstantiate);
    RegisterRPC("__RPCReceiveViewIDBatch", &NetworkManager::RPCReceiveViewIDBatch);
    RegisterRPC("__RPCRequestViewIDBatch", &NetworkManager::RPCRequestViewIDBatch);
    RegisterRPC("__RPCNetworkDestroy", &NetworkManager::RPCNetworkDestroy);
    m_Peer->SetOccasionalPing(true);
    m_UseNat = false;
    m_MinimumViewIDs = 100;
    Disconnect(0, true);
    m_FacilitatorAddress = SystemAddress(0, 50005);
    m_ConnTesterAddress = SystemAddress(0, 10737);
    m_ProxyAddress = SystemAddress(0, 10746);
    m_LastTestResult = -1;
    m_MaxConnections = 0;
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

NetworkManager::~NetworkManager()
{
    m_ConnTester.reset();
    m_Peer->DetachPlugin(&m_NatPunchthrough);
    m_PingThread.WaitForExit(false);
    for (Ping* ping : m_PingQueue)
        ping->Release();
    m_PingQueue.clear();
    m_Peer->Shutdown(0);
}

void NetworkManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    SetAssetToPrefab(AssetToPrefab(m_AssetToPrefab));
}

void NetworkManager::SetAssetToPrefab(const AssetToPrefab& map)
{
    m_AssetToPrefab = map;
    m_PrefabToAsset.clear();
    for (const auto& [guid, prefab] : m_AssetToPrefab)
        m_PrefabToAsset[prefab.GetInstanceID()] = guid;
}

// -------------------------------------------------------------------------------------------------------
// Logging

void NetworkManager::NetworkError(Object* context, const char* format, ...) const
{
    if (m_DebugLevel < 0)
        return;
    va_list args;
    va_start(args, format);
    LogAt(kError, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkWarning(Object* context, const char* format, ...) const
{
    if (m_DebugLevel < 0)
        return;
    va_list args;
    va_start(args, format);
    LogAt(kError, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkInfo(Object* context, const char* format, ...) const
{
    if (m_DebugLevel < 1)
        return;
    va_list args;
    va_start(args, format);
    LogAt(kLog, context, format, args);
    va_end(args);
}

void NetworkManager::NetworkLog(Object* context, const char* format, ...) const
{
    if (m_DebugLevel < 2)
        return;
    va_list args;
    va_start(args, format);
    LogAt(kLog, context, format, args);
    va_end(args);
}

// -------------------------------------------------------------------------------------------------------
// Script messages

void NetworkManager::SendToAllNetworkViews(const MessageIdentifier& message, int value)
{
    MessageData data;
    data.SetInt(value);
    SendMessageToEveryone(message, data);
}

void NetworkManager::SendToAllNetworkViews(const MessageIdentifier& message)
{
    MessageData data;
    SendMessageToEveryone(message, data);
}

void NetworkManager::FailedToConnect(int error)
{
    SendToAllNetworkViews(kConnectionAttemptFailed, error);
}

// -------------------------------------------------------------------------------------------------------
// Life cycle

int NetworkManager::InitializeServer(int connections, int listenPort, bool useNat)
{
    Disconnect(200, false);
    m_MaxConnections = connections;
    if (useNat != m_UseNat)
        SetUseNat(useNat);

    const SocketDescriptor socket = ListenSocket(listenPort);
    if (connections < 0 || !m_Peer->Startup(unsigned(connections) + 2, 1, &socket, 1, -99999))
    {
        ErrorString("Failed to initialize network interface. Is the listen port already in use?");
        return -2;
    }
    m_Peer->SetMaximumIncomingConnections(uint16_t(std::min(connections, 0xFFFF)));
    m_PlayerID = 0;
    m_HighestPlayerID = 0;
    m_SendingEnabled = ~0u;

    m_NetworkViewIDAllocator.Clear(50, m_MinimumViewIDs, 0, -1);
    const int batch = m_NetworkViewIDAllocator.AllocateBatch(m_PlayerID);
    m_NetworkViewIDAllocator.FeedAvailableBatchOnServer(uint32_t(batch));

    m_PeerType = kServer;
    NetworkInfo(nullptr, "Running as server. Player ID is 0.");

    if (m_UseNat && !m_Peer->IsConnected(m_FacilitatorAddress))
    {
        const SystemAddress& facilitator = GetFacilitatorAddress(true);
        m_NatPunchthrough.SetFacilitator(facilitator);
        if (facilitator.binaryAddress == 0 ||
            !m_Peer->Connect(facilitator.ToString(false).c_str(), facilitator.port, nullptr, 0))
            ErrorString("Failed to connect to NAT facilitator\n");
    }

    if (!m_UseProxy)
    {
        SendToAllNetworkViews(kServerInitialized, 0);
        return 0;
    }
    ResolvedProxyAddress();
    if (m_ProxyAddress.binaryAddress == 0 ||
        !m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                         int(m_ProxyPassword.size())))
        ErrorString(Format("Failed to connect to proxy server at %s.", m_ProxyAddress.ToString().c_str()));
    return 0;
}

int NetworkManager::Connect(const std::string& host, int remotePort, int listenPort, const std::string& password)
{
    Disconnect(200, true);
    const SocketDescriptor socket = ListenSocket(listenPort);
    if (!m_Peer->Startup(2, 1, &socket, 1, -99999))
    {
        ErrorString("Failed to initialize network connection before connecting.");
        return -2;
    }
    return Connect(host, remotePort, password);
}

int NetworkManager::Connect(const std::string& host, int remotePort, const std::string& password)
{
    if (m_UseNat)
        SetUseNat(false);

    if (m_UseProxy)
    {
        ResolvedProxyAddress();
        if (m_ProxyAddress.binaryAddress == 0 ||
            !m_Peer->Connect(m_ProxyAddress.ToString(false).c_str(), m_ProxyAddress.port, m_ProxyPassword.c_str(),
                             int(m_ProxyPassword.size())))
        {
            ErrorString(Format("Failed to connect to proxy server at %s\n", m_ProxyAddress.ToString().c_str()));
            return -2;
        }
        NetworkInfo(nullptr, "Sent connect request to proxy at %s\n", m_ProxyAddress.ToString().c_str());
        SystemAddress server;
        if (!server.SetBinaryAddress(host == "localhost" ? "127.0.0.1" : host.c_str()))
        {
            const std::string resolved = DNSLookup(host.c_str());
            server.SetBinaryAddress(resolved.c_str());
        }
        server.port = uint16_t(remotePort);
        m_ServerAddress = server;
        if (!password.empty())
            m_ServerPassword = password;
    }
    else if (!m_Peer->Connect(host.c_str(), uint16_t(remotePort), password.c_str(), int(password.size()), 0, 12, 500, 0))
    {
        ErrorString("Failed to connect. This is caused by an incorrect parameters, internal error or too many existing connections.");
        return -3;
    }
    NetworkInfo(nullptr, "Running as client. No player ID set yet.");
    return 0;
}

int NetworkManager::Connect(const std::vector<std::string>& hosts, int remotePort, int listenPort, const std::string& password)
{
    if (hosts.size() == 1)
        return Connect(hosts[0], remotePort, listenPort, password);
    if (hosts.empty())
    {
        ErrorString("Empty host IP list given in Connect\n");
        return -4;
    }
    if (!password.empty())
        m_ServerPassword = password;
    for (const std::string& host : hosts)
    {
        if (host.empty())
            continue;
        if (!m_Peer->IsActive())
        {
            const SocketDescriptor socket = ListenSocket(listenPort);
            if (!m_Peer->Startup(2, 1, &socket, 1, -99999))
            {
                ErrorString("Failed to initialize network connection before connecting.");
                return -2;
            }
        }
        m_Peer->Ping(host.c_str(), uint16_t(remotePort));
        m_PingingNatTargets = true;
        m_PingStartSeconds = GetNetworkWallClock();
    }
    return 0;
}

int NetworkManager::Connect(const PeerGUID& target, int listenPort, const std::string& password)
{
    if (!m_UseNat)
        SetUseNat(true);
    Disconnect(200, true);
    const SocketDescriptor socket = ListenSocket(listenPort);
    if (!m_Peer->Startup(2, 1, &socket, 1, -99999))
    {
        ErrorString("Failed to initialize network connection before connecting.");
        return -2;
    }
    const SystemAddress& facilitator = GetFacilitatorAddress(true);
    m_NatPunchthrough.SetFacilitator(facilitator);
    if (facilitator.binaryAddress == 0 ||
        !m_Peer->Connect(facilitator.ToString(false).c_str(), facilitator.port, nullptr, 0, 0, 12, 500, 0))
    {
        ErrorString(Format("Failed to connect to NAT facilitator at %s\n", facilitator.ToString().c_str()));
        return -2;
    }
    NetworkInfo(nullptr, "Sent connect request to facilitator at %s\n", facilitator.ToString().c_str());
    if (!password.empty())
        m_ServerPassword = password;
    m_NatTarget = target;
    return 0;
}

void NetworkManager::Disconnect(int timeoutMs, bool resetSecurity)
{
    if (MasterServerInterface* masterServer = GetMasterServerInterfacePtr())
    {
        masterServer->UnregisterHost();
        masterServer->Disconnect();
    }
    m_Peer->Shutdown(unsigned(std::max(timeoutMs, 0)));
    if (m_PeerType == kServer || m_PeerType == kClient)
        SendToAllNetworkViews(kDisconnectedFromServer, kIDDisconnectionNotification);
    if (resetSecurity)
    {
        m_Peer->DisableSecurity();
        m_Peer->SetIncomingPassword(nullptr, 0);
    }
    m_Players.clear();
    m_PeerType = kDisconnected;
    m_MessageQueueRunning = true;
    m_SendingEnabled = 0;
    m_LevelPrefix = 0;
    m_RPCBuffer.clear();
    m_RPCBufferUsage.clear();
    m_ServerAddress = kUnassignedSystemAddress;
    m_ServerPassword.clear();
    m_HighestPlayerID = 0;
    m_PlayerID = -1;
    m_LastSendTime = -1.0f;
    m_PingingNatTargets = false;
    m_UsedInitIndices.clear();
    for (NetworkView* view : m_AllViews)
        view->ClearInitStateAndOwner();
}

void NetworkManager::CloseConnection(int player, bool sendDisconnectionNotification)
{
    const SystemAddress address = GetSystemAddressFromIndex(player);
    if (!address.IsAssigned())
    {
        ErrorString("Couldn't close connection because the player is not connected.");
        return;
    }
    m_Peer->CloseConnection(address, sendDisconnectionNotification, 0);
}

void NetworkManager::InitializeSecurity()
{
    if (m_Peer->IsActive())
    {
        ErrorString("You may not be connected when initializing security layer.");
        return;
    }
    m_Peer->InitializeSecurity(nullptr, nullptr);
}

void NetworkManager::NetworkOnApplicationQuit()
{
    Disconnect(100, true);
    SetMinimumAllocatableViewIDs(100);
    SetUseNat(false);
    m_FacilitatorAddress = SystemAddress(0, 50005);
    m_ConnTesterAddress = SystemAddress(0, 10737);
    m_ConnTester.reset();
    m_LastTestResult = -1;
    m_MaxConnections = 0;
    m_PingThread.WaitForExit(false);
    m_ProxyAddress = SystemAddress(0, 10746);
    m_UseProxy = false;
    m_ProxyPassword.clear();
}

// -------------------------------------------------------------------------------------------------------
// The frame

void NetworkManager::NetworkUpdate()
{
    m_Packet = nullptr;
    if (m_MessageQueueRunning)
        m_Packet = m_Peer->ReceiveIgnoreRPC();

    if (m_PingingNatTargets && GetNetworkWallClock() - m_PingStartSeconds >= 6.0)
    {
        ErrorString("Unable to connect internally to NAT target(s), no response.");
        m_PingingNatTargets = false;
        FailedToConnect(-5);
    }

    if (m_ConnTester)
        m_LastTestResult = m_ConnTester->Update();

    if (!m_PingQueue.empty() && !m_PingThread.IsRunning())
    {
        Ping* ping = m_PingQueue.front();
        m_PingQueue.pop_front();
        StartPingThread(ping);
    }

    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    while (m_Packet)
    {
        Packet* packet = m_Packet;
        if (masterServer && packet->systemAddress == masterServer->GetServerAddress())
            masterServer->ProcessPacket(packet);
        else
            DispatchPacket(*packet);
        m_Peer->DeallocatePacket(packet);
        if (!m_MessageQueueRunning)
            break;
        m_Packet = m_Peer->ReceiveIgnoreRPC();
    }

    if (m_Peer->IsActive())
    {
        const float now = GetTimeManagerPtr() ? float(GetTimeManagerPtr()->GetRealtime()) : float(GetNetworkWallClock());
        // A send rate of 0 makes the interval infinite: nothing is ever sent.
        if (now > 1.0f / m_Sendrate + m_LastSendTime && !m_Players.empty())
        {
            // A view may leave the list while it sends (a script destroying it), so walk a copy.
            const std::vector<NetworkView*> views = m_SyncedViews;
            for (NetworkView* view : views)
            {
                if (std::find(m_SyncedViews.begin(), m_SyncedViews.end(), view) == m_SyncedViews.end() ||
                    !MaySend(int(view->GetGroup())))
                    continue;
                if (IsClient())
                {
                    if (view->GetOwnerAddress() == m_Peer->GetInternalID())
                        view->Send(m_ServerAddress, false);
                }
                else if (IsServer())
                    view->SendToAllButOwner();
            }
            m_LastSendTime = now;
        }
    }
    PeerSleep(0);
}

void NetworkManager::DispatchPacket(Packet& packet)
{
    m_Packet = &packet;
    uint8_t id = packet.length > 0 ? packet.data[0] : 0;
    if (id == kIDTimestamp && packet.length >= 10)
        id = packet.data[9];
    if (packet.length > 0)
        ProcessPacket(id);
    m_Packet = nullptr;
}

void NetworkManager::RegisterRPC(const char* name, NetworkRPCFunction function)
{
    if (name != nullptr && function != nullptr)
        m_RPCFunctions[name] = function;
}

const char* NetworkManager::HandleRPCPacket(const uint8_t* data, int length, const SystemAddress& sender)
{
    // Small arguments stay on the stack; a call may handle further calls from inside.
    ReceivedRPC call;
    if (const char* error = m_Peer->ReadRPCPacket(data, length, call))
        return error;
    NetworkRPCFunction function = nullptr;
    const auto registered = m_RPCFunctions.find(std::string_view(call.name));
    if (registered != m_RPCFunctions.end())
        function = registered->second;
    else if (IsScriptRemoteProcedure(call.name))
        function = &NetworkView::NetworkViewRPCCallScript;
    else
    {
        m_RPCError = Format("Unknown remote call \"%s\" from %s", call.name, sender.ToString().c_str());
        return m_RPCError.c_str();
    }
    RPCParameters parameters;
    parameters.input = call.parameters;
    parameters.numberOfBitsOfData = call.bits;
    parameters.sender = sender;
    parameters.remoteTimestamp = call.timestamp;
    parameters.functionName = call.name;
    parameters.recipient = m_Peer.get();
    function(*this, &parameters);
    return nullptr;
}

// -------------------------------------------------------------------------------------------------------
// Pings

void NetworkManager::PingWrapper(Ping* ping)
{
    ping->Retain();
    if (!m_PingThread.IsRunning())
        StartPingThread(ping);
    else
        m_PingQueue.push_back(ping);
}

void* NetworkManager::PingThreadEntry(void* ping)
{
    return PingImpl(ping);
}

void NetworkManager::StartPingThread(Ping* ping)
{
    // A finished thread is joined before it runs the next ping.
    m_PingThread.WaitForExit(false);
    if (!m_PingThread.Run(&NetworkManager::PingThreadEntry, ping))
    {
        // Without its thread the ping ends at once, unanswered, as a failed one does.
        ping->SetTime(-1);
        ping->SetIsDone(true);
        ping->Release();
    }
}

// -------------------------------------------------------------------------------------------------------
// Settings and queries

void NetworkManager::SetUseNat(bool enabled)
{
    if (enabled == m_UseNat)
        return;
    m_UseNat = enabled;
    if (enabled)
        m_Peer->AttachPlugin(&m_NatPunchthrough);
    else
        m_Peer->DetachPlugin(&m_NatPunchthrough);
}

SystemAddress& NetworkManager::GetFacilitatorAddress(bool resolve)
{
    if (resolve)
        ResolveAddress(m_FacilitatorAddress, kDefaultFacilitatorHost, nullptr, kFacilitatorResolveError);
    return m_FacilitatorAddress;
}

SystemAddress& NetworkManager::ResolvedProxyAddress()
{
    ResolveAddress(m_ProxyAddress, kDefaultProxyHost, nullptr, kProxyResolveError);
    return m_ProxyAddress;
}

void NetworkManager::SwapFacilitatorID(const SystemAddress& newFacilitator)
{
    const bool wasConnected = m_Peer->IsConnected(m_FacilitatorAddress);
    m_Peer->CloseConnection(m_FacilitatorAddress, true, 0);
    m_OldFacilitatorAddress = m_FacilitatorAddress;
    m_FacilitatorAddress = newFacilitator;
    m_NatPunchthrough.SetFacilitator(newFacilitator);
    if (wasConnected &&
        !m_Peer->Connect(newFacilitator.ToString(false).c_str(), newFacilitator.port, nullptr, 0, 0, 12, 500, 0))
        ErrorString("Internal problem connecting to new facilitator address");
}

void NetworkManager::SetConnTesterAddress(const SystemAddress& address)
{
    m_ConnTesterAddress = address;
    if (!m_ConnTester)
        m_ConnTester = std::make_unique<ConnectionTester>(*this, m_ConnTesterAddress);
    m_ConnTester->SetAddress(address);
    m_LastTestResult = -1;
}

int NetworkManager::TestConnection(bool forceNATType, bool forceTest)
{
    if (m_LastTestResult != -1 && !forceTest)
        return m_LastTestResult;
    if (!m_ConnTester)
    {
        ResolveAddress(m_ConnTesterAddress, kDefaultConnTesterHost, nullptr, kConnTesterResolveError);
        m_ConnTester = std::make_unique<ConnectionTester>(*this, m_ConnTesterAddress);
    }
    m_LastTestResult = m_ConnTester->RunTest(forceNATType);
    return m_LastTestResult;
}

void NetworkManager::SetLevelPrefix(int prefix)
{
    if (prefix < 0 || uint32_t(prefix) > NetworkViewID::kMaxLevelPrefix)
    {
        ErrorString(Format("Level prefix %d is out of range: it must be between 0 and %u.", prefix,
                           NetworkViewID::kMaxLevelPrefix));
        return;
    }
    m_LevelPrefix = uint32_t(prefix);
}

void NetworkManager::SetMinimumAllocatableViewIDs(int count)
{
    m_MinimumViewIDs = std::max(count, 1);
    m_NetworkViewIDAllocator.SetMinimumAvailable(m_MinimumViewIDs);
}

void NetworkManager::SetMaxConnections(int connections)
{
    if (connections == -1)
        connections = GetConnectionCount();
    m_Peer->SetMaximumIncomingConnections(uint16_t(std::clamp(connections, 0, 0xFFFF)));
    m_MaxConnections = connections;
}

void NetworkManager::SetIncomingPassword(const std::string& password)
{
    if (password.empty())
        m_Peer->SetIncomingPassword(nullptr, 0);
    else
        m_Peer->SetIncomingPassword(password.data(), int(password.size()));
}

std::string NetworkManager::GetIncomingPassword()
{
    int length = 0;
    m_Peer->GetIncomingPassword(nullptr, &length);
    std::string password(size_t(std::max(length, 0)), '\0');
    m_Peer->GetIncomingPassword(password.data(), &length);
    password.resize(size_t(std::max(length, 0)));
    return password;
}

bool NetworkManager::IsPasswordProtected()
{
    int length = 0;
    m_Peer->GetIncomingPassword(nullptr, &length);
    return length != 0;
}

int NetworkManager::GetConnections(int* players, int capacity) const
{
    int written = 0;
    for (const PlayerTable& player : m_Players)
    {
        if (written >= capacity)
            break;
        players[written++] = player.playerIndex;
    }
    return written;
}

PlayerTable* NetworkManager::GetPlayerEntry(int playerIndex)
{
    for (PlayerTable& player : m_Players)
        if (player.playerIndex == playerIndex)
            return &player;
    return nullptr;
}

PlayerTable* NetworkManager::GetPlayerEntry(const SystemAddress& address)
{
    for (PlayerTable& player : m_Players)
        if (player.playerAddress == address)
            return &player;
    return nullptr;
}

int NetworkManager::GetIndexFromSystemAddress(const SystemAddress& address) const
{
    for (const PlayerTable& player : m_Players)
        if (player.playerAddress == address)
            return player.playerIndex;
    return -1;
}

SystemAddress NetworkManager::GetSystemAddressFromIndex(int playerIndex) const
{
    for (const PlayerTable& player : m_Players)
        if (player.playerIndex == playerIndex)
            return player.playerAddress;
    return kUnassignedSystemAddress;
}

SystemAddress NetworkManager::GetPlayerAddress() const
{
    return m_Peer->GetInternalID();
}

int NetworkManager::GetPort() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().port : 0;
}

std::string NetworkManager::GetIPAddress() const
{
    return m_Peer->IsActive() ? m_Peer->GetInternalID().ToString(false) : std::string();
}

std::string NetworkManager::GetExternalIP() const
{
    return m_Peer->GetExternalID(kUnassignedSystemAddress).ToString(false);
}

int NetworkManager::GetExternalPort() const
{
    return m_Peer->GetExternalID(kUnassignedSystemAddress).port;
}

std::string NetworkManager::GetGUID() const
{
    return m_Peer->GetGuidFromSystemAddress(kUnassignedSystemAddress).ToString();
}

std::string NetworkManager::GetIPAddress(int player) const
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_ProxyAddress.ToString(false);
    const SystemAddress address = GetSystemAddressFromIndex(player);
    return address.IsAssigned() ? address.ToString(false) : std::string();
}

int NetworkManager::GetPort(int player) const
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_RelayPort;
    const SystemAddress address = GetSystemAddressFromIndex(player);
    return address.IsAssigned() ? address.port : 0;
}

std::string NetworkManager::GetGUID(int player) const
{
    if (player == -2 && IsServer() && m_UseProxy)
        return m_Peer->GetGuidFromSystemAddress(m_ProxyAddress).ToString();
    for (const PlayerTable& entry : m_Players)
        if (entry.playerIndex == player)
            return entry.guid;
    return "0";
}

int NetworkManager::GetLastPing(int player) const
{
    return m_Peer->GetLastPing(GetSystemAddressFromIndex(player));
}

int NetworkManager::GetAveragePing(int player) const
{
    return m_Peer->GetAveragePing(GetSystemAddressFromIndex(player));
}

double NetworkManager::GetTime() const
{
    return double(PeerGetTime()) / 1000.0;
}

uint64_t NetworkManager::GetTimestamp() const
{
    return PeerGetTime();
}

// -------------------------------------------------------------------------------------------------------
// Groups

void NetworkManager::SetSendingGroupEnabled(int group, bool enabled)
{
    if (enabled)
        m_SendingEnabled |= GroupBit(group);
    else
        m_SendingEnabled &= ~GroupBit(group);
}

void NetworkManager::SetSendingGroupEnabled(int playerIndex, int group, bool enabled)
{
    PlayerTable* player = GetPlayerEntry(playerIndex);
    if (!player)
    {
        ErrorString("SetSendingEnabled failed because the player is not connected.");
        return;
    }
    if (enabled)
    {
        player->maxSendGroups |= GroupBit(group);
        NetworkInfo(nullptr, "Enabling sending group %d for player %d", group, playerIndex);
    }
    else
    {
        player->maxSendGroups &= ~GroupBit(group);
        NetworkInfo(nullptr, "Disabling sending group %d for player %d", group, playerIndex);
    }
}

void NetworkManager::SetReceivingGroupEnabled(int playerIndex, int group, bool enabled)
{
    PlayerTable* player = GetPlayerEntry(playerIndex);
    if (!player)
    {
        ErrorString("SetReceivingEnabled failed because the player is not connected.");
        return;
    }
    if (enabled)
        player->maxReceiveGroups |= GroupBit(group);
    else
        player->maxReceiveGroups &= ~GroupBit(group);
}

bool NetworkManager::MaySend(int group) const
{
    return (m_SendingEnabled & GroupBit(group)) != 0;
}

bool NetworkManager::MaySendToPlayer(const SystemAddress& address, int group)
{
    const PlayerTable* player = GetPlayerEntry(address);
    if (!player)
    {
        NetworkInfo(nullptr, "NetworkPlayer instance not found for address %s, probably not connected",
                    address.ToString().c_str());
        return false;
    }
    return (player->maxSendGroups & GroupBit(group)) != 0;
}

bool NetworkManager::MayReceiveFromPlayer(const SystemAddress& address, int group) const
{
    for (const PlayerTable& player : m_Players)
        if (player.playerAddress == address)
            return (player.maxReceiveGroups & GroupBit(group)) != 0;
    return false;
}

int NetworkManager::GetValidInitIndex()
{
    // A reused index belonged to a player who left: every view sends the new player its initial state
    // and starts with it in scope.
    auto clear = std::find(m_UsedInitIndices.begin(), m_UsedInitIndices.end(), false);
    const int index = int(clear - m_UsedInitIndices.begin());
    const bool reused = clear != m_UsedInitIndices.end();
    if (reused)
        *clear = true;
    else
        m_UsedInitIndices.push_back(true);
    for (NetworkView* view : m_AllViews)
    {
        if (reused)
            view->SetInitState(index, false);
        view->SetScope(unsigned(index), true);
    }
    return index;
}

// -------------------------------------------------------------------------------------------------------
// View IDs

NetworkViewID NetworkManager::AllocateViewID()
{
    const int wanted = m_NetworkViewIDAllocator.ShouldRequestMoreBatches();
    if (wanted > 0)
    {
        if (IsClient())
        {
            m_NetworkViewIDAllocator.AddRequestedBatches(wanted);
            BitStream empty;
            for (int i = 0; i < wanted; ++i)
                if (!m_Peer->RPC("__RPCRequestViewIDBatch", &empty, HIGH_PRIORITY, RELIABLE_ORDERED, 0, m_ServerAddress,
                                 false, nullptr))
                    ErrorString("Failed to request view id batch");
        }
        else
        {
            for (int i = 0; i < wanted; ++i)
            {
                const int batch = m_NetworkViewIDAllocator.AllocateBatch(m_PlayerID);
                if (batch < 0)
                    break;
                m_NetworkViewIDAllocator.FeedAvailableBatchOnServer(uint32_t(batch));
            }
        }
    }
    const NetworkViewID id = m_NetworkViewIDAllocator.AllocateViewID();
    if (id == NetworkViewID())
    {
        ErrorString("Failed to allocate view id because no NetworkView's were available to allocate from. You should increase the minimum client NetworkViewID count.");
        return id;
    }
    NetworkInfo(nullptr, "Allocating view ID %s.\n", id.ToString().c_str());
    return id;
}

namespace
{
void AddOnce(std::vector<NetworkView*>& list, NetworkView* view)
{
    if (std::find(list.begin(), list.end(), view) == list.end())
        list.push_back(view);
}

void Remove(std::vector<NetworkView*>& list, NetworkView* view)
{
    list.erase(std::remove(list.begin(), list.end(), view), list.end());
}
}

void NetworkManager::AddAllNetworkView(NetworkView* view) { AddOnce(m_AllViews, view); }

void NetworkManager::AddNetworkView(NetworkView* view)
{
    Remove(m_NonSyncedViews, view);
    AddOnce(m_SyncedViews, view);
}

void NetworkManager::AddNonSyncNetworkView(NetworkView* view)
{
    Remove(m_SyncedViews, view);
    AddOnce(m_NonSyncedViews, view);
}

void NetworkManager::RemoveFromSyncLists(NetworkView* view)
{
    Remove(m_SyncedViews, view);
    Remove(m_NonSyncedViews, view);
}

void NetworkManager::RemoveNetworkView(NetworkView* view)
{
    RemoveFromSyncLists(view);
    Remove(m_AllViews, view);
}

NetworkView* NetworkManager::ViewIDToNetworkView(const NetworkViewID& id)
{
    for (NetworkView* view : m_AllViews)
        if (view->GetViewID() == id)
            return view;
    ErrorString(Format("View ID %s not found during lookup. Strange behaviour may occur", id.ToString().c_str()));
    return nullptr;
}

void NetworkManager::RPCRequestViewIDBatch(NetworkManager& manager, RPCParameters* parameters)
{
    PlayerTable* player = manager.GetPlayerEntry(parameters->sender);
    if (!manager.IsServer() || !player || player->playerIndex == -1)
    {
        manager.NetworkError(nullptr, "Failed to send RPC batch to because he is not in the player list!");
        return;
    }
    if (manager.m_NetworkViewIDAllocator.CountBatchesOwnedBy(player->playerIndex) >= kMaxBatchesPerPlayer)
    {
        manager.NetworkError(nullptr, "Player %d already holds %d view ID batches; the request was dropped.",
                              player->playerIndex, kMaxBatchesPerPlayer);
        return;
    }
    const int batch = manager.m_NetworkViewIDAllocator.AllocateBatch(player->playerIndex);
    if (batch < 0)
    {
        manager.NetworkError(nullptr, "No view ID batch is left to send to player %d.", player->playerIndex);
        return;
    }
    BitStream answer;
    answer.Write(int32_t(batch));
    if (manager.m_Peer->RPC("__RPCReceiveViewIDBatch", &answer, HIGH_PRIORITY, RELIABLE_ORDERED, 0, parameters->sender,
                             false, nullptr))
        manager.NetworkLog(nullptr, "Sent batch %d of size %d to %d\n", batch,
                            manager.m_NetworkViewIDAllocator.GetBatchSize(), player->playerIndex);
    else
        manager.NetworkError(nullptr, "Failed to send RPC batch to client!");
}

void NetworkManager::RPCReceiveViewIDBatch(NetworkManager& manager, RPCParameters* parameters)
{
    BitStream stream(parameters->input, (parameters->numberOfBitsOfData + 7) / 8);
    int32_t batch = 0;
    if (parameters->numberOfBitsOfData < 32 || !stream.Read(batch) || batch < 0 ||
        parameters->sender != manager.m_ServerAddress)
    {
        manager.NetworkError(nullptr, "Failed receiving RPC batch index");
        return;
    }
    manager.m_NetworkViewIDAllocator.FeedAvailableBatchOnClient(uint32_t(batch));
    manager.m_NetworkViewIDAllocator.ReceivedBatch();
}

NetworkManager& GetNetworkManager()
{
    return *GetNetworkManagerPtr();
}

NetworkManager* GetNetworkManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kNetworkManager);
    // Without the networking module the slot holds a plain manager carrying class 149.
    return dynamic_cast<NetworkManager*>(manager);
}

int GetInternetReachability()
{
    return 2;
}
