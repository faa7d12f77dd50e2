#include "Runtime/NetworkKit/PeerInterfaceLocal.h"

#include <cstring>
#include <string>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/StringCompressor.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using namespace PeerWire;

void PeerInterface::RegisterAsRemoteProcedureCall(const char* name, RPCFunction function)
{
    if (!name || !function)
        return;
    Mutex::AutoLock lock(m_Impl->functionsMutex);
    m_Impl->functions[name] = function;
}

void PeerInterface::UnregisterAsRemoteProcedureCall(const char* name)
{
    if (!name)
        return;
    Mutex::AutoLock lock(m_Impl->functionsMutex);
    m_Impl->functions.erase(name);
}

bool PeerInterface::RPC(const char* name, const BitStream* parameters, PacketPriority priority,
                        PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& target,
                        bool broadcast, const uint64_t* includedTimestamp)
{
    return RPC(name, parameters, priority, reliability, orderingChannel, target, broadcast, includedTimestamp, 0,
               kUnassignedSystemAddress);
}

bool PeerInterface::RPC(const char* name, const BitStream* parameters, PacketPriority priority,
                        PacketReliability reliability, uint8_t orderingChannel, const SystemAddress& target,
                        bool broadcast, const uint64_t* includedTimestamp, uint8_t relayType,
                        const SystemAddress& relayTarget)
{
    if (!name || !*name || std::strlen(name) >= kMaxRPCNameChars)
        return false;
    // Built in a stream of this thread's that keeps its buffer: nothing in here calls back out.
    thread_local BitStream out;
    out.Reset();
    if (relayTarget.IsAssigned())
    {
        out.Write(relayType);
        if (relayType == 134)
            out.Write(relayTarget);
    }
    if (includedTimestamp)
    {
        out.Write(static_cast<uint8_t>(kIDTimestamp));
        out.Write(*includedTimestamp);
    }
    out.Write(static_cast<uint8_t>(kIDRemoteProcedureCall));
    StringCompressor::EncodeString(name, kMaxRPCNameChars, out);
    out.Write(static_cast<uint32_t>(parameters ? parameters->GetNumberOfBitsUsed() : 0));
    if (parameters)
        out.WriteStream(*parameters);
    return Send(&out, priority, reliability, orderingChannel, target, broadcast);
}

const char* PeerInterface::ReadRPCPacket(const uint8_t* data, int length, ReceivedRPC& call)
{
    Impl& m = *m_Impl;
    std::string& error = m.lastRPCError;
    if (!data || length <= 0)
    {
        error = "Remote call packet is empty";
        return error.c_str();
    }
    // The stream is read only before the caller runs the call, so a call made from inside it may reuse it.
    thread_local BitStream in;
    in.Reset();
    in.WriteBytes(data, static_cast<size_t>(length));
    uint8_t id = 0;
    call.timestamp = 0;
    (void)in.Read(id);
    if (id == kIDTimestamp && !(in.Read(call.timestamp) && in.Read(id)))
    {
        error = "Remote call packet too short for its timestamp";
        return error.c_str();
    }
    if (id != kIDRemoteProcedureCall)
    {
        error = Format("Packet with ID %u is not a remote call", id);
        return error.c_str();
    }
    if (!StringCompressor::DecodeString(call.name, sizeof call.name, in))
    {
        error = "Remote call packet with a damaged name";
        return error.c_str();
    }
    if (!in.Read(call.bits) || call.bits > in.GetNumberOfUnreadBits())
    {
        error = Format("Remote call \"%s\" claims %u bits of parameters but carries %u", call.name, call.bits,
                       static_cast<unsigned>(in.GetNumberOfUnreadBits()));
        return error.c_str();
    }
    uint8_t* parameters = call.small;
    if ((call.bits + 7) / 8 > sizeof call.small)
    {
        call.large.resize((call.bits + 7) / 8);
        parameters = call.large.data();
    }
    (void)in.ReadBits(parameters, call.bits, false);
    call.parameters = parameters;
    return nullptr;
}

const char* PeerInterface::HandleRPCPacket(const uint8_t* data, int length, const SystemAddress& sender)
{
    Impl& m = *m_Impl;
    // Small arguments stay on the stack; the function may handle further calls from inside.
    ReceivedRPC call;
    if (const char* error = ReadRPCPacket(data, length, call))
        return error;
    RPCFunction function = nullptr;
    {
        Mutex::AutoLock lock(m.functionsMutex);
        auto it = m.functions.find(std::string_view(call.name));
        if (it != m.functions.end())
            function = it->second;
    }
    if (!function)
    {
        m.lastRPCError = Format("Unknown remote call \"%s\" from %s", call.name, sender.ToString().c_str());
        return m.lastRPCError.c_str();
    }
    RPCParameters parameters;
    parameters.input = call.parameters;
    parameters.numberOfBitsOfData = call.bits;
    parameters.sender = sender;
    parameters.remoteTimestamp = call.timestamp;
    parameters.functionName = call.name;
    parameters.recipient = this;
    function(&parameters);
    return nullptr;
}
