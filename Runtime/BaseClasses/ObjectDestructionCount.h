#pragma once
// A count of the objects that left the instance-ID map since the start: while it stays the same, every
// pointer looked up by an instance ID before still belongs to that ID. Any thread; it only grows.

#include <cstdint>

uint64_t GetObjectDestructionCount();
