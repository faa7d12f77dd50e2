#pragma once
// MasterServerInterface (class 155, manager slot 15, stored in "mainData" with no fields of its own):
// the client of the master server, which keeps one table per game type in its lightweight database
// (LightweightDatabase.h), one row per registered server. A running server registers its row through
// the network manager's peer and keeps it current every m_HostUpdateInterval seconds when a value
// changed; a client asks for the rows of a game type through a peer of this manager's own and gets
// them back as HostData. Outcomes reach scripts as "OnMasterServerEvent", "OnFailedToConnectToMasterServer"
// and "OnDisconnectedFromMasterServer", sent to every active game object.
//
// The master server's address starts unset (IP 0, port 23466) and resolves from kDefaultMasterServerHost,
// which is empty: a game names its master server. Every column of a received host list is checked for
// its type before use; a row that does not hold what a host needs is skipped with an error and the
// others are kept. Main thread only; the peers' own threads never call in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/LightweightDatabase.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/BaseClasses/GameManager.h"

class PeerInterface;

// One game of the host list.
struct HostData
{
    int useNat = 0;
    std::string gameType;
    std::string gameName;
    int connectedPlayers = 0;
    int playerLimit = 0;
    std::vector<std::string> IP;
    int port = 0;
    bool passwordProtected = false;
    std::string comment;
    std::string guid;
};

extern const char* const kDefaultMasterServerHost;

class MasterServerInterface : public GlobalGameManager
{
    NERIN_DECLARE_OBJECT(MasterServerInterface, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE(MasterServerInterface)
public:
    static constexpr uint16_t kDefaultPort = 23466;
    static constexpr int kRowCellCount = 8;
    // Registrations closer together than this are ignored (seconds).
    static constexpr double kRegisterIntervalSeconds = 2.0;
    // The query peer is shut down this long after the last query while nothing is registered (seconds).
    static constexpr double kQueryPeerLingerSeconds = 20.0;

    MasterServerInterface(MemLabelId label, ObjectCreationMode mode);
    ~MasterServerInterface() override;

    void NetworkUpdate() override;
    void NetworkOnApplicationQuit() override;

    // Registers this running server under the game type (the row is sent once the network manager's
    // peer is connected to the master server).
    void RegisterHost(const std::string& gameType, const std::string& gameName, const std::string& comment);
    void UnregisterHost();
    void QueryHostList(const std::string& gameType);
    void QueryHostList() { QueryHostList(m_GameType); }
    std::vector<HostData> PollHostList() const { return m_Hosts; }
    void ClearHostList() { m_Hosts.clear(); }
    // Sends the row again when a value changed.
    void SendHostUpdate();
    void ResolveMasterServerAddress();
    // Shuts the query peer down and detaches the query client.
    void Disconnect();
    // One packet from the master server: of this manager's peer, or of the network manager's peer when
    // it comes from the master server's address. Borrowed for the call.
    void ProcessPacket(Packet* packet);

    SystemAddress& GetServerAddress() { return m_ServerAddress; }
    int GetUpdateRate() const { return m_HostUpdateInterval; }
    void SetUpdateRate(int seconds) { m_HostUpdateInterval = seconds; }
    bool GetDedicatedServer() const { return m_IsDedicated; }
    void SetDedicatedServer(bool dedicated) { m_IsDedicated = dedicated; }
    int GetHostRowID() const { return m_HostRowID; }
    bool IsRegistered() const { return m_Registered; }
    bool IsRegisterPending() const { return m_PendingRegister; }
    bool IsQueryPending() const { return m_PendingQuery; }
    double GetLastUpdateTime() const { return m_LastUpdateTime; }
    const DatabaseCellUpdate* GetRowCells() const { return m_RowCells; }
    PeerInterface& GetQueryPeer() { return *m_Peer; }

    // Refills the row's cells from the server's current values; false (the cells left as they were)
    // when none changed.
    bool PopulateUpdate(const std::string& gameName, const std::string& comment);
    bool PopulateUpdate() { return PopulateUpdate(m_GameName, m_Comment); }

private:
    // Ensures the network manager's peer is connected to the master server; false while the connection
    // is being made (the registration is resumed by its acceptance) or could not be started.
    bool CheckServerConnection();
    void ClientConnect();
    void SendRowUpdate(bool withRowID);
    void ReadHostList(Packet& packet);
    void SendMasterServerEvent(int event);
    void SendFailedToConnect(int error);
    void SendDisconnected(int reason);

    std::unique_ptr<PeerInterface> m_Peer;
    LightweightDatabaseClient m_QueryClient;
    std::unique_ptr<LightweightDatabaseClient> m_RegisterClient;
    bool m_PendingRegister = false;
    bool m_PendingQuery = false;
    std::string m_GameType;
    std::string m_GameName;
    std::string m_Comment;
    std::vector<HostData> m_Hosts;
    int m_HostRowID = -1;
    bool m_Registered = false;
    double m_LastUpdateTime = 0.0;
    SystemAddress m_ServerAddress{ 0, kDefaultPort };
    uint8_t m_ProtocolPrefix[3] = { 2, 0, 0 };
    int m_HostUpdateInterval = 10;
    DatabaseCellUpdate m_RowCells[kRowCellCount];
    bool m_IsDedicated = false;
    double m_LastQueryTime = 0.0;
};

template<class TransferFunction>
void MasterServerInterface::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

MasterServerInterface& GetMasterServerInterface();
// Null before the managers are loaded.
MasterServerInterface* GetMasterServerInterfacePtr();

void RegisterClass_MasterServerInterface();
