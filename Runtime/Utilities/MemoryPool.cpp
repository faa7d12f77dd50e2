#include "Runtime/Utilities/MemoryPool.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"

dynamic_array<MemoryPool*>* MemoryPool::s_MemoryPools = nullptr;
int MemoryPool::s_StaticPoolGeneration = 0;

static RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(MemoryPool::StaticInitialize, MemoryPool::StaticDestroy);

MemoryPool::MemoryPool(bool threadCheck, const char* name, int blockSize, int allocatedSize, MemLabelId label)
    : m_BlockSize(blockSize < 8 ? 8 : blockSize)
    , m_BubbleSize(allocatedSize)
    , m_BlocksPerBubble(0)
    , m_Bubbles(label)
    , m_HeadOfFreeList(nullptr)
    , m_AllowGrowing(true)
    , m_Label(label)
    , m_AllocatedCount(0)
{
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
    // A bubble holds at least one element.
    if (m_BlocksPerBubble < 1)
    {
        m_BlocksPerBubble = 1;
        m_BubbleSize = m_BlockSize;
    }
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void MemoryPool::AllocNewBubble()
{
    if (!m_AllowGrowing)
        return;
    Bubble* bubble = static_cast<Bubble*>(malloc_internal(m_BubbleSize, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (bubble == nullptr)
    {
        ErrorString("out of memory!");
        return;
    }
    m_Bubbles.push_back(bubble);
    // Link the elements in address order; the last one continues with the previous free list.
    char* element = bubble;
    for (int i = 0; i < m_BlocksPerBubble - 1; ++i, element += m_BlockSize)
        *reinterpret_cast<void**>(element) = element + m_BlockSize;
    *reinterpret_cast<void**>(element) = m_HeadOfFreeList;
    m_HeadOfFreeList = bubble;
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > (size_t)m_BlockSize)
    {
        char message[128];
        std::snprintf(message, sizeof(message), "requested larger amount than block size! requested: %d, blocksize: %d", (int)size, m_BlockSize);
        ErrorString((const char*)message);
        return nullptr;
    }
    if (m_HeadOfFreeList == nullptr)
        AllocNewBubble();
    void* element = m_HeadOfFreeList;
    if (element == nullptr)
        return nullptr;
    m_HeadOfFreeList = *static_cast<void**>(element);
    m_AllocatedCount++;
    return element;
}

void MemoryPool::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    *static_cast<void**>(ptr) = m_HeadOfFreeList;
    m_HeadOfFreeList = ptr;
    m_AllocatedCount--;
}

void MemoryPool::PreallocateMemory(int bytes)
{
    bool allowGrowing = m_AllowGrowing;
    m_AllowGrowing = true;
    int bubbles = (bytes < 0 ? 0 : bytes) / (m_BlockSize * m_BlocksPerBubble) + 1;
    for (int i = 0; i < bubbles; ++i)
        AllocNewBubble();
    m_AllowGrowing = allowGrowing;
}

void MemoryPool::DeallocateAll()
{
    for (size_t i = 0; i < m_Bubbles.size(); ++i)
        free_alloc_internal(m_Bubbles[i], m_Label);
    m_Bubbles.clear_dealloc();
    m_HeadOfFreeList = nullptr;
    m_AllocatedCount = 0;
}

void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    if (s_MemoryPools == nullptr)
        StaticInitialize();
    s_MemoryPools->push_back(pool);
}

void MemoryPool::StaticInitialize()
{
    if (s_MemoryPools == nullptr)
        s_MemoryPools = NERIN_NEW(dynamic_array<MemoryPool*>, kMemPoolAlloc)(kMemPoolAlloc);
}

void MemoryPool::StaticDestroy()
{
    if (s_MemoryPools == nullptr)
        return;
    for (size_t i = 0; i < s_MemoryPools->size(); ++i)
    {
        MemoryPool* pool = (*s_MemoryPools)[i];
        pool->DeallocateAll();
        delete_internal(pool, kMemPoolAlloc);
    }
    NERIN_DELETE(s_MemoryPools, kMemPoolAlloc);
    s_StaticPoolGeneration++;
}

void memset32(void* dst, uint32_t value, size_t count)
{
    unsigned char* out = static_cast<unsigned char*>(dst);
    size_t words = count / 4;
    for (size_t i = 0; i < words; ++i)
        std::memcpy(out + i * 4, &value, 4);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (size_t i = words * 4; i < count; ++i)
        out[i] = bytes[i % 4];
}
