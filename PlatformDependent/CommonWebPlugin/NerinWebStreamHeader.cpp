#include "PlatformDependent/CommonWebPlugin/NerinWebStreamHeader.h"

#include <cstring>

namespace
{
    class HeaderReader
    {
    public:
        HeaderReader(const uint8_t* begin, const uint8_t* end) : m_Cursor(begin), m_End(end) {}

        size_t Remaining() const { return size_t(m_End - m_Cursor); }

        bool ReadU32(uint32_t& value)
        {
            if (Remaining() < 4)
                return false;
            value = uint32_t(m_Cursor[0]) << 24 | uint32_t(m_Cursor[1]) << 16 | uint32_t(m_Cursor[2]) << 8 | m_Cursor[3];
            m_Cursor += 4;
            return true;
        }

        bool ReadString(std::string& value)
        {
            // No bytes yet may come as a null range, which memchr must not be given.
            if (Remaining() == 0)
                return false;
            const void* nul = memchr(m_Cursor, 0, Remaining());
            if (nul == nullptr)
                return false;
            const uint8_t* stop = static_cast<const uint8_t*>(nul);
            value.assign(reinterpret_cast<const char*>(m_Cursor), size_t(stop - m_Cursor));
            m_Cursor = stop + 1;
            return true;
        }

    private:
        const uint8_t* m_Cursor;
        const uint8_t* m_End;
    };
}

int ParseStreamHeader(NerinWebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    HeaderReader reader(begin, end);
    std::string signature;
    if (!reader.ReadString(signature))
        return kParseStreamHeaderNeedsMoreBytes;
    if (signature != "NerinWeb" && signature != "NerinRaw")
        return kParseStreamHeaderInvalid;
    header.compressed = signature == "NerinWeb";

    if (!reader.ReadU32(header.formatVersion) || !reader.ReadString(header.firstVersion) ||
        !reader.ReadString(header.secondVersion) || !reader.ReadU32(header.reservedCount) ||
        !reader.ReadU32(header.headerSize))
        return kParseStreamHeaderNeedsMoreBytes;
    // Nothing after the header size is trusted before the whole header is there.
    if (header.headerSize > size_t(end - begin))
        return kParseStreamHeaderNeedsMoreBytes;

    uint32_t levelCount = 0;
    if (!reader.ReadU32(header.levelsBeforeStreaming) || !reader.ReadU32(levelCount))
        return kParseStreamHeaderNeedsMoreBytes;
    if (header.levelsBeforeStreaming > levelCount)
        return kParseStreamHeaderInvalid;
    // The table is sized only once its bytes are present.
    if (reader.Remaining() / 8 < levelCount)
        return kParseStreamHeaderNeedsMoreBytes;
    header.levelEnds.resize(levelCount);
    for (auto& level : header.levelEnds)
    {
        reader.ReadU32(level.first);
        reader.ReadU32(level.second);
    }

    header.completeFileSize = 0;
    if (header.formatVersion >= 2 && !reader.ReadU32(header.completeFileSize))
        return kParseStreamHeaderNeedsMoreBytes;
    if (header.formatVersion >= 3 && !reader.ReadU32(header.trailingWord))
        return kParseStreamHeaderNeedsMoreBytes;
    header.parsed = true;
    return kParseStreamHeaderDone;
}
