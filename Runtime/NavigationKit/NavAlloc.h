#pragma once
// The allocation pair of the navigation core. Every block the core owns comes from dtAlloc and goes back
// through dtFree, so all of it is counted under kMemNavigation. Blocks are aligned to at least 4 bytes;
// null means memory is exhausted and every caller treats it as out of memory.

enum dtAllocHint
{
    DT_ALLOC_PERM = 0, // long-lived blocks
    DT_ALLOC_TEMP = 1  // scratch blocks
};

// A block of at least `size` bytes, or null (also for a negative size). The hint and tag are ignored.
void* dtAlloc(int size, dtAllocHint hint, const char* tag = "");
// Releases a block of dtAlloc; null does nothing.
void dtFree(void* ptr);
