#pragma once
// Which heap's pool an address lies in, answered without a lock and without touching the heaps: the
// small-block caches ask it on every free to prove that a block belongs to the calling thread's heap
// before they read its header. Only heaps given a tag (1..255) register their pools.
// The map is kept per 1 MB granule of the address space; each granule holds up to two pool pieces, each
// one 64-bit word (tag, begin and end offset within the granule), written and read atomically. A pool
// that cannot be registered completely (three pools meeting in one granule, an address above 47 bits)
// is not registered at all: its blocks then simply take the heaps' own paths.
// Registering happens when a pool is made, before any of its blocks exists; unregistering before the
// pool's memory goes back to the system. A lookup of a live block therefore always sees its pool.

#include <atomic>
#include <cstddef>
#include <cstdint>

// The size classes of small blocks: 16 classes of 16 bytes, up to 256 bytes of alignment 16. In a tagged
// heap every such block has at least its class's room in its pool block, whatever its size was when it
// was made or last resized, so that any size of the class fits it.
struct SmallBlockClasses
{
    enum : uint32_t
    {
        kShift = 4,
        kCount = 16,
        kMaxSize = kCount << kShift,
        // Pool-block room beyond the class size: header (8), padding before it (0 or 8), footer (4).
        kRoomBeyondSize = 20,
    };
    static uint32_t ClassOfSize(size_t size) { return (uint32_t)((size - (size != 0)) >> kShift); }
    static size_t RoomForClass(uint32_t sizeClass) { return ((size_t)(sizeClass + 1) << kShift) + kRoomBeyondSize; }
};

class SmallBlockPoolMap
{
public:
    enum : uint64_t
    {
        kGranuleShift = 20,
        kGranuleSize = uint64_t(1) << kGranuleShift,
        kLeafShift = 16,
        kLeafEntries = uint64_t(1) << kLeafShift,
        kRootEntries = uint64_t(1) << (47 - kGranuleShift - kLeafShift),
        kSlotsPerGranule = 2,
        kOffsetMask = (uint64_t(1) << 21) - 1,
    };

    struct Granule
    {
        std::atomic<uint64_t> slots[kSlotsPerGranule];
    };

    // Records [memory, memory + size) as a pool of the heap with the tag. False when it could not.
    static bool Register(const void* memory, size_t size, uint8_t tag);
    // Forgets the pool (a pool that was never registered is ignored).
    static void Unregister(const void* memory, size_t size, uint8_t tag);

    // The tag of the registered pool holding p, or 0; with it, in [*pieceBegin, *pieceEnd), the piece of
    // that pool around p that one granule holds.
    static uint8_t Lookup(const void* p, uintptr_t* pieceBegin = nullptr, uintptr_t* pieceEnd = nullptr)
    {
        uint64_t address = (uint64_t)(uintptr_t)p;
        uint64_t granule = address >> kGranuleShift;
        uint64_t rootIndex = granule >> kLeafShift;
        if (rootIndex >= kRootEntries)
            return 0;
        Granule* leaf = s_Root[rootIndex].load(std::memory_order_acquire);
        if (leaf == nullptr)
            return 0;
        const Granule& g = leaf[granule & (kLeafEntries - 1)];
        uint64_t offset = address & (kGranuleSize - 1);
        for (int i = 0; i < (int)kSlotsPerGranule; ++i)
        {
            uint64_t word = g.slots[i].load(std::memory_order_acquire);
            if (word != 0 && offset >= (word & kOffsetMask) && offset < ((word >> 24) & kOffsetMask))
            {
                if (pieceBegin != nullptr)
                {
                    *pieceBegin = (uintptr_t)(address - offset + (word & kOffsetMask));
                    *pieceEnd = (uintptr_t)(address - offset + ((word >> 24) & kOffsetMask));
                }
                return (uint8_t)(word >> 56);
            }
        }
        return 0;
    }

    // Counts the pools unregistered so far. A piece found while it read E still belongs to the same pool
    // as long as it reads E: pieces change only when a pool goes, and it is counted first.
    static uint32_t GetReleaseCount() { return s_ReleaseCount.load(std::memory_order_acquire); }

private:
    static std::atomic<Granule*> s_Root[kRootEntries];
    static std::atomic<uint32_t> s_ReleaseCount;
};
