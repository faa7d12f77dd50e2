#pragma once
// An object's stored bytes for layout tests: written as the player writes them, read back in either byte
// order, or through the safe reader with the stored type tree. `flags` are TransferInstructionFlags bits
// the transfer runs with (kFlagSwapBytes is added when swapping).

#include <cstdint>
#include <vector>

class Object;
class TypeTree;

// The object's bytes in native order.
std::vector<uint8_t> WriteObjectBytes(Object& object, uint32_t flags = 0);
// False when the read ran past the bytes.
bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags = 0);
// False when the read ran past the bytes or stopped before their end.
bool ReadAllObjectBytes(Object& object, const std::vector<uint8_t>& bytes, bool swap, uint32_t flags = 0);
// Through the safe reader, the bytes laid out as `storedTree` says; false when the read ran past them.
bool SafeReadObjectBytes(Object& object, const TypeTree& storedTree, const std::vector<uint8_t>& bytes, bool swap = false,
                         uint32_t flags = 0);
