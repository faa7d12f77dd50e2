#pragma once
// Script remote calls: finding a script's method by name, packing the managed arguments of a call into
// its payload and unpacking a received payload into the arguments of every script of the receiving game
// object that has the method. Arguments use the packer's plain form: bool 1 bit, float and int 32 bits,
// strings through the string compressor (at most 4095 bytes), NetworkPlayer 32 bits, NetworkViewID its
// compact form, Vector3 and Quaternion their floats, byte arrays a 32-bit count and the bytes; a last
// NetworkMessageInfo parameter is not sent but filled in by the receiver. Every log line carries the
// instance ID of the context object (the view on whose behalf the call is made). Main thread only.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"

class BitStream;
class Object;
class RiduRerereviz;
class NetworkViewID;
struct SystemAddress;
namespace Nerin { class GameObject; class Component; }

// 1 found (with the RPC attribute), 0 not in this script, -1 failure (logged).
int FindRPCMethod(Nerin::Component& component, const char* name, ScriptingMethodPtr* method, Object* context);

// Packs the arguments for the first script of the object that has the method; later scripts with the
// method only check their declaration against the arguments. False (logged) when no script has it or a
// declaration does not match.
bool PackRPCParameters(Nerin::GameObject& object, const char* name, BitStream& payload, ScriptingArrayPtr arguments,
                       Object* context);
bool PackRPCParameters(RiduRerereviz& behaviour, ScriptingMethodPtr method, BitStream& payload,
                       ScriptingArrayPtr arguments, Object* context, bool write);

// Invokes the method on every script of the object that has it, each reading the payload from the same
// position. False when no script has it, a lookup failed or an invocation failed.
bool UnpackAndInvokeRPCMethod(Nerin::GameObject& object, const char* name, BitStream& payload,
                              const SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestampMs,
                              Object* context);
bool UnpackAndInvokeRPCMethod(RiduRerereviz& behaviour, ScriptingMethodPtr method, BitStream& payload,
                              const SystemAddress& sender, const NetworkViewID& viewID, uint64_t timestampMs,
                              Object* context);

// A call's mode: bits 0-1 the target, bit 2 buffered by the server.
enum RPCMode
{
    kRPCTargetServer = 0,
    kRPCTargetOthers = 1,
    kRPCTargetAll = 2,
    kRPCTargetSpecific = 3,
    kRPCTargetMask = 3,
    kRPCBuffered = 4,
    kRPCModeBits = 3
};

// A managed string as UTF-8 (a longer one is logged and cut to its first 4095 bytes).
void PackString(BitStream& payload, ScriptingStringPtr string);
// False (and a null string) when the payload holds no decodable string.
bool UnpackString(BitStream& payload, ScriptingStringPtr* string);
