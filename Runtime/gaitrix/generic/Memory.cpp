#include "Runtime/gaitrix/generic/Memory.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace gaitrix
{
namespace memory
{
    namespace
    {
        // Header plus the worst gap up to the 16-aligned first usable byte.
        constexpr size_t kBlockOverhead = sizeof(ChainedAllocator::Block) + 15;
        static_assert(kBlockOverhead == 39, "three 64-bit header fields and the alignment slack");
        // Larger requests cannot be told to the heap without overflowing the block size.
        constexpr size_t kLargestRequest = SIZE_MAX / 2;
    }

    ChainedAllocator::ChainedAllocator(size_t blockSize) : m_FirstBlock(nullptr), m_CurrentBlock(nullptr), m_Cursor(nullptr), m_BlockSize(blockSize) {}

    ChainedAllocator::~ChainedAllocator() { Release(); }

    void ChainedAllocator::Release()
    {
        Block* block = m_FirstBlock;
        while (block != nullptr)
        {
            Block* next = block->next;
            free_alloc_internal(block, kMemAnimation);
            block = next;
        }
        m_FirstBlock = m_CurrentBlock = nullptr;
        m_Cursor = nullptr;
    }

    ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t usable)
    {
        if (usable > kLargestRequest)
            return nullptr;
        void* memory = malloc_internal(usable + kBlockOverhead, 16, kMemAnimation, kAllocateOptionNone, "", __LINE__);
        if (memory == nullptr)
            return nullptr;
        Block* block = static_cast<Block*>(memory);
        block->next = nullptr;
        block->firstUsable = static_cast<uint8_t*>(AlignAddress(static_cast<uint8_t*>(memory) + sizeof(Block), 16));
        block->usableSize = usable;
        return block;
    }

    void ChainedAllocator::Append(Block* block)
    {
        if (m_FirstBlock == nullptr)
            m_FirstBlock = block;
        else
            m_CurrentBlock->next = block;
        m_CurrentBlock = block;
        m_Cursor = block->firstUsable;
    }

    void* ChainedAllocator::Allocate(size_t size, size_t alignment)
    {
        if (alignment == 0)
            alignment = 1;
        if (size > kLargestRequest || alignment > kLargestRequest)
            return nullptr;
        if (m_FirstBlock == nullptr)
        {
            Block* first = NewBlock(m_BlockSize);
            if (first == nullptr)
                return nullptr;
            Append(first);
        }
        uintptr_t end = reinterpret_cast<uintptr_t>(m_CurrentBlock->firstUsable) + m_CurrentBlock->usableSize;
        if (reinterpret_cast<uintptr_t>(m_Cursor) + size + alignment - 1 > end)
        {
            // A block's start is 16-aligned; a wider alignment needs its gap in the block too.
            size_t need = alignment > 16 ? size + alignment - 16 : size;
            Block* block = NewBlock(need > m_BlockSize ? need : m_BlockSize);
            if (block == nullptr)
                return nullptr;
            Append(block);
        }
        uint8_t* result = static_cast<uint8_t*>(AlignAddress(m_Cursor, alignment));
        m_Cursor = result + size;
        return result;
    }

    void ChainedAllocator::Reserve(size_t size)
    {
        if (size == 0)
            return;
        Block* block = NewBlock(m_FirstBlock == nullptr || size > m_BlockSize ? size : m_BlockSize);
        if (block != nullptr)
            Append(block);
    }

    void* GaitrixAllocator::Allocate(size_t size, size_t alignment)
    {
        return malloc_internal(size, int(alignment), m_Label, kAllocateOptionNone, "", __LINE__);
    }

    void GaitrixAllocator::Deallocate(void* p)
    {
        if (p != nullptr)
            free_alloc_internal(p, m_Label);
    }

    void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
    {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(m_Cursor);
        uintptr_t aligned = reinterpret_cast<uintptr_t>(AlignAddress(m_Cursor, alignment == 0 ? 1 : alignment));
        uintptr_t end = reinterpret_cast<uintptr_t>(m_Start) + m_Size;
        if (aligned < cursor || aligned > end || size > end - aligned)
            return nullptr;
        m_Cursor = m_Start + (aligned - reinterpret_cast<uintptr_t>(m_Start)) + size;
        return m_Start + (aligned - reinterpret_cast<uintptr_t>(m_Start));
    }
}
}
