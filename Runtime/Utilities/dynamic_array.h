#pragma once
// A growable array of plain elements with a memory label. Elements are copied bytewise and never
// constructed or destroyed, so T must be trivially copyable in practice. The array either owns its
// storage (allocated under its label) or borrows external storage (assign_external), which it never
// frees; the first growth of borrowed storage copies it into an owned block.
// Growth that the memory manager cannot serve leaves the array unchanged (the manager has reported
// the failure); push_back and emplace_back_uninitialized then stop the process, since they have no
// element to return.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "Runtime/Allocator/MemoryMacros.h"

template<class T, size_t Align = alignof(T) < 16 ? 16 : alignof(T), MemLabelIdentifier DefaultLabel = kMemDynamicArrayId>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;

    dynamic_array() : m_Data(nullptr), m_Label(DefaultLabel), m_Size(0), m_Capacity(0) {}
    explicit dynamic_array(MemLabelId label) : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0) {}
    explicit dynamic_array(size_t size, MemLabelId label = MemLabelId(DefaultLabel))
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        resize_uninitialized(size);
    }
    dynamic_array(size_t size, const T& value, MemLabelId label = MemLabelId(DefaultLabel))
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        resize_initialized(size, value);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = MemLabelId(DefaultLabel))
        : m_Data(nullptr), m_Label(label), m_Size(0), m_Capacity(0)
    {
        assign(values.begin(), values.end());
    }
    dynamic_array(const dynamic_array& other) : m_Data(nullptr), m_Label(other.m_Label), m_Size(0), m_Capacity(0) { *this = other; }
    dynamic_array(dynamic_array&& other) noexcept
        : m_Data(other.m_Data), m_Label(other.m_Label), m_Size(other.m_Size), m_Capacity(other.m_Capacity)
    {
        other.m_Data = nullptr;
        other.m_Size = 0;
        other.m_Capacity = 0;
    }
    ~dynamic_array() { release_owned(); }

    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this == &other)
            return *this;
        if (other.m_Size > capacity())
        {
            if (!reallocate(other.m_Size))
                return *this;
        }
        m_Size = other.m_Size;
        copy_bytes(m_Data, other.m_Data, m_Size);
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this != &other)
        {
            release_owned();
            m_Data = other.m_Data;
            m_Label = other.m_Label;
            m_Size = other.m_Size;
            m_Capacity = other.m_Capacity;
            other.m_Data = nullptr;
            other.m_Size = 0;
            other.m_Capacity = 0;
        }
        return *this;
    }

    // Adds one element at the end (its bytes are not set) and returns it.
    T& push_back()
    {
        if (m_Size == capacity())
            grow_or_die(m_Size == 0 ? 1 : capacity() * 2);
        return m_Data[m_Size++];
    }
    T& emplace_back_uninitialized() { return push_back(); }
    void push_back(const T& value)
    {
        ElementBytes copy(value);
        copy_bytes(&push_back(), copy.Get(), 1);
    }
    void pop_back() { if (m_Size > 0) --m_Size; }

    // Grows the capacity to exactly n when smaller; new elements are left unset.
    void resize_uninitialized(size_t n)
    {
        if (n > capacity() && !reallocate(n))
            return;
        m_Size = n;
    }
    // Grows the capacity (to max(2 * capacity, n) when doubleOnGrow, else to n) and fills new elements.
    void resize_initialized(size_t n, const T& value = T(), bool doubleOnGrow = false)
    {
        if (n > capacity())
        {
            size_t newCapacity = doubleOnGrow && capacity() * 2 > n ? capacity() * 2 : n;
            ElementBytes copy(value);
            if (!reallocate(newCapacity))
                return;
            for (size_t i = m_Size; i < n; ++i)
                copy_bytes(m_Data + i, copy.Get(), 1);
        }
        else
        {
            for (size_t i = m_Size; i < n; ++i)
                copy_bytes(m_Data + i, &value, 1);
        }
        m_Size = n;
    }
    void reserve(size_t n)
    {
        if (n > capacity())
            reallocate(n);
    }

    // Inserts [first, last) before position; returns the first inserted element (or end() on failure).
    iterator insert(iterator position, const T* first, const T* last)
    {
        size_t index = position - m_Data;
        size_t count = last - first;
        if (count == 0)
            return m_Data + index;
        size_t newSize = m_Size + count;
        // The source may lie inside this array: keep a copy of it across a reallocation.
        dynamic_array<T, Align, DefaultLabel> scratch(m_Label);
        if (first >= m_Data && first < m_Data + m_Size)
        {
            scratch.assign(first, last);
            first = scratch.begin();
            last = scratch.end();
        }
        if (newSize > capacity() && !reallocate(newSize))
            return end();
        move_bytes(m_Data + index + count, m_Data + index, m_Size - index);
        copy_bytes(m_Data + index, first, count);
        m_Size = newSize;
        return m_Data + index;
    }
    iterator insert(iterator position, const T& value)
    {
        ElementBytes copy(value);
        return insert(position, copy.Get(), copy.Get() + 1);
    }
    iterator erase(iterator first, iterator last)
    {
        size_t index = first - m_Data;
        size_t count = last - first;
        move_bytes(first, last, m_Size - index - count);
        m_Size -= count;
        return m_Data + index;
    }
    iterator erase(iterator position) { return erase(position, position + 1); }

    void assign(const T* first, const T* last)
    {
        size_t count = last - first;
        if (count > capacity())
        {
            if (first >= m_Data && first < m_Data + m_Size)
            {
                dynamic_array copy(m_Label);
                copy.assign(first, last);
                *this = copy;
                return;
            }
            if (!reallocate(count))
                return;
        }
        move_bytes(m_Data, first, count);
        m_Size = count;
    }
    // Frees owned storage and borrows [first, last); the borrowed memory is never freed by the array.
    void assign_external(T* first, T* last)
    {
        release_owned();
        m_Data = first;
        m_Size = last - first;
        m_Capacity = (uint64_t)m_Size | kBorrowedBit;
    }

    void clear() { m_Size = 0; }
    // Frees owned storage and drops borrowed storage.
    void clear_dealloc()
    {
        release_owned();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }
    void shrink_to_fit()
    {
        if (owns_data() && m_Size < capacity())
        {
            if (m_Size == 0)
                clear_dealloc();
            else
                reallocate(m_Size);
        }
    }
    void swap(dynamic_array& other) noexcept
    {
        T* d = m_Data; m_Data = other.m_Data; other.m_Data = d;
        MemLabelId l = m_Label; m_Label = other.m_Label; other.m_Label = l;
        uint64_t s = m_Size; m_Size = other.m_Size; other.m_Size = s;
        uint64_t c = m_Capacity; m_Capacity = other.m_Capacity; other.m_Capacity = c;
    }

    T* begin() { return m_Data; }
    T* end() { return m_Data + m_Size; }
    const T* begin() const { return m_Data; }
    const T* end() const { return m_Data + m_Size; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t i) { return m_Data[i]; }
    const T& operator[](size_t i) const { return m_Data[i]; }
    T& front() { return m_Data[0]; }
    const T& front() const { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }

    size_t size() const { return (size_t)m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t capacity() const { return (size_t)(m_Capacity & ~kBorrowedBit); }
    bool owns_data() const { return (m_Capacity & kBorrowedBit) == 0; }
    MemLabelId get_memory_label() const { return m_Label; }
    // Only for an array without storage: the label is the one its future blocks are allocated with.
    void set_memory_label(MemLabelId label) { m_Label = label; }

private:
    static constexpr uint64_t kBorrowedBit = uint64_t(1) << 63;

    // A bytewise copy of one element, kept while the array's storage may move.
    struct ElementBytes
    {
        explicit ElementBytes(const T& value) { std::memcpy(bytes, (const void*)&value, sizeof(T)); }
        const T* Get() const { return reinterpret_cast<const T*>(bytes); }
        alignas(T) unsigned char bytes[sizeof(T)];
    };

    // An empty array has no storage: nothing is passed to memcpy or memmove for zero elements, whose
    // pointers may then be null.
    static void copy_bytes(T* dst, const T* src, size_t count)
    {
        if (count != 0)
            std::memcpy((void*)dst, (const void*)src, count * sizeof(T));
    }
    static void move_bytes(T* dst, const T* src, size_t count)
    {
        if (count != 0)
            std::memmove((void*)dst, (const void*)src, count * sizeof(T));
    }

    void release_owned()
    {
        if (owns_data() && m_Data != nullptr)
            free_alloc_internal(m_Data, m_Label);
    }

    // Makes the capacity exactly newCapacity (never below the size); false keeps the array unchanged.
    bool reallocate(size_t newCapacity)
    {
        if (newCapacity < m_Size)
            newCapacity = m_Size;
        T* newData;
        if (owns_data())
        {
            newData = static_cast<T*>(realloc_internal(m_Data, newCapacity * sizeof(T), Align, m_Label, kAllocateOptionNone, "", 318));
        }
        else
        {
            newData = static_cast<T*>(malloc_internal(newCapacity * sizeof(T), Align, m_Label, kAllocateOptionNone, "", 299));
            if (newData != nullptr && m_Size > 0)
                copy_bytes(newData, m_Data, m_Size);
        }
        if (newData == nullptr && newCapacity > 0)
            return false;
        m_Data = newData;
        m_Capacity = newCapacity;
        return true;
    }

    void grow_or_die(size_t newCapacity)
    {
        if (!reallocate(newCapacity))
            std::abort();
    }

    T* m_Data;
    MemLabelId m_Label;
    uint64_t m_Size;
    uint64_t m_Capacity;
};
