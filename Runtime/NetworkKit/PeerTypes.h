#pragma once
// The records of the peer library: a peer's address, its 64-bit GUID, a received packet and the
// arguments of a remote call, with the message IDs and the send values the networking code relies on.

#include <cstddef>
#include <cstdint>
#include <string>

// An IPv4 address (network byte order, as in sockaddr_in) and a port (host order). The unassigned
// address is all ones with port 65535.
struct SystemAddress
{
    uint32_t binaryAddress = 0xFFFFFFFFu;
    uint16_t port = 0xFFFF;

    SystemAddress() = default;
    SystemAddress(uint32_t binary, uint16_t portNumber) : binaryAddress(binary), port(portNumber) {}
    // Dotted IPv4 text; false (unchanged) when the text is not one.
    bool SetBinaryAddress(const char* dotted);
    // "a.b.c.d" or, with the port, "a.b.c.d|port".
    std::string ToString(bool withPort = true) const;
    bool IsAssigned() const { return !(binaryAddress == 0xFFFFFFFFu && port == 0xFFFF); }
    bool operator==(const SystemAddress& o) const { return binaryAddress == o.binaryAddress && port == o.port; }
    bool operator!=(const SystemAddress& o) const { return !(*this == o); }
};

extern const SystemAddress kUnassignedSystemAddress;

// A random 64-bit identity chosen at start-up; all ones is unassigned.
struct PeerGUID
{
    uint64_t g = ~0ull;

    // Decimal text of the value.
    std::string ToString() const;
    // False (unchanged) unless the text is a decimal number that fits in 64 bits.
    bool FromString(const char* text);
    bool operator==(const PeerGUID& o) const { return g == o.g; }
    bool operator!=(const PeerGUID& o) const { return g != o.g; }
};

extern const PeerGUID kUnassignedPeerGUID;

// One received message: the sender, its GUID and the bytes, the first being the message ID (or 27 and
// a timestamp before it). Owned by the peer; give it back with DeallocatePacket.
struct Packet
{
    SystemAddress systemAddress;
    PeerGUID guid;
    uint32_t length = 0;
    uint32_t bitSize = 0;
    uint8_t* data = nullptr;
};

// What a registered remote-call function receives: the payload, its size in bits, the sender, the
// sender's timestamp converted to this peer's clock (0 when none was sent) and the call's name.
struct RPCParameters
{
    const uint8_t* input = nullptr;
    uint32_t numberOfBitsOfData = 0;
    SystemAddress sender;
    uint64_t remoteTimestamp = 0;
    const char* functionName = nullptr;
    class PeerInterface* recipient = nullptr;
};

enum PacketPriority
{
    SYSTEM_PRIORITY = 0,
    HIGH_PRIORITY = 1,
    MEDIUM_PRIORITY = 2,
    LOW_PRIORITY = 3
};

enum PacketReliability
{
    UNRELIABLE = 0,
    UNRELIABLE_SEQUENCED = 1,
    RELIABLE = 2,
    RELIABLE_ORDERED = 3
};

// Message IDs of the peer library (first byte of a packet).
enum PeerMessageID : uint8_t
{
    kIDInternalPing = 1,
    kIDRemoteProcedureCall = 11,
    kIDConnectionRequestAccepted = 14,
    kIDConnectionAttemptFailed = 15,
    kIDAlreadyConnected = 16,
    kIDNewIncomingConnection = 17,
    kIDNoFreeIncomingConnections = 18,
    kIDDisconnectionNotification = 19,
    kIDConnectionLost = 20,
    kIDRSAPublicKeyMismatch = 21,
    kIDConnectionBanned = 22,
    kIDInvalidPassword = 23,
    kIDModifiedPacket = 26,
    kIDTimestamp = 27,
    kIDPong = 28,
    // The punch-through plug-in and its facilitator (NatPunchthroughClient.h).
    kIDNatPunchthroughRequest = 60,
    kIDNatConnectAt = 61,
    kIDNatRequestRefused = 62,
    kIDNatAttemptEnded = 63,
    kIDNatTargetNotConnected = 69,
    kIDNatTargetConnectionLost = 71,
    kIDNatPunchthroughFailed = 73,
    kIDNatPunchthroughSucceeded = 74,
    // The lightweight database requests and answers of the master server (LightweightDatabase.h).
    kIDDatabaseQueryRequest = 75,
    kIDDatabaseUpdateRow = 76,
    kIDDatabaseRemoveRow = 77,
    kIDDatabaseQueryReply = 78,
    kIDDatabaseUnknownTable = 79,
    kIDDatabaseIncorrectPassword = 80,
    // The NAT-type detection plug-in and its tester (NatTypeDetectionClient.h).
    kIDNatTypeEchoRequest = 104,
    kIDNatTypeDetectionRequest = 105,
    kIDNatTypeProbeReceived = 106,
    kIDNatTypeDetectionAnswer = 107,
    kIDNatTypeDetectionResult = 108,
    kIDUserPacketEnum = 127
};

// Milliseconds of the peer library's monotonic clock.
uint64_t PeerGetTime();
void PeerSleep(unsigned milliseconds);
