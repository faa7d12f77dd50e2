#include "Runtime/Allocator/StackAllocator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
    inline uintptr_t AlignUp(uintptr_t v, size_t align) { return (v + align - 1) & ~(uintptr_t)(align - 1); }
}

StackAllocator::StackAllocator(int size, const char* name)
    : BaseAllocator(name)
    , m_Block(static_cast<char*>(MemoryManager::LowLevelAllocate(size)))
    , m_Size(m_Block ? size : 0)
    , m_LastAlloc(nullptr)
{
    m_TotalReservedMemory = m_Size;
}

StackAllocator::~StackAllocator()
{
    while (m_LastAlloc != nullptr)
        Deallocate(m_LastAlloc);
    MemoryManager::LowLevelFree(m_Block);
}

char* StackAllocator::GetBufferFreePtr() const
{
    if (m_LastAlloc == nullptr)
        return m_Block;
    return m_LastAlloc + SizeOf(m_LastAlloc);
}

void* StackAllocator::Allocate(size_t size, int align)
{
    if (size > kMaxStackRequest)
        return nullptr;
    char* freePtr = GetBufferFreePtr();
    char* start = (char*)AlignUp((uintptr_t)freePtr, align);
    size_t headerSize = AlignUp(sizeof(Header), align);
    size_t total = AlignUp(headerSize + size, align);
    bool fits = m_Block != nullptr && InBlock(start) && (ptrdiff_t)total < (m_Block + m_Size) - start;
    if (!fits)
    {
        start = static_cast<char*>(malloc_internal(total, align, kMemTempOverflow, kAllocateOptionNone, "", 65));
        if (start == nullptr)
            return nullptr;
    }
    char* p = start + headerSize;
    Header* h = HeaderOf(p);
    h->sizeAndFlag = (uint64_t)((uint32_t)size << 1);
    h->prevAlloc = m_LastAlloc;
    h->realPtr = start;
    m_LastAlloc = p;
    RegisterAllocationData(size, sizeof(Header));
    return p;
}

void StackAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    if (!IsDeleted(p))
        RegisterDeallocationData(SizeOf(p), sizeof(Header));
    if (p != m_LastAlloc)
    {
        SetDeleted(p);
        return;
    }
    // Free the top and every deferred block it covered.
    char* block = (char*)p;
    do
    {
        m_LastAlloc = GetPrevAlloc(block);
        if (!InBlock(block))
            free_alloc_internal(GetRealPtr(block), kMemTempOverflow);
        block = m_LastAlloc;
    } while (block != nullptr && IsDeleted(block));
}

void* StackAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size > kMaxStackRequest)
        return nullptr;
    size_t oldSize = SizeOf(p);
    bool inBuffer = InBlock(p);
    if (inBuffer)
    {
        char* topEnd = (char*)AlignUp((uintptr_t)GetBufferFreePtr(), align);
        ptrdiff_t freeSpace = (m_Block + m_Size) - topEnd;
        bool growing = size > oldSize;
        bool aligned = ((uintptr_t)p & (uintptr_t)(align - 1)) == 0;
        if ((!growing || p == m_LastAlloc) && aligned && (ptrdiff_t)size < (ptrdiff_t)oldSize + freeSpace)
        {
            Header* h = HeaderOf(p);
            h->sizeAndFlag = (h->sizeAndFlag & ~(uint64_t)0xFFFFFFFE) | (uint64_t)((uint32_t)size << 1);
            RegisterDeallocationData(oldSize, sizeof(Header));
            RegisterAllocationData(size, sizeof(Header));
            return p;
        }
        void* q = Allocate(size, align);
        if (q == nullptr)
            return nullptr;
        std::memcpy(q, p, oldSize < size ? oldSize : size);
        Deallocate(p);
        return q;
    }

    // An overflow block: resize its heap memory; the header moves with the contents.
    char* realPtr = GetRealPtr(p);
    size_t oldHeader = (char*)p - realPtr;
    size_t headerSize = AlignUp(sizeof(Header), align);
    size_t total = AlignUp(headerSize + size, align);
    if (total < oldHeader + size)
        total = oldHeader + size;
    char* newMem = static_cast<char*>(realloc_internal(realPtr, total, align, kMemTempOverflow, kAllocateOptionNone, "", 109));
    if (newMem == nullptr)
        return nullptr;
    Header moved = *(Header*)(newMem + oldHeader - sizeof(Header));
    char* q = newMem + headerSize;
    if (headerSize != oldHeader)
        std::memmove(q, newMem + oldHeader, oldSize < size ? oldSize : size);
    Header* h = HeaderOf(q);
    h->sizeAndFlag = (moved.sizeAndFlag & ~(uint64_t)0xFFFFFFFE) | (uint64_t)((uint32_t)size << 1);
    h->prevAlloc = moved.prevAlloc;
    h->realPtr = newMem;
    if (p == m_LastAlloc)
        m_LastAlloc = q;
    else if (!UpdateNextHeader(p, q))
        DebugStringToFile("Allocation no found in temp allocation list", 0, "", 234, 0x8011);
    if (!IsDeleted(q))
    {
        RegisterDeallocationData(oldSize, sizeof(Header));
        RegisterAllocationData(size, sizeof(Header));
    }
    return q;
}

bool StackAllocator::UpdateNextHeader(const void* p, char* q)
{
    for (char* block = m_LastAlloc; block != nullptr && !InBlock(block); block = GetPrevAlloc(block))
    {
        if (GetPrevAlloc(block) == p)
        {
            HeaderOf(block)->prevAlloc = q;
            return true;
        }
    }
    return false;
}

bool StackAllocator::Contains(const void* p)
{
    if (m_LastAlloc == nullptr)
        return false;
    if (InBlock(p))
        return true;
    for (char* block = m_LastAlloc; block != nullptr && !InBlock(block); block = GetPrevAlloc(block))
        if (block == p)
            return true;
    return false;
}
