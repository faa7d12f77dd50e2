#pragma once
// Atomic read-modify-write on 32-bit counters shared between threads, with full barriers. Each
// function returns the value after the operation (AtomicCompareExchange: whether it swapped).

#include <atomic>
#include <cstdint>

typedef std::atomic<int32_t> AtomicInt32;

inline int32_t AtomicIncrement(AtomicInt32* value) { return value->fetch_add(1, std::memory_order_seq_cst) + 1; }
inline int32_t AtomicDecrement(AtomicInt32* value) { return value->fetch_sub(1, std::memory_order_seq_cst) - 1; }
inline int32_t AtomicAdd(AtomicInt32* value, int32_t amount) { return value->fetch_add(amount, std::memory_order_seq_cst) + amount; }
inline int32_t AtomicSub(AtomicInt32* value, int32_t amount) { return value->fetch_sub(amount, std::memory_order_seq_cst) - amount; }
// Stores newValue when the value equals expected; true when it did.
inline bool AtomicCompareExchange(AtomicInt32* value, int32_t newValue, int32_t expected)
{
    return value->compare_exchange_strong(expected, newValue, std::memory_order_seq_cst);
}
inline void AtomicStore(AtomicInt32* value, int32_t newValue) { value->store(newValue, std::memory_order_seq_cst); }
inline int32_t AtomicLoad(const AtomicInt32* value) { return value->load(std::memory_order_seq_cst); }
inline void FullMemoryBarrier() { std::atomic_thread_fence(std::memory_order_seq_cst); }
