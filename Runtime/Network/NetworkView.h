#pragma once
// NetworkView (class 148): the component that names its game object on every peer by a view ID and says
// how the observed component's state is synchronised (0 off, 1 reliable delta-compressed, 2
// unreliable). It builds the state messages of its observed component (127 update, 128 initial state),
// delta-coded against the last state sent when reliable, and applies received ones; it keeps per init
// index whether that player is in scope and has had the initial state. Observed transforms are packed;
// other classes are logged as unsupported. The manager's update sends the views' state at its send
// rate and hands each received state message to its view. Views also carry the scripts' remote calls
// (NetworkRPC.h packs and invokes them): a call names a method of the scripts on the view's game
// object. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace Nerin { class Component; }
class BitStream;
class NetworkManager;
struct NetworkMessageInfo;
struct RPCParameters;

class NetworkView : public Behaviour
{
    NERIN_DECLARE_OBJECT(NetworkView, Behaviour)
    DECLARE_OBJECT_SERIALIZE(NetworkView)
public:
    NetworkView(MemLabelId label, ObjectCreationMode mode);
    ~NetworkView() override;

    // Awoken views join the manager's list of all views (which finds them by ID); enabled ones also its
    // list of synchronised or non-synchronised views, by the mode they have when enabled.
    // A scene ID loaded from a file takes the manager's current level prefix.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Observes the game object's transform when the observed object is gone.
    void Reset() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetStateSynchronization() const { return m_StateSynchronization; }
    void SetStateSynchronization(int mode) { m_StateSynchronization = mode; }
    PPtr<Nerin::Component> GetObserved() const { return m_Observed; }
    void SetObserved(PPtr<Nerin::Component> observed) { m_Observed = observed; }
    const NetworkViewID& GetViewID() const { return m_ViewID; }
    // Stores the ID and its owner: this peer when it allocated the ID, on a server the player holding the
    // ID's batch, else nobody.
    void SetViewID(const NetworkViewID& id);
    const SystemAddress& GetOwnerAddress() const { return m_OwnerPeer; }

    // Groups 0 to 31; others are refused with an error and leave the group.
    void SetGroup(unsigned group);
    unsigned GetGroup() const { return m_SyncGroup; }

    // Per init index: whether the initial state went out (0 beyond what is known), whether the player
    // is in scope (an unknown index is put in scope first).
    bool GetInitStateStatus(int initIndex) const;
    void SetInitState(int initIndex, bool sent);
    void SetScope(unsigned initIndex, bool inScope);
    bool CheckScope(int initIndex);
    // Forgets which players had the initial state and the owner (a disconnect).
    void ClearInitStateAndOwner();
    // Scope by player index; false, with an error, for a player not connected.
    bool SetPlayerScope(int playerIndex, bool inScope);

    // Sends this view's state to the selected players: with broadcast everyone but target, else target
    // (a client sends to the server). Players in scope get the initial state (128) the first time, then
    // updates (127) only when the state changed; reliable views delta-code against the last state sent.
    void Send(const SystemAddress& target, bool broadcast);
    void SendToAllButOwner() { Send(m_OwnerPeer, true); }

    // Resets the stream and writes a state message (127 or 128) of the observed component, against the
    // reference bytes (null for none) into newState (null: without state buffers). Returns whether the
    // state differs from the reference; false, with an error, for an observed class with no serializer.
    bool Pack(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* refData, int& refSize, int messageID);
    // Applies a received state message whose header (up to and with the view ID) was read already.
    void Unpack(BitStream& stream, NetworkMessageInfo& info, int messageID);

    // The last state sent and received (the references of the next messages), for the manager's sends.
    std::vector<uint8_t>& GetSentStateBuffer() { return m_SentStateBuffer; }

    // A script remote call of this view: mode bits 0-1 the target (0 server, 1 others, 2 all: this peer
    // runs it first, 3 one player), bit 2 buffered by the server. `arguments` is the managed argument
    // array (null: none).
    void RPCCall(const std::string& name, int mode, ScriptingArrayPtr arguments);
    void RPCCallSpecificTarget(const std::string& name, int player, ScriptingArrayPtr arguments);
    // The handler of every script remote call, which the network manager runs for a name the scripts'
    // methods carry with the RPC attribute.
    static void NetworkViewRPCCallScript(NetworkManager& manager, RPCParameters* parameters);
    const std::vector<uint8_t>& GetReceivedStateBuffer() const { return m_ReceivedStateBuffer; }
    bool HasReceivedInitialState() const { return m_InitialStateReceived; }

private:
    // The checks every call makes before packing (a connection, the view's group enabled for sending, a
    // game object) and the view ID written into the stream; null (logged) when the call cannot go.
    NetworkManager* BeginRPC(const std::string& name, BitStream& stream);

    int32_t m_StateSynchronization = 1;
    PPtr<Nerin::Component> m_Observed;
    NetworkViewID m_ViewID;
    unsigned m_SyncGroup = 0;
    std::vector<bool> m_InitialStateSent;
    std::vector<bool> m_InScope;
    std::vector<uint8_t> m_SentStateBuffer;
    std::vector<uint8_t> m_ReceivedStateBuffer;
    bool m_InitialStateReceived = false;
    SystemAddress m_OwnerPeer;
};

template<class TransferFunction>
void NetworkView::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_StateSynchronization, "m_StateSynchronization");
    transfer.Transfer(m_Observed, "m_Observed");
    transfer.Transfer(m_ViewID, "m_ViewID");
}

void RegisterClass_NetworkView();
