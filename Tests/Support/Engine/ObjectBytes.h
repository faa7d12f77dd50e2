#pragma once
// An object's stored bytes for layout tests: written as the player writes them, read back in either byte
// order, or through the safe reader with the stored type tree.

#include <cstdint>
#include <vector>

class Object;
class TypeTree;

std::vector<uint8_t> WriteObjectBytes(Object& object);
// False when the read ran past the bytes.
bool ReadObjectBytes(Object& object, const std::vector<uint8_t>& bytes, bool swap);
bool SafeReadObjectBytes(Object& object, const TypeTree& storedTree, const std::vector<uint8_t>& bytes);
