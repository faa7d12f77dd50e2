#include "Runtime/Network/NetworkView.h"

#include <string>
#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkMessageInfo.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/StateSerializers.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_CLASS(NetworkView, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(NetworkView)
INSTANTIATE_TEMPLATE_TRANSFER(NetworkView)

namespace
{
constexpr int kReliableDeltaCompressed = 1;
constexpr unsigned kGroupCount = 32;

// Errors are written even without a manager; information and traces follow the manager's debug level.
void ViewError(Object* context, const std::string& text)
{
    if (const NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetworkError(context, "%s", text.c_str());
    else
        DebugStringToFile(text.c_str(), 0, __FILE__, __LINE__, kError, context ? context->GetInstanceID() : 0);
}

void ViewInfo(Object* context, const std::string& text)
{
    if (const NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetworkInfo(context, "%s", text.c_str());
}

void ViewLog(Object* context, const std::string& text)
{
    if (const NetworkManager* manager = GetNetworkManagerPtr())
        manager->NetworkLog(context, "%s", text.c_str());
}

void SetBit(std::vector<bool>& bits, size_t index, bool value)
{
    if (index >= bits.size())
        bits.resize(index + 1, false);
    bits[index] = value;
}
}

NetworkView::NetworkView(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

NetworkView::~NetworkView()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RemoveNetworkView(this);
}

void NetworkView::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        manager->AddAllNetworkView(this);
        if ((mode & kDidLoadFromDisk) != 0 && m_ViewID.IsSceneID())
            m_ViewID.ReplaceLevelPrefix(manager->GetLevelPrefix());
    }
}

void NetworkView::Reset()
{
    Super::Reset();
    if (!static_cast<Nerin::Component*>(m_Observed))
        if (Nerin::GameObject* object = GetGameObjectPtr())
            m_Observed = PPtr<Nerin::Component>(object->QueryTransform());
}

void NetworkView::AddToManager()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (!manager)
        return;
    if (m_StateSynchronization != 0)
        manager->AddNetworkView(this);
    else
        manager->AddNonSyncNetworkView(this);
}

void NetworkView::RemoveFromManager()
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
        manager->RemoveFromSyncLists(this);
}

void NetworkView::SetGroup(unsigned group)
{
    if (group >= kGroupCount)
    {
        ViewError(this, "Groups must be between 0 and 31.");
        return;
    }
    m_SyncGroup = group;
}

bool NetworkView::GetInitStateStatus(int initIndex) const
{
    return initIndex >= 0 && size_t(initIndex) < m_InitialStateSent.size() && m_InitialStateSent[size_t(initIndex)];
}

void NetworkView::SetInitState(int initIndex, bool sent)
{
    if (initIndex < 0)
        return;
    if (size_t(initIndex) < m_InitialStateSent.size())
    {
        m_InitialStateSent[size_t(initIndex)] = sent;
        ViewInfo(this, Format("Initial state being sent to index %d", initIndex));
    }
    else if (sent)
        SetBit(m_InitialStateSent, size_t(initIndex), true);
}

void NetworkView::SetScope(unsigned initIndex, bool inScope)
{
    const bool grew = initIndex >= m_InScope.size();
    if (grew)
        m_InScope.resize(size_t(initIndex) + 1, true);
    m_InScope[initIndex] = inScope;
    ViewInfo(this, Format(grew ? "New scope index %d is now %s scope for %s" : "Scope index %d is now %s scope for %s",
                          int(initIndex), inScope ? "in" : "out of", m_ViewID.ToString().c_str()));
}

bool NetworkView::CheckScope(int initIndex)
{
    if (initIndex < 0)
        return false;
    if (size_t(initIndex) >= m_InScope.size())
        SetScope(unsigned(initIndex), true);
    return m_InScope[size_t(initIndex)];
}

void NetworkView::ClearInitStateAndOwner()
{
    m_InitialStateSent.clear();
    m_OwnerPeer = SystemAddress();
}

bool NetworkView::SetPlayerScope(int playerIndex, bool inScope)
{
    if (NetworkManager* manager = GetNetworkManagerPtr())
    {
        for (const PlayerTable& player : manager->GetPlayerAddresses())
        {
            if (player.playerIndex == playerIndex && player.initIndex != -1)
            {
                SetScope(unsigned(player.initIndex), inScope);
                return true;
            }
        }
    }
    ViewError(this, Format("Player index %d not found when setting scope in network view %s", playerIndex,
                           m_ViewID.ToString().c_str()));
    return false;
}

bool NetworkView::Pack(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* refData, int& refSize,
                       int messageID)
{
    Nerin::Component* observed = m_Observed;
    const NetworkManager* manager = GetNetworkManagerPtr();
    stream.Reset();
    if (manager && manager->GetUseProxy() && manager->IsClient())
        stream.Write(uint8_t(kNetMsgToServerViaProxy));
    stream.Write(uint8_t(kIDTimestamp));
    stream.Write(uint64_t(manager ? manager->GetTimestamp() : PeerGetTime()));
    stream.Write(uint8_t(messageID));
    m_ViewID.Write(stream);

    // Without a new-state vector the packer works without state buffers.
    BitstreamPacker packer(stream, newState, refData, refSize, false);
    NetworkMessageInfo info;
    info.viewID = m_ViewID;
    int result = observed ? SerializeObserved(*observed, packer, info) : -1;
    if (result < 0 && observed)
        ViewError(this, Format("Network View synchronization of  %s is not supported. Pack the state manually from a script.",
                               observed->GetClassName().c_str()));
    return result > 0;
}

void NetworkView::Unpack(BitStream& stream, NetworkMessageInfo& info, int messageID)
{
    if (messageID == kNetMsgInitialState)
    {
        m_InitialStateReceived = true;
        m_ReceivedStateBuffer.clear();
    }
    else if (m_StateSynchronization == kReliableDeltaCompressed && !m_InitialStateReceived)
    {
        ViewError(this, Format("Received state update for view ID %s but no initial state has ever been sent. Ignoring message.\n",
                               m_ViewID.ToString().c_str()));
        return;
    }
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    std::vector<uint8_t> scratch;
    BitstreamPacker packer = delta ? BitstreamPacker(stream, &scratch, m_ReceivedStateBuffer.data(),
                                                     int(m_ReceivedStateBuffer.size()), true)
                                   : BitstreamPacker(stream, true);

    Nerin::Component* observed = m_Observed;
    if (!observed)
    {
        DebugStringToFile("Receiving state for an object whose network view exists but the observed object no longer exists",
                          0, __FILE__, __LINE__, kLog, GetInstanceID());
        return;
    }
    if (SerializeObserved(*observed, packer, info) < 0)
    {
        ViewError(this, "Network View synchronization error. Received packet but the observed class is not supported as a synchronization type");
        return;
    }
    ViewLog(this, Format("Received state update for view ID %s\n", m_ViewID.ToString().c_str()));
    if (delta)
        m_ReceivedStateBuffer.swap(scratch);
}

void NetworkView::SetViewID(const NetworkViewID& id)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (!manager)
    {
        m_ViewID = id;
        return;
    }
    manager->NetworkLog(this, "Assigning a view ID: old view ID '%s', new view ID '%s'\n", m_ViewID.ToString().c_str(),
                        id.ToString().c_str());
    m_OwnerPeer = SystemAddress();
    if (manager->WasViewIdAllocatedByMe(id))
        m_OwnerPeer = manager->GetPeer()->GetInternalID();
    else if (manager->IsServer())
    {
        if (const PlayerTable* owner = manager->GetPlayerEntry(manager->GetNetworkViewIDOwner(id)))
            m_OwnerPeer = owner->playerAddress;
    }
    m_ViewID = id;
}

namespace
{
void SendState(NetworkManager& manager, const BitStream& message, const std::vector<PlayerTable>& players,
               PacketReliability reliability, bool initial, bool broadcast, const NetworkViewID& viewID)
{
    PeerInterface& peer = *manager.GetPeer();
    for (const PlayerTable& player : players)
    {
        if (!player.relayed)
        {
            if (!peer.Send(&message, HIGH_PRIORITY, reliability, 0, player.playerAddress, false))
                manager.NetworkError(nullptr, initial ? "Failed to send initial update" : "Failed to send state update");
            continue;
        }
        BitStream relayed;
        relayed.Write(uint8_t(kNetMsgToClientViaProxy));
        relayed.Write(player.playerAddress);
        relayed.WriteStream(message);
        if (!peer.Send(&relayed, HIGH_PRIORITY, reliability, 0, manager.GetProxyAddress(), false))
            manager.NetworkError(nullptr, initial ? "Failed to send relayed initial update" : "Failed to send relayed state update");
        manager.NetworkLog(nullptr, initial ? "Sending initial state relay message through proxy, destination is %s"
                                            : "Sending state update relay message through proxy, destination is %s",
                           player.playerAddress.ToString().c_str());
    }
    manager.NetworkLog(nullptr, initial ? "Sending generic initial state update, broadcast %s, view ID '%s'\n"
                                        : "Sending generic state update, broadcast %s, view ID '%s'\n",
                       broadcast ? "on" : "off", viewID.ToString().c_str());
}
}

void NetworkView::Send(const SystemAddress& target, bool broadcast)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (!manager || !manager->GetPeer())
        return;
    const std::vector<PlayerTable> players = manager->GetPlayerAddresses();
    std::vector<PlayerTable> updates, initials;
    for (const PlayerTable& player : players)
    {
        const bool selected = manager->IsClient() ||
            (((broadcast && player.playerAddress != target) || (!broadcast && player.playerAddress == target)) &&
             manager->MaySendToPlayer(player.playerAddress, int(m_SyncGroup)));
        if (!selected || player.initIndex < 0)
            continue;
        const size_t index = size_t(player.initIndex);
        if (index >= m_InScope.size())
            SetScope(unsigned(index), true);
        else if (!m_InScope[index])
            continue;
        if (GetInitStateStatus(player.initIndex))
            updates.push_back(player);
        else
        {
            initials.push_back(player);
            SetInitState(player.initIndex, true);
        }
    }
    const bool delta = m_StateSynchronization == kReliableDeltaCompressed;
    const PacketReliability reliability = delta ? RELIABLE_ORDERED : UNRELIABLE_SEQUENCED;
    BitStream message;
    if (!updates.empty())
    {
        std::vector<uint8_t> scratch;
        scratch.reserve(m_SentStateBuffer.capacity());
        int refSize = int(m_SentStateBuffer.size());
        if (Pack(message, delta ? &scratch : nullptr, m_SentStateBuffer.data(), refSize, kNetMsgStateUpdate))
        {
            SendState(*manager, message, updates, reliability, false, broadcast, m_ViewID);
            m_SentStateBuffer.swap(scratch);
        }
    }
    if (!initials.empty())
    {
        std::vector<uint8_t> scratch;
        int refSize = 0;
        (void)Pack(message, delta ? &scratch : nullptr, nullptr, refSize, kNetMsgInitialState);
        SendState(*manager, message, initials, RELIABLE_ORDERED, true, broadcast, m_ViewID);
        m_SentStateBuffer.swap(scratch);
    }
}

// Remote calls

NetworkManager* NetworkView::BeginRPC(const std::string& name, BitStream& stream)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    if (!manager || manager->GetPeerType() == kDisconnected)
    {
        ViewError(this, "Can't send RPC function since no connection was started.");
        return nullptr;
    }
    if (!manager->MaySend(int(m_SyncGroup)))
    {
        ViewInfo(this, Format("RPC %s is ignored since the group of its network view is disabled.", name.c_str()));
        return nullptr;
    }
    if (!GetGameObjectPtr())
        return nullptr;
    m_ViewID.Write(stream);
    return manager;
}

void NetworkView::RPCCall(const std::string& name, int mode, ScriptingArrayPtr arguments)
{
    BitStream stream;
    NetworkManager* manager = BeginRPC(name, stream);
    if (!manager)
        return;
    Nerin::GameObject* object = GetGameObjectPtr();
    stream.WriteBits(uint64_t(mode & 7), kRPCModeBits);
    const size_t header = stream.GetNumberOfBitsUsed();
    if (!PackRPCParameters(*object, name.c_str(), stream, arguments, this))
        return;
    if ((mode & 3) == kRPCTargetAll)
    {
        (void)stream.SetReadOffset(header);
        UnpackAndInvokeRPCMethod(*object, name.c_str(), stream, manager->GetPeer()->GetInternalID(), m_ViewID,
                                 manager->GetTimestamp(), this);
    }
    manager->PerformRPC(name, mode, stream, m_ViewID, m_SyncGroup);
}

void NetworkView::RPCCallSpecificTarget(const std::string& name, int player, ScriptingArrayPtr arguments)
{
    BitStream stream;
    NetworkManager* manager = BeginRPC(name, stream);
    if (!manager)
        return;
    Nerin::GameObject* object = GetGameObjectPtr();
    stream.WriteBits(uint64_t(kRPCTargetSpecific), kRPCModeBits);
    PlayerTable target;
    if (const PlayerTable* entry = manager->GetPlayerEntry(player))
    {
        stream.Write(false);
        target = *entry;
    }
    else if (manager->IsClient())
    {
        // Another client: the server relays the call.
        stream.Write(true);
        stream.Write(int32_t(player));
        if (const PlayerTable* server = manager->GetPlayerEntry(0))
            target = *server;
        else
            target.playerAddress = manager->GetServerAddress();
    }
    else
    {
        ViewError(this, "Can't send RPC function because the target is not connected to the server.");
        return;
    }
    if (!PackRPCParameters(*object, name.c_str(), stream, arguments, this))
        return;
    manager->PerformRPCSpecificTarget(name, target, stream, m_SyncGroup);
}

void NetworkView::NetworkViewRPCCallScript(NetworkManager& manager, RPCParameters* parameters)
{
    if (!parameters->functionName)
        return;
    const std::string name = parameters->functionName;
    BitStream stream(parameters->input, (size_t(parameters->numberOfBitsOfData) + 7) / 8);
    stream.SetWriteOffset(parameters->numberOfBitsOfData);
    NetworkViewID viewID;
    uint64_t mode = 0;
    if (!viewID.Read(stream) || !stream.ReadBits(mode, kRPCModeBits))
    {
        manager.NetworkError(nullptr, "Received RPC '%s' without its view ID and mode; the call was dropped.", name.c_str());
        return;
    }
    manager.NetworkLog(nullptr, "Received RPC '%s'- mode %d - sender %s", name.c_str(), int(mode),
                        parameters->sender.ToString().c_str());

    if ((mode & 3) == kRPCTargetSpecific && stream.GetNumberOfUnreadBits() > 0)
    {
        bool relay = false;
        (void)stream.ReadBit(relay);
        if (relay)
        {
            // Only a server relays, and only the calls of its connected players.
            if (!manager.IsServer() || manager.GetIndexFromSystemAddress(parameters->sender) == -1)
            {
                manager.NetworkError(nullptr, "RPC '%s' to relay from %s refused: only a server relays, and only for a connected player.",
                                      name.c_str(), parameters->sender.ToString().c_str());
                return;
            }
            int32_t target = 0;
            if (!stream.Read(target))
            {
                manager.NetworkError(nullptr, "Received RPC '%s' to relay without its target; the call was dropped.", name.c_str());
                return;
            }
            BitStream relayed;
            viewID.Write(relayed);
            relayed.WriteBits(mode, kRPCModeBits);
            relayed.Write(false);
            relayed.WriteUnread(stream);
            manager.PerformRPCRelaySpecific(name, relayed, int(target));
            return;
        }
    }

    NetworkView* view = manager.ViewIDToNetworkView(viewID);
    if (!view)
    {
        manager.NetworkWarning(nullptr, "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist",
                                name.c_str(), viewID.ToString().c_str());
        return;
    }
    if (!manager.MayReceiveFromPlayer(parameters->sender, int(view->GetGroup())))
    {
        manager.NetworkInfo(nullptr, "RPC %s is ignored since the group of the network view is disabled.", name.c_str());
        return;
    }
    BitStream received(parameters->input, (size_t(parameters->numberOfBitsOfData) + 7) / 8);
    received.SetWriteOffset(parameters->numberOfBitsOfData);
    manager.PeformRPCRelayAll(name, int(mode), viewID, view->GetGroup(), parameters->remoteTimestamp,
                               parameters->sender, received);
    if (Nerin::GameObject* object = view->GetGameObjectPtr())
        UnpackAndInvokeRPCMethod(*object, name.c_str(), stream, parameters->sender, viewID, parameters->remoteTimestamp, view);
}
