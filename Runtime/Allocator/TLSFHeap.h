#pragma once
// A two-level segregated-fit heap over one caller-given block of memory. Free blocks are kept in
// 32 size classes per power of two; malloc and free are constant time. Blocks are 8-byte aligned and
// carry an 8-byte header. The heap keeps its bookkeeping at the start of the given block, so the usable
// space is tlsf_size() smaller. Not thread-safe: the owner serialises access.

#include <cstddef>

typedef void* tlsf_t;
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

// Smallest block tlsf_create accepts.
size_t tlsf_size();
// Creates a heap over [mem, mem + bytes); null when the block is too small or too large (above 4 GB).
tlsf_t tlsf_create(void* mem, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);
// Null when no free block is large enough (or size is 0).
void* tlsf_malloc(tlsf_t tlsf, size_t size);
// Grows or shrinks in place when possible, else moves within the heap keeping the contents. Null when
// the heap has no room: the block is then left as it was. A null ptr allocates; size 0 frees.
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
void tlsf_free(tlsf_t tlsf, void* ptr);
// The usable size of a block.
size_t tlsf_block_size(void* ptr);
// Calls walker for every block of the heap, in address order.
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);
// Number of inconsistencies found in the heap's lists and block chain (0: healthy).
int tlsf_check_heap(tlsf_t tlsf);
