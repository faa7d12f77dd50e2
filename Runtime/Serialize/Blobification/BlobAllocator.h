#pragma once
// The allocator through which blob records are made: the animation core library creates its constants
// and instance data with it, and the readers take one from the visitor's user-data slot to make the
// records and arrays that offset pointers reach. Allocate returns null when it cannot serve a request;
// every caller checks. The implementations (a chain of heap blocks, a labelled heap wrapper, a fixed
// buffer) are in Runtime/gaitrix/generic/Memory.h. An allocator object is used by one thread at a time.
// Destruction goes through the concrete type: the base has no virtual destructor.

#include <cstddef>
#include <cstdint>
#include <new>

namespace gaitrix
{
namespace memory
{
    class Allocator
    {
    public:
        // The address rounded up to the next multiple of alignment (a power of two).
        virtual void* AlignAddress(void* address, size_t alignment)
        {
            uintptr_t a = reinterpret_cast<uintptr_t>(address);
            return reinterpret_cast<void*>(a + ((0 - a) & (alignment - 1)));
        }
        // A block of size bytes at the alignment, or null.
        virtual void* Allocate(size_t size, size_t alignment) = 0;
        // Gives a block back; null is ignored.
        virtual void Deallocate(void* p) = 0;
        // Called before every allocation of the library; a hook for counting, empty here.
        virtual void Profile(size_t size, size_t count, size_t alignment, const char* typeName, const char* file, int line) {}

        // One default-constructed T, or null when the allocator cannot serve it.
        template<class T>
        T* Construct(size_t alignment = alignof(T))
        {
            Profile(sizeof(T), 1, alignment, "unknow", nullptr, 0);
            void* p = Allocate(sizeof(T), alignment);
            return p == nullptr ? nullptr : new (p) T();
        }
        // count default-constructed elements; null for count 0, an oversized count or a failed request.
        template<class T>
        T* ConstructArray(size_t count, size_t alignment = alignof(T))
        {
            if (count == 0 || count > SIZE_MAX / sizeof(T))
                return nullptr;
            Profile(count * sizeof(T), count, alignment, "unknow", nullptr, 0);
            T* p = static_cast<T*>(Allocate(count * sizeof(T), alignment));
            if (p != nullptr)
                for (size_t i = 0; i < count; ++i)
                    new (p + i) T();
            return p;
        }

    protected:
        ~Allocator() = default;
    };
}
}
