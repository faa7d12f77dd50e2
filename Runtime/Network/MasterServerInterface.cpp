#include "Runtime/Network/MasterServerInterface.h"

#include <cmath>
#include <cstring>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/Utility/NetworkUtility.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

NERIN_IMPLEMENT_CLASS(MasterServerInterface, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MasterServerInterface)
INSTANTIATE_TEMPLATE_TRANSFER(MasterServerInterface)

const char* const kDefaultMasterServerHost = "";

namespace
{
const char kResolveError[] = "Cannot resolve master server address, you must be connected to the internet before using it or set the address to something accessible to you.";
const int kAddressSlotBytes = 16;

enum : uint8_t
{
    kMasterServerRowID = 200,
    kMasterServerRedirect = 201,
    kMasterServerText = 202
};

// The columns of a host-list row: the master server's own four, the eight of the registration in
// m_RowCells order, and the host's GUID text.
enum HostColumn
{
    kColumnUseNat = 4,
    kColumnGameName,
    kColumnConnectedPlayers,
    kColumnPlayerLimit,
    kColumnPasswordProtected,
    kColumnIPAddress,
    kColumnPort,
    kColumnComment,
    kColumnGUID,
    kHostColumnCount
};

const char* const kCellNames[MasterServerInterface::kRowCellCount] = {
    "NAT", "Game name", "Connected players", "Player limit", "Password protected", "IP address", "Port", "Comment"
};
const DatabaseCellType kCellTypes[MasterServerInterface::kRowCellCount] = {
    DatabaseCellType::Numeric, DatabaseCellType::String,  DatabaseCellType::Numeric, DatabaseCellType::Numeric,
    DatabaseCellType::Numeric, DatabaseCellType::Binary, DatabaseCellType::Numeric, DatabaseCellType::String
};

bool SameCell(const DatabaseCell& a, const DatabaseCell& b)
{
    return !a.isEmpty && !b.isEmpty && a.numeric == b.numeric && a.text == b.text && a.binary == b.binary;
}

// A numeric cell as an int; false for a cell of another type or a value no int holds. An empty cell
// reads 0.
bool ReadInt(const DatabaseTable& table, const DatabaseRow& row, int column, int& out)
{
    if (table.columns[column].type != DatabaseCellType::Numeric)
        return false;
    const DatabaseCell& cell = row.cells[column];
    const double value = cell.isEmpty ? 0.0 : cell.numeric;
    if (!std::isfinite(value) || value < -2147483648.0 || value > 2147483647.0)
        return false;
    out = int(value);
    return true;
}
}

MasterServerInterface::MasterServerInterface(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Peer(std::make_unique<PeerInterface>()),
      m_RegisterClient(std::make_unique<LightweightDatabaseClient>())
{
    m_QueryClient.SetPrefix(m_ProtocolPrefix, sizeof m_ProtocolPrefix);
    m_RegisterClient->SetPrefix(m_ProtocolPrefix, sizeof m_ProtocolPrefix);
    m_LastQueryTime = GetNetworkWallClock();
}

MasterServerInterface::~MasterServerInterface()
{
    m_RegisterClient.reset();
    m_Peer->DetachPlugin(&m_QueryClient);
    m_Peer->Shutdown(0);
}

void MasterServerInterface::SendMasterServerEvent(int event)
{
    MessageData data;
    data.SetInt(event);
    SendMessageToEveryone(kMasterServerEvent, data);
}

void MasterServerInterface::SendFailedToConnect(int error)
{
    MessageData data;
    data.SetInt(error);
    SendMessageToEveryone(kMasterServerConnectionAttemptFailed, data);
}

void MasterServerInterface::SendDisconnected(int reason)
{
    MessageData data;
    data.SetInt(reason);
    SendMessageToEveryone(kDisconnectedFromMasterServer, data);
}

void MasterServerInterface::ResolveMasterServerAddress()
{
    ResolveAddress(m_ServerAddress, kDefaultMasterServerHost, nullptr, kResolveError);
}

bool MasterServerInterface::CheckServerConnection()
{
    ResolveMasterServerAddress();
    NetworkManager* network = GetNetworkManagerPtr();
    if (!network)
        return false;
    PeerInterface& peer = *network->GetPeer();
    if (peer.IsActive() && peer.IsConnected(m_ServerAddress))
        return true;
    if (m_ServerAddress.binaryAddress == 0 ||
        !peer.Connect(m_ServerAddress.ToString(false).c_str(), m_ServerAddress.port, nullptr, 0, 0, 12, 500))
    {
        ErrorString("Internal error while attempting to connect to master server\n");
        SendFailedToConnect(-5);
        return false;
    }
    LogString(Format("Attempting to connect to master server at %s:%d", m_ServerAddress.ToString(false).c_str(),
                     int(m_ServerAddress.port)));
    m_PendingRegister = true;
    return false;
}

void MasterServerInterface::RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment)
{
    if (m_PendingRegister || m_LastUpdateTime > GetNetworkWallClock() - kRegisterIntervalSeconds)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given during host registration, aborting");
        SendMasterServerEvent(0);
        return;
    }
    if (gameName.empty())
    {
        ErrorString("Empty game name given during host registration, aborting");
        SendMasterServerEvent(1);
        return;
    }
    NetworkManager* network = GetNetworkManagerPtr();
    if (!network || network->GetPort() == 0)
    {
        ErrorString("It's not possible to register a host until it is running.");
        SendMasterServerEvent(2);
        return;
    }
    m_GameType = gameType;
    m_GameName = gameName;
    m_Comment = comment;
    network->GetPeer()->AttachPlugin(m_RegisterClient.get());
    if (!CheckServerConnection())
        return;

    PopulateUpdate();
    m_LastUpdateTime = GetNetworkWallClock();
    SendRowUpdate(false);
    LogString(Format("Sent host registration to master server, registering a %sNAT assisted game as\n \"%s\", %d, %d, %s, \"%s\"",
                     network->GetUseNat() ? "" : "non-", m_GameName.c_str(), int(m_RowCells[2].cell.numeric),
                     int(m_RowCells[3].cell.numeric), network->IsPasswordProtected() ? "password protected" : "not password protected",
                     m_Comment.c_str()));
    m_Registered = true;
}

void MasterServerInterface::SendRowUpdate(bool withRowID)
{
    const SystemAddress target = m_ServerAddress;
    if (!m_RegisterClient->UpdateRow(m_GameType, 1, withRowID, uint32_t(m_HostRowID), m_RowCells, kRowCellCount, target))
        ErrorString(Format("Failed to send the host row to the master server at %s", target.ToString().c_str()));
}

bool MasterServerInterface::PopulateUpdate(const std::string& gameName, const std::string& comment)
{
    NetworkManager& network = GetNetworkManager();
    char addresses[kMaxLocalIPs][16];
    const int addressCount = GetIPs(addresses);
    if (addressCount == 0)
        ErrorString("Could not retrieve internal IP address. Host registration failed.");

    const int connections = network.GetConnectionCount();
    const int limit = network.GetMaxConnections();
    DatabaseCell cells[kRowCellCount];
    cells[0].Set(double(network.GetUseNat() ? 1 : 0));
    cells[1].Set(gameName);
    cells[2].Set(double(m_IsDedicated ? connections : connections + 1));
    cells[3].Set(double(m_IsDedicated ? limit : limit + 1));
    cells[4].Set(double(network.IsPasswordProtected() ? 1 : 0));
    cells[5].Set(addresses, size_t(addressCount) * kAddressSlotBytes);
    cells[6].Set(double(network.GetPort()));
    cells[7].Set(comment);

    bool changed = false;
    for (int i = 0; i < kRowCellCount && !changed; ++i)
        changed = !SameCell(m_RowCells[i].cell, cells[i]);
    if (!changed)
        return false;
    for (int i = 0; i < kRowCellCount; ++i)
    {
        m_RowCells[i].columnName = kCellNames[i];
        m_RowCells[i].columnType = kCellTypes[i];
        m_RowCells[i].cell = cells[i];
    }
    return true;
}

void MasterServerInterface::SendHostUpdate()
{
    if (!CheckServerConnection())
        return;
    if (!PopulateUpdate())
        return;
    m_LastUpdateTime = GetNetworkWallClock();
    if (m_HostRowID == -1)
    {
        SendRowUpdate(false);
        LogString("Sent new host update to master server");
    }
    else
    {
        SendRowUpdate(true);
        LogString(Format("Sent host update to master server with identifier %d", m_HostRowID));
    }
    m_Registered = true;
}

void MasterServerInterface::UnregisterHost()
{
    if (NetworkManager* network = GetNetworkManagerPtr())
    {
        PeerInterface& peer = *network->GetPeer();
        if (peer.IsConnected(m_ServerAddress) && !m_RegisterClient->RemoveRow(m_GameType, uint32_t(m_HostRowID), m_ServerAddress))
            ErrorString(Format("Failed to send the host's removal to the master server at %s", m_ServerAddress.ToString().c_str()));
        if (network->IsServer())
            peer.DetachPlugin(m_RegisterClient.get());
    }
    m_HostRowID = -1;
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_Registered = false;
}

void MasterServerInterface::QueryHostList(const std::string& gameType)
{
    m_LastQueryTime = GetNetworkWallClock();
    if (m_PendingQuery)
        return;
    if (gameType.empty())
    {
        ErrorString("Empty game type given in QueryHostList(), aborting query.");
        return;
    }
    m_GameType = gameType;
    ResolveMasterServerAddress();
    if (m_Peer->IsActive() && m_Peer->IsConnected(m_ServerAddress))
    {
        if (!m_QueryClient.QueryTable(m_GameType, m_ServerAddress))
            ErrorString(Format("Failed to send the host list query to the master server at %s", m_ServerAddress.ToString().c_str()));
        return;
    }
    ClientConnect();
    m_PendingQuery = true;
}

void MasterServerInterface::ClientConnect()
{
    ResolveMasterServerAddress();
    if (!m_Peer->IsActive())
    {
        SocketDescriptor socket;
        if (!m_Peer->Startup(1, 30, &socket, 1))
            SendFailedToConnect(-2);
    }
    m_Peer->AttachPlugin(&m_QueryClient);
    if (m_ServerAddress.binaryAddress != 0 && m_Peer->IsActive() &&
        m_Peer->Connect(m_ServerAddress.ToString(false).c_str(), m_ServerAddress.port, nullptr, 0, 0, 12, 500))
        return;
    if (m_Peer->IsActive() && m_Peer->NumberOfConnections() >= m_Peer->GetMaximumNumberOfPeers())
        ErrorString("Internal error while connecting to master server. Too many connected peers.");
    else
    {
        ErrorString("Internal error while attempting to connect to master server.");
        SendFailedToConnect(-3);
    }
}

void MasterServerInterface::Disconnect()
{
    m_Peer->Shutdown(200, 0, LOW_PRIORITY);
    m_Peer->DetachPlugin(&m_QueryClient);
}

void MasterServerInterface::NetworkUpdate()
{
    const double now = GetNetworkWallClock();
    if (m_HostUpdateInterval > 0 && m_Registered && now - m_LastUpdateTime > double(m_HostUpdateInterval) &&
        m_GameName.size() >= 2 && !m_PendingRegister)
        SendHostUpdate();
    if (!m_Peer->IsActive())
        return;
    if (!m_Registered && !m_PendingRegister && now - m_LastQueryTime > kQueryPeerLingerSeconds)
        m_Peer->Shutdown(50);
    while (Packet* packet = m_Peer->Receive())
    {
        ProcessPacket(packet);
        m_Peer->DeallocatePacket(packet);
    }
}

void MasterServerInterface::NetworkOnApplicationQuit()
{
    m_Peer->Shutdown(100);
    m_Peer->DetachPlugin(&m_QueryClient);
    m_Hosts.clear();
    m_ServerAddress = SystemAddress(0, kDefaultPort);
    m_GameType.clear();
    m_GameName.clear();
    m_Comment.clear();
    m_PendingRegister = false;
    m_PendingQuery = false;
    m_Registered = false;
    m_HostRowID = -1;
    m_HostUpdateInterval = 10;
    m_IsDedicated = false;
}

void MasterServerInterface::ProcessPacket(Packet* packet)
{
    if (!packet || packet->length == 0)
        return;
    const uint8_t id = packet->data[0];
    const std::string sender = packet->systemAddress.ToString();
    NetworkManager* network = GetNetworkManagerPtr();
    const bool isServer = network && network->IsServer();
    BitStream body(packet->data + 1, packet->length - 1);
    switch (id)
    {
        case kIDConnectionRequestAccepted:
            LogString(Format("Connected to master server at %s", sender.c_str()));
            if (m_PendingRegister)
            {
                m_PendingRegister = false;
                const std::string type = m_GameType, name = m_GameName, comment = m_Comment;
                RegisterHost(type, name, comment);
            }
            if (m_PendingQuery)
            {
                m_PendingQuery = false;
                QueryHostList(m_GameType);
            }
            break;
        case kIDConnectionAttemptFailed:
            ErrorString(Format("Failed to connect to master server at %s", sender.c_str()));
            SendFailedToConnect(kIDConnectionAttemptFailed);
            m_PendingRegister = false;
            m_Registered = false;
            break;
        case kIDAlreadyConnected:
            ErrorString("Already connected to the master server, the server probably hasn't cleaned up because of an abrupt disconnection.");
            SendFailedToConnect(kIDAlreadyConnected);
            m_PendingQuery = false;
            break;
        case kIDDisconnectionNotification:
            LogString("Disconnected from master server");
            SendDisconnected(kIDDisconnectionNotification);
            m_PendingQuery = false;
            break;
        case kIDConnectionLost:
            if (isServer)
            {
                LogString("Lost connection to master server, reconnecting and resending host info");
                m_PendingRegister = false;
                m_Registered = false;
                SendHostUpdate();
            }
            else
            {
                ErrorString("Connection with master server lost");
                SendDisconnected(kIDConnectionLost);
                m_PendingQuery = false;
            }
            break;
        case kIDConnectionBanned:
            ErrorString("Temporarily banned from the master server");
            SendFailedToConnect(kIDConnectionBanned);
            break;
        case kIDDatabaseQueryReply:
            ReadHostList(*packet);
            break;
        case kIDDatabaseUnknownTable:
            ErrorString("Unkown game type");
            break;
        case kIDDatabaseIncorrectPassword:
            ErrorString("Incorrect master server password");
            break;
        case kMasterServerRowID:
        {
            uint32_t identifier = 0;
            if (!body.Read(identifier) || identifier > 0x7FFFFFFFu)
            {
                ErrorString(Format("Received a malformed row identifier (%u bytes) from the master server at %s",
                                   unsigned(packet->length), sender.c_str()));
                break;
            }
            LogString(Format("Received identifier %u from master server", identifier));
            SendMasterServerEvent(3);
            m_HostRowID = int(identifier);
            break;
        }
        case kMasterServerRedirect:
        {
            SystemAddress newMasterServer, newFacilitator;
            if (packet->length != 13 || !body.Read(newMasterServer) || !body.Read(newFacilitator) ||
                newMasterServer.binaryAddress == 0 || newMasterServer.port == 0 || newFacilitator.binaryAddress == 0 ||
                newFacilitator.port == 0)
            {
                ErrorString(Format("Received a malformed redirection (%u bytes) from the master server at %s",
                                   unsigned(packet->length), sender.c_str()));
                break;
            }
            const SystemAddress oldMasterServer = m_ServerAddress;
            if (network)
            {
                network->SwapFacilitatorID(newFacilitator);
                network->SetOldMasterServerAddress(oldMasterServer);
            }
            m_ServerAddress = newMasterServer;
            m_PendingRegister = false;
            m_Registered = false;
            if (isServer)
            {
                network->GetPeer()->CloseConnection(oldMasterServer, true, 0);
                LogString(Format("Redirecting master server host updates to %s", newMasterServer.ToString().c_str()));
                LogString(Format("Changing facilitator location to %s", newFacilitator.ToString().c_str()));
                SendHostUpdate();
            }
            else
            {
                LogString(Format("Redirecting master server host list queries to %s", newMasterServer.ToString().c_str()));
                LogString(Format("Changing facilitator location to %s", newFacilitator.ToString().c_str()));
                m_Peer->Shutdown(200);
                m_Peer->DetachPlugin(&m_QueryClient);
                QueryHostList(m_GameType);
            }
            break;
        }
        case kMasterServerText:
        {
            uint32_t length = 0;
            if (!body.Read(length) || size_t(length) > body.GetNumberOfUnreadBits() / 8)
            {
                ErrorString(Format("Received a malformed text message (%u bytes) from the master server at %s",
                                   unsigned(packet->length), sender.c_str()));
                break;
            }
            if (length > 0)
                LogString("Message from master server: " + std::string(reinterpret_cast<const char*>(packet->data + 5), length));
            break;
        }
        default:
            ErrorString(Format("Unknown message from master server (%s) %d", sender.c_str(), int(id)));
            break;
    }
}

void MasterServerInterface::ReadHostList(Packet& packet)
{
    LogString("Incoming host list query response from master server.");
    BitStream in(packet.data + 1, packet.length - 1);
    DatabaseTable table;
    const bool read = LightweightDatabase::ReadTable(in, table);
    m_Hosts.clear();
    if (!read)
        ErrorString(Format("Received a host list the master server at %s sent damaged; it was dropped",
                           packet.systemAddress.ToString().c_str()));
    if (!read)
        table.rows.clear();
    const auto isString = [&](int column) { return table.columns[column].type == DatabaseCellType::String; };
    for (const DatabaseRow& row : table.rows)
    {
        HostData host;
        int hasPassword = 0;
        const bool hasColumns = table.columns.size() >= size_t(kHostColumnCount);
        const bool accepted =
            hasColumns && isString(kColumnGameName) && !row.cells[kColumnGameName].isEmpty &&
            table.columns[kColumnIPAddress].type == DatabaseCellType::Binary && !row.cells[kColumnIPAddress].isEmpty &&
            !row.cells[kColumnIPAddress].binary.empty() && ReadInt(table, row, kColumnPort, host.port) && host.port != 0 &&
            isString(kColumnGUID) && !row.cells[kColumnGUID].isEmpty && isString(kColumnComment) &&
            ReadInt(table, row, kColumnUseNat, host.useNat) && ReadInt(table, row, kColumnConnectedPlayers, host.connectedPlayers) &&
            ReadInt(table, row, kColumnPlayerLimit, host.playerLimit) && ReadInt(table, row, kColumnPasswordProtected, hasPassword);
        if (!accepted)
        {
            ErrorString("Received malformed data in the host list from the master server\n");
            continue;
        }
        host.gameType = m_GameType;
        host.gameName = row.cells[kColumnGameName].text;
        host.passwordProtected = hasPassword != 0;
        host.comment = row.cells[kColumnComment].isEmpty ? std::string() : row.cells[kColumnComment].text;
        host.guid = row.cells[kColumnGUID].text;
        const std::vector<uint8_t>& addresses = row.cells[kColumnIPAddress].binary;
        if (addresses.size() % kAddressSlotBytes != 0)
            ErrorString(Format("Malformed data inside IP information packet. Size was %f", double(addresses.size())));
        else
        {
            // Each slot holds dotted text, NUL-terminated unless it fills the slot.
            for (size_t slot = 0; slot < addresses.size(); slot += kAddressSlotBytes)
            {
                const char* text = reinterpret_cast<const char*>(addresses.data() + slot);
                if (text[0] == 0)
                    break;
                host.IP.emplace_back(text, strnlen(text, kAddressSlotBytes));
            }
        }
        m_Hosts.push_back(host);
    }
    SendMasterServerEvent(4);
}

MasterServerInterface& GetMasterServerInterface()
{
    return *GetMasterServerInterfacePtr();
}

MasterServerInterface* GetMasterServerInterfacePtr()
{
    return dynamic_cast<MasterServerInterface*>(GetManagerPtrFromContext(ManagerContext::kMasterServerInterface));
}
