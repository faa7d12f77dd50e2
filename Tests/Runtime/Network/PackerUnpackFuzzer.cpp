// libFuzzer entry over state unpacking: the first byte picks the mode (bit 0 with state buffers), the
// next 32 bytes are the reference state, the rest the stream; every value type is read twice and a byte
// block of a length taken from the data. Reads must stay inside the stream and the reference.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkViewID.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 33)
        return 0;
    const bool delta = (data[0] & 1) != 0;
    std::vector<uint8_t> ref(data + 1, data + 33);
    BitStream stream(data + 33, size - 33);
    std::vector<uint8_t> state;
    BitstreamPacker packer = delta ? BitstreamPacker(stream, &state, ref.data(), int(ref.size()), true)
                                   : BitstreamPacker(stream, true);
    for (int round = 0; round < 2; ++round)
    {
        bool b = false;
        unsigned char c = 0;
        short s = 0;
        unsigned int u = 0;
        float f = 0;
        Vector3f v;
        Quaternionf q;
        NetworkViewID id;
        std::string text;
        packer.Serialize(b);
        packer.Serialize(c);
        packer.Serialize(s);
        packer.Serialize(u);
        packer.Serialize(f, 0.01F);
        packer.Serialize(v, 0.01F);
        packer.Serialize(q, 0.01F);
        packer.Serialize(id);
        packer.Serialize(text);
        char block[64];
        int length = int(c % 80) - 8;
        if (length <= int(sizeof block))
            packer.Serialize(block, length);
    }
    return 0;
}
