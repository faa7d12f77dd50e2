#pragma once
// The single memory manager. Every label maps to an allocator; each thread sees its own heaps behind
// the user-visible allocators: the main thread uses unlocked main-thread heaps, every other thread the
// locking other-thread heaps, and temporary labels (89..176) the calling thread's 64 KB stack.
// Blocks of a main-thread heap freed on another thread are queued and freed by the main thread at its
// next allocation, free or reallocation under a non-temporary label. Before the main thread's first
// ThreadInitialize (and after tear-down) every label is served by the locking "ALLOC_FALLBACK" heap.
// The manager and its built-in allocators live in static storage: the first allocation needs no heap.
// Hot paths: a label is resolved with a table read and one thread-local read, straight to the calling
// thread's assignment (the forwarding allocator is skipped); a temporary block on the thread's own
// stack is made and freed inline in malloc_internal and free_alloc_internal, and so is a small block
// (up to 256 bytes, alignment 16) of the calling thread's heap of the table, through the thread's
// small-block cache (SmallBlockCache.h); otherwise a heap of the table answers "is it mine" and frees
// with one search of its pools.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/AllocatorLabels.h"

class TLSAllocator;
class StackAllocator;
class DelayedPointerDeletionManager;

class MemoryManager
{
public:
    enum { kMaxAllocators = 16, kMaxTempStacks = 128, kTempStackSize = 0x10000 };

    MemoryManager();
    ~MemoryManager();

    static void StaticInitialize();
    static void StaticDestroy() {}
    // Around the work of every thread (Thread does it for the threads it starts).
    static void ThreadInitialize();
    static void ThreadCleanup();

    void* Allocate(size_t size, int align, MemLabelId label, int allocateOptions = 0, const char* file = "", int line = 0);
    void* Reallocate(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions = 0, const char* file = "", int line = 0);
    void Deallocate(void* ptr, MemLabelId label);
    // Frees a block whose label is unknown.
    void Deallocate(void* ptr);

    // The allocator serving the label on the calling thread, or null for a label without one.
    BaseAllocator* GetAllocator(MemLabelId label);
    BaseAllocator* GetAllocatorContainingPtr(const void* ptr);

    // End-of-frame hook; temporary memory is freed by its users, so there is nothing to do.
    void PurgeTemporaryAllocator() {}
    void CleanupPendingMainThreadPointers();
    void CleanupPendingMainThreadPointersAndShrink();

    // Custom labels are handed out from 4096 upward.
    MemLabelId AddCustomAllocator(BaseAllocator* allocator);
    void RemoveCustomAllocator(BaseAllocator* allocator);

    size_t GetTotalAllocatedMemory();
    size_t GetTotalReservedMemory();
    size_t GetTotalUnusedReservedMemory();
    size_t GetTotalProfilerMemory();

    int GetAllocatorCount() const { return m_NumAllocators; }
    BaseAllocator* GetAllocatorAtIndex(int index);
    int GetAllocatorIndex(BaseAllocator* allocator);
    const char* GetAllocatorName(int index);
    static const char* GetMemcatName(MemLabelId label);
    size_t GetAllocatedMemory(int index);
    size_t GetReservedMemory(int index);
    size_t GetPeakAllocatedMemory(int index);

    BaseAllocator* GetFallbackAllocator() { return m_FallbackAllocator; }
    bool IsInitialized() const { return m_IsInitialized; }
    bool IsTornDown() const { return m_IsDeactivated; }

    void DisallowAllocationsOnThisThread() {}
    void ReallowAllocationsOnThisThread() {}

    // System memory for the allocators' own storage, with a 16-byte size prefix.
    static void* LowLevelAllocate(size_t size);
    static void* LowLevelCAllocate(size_t count, size_t size);
    static void* LowLevelReallocate(void* ptr, size_t size);
    static void LowLevelFree(void* ptr);

    // Total of the sizes registered with register_external_gfx_allocation.
    static size_t m_RegisteredGfxDriverMemory;

private:
    // The entry points' inline fast paths (MemoryManager.cpp).
    friend struct MemoryManagerEntry;

    void InitializeMainThreadAllocators();
    void ThreadInitializeInternal();
    void ThreadCleanupInternal();
    void DrainPendingIfNeeded(BaseAllocator* alloc);
    void FreeWithoutLabel(void* ptr);
    int GetTableIndex(BaseAllocator* alloc) const;
    void OutOfMemoryError(size_t size, int align, MemLabelId label, int line, const char* file);
    void UpdateLabelRoutes();
    BaseAllocator* ResolveTarget(MemLabelId label, BaseAllocator** labelAllocator);
    void DeallocateSlow(void* ptr, MemLabelId label, BaseAllocator* alloc);

    TLSAllocator* m_InitialFallbackTempAllocator;
    BaseAllocator* m_FallbackAllocator;
    BaseAllocator* m_Allocators[kMaxAllocators];
    BaseAllocator* m_MainAllocators[kMaxAllocators];
    BaseAllocator* m_ThreadAllocators[kMaxAllocators];
    // Claimed and released by starting and ending threads concurrently.
    std::atomic<StackAllocator*> m_ThreadTempAllocators[kMaxTempStacks];
    int m_NumAllocators;
    bool m_IsInitialized;
    bool m_IsDeactivated;
    DelayedPointerDeletionManager* m_DelayedDeletion;
    BaseAllocator* m_AllocatorMap[kMemLabelCount];

    // How each label reaches the calling thread's allocator without a call: the slot of the per-thread
    // table when the label's allocator forwards per thread (kServesItself: the allocator serves every
    // thread itself; kNoFastRoute: always resolve through GetAllocator), and the label allocator's
    // entry in the allocator table (-1: none), and the table entry whose heaps the small-block caches
    // serve for the label (-1: none; only labels whose per-thread allocator has heaps of its own; the
    // entry points read a copy of it in MemoryManager.cpp). Rebuilt whenever the label table changes.
    enum { kServesItself = -1, kNoFastRoute = -2 };
    struct LabelRoute
    {
        int8_t slot;
        int8_t entry;
        int8_t smallBlockEntry;
    };
    LabelRoute m_LabelRoute[kMemLabelCount];
};

MemoryManager& GetMemoryManager();

// Memory the graphics driver holds on the engine's behalf (texture uploads), counted by address.
void register_external_gfx_allocation(void* ptr, size_t size, size_t related, const char* file, int line);
void register_external_gfx_deallocation(void* ptr, const char* file, int line);

// Runs the integrity check of the label's allocator.
bool ValidateAllocatorIntegrity(MemLabelId label);

// Only stores the label globals.
void InitializeMemory();
