#pragma once
// The header of a bundle container, as the web stream reader and the bundle-file reader both parse it.
// A container is the signature "NerinWeb" (LZMA payload) or "NerinRaw" (stored payload), then big-endian
// 32-bit fields and NUL-terminated strings: format version, two version strings, a reserved count, the
// header size (the payload starts there), the levels that must be complete before the content is ready,
// the level table (per level the payload's compressed and decompressed end), from version 2 on the
// container's complete size and from version 3 on a trailing word. The decompressed payload starts with
// the directory of its files (FileStream::ParseDirectoryHeaders).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct NerinWebStreamHeader
{
    uint32_t formatVersion = 0;
    std::string firstVersion;
    std::string secondVersion;
    uint32_t reservedCount = 0;
    uint32_t headerSize = 0;
    // 0 below format version 2.
    uint32_t completeFileSize = 0;
    uint32_t levelsBeforeStreaming = 0;
    // Per level (compressed end, decompressed end), from the start of the payload.
    std::vector<std::pair<uint32_t, uint32_t>> levelEnds;
    // From format version 3 on; the bundle-file reader takes it as the directory's byte length.
    uint32_t trailingWord = 0;
    bool parsed = false;
    // The signature is "NerinWeb".
    bool compressed = false;
};

enum
{
    kParseStreamHeaderDone = 0,
    kParseStreamHeaderNeedsMoreBytes = 1,
    kParseStreamHeaderInvalid = 2
};

// Parses the header from [begin, end): kParseStreamHeaderDone when it is complete, NeedsMoreBytes when
// the bytes end too early (call again with a longer prefix), Invalid when they are not a container.
// Nothing is allocated for fields the bytes cannot hold.
int ParseStreamHeader(NerinWebStreamHeader& header, const uint8_t* begin, const uint8_t* end);
