#include "Runtime/Allocator/TLSFHeap.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace
{
    // A block header. prevPhys lies in the last word of the previous block and is valid only while that
    // block is free; nextFree and prevFree are valid only while this block is free. The data of a block
    // starts at nextFree, so a used block costs one word (size).
    struct Block
    {
        Block* prevPhys;
        size_t size; // bit 0: this block is free; bit 1: the previous block is free
        Block* nextFree;
        Block* prevFree;
    };

    enum : size_t
    {
        kAlignLog2 = 3,
        kAlign = 1 << kAlignLog2,
        kSlLog2 = 5,
        kSlCount = 1 << kSlLog2,
        kFlShift = kSlLog2 + kAlignLog2,
        kFlMax = 32,
        kFlCount = kFlMax - kFlShift + 1,
        kSmallBlockSize = size_t(1) << kFlShift,
        kFreeBit = 1,
        kPrevFreeBit = 2,
        kHeaderOverhead = sizeof(size_t),
        kDataOffset = offsetof(Block, nextFree),
        kMinBlockSize = sizeof(Block) - sizeof(Block*),
        kMaxBlockSize = size_t(1) << (kFlMax - 1)
    };

    struct Control
    {
        Block nullBlock;
        uint32_t flBitmap;
        uint32_t slBitmap[kFlCount];
        Block* blocks[kFlCount][kSlCount];
        char* poolStart;
        size_t poolBytes;
    };

    inline size_t BlockSize(const Block* b) { return b->size & ~(kFreeBit | kPrevFreeBit); }
    inline void SetBlockSize(Block* b, size_t size) { b->size = size | (b->size & (kFreeBit | kPrevFreeBit)); }
    inline bool IsFree(const Block* b) { return (b->size & kFreeBit) != 0; }
    inline bool IsPrevFree(const Block* b) { return (b->size & kPrevFreeBit) != 0; }
    inline bool IsLast(const Block* b) { return BlockSize(b) == 0; }
    inline void* ToPtr(const Block* b) { return (char*)b + kDataOffset; }
    inline Block* FromPtr(const void* p) { return (Block*)((char*)p - kDataOffset); }
    inline Block* NextPhys(const Block* b) { return (Block*)((char*)ToPtr(b) + BlockSize(b) - kHeaderOverhead); }

    inline Block* LinkNext(Block* b)
    {
        Block* next = NextPhys(b);
        next->prevPhys = b;
        return next;
    }
    inline void MarkFree(Block* b)
    {
        Block* next = LinkNext(b);
        next->size |= kPrevFreeBit;
        b->size |= kFreeBit;
    }
    inline void MarkUsed(Block* b)
    {
        Block* next = NextPhys(b);
        next->size &= ~size_t(kPrevFreeBit);
        b->size &= ~size_t(kFreeBit);
    }

    inline int Fls(size_t v) { return v == 0 ? -1 : 63 - std::countl_zero((uint64_t)v); }
    inline int Ffs(uint32_t v) { return v == 0 ? -1 : std::countr_zero(v); }
    inline size_t AlignUp(size_t x) { return (x + kAlign - 1) & ~(kAlign - 1); }

    void MappingInsert(size_t size, int* fl, int* sl)
    {
        if (size < kSmallBlockSize)
        {
            *fl = 0;
            *sl = (int)(size / (kSmallBlockSize / kSlCount));
        }
        else
        {
            int f = Fls(size);
            *sl = (int)((size >> (f - kSlLog2)) ^ (size_t(1) << kSlLog2));
            *fl = f - (int)(kFlShift - 1);
        }
    }

    void MappingSearch(size_t size, int* fl, int* sl)
    {
        if (size >= kSmallBlockSize)
            size += (size_t(1) << (Fls(size) - kSlLog2)) - 1;
        MappingInsert(size, fl, sl);
    }

    Block* SearchSuitable(Control* c, int* fl, int* sl)
    {
        if (*fl >= (int)kFlCount)
            return nullptr;
        uint32_t slMap = c->slBitmap[*fl] & (~0u << *sl);
        if (!slMap)
        {
            uint32_t flMap = *fl + 1 >= 32 ? 0 : c->flBitmap & (~0u << (*fl + 1));
            if (!flMap)
                return nullptr;
            *fl = Ffs(flMap);
            slMap = c->slBitmap[*fl];
        }
        *sl = Ffs(slMap);
        return c->blocks[*fl][*sl];
    }

    void RemoveFree(Control* c, Block* b, int fl, int sl)
    {
        Block* prev = b->prevFree;
        Block* next = b->nextFree;
        next->prevFree = prev;
        prev->nextFree = next;
        if (c->blocks[fl][sl] == b)
        {
            c->blocks[fl][sl] = next;
            if (next == &c->nullBlock)
            {
                c->slBitmap[fl] &= ~(1u << sl);
                if (!c->slBitmap[fl])
                    c->flBitmap &= ~(1u << fl);
            }
        }
    }

    void InsertFree(Control* c, Block* b, int fl, int sl)
    {
        Block* current = c->blocks[fl][sl];
        b->nextFree = current;
        b->prevFree = &c->nullBlock;
        current->prevFree = b;
        c->blocks[fl][sl] = b;
        c->flBitmap |= 1u << fl;
        c->slBitmap[fl] |= 1u << sl;
    }

    void RemoveBlock(Control* c, Block* b)
    {
        int fl, sl;
        MappingInsert(BlockSize(b), &fl, &sl);
        RemoveFree(c, b, fl, sl);
    }
    void InsertBlock(Control* c, Block* b)
    {
        int fl, sl;
        MappingInsert(BlockSize(b), &fl, &sl);
        InsertFree(c, b, fl, sl);
    }

    bool CanSplit(const Block* b, size_t size) { return BlockSize(b) >= sizeof(Block) + size; }

    // Cuts b to size and returns the remainder, which is marked free (not yet in a list).
    Block* Split(Block* b, size_t size)
    {
        Block* remaining = (Block*)((char*)ToPtr(b) + size - kHeaderOverhead);
        size_t remainSize = BlockSize(b) - (size + kHeaderOverhead);
        remaining->size = remainSize; // flags set below
        SetBlockSize(b, size);
        MarkFree(remaining);
        return remaining;
    }

    // Merges next (which follows prev physically) into prev.
    Block* Absorb(Block* prev, Block* next)
    {
        prev->size += BlockSize(next) + kHeaderOverhead;
        LinkNext(prev);
        return prev;
    }

    Block* MergePrev(Control* c, Block* b)
    {
        if (IsPrevFree(b))
        {
            Block* prev = b->prevPhys;
            RemoveBlock(c, prev);
            b = Absorb(prev, b);
        }
        return b;
    }
    Block* MergeNext(Control* c, Block* b)
    {
        Block* next = NextPhys(b);
        if (IsFree(next))
        {
            RemoveBlock(c, next);
            b = Absorb(b, next);
        }
        return b;
    }

    void TrimFree(Control* c, Block* b, size_t size)
    {
        if (CanSplit(b, size))
        {
            Block* remaining = Split(b, size);
            LinkNext(b);
            remaining->size |= kPrevFreeBit;
            InsertBlock(c, remaining);
        }
    }

    void TrimUsed(Control* c, Block* b, size_t size)
    {
        if (CanSplit(b, size))
        {
            Block* remaining = Split(b, size);
            remaining->size &= ~size_t(kPrevFreeBit);
            remaining = MergeNext(c, remaining);
            InsertBlock(c, remaining);
        }
    }

    size_t AdjustRequest(size_t size)
    {
        if (size == 0 || size >= kMaxBlockSize)
            return 0;
        size_t adjusted = AlignUp(size);
        return adjusted < kMinBlockSize ? kMinBlockSize : adjusted;
    }

    void* PrepareUsed(Control* c, Block* b, size_t size)
    {
        TrimFree(c, b, size);
        MarkUsed(b);
        return ToPtr(b);
    }
}

size_t tlsf_size()
{
    return AlignUp(sizeof(Control)) + 4 * kHeaderOverhead + sizeof(Block);
}

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    if (mem == nullptr || ((uintptr_t)mem % kAlign) != 0 || bytes < tlsf_size())
        return nullptr;
    Control* c = (Control*)mem;
    std::memset((void*)c, 0, sizeof(Control));
    c->nullBlock.nextFree = &c->nullBlock;
    c->nullBlock.prevFree = &c->nullBlock;
    for (size_t i = 0; i < kFlCount; ++i)
        for (size_t j = 0; j < kSlCount; ++j)
            c->blocks[i][j] = &c->nullBlock;

    char* pool = (char*)mem + AlignUp(sizeof(Control));
    size_t poolBytes = ((bytes - AlignUp(sizeof(Control))) & ~(kAlign - 1));
    size_t blockSize = poolBytes - 2 * kHeaderOverhead;
    if (blockSize < kMinBlockSize || blockSize >= kMaxBlockSize)
        return nullptr;
    c->poolStart = pool;
    c->poolBytes = poolBytes;

    // The first block starts one word before the pool: its prevPhys is never read.
    Block* b = (Block*)(pool - kHeaderOverhead);
    b->size = blockSize | kFreeBit;
    InsertBlock(c, b);

    Block* sentinel = LinkNext(b);
    sentinel->size = 0 | kPrevFreeBit;
    return c;
}

void tlsf_destroy(tlsf_t)
{
}

void* tlsf_malloc(tlsf_t tlsf, size_t size)
{
    Control* c = (Control*)tlsf;
    size_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(adjusted, &fl, &sl);
    Block* b = SearchSuitable(c, &fl, &sl);
    if (b == nullptr || b == &c->nullBlock)
        return nullptr;
    RemoveFree(c, b, fl, sl);
    return PrepareUsed(c, b, adjusted);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* c = (Control*)tlsf;
    Block* b = FromPtr(ptr);
    MarkFree(b);
    b = MergePrev(c, b);
    b = MergeNext(c, b);
    InsertBlock(c, b);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size)
{
    Control* c = (Control*)tlsf;
    if (ptr == nullptr)
        return tlsf_malloc(tlsf, size);
    if (size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    size_t adjusted = AdjustRequest(size);
    if (adjusted == 0)
        return nullptr;
    Block* b = FromPtr(ptr);
    Block* next = NextPhys(b);
    size_t current = BlockSize(b);
    size_t combined = current + BlockSize(next) + kHeaderOverhead;
    if (adjusted > current && (!IsFree(next) || adjusted > combined))
    {
        void* p = tlsf_malloc(tlsf, size);
        if (p != nullptr)
        {
            std::memcpy(p, ptr, current < size ? current : size);
            tlsf_free(tlsf, ptr);
        }
        return p;
    }
    if (adjusted > current)
    {
        MergeNext(c, b);
        MarkUsed(b);
    }
    TrimUsed(c, b, adjusted);
    return ptr;
}

size_t tlsf_block_size(void* ptr)
{
    return ptr ? BlockSize(FromPtr(ptr)) : 0;
}

void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    Control* c = (Control*)tlsf;
    Block* b = (Block*)(c->poolStart - kHeaderOverhead);
    while (b && !IsLast(b))
    {
        walker(ToPtr(b), BlockSize(b), !IsFree(b), user);
        b = NextPhys(b);
    }
}

int tlsf_check_heap(tlsf_t tlsf)
{
    Control* c = (Control*)tlsf;
    int errors = 0;
    char* poolEnd = c->poolStart + c->poolBytes;

    // Physical chain: sizes stay inside the pool, flags agree, no two free neighbours.
    Block* b = (Block*)(c->poolStart - kHeaderOverhead);
    bool prevFree = false;
    size_t freeBlocks = 0;
    for (;;)
    {
        if ((char*)b + kDataOffset > poolEnd)
        {
            errors++;
            break;
        }
        if (IsPrevFree(b) != prevFree)
            errors++;
        if (IsLast(b))
        {
            if ((char*)b + kDataOffset != poolEnd)
                errors++;
            break;
        }
        if (IsFree(b))
        {
            if (prevFree)
                errors++;
            freeBlocks++;
        }
        if (BlockSize(b) < kMinBlockSize || (BlockSize(b) % kAlign) != 0)
        {
            errors++;
            break;
        }
        Block* next = NextPhys(b);
        if (IsFree(b) && next->prevPhys != b)
            errors++;
        prevFree = IsFree(b);
        b = next;
    }

    // Free lists: every listed block is free, in the right class, and the bitmaps match the lists.
    size_t listed = 0;
    for (size_t i = 0; i < kFlCount; ++i)
    {
        bool flBit = (c->flBitmap & (1u << i)) != 0;
        if (flBit != (c->slBitmap[i] != 0))
            errors++;
        for (size_t j = 0; j < kSlCount; ++j)
        {
            bool slBit = (c->slBitmap[i] & (1u << j)) != 0;
            Block* f = c->blocks[i][j];
            if (slBit != (f != &c->nullBlock))
                errors++;
            size_t guard = 0;
            while (f != &c->nullBlock)
            {
                if ((char*)f < c->poolStart - kHeaderOverhead || (char*)f >= poolEnd || ++guard > c->poolBytes / kMinBlockSize)
                {
                    errors++;
                    break;
                }
                int fl, sl;
                MappingInsert(BlockSize(f), &fl, &sl);
                if (!IsFree(f) || fl != (int)i || sl != (int)j)
                    errors++;
                listed++;
                f = f->nextFree;
            }
        }
    }
    if (listed != freeBlocks)
        errors++;
    return errors;
}
