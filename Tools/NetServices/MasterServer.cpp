// The master server: one table of hosts per game type, kept in memory. A server's row update (76)
// creates its row (answered with the row's identifier, 200) or updates the one it owns; a remove (77)
// or the server's disconnection takes it away; a query (75) is answered with the table (78): the
// server's own columns (the host's address as seen here, its row and the seconds since its last update),
// the eight columns of the registration and the host's GUID text. A game type nobody registered answers
// an empty table. Forms and limits are those of LightweightDatabase.h.

#include <map>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/LightweightDatabase.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Tools/NetServices/NetService.h"

namespace
{
const size_t kPrefixBytes = 3;
const size_t kMaxTables = 1024;
const size_t kMaxRows = 10000;
const uint8_t kRowIdentifier = 200;
const uint8_t kRedirect = 201;
const uint8_t kText = 202;

const DatabaseColumn kHostColumns[] = {
    { "NAT", DatabaseCellType::Numeric },
    { "Game name", DatabaseCellType::String },
    { "Connected players", DatabaseCellType::Numeric },
    { "Player limit", DatabaseCellType::Numeric },
    { "Password protected", DatabaseCellType::Numeric },
    { "IP address", DatabaseCellType::Binary },
    { "Port", DatabaseCellType::Numeric },
    { "Comment", DatabaseCellType::String },
};
const size_t kHostColumnCount = sizeof kHostColumns / sizeof kHostColumns[0];

class MasterServer : public NetService
{
public:
    bool Start(const ServiceOptions& options) override
    {
        return StartMainPeer(options);
    }

    void Update() override
    {
        while (Packet* packet = m_Peer->ReceiveIgnoreRPC())
        {
            Handle(*packet);
            m_Peer->DeallocatePacket(packet);
        }
    }

private:
    struct Row
    {
        uint32_t id = 0;
        SystemAddress owner;
        PeerGUID guid;
        uint64_t updatedMs = 0;
        DatabaseCell cells[kHostColumnCount];
    };

    size_t RowCount() const
    {
        size_t n = 0;
        for (const auto& [name, rows] : m_Tables)
            n += rows.size();
        return n;
    }

    bool SkipPrefix(BitStream& in, const Packet& packet)
    {
        uint8_t prefix[kPrefixBytes];
        if (in.ReadBytes(prefix, sizeof prefix))
            return true;
        ServiceLog("dropped message %u of %u bytes from %s: no protocol prefix", unsigned(packet.data[0]),
                   unsigned(packet.length), packet.systemAddress.ToString().c_str());
        return false;
    }

    void Handle(Packet& packet)
    {
        const uint8_t id = packet.length ? packet.data[0] : 0;
        const SystemAddress from = packet.systemAddress;
        BitStream in(packet.data + 1, packet.length - 1);
        switch (id)
        {
            case kIDNewIncomingConnection:
                return;
            case kIDDisconnectionNotification:
            case kIDConnectionLost:
                for (auto& [name, rows] : m_Tables)
                    std::erase_if(rows, [&](const Row& row) { return row.owner == from; });
                std::erase_if(m_Tables, [](const auto& table) { return table.second.empty(); });
                return;
            case kIDDatabaseUpdateRow:
            {
                LightweightDatabase::UpdateRowRequest request;
                if (!SkipPrefix(in, packet))
                    return;
                if (!LightweightDatabase::ReadUpdateRow(in, request) || request.table.empty())
                {
                    ServiceLog("dropped a malformed row update of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
                    return;
                }
                Update(packet, request);
                if (m_Options.hostile)
                    Lie(from);
                return;
            }
            case kIDDatabaseRemoveRow:
            {
                std::string table;
                uint32_t rowID = 0;
                if (!LightweightDatabase::ReadRemoveRow(in, table, rowID))
                {
                    ServiceLog("dropped a malformed row removal of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
                    return;
                }
                auto it = m_Tables.find(table);
                if (it != m_Tables.end())
                    std::erase_if(it->second, [&](const Row& row) { return row.id == rowID && row.owner == from; });
                return;
            }
            case kIDDatabaseQueryRequest:
            {
                LightweightDatabase::QueryRequest request;
                if (!SkipPrefix(in, packet))
                    return;
                if (!LightweightDatabase::ReadQuery(in, request))
                {
                    ServiceLog("dropped a malformed query of %u bytes from %s", unsigned(packet.length), from.ToString().c_str());
                    return;
                }
                if (m_Options.hostile)
                    Lie(from);
                else
                    Answer(request.table, from);
                return;
            }
            default:
                ServiceLog("dropped message %u of %u bytes from %s", unsigned(id), unsigned(packet.length), from.ToString().c_str());
                return;
        }
    }

    void Update(const Packet& packet, const LightweightDatabase::UpdateRowRequest& request)
    {
        const SystemAddress from = packet.systemAddress;
        auto table = m_Tables.find(request.table);
        if (table == m_Tables.end())
        {
            if (m_Tables.size() >= kMaxTables)
            {
                ServiceLog("refused a row of %s for game type \"%s\": too many game types", from.ToString().c_str(), request.table.c_str());
                return;
            }
            table = m_Tables.emplace(request.table, std::vector<Row>()).first;
        }
        // One row per host and game type: an update without the row's identifier updates the row the host
        // owns already.
        Row* row = nullptr;
        for (Row& r : table->second)
            if (r.owner == from && (!request.hasRowID || r.id == request.rowID))
                row = &r;
        bool created = false;
        if (!row)
        {
            if (RowCount() >= kMaxRows)
            {
                ServiceLog("refused a row of %s: the table is full", from.ToString().c_str());
                return;
            }
            table->second.emplace_back();
            row = &table->second.back();
            row->id = m_NextRowID++;
            row->owner = from;
            row->guid = packet.guid;
            created = true;
        }
        for (const DatabaseCellUpdate& update : request.cells)
        {
            for (size_t c = 0; c < kHostColumnCount; ++c)
                if (update.columnName == kHostColumns[c].name && update.columnType == kHostColumns[c].type)
                    row->cells[c] = update.cell;
        }
        row->updatedMs = PeerGetTime();
        ServiceLog("%s row %u of game type \"%s\" for %s", created ? "made" : "updated", row->id, request.table.c_str(),
                   from.ToString().c_str());
        if (!created)
            return;
        BitStream identifier;
        identifier.Write(kRowIdentifier);
        identifier.Write(row->id);
        SendReliable(*m_Peer, identifier, from);
    }

    void Answer(const std::string& tableName, const SystemAddress& to)
    {
        DatabaseTable table;
        table.columns = { { "Host IP", DatabaseCellType::String },
                          { "Host port", DatabaseCellType::Numeric },
                          { "Row", DatabaseCellType::Numeric },
                          { "Seconds since update", DatabaseCellType::Numeric } };
        table.columns.insert(table.columns.end(), std::begin(kHostColumns), std::end(kHostColumns));
        table.columns.push_back({ "GUID", DatabaseCellType::String });
        static const std::vector<Row> kNoRows;
        auto it = m_Tables.find(tableName);
        const uint64_t now = PeerGetTime();
        for (const Row& row : it != m_Tables.end() ? it->second : kNoRows)
        {
            DatabaseRow out;
            out.rowID = row.id;
            out.cells.resize(table.columns.size());
            out.cells[0].Set(row.owner.ToString(false));
            out.cells[1].Set(double(row.owner.port));
            out.cells[2].Set(double(row.id));
            out.cells[3].Set(double(now - row.updatedMs) / 1000.0);
            for (size_t c = 0; c < kHostColumnCount; ++c)
                out.cells[4 + c] = row.cells[c];
            out.cells[4 + kHostColumnCount].Set(row.guid.ToString());
            table.rows.push_back(std::move(out));
        }
        BitStream reply;
        reply.Write(uint8_t(kIDDatabaseQueryReply));
        LightweightDatabase::WriteTable(reply, table);
        SendReliable(*m_Peer, reply, to);
    }

    // Hostile mode: tables with lying types, counts and sizes, cut replies, and the other answers.
    void Lie(const SystemAddress& to)
    {
        HostileReplies& h = *m_Hostile;
        switch (h.Next(6))
        {
            case 0:
            {
                DatabaseTable table;
                const size_t columns = h.Next(16);
                for (size_t c = 0; c < columns; ++c)
                    table.columns.push_back({ "c" + std::to_string(c), DatabaseCellType(h.Next(3)) });
                for (size_t r = 0, rows = h.Next(5); r < rows; ++r)
                {
                    DatabaseRow row;
                    row.rowID = h.Next(0xFFFFFFFFu);
                    row.cells.resize(columns);
                    for (size_t c = 0; c < columns; ++c)
                    {
                        if (h.Chance(20))
                            continue;
                        const std::vector<uint8_t> bytes = h.Bytes(h.Chance(50) ? 16 : 40);
                        switch (table.columns[c].type)
                        {
                            case DatabaseCellType::Numeric: row.cells[c].Set(h.Chance(10) ? 1e300 : double(int(h.Next(70000)) - 10)); break;
                            case DatabaseCellType::String: row.cells[c].Set(std::string(bytes.begin(), bytes.end())); break;
                            default: row.cells[c].Set(bytes.data(), bytes.size()); break;
                        }
                    }
                    table.rows.push_back(std::move(row));
                }
                BitStream reply;
                reply.Write(uint8_t(kIDDatabaseQueryReply));
                LightweightDatabase::WriteTable(reply, table);
                std::vector<uint8_t> bytes(reply.GetData(), reply.GetData() + reply.GetNumberOfBytesUsed());
                // Cut somewhere, or with a byte changed.
                if (h.Chance(40) && bytes.size() > 1)
                    bytes.resize(1 + h.Next(uint32_t(bytes.size() - 1)));
                else if (h.Chance(40) && bytes.size() > 1)
                    bytes[1 + h.Next(uint32_t(bytes.size() - 1))] ^= uint8_t(1 + h.Next(255));
                SendBytes(*m_Peer, bytes, to);
                break;
            }
            case 1: SendBytes(*m_Peer, h.Message(kIDDatabaseQueryReply, 64), to); break;
            case 2: SendBytes(*m_Peer, h.Message(h.Chance(50) ? kIDDatabaseUnknownTable : kIDDatabaseIncorrectPassword, 4), to); break;
            case 3: SendBytes(*m_Peer, h.Message(h.Chance(50) ? kRowIdentifier : kRedirect, 14), to); break;
            case 4:
            {
                BitStream text;
                text.Write(kText);
                text.Write(uint32_t(h.Chance(50) ? h.Next(0xFFFFFFFFu) : h.Next(12)));
                const std::vector<uint8_t> bytes = h.Bytes(12);
                text.WriteBytes(bytes.data(), bytes.size());
                SendReliable(*m_Peer, text, to);
                break;
            }
            default: Answer("", to); break;
        }
        h.Spray(*m_Peer, to);
    }

    std::map<std::string, std::vector<Row>> m_Tables;
    uint32_t m_NextRowID = 1;
};
}

std::unique_ptr<NetService> MakeMasterServer()
{
    return std::make_unique<MasterServer>();
}
