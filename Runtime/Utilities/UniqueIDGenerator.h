#pragma once
// Hands out small positive IDs (from 1) and takes them back; the most recently returned ID is handed
// out first. No lock: the owner serialises access. Returning an ID that is not allocated is refused.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class UniqueIDGenerator
{
public:
    UniqueIDGenerator();

    uint32_t AllocateID();
    // False (nothing changed) for 0, an ID never handed out, or one already free.
    bool RemoveID(uint32_t id);

private:
    // Element i is, for a free ID i, the next free ID after it.
    dynamic_array<uint32_t> m_IDs;
    uint32_t m_Free;
};
