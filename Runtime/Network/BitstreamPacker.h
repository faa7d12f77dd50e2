#pragma once
// Moves typed values between variables and a peer bit stream with one call per value that both writes
// and reads, so each serializer is written once. With a state buffer the values are delta-coded against
// a reference (the last state sent or received): a value costs one change bit when unchanged, floats
// within the caller's tolerance count as unchanged and keep the reference value, and the new state
// buffer is built in the same pass. The state buffer holds the values one after another in host byte
// order (bool 1 byte, integers and floats their size, a view ID 12 bytes, a string or byte block a
// 32-bit length and the bytes); a reference shorter than the values asked for reads as zeros, which is
// how an initial state is packed. Reads never fail loudly: an exhausted stream keeps the reference value
// (a bool its old value) and clears IsReadOK. One packer per message, main thread only.

#include <cstdint>
#include <string>
#include <vector>

class BitStream;
class NetworkViewID;
class Vector3f;
class Quaternionf;

class BitstreamPacker
{
public:
    // Longest string that is sent: the compressed form holds at most this many characters less one.
    static constexpr int kMaxStringChars = 4096;

    // Without state buffers: every value is sent as it is.
    BitstreamPacker(BitStream& stream, bool reading);
    // With state buffers: `newState` receives this message's state (it is cleared first); the reference
    // bytes are borrowed for the packer's life and may be null with size 0.
    BitstreamPacker(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* refData, int refSize,
                    bool reading);
    void Init(BitStream& stream, std::vector<uint8_t>* newState, const uint8_t* refData, int refSize,
              bool reading);

    void Serialize(bool& value);
    void Serialize(unsigned char& value);
    void Serialize(short& value);
    void Serialize(unsigned int& value);
    // maxDelta: the largest difference that still counts as unchanged (strictly below it); 0 always sends.
    void Serialize(float& value, float maxDelta);
    void Serialize(Vector3f& value, float maxDelta);
    void Serialize(Quaternionf& value, float maxDelta);
    void Serialize(NetworkViewID& value);
    // At most kMaxStringChars - 1 characters are sent; a failed decode reads as the empty string (or the
    // reference with state buffers).
    void Serialize(std::string& value);
    // `length` bytes of `data`; a negative length moves nothing (and clears IsReadOK when reading).
    void Serialize(char* data, int& length);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool IsReadOK() const { return m_ReadOK; }
    BitStream& GetStream() { return *m_Stream; }

private:
    bool HasStateBuffers() const { return m_NewState != nullptr; }
    // Reads `size` reference bytes into out (zeros when they do not all lie inside); advances m_RefPos.
    void ReadRef(void* out, int size);
    std::string ReadRefString();
    void Append(const void* data, int size);
    template <typename T>
    void SerializeScalar(T& value);

    BitStream* m_Stream;
    int32_t m_RefPos = 0;
    const uint8_t* m_RefData = nullptr;
    int32_t m_RefSize = 0;
    std::vector<uint8_t>* m_NewState = nullptr;
    int32_t m_NewStatePos = 0;
    bool m_Changed = false;
    bool m_Reading;
    bool m_ReadOK = true;
};
