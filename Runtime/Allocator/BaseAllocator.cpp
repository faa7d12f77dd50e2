#include "Runtime/Allocator/BaseAllocator.h"

#include <atomic>

namespace
{
    // Identifiers start at 16; the low 16 bits go into every block header.
    std::atomic<int> g_IncrementIdentifier(16);
}

BaseAllocator::BaseAllocator(const char* name)
    : m_Name(name)
    , m_AllocatorIdentifier(g_IncrementIdentifier.fetch_add(1))
    , m_TotalRequestedBytes(0)
    , m_TotalReservedMemory(0)
    , m_BookKeepingMemoryUsage(0)
    , m_PeakRequestedBytes(0)
    , m_NumAllocations(0)
{
}
