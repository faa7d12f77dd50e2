#include "Runtime/Allocator/PoolMemoryRegion.h"

#include <sys/mman.h>

namespace
{
    const size_t kHugePageBytes = 2 * 1024 * 1024;

    struct Locked
    {
        explicit Locked(pthread_mutex_t& lock) : m_Lock(lock) { pthread_mutex_lock(&m_Lock); }
        ~Locked() { pthread_mutex_unlock(&m_Lock); }
        pthread_mutex_t& m_Lock;
    };

    uint32_t PiecesFor(size_t size)
    {
        return (uint32_t)((size + PoolMemoryRange::kPieceAlignment - 1) / PoolMemoryRange::kPieceAlignment);
    }

    // Never destroyed: blocks in it are freed until the process's very end.
    constinit PoolMemoryRange s_ProcessRange(size_t(8) << 30, PoolMemoryRegion::kKeptFreeBytes);
}

PoolMemoryRange& PoolMemoryRegion::Get()
{
    return s_ProcessRange;
}

char* PoolMemoryRange::PieceAddress(uint32_t piece) const
{
    return m_Base + (size_t)piece * kPieceAlignment;
}

// Called under the lock. The range is reserved without swap accounting and its pages are made on first
// touch only; its start is aligned to a huge page so that every aligned 2 MB of it can be one.
bool PoolMemoryRange::Reserve()
{
    if (m_Base != nullptr)
        return true;
    if (m_ReserveTried)
        return false;
    m_ReserveTried = true;
    if (m_ReservedBytes / kPieceAlignment > UINT32_MAX)
        return false;
    size_t mapped = m_ReservedBytes + kHugePageBytes;
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED)
        return false;
    uintptr_t start = (uintptr_t)memory;
    uintptr_t aligned = (start + kHugePageBytes - 1) & ~(uintptr_t)(kHugePageBytes - 1);
    if (aligned != start)
        munmap(memory, aligned - start);
    size_t tail = (start + mapped) - (aligned + m_ReservedBytes);
    if (tail != 0)
        munmap((void*)(aligned + m_ReservedBytes), tail);
    // Without transparent huge pages the range simply keeps small pages.
    madvise((void*)aligned, m_ReservedBytes, MADV_HUGEPAGE);
    __atomic_store_n(&m_Base, (char*)aligned, __ATOMIC_RELEASE);
    return true;
}

// A heap's pool writes its end marker at the very end of its piece long before it fills up to there: the
// last huge page of a piece that spans several is kept to small pages, so that the marker does not make
// and clear 2 MB. (Smaller pieces lie side by side and share their huge pages.) The advice is taken back
// when the piece is freed.
void PoolMemoryRange::SetTailAdvice(uint32_t begin, uint32_t pieces, int advice)
{
    if ((size_t)pieces * kPieceAlignment < 2 * kHugePageBytes)
        return;
    uintptr_t start = (uintptr_t)PieceAddress(begin);
    uintptr_t end = start + (size_t)pieces * kPieceAlignment;
    uintptr_t tail = (end - 1) & ~(uintptr_t)(kHugePageBytes - 1);
    madvise((void*)tail, end - tail, advice);
}

void PoolMemoryRange::ReleasePages(uint32_t begin, uint32_t count)
{
    if (count != 0)
        madvise(PieceAddress(begin), (size_t)count * kPieceAlignment, MADV_DONTNEED);
}

// Called under the lock: a first fit from the free runs, lowest address first.
bool PoolMemoryRange::TakeFreeRun(uint32_t pieces, uint32_t& begin)
{
    for (uint32_t i = 0; i < m_FreeCount; ++i)
    {
        FreeRun& run = m_Free[i];
        if (run.count < pieces)
            continue;
        begin = run.begin;
        run.begin += pieces;
        run.count -= pieces;
        if (run.count == 0)
        {
            for (uint32_t j = i + 1; j < m_FreeCount; ++j)
                m_Free[j - 1] = m_Free[j];
            --m_FreeCount;
        }
        m_FreePieces -= pieces;
        return true;
    }
    return false;
}

// Called under the lock: a run below the top goes into the sorted free runs, merged with its
// neighbours. False when there is no room for one more run.
bool PoolMemoryRange::InsertFreeRun(uint32_t begin, uint32_t count)
{
    uint32_t at = 0;
    while (at < m_FreeCount && m_Free[at].begin < begin)
        ++at;
    bool joinsPrevious = at > 0 && m_Free[at - 1].begin + m_Free[at - 1].count == begin;
    bool joinsNext = at < m_FreeCount && begin + count == m_Free[at].begin;
    if (joinsPrevious && joinsNext)
    {
        m_Free[at - 1].count += count + m_Free[at].count;
        for (uint32_t j = at + 1; j < m_FreeCount; ++j)
            m_Free[j - 1] = m_Free[j];
        --m_FreeCount;
    }
    else if (joinsPrevious)
        m_Free[at - 1].count += count;
    else if (joinsNext)
    {
        m_Free[at].begin = begin;
        m_Free[at].count += count;
    }
    else
    {
        if (m_FreeCount == kMaxFreeRuns)
            return false;
        for (uint32_t j = m_FreeCount; j > at; --j)
            m_Free[j] = m_Free[j - 1];
        m_Free[at] = FreeRun{begin, count};
        ++m_FreeCount;
    }
    m_FreePieces += count;
    return true;
}

void* PoolMemoryRange::Allocate(size_t size)
{
    if (size == 0 || size > m_ReservedBytes)
        return nullptr;
    uint32_t pieces = PiecesFor(size);
    Locked lock(m_Lock);
    if (!Reserve())
        return nullptr;
    uint32_t begin;
    if (!TakeFreeRun(pieces, begin))
    {
        uint32_t capacity = (uint32_t)(m_ReservedBytes / kPieceAlignment);
        if (pieces > capacity - m_Top)
            return nullptr;
        begin = m_Top;
        m_Top += pieces;
        if (m_Top > m_HighWater)
            m_HighWater = m_Top;
    }
    m_UsedPieces += pieces;
    SetTailAdvice(begin, pieces, MADV_NOHUGEPAGE);
    return PieceAddress(begin);
}

void PoolMemoryRange::Free(void* p, size_t size)
{
    if (p == nullptr)
        return;
    uint32_t pieces = PiecesFor(size);
    Locked lock(m_Lock);
    uint32_t begin = (uint32_t)(((char*)p - m_Base) / kPieceAlignment);
    m_UsedPieces -= pieces;
    SetTailAdvice(begin, pieces, MADV_HUGEPAGE);
    if (begin + pieces == m_Top)
    {
        // The top comes down, over the free run below it too.
        m_Top = begin;
        if (m_FreeCount != 0 && m_Free[m_FreeCount - 1].begin + m_Free[m_FreeCount - 1].count == m_Top)
        {
            m_Top = m_Free[m_FreeCount - 1].begin;
            m_FreePieces -= m_Free[m_FreeCount - 1].count;
            --m_FreeCount;
        }
        if (KeptPieces() * kPieceAlignment > m_KeptFreeBytes)
        {
            ReleasePages(m_Top, m_HighWater - m_Top);
            m_HighWater = m_Top;
        }
        return;
    }
    if (!InsertFreeRun(begin, pieces))
    {
        // Too scattered to keep track of: the addresses stay taken, the pages go back.
        ReleasePages(begin, pieces);
        return;
    }
    if (KeptPieces() * kPieceAlignment > m_KeptFreeBytes)
        ReleasePages(begin, pieces);
}

size_t PoolMemoryRange::GetUsedBytes()
{
    Locked lock(m_Lock);
    return m_UsedPieces * kPieceAlignment;
}

size_t PoolMemoryRange::GetFreeBytes()
{
    Locked lock(m_Lock);
    return m_FreePieces * kPieceAlignment;
}

void PoolMemoryRange::Unreserve()
{
    Locked lock(m_Lock);
    if (m_Base != nullptr)
        munmap(m_Base, m_ReservedBytes);
    __atomic_store_n(&m_Base, (char*)nullptr, __ATOMIC_RELEASE);
    m_ReserveTried = false;
    m_Top = m_HighWater = m_FreeCount = 0;
    m_UsedPieces = m_FreePieces = 0;
}
