// Network instantiation and destruction: a prefab named by its asset GUID is created on every peer with
// the same fresh view IDs for its views, through the buffered built-in call "__RPCNetworkInstantiate";
// "__RPCNetworkDestroy" destroys a view's game object everywhere.

#include <algorithm>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/RiduRerereviz.h"
#include "Runtime/Mono/ScriptComponentQueries.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkRPC.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// The fields of an instantiation message, read from the payload's start.
struct NetworkInstantiateMessage
{
    uint32_t group = 0;
    NerinGUID guid;
    uint8_t componentIndex = 0;
    Vector3f position = Vector3f(0, 0, 0);
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    std::vector<NetworkViewID> ids;
};

namespace
{
constexpr int kModeAllBuffered = kRPCTargetAll | kRPCBuffered;
constexpr uint8_t kGameObjectIndex = 255;

// Hands out view IDs to the views of a hierarchy in hierarchy order (a game object's views in component
// order, then its children's, recursively), or only counts them. `cursor` walks `ids`; when the IDs run
// out the remaining views keep theirs and `count` becomes -1.
void GetSetNetworkViewIDs(Transform& transform, const NetworkViewID*& cursor, int& count, bool set)
{
    Nerin::GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (!object.GetComponentAtIndex(i).IsDerivedFrom(ClassID(NetworkView)))
            continue;
        if (!set)
        {
            ++count;
            continue;
        }
        if (count <= 0)
        {
            count = -1;
            continue;
        }
        static_cast<NetworkView&>(object.GetComponentAtIndex(i)).SetViewID(*cursor++);
        --count;
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        GetSetNetworkViewIDs(*transform.GetChild(i), cursor, count, set);
}

void RecursiveOnNetworkInstantiate(Transform& transform, uint64_t timestampMs, const SystemAddress& sender)
{
    Nerin::GameObject& object = transform.GetGameObject();
    for (int i = 0; i < object.GetComponentCount(); ++i)
    {
        if (!object.GetComponentAtIndex(i).IsDerivedFrom(ClassID(RiduRerereviz)))
            continue;
        RiduRerereviz& behaviour = static_cast<RiduRerereviz&>(object.GetComponentAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
        {
            if (NetworkManager* manager = GetNetworkManagerPtr())
                manager->NetworkError(&object, "Network instantiated object, %s, has a missing script component attached",
                                      object.GetName());
            continue;
        }
        if (ScriptingMethodPtr method = behaviour.GetMethod(kNetworkInstantiate))
        {
            BitStream empty;
            UnpackAndInvokeRPCMethod(behaviour, method, empty, sender, NetworkViewID(), timestampMs, &behaviour);
        }
    }
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        RecursiveOnNetworkInstantiate(*transform.GetChild(i), timestampMs, sender);
}

bool ReadInstantiateMessage(BitStream& payload, NetworkInstantiateMessage& message)
{
    uint32_t count = 0;
    bool read = payload.Read(message.group);
    for (uint32_t& word : message.guid.data)
        read = read && payload.Read(word);
    read = read && payload.Read(message.componentIndex);
    BitstreamPacker packer(payload, true);
    packer.Serialize(message.position, 0.0f);
    packer.Serialize(message.rotation, 0.0f);
    read = read && packer.IsReadOK() && payload.Read(count);
    // Every ID takes at least 16 bits: a count the payload cannot hold is a lie.
    if (!read || uint64_t(count) * 16 > payload.GetNumberOfUnreadBits())
        return false;
    message.ids.resize(count);
    for (NetworkViewID& id : message.ids)
        if (!id.Read(payload))
            return false;
    return true;
}

Transform* TransformOf(Object& clone)
{
    if (clone.IsDerivedFrom(ClassID(GameObject)))
        return static_cast<Nerin::GameObject&>(clone).QueryTransform();
    if (clone.IsDerivedFrom(ClassID(Component)))
        if (Nerin::GameObject* object = static_cast<Nerin::Component&>(clone).GetGameObjectPtr())
            return object->QueryTransform();
    return nullptr;
}
}

Object* NetworkManager::Instantiate(Object& prefab, const Vector3f& position, const Quaternionf& rotation, uint32_t group)
{
    if (m_PeerType == kDisconnected)
    {
        NetworkError(nullptr, "Failed Network.Instantiate because we are not connected.");
        return nullptr;
    }
    Nerin::GameObject* object = nullptr;
    if (prefab.IsDerivedFrom(ClassID(GameObject)))
        object = static_cast<Nerin::GameObject*>(&prefab);
    else if (prefab.IsDerivedFrom(ClassID(Component)))
        object = static_cast<Nerin::Component&>(prefab).GetGameObjectPtr();
    if (!object)
    {
        NetworkError(nullptr, "The prefab '%s' reference must be a component or game object.", prefab.GetName());
        return nullptr;
    }
    const auto guid = m_PrefabToAsset.find(object->GetInstanceID());
    if (guid == m_PrefabToAsset.end())
    {
        NetworkError(nullptr, "The object %s must be a prefab in the project view.", prefab.GetName());
        return nullptr;
    }
    const uint8_t componentIndex = object == &prefab
        ? kGameObjectIndex : uint8_t(object->GetComponentIndex(static_cast<Nerin::Component*>(&prefab)));

    int count = 0;
    const NetworkViewID* none = nullptr;
    if (Transform* transform = object->QueryTransform())
        GetSetNetworkViewIDs(*transform, none, count, false);
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    for (NetworkViewID& id : ids)
        id = AllocateViewID();

    BitStream payload;
    payload.Write(group);
    for (uint32_t word : guid->second.data)
        payload.Write(word);
    payload.Write(componentIndex);
    BitstreamPacker packer(payload, false);
    Vector3f place = position;
    Quaternionf turn = rotation;
    packer.Serialize(place, 0.0f);
    packer.Serialize(turn, 0.0f);
    payload.Write(uint32_t(count));
    for (NetworkViewID& id : ids)
        id.Write(payload);

    PerformRPC("__RPCNetworkInstantiate", kModeAllBuffered, payload, ids.empty() ? NetworkViewID() : ids.front(), group);
    (void)payload.SetReadOffset(0);
    return NetworkInstantiateImpl(payload, m_Peer->GetInternalID(), PeerGetTime());
}

Object* NetworkManager::NetworkInstantiateImpl(BitStream& payload, const SystemAddress& sender, uint64_t timestampMs)
{
    NetworkInstantiateMessage message;
    if (!ReadInstantiateMessage(payload, message))
    {
        NetworkError(nullptr, "Network.Instantiate received a damaged instantiation message; nothing was created.");
        return nullptr;
    }
    return InstantiateFromMessage(message, sender, timestampMs);
}

Object* NetworkManager::InstantiateFromMessage(const NetworkInstantiateMessage& message, const SystemAddress& sender,
                                               uint64_t timestampMs)
{
    const NerinGUID& guid = message.guid;
    const uint8_t componentIndex = message.componentIndex;
    const std::vector<NetworkViewID>& ids = message.ids;
    const uint32_t count = uint32_t(ids.size());

    const auto found = m_AssetToPrefab.find(guid);
    if (found == m_AssetToPrefab.end())
    {
        NetworkError(nullptr, "Network.Instantiate on the receiving client failed because the asset couldn't be found in the project");
        return nullptr;
    }
    Nerin::GameObject* prefab = found->second;
    if (!prefab)
    {
        NetworkError(nullptr, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = prefab;
    if (componentIndex != kGameObjectIndex)
    {
        if (componentIndex >= prefab->GetComponentCount())
        {
            NetworkError(nullptr, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = &prefab->GetComponentAtIndex(componentIndex);
    }

    TempRemapTable cloned;
    Object* clone = InstantiateObject(*source, message.position, message.rotation, cloned);
    if (!clone)
        return nullptr;
    Transform* transform = TransformOf(*clone);
    if (transform)
    {
        const NetworkViewID* cursor = ids.data();
        int left = int(count);
        GetSetNetworkViewIDs(*transform, cursor, left, true);
        if (left != 0)
            NetworkError(nullptr, "Network.Instantiate received non-matching number of view id's as contained in prefab");
    }
    AwakeAndActivateClonedObjects(cloned);
    if (transform)
        RecursiveOnNetworkInstantiate(*transform, timestampMs, sender);
    return clone;
}

void NetworkManager::RPCNetworkInstantiate(NetworkManager& manager, RPCParameters* parameters)
{
    BitStream payload(parameters->input, (size_t(parameters->numberOfBitsOfData) + 7) / 8);
    payload.SetWriteOffset(parameters->numberOfBitsOfData);
    uint32_t group = 0;
    if (!payload.Read(group))
    {
        manager.NetworkError(nullptr, "Network.Instantiate received a damaged instantiation message; nothing was created.");
        return;
    }
    if (manager.GetPlayerEntry(parameters->sender) == nullptr ||
        !manager.MayReceiveFromPlayer(parameters->sender, int(group % 32u)))
    {
        manager.NetworkInfo(nullptr, "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    // A client instantiates with view IDs of its own batches only, so that it cannot take over the
    // views of the server or of other players.
    if (manager.IsServer())
    {
        (void)payload.SetReadOffset(0);
        NetworkInstantiateMessage message;
        if (!ReadInstantiateMessage(payload, message))
        {
            manager.NetworkError(nullptr, "Network.Instantiate received a damaged instantiation message; nothing was created.");
            return;
        }
        const int sender = manager.GetIndexFromSystemAddress(parameters->sender);
        for (const NetworkViewID& id : message.ids)
        {
            const int owner = manager.GetNetworkViewIDOwner(id);
            if (owner != sender)
            {
                manager.NetworkError(nullptr, "Network.Instantiate from player %d refused: view ID '%s' belongs to player %d; nothing was created.",
                                      sender, id.ToString().c_str(), owner);
                return;
            }
        }
        manager.InstantiateFromMessage(message, parameters->sender, parameters->remoteTimestamp);
    }
    else
    {
        (void)payload.SetReadOffset(0);
        manager.NetworkInstantiateImpl(payload, parameters->sender, parameters->remoteTimestamp);
    }
    (void)payload.SetReadOffset(0);
    manager.PeformRPCRelayAll(parameters->functionName ? parameters->functionName : "__RPCNetworkInstantiate",
                               kModeAllBuffered, NetworkViewID(), group, parameters->remoteTimestamp, parameters->sender,
                               payload);
}

void NetworkManager::DestroyDelayed(const NetworkViewID& viewID)
{
    if (m_DebugLevel > 0)
        LogString(Format("Destroying object with view ID '%s'", viewID.ToString().c_str()));
    NetworkView* view = ViewIDToNetworkView(viewID);
    if (!view)
    {
        ErrorString("Couldn't destroy object because the associate network view was not found");
        return;
    }
    const uint32_t group = view->GetGroup();
    DestroyObjectFromScripting(view->GetGameObjectPtr(), 0.0f);
    BitStream payload;
    viewID.Write(payload);
    if (IsClient())
    {
        if (const PlayerTable* server = GetPlayerEntry(0))
            PerformRPCSpecificTarget("__RPCNetworkDestroy", *server, payload, group);
        return;
    }
    BroadcastRPC("__RPCNetworkDestroy", payload, HIGH_PRIORITY, kUnassignedSystemAddress, nullptr, group);
}

void NetworkManager::RPCNetworkDestroy(NetworkManager& manager, RPCParameters* parameters)
{
    BitStream payload(parameters->input, (size_t(parameters->numberOfBitsOfData) + 7) / 8);
    payload.SetWriteOffset(parameters->numberOfBitsOfData);
    NetworkViewID viewID;
    if (!viewID.Read(payload))
    {
        manager.NetworkError(nullptr, "Network.Destroy received without a readable view ID; the call was dropped.");
        return;
    }
    manager.NetworkLog(nullptr, "Network destroying view ID '%s'", viewID.ToString().c_str());

    // Only the view's owner (or the server) may destroy it through the server; a client takes destroys
    // only from its server.
    const int sender = manager.GetIndexFromSystemAddress(parameters->sender);
    const bool allowed = manager.IsServer()
        ? sender != -1 && (sender == manager.GetNetworkViewIDOwner(viewID) || sender == manager.GetPlayerID())
        : parameters->sender == manager.GetServerAddress();
    if (!allowed)
    {
        manager.NetworkError(nullptr, "Network.Destroy of view ID '%s' from %s refused: only the view's owner or the server may destroy it.",
                              viewID.ToString().c_str(), parameters->sender.ToString().c_str());
        return;
    }

    uint32_t group = 0;
    if (NetworkView* view = manager.ViewIDToNetworkView(viewID))
    {
        group = view->GetGroup();
        DestroyObjectFromScripting(view->GetGameObjectPtr(), 0.0f);
    }
    else
        manager.NetworkError(nullptr, "Couldn't perform remote Network.Destroy because the network view '%s' could not be located.",
                              viewID.ToString().c_str());
    if (manager.IsServer())
    {
        (void)payload.SetReadOffset(0);
        manager.BroadcastRPC("__RPCNetworkDestroy", payload, HIGH_PRIORITY, parameters->sender, nullptr, group);
    }
}

void NetworkManager::DestroyPlayerObjects(int playerIndex)
{
    if (IsClient() && playerIndex != m_PlayerID)
    {
        NetworkError(nullptr, "A client can only destroy his own player objects, %d is a remote player", playerIndex);
        return;
    }
    NetworkInfo(nullptr, "Destroying objects belonging to player %d", playerIndex);
    // Destroying a view takes it out of the lists: walk copies and check each view is still listed.
    int destroyed = 0;
    for (const std::vector<NetworkView*>* list : { &m_SyncedViews, &m_NonSyncedViews })
    {
        const std::vector<NetworkView*> views = *list;
        for (NetworkView* view : views)
        {
            if (std::find(m_AllViews.begin(), m_AllViews.end(), view) == m_AllViews.end())
                continue;
            if (GetNetworkViewIDOwner(view->GetViewID()) != playerIndex)
                continue;
            DestroyDelayed(view->GetViewID());
            ++destroyed;
        }
    }
    if (destroyed == 0)
        LogString(Format("No objects for the given player ID were deleted %d", playerIndex));
}
