#include "Runtime/Network/BitstreamPacker.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/NetworkKit/StringCompressor.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

// The state buffer stores a view ID as its three fields, prefix, ID and type.
static_assert(sizeof(NetworkViewID) == 12 && std::is_trivially_copyable_v<NetworkViewID>);

namespace
{
// The stream form of each scalar type; the view ID has its own compact form.
void WriteValue(BitStream& s, unsigned char v) { s.Write(static_cast<uint8_t>(v)); }
void WriteValue(BitStream& s, short v) { s.Write(static_cast<int16_t>(v)); }
void WriteValue(BitStream& s, unsigned int v) { s.Write(static_cast<uint32_t>(v)); }
void WriteValue(BitStream& s, float v) { s.Write(v); }
void WriteValue(BitStream& s, const NetworkViewID& v) { v.Write(s); }
bool ReadValue(BitStream& s, unsigned char& v) { return s.Read(reinterpret_cast<uint8_t&>(v)); }
bool ReadValue(BitStream& s, short& v) { return s.Read(reinterpret_cast<int16_t&>(v)); }
bool ReadValue(BitStream& s, unsigned int& v) { return s.Read(reinterpret_cast<uint32_t&>(v)); }
bool ReadValue(BitStream& s, float& v) { return s.Read(v); }
bool ReadValue(BitStream& s, NetworkViewID& v) { return v.Read(s); }

bool SameBytes(const void* a, const void* b, size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }
}

BitstreamPacker::BitstreamPacker(BitStream& stream, bool reading) : m_Stream(&stream), m_Reading(reading) {}

BitstreamPacker::BitstreamPacker(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* refData,
                                 int refSize, bool reading)
    : m_Stream(&stream), m_Reading(reading)
{
    Init(stream, newState, refData, refSize, reading);
}

void BitstreamPacker::Init(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* refData,
                           int refSize, bool reading)
{
    m_Stream = &stream;
    m_RefPos = 0;
    m_RefData = refData;
    m_RefSize = refData ? (refSize > 0 ? refSize : 0) : 0;
    m_NewState = newState;
    m_NewStatePos = 0;
    if (m_NewState)
        m_NewState->clear();
    m_Changed = false;
    m_Reading = reading;
    m_ReadOK = true;
}

void BitstreamPacker::ReadRef(void* out, int size)
{
    if (m_RefPos >= 0 && m_RefPos <= m_RefSize - size)
        std::memcpy(out, m_RefData + m_RefPos, static_cast<size_t>(size));
    else
        std::memset(out, 0, static_cast<size_t>(size));
    m_RefPos = m_RefPos <= m_RefSize ? m_RefPos + size : m_RefPos;
}

std::string BitstreamPacker::ReadRefString()
{
    if (m_RefPos < 0 || m_RefPos > m_RefSize - 4)
        return std::string();
    uint32_t length = 0;
    std::memcpy(&length, m_RefData + m_RefPos, 4);
    const int64_t end = static_cast<int64_t>(m_RefPos) + 4 + length;
    if (end > m_RefSize)
    {
        // Everything past the reference reads as empty, so stopping at its end keeps later values
        // (all empty) where they would be without overflowing the position.
        m_RefPos = m_RefSize;
        return std::string();
    }
    std::string text(reinterpret_cast<const char*>(m_RefData + m_RefPos + 4), length);
    m_RefPos = static_cast<int32_t>(end);
    return text;
}

void BitstreamPacker::Append(const void* data, int size)
{
    if (size <= 0)
        return;
    const size_t end = static_cast<size_t>(m_NewStatePos) + static_cast<size_t>(size);
    if (m_NewState->size() < end)
        m_NewState->resize(end, 0);
    std::memcpy(m_NewState->data() + m_NewStatePos, data, static_cast<size_t>(size));
    m_NewStatePos = static_cast<int32_t>(end);
}

template <typename T>
void BitstreamPacker::SerializeScalar(T& value)
{
    if (!m_Reading)
    {
        if (!HasStateBuffers())
        {
            WriteValue(*m_Stream, value);
            m_Changed = true;
            return;
        }
        T ref;
        ReadRef(&ref, sizeof ref);
        if (!SameBytes(&ref, &value, sizeof value))
        {
            m_Stream->WriteBit(true);
            WriteValue(*m_Stream, value);
            Append(&value, sizeof value);
            m_Changed = true;
        }
        else
        {
            m_Stream->WriteBit(false);
            Append(&ref, sizeof ref);
        }
        return;
    }
    if (!HasStateBuffers())
    {
        T read = value;
        if (ReadValue(*m_Stream, read))
            value = read;
        else
            m_ReadOK = false;
        return;
    }
    T ref;
    ReadRef(&ref, sizeof ref);
    bool changed = false;
    if (!m_Stream->ReadBit(changed))
    {
        m_ReadOK = false;
        value = ref;
    }
    else if (changed)
    {
        T read = ref;
        if (ReadValue(*m_Stream, read))
            value = read;
        else
        {
            m_ReadOK = false;
            value = ref;
        }
    }
    else
        value = ref;
    Append(&value, sizeof value);
}

void BitstreamPacker::Serialize(unsigned char& value) { SerializeScalar(value); }
void BitstreamPacker::Serialize(short& value) { SerializeScalar(value); }
void BitstreamPacker::Serialize(unsigned int& value) { SerializeScalar(value); }
void BitstreamPacker::Serialize(NetworkViewID& value) { SerializeScalar(value); }

void BitstreamPacker::Serialize(bool& value)
{
    if (!m_Reading)
    {
        m_Stream->WriteBit(value);
        if (!HasStateBuffers())
        {
            m_Changed = true;
            return;
        }
        uint8_t ref = 0;
        ReadRef(&ref, 1);
        const uint8_t stored = value ? 1 : 0;
        Append(&stored, 1);
        if ((ref != 0) != value)
            m_Changed = true;
        return;
    }
    if (HasStateBuffers())
    {
        uint8_t skipped;
        ReadRef(&skipped, 1);
    }
    bool read = false;
    if (m_Stream->ReadBit(read))
        value = read;
    else
        m_ReadOK = false;
    if (HasStateBuffers())
    {
        const uint8_t stored = value ? 1 : 0;
        Append(&stored, 1);
    }
}

void BitstreamPacker::Serialize(float& value, float maxDelta)
{
    if (m_Reading || !HasStateBuffers())
    {
        SerializeScalar(value);
        return;
    }
    float ref;
    ReadRef(&ref, sizeof ref);
    // NaN on either side fails the comparison and is sent.
    if (std::fabs(value - ref) < maxDelta)
    {
        m_Stream->WriteBit(false);
        Append(&ref, sizeof ref);
    }
    else
    {
        m_Stream->WriteBit(true);
        m_Stream->Write(value);
        Append(&value, sizeof value);
        m_Changed = true;
    }
}

void BitstreamPacker::Serialize(Vector3f& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
}

void BitstreamPacker::Serialize(Quaternionf& value, float maxDelta)
{
    Serialize(value.x, maxDelta);
    Serialize(value.y, maxDelta);
    Serialize(value.z, maxDelta);
    Serialize(value.w, maxDelta);
}

void BitstreamPacker::Serialize(std::string& value)
{
    auto appendString = [this](const std::string& text) {
        const uint32_t length = static_cast<uint32_t>(text.size());
        Append(&length, 4);
        Append(text.data(), static_cast<int>(text.size()));
    };
    auto decode = [this](std::string& out) {
        std::vector<char> buffer(kMaxStringChars);
        if (!StringCompressor::DecodeString(buffer.data(), buffer.size(), *m_Stream))
            return false;
        out.assign(buffer.data());
        return true;
    };
    if (!m_Reading)
    {
        if (!HasStateBuffers())
        {
            StringCompressor::EncodeString(value.c_str(), kMaxStringChars, *m_Stream);
            m_Changed = true;
            return;
        }
        const std::string ref = ReadRefString();
        if (ref != value)
        {
            m_Stream->WriteBit(true);
            StringCompressor::EncodeString(value.c_str(), kMaxStringChars, *m_Stream);
            m_Changed = true;
        }
        else
            m_Stream->WriteBit(false);
        appendString(value);
        return;
    }
    if (!HasStateBuffers())
    {
        std::string read;
        if (!decode(read))
            read.clear();
        value = std::move(read);
        return;
    }
    std::string ref = ReadRefString();
    bool changed = false;
    std::string read;
    if (m_Stream->ReadBit(changed) && changed && decode(read))
        value = std::move(read);
    else
        value = std::move(ref);
    appendString(value);
}

void BitstreamPacker::Serialize(char* data, int& length)
{
    if (length < 0)
    {
        if (m_Reading)
            m_ReadOK = false;
        return;
    }
    const size_t size = static_cast<size_t>(length);
    if (!HasStateBuffers())
    {
        if (!m_Reading)
        {
            m_Stream->WriteBytes(data, size);
            m_Changed = true;
        }
        else if (!m_Stream->ReadBytes(data, size))
            m_ReadOK = false;
        return;
    }
    // With state buffers a block is one value: a change bit, then the bytes when they differ from the
    // reference block (a reference of another length counts as different).
    std::vector<char> ref;
    uint32_t refLength = 0;
    const int32_t start = m_RefPos;
    ReadRef(&refLength, 4);
    if (refLength == size && start >= 0 && m_RefPos >= 0 && m_RefPos <= m_RefSize - length)
    {
        ref.assign(m_RefData + m_RefPos, m_RefData + m_RefPos + length);
        m_RefPos += length;
    }
    else
    {
        ref.assign(size, 0);
        m_RefPos = m_RefSize;
    }
    const uint32_t stored = static_cast<uint32_t>(size);
    if (!m_Reading)
    {
        const bool changed = refLength != size || !SameBytes(ref.data(), data, size);
        m_Stream->WriteBit(changed);
        if (changed)
        {
            m_Stream->WriteBytes(data, size);
            m_Changed = true;
        }
    }
    else
    {
        bool changed = false;
        if (!m_Stream->ReadBit(changed))
        {
            m_ReadOK = false;
            if (size > 0)
                std::memcpy(data, ref.data(), size);
        }
        else if (!changed || !m_Stream->ReadBytes(data, size))
        {
            if (changed)
                m_ReadOK = false;
            if (size > 0)
                std::memcpy(data, ref.data(), size);
        }
    }
    Append(&stored, 4);
    Append(data, length);
}
