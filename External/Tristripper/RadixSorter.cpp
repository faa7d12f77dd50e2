#include "External/Tristripper/RadixSorter.h"

#include <cstring>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"

RadixSorter::RadixSorter() : m_Histogram(), m_Offset(), m_Ranks(nullptr), m_Ranks2(nullptr), m_CurrentSize(0) {}

RadixSorter::~RadixSorter()
{
    if (m_Ranks != nullptr)
        NERIN_FREE(kMemGeometryTemp, m_Ranks);
    if (m_Ranks2 != nullptr)
        NERIN_FREE(kMemGeometryTemp, m_Ranks2);
}

RadixSorter& RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool signedKeys)
{
    if (count > m_CurrentSize || m_Ranks == nullptr)
    {
        if (m_Ranks != nullptr)
            NERIN_FREE(kMemGeometryTemp, m_Ranks);
        if (m_Ranks2 != nullptr)
            NERIN_FREE(kMemGeometryTemp, m_Ranks2);
        const size_t bytes = (count != 0 ? count : 1) * sizeof(uint32_t);
        m_Ranks = static_cast<uint32_t*>(NERIN_MALLOC(kMemGeometryTemp, bytes));
        m_Ranks2 = static_cast<uint32_t*>(NERIN_MALLOC(kMemGeometryTemp, bytes));
        m_CurrentSize = count;
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
    }
    if (count == 0)
        return *this;

    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    bool sorted = true;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[m_Ranks[i]];
        for (int b = 0; b < 4; ++b)
            m_Histogram[b][(key >> (8 * b)) & 0xFF]++;
        if (i > 0)
        {
            const uint32_t previous = keys[m_Ranks[i - 1]];
            const bool inOrder = signedKeys ? int32_t(previous) <= int32_t(key) : previous <= key;
            sorted = sorted && inOrder;
        }
    }
    if (sorted)
        return *this;

    uint32_t negatives = 0;
    if (signedKeys)
        for (int bucket = 128; bucket < 256; ++bucket)
            negatives += m_Histogram[3][bucket];

    for (int b = 0; b < 4; ++b)
    {
        const uint32_t* histogram = m_Histogram[b];
        int first = 0;
        while (histogram[first] == 0)
            ++first;
        if (histogram[first] == count)
            continue;
        if (signedKeys && b == 3)
        {
            m_Offset[0] = negatives;
            for (int bucket = 1; bucket < 128; ++bucket)
                m_Offset[bucket] = m_Offset[bucket - 1] + histogram[bucket - 1];
            m_Offset[128] = 0;
            for (int bucket = 129; bucket < 256; ++bucket)
                m_Offset[bucket] = m_Offset[bucket - 1] + histogram[bucket - 1];
        }
        else
        {
            m_Offset[0] = 0;
            for (int bucket = 1; bucket < 256; ++bucket)
                m_Offset[bucket] = m_Offset[bucket - 1] + histogram[bucket - 1];
        }
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            m_Ranks2[m_Offset[(keys[rank] >> (8 * b)) & 0xFF]++] = rank;
        }
        std::swap(m_Ranks, m_Ranks2);
    }
    return *this;
}
