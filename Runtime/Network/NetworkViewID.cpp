#include "Runtime/Network/NetworkViewID.h"

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // The peer library's right-aligned partial write of a value's low bits: the lowest byte first, then
    // the next, and the last bitCount mod 8 bits from the low end of the final byte.
    void WriteLowBits(BitStream& stream, uint32_t value, unsigned bitCount)
    {
        const uint8_t bytes[4] = { uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24) };
        stream.WriteBits(bytes, bitCount, true);
    }

    bool ReadLowBits(BitStream& stream, uint32_t& value, unsigned bitCount)
    {
        uint8_t bytes[4] = {};
        if (!stream.ReadBits(bytes, bitCount, true))
            return false;
        value = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        return true;
    }
}

void NetworkViewID::SetSceneID(uint32_t id)
{
    m_Type = 1;
    m_LevelPrefix = 0;
    m_ID = id;
}

void NetworkViewID::SetAllocatedID(uint32_t id)
{
    m_Type = 0;
    m_LevelPrefix = 0;
    m_ID = id;
}

bool NetworkViewID::IsEncodable() const
{
    if (IsSceneID())
        return m_ID <= kMaxSceneID && m_LevelPrefix <= kMaxLevelPrefix;
    return m_ID <= kMaxAllocatedViewID;
}

std::string NetworkViewID::ToString() const
{
    if (IsSceneID())
        return Format("SceneID: %lu Level Prefix: %lu", (unsigned long)m_ID, (unsigned long)m_LevelPrefix);
    return Format("AllocatedID: %ld", (long)m_ID);
}

void NetworkViewID::Write(BitStream& stream) const
{
    if (IsSceneID())
    {
        if (m_ID < 1024 && m_LevelPrefix < 16)
        {
            stream.WriteBit(false);
            stream.WriteBit(false);
            WriteLowBits(stream, m_LevelPrefix, 4);
            WriteLowBits(stream, m_ID, 10);
        }
        else if (m_ID <= kMaxSceneID && m_LevelPrefix <= kMaxLevelPrefix)
        {
            stream.WriteBit(true);
            stream.WriteBit(false);
            stream.WriteBit(false);
            WriteLowBits(stream, m_LevelPrefix, 15);
            WriteLowBits(stream, m_ID, 14);
        }
    }
    else if (m_ID < 16384)
    {
        stream.WriteBit(false);
        stream.WriteBit(true);
        WriteLowBits(stream, m_ID, 14);
    }
    else if (m_ID <= kMaxAllocatedViewID)
    {
        stream.WriteBit(true);
        stream.WriteBit(false);
        stream.WriteBit(true);
        WriteLowBits(stream, m_ID, 29);
    }
}

bool NetworkViewID::Read(BitStream& stream)
{
    *this = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    const size_t start = stream.GetReadOffset();
    bool longForm = false, extraLong = false, allocated = false;
    (void)stream.ReadBit(longForm);
    if (longForm)
    {
        (void)stream.ReadBit(extraLong);
        if (stream.GetNumberOfUnreadBits() < (extraLong ? 62u : 30u))
        {
            stream.SetReadOffset(start);
            return false;
        }
    }
    (void)stream.ReadBit(allocated);
    m_Type = allocated ? 0 : 1;
    if (extraLong)
        return true;

    bool ok;
    if (allocated)
        ok = ReadLowBits(stream, m_ID, longForm ? 29 : 14);
    else if (longForm)
        ok = ReadLowBits(stream, m_LevelPrefix, 15) && ReadLowBits(stream, m_ID, 14);
    else
        ok = ReadLowBits(stream, m_LevelPrefix, 4) && ReadLowBits(stream, m_ID, 10);
    if (!ok)
    {
        *this = NetworkViewID();
        stream.SetReadOffset(start);
    }
    return ok;
}
