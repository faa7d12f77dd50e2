#include "Runtime/Allocator/MemoryManager.h"

// Sections:
//   Frees of other threads' blocks
//   The manager and its threads' allocators
//   Labels and allocator routes
//   Allocate and deallocate
//   Custom allocators and memory figures
//   The low-level heap
//   Entry points and the global operators

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <malloc.h>
#include <new>
#include <pthread.h>
#include <string>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelDefaultAllocator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/PoolMemoryRegion.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Allocator/SmallBlockCache.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

#if defined(__SANITIZE_ADDRESS__)
#define NERIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NERIN_ADDRESS_SANITIZER 1
#endif
#endif
#if NERIN_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;

size_t MemoryManager::m_RegisteredGfxDriverMemory = 0;

namespace
{
    // Nonzero while blocks wait in the pending-deletion list (there is one list): the entry points read
    // it with one load.
    std::atomic<int32_t> s_HasPendingDeletes(0);
    // Each label's table entry served by the small-block caches, 0 for none (also before the manager
    // exists): the entry points read it without reaching the manager.
    int8_t s_SmallBlockEntryOfLabel[kMemLabelCount];
}

// ---- Frees of other threads' blocks

// Blocks of main-thread heaps freed on other threads, waiting for the main thread.
class DelayedPointerDeletionManager
{
public:
    struct PendingDelete
    {
        void* ptr;
        MemLabelId label;
    };

    DelayedPointerDeletionManager() : m_Pending(kMemGfxThread) {}

    static bool HasPending() { return s_HasPendingDeletes.load(std::memory_order_acquire) != 0; }

    void Add(void* ptr, MemLabelId label)
    {
        Mutex::AutoLock lock(m_Mutex);
        PendingDelete& record = m_Pending.push_back();
        record.ptr = ptr;
        record.label = label;
        s_HasPendingDeletes.store(1, std::memory_order_release);
    }

    template<class FreeFunc>
    void Drain(FreeFunc freeFunc, bool shrink)
    {
        Mutex::AutoLock lock(m_Mutex);
        s_HasPendingDeletes.store(0, std::memory_order_release);
        // Frees may queue nothing here (this is the main thread), but copy the records anyway so
        // that the array is never walked while it could grow.
        for (size_t i = 0; i < m_Pending.size(); ++i)
        {
            PendingDelete record = m_Pending[i];
            freeFunc(record.ptr, record.label);
        }
        m_Pending.clear();
        if (shrink)
            m_Pending.clear_dealloc();
    }

    size_t GetPendingCount()
    {
        Mutex::AutoLock lock(m_Mutex);
        return m_Pending.size();
    }

private:
    dynamic_array<PendingDelete, 16> m_Pending;
    Mutex m_Mutex;
};

// ---- The manager and its threads' allocators

namespace
{
    // The manager and its built-in allocators live here; the first allocation needs no heap.
    alignas(16) char s_PreallocatedBlock[48 * 1024];
    size_t s_PreallocatedUsed = 0;
    MemoryManager* s_MemoryManager = nullptr;

    void* GetPreallocatedMemory(size_t size)
    {
        size = (size + 15) & ~size_t(15);
        if (s_PreallocatedUsed + size > sizeof(s_PreallocatedBlock))
            return nullptr;
        void* p = s_PreallocatedBlock + s_PreallocatedUsed;
        s_PreallocatedUsed += size;
        return p;
    }

    template<class T, class... Args>
    T* CreatePreallocated(Args&&... args)
    {
        void* p = GetPreallocatedMemory(sizeof(T));
        return p ? new (p) T(static_cast<Args&&>(args)...) : nullptr;
    }

    typedef std::map<int, BaseAllocator*, std::less<int>, stl_allocator<std::pair<const int, BaseAllocator*>, kMemDefaultId>> CustomAllocatorMap;
    CustomAllocatorMap* g_CustomAllocators = nullptr;
    int nextCustomAllocatorIndex = kMemFirstCustomLabel;

    struct ExternalAllocInfo
    {
        size_t size;
        size_t relatedID;
        const char* file;
        int line;
    };
    typedef std::map<void*, ExternalAllocInfo, std::less<void*>, stl_allocator<std::pair<void* const, ExternalAllocInfo>, kMemMemoryProfilerId>> ExternalAllocationMap;
    ExternalAllocationMap* g_ExternalAllocations = nullptr;

    Mutex& ExternalAllocationLock()
    {
        static Mutex* s_Lock = new (GetPreallocatedMemory(sizeof(Mutex))) Mutex();
        return *s_Lock;
    }

    // Thread::EqualsCurrentThreadID, inline.
    inline bool IsMainThread() { return pthread_equal(pthread_self(), Thread::mainThreadId) != 0; }

    // The temporary stack that the manager made for this thread, while it is the thread's assignment
    // of the temporary allocator: the allocation paths then call it directly.
    __thread StackAllocator* s_tls_OwnTempStack __attribute__((tls_model("initial-exec"))) = nullptr;

    struct BuiltinHeapSetup
    {
        const char* name;
        const char* mainName;
        size_t mainPool;
        const char* threadName;
        size_t threadPool;
        size_t split;
    };
    const size_t kMB = 0x100000;
    // Blocks below this come from glibc's arenas (its fixed upper bound for the adaptive threshold);
    // free memory at an arena's top is given back to the system only beyond the trim threshold.
    const size_t kSystemMapThreshold = 32 * kMB;
    const size_t kSystemTrimThreshold = 256 * kMB;
    const BuiltinHeapSetup kBuiltinHeaps[] = {
        {"ALLOC_DEFAULT", "ALLOC_DEFAULT_MAIN", 4 * kMB, "ALLOC_DEFAULT_THREAD", 1 * kMB, 1024},
        {"ALLOC_GFX", "ALLOC_GFX_MAIN", 4 * kMB, "ALLOC_GFX_THREAD", 1 * kMB, 0},
        {"ALLOC_CACHEOBJECTS", "ALLOC_CACHEOBJECTS_MAIN", 8 * kMB, "ALLOC_CACHEOBJECTS_THREAD", 2 * kMB, 0},
        {"ALLOC_TYPETREE", "ALLOC_TYPETREE_MAIN", 4 * kMB, "ALLOC_TYPETREE_THREAD", 1 * kMB, 0},
        {"ALLOC_PROFILER", "ALLOC_PROFILER_MAIN", 4 * kMB, "ALLOC_PROFILER_THREAD", 4 * kMB, 0},
    };

    void FormatInto(std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemMemoryProfilerStringTempId, 16>>& out, const char* format, ...)
    {
        char buffer[10240];
        va_list args;
        va_start(args, format);
        vsnprintf(buffer, sizeof(buffer), format, args);
        va_end(args);
        out += buffer;
    }
}

namespace
{
    // The entry points' way to the manager: one load once it exists.
    inline MemoryManager& Manager()
    {
        MemoryManager* manager = s_MemoryManager;
        return manager != nullptr ? *manager : GetMemoryManager();
    }
}

MemoryManager& GetMemoryManager()
{
    if (s_MemoryManager == nullptr)
    {
        InitializeMemoryLabels();
        s_MemoryManager = CreatePreallocated<MemoryManager>();
    }
    return *s_MemoryManager;
}

MemoryManager::MemoryManager()
    : m_InitialFallbackTempAllocator(nullptr)
    , m_FallbackAllocator(nullptr)
    , m_NumAllocators(0)
    , m_IsInitialized(false)
    , m_IsDeactivated(false)
    , m_DelayedDeletion(nullptr)
{
    // The heaps hand an empty pool or big block back at once. Pool-sized memory comes from the pool
    // region, which keeps freed pieces for the next one; smaller big blocks come from glibc, whose
    // adaptive thresholds would unmap or trim each of them and page-fault the next one in anew (a
    // loading thread that fills and empties its heaps batch after batch paid several times the load
    // itself for that). Blocks below the map threshold come from the arenas and freed memory stays there.
    mallopt(M_MMAP_THRESHOLD, (int)kSystemMapThreshold);
    mallopt(M_TRIM_THRESHOLD, (int)kSystemTrimThreshold);

    for (int i = 0; i < kMaxAllocators; ++i)
        m_Allocators[i] = m_MainAllocators[i] = m_ThreadAllocators[i] = nullptr;
    for (int i = 0; i < kMaxTempStacks; ++i)
        m_ThreadTempAllocators[i].store(nullptr);
    m_InitialFallbackTempAllocator = CreatePreallocated<TLSAllocator>("ALLOC_TEMP_THREAD");
    m_FallbackAllocator = CreatePreallocated<HeapAllocator>(kMB, 0, true, "ALLOC_FALLBACK");
    for (int i = 0; i < kMemLabelCount; ++i)
        m_AllocatorMap[i] = m_FallbackAllocator;
    UpdateLabelRoutes();
}

MemoryManager::~MemoryManager()
{
}

void MemoryManager::StaticInitialize()
{
    ThreadInitialize();
}

void MemoryManager::ThreadInitialize()
{
    GetMemoryManager().ThreadInitializeInternal();
}

void MemoryManager::ThreadCleanup()
{
    GetMemoryManager().ThreadCleanupInternal();
}

void MemoryManager::InitializeMainThreadAllocators()
{
    TLSAllocator::InitializeThreadTable();

    m_Allocators[0] = m_InitialFallbackTempAllocator;
    m_MainAllocators[0] = m_ThreadAllocators[0] = nullptr;
    m_NumAllocators = 1;
    for (const BuiltinHeapSetup& setup : kBuiltinHeaps)
    {
        m_MainAllocators[m_NumAllocators] = CreatePreallocated<HeapAllocator>(setup.mainPool, setup.split, false, setup.mainName);
        m_ThreadAllocators[m_NumAllocators] = CreatePreallocated<HeapAllocator>(setup.threadPool, setup.split, true, setup.threadName);
        m_Allocators[m_NumAllocators] = CreatePreallocated<TLSAllocator>(setup.name);
        m_NumAllocators++;
    }

    BaseAllocator* defaultAlloc = m_Allocators[1];
    BaseAllocator* gfxAlloc = m_Allocators[2];
    BaseAllocator* cacheAlloc = m_Allocators[3];
    BaseAllocator* typeTreeAlloc = m_Allocators[4];
    BaseAllocator* profilerAlloc = m_Allocators[5];
    for (int i = 0; i < kMemLabelSeperatorId; ++i)
        m_AllocatorMap[i] = defaultAlloc;
    for (int label : {kMemDynamicGeometryId, kMemVertexDataId, kMemImmediateGeometryId, kMemGeometryId, kMemBatchedGeometryId, kMemTextureId})
        m_AllocatorMap[label] = gfxAlloc;
    for (int label : {kMemTextureCacheId, kMemSerializationId, kMemFileId})
        m_AllocatorMap[label] = cacheAlloc;
    m_AllocatorMap[kMemTypeTreeId] = typeTreeAlloc;
    for (int label : {kMemProfilerId, kMemMemoryProfilerId, kMemMemoryProfilerStringId})
        m_AllocatorMap[label] = profilerAlloc;
    m_AllocatorMap[kMemThreadId] = m_ThreadAllocators[1];
    m_AllocatorMap[kMemGfxThreadId] = m_ThreadAllocators[2];
    m_AllocatorMap[kMemStaticStringId] = m_FallbackAllocator;
    for (int i = kMemLabelSeperatorId; i < kMemLabelCount; ++i)
        m_AllocatorMap[i] = m_InitialFallbackTempAllocator;
    UpdateLabelRoutes();

    for (int i = 1; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadInitialize(m_MainAllocators[i]);

    // The table's heaps take part in the small-block caches: tags 1, 2 for entry 1's main-thread and
    // other-thread heap, 3, 4 for entry 2's, and so on.
    for (int i = 1; i < m_NumAllocators; ++i)
    {
        static_cast<HeapAllocator*>(m_MainAllocators[i])->SetSmallBlockTag((uint8_t)(2 * i - 1));
        static_cast<HeapAllocator*>(m_ThreadAllocators[i])->SetSmallBlockTag((uint8_t)(2 * i));
    }

    m_IsInitialized = true;
    m_DelayedDeletion = CreatePreallocated<DelayedPointerDeletionManager>();
}

void MemoryManager::ThreadInitializeInternal()
{
    if (IsMainThread() && !m_IsInitialized && !m_IsDeactivated)
        InitializeMainThreadAllocators();
    TLSAllocator::InitializeThreadTable();
    for (int i = 1; i < m_NumAllocators; ++i)
        m_Allocators[i]->ThreadInitialize(m_ThreadAllocators[i]);

    if (!m_InitialFallbackTempAllocator->IsAssigned())
    {
        void* mem = Allocate(sizeof(StackAllocator), 16, kMemNewDelete, kAllocateOptionNone, "Overloaded New", 0);
        if (mem == nullptr)
            return;
        StackAllocator* stack = new (mem) StackAllocator(kTempStackSize, "ALLOC_TEMP_THREAD");
        m_InitialFallbackTempAllocator->ThreadInitialize(stack);
        if (m_InitialFallbackTempAllocator->GetCurrentAllocator() == stack)
            s_tls_OwnTempStack = stack;
        for (int i = 0; i < kMaxTempStacks; ++i)
        {
            StackAllocator* expected = nullptr;
            if (m_ThreadTempAllocators[i].compare_exchange_strong(expected, stack))
                break;
        }
    }
}

void MemoryManager::ThreadCleanupInternal()
{
    // The thread's cached small blocks go back to their pools while the heaps and the table exist.
    SmallBlockCache::ThreadCleanup();
    if (!IsMainThread())
    {
        StackAllocator* stack = static_cast<StackAllocator*>(m_InitialFallbackTempAllocator->GetCurrentAllocator());
        if (stack != nullptr)
        {
            for (int i = 0; i < kMaxTempStacks; ++i)
            {
                StackAllocator* expected = stack;
                m_ThreadTempAllocators[i].compare_exchange_strong(expected, nullptr);
            }
            m_InitialFallbackTempAllocator->SetCurrentAllocator(nullptr);
            s_tls_OwnTempStack = nullptr;
            stack->~StackAllocator();
            Deallocate(stack, kMemNewDelete);
        }
        TLSAllocator::ThreadCleanup();
        return;
    }

    // Tear-down of the main thread: from here on every label is served by the fallback heap.
    if (m_DelayedDeletion != nullptr)
    {
        CleanupPendingMainThreadPointersAndShrink();
        m_DelayedDeletion->~DelayedPointerDeletionManager();
        m_DelayedDeletion = nullptr;
    }
    for (int i = 0; i < kMemLabelCount; ++i)
        m_AllocatorMap[i] = m_FallbackAllocator;
    UpdateLabelRoutes();
    for (int i = 1; i < m_NumAllocators; ++i)
    {
        m_Allocators[i]->~BaseAllocator();
        m_MainAllocators[i]->~BaseAllocator();
        m_ThreadAllocators[i]->~BaseAllocator();
        m_Allocators[i] = m_MainAllocators[i] = m_ThreadAllocators[i] = nullptr;
    }
    m_Allocators[0] = nullptr;
    m_NumAllocators = 0;
    m_IsInitialized = false;
    m_IsDeactivated = true;
}

// ---- Labels and allocator routes

BaseAllocator* MemoryManager::GetAllocator(MemLabelId label)
{
    int l = label.label;
    if (l >= kMemLabelCount || l < 0)
    {
        if (l < kMemFirstCustomLabel || g_CustomAllocators == nullptr)
            return nullptr;
        CustomAllocatorMap::iterator it = g_CustomAllocators->find(l);
        return it == g_CustomAllocators->end() ? nullptr : it->second;
    }
    for (;;)
    {
        BaseAllocator* a = m_AllocatorMap[l];
        if (a == m_InitialFallbackTempAllocator)
        {
            if (l == kMemDefaultId || a->IsAssigned())
                return a;
            l = kMemDefaultId;
            continue;
        }
        if (!a->IsAssigned())
        {
            int index = m_LabelRoute[l].entry;
            if (index > 0)
                a->ThreadInitialize(m_ThreadAllocators[index]);
        }
        return a;
    }
}

int MemoryManager::GetTableIndex(BaseAllocator* alloc) const
{
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] == alloc || m_MainAllocators[i] == alloc || m_ThreadAllocators[i] == alloc)
            return i;
    return -1;
}

void MemoryManager::UpdateLabelRoutes()
{
    for (int l = 0; l < kMemLabelCount; ++l)
    {
        BaseAllocator* a = m_AllocatorMap[l];
        int entry = GetTableIndex(a);
        int slot = kServesItself;
        // The user-visible allocators of the table are the per-thread forwarders.
        if (entry >= 0 && m_Allocators[entry] == a)
        {
            int tlsSlot = static_cast<TLSAllocator*>(a)->GetSlotIndex();
            slot = tlsSlot >= 0 && tlsSlot < TLSAllocator::kMaxThreadAllocators ? tlsSlot : kNoFastRoute;
        }
        m_LabelRoute[l].slot = (int8_t)slot;
        m_LabelRoute[l].entry = (int8_t)entry;
        bool hasHeaps = slot >= 0 && entry > 0 && m_MainAllocators[entry] != nullptr && m_ThreadAllocators[entry] != nullptr;
        m_LabelRoute[l].smallBlockEntry = (int8_t)(hasHeaps && entry < (int)SmallBlockCache::kMaxEntries ? entry : -1);
        s_SmallBlockEntryOfLabel[l] = m_LabelRoute[l].smallBlockEntry > 0 ? m_LabelRoute[l].smallBlockEntry : 0;
    }
}

// The allocator that serves the call on this thread, and in labelAllocator the label's allocator as
// GetAllocator gives it. When the label's per-thread allocator has an assignment for this thread the
// assignment itself is returned (the forwarder would only pass the call on); everything else goes
// through GetAllocator, which also makes the lazy assignments.
inline BaseAllocator* MemoryManager::ResolveTarget(MemLabelId label, BaseAllocator** labelAllocator)
{
    unsigned l = (unsigned)label.label;
    if (l < (unsigned)kMemLabelCount)
    {
        LabelRoute route = m_LabelRoute[l];
        BaseAllocator* a = m_AllocatorMap[l];
        if (route.slot == kServesItself)
        {
            *labelAllocator = a;
            return a;
        }
        if (route.slot >= 0)
        {
            BaseAllocator** table = TLSAllocator::GetThreadTable();
            BaseAllocator* target = table != nullptr ? table[route.slot] : nullptr;
            if (target != nullptr)
            {
                *labelAllocator = a;
                return target;
            }
        }
    }
    BaseAllocator* a = GetAllocator(label);
    *labelAllocator = a;
    return a;
}

inline void MemoryManager::DrainPendingIfNeeded(BaseAllocator* alloc)
{
    // The flag is read first: the main-thread test is only paid while something is queued.
    if (m_DelayedDeletion != nullptr && DelayedPointerDeletionManager::HasPending() && alloc != m_InitialFallbackTempAllocator && IsMainThread())
        CleanupPendingMainThreadPointers();
}

// ---- Allocate and deallocate

// Allocate and Deallocate. The entry points first try, inline and without a call, the thread's own
// temporary stack; everything else goes to the general paths, where each allocator is reached with one
// virtual call (the heaps of the table are freed with one search of their pools).
struct MemoryManagerEntry
{
    // The thread's own temporary stack when the label is served by it, else null.
    __attribute__((always_inline)) static StackAllocator* OwnTempStackFor(MemoryManager& m, MemLabelId label)
    {
        unsigned l = (unsigned)label.label;
        if (l >= (unsigned)kMemLabelCount || m.m_AllocatorMap[l] != m.m_InitialFallbackTempAllocator)
            return nullptr;
        int slot = m.m_LabelRoute[l].slot;
        BaseAllocator** table = TLSAllocator::GetThreadTable();
        if (slot < 0 || table == nullptr)
            return nullptr;
        StackAllocator* own = s_tls_OwnTempStack;
        return own != nullptr && table[slot] == own ? own : nullptr;
    }

    // The table entry whose heap the calling thread's small-block cache serves for the label, or 0.
    // Blocks queued for the main thread are freed by its general path, so the main thread's cache steps
    // aside while any are waiting. Other threads keep theirs: they cannot free those blocks, and a
    // loading thread that frees one block of a main-thread heap would otherwise allocate under the
    // heap's lock until the main thread next allocates.
    __attribute__((always_inline)) static int SmallBlockEntryFor(MemLabelId label)
    {
        unsigned l = (unsigned)label.label;
        if (l >= (unsigned)kMemLabelCount)
            return 0;
        int entry = s_SmallBlockEntryOfLabel[l];
        if (entry <= 0)
            return 0;
        if (__builtin_expect(DelayedPointerDeletionManager::HasPending(), 0) && IsMainThread())
            return 0;
        return entry;
    }

    // The small-block cache first, inline; the temporary stack and everything else behind one jump, so
    // that the cache's path stays short. Every path either returns at once or ends in a tail call with
    // the arguments untouched.
    __attribute__((always_inline)) static void* Allocate(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
    {
        if (size <= SmallBlockCache::kMaxSmallSize && align <= 16)
            if (int entry = SmallBlockEntryFor(label))
                if (void* p = SmallBlockCache::TryAllocate(entry, size))
                    return p;
        return AllocateTempOrGeneral(size, align, label, allocateOptions, file, line);
    }

    __attribute__((always_inline)) static void Deallocate(void* ptr, MemLabelId label)
    {
        if (ptr == nullptr)
            return;
        if (int entry = SmallBlockEntryFor(label))
            if (SmallBlockCache::TryDeallocate(entry, ptr))
                return;
        DeallocateTempOrGeneral(ptr, label);
    }

    __attribute__((noinline)) static void* AllocateTempOrGeneral(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
    {
        if (MemoryManager* m = s_MemoryManager)
            if (StackAllocator* stack = OwnTempStackFor(*m, label))
                if (void* p = stack->TryAllocateInBuffer(size, ((align - 1) | 15) + 1))
                    return p;
        return AllocateGeneral(size, align, label, allocateOptions, file, line);
    }

    // Also the cache's way for a small block outside the pool piece it remembers.
    __attribute__((noinline)) static void DeallocateTempOrGeneral(void* ptr, MemLabelId label)
    {
        if (MemoryManager* m = s_MemoryManager)
        {
            if (int entry = SmallBlockEntryFor(label))
            {
                if (SmallBlockCache::TryDeallocateAnywhere(entry, ptr))
                    return;
            }
            else if (StackAllocator* stack = OwnTempStackFor(*m, label))
            {
                if (stack->TryDeallocateTop(ptr))
                    return;
            }
        }
        DeallocateGeneral(ptr, label);
    }

    __attribute__((noinline)) static void* AllocateGeneral(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
    {
        return AllocateGeneral(Manager(), size, align, label, allocateOptions, file, line);
    }
    __attribute__((noinline)) static void DeallocateGeneral(void* ptr, MemLabelId label)
    {
        DeallocateGeneral(Manager(), ptr, label);
    }

    __attribute__((always_inline)) static void* AllocateGeneral(MemoryManager& m, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
    {
        BaseAllocator* alloc;
        BaseAllocator* target = m.ResolveTarget(label, &alloc);
        if (target == nullptr)
            return nullptr;
        m.DrainPendingIfNeeded(alloc);
        align = ((align - 1) | 15) + 1;
        void* p;
        unsigned l = (unsigned)label.label;
        int entry = l < (unsigned)kMemLabelCount ? m.m_LabelRoute[l].smallBlockEntry : -1;
        // A small block of the thread's own heap: the thread's cache for the entry is set up on the way.
        if (entry > 0 && align == 16 && size <= SmallBlockCache::kMaxSmallSize && (target == m.m_MainAllocators[entry] || target == m.m_ThreadAllocators[entry]))
            p = SmallBlockCache::AllocateMiss(entry, static_cast<HeapAllocator*>(target), size);
        else
            p = target->Allocate(size, align);
        if (p == nullptr && (allocateOptions & kAllocateOptionalMayFail) == 0)
            m.OutOfMemoryError(size, align, label, line, file);
        return p;
    }

    __attribute__((always_inline)) static void DeallocateGeneral(MemoryManager& m, void* ptr, MemLabelId label)
    {
        BaseAllocator* alloc;
        BaseAllocator* target = m.ResolveTarget(label, &alloc);
        if (target == nullptr)
            return;
        m.DrainPendingIfNeeded(alloc);
        // A heap of the table answers and frees with one search of its pools.
        unsigned l = (unsigned)label.label;
        int entry = l < (unsigned)kMemLabelCount ? m.m_LabelRoute[l].entry : -1;
        if (target == m.m_FallbackAllocator || (entry > 0 && (target == m.m_MainAllocators[entry] || target == m.m_ThreadAllocators[entry])))
        {
            if (static_cast<HeapAllocator*>(target)->DeallocateIfOwned(ptr))
                return;
        }
        else if (target->Contains(ptr))
        {
            target->Deallocate(ptr);
            return;
        }
        m.DeallocateSlow(ptr, label, alloc);
    }
};

void* MemoryManager::Allocate(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    return MemoryManagerEntry::AllocateGeneral(*this, size, align, label, allocateOptions, file, line);
}

void MemoryManager::FreeWithoutLabel(void* ptr)
{
    if (BaseAllocator* owner = GetAllocatorContainingPtr(ptr))
        owner->Deallocate(ptr);
    else if (!m_IsDeactivated)
        std::free(ptr);
}

void MemoryManager::Deallocate(void* ptr, MemLabelId label)
{
    if (ptr != nullptr)
        MemoryManagerEntry::DeallocateGeneral(*this, ptr, label);
}

// The block is not the calling thread's under this label.
void MemoryManager::DeallocateSlow(void* ptr, MemLabelId label, BaseAllocator* alloc)
{
    bool mainThread = IsMainThread();
    int index = GetTableIndex(alloc);
    if (mainThread && index > 0 && m_ThreadAllocators[index]->Contains(ptr))
    {
        m_ThreadAllocators[index]->Deallocate(ptr);
        return;
    }
    if (!mainThread && m_DelayedDeletion != nullptr && !m_FallbackAllocator->Contains(ptr))
    {
        m_DelayedDeletion->Add(ptr, label);
        return;
    }
    FreeWithoutLabel(ptr);
}

void MemoryManager::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    FreeWithoutLabel(ptr);
}

void* MemoryManager::Reallocate(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    BaseAllocator* alloc;
    BaseAllocator* target = ResolveTarget(label, &alloc);
    if (target == nullptr)
        return nullptr;
    DrainPendingIfNeeded(alloc);
    align = ((align - 1) | 15) + 1;

    void* result = nullptr;
    bool mainThread = false;
    int index = -1;
    if (ptr == nullptr || target->Contains(ptr))
    {
        result = target->Reallocate(ptr, size, align);
    }
    else if ((mainThread = IsMainThread()) && (index = GetTableIndex(alloc)) > 0 && m_ThreadAllocators[index]->Contains(ptr))
    {
        result = m_ThreadAllocators[index]->Reallocate(ptr, size, align);
    }
    else
    {
        // The block belongs to another allocator: move it under this label.
        result = Allocate(size, align, label, allocateOptions | kAllocateOptionalMayFail, file, line);
        if (result != nullptr)
        {
            if (size != 0)
            {
                BaseAllocator* owner = GetAllocatorContainingPtr(ptr);
                size_t oldSize = owner ? owner->GetPtrSize(ptr) : malloc_usable_size(ptr);
                std::memcpy(result, ptr, oldSize < size ? oldSize : size);
            }
            if (!mainThread && m_DelayedDeletion != nullptr && !m_FallbackAllocator->Contains(ptr))
                m_DelayedDeletion->Add(ptr, label);
            else
                FreeWithoutLabel(ptr);
        }
    }
    if (result == nullptr && (allocateOptions & kAllocateOptionalMayFail) == 0)
        OutOfMemoryError(size, align, label, line, file);
    return result;
}

BaseAllocator* MemoryManager::GetAllocatorContainingPtr(const void* ptr)
{
    bool mainThread = IsMainThread();
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] != nullptr && m_Allocators[i]->IsAssigned() && m_Allocators[i]->Contains(ptr))
            return m_Allocators[i];
    for (int i = 1; i < m_NumAllocators; ++i)
    {
        BaseAllocator* other = mainThread ? m_ThreadAllocators[i] : m_MainAllocators[i];
        if (other != nullptr && other->Contains(ptr))
            return other;
    }
    if (m_FallbackAllocator->Contains(ptr))
        return m_FallbackAllocator;
    if (g_CustomAllocators != nullptr)
        for (CustomAllocatorMap::iterator it = g_CustomAllocators->begin(); it != g_CustomAllocators->end(); ++it)
            if (it->second->Contains(ptr))
                return it->second;
    return nullptr;
}

void MemoryManager::CleanupPendingMainThreadPointers()
{
    if (m_DelayedDeletion == nullptr)
        return;
    m_DelayedDeletion->Drain([this](void* ptr, MemLabelId label) {
        BaseAllocator* alloc = GetAllocator(label);
        if (alloc != nullptr && alloc->Contains(ptr))
            Deallocate(ptr, label);
        else
            FreeWithoutLabel(ptr);
    }, false);
}

void MemoryManager::CleanupPendingMainThreadPointersAndShrink()
{
    if (m_DelayedDeletion == nullptr)
        return;
    CleanupPendingMainThreadPointers();
    m_DelayedDeletion->Drain([](void*, MemLabelId) {}, true);
}

// ---- Custom allocators and memory figures

MemLabelId MemoryManager::AddCustomAllocator(BaseAllocator* allocator)
{
    MemLabelId label(static_cast<MemLabelIdentifier>(nextCustomAllocatorIndex++));
    if (g_CustomAllocators == nullptr)
        g_CustomAllocators = new (kMemDefault, false, __FILE__, __LINE__) CustomAllocatorMap();
    (*g_CustomAllocators)[label.label] = allocator;
    return label;
}

void MemoryManager::RemoveCustomAllocator(BaseAllocator* allocator)
{
    if (g_CustomAllocators == nullptr)
        return;
    for (CustomAllocatorMap::iterator it = g_CustomAllocators->begin(); it != g_CustomAllocators->end(); ++it)
    {
        if (it->second == allocator)
        {
            g_CustomAllocators->erase(it);
            break;
        }
    }
    if (g_CustomAllocators->empty())
    {
        CustomAllocatorMap* map = g_CustomAllocators;
        g_CustomAllocators = nullptr;
        delete_internal(map, kMemDefault);
    }
}

size_t MemoryManager::GetTotalAllocatedMemory()
{
    size_t total = 0;
    for (int i = 1; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetAllocatedMemorySize() + m_ThreadAllocators[i]->GetAllocatedMemorySize();
    for (int i = 0; i < kMaxTempStacks; ++i)
        if (StackAllocator* stack = m_ThreadTempAllocators[i].load())
            total += stack->GetAllocatedMemorySize();
    return total;
}

size_t MemoryManager::GetTotalReservedMemory()
{
    size_t total = 0;
    for (int i = 1; i < m_NumAllocators; ++i)
        total += m_Allocators[i]->GetReservedSizeTotal() + m_ThreadAllocators[i]->GetReservedSizeTotal();
    for (int i = 0; i < kMaxTempStacks; ++i)
        if (StackAllocator* stack = m_ThreadTempAllocators[i].load())
            total += stack->GetReservedSizeTotal();
    return total;
}

size_t MemoryManager::GetTotalUnusedReservedMemory()
{
    return GetTotalReservedMemory() - GetTotalAllocatedMemory();
}

size_t MemoryManager::GetTotalProfilerMemory()
{
    BaseAllocator* profiler = GetAllocator(kMemProfiler);
    for (int i = 1; i < m_NumAllocators; ++i)
        if (m_Allocators[i] == profiler)
            return m_Allocators[i]->GetAllocatedMemorySize() + m_ThreadAllocators[i]->GetAllocatedMemorySize();
    return 0;
}

BaseAllocator* MemoryManager::GetAllocatorAtIndex(int index)
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index] : nullptr;
}

int MemoryManager::GetAllocatorIndex(BaseAllocator* allocator)
{
    for (int i = 0; i < m_NumAllocators; ++i)
        if (m_Allocators[i] == allocator)
            return i;
    return m_NumAllocators;
}

const char* MemoryManager::GetAllocatorName(int index)
{
    return index >= 0 && index < m_NumAllocators ? m_Allocators[index]->GetName() : "Custom";
}

const char* MemoryManager::GetMemcatName(MemLabelId label)
{
    return label.label >= 0 && label.label < kMemLabelCount ? MemLabelName[label.label] : "Custom";
}

size_t MemoryManager::GetAllocatedMemory(int index)
{
    if (index < 0 || index >= m_NumAllocators)
        return 0;
    return m_Allocators[index]->GetAllocatedMemorySize() + (m_ThreadAllocators[index] ? m_ThreadAllocators[index]->GetAllocatedMemorySize() : 0);
}

size_t MemoryManager::GetReservedMemory(int index)
{
    if (index < 0 || index >= m_NumAllocators)
        return 0;
    return m_Allocators[index]->GetReservedSizeTotal() + (m_ThreadAllocators[index] ? m_ThreadAllocators[index]->GetReservedSizeTotal() : 0);
}

size_t MemoryManager::GetPeakAllocatedMemory(int index)
{
    if (index < 0 || index >= m_NumAllocators)
        return 0;
    return m_Allocators[index]->GetPeakAllocatedMemorySize() + (m_ThreadAllocators[index] ? m_ThreadAllocators[index]->GetPeakAllocatedMemorySize() : 0);
}

// ---- The low-level heap

void MemoryManager::OutOfMemoryError(size_t size, int align, MemLabelId label, int line, const char* file)
{
    std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemMemoryProfilerStringTempId, 16>> report;
    report.reserve(30720);
    FormatInto(report, "Could not allocate memory: System out of memory!\n");
    FormatInto(report, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, align, GetMemcatName(label));
    FormatInto(report, "Allocation happend at: Line:%d in %s\n", line, file ? file : "");
    FormatInto(report, "Memory overview\n\n");
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* a = m_Allocators[i];
        if (a == nullptr)
            continue;
        FormatInto(report, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", a->GetName(), a->GetAllocatedMemorySize(), a->GetPeakAllocatedMemorySize(), a->GetReservedSizeTotal());
    }
    printf_console("%s", report.c_str());
    DebugStringToFile(report.c_str(), 0, "", 895, 0x8011, 0, 0);
}

// The 16-byte prefix holds the block's size. Pool-sized blocks come from the pool region (huge pages
// where the system has them), everything else and whatever the region cannot serve from glibc.
void* MemoryManager::LowLevelAllocate(size_t size)
{
    if (size > SIZE_MAX - 16)
        return nullptr;
    char* p = nullptr;
    if (size + 16 >= PoolMemoryRegion::kMinimumRequest)
        p = static_cast<char*>(PoolMemoryRegion::Get().Allocate(size + 16));
    if (p == nullptr)
        p = static_cast<char*>(std::malloc(size + 16));
    if (p == nullptr)
        return nullptr;
    *reinterpret_cast<uint64_t*>(p) = size;
    return p + 16;
}

void* MemoryManager::LowLevelCAllocate(size_t count, size_t size)
{
    if (size != 0 && count > (SIZE_MAX - 16) / size)
        return nullptr;
    char* p = static_cast<char*>(std::calloc(1, count * size + 16));
    if (p == nullptr)
        return nullptr;
    *reinterpret_cast<uint64_t*>(p) = count * size;
    return p + 16;
}

void* MemoryManager::LowLevelReallocate(void* ptr, size_t size)
{
    if (ptr == nullptr)
        return LowLevelAllocate(size);
    if (size > SIZE_MAX - 16)
        return nullptr;
    char* block = static_cast<char*>(ptr) - 16;
    if (PoolMemoryRegion::Get().Contains(block))
    {
        void* moved = LowLevelAllocate(size);
        if (moved == nullptr)
            return nullptr;
        size_t old = (size_t)*reinterpret_cast<uint64_t*>(block);
        std::memcpy(moved, ptr, old < size ? old : size);
        LowLevelFree(ptr);
        return moved;
    }
    char* p = static_cast<char*>(std::realloc(block, size + 16));
    if (p == nullptr)
        return nullptr;
    *reinterpret_cast<uint64_t*>(p) = size;
    return p + 16;
}

void MemoryManager::LowLevelFree(void* ptr)
{
    if (ptr == nullptr)
        return;
    char* block = static_cast<char*>(ptr) - 16;
    if (PoolMemoryRegion::Get().Contains(block))
        PoolMemoryRegion::Get().Free(block, (size_t)*reinterpret_cast<uint64_t*>(block) + 16);
    else
        std::free(block);
}

// ---- Entry points and the global operators

void register_external_gfx_allocation(void* ptr, size_t size, size_t related, const char* file, int line)
{
    Mutex::AutoLock lock(ExternalAllocationLock());
    if (g_ExternalAllocations == nullptr)
        g_ExternalAllocations = new (kMemNewDelete, false, __FILE__, __LINE__) ExternalAllocationMap();
    ExternalAllocationMap::iterator it = g_ExternalAllocations->find(ptr);
    if (it != g_ExternalAllocations->end())
    {
        char message[1024];
        snprintf(message, sizeof(message), "allocation 0x%p already registered @ %s:l%d size %d; now calling from %s:l%d size %d?",
                 ptr, it->second.file, it->second.line, (int)it->second.size, file, line, (int)size);
        DebugStringToFile(message, 0, "", 1189, kError);
        return;
    }
    ExternalAllocInfo info = {size, related ? related : (size_t)ptr, file, line};
    g_ExternalAllocations->insert(std::make_pair(ptr, info));
    MemoryManager::m_RegisteredGfxDriverMemory += size;
}

void register_external_gfx_deallocation(void* ptr, const char* file, int line)
{
    if (ptr == nullptr)
        return;
    Mutex::AutoLock lock(ExternalAllocationLock());
    if (g_ExternalAllocations == nullptr)
        g_ExternalAllocations = new (kMemNewDelete, false, __FILE__, __LINE__) ExternalAllocationMap();
    ExternalAllocationMap::iterator it = g_ExternalAllocations->find(ptr);
    if (it != g_ExternalAllocations->end())
    {
        MemoryManager::m_RegisteredGfxDriverMemory -= it->second.size;
        g_ExternalAllocations->erase(it);
    }
}

bool ValidateAllocatorIntegrity(MemLabelId label)
{
    BaseAllocator* alloc = GetMemoryManager().GetAllocator(label);
    return alloc ? alloc->CheckIntegrity() : true;
}

void InitializeMemory()
{
    InitializeMemoryLabels();
}

// Entry points.

void* malloc_internal(size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    return MemoryManagerEntry::Allocate(size, align, label, allocateOptions, file, line);
}

void* calloc_internal(size_t count, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    if (size != 0 && count > SIZE_MAX / size)
    {
        if ((allocateOptions & kAllocateOptionalMayFail) == 0)
            DebugStringToFile("calloc_internal: element count times size overflows", 0, file, line, kError);
        return nullptr;
    }
    void* p = MemoryManagerEntry::Allocate(count * size, align, label, allocateOptions, file, line);
    if (p != nullptr)
        std::memset(p, 0, count * size);
    return p;
}

void* realloc_internal(void* ptr, size_t size, int align, MemLabelId label, int allocateOptions, const char* file, int line)
{
    return Manager().Reallocate(ptr, size, align, label, allocateOptions, file, line);
}

void free_alloc_internal(void* ptr, MemLabelId label)
{
    if (ptr != nullptr)
        MemoryManagerEntry::Deallocate(ptr, label);
}

void free_internal(void* ptr)
{
    if (ptr != nullptr)
        Manager().Deallocate(ptr);
}

// The global operators go through the manager under label NewDelete. The throwing forms report the
// exhaustion and then throw std::bad_alloc: returning null from them would be undefined.

namespace
{
    inline void* NewDeleteAllocate(size_t size, size_t align, const char* file, bool mayFail)
    {
        void* p = MemoryManagerEntry::Allocate(size, (int)(align < 16 ? 16 : align), kMemNewDelete, mayFail ? kAllocateOptionalMayFail : kAllocateOptionNone, file, 0);
        if (p == nullptr && !mayFail)
            throw std::bad_alloc();
        return p;
    }
}

void* operator new(size_t size) { return NewDeleteAllocate(size == 0 ? 4 : size, 16, "Overloaded New", false); }
void* operator new[](size_t size) { return NewDeleteAllocate(size == 0 ? 4 : size, 16, "Overloaded New[]", false); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return NewDeleteAllocate(size, 16, "Overloaded New", true); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return NewDeleteAllocate(size, 16, "Overloaded New[]", true); }
void* operator new(size_t size, std::align_val_t align) { return NewDeleteAllocate(size == 0 ? 4 : size, (size_t)align, "Overloaded New", false); }
void* operator new[](size_t size, std::align_val_t align) { return NewDeleteAllocate(size == 0 ? 4 : size, (size_t)align, "Overloaded New[]", false); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept { return NewDeleteAllocate(size, (size_t)align, "Overloaded New", true); }
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept { return NewDeleteAllocate(size, (size_t)align, "Overloaded New[]", true); }

namespace
{
    // Under the address sanitizer, new[] of a type with a destructor marks the element count it keeps at
    // the start of the block as unaddressable for as long as the array lives. The sanitizer's own delete[]
    // clears that mark; ours hands the block to our heaps, which write their free-list links there, so the
    // mark is cleared first.
    inline void FreeArray(void* p)
    {
#if NERIN_ADDRESS_SANITIZER
        if (p != nullptr)
            __asan_unpoison_memory_region(p, sizeof(size_t));
#endif
        free_alloc_internal(p, kMemNewDelete);
    }
}

void operator delete(void* p) noexcept { free_alloc_internal(p, kMemNewDelete); }
void operator delete[](void* p) noexcept { FreeArray(p); }
void operator delete(void* p, size_t) noexcept { free_alloc_internal(p, kMemNewDelete); }
void operator delete[](void* p, size_t) noexcept { FreeArray(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { free_alloc_internal(p, kMemNewDelete); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { FreeArray(p); }
void operator delete(void* p, std::align_val_t) noexcept { free_alloc_internal(p, kMemNewDelete); }
void operator delete[](void* p, std::align_val_t) noexcept { FreeArray(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { free_alloc_internal(p, kMemNewDelete); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { FreeArray(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { free_alloc_internal(p, kMemNewDelete); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { FreeArray(p); }

void* operator new(size_t size, MemLabelId label, bool, const char* file, int line)
{
    void* p = MemoryManagerEntry::Allocate(size, 16, label, kAllocateOptionNone, file, line);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void* operator new[](size_t size, MemLabelId label, bool, const char* file, int line)
{
    void* p = MemoryManagerEntry::Allocate(size, 16, label, kAllocateOptionNone, file, line);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
void operator delete(void* p, MemLabelId label, bool, const char*, int) noexcept { free_alloc_internal(p, label); }
void operator delete[](void* p, MemLabelId label, bool, const char*, int) noexcept { free_alloc_internal(p, label); }
