#pragma once
// The allocators of the animation core library (the interface is Runtime/Serialize/Blobification/
// BlobAllocator.h). ChainedAllocator bump-allocates from a chain of heap blocks under "Animation" and
// frees them all at once when destroyed: a constant blob and everything it links live in one. It serves
// alignments up to 16 from a block's 16-aligned start; its fit test counts the worst alignment gap, so a
// request that would exactly fill a block goes to the next. GaitrixAllocator passes each request to
// the engine heap under its owner's label. InPlaceAllocator bump-allocates inside one caller buffer and
// refuses what does not fit. All return null when they cannot serve a request and change nothing then.
// One thread at a time; no locks.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/AllocatorLabels.h"
#include "Runtime/Serialize/Blobification/BlobAllocator.h"
#include "Runtime/Serialize/Blobification/OffsetPtr.h"

namespace gaitrix
{
namespace memory
{
    class ChainedAllocator final : public Allocator
    {
    public:
        // The header at the start of every heap block; the usable bytes follow, 16-aligned.
        struct Block
        {
            Block* next;
            uint8_t* firstUsable;
            uint64_t usableSize;
        };

        // blockSize: usable bytes of each ordinary block (a clip's allocator uses 4096). No block yet.
        explicit ChainedAllocator(size_t blockSize);
        ~ChainedAllocator();
        ChainedAllocator(const ChainedAllocator&) = delete;
        ChainedAllocator& operator=(const ChainedAllocator&) = delete;

        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void* p) override {}
        // Makes the next size bytes come from one block: the first block of exactly size bytes, or a new
        // block of at least the block size after the current one (the rest of that one is abandoned).
        void Reserve(size_t size);
        // Frees every block, and everything carved from them; the allocator is as new afterwards.
        void Release();

        const Block* GetFirstBlock() const { return m_FirstBlock; }
        const Block* GetCurrentBlock() const { return m_CurrentBlock; }
        const uint8_t* GetCursor() const { return m_Cursor; }
        size_t GetBlockSize() const { return m_BlockSize; }

    private:
        // A block of `usable` bytes from the heap, unlinked; null when the heap has none.
        Block* NewBlock(size_t usable);
        void Append(Block* block);

        Block* m_FirstBlock;
        Block* m_CurrentBlock;
        uint8_t* m_Cursor;
        size_t m_BlockSize;
    };

    class GaitrixAllocator final : public Allocator
    {
    public:
        explicit GaitrixAllocator(MemLabelId label) : m_Label(label) {}
        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void* p) override;
        MemLabelId GetLabel() const { return m_Label; }

    private:
        MemLabelId m_Label;
    };

    class InPlaceAllocator final : public Allocator
    {
    public:
        InPlaceAllocator(void* buffer, size_t size) : m_Cursor(static_cast<uint8_t*>(buffer)), m_Start(static_cast<uint8_t*>(buffer)), m_Size(size) {}
        void* Allocate(size_t size, size_t alignment) override;
        void Deallocate(void* p) override {}
        const uint8_t* GetCursor() const { return m_Cursor; }

    private:
        uint8_t* m_Cursor;
        uint8_t* m_Start;
        size_t m_Size;
    };

    // The creators' array step: count default elements linked from ptr (nothing for 0). False when the
    // allocator has no room; ptr is then null.
    template<class T>
    bool AllocateArray(Allocator& allocator, OffsetPtr<T>& ptr, uint32_t count, size_t alignment = alignof(T))
    {
        T* elements = count == 0 ? nullptr : allocator.ConstructArray<T>(count, alignment);
        ptr = elements;
        return count == 0 || elements != nullptr;
    }
    template<class T>
    void DeallocateArray(Allocator& allocator, OffsetPtr<T>& ptr)
    {
        if (!ptr.IsNull())
            allocator.Deallocate(ptr.Get());
        ptr = nullptr;
    }
    template<class T>
    void DeallocateArray(Allocator& allocator, T*& ptr)
    {
        if (ptr != nullptr)
            allocator.Deallocate(ptr);
        ptr = nullptr;
    }
}
}
