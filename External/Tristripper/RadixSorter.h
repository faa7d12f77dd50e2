#pragma once
// Least-significant-byte-first radix sort of 32-bit keys into a rank array (key indices in ascending
// key order). Equal keys keep the order of the previous sort, so consecutive sorts over the same count
// refine one another; input already in order returns at once.

#include <cstddef>
#include <cstdint>

class RadixSorter
{
public:
    RadixSorter();
    ~RadixSorter();
    RadixSorter(const RadixSorter&) = delete;
    RadixSorter& operator=(const RadixSorter&) = delete;

    RadixSorter& Sort(const uint32_t* keys, uint32_t count, bool signedKeys);
    const uint32_t* GetRanks() const { return m_Ranks; }

private:
    uint32_t m_Histogram[4][256];
    uint32_t m_Offset[256];
    uint32_t* m_Ranks;
    uint32_t* m_Ranks2;
    uint32_t m_CurrentSize;
};
