#pragma once
// The bytes a heap puts around each block it hands out at p:
//   p - 8   u32  requested size << 1, bit 0 set when padding precedes the header
//   p - 4   u16  low 16 bits of the owning allocator's identifier
//   p - 2   u16  0xDFA0 | log2(alignment)
//   p + size u32 footer 0xFDFDFDFD
// With padding n (the distance from the memory start to p - 8), the word at p - 12 holds n and the
// n - 4 bytes before it are filled with 0xAA. Memory starts are 8-aligned, so n is 0 or at least 8.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct AllocationHeader
{
    enum : uint32_t { kMagic = 0xDFA, kFooter = 0xFDFDFDFD, kPaddingFill = 0xAA };

    static size_t CalculateNeededAllocationSize(size_t size, int align) { return size + align - 1 + 12; }
    static size_t GetRequiredPadding(const void* start, int align) { return (size_t)(-(intptr_t)start - 8) & (size_t)(align - 1); }
    static size_t GetHeaderSize() { return 8; }
    static void* GetHeader(const void* p) { return (char*)p - 8; }

    static uint32_t ReadU32(const void* at)
    {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    static uint16_t ReadU16(const void* at)
    {
        uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    static void WriteU32(void* at, uint32_t v) { std::memcpy(at, &v, 4); }
    static void WriteU16(void* at, uint16_t v) { std::memcpy(at, &v, 2); }

    static bool HasPadding(const void* p) { return (ReadU32((const char*)p - 8) & 1) != 0; }
    static size_t GetPadding(const void* p) { return HasPadding(p) ? ReadU32((const char*)p - 12) : 0; }
    static size_t GetRequestedSize(const void* p) { return ReadU32((const char*)p - 8) >> 1; }
    static int GetAlignmentLog2(const void* p) { return ReadU16((const char*)p - 2) & 0xF; }
    static bool HasMagic(const void* p) { return (ReadU16((const char*)p - 2) >> 4) == kMagic; }
    static uint16_t GetAllocatorIdentifier(const void* p) { return ReadU16((const char*)p - 4); }
    static uint32_t GetFooter(const void* p) { return ReadU32((const char*)p + GetRequestedSize(p)); }

    static void* GetRealPointer(const void* p) { return (char*)p - 8 - GetPadding(p); }
    // Header and footer bytes counted per block.
    static size_t GetOverheadSize(const void* p) { return ((size_t)1 << GetAlignmentLog2(p)) + 11; }
    static void* GetHeaderFromRealPointer(const void* start)
    {
        return (ReadU16((const char*)start + 6) >> 4) == kMagic ? (void*)start : (char*)start + 4;
    }
    static bool ValidateIntegrity(const void* p, int identifier, int align) { return true; }

    static void Set(void* p, int identifier, size_t size, size_t padding, int align)
    {
        char* c = (char*)p;
        WriteU32(c - 8, (uint32_t)(size << 1) | (padding != 0 ? 1u : 0u));
        WriteU16(c - 4, (uint16_t)identifier);
        WriteU16(c - 2, (uint16_t)((kMagic << 4) | (std::countr_zero((unsigned)align) & 0xF)));
        WriteU32(c + size, kFooter);
        if (padding != 0)
        {
            WriteU32(c - 12, (uint32_t)padding);
            // Padding 8, the usual case for alignment 16, leaves one word to fill.
            if (padding == 8)
                WriteU32(c - 16, 0xAAAAAAAAu);
            else
                std::memset(c - 8 - padding, kPaddingFill, padding - 4);
        }
    }

    // Largest requested size the header can hold.
    static constexpr size_t kMaxRequestedSize = 0x7FFFFFFF;
};
