#pragma once
// Address space for the heaps' pools, their big blocks and the temporary stacks. One range is reserved
// at the first request and the system is asked to back it with 2 MB pages (transparent huge pages on
// request): the first touch of fresh pool memory then costs one page fault per 2 MB instead of one per
// 4 KB. On a virtual machine a page fault costs as much as filling the page many times over, so this is
// most of what filling new objects into fresh pools costs.
//
// Pieces are handed out in steps of kPieceAlignment, lowest free address first; freed pieces merge with
// free neighbours and are reused. While more than the kept amount lies free, a freed piece's pages are
// given back to the system (its addresses stay reserved). A request the range cannot serve returns null
// and the caller takes the memory from the system allocator instead.

#include <cstddef>
#include <cstdint>
#include <pthread.h>

class PoolMemoryRange
{
public:
    enum : size_t
    {
        kPieceAlignment = 64 * 1024,
        kMaxFreeRuns = 1024,
    };

    // Nothing is reserved until the first request.
    constexpr PoolMemoryRange(size_t reservedBytes, size_t keptFreeBytes)
        : m_ReservedBytes(reservedBytes), m_KeptFreeBytes(keptFreeBytes)
    {
    }

    // A piece of at least size bytes, aligned to kPieceAlignment; null when the range is full or the
    // system gave none.
    void* Allocate(size_t size);
    // p and size as given to and returned by Allocate.
    void Free(void* p, size_t size);
    bool Contains(const void* p) const
    {
        const char* base = __atomic_load_n(&m_Base, __ATOMIC_ACQUIRE);
        return base != nullptr && (const char*)p >= base && (const char*)p < base + m_ReservedBytes;
    }

    // Bytes handed out, and bytes lying free below the range's top.
    size_t GetUsedBytes();
    size_t GetFreeBytes();

    // Gives the whole range back, pieces still handed out with it (for ranges of a test's own).
    void Unreserve();

private:
    struct FreeRun
    {
        uint32_t begin;
        uint32_t count;
    };

    bool Reserve();
    char* PieceAddress(uint32_t piece) const;
    void ReleasePages(uint32_t begin, uint32_t count);
    void SetTailAdvice(uint32_t begin, uint32_t pieces, int advice);
    bool TakeFreeRun(uint32_t pieces, uint32_t& begin);
    bool InsertFreeRun(uint32_t begin, uint32_t count);
    size_t KeptPieces() const { return m_FreePieces + (m_HighWater - m_Top); }

    pthread_mutex_t m_Lock = PTHREAD_MUTEX_INITIALIZER;
    size_t m_ReservedBytes;
    size_t m_KeptFreeBytes;
    char* m_Base = nullptr;
    bool m_ReserveTried = false;
    // Pieces at and above the top were never handed out or have all come back; below the high water
    // mark they may still hold pages.
    uint32_t m_Top = 0;
    uint32_t m_HighWater = 0;
    uint32_t m_FreeCount = 0;
    size_t m_UsedPieces = 0;
    size_t m_FreePieces = 0;
    FreeRun m_Free[kMaxFreeRuns] = {};
};

// The process's range, used by the memory manager's system allocations from kMinimumRequest bytes up.
namespace PoolMemoryRegion
{
    enum : size_t
    {
        kMinimumRequest = 512 * 1024,
        kKeptFreeBytes = 256 * 1024 * 1024,
    };
    PoolMemoryRange& Get();
}
