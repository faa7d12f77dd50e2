// The peer plug-ins' forms against the python bit writer's bytes (the database table, a row update as it
// leaves the client, a NAT-type request), the table reader's refusals, and the punch-through client's
// checks of what a facilitator, or something posing as one, sends it. Peers of this process over
// 127.0.0.1; every wait has its own deadline.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/LightweightDatabase.h"
#include "Runtime/NetworkKit/NatPunchthroughClient.h"
#include "Runtime/NetworkKit/NatTypeDetectionClient.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
std::vector<uint8_t> WriterBytes(const std::string& lines)
{
    return RunPythonScript(std::string(NETPEER_TEST_DATA) + "/BitWriter.py", "", std::vector<uint8_t>(lines.begin(), lines.end()));
}

std::vector<uint8_t> BytesOf(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

std::unique_ptr<PeerInterface> PluginPeer()
{
    auto peer = std::make_unique<PeerInterface>();
    SocketDescriptor socket;
    socket.hostAddress = "127.0.0.1";
    EXPECT_TRUE(peer->Startup(4, 1, &socket, 1));
    peer->SetMaximumIncomingConnections(4);
    return peer;
}

SystemAddress AddressOf(const PeerInterface& peer)
{
    SystemAddress a;
    a.SetBinaryAddress("127.0.0.1");
    a.port = peer.GetInternalID().port;
    return a;
}

// Receives on every peer until one of `on` gets a packet whose first byte is id; its bytes (empty when
// the time ran out).
std::vector<uint8_t> ReceiveOn(PeerInterface& on, uint8_t id, std::initializer_list<PeerInterface*> others = {}, unsigned timeoutMs = 3000)
{
    const uint64_t end = PeerGetTime() + timeoutMs;
    while (PeerGetTime() < end)
    {
        for (PeerInterface* other : others)
            while (Packet* p = other->Receive())
                other->DeallocatePacket(p);
        while (Packet* p = on.Receive())
        {
            std::vector<uint8_t> bytes(p->data, p->data + p->length);
            on.DeallocatePacket(p);
            if (!bytes.empty() && bytes[0] == id)
                return bytes;
        }
        PeerSleep(2);
    }
    return {};
}

bool Connected(PeerInterface& client, PeerInterface& server)
{
    return client.Connect("127.0.0.1", server.GetInternalID().port, nullptr, 0) &&
           !ReceiveOn(client, kIDConnectionRequestAccepted, { &server }).empty();
}

const char kTableLines[] = "u16 3\nstr Name\nu8 1\nstr Score\nu8 0\nstr Blob\nu8 2\n"
                           "u32 2\n"
                           "u32 7\nflag 1\nstr Ann\nflag 1\nf64 2.5\nflag 1\nu32 2\nu8 1\nu8 255\n"
                           "u32 9\nflag 0\nflag 1\nf64 -1\nflag 0\n";
} // namespace

TEST(LightweightDatabase, TableFormMatchesTheReferenceWriter)
{
    DatabaseTable table;
    table.columns = { { "Name", DatabaseCellType::String }, { "Score", DatabaseCellType::Numeric }, { "Blob", DatabaseCellType::Binary } };
    DatabaseRow first;
    first.rowID = 7;
    first.cells.resize(3);
    first.cells[0].Set(std::string("Ann"));
    first.cells[1].Set(2.5);
    const uint8_t blob[] = { 1, 255 };
    first.cells[2].Set(blob, sizeof blob);
    DatabaseRow second;
    second.rowID = 9;
    second.cells.resize(3);
    second.cells[1].Set(-1.0);
    table.rows = { first, second };

    BitStream out;
    LightweightDatabase::WriteTable(out, table);
    const std::vector<uint8_t> expected = WriterBytes(kTableLines);
    EXPECT_EQ(expected, BytesOf(out));

    BitStream in(expected.data(), expected.size());
    DatabaseTable read;
    ASSERT_TRUE(LightweightDatabase::ReadTable(in, read));
    ASSERT_EQ(2u, read.rows.size());
    EXPECT_EQ("Ann", read.rows[0].cells[0].text);
    EXPECT_EQ(std::vector<uint8_t>(blob, blob + 2), read.rows[0].cells[2].binary);
    EXPECT_TRUE(read.rows[1].cells[0].isEmpty);
    EXPECT_EQ(-1.0, read.rows[1].cells[1].numeric);
}

// Counts beyond the limits or the bits left, unknown types and every cut of a good table fail whole.
TEST(LightweightDatabase, ReaderRefusesLyingAndCutTables)
{
    const char* const kLies[] = {
        "u16 65\n",                                       // more columns than a table may have
        "u16 1\nstr A\nu8 3\nu32 0\n",                    // an unknown column type
        "u16 1\nstr A\nu8 0\nu32 4000000000\n",           // rows the bits left cannot hold
        "u16 1\nstr A\nu8 2\nu32 1\nu32 1\nflag 1\nu32 5000\n",  // a binary cell over its limit
        "u16 1\nstr A\nu8 2\nu32 1\nu32 1\nflag 1\nu32 900\nu8 1\n",  // a binary cell longer than the message
    };
    for (const char* lines : kLies)
    {
        const std::vector<uint8_t> bytes = WriterBytes(lines);
        BitStream in(bytes.data(), bytes.size());
        DatabaseTable table;
        EXPECT_FALSE(LightweightDatabase::ReadTable(in, table)) << lines;
    }
    const std::vector<uint8_t> good = WriterBytes(kTableLines);
    for (size_t size = 0; size + 1 < good.size(); ++size)
    {
        BitStream in(good.data(), size);
        DatabaseTable table;
        EXPECT_FALSE(LightweightDatabase::ReadTable(in, table)) << size;
    }
}

// A row update leaves the client as the reference writer lays it out, prefix first; the service's
// reader takes it back.
TEST(LightweightDatabase, RowUpdateAsItLeavesTheClient)
{
    auto client = PluginPeer();
    auto server = PluginPeer();
    ASSERT_TRUE(Connected(*client, *server));
    LightweightDatabaseClient database;
    const uint8_t prefix[] = { 1, 2, 3 };
    database.SetPrefix(prefix, sizeof prefix);
    client->AttachPlugin(&database);
    DatabaseCellUpdate cells[2];
    cells[0].columnName = "Port";
    cells[0].columnType = DatabaseCellType::Numeric;
    cells[0].cell.Set(25000.0);
    cells[1].columnName = "Comment";
    cells[1].columnType = DatabaseCellType::String;
    ASSERT_TRUE(database.UpdateRow("Game", 1, true, 42, cells, 2, AddressOf(*server)));
    const std::vector<uint8_t> received = ReceiveOn(*server, kIDDatabaseUpdateRow, { client.get() });
    EXPECT_EQ(WriterBytes("u8 76\nu8 1\nu8 2\nu8 3\nstr Game\nflag 0\nu8 1\nflag 1\nu32 42\nu8 2\n"
                          "str Port\nu8 0\nflag 1\nf64 25000\nstr Comment\nu8 1\nflag 0\n"),
              received);

    ASSERT_FALSE(received.empty());
    BitStream in(received.data() + 4, received.size() - 4);
    LightweightDatabase::UpdateRowRequest request;
    ASSERT_TRUE(LightweightDatabase::ReadUpdateRow(in, request));
    EXPECT_EQ("Game", request.table);
    EXPECT_EQ(42u, request.rowID);
    ASSERT_EQ(2u, request.cells.size());
    EXPECT_EQ(25000.0, request.cells[0].cell.numeric);
    EXPECT_TRUE(request.cells[1].cell.isEmpty);
    client->DetachPlugin(&database);
}

// The NAT-type request names a nonce, the bound port and this machine's addresses.
TEST(NatTypeDetection, RequestMatchesTheReferenceWriter)
{
    auto client = PluginPeer();
    auto tester = PluginPeer();
    ASSERT_TRUE(Connected(*client, *tester));
    NatTypeDetectionClient detection;
    client->AttachPlugin(&detection);
    ASSERT_TRUE(detection.DetectNATType(AddressOf(*tester)));
    const std::vector<uint8_t> request = ReceiveOn(*tester, kIDNatTypeDetectionRequest, { client.get() });
    ASSERT_GE(request.size(), 5u);
    const uint32_t nonce = uint32_t(request[1]) << 24 | uint32_t(request[2]) << 16 | uint32_t(request[3]) << 8 | request[4];
    std::string lines = "u8 105\nu32 " + std::to_string(nonce) + "\nu16 " + std::to_string(client->GetInternalID().port) + "\n";
    const std::vector<uint32_t> addresses = GetMachineIPv4Addresses();
    lines += "u8 " + std::to_string(addresses.size()) + "\n";
    for (uint32_t address : addresses)
    {
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&address);
        for (int i = 0; i < 4; ++i)
            lines += "u8 " + std::to_string(b[i]) + "\n";
    }
    EXPECT_EQ(WriterBytes(lines), request);

    // The verdict is reported with its type byte as the tester sent it.
    BitStream answer;
    answer.Write(uint8_t(kIDNatTypeDetectionAnswer));
    answer.Write(uint8_t(3));
    tester->Send(&answer, HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*client), false);
    EXPECT_EQ((std::vector<uint8_t>{ kIDNatTypeDetectionResult, 3 }), ReceiveOn(*client, kIDNatTypeDetectionResult, { tester.get() }));
    EXPECT_FALSE(detection.IsDetecting());
    client->DetachPlugin(&detection);
}

// What reaches the punch-through client from its facilitator is checked field by field; the same
// messages from another peer are dropped.
TEST(NatPunchthrough, FacilitatorMessagesAreCheckedBeforeUse)
{
    auto client = PluginPeer();
    auto facilitator = PluginPeer();
    auto stranger = PluginPeer();
    ASSERT_TRUE(Connected(*client, *facilitator));
    ASSERT_TRUE(Connected(*client, *stranger));
    NatPunchthroughClient punch;
    client->AttachPlugin(&punch);
    punch.SetFacilitator(AddressOf(*facilitator));

    LogCapture log;
    auto send = [&](PeerInterface& from, const std::string& lines) {
        const std::vector<uint8_t> bytes = WriterBytes(lines);
        from.Send(bytes.data(), bytes.size(), HIGH_PRIORITY, RELIABLE_ORDERED, 0, AddressOf(*client), false);
    };
    // Refused: the target is not connected. Reported with the target's GUID.
    send(*facilitator, "u8 62\nu8 69\nu64 1234\n");
    EXPECT_EQ(WriterBytes("u8 69\nu64 1234\n"), ReceiveOn(*client, kIDNatTargetNotConnected, { facilitator.get(), stranger.get() }));

    const struct
    {
        PeerInterface* from;
        const char* lines;
        const char* logged;
    } kDropped[] = {
        { facilitator.get(), "u8 62\nu8 5\nu64 1234\n", "dropped a malformed refusal of 10 bytes" },
        { facilitator.get(), "u8 62\nu8 69\n", "dropped a malformed refusal of 2 bytes" },
        { facilitator.get(), "u8 61\nu64 1\nu64 2\naddr 127.0.0.1 5\n", "dropped a malformed connect message of 23 bytes" },
        { facilitator.get(), "u8 61\nu64 1\nu64 2\naddr 127.0.0.1 0\nu8 1\n", "dropped a malformed connect message of 24 bytes" },
        { facilitator.get(), "u8 61\nu64 1\nu64 2\naddr 127.0.0.1 5\nu8 2\n", "dropped a malformed connect message of 24 bytes" },
        { stranger.get(), "u8 61\nu64 1\nu64 2\naddr 127.0.0.1 5\nu8 1\n", "which is not the facilitator" },
        { stranger.get(), "u8 62\nu8 69\nu64 1234\n", "which is not the facilitator" },
    };
    for (const auto& c : kDropped)
    {
        const int before = log.Count(c.logged);
        send(*c.from, c.lines);
        const uint64_t end = PeerGetTime() + 3000;
        while (log.Count(c.logged) == before && PeerGetTime() < end)
        {
            EXPECT_TRUE(ReceiveOn(*client, kIDNatTargetNotConnected, { facilitator.get(), stranger.get() }, 20).empty()) << c.lines;
        }
        EXPECT_EQ(before + 1, log.Count(c.logged)) << c.lines;
    }
    EXPECT_EQ(0u, punch.GetAttemptCount());
    client->DetachPlugin(&punch);
}
