#pragma once
// The allocator that the label table names: it forwards every call to the allocator assigned to the
// calling thread for it, found in a 10-slot per-thread table. Its own statistics are never touched
// (its peak stays 0); the sizes it reports are those of the calling thread's assignment, or 0.
// Forwarding calls other than the statistics require an assignment (the memory manager makes sure).

#include "Runtime/Allocator/BaseAllocator.h"

class TLSAllocator : public BaseAllocator
{
public:
    enum { kMaxThreadAllocators = 10 };

    explicit TLSAllocator(const char* name);

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;
    bool IsAssigned() const override;
    bool CheckIntegrity() override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetAllocatorSizeTotalUsed() const override;
    size_t GetReservedSizeTotal() const override;
    size_t GetPtrSize(const void* p) const override;
    void* GetProfilerHeader(const void* p) const override;
    // Assigns allocator for the calling thread unless the slot already has one.
    void ThreadInitialize(BaseAllocator* allocator) override;

    // The calling thread's assignment, or null. Inline: the memory manager resolves every label through it.
    BaseAllocator* GetCurrentAllocator() const
    {
        BaseAllocator** table = s_tls_ThreadAllocatorTable;
        // Allocators beyond the table's slots never have an assignment.
        if (table == nullptr || (unsigned)m_UniqueThreadAllocatorIndex >= (unsigned)kMaxThreadAllocators)
            return nullptr;
        return table[m_UniqueThreadAllocatorIndex];
    }
    // The calling thread's table of assignments, indexed by slot, or null before it is created.
    static BaseAllocator** GetThreadTable() { return s_tls_ThreadAllocatorTable; }
    // Replaces the calling thread's assignment (null clears it).
    void SetCurrentAllocator(BaseAllocator* allocator);
    int GetSlotIndex() const { return m_UniqueThreadAllocatorIndex; }

    static void InitializeThreadTable();
    // Frees the calling thread's table; only when the thread ends.
    static void ThreadCleanup();

    static int s_NextThreadAllocatorIndex;
    // A plain pointer, no constructor or destructor runs per thread. The engine's code is linked into
    // the executable, so the fast initial-exec access applies (one load relative to the thread pointer).
    static __thread BaseAllocator** s_tls_ThreadAllocatorTable __attribute__((tls_model("initial-exec")));

private:
    int m_UniqueThreadAllocatorIndex;
};
