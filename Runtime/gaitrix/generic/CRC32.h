#pragma once
// Name IDs of the animation core library: the standard reflected CRC-32 (polynomial 0x04C11DB7, as
// zlib's crc32) of a name's bytes; the empty name gives 0. The 256-entry table is filled once, at
// start-up, from the runtime initialisation registry; Initialize may be called again at any time and
// from any thread (it fills the table once), and processCRC32 fills it itself if it runs first.

#include <atomic>
#include <cstdint>

namespace gaitrix
{
template<uint32_t kPolynomial>
struct crc32_table_t
{
    static uint32_t table[256];
    static std::atomic<bool> isInitialized;

    // Fills the table once; later calls only wait for the first to finish.
    static void Initialize();
};

typedef crc32_table_t<79764919u> crc32;
extern template struct crc32_table_t<79764919u>;

// The ID of a zero-terminated text.
uint32_t processCRC32(const char* text);
}
