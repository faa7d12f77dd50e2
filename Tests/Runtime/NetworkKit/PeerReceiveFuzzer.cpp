// libFuzzer target over the receive paths a packet's bytes reach without a connection: the remote-call
// parser (with and without timestamp), the string decoder and the typed reads of a bit stream.

#include <cstddef>
#include <cstdint>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/PeerInterface.h"
#include "Runtime/NetworkKit/PeerTypes.h"
#include "Runtime/NetworkKit/StringCompressor.h"

namespace
{
void Ignore(RPCParameters* p)
{
    BitStream in(p->input, (p->numberOfBitsOfData + 7) / 8);
    char text[64];
    (void)StringCompressor::DecodeString(text, sizeof text, in);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static PeerInterface* peer = [] {
        PeerInterface* p = new PeerInterface;
        p->RegisterAsRemoteProcedureCall("Greet", &Ignore);
        return p;
    }();
    (void)peer->HandleRPCPacket(data, static_cast<int>(size), SystemAddress());

    BitStream in(data, size);
    char text[32];
    (void)StringCompressor::DecodeString(text, sizeof text, in);
    SystemAddress address;
    uint64_t bits = 0;
    uint8_t buffer[16];
    bool flag;
    while (in.GetNumberOfUnreadBits() > 0)
    {
        if (!in.Read(flag) || !in.Read(address) || !in.ReadBits(bits, static_cast<unsigned>(size % 70)) ||
            !in.ReadBits(buffer, size % 129, (size & 1) != 0))
            break;
    }
    return 0;
}
