#include "Runtime/Utilities/UniqueIDGenerator.h"

UniqueIDGenerator::UniqueIDGenerator()
    : m_IDs(kMemDynamicArray)
    , m_Free(1)
{
    m_IDs.push_back(2);
}

uint32_t UniqueIDGenerator::AllocateID()
{
    if (m_Free == m_IDs.size())
        m_IDs.push_back(m_Free + 1);
    uint32_t id = m_Free;
    m_Free = m_IDs[id];
    m_IDs[id] = 0;
    return id;
}

bool UniqueIDGenerator::RemoveID(uint32_t id)
{
    // Allocated IDs hold 0 in the array (free ones hold their successor, which is never 0).
    if (id == 0 || id >= m_IDs.size() || m_IDs[id] != 0)
        return false;
    m_IDs[id] = m_Free;
    m_Free = id;
    return true;
}
