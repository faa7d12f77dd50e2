#include "Runtime/gaitrix/generic/CRC32.h"

#include <mutex>

#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace gaitrix
{
template<uint32_t kPolynomial>
uint32_t crc32_table_t<kPolynomial>::table[256];
template<uint32_t kPolynomial>
std::atomic<bool> crc32_table_t<kPolynomial>::isInitialized(false);

namespace
{
    uint32_t Reflect(uint32_t value)
    {
        uint32_t r = 0;
        for (int i = 0; i < 32; ++i)
            if (value & (1u << i))
                r |= 1u << (31 - i);
        return r;
    }
    std::once_flag s_TableOnce;
}

template<uint32_t kPolynomial>
void crc32_table_t<kPolynomial>::Initialize()
{
    std::call_once(s_TableOnce, [] {
        const uint32_t reflected = Reflect(kPolynomial);
        for (uint32_t i = 0; i < 256; ++i)
        {
            uint32_t c = i;
            for (int bit = 0; bit < 8; ++bit)
                c = (c & 1) ? (c >> 1) ^ reflected : c >> 1;
            table[i] = c;
        }
        isInitialized.store(true, std::memory_order_release);
    });
}

template struct crc32_table_t<79764919u>;

uint32_t processCRC32(const char* text)
{
    if (!crc32::isInitialized.load(std::memory_order_acquire))
        crc32::Initialize();
    uint32_t h = 0xFFFFFFFFu;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
        h = (h >> 8) ^ crc32::table[(h ^ *c) & 0xFF];
    return ~h;
}

namespace
{
    // Name IDs are right from start-up on, before any class that computes one is initialised.
    RegisterRuntimeInitializeAndCleanup s_CRC32TableCallbacks(&crc32::Initialize, nullptr);
}
}
