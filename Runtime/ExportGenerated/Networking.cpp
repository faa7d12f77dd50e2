// Networking binding file: the players and view IDs as scripts see them, pings, network views, the
// global Network class, the state stream of "OnSerializeNetworkView" and the master server client.
//
// The managed value types share the engine's layouts: NetworkPlayer is one 32-bit player index,
// NetworkViewID the engine's three 32-bit values, NetworkMessageInfo the record of NetworkMessageInfo.h.
// A managed BitStream or Ping keeps its engine record in its first field; a BitStream's is cleared when
// the serializer that made it returns, so a kept stream raises on every member. Enumerations cross as
// 32-bit integers without a range test. Addresses a script sets take dotted text or a host name, which
// is looked up; text that is neither leaves the address as it was, with an error.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/ExportGenerated/BindingObjectResolution.h"
#include "Runtime/ExportGenerated/BindingStringArrays.h"
#include "Runtime/ExportGenerated/BindingTable.h"
#include "Runtime/ExportGenerated/ICallString.h"
#include "Runtime/ExportGenerated/NativeRecordHolder.h"
#include "Runtime/ExportGenerated/Networking.bindings.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/MasterServerInterface.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/Utility/NetworkUtility.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

static_assert(sizeof(NetworkViewID) == 12, "the managed NetworkViewID is three 32-bit values");

namespace
{
// The managers raise before anything with a destructor lives in the caller.
NetworkManager& Manager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (manager == nullptr)
        RaiseNullException("The network manager is not loaded");
    return *manager;
}

MasterServerInterface& MasterServer()
{
    MasterServerInterface* masterServer = GetMasterServerInterfacePtr();
    if (masterServer == nullptr)
        RaiseNullException("The master server interface is not loaded");
    return *masterServer;
}

BitstreamPacker& PackerOf(ScriptingObjectPtr self)
{
    auto* packer = static_cast<BitstreamPacker*>(GetNativeRecordFromHolder(self));
    if (packer == nullptr)
        RaiseNullException("");
    return *packer;
}

// Sets the address part from dotted text or a host name; logs and keeps the address otherwise.
void SetAddressPart(SystemAddress& address, const std::string& text)
{
    if (address.SetBinaryAddress(text.c_str()))
        return;
    const std::string resolved = DNSLookup(text.c_str());
    if (resolved.empty() || !address.SetBinaryAddress(resolved.c_str()))
        ErrorString(Format("Could not resolve the address '%s'", text.c_str()));
}

void SetHostDataField(ScriptingObjectPtr object, const char* name, void* value)
{
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(object), name);
    if (field != nullptr)
        mono_field_set_value(object, field, value);
}
} // namespace

// NetworkPlayer

static ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetIPAddress(int player)
{
    return CreateScriptingString(Manager().GetIPAddress(player).c_str());
}

static int NetworkPlayer_CUSTOM_Internal_GetPort(int player)
{
    return Manager().GetPort(player);
}

static ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetExternalIP()
{
    return CreateScriptingString(Manager().GetExternalIP().c_str());
}

static int NetworkPlayer_CUSTOM_Internal_GetExternalPort()
{
    return Manager().GetExternalPort();
}

static ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetLocalIP()
{
    return CreateScriptingString(GetLocalIP().c_str());
}

static int NetworkPlayer_CUSTOM_Internal_GetLocalPort()
{
    return Manager().GetPort();
}

static int NetworkPlayer_CUSTOM_Internal_GetPlayerIndex()
{
    return Manager().GetPlayerID();
}

static ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetGUID(int player)
{
    return CreateScriptingString(Manager().GetGUID(player).c_str());
}

static ScriptingStringPtr NetworkPlayer_CUSTOM_Internal_GetLocalGUID()
{
    return CreateScriptingString(Manager().GetGUID().c_str());
}

// NetworkViewID

static NetworkViewID NetworkViewID_Get_Custom_PropUnassigned()
{
    return NetworkViewID::GetUnassigned();
}

static bool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_IsMine(const NetworkViewID& id)
{
    return Manager().WasViewIdAllocatedByMe(id);
}

static int NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetOwner(const NetworkViewID& id, int& player)
{
    player = Manager().GetNetworkViewIDOwner(id);
    return player;
}

static ScriptingStringPtr NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_GetString(const NetworkViewID& id)
{
    return CreateScriptingString(id.ToString().c_str());
}

static bool NetworkViewID_CUSTOM_INTERNAL_CALL_Internal_Compare(const NetworkViewID& lhs, const NetworkViewID& rhs)
{
    return lhs == rhs;
}

// Ping: the managed object holds one reference; the ping thread takes its own.

static void Ping_CUSTOM_Ping(ScriptingObjectPtr self, ICallString address)
{
    NetworkManager& manager = Manager();
    Ping* ping = new Ping(address.AsUTF8());
    SetNativeRecordOnHolder(self, ping);
    manager.PingWrapper(ping);
}

static void Ping_CUSTOM_DestroyPing(ScriptingObjectPtr self)
{
    if (auto* ping = static_cast<Ping*>(GetNativeRecordFromHolder(self)))
    {
        SetNativeRecordOnHolder(self, nullptr);
        ping->Release();
    }
}

static bool Ping_Get_Custom_PropIsDone(ScriptingObjectPtr self)
{
    auto* ping = static_cast<Ping*>(GetNativeRecordFromHolder(self));
    return ping != nullptr && ping->GetIsDone();
}

// A released request reads as never measured, with no address.
static int Ping_Get_Custom_PropTime(ScriptingObjectPtr self)
{
    auto* ping = static_cast<Ping*>(GetNativeRecordFromHolder(self));
    return ping != nullptr ? ping->GetTime() : -1;
}

static ScriptingStringPtr Ping_Get_Custom_PropIp(ScriptingObjectPtr self)
{
    auto* ping = static_cast<Ping*>(GetNativeRecordFromHolder(self));
    return CreateScriptingString(ping != nullptr ? ping->GetIP().c_str() : "");
}

// NetworkView

static void NetworkView_CUSTOM_Internal_RPC(ScriptingObjectPtr view, ICallString name, int mode, ScriptingArrayPtr arguments)
{
    NetworkView& networkView = ResolveBindingObjectOrRaise<NetworkView>(view);
    networkView.RPCCall(name.AsUTF8(), mode, arguments);
}

static void NetworkView_CUSTOM_Internal_RPC_Target(ScriptingObjectPtr view, ICallString name, int player, ScriptingArrayPtr arguments)
{
    NetworkView& networkView = ResolveBindingObjectOrRaise<NetworkView>(view);
    networkView.RPCCallSpecificTarget(name.AsUTF8(), player, arguments);
}

static ScriptingObjectPtr NetworkView_Get_Custom_PropObserved(ScriptingObjectPtr self)
{
    return ObjectToScriptingObjectImpl(ResolveBindingObjectOrRaise<NetworkView>(self).GetObserved());
}

static void NetworkView_Set_Custom_PropObserved(ScriptingObjectPtr self, ScriptingObjectPtr component)
{
    NetworkView& view = ResolveBindingObjectOrRaise<NetworkView>(self);
    view.SetObserved(PPtr<Nerin::Component>(ResolveBindingObject<Nerin::Component>(component)));
}

static int NetworkView_Get_Custom_PropStateSynchronization(ScriptingObjectPtr self)
{
    return ResolveBindingObjectOrRaise<NetworkView>(self).GetStateSynchronization();
}

static void NetworkView_Set_Custom_PropStateSynchronization(ScriptingObjectPtr self, int mode)
{
    ResolveBindingObjectOrRaise<NetworkView>(self).SetStateSynchronization(mode);
}

static void NetworkView_CUSTOM_Internal_GetViewID(ScriptingObjectPtr self, NetworkViewID& id)
{
    id = ResolveBindingObjectOrRaise<NetworkView>(self).GetViewID();
}

static void NetworkView_CUSTOM_INTERNAL_CALL_Internal_SetViewID(ScriptingObjectPtr self, const NetworkViewID& id)
{
    ResolveBindingObjectOrRaise<NetworkView>(self).SetViewID(id);
}

static int NetworkView_Get_Custom_PropGroup(ScriptingObjectPtr self)
{
    return int(ResolveBindingObjectOrRaise<NetworkView>(self).GetGroup());
}

static void NetworkView_Set_Custom_PropGroup(ScriptingObjectPtr self, int group)
{
    ResolveBindingObjectOrRaise<NetworkView>(self).SetGroup(unsigned(group));
}

static bool NetworkView_CUSTOM_SetScope(ScriptingObjectPtr self, int player, unsigned char inScope)
{
    return ResolveBindingObjectOrRaise<NetworkView>(self).SetPlayerScope(player, inScope != 0);
}

static ScriptingObjectPtr NetworkView_CUSTOM_INTERNAL_CALL_Find(const NetworkViewID& id)
{
    return ObjectToScriptingObjectImpl(Manager().ViewIDToNetworkView(id));
}

// Network

static int Network_CUSTOM_InitializeServer(int connections, int listenPort, unsigned char useNat)
{
    return Manager().InitializeServer(connections, listenPort, useNat != 0);
}

static int Network_CUSTOM_Internal_InitializeServerDeprecated(int connections, int listenPort)
{
    return Manager().InitializeServer(connections, listenPort, false);
}

static ScriptingStringPtr Network_Get_Custom_PropIncomingPassword()
{
    return CreateScriptingString(Manager().GetIncomingPassword().c_str());
}

static void Network_Set_Custom_PropIncomingPassword(ICallString password)
{
    NetworkManager& manager = Manager();
    manager.SetIncomingPassword(password.AsUTF8());
}

static int Network_Get_Custom_PropLogLevel()
{
    return Manager().GetDebugLevel();
}

static void Network_Set_Custom_PropLogLevel(int level)
{
    Manager().SetDebugLevel(level);
}

static void Network_CUSTOM_InitializeSecurity()
{
    Manager().InitializeSecurity();
}

static int Network_CUSTOM_Internal_ConnectToSingleIP(ICallString address, int remotePort, int listenPort, ICallString password)
{
    NetworkManager& manager = Manager();
    return manager.Connect(address.AsUTF8(), remotePort, listenPort, password.AsUTF8());
}

static int Network_CUSTOM_Internal_ConnectToGuid(ICallString guidText, ICallString password)
{
    NetworkManager& manager = Manager();
    PeerGUID guid;
    guid.FromString(guidText.AsUTF8().c_str());
    return manager.Connect(guid, 0, password.AsUTF8());
}

static int Network_CUSTOM_Internal_ConnectToIPs(ScriptingArrayPtr addresses, int remotePort, int listenPort, ICallString password)
{
    NetworkManager& manager = Manager();
    std::vector<std::string> hosts;
    const int count = addresses != nullptr ? int(mono_array_length(addresses)) : 0;
    hosts.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        hosts.push_back(ScriptingStringToCpp(mono_array_get(addresses, MonoString*, i)));
    return manager.Connect(hosts, remotePort, listenPort, password.AsUTF8());
}

static void Network_CUSTOM_Disconnect(int timeoutMs)
{
    Manager().Disconnect(timeoutMs, true);
}

static void Network_CUSTOM_CloseConnection(int player, unsigned char sendDisconnectionNotification)
{
    Manager().CloseConnection(player, sendDisconnectionNotification != 0);
}

static ScriptingArrayPtr Network_Get_Custom_PropConnections()
{
    NetworkManager& manager = Manager();
    const int count = manager.GetConnectionCount();
    ScriptingArrayPtr players = CreateScriptingArray(GetScriptingManager().GetCommonClasses().networkPlayer, count);
    if (count > 0)
        manager.GetConnections(reinterpret_cast<int*>(mono_array_addr_with_size(players, sizeof(int), 0)), count);
    return players;
}

static int Network_CUSTOM_Internal_GetPlayer()
{
    return Manager().GetPlayerID();
}

static void Network_CUSTOM_Internal_AllocateViewID(NetworkViewID& id)
{
    id = Manager().AllocateViewID();
}

static ScriptingObjectPtr Network_CUSTOM_INTERNAL_CALL_Instantiate(ScriptingObjectPtr prefab, const Vector3f& position,
                                                                   const Quaternionf& rotation, int group)
{
    NetworkManager& manager = Manager();
    Object& object = ResolveBindingObjectOrRaise<Object>(prefab);
    return ObjectToScriptingObjectImpl(manager.Instantiate(object, position, rotation, uint32_t(group)));
}

static void Network_CUSTOM_INTERNAL_CALL_Destroy(const NetworkViewID& id)
{
    Manager().DestroyDelayed(id);
}

static void Network_CUSTOM_DestroyPlayerObjects(int player)
{
    Manager().DestroyPlayerObjects(player);
}

static void Network_CUSTOM_INTERNAL_CALL_Internal_RemoveRPCs(int player, const NetworkViewID& id, uint32_t groupMask)
{
    Manager().RemoveRPCs(player, id, groupMask);
}

static bool Network_Get_Custom_PropIsClient()
{
    return Manager().IsClient();
}

static bool Network_Get_Custom_PropIsServer()
{
    return Manager().IsServer();
}

static int Network_Get_Custom_PropPeerType()
{
    return Manager().GetPeerType();
}

static void Network_CUSTOM_SetLevelPrefix(int prefix)
{
    Manager().SetLevelPrefix(prefix);
}

static int Network_CUSTOM_GetLastPing(int player)
{
    return Manager().GetLastPing(player);
}

static int Network_CUSTOM_GetAveragePing(int player)
{
    return Manager().GetAveragePing(player);
}

static float Network_Get_Custom_PropSendRate()
{
    return Manager().GetSendRate();
}

static void Network_Set_Custom_PropSendRate(float rate)
{
    Manager().SetSendRate(rate);
}

static bool Network_Get_Custom_PropIsMessageQueueRunning()
{
    return Manager().GetMessageQueueRunning();
}

static void Network_Set_Custom_PropIsMessageQueueRunning(unsigned char run)
{
    Manager().SetMessageQueueRunning(run != 0);
}

static void Network_CUSTOM_SetReceivingEnabled(int player, int group, unsigned char enabled)
{
    Manager().SetReceivingGroupEnabled(player, group, enabled != 0);
}

static void Network_CUSTOM_Internal_SetSendingGlobal(int group, unsigned char enabled)
{
    Manager().SetSendingGroupEnabled(group, enabled != 0);
}

static void Network_CUSTOM_Internal_SetSendingSpecific(int player, int group, unsigned char enabled)
{
    Manager().SetSendingGroupEnabled(player, group, enabled != 0);
}

static void Network_CUSTOM_Internal_GetTime(double& time)
{
    time = Manager().GetTime();
}

static int Network_Get_Custom_PropMinimumAllocatableViewIDs()
{
    return Manager().GetMinimumAllocatableViewIDs();
}

static void Network_Set_Custom_PropMinimumAllocatableViewIDs(int count)
{
    Manager().SetMinimumAllocatableViewIDs(count);
}

static bool Network_Get_Custom_PropUseNat()
{
    return Manager().GetUseNat();
}

static void Network_Set_Custom_PropUseNat(unsigned char enabled)
{
    Manager().SetUseNat(enabled != 0);
}

static ScriptingStringPtr Network_Get_Custom_PropNatFacilitatorIP()
{
    NetworkManager& manager = Manager();
    return CreateScriptingString(manager.GetFacilitatorAddress(true).ToString(true).c_str());
}

static void Network_Set_Custom_PropNatFacilitatorIP(ICallString address)
{
    NetworkManager& manager = Manager();
    SetAddressPart(manager.GetFacilitatorAddress(false), address.AsUTF8());
}

static int Network_Get_Custom_PropNatFacilitatorPort()
{
    return Manager().GetFacilitatorAddress(true).port;
}

static void Network_Set_Custom_PropNatFacilitatorPort(int port)
{
    Manager().GetFacilitatorAddress(false).port = uint16_t(port);
}

static int Network_CUSTOM_TestConnection(unsigned char forceTest)
{
    return Manager().TestConnection(false, forceTest != 0);
}

static int Network_CUSTOM_TestConnectionNAT(unsigned char forceTest)
{
    return Manager().TestConnection(true, forceTest != 0);
}

static ScriptingStringPtr Network_Get_Custom_PropConnectionTesterIP()
{
    return CreateScriptingString(Manager().GetConnTesterAddress().ToString(false).c_str());
}

static void Network_Set_Custom_PropConnectionTesterIP(ICallString address)
{
    NetworkManager& manager = Manager();
    SystemAddress tester = manager.GetConnTesterAddress();
    SetAddressPart(tester, address.AsUTF8());
    manager.SetConnTesterAddress(tester);
}

static int Network_Get_Custom_PropConnectionTesterPort()
{
    return Manager().GetConnTesterAddress().port;
}

static void Network_Set_Custom_PropConnectionTesterPort(int port)
{
    NetworkManager& manager = Manager();
    SystemAddress tester = manager.GetConnTesterAddress();
    tester.port = uint16_t(port);
    manager.SetConnTesterAddress(tester);
}

static bool Network_CUSTOM_HavePublicAddress()
{
    return CheckForPublicAddress();
}

static int Network_Get_Custom_PropMaxConnections()
{
    return Manager().GetMaxConnections();
}

static void Network_Set_Custom_PropMaxConnections(int connections)
{
    Manager().SetMaxConnections(connections);
}

static ScriptingStringPtr Network_Get_Custom_PropProxyIP()
{
    return CreateScriptingString(Manager().GetProxyAddress().ToString(false).c_str());
}

static void Network_Set_Custom_PropProxyIP(ICallString address)
{
    NetworkManager& manager = Manager();
    SetAddressPart(manager.GetProxyAddress(), address.AsUTF8());
}

static int Network_Get_Custom_PropProxyPort()
{
    return Manager().GetProxyAddress().port;
}

static void Network_Set_Custom_PropProxyPort(int port)
{
    Manager().GetProxyAddress().port = uint16_t(port);
}

static bool Network_Get_Custom_PropUseProxy()
{
    return Manager().GetUseProxy();
}

static void Network_Set_Custom_PropUseProxy(unsigned char enabled)
{
    Manager().SetUseProxy(enabled != 0);
}

static ScriptingStringPtr Network_Get_Custom_PropProxyPassword()
{
    return CreateScriptingString(Manager().GetProxyPassword().c_str());
}

static void Network_Set_Custom_PropProxyPassword(ICallString password)
{
    NetworkManager& manager = Manager();
    manager.SetProxyPassword(password.AsUTF8());
}

// BitStream

static void BitStream_CUSTOM_Serializeb(ScriptingObjectPtr self, int& value)
{
    bool flag = value != 0;
    PackerOf(self).Serialize(flag);
    value = flag ? 1 : 0;
}

// Only the low byte of the character travels; a read keeps the high byte.
static void BitStream_CUSTOM_Serializec(ScriptingObjectPtr self, uint16_t& value)
{
    BitstreamPacker& packer = PackerOf(self);
    unsigned char low = static_cast<unsigned char>(value & 0xFF);
    packer.Serialize(low);
    value = static_cast<uint16_t>((value & 0xFF00) | low);
}

static void BitStream_CUSTOM_Serializes(ScriptingObjectPtr self, short& value)
{
    PackerOf(self).Serialize(value);
}

static void BitStream_CUSTOM_Serializei(ScriptingObjectPtr self, unsigned int& value)
{
    PackerOf(self).Serialize(value);
}

static void BitStream_CUSTOM_Serializef(ScriptingObjectPtr self, float& value, float maxDelta)
{
    PackerOf(self).Serialize(value, maxDelta);
}

static void BitStream_CUSTOM_INTERNAL_CALL_Serializeq(ScriptingObjectPtr self, Quaternionf& value, float maxDelta)
{
    PackerOf(self).Serialize(value, maxDelta);
}

static void BitStream_CUSTOM_INTERNAL_CALL_Serializev(ScriptingObjectPtr self, Vector3f& value, float maxDelta)
{
    PackerOf(self).Serialize(value, maxDelta);
}

static void BitStream_CUSTOM_INTERNAL_CALL_Serializen(ScriptingObjectPtr self, NetworkViewID& value)
{
    PackerOf(self).Serialize(value);
}

static bool BitStream_Get_Custom_PropIsReading(ScriptingObjectPtr self)
{
    return PackerOf(self).IsReading();
}

static bool BitStream_Get_Custom_PropIsWriting(ScriptingObjectPtr self)
{
    return !PackerOf(self).IsReading();
}

static void BitStream_CUSTOM_Serialize(ScriptingObjectPtr self, MonoString*& value)
{
    BitstreamPacker& packer = PackerOf(self);
    if (packer.IsReading())
    {
        std::string text;
        packer.Serialize(text);
        value = CreateScriptingString(text.c_str());
    }
    else
    {
        std::string text = ScriptingStringToCpp(value);
        packer.Serialize(text);
    }
}

// MasterServer

static ScriptingStringPtr MasterServer_Get_Custom_PropIpAddress()
{
    return CreateScriptingString(MasterServer().GetServerAddress().ToString(false).c_str());
}

static void MasterServer_Set_Custom_PropIpAddress(ICallString address)
{
    MasterServerInterface& masterServer = MasterServer();
    SetAddressPart(masterServer.GetServerAddress(), address.AsUTF8());
}

static int MasterServer_Get_Custom_PropPort()
{
    return MasterServer().GetServerAddress().port;
}

static void MasterServer_Set_Custom_PropPort(int port)
{
    MasterServer().GetServerAddress().port = uint16_t(port);
}

static void MasterServer_CUSTOM_RequestHostList(ICallString gameType)
{
    MasterServerInterface& masterServer = MasterServer();
    masterServer.QueryHostList(gameType.AsUTF8());
}

// One new HostData per host, in list order, filled field by field without its constructor.
static ScriptingArrayPtr MasterServer_CUSTOM_PollHostList()
{
    MasterServerInterface& masterServer = MasterServer();
    ScriptingClassPtr klass = GetScriptingManager().GetCommonClasses().hostData;
    const std::vector<HostData> hosts = masterServer.PollHostList();
    ScriptingArrayPtr array = CreateScriptingArray(klass, int(hosts.size()));
    for (size_t i = 0; i < hosts.size(); ++i)
    {
        const HostData& host = hosts[i];
        ScriptingObjectPtr object = mono_object_new(mono_domain_get(), klass);
        int useNat = host.useNat;
        int connectedPlayers = host.connectedPlayers;
        int playerLimit = host.playerLimit;
        int port = host.port;
        int passwordProtected = host.passwordProtected ? 1 : 0;
        SetHostDataField(object, "m_Nat", &useNat);
        SetHostDataField(object, "m_GameType", CreateScriptingString(host.gameType.c_str()));
        SetHostDataField(object, "m_GameName", CreateScriptingString(host.gameName.c_str()));
        SetHostDataField(object, "m_ConnectedPlayers", &connectedPlayers);
        SetHostDataField(object, "m_PlayerLimit", &playerLimit);
        SetHostDataField(object, "m_IP", StringVectorToMono(host.IP));
        SetHostDataField(object, "m_Port", &port);
        SetHostDataField(object, "m_PasswordProtected", &passwordProtected);
        SetHostDataField(object, "m_Comment", CreateScriptingString(host.comment.c_str()));
        SetHostDataField(object, "m_GUID", CreateScriptingString(host.guid.c_str()));
        mono_array_setref(array, i, object);
    }
    return array;
}

static void MasterServer_CUSTOM_RegisterHost(ICallString gameType, ICallString gameName, ICallString comment)
{
    MasterServerInterface& masterServer = MasterServer();
    masterServer.RegisterHost(gameType.AsUTF8(), gameName.AsUTF8(), comment.AsUTF8());
}

static void MasterServer_CUSTOM_UnregisterHost()
{
    MasterServer().UnregisterHost();
}

static void MasterServer_CUSTOM_ClearHostList()
{
    MasterServer().ClearHostList();
}

static int MasterServer_Get_Custom_PropUpdateRate()
{
    return MasterServer().GetUpdateRate();
}

static void MasterServer_Set_Custom_PropUpdateRate(int seconds)
{
    MasterServer().SetUpdateRate(seconds);
}

static bool MasterServer_Get_Custom_PropDedicatedServer()
{
    return MasterServer().GetDedicatedServer();
}

static void MasterServer_Set_Custom_PropDedicatedServer(unsigned char dedicated)
{
    MasterServer().SetDedicatedServer(dedicated != 0);
}

// NetworkMessageInfo

static ScriptingObjectPtr NetworkMessageInfo_CUSTOM_NullNetworkView()
{
    return nullptr;
}

NERIN_BINDING_FILE(Networking)
