// State packing: every value type, with and without state buffers, bit for bit and byte for byte against
// the python model of the change-bit rule and the state buffer; both ends of a delta message keep the
// same state; short streams and short references; the transform serializer's tolerances.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/NetworkKit/BitStream.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/BitstreamPacker.h"
#include "Runtime/Network/NetworkViewID.h"
#include "Runtime/Network/StateSerializers.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const std::string kPackerModel = std::string(NETWORK_TEST_DATA) + "/PackerModel.py";

std::string Hex(const uint8_t* data, size_t size)
{
    if (size == 0)
        return "-";
    std::string text;
    char byte[3];
    for (size_t i = 0; i < size; ++i)
    {
        std::snprintf(byte, sizeof byte, "%02x", data[i]);
        text += byte;
    }
    return text;
}

std::vector<uint8_t> FromHex(const std::string& hex)
{
    std::vector<uint8_t> out;
    if (hex == "-")
        return out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// One value of a model script, held in the variable its type uses.
struct Value
{
    std::string kind;
    bool b = false;
    unsigned char u8 = 0;
    short i16 = 0;
    unsigned int u32 = 0;
    float f = 0;
    float tolerance = 0;
    NetworkViewID view;
    std::string text;
};

Value ParsePut(std::istringstream& words)
{
    Value v;
    words >> v.kind;
    if (v.kind == "bool") { int x; words >> x; v.b = x != 0; }
    else if (v.kind == "u8") { int x; words >> x; v.u8 = static_cast<unsigned char>(x); }
    else if (v.kind == "i16") { words >> v.i16; }
    else if (v.kind == "u32") { words >> v.u32; }
    else if (v.kind == "f32") { std::string x; words >> x >> v.tolerance; v.f = std::strtof(x.c_str(), nullptr); }
    else if (v.kind == "view")
    {
        std::string form;
        uint32_t id = 0, prefix = 0;
        words >> form >> id;
        if (form == "a")
            v.view.SetAllocatedID(id);
        else
        {
            words >> prefix;
            v.view.SetSceneID(id);
            v.view.ReplaceLevelPrefix(prefix);
        }
    }
    else if (v.kind == "str")
    {
        std::string hex;
        words >> hex;
        const std::vector<uint8_t> bytes = FromHex(hex.empty() ? "-" : hex);
        v.text.assign(bytes.begin(), bytes.end());
    }
    return v;
}

void SerializeValue(BitstreamPacker& packer, Value& v)
{
    if (v.kind == "bool") packer.Serialize(v.b);
    else if (v.kind == "u8") packer.Serialize(v.u8);
    else if (v.kind == "i16") packer.Serialize(v.i16);
    else if (v.kind == "u32") packer.Serialize(v.u32);
    else if (v.kind == "f32") packer.Serialize(v.f, v.tolerance);
    else if (v.kind == "view") packer.Serialize(v.view);
    else if (v.kind == "str") packer.Serialize(v.text);
}

struct ModelCase
{
    const char* name;
    const char* script;
};

std::string TextHex(const std::string& text) { return Hex(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }

const std::string kLong4095 = TextHex(std::string(4095, 'x'));
const std::string kLong5000 = TextHex(std::string(5000, 'y'));
}

TEST(BitstreamPacker, EveryTypeMatchesThePythonModel)
{
    const std::string longStrings = "mode plain\nput str " + kLong4095 + "\nput str " + kLong5000 + "\n";
    const std::string delta5000 = "put str " + kLong5000 + "\nput u8 9\n";
    const ModelCase cases[] = {
        { "unchanged values cost one bit each",
          "ref bool 1\nref u8 200\nref i16 -3\nref u32 4000000000\nref f32 1.5\nref view a 300\nref str 6869\n"
          "ref u32 7\n"
          "put bool 1\nput u8 200\nput i16 -3\nput u32 4000000000\nput f32 1.5 0.00001\nput view a 300\n"
          "put str 6869\nput u32 7\n" },
        { "changed values carry a change bit and the value",
          "ref bool 1\nref u8 200\nref i16 -3\nref u32 4000000000\nref f32 1.5\nref view a 300\nref str 6869\n"
          "put bool 0\nput u8 201\nput i16 -32768\nput u32 1\nput f32 -2.25 0.00001\nput view s 700 12345\n"
          "put str 68c3a9\nput u32 7\n" },
        { "a short reference packs against zero",
          "ref f32 3\nref u8 4\ncut 4\nput f32 3 0.01\nput u8 4\nput f32 0.000001 0.00001\nput view a 0\n"
          "put str \nput bool 0\nput i16 0\n" },
        { "tolerance 0 sends equal floats",
          "ref f32 2\nref f32 2\nput f32 2 0\nput f32 2 0.5\n" },
        { "floats just below and at the tolerance",
          "ref f32 0\nref f32 0\nref f32 1\nput f32 0.000005 0.00001\nput f32 0.00001 0.00001\n"
          "put f32 1.0001 0.0001\n" },
        { "not-a-number is always sent",
          "ref f32 nan\nput f32 nan 1000\nput f32 nan 1000\n" },
        { "an unchanged string that ends the reference costs one bit",
          "ref u8 4\nref str 6869\nput u8 4\nput str 6869\n" },
        { "an empty string that ends the reference costs one bit",
          "ref u8 4\nref str \nput u8 4\nput str \n" },
        { "a bool's change shows only in the change flag",
          "ref bool 0\nput bool 1\n" },
        { "view IDs in their four forms",
          "ref view a 5\nput view a 5\nput view a 16383\nput view a 16384\nput view s 1023 15\nput view s 16383 32767\n" },
        { "without state buffers",
          "mode plain\nput bool 1\nput u8 255\nput i16 -2\nput u32 123456\nput f32 0.1 0.5\nput view a 20000\n"
          "put str 68656c6c6f\nput str ffe9\nput bool 0\n" },
        { "strings of 4095 and 5000 bytes", longStrings.c_str() },
        { "a long string with state buffers", delta5000.c_str() },
    };
    for (const ModelCase& c : cases)
    {
        const std::string script = c.script;
        const std::vector<uint8_t> out =
            RunPythonScript(kPackerModel, "", std::vector<uint8_t>(script.begin(), script.end()));
        std::istringstream model(std::string(out.begin(), out.end()));
        std::string refHex, streamHex, stateHex;
        size_t bits = 0;
        int changed = 0;
        model >> refHex >> streamHex >> bits >> stateHex >> changed;
        ASSERT_FALSE(refHex.empty()) << c.name;

        const std::vector<uint8_t> ref = FromHex(refHex);
        const bool delta = script.find("mode plain") == std::string::npos;
        BitStream stream;
        std::vector<uint8_t> state;
        BitstreamPacker writer = delta ? BitstreamPacker(stream, &state, ref.data(), int(ref.size()), false)
                                       : BitstreamPacker(stream, false);
        std::vector<Value> values;
        std::istringstream lines(script);
        for (std::string line; std::getline(lines, line);)
        {
            std::istringstream words(line);
            std::string op;
            words >> op;
            if (op != "put")
                continue;
            values.push_back(ParsePut(words));
            SerializeValue(writer, values.back());
        }
        EXPECT_EQ(bits, stream.GetNumberOfBitsUsed()) << c.name;
        EXPECT_EQ(streamHex, Hex(stream.GetData(), stream.GetNumberOfBytesUsed())) << c.name;
        EXPECT_EQ(stateHex, Hex(state.data(), state.size())) << c.name;
        EXPECT_EQ(changed != 0, writer.HasChanged()) << c.name;

        // The receiving end reads the values back and builds the same state buffer.
        BitStream received(stream.GetData(), stream.GetNumberOfBytesUsed());
        std::vector<uint8_t> receivedState;
        BitstreamPacker reader = delta ? BitstreamPacker(received, &receivedState, ref.data(), int(ref.size()), true)
                                       : BitstreamPacker(received, true);
        for (Value& v : values)
        {
            Value back = v;
            back.b = !v.b;
            back.u8 = static_cast<unsigned char>(v.u8 + 1);
            back.i16 = static_cast<short>(v.i16 + 1);
            back.u32 = v.u32 + 1;
            back.f = v.f + 1;
            back.view = NetworkViewID();
            back.text = "?";
            SerializeValue(reader, back);
            if (v.kind == "f32" && delta)
                EXPECT_TRUE(std::isnan(v.f) ? std::isnan(back.f) : std::fabs(back.f - v.f) < v.tolerance || back.f == v.f) << c.name;
            else if (v.kind == "f32")
                EXPECT_EQ(v.f, back.f) << c.name;
            else if (v.kind == "str")
                EXPECT_EQ(v.text.substr(0, 4095), back.text) << c.name;
            else if (v.kind == "bool")
                EXPECT_EQ(v.b, back.b) << c.name;
            else if (v.kind == "u8")
                EXPECT_EQ(v.u8, back.u8) << c.name;
            else if (v.kind == "i16")
                EXPECT_EQ(v.i16, back.i16) << c.name;
            else if (v.kind == "u32")
                EXPECT_EQ(v.u32, back.u32) << c.name;
            else
                EXPECT_EQ(v.view, back.view) << c.name;
        }
        EXPECT_TRUE(reader.IsReadOK()) << c.name;
        if (delta && script.find(kLong5000) == std::string::npos)
        {
            EXPECT_EQ(stateHex, Hex(receivedState.data(), receivedState.size())) << c.name;
        }
    }
}

TEST(BitstreamPacker, AnExhaustedStreamKeepsTheReferenceAndClearsReadOK)
{
    // Reference: 5, 1.5, true, 9; the message changes all four. Cut after the first change bit and value.
    std::vector<uint8_t> ref;
    {
        BitStream unused;
        BitstreamPacker refWriter(unused, &ref, nullptr, 0, false);
        unsigned int a = 5; float f = 1.5f; bool b = true; unsigned char c = 9;
        refWriter.Serialize(a); refWriter.Serialize(f, 0.001f); refWriter.Serialize(b); refWriter.Serialize(c);
    }
    BitStream full;
    std::vector<uint8_t> sentState;
    {
        BitstreamPacker writer(full, &sentState, ref.data(), int(ref.size()), false);
        unsigned int a = 6; float f = 2.5f; bool b = false; unsigned char c = 10;
        writer.Serialize(a); writer.Serialize(f, 0.001f); writer.Serialize(b); writer.Serialize(c);
    }
    for (size_t cut : { size_t(33), size_t(40), size_t(66), size_t(67) })
    {
        BitStream stream;
        stream.WriteBits(full.GetData(), cut, false);
        std::vector<uint8_t> state;
        BitstreamPacker reader(stream, &state, ref.data(), int(ref.size()), true);
        unsigned int a = 0; float f = 0; bool b = true; unsigned char c = 0;
        reader.Serialize(a); reader.Serialize(f, 0.001f); reader.Serialize(b); reader.Serialize(c);
        EXPECT_FALSE(reader.IsReadOK()) << cut;
        EXPECT_EQ(6u, a) << cut;
        EXPECT_EQ(cut >= 66 ? 2.5f : 1.5f, f) << cut;
        // Past a failed float read the bool takes the next bit that is left; with none left it keeps its
        // old value.
        if (cut != 40)
        {
            EXPECT_EQ(cut >= 67 ? false : true, b) << cut;
        }
        EXPECT_EQ(9, c) << cut;
        EXPECT_EQ(ref.size(), state.size()) << cut;
    }

    // Without state buffers a short read leaves the variable and clears the flag; a negative block length
    // is refused.
    BitStream empty;
    BitstreamPacker plain(empty, true);
    unsigned int x = 77;
    plain.Serialize(x);
    EXPECT_EQ(77u, x);
    EXPECT_FALSE(plain.IsReadOK());
    BitStream bytes;
    BitstreamPacker blockReader(bytes, true);
    char block[4] = {};
    int negative = -1;
    blockReader.Serialize(block, negative);
    EXPECT_FALSE(blockReader.IsReadOK());
}

TEST(BitstreamPacker, ReferenceStringsThatDoNotFitReadAsEmpty)
{
    // A length that runs past the reference, and one near 2^32: both read as empty and what follows as zero.
    for (uint32_t length : { 9u, 0xFFFFFFF0u })
    {
        std::vector<uint8_t> ref(4 + 3, 'a');
        std::memcpy(ref.data(), &length, 4);
        BitStream stream;
        std::vector<uint8_t> state;
        BitstreamPacker writer(stream, &state, ref.data(), int(ref.size()), false);
        std::string text;
        unsigned char after = 0;
        writer.Serialize(text);
        writer.Serialize(after);
        EXPECT_FALSE(writer.HasChanged()) << length;
        EXPECT_EQ(2u, stream.GetNumberOfBitsUsed()) << length;
        EXPECT_EQ(std::vector<uint8_t>({ 0, 0, 0, 0, 0 }), state) << length;
    }
}

// A reference that ends in a string's length without its bytes reads that string as empty and what
// follows as zero, as a reference cut anywhere else does.
TEST(BitstreamPacker, AReferenceEndingInAStringsLengthReadsAsEmptyAndZero)
{
    for (uint32_t length : { 0u, 2u, 0x01010101u })
    {
        std::vector<uint8_t> ref(4);
        std::memcpy(ref.data(), &length, 4);
        BitStream stream;
        std::vector<uint8_t> state;
        BitstreamPacker writer(stream, &state, ref.data(), int(ref.size()), false);
        std::string text;
        unsigned char after = 0;
        writer.Serialize(text);
        writer.Serialize(after);
        EXPECT_FALSE(writer.HasChanged()) << length;
        EXPECT_EQ(2u, stream.GetNumberOfBitsUsed()) << length;
        EXPECT_EQ(std::vector<uint8_t>({ 0, 0, 0, 0, 0 }), state) << length;
    }
}

TEST(BitstreamPacker, ByteBlocksWithStateBuffersSendOnlyChanges)
{
    char data[3] = { 1, 2, 3 };
    int length = 3;
    std::vector<uint8_t> first, second;
    BitStream s1, s2;
    BitstreamPacker w1(s1, &first, nullptr, 0, false);
    w1.Serialize(data, length);
    EXPECT_TRUE(w1.HasChanged());
    EXPECT_EQ(25u, s1.GetNumberOfBitsUsed());
    EXPECT_EQ(std::vector<uint8_t>({ 3, 0, 0, 0, 1, 2, 3 }), first);
    BitstreamPacker w2(s2, &second, first.data(), int(first.size()), false);
    w2.Serialize(data, length);
    EXPECT_FALSE(w2.HasChanged());
    EXPECT_EQ(1u, s2.GetNumberOfBitsUsed());
    EXPECT_EQ(first, second);

    char back[3] = {};
    std::vector<uint8_t> readState;
    BitStream r1(s1.GetData(), s1.GetNumberOfBytesUsed());
    BitstreamPacker reader(r1, &readState, nullptr, 0, true);
    reader.Serialize(back, length);
    EXPECT_TRUE(reader.IsReadOK());
    EXPECT_EQ(0, std::memcmp(data, back, 3));
    EXPECT_EQ(first, readState);
}

TEST(BitstreamPacker, TransformDriftBelowTheToleranceIsKeptInTheReference)
{
    Nerin::GameObject* object = CreateGameObject("Moving", "Transform", nullptr);
    Transform& transform = object->GetComponent<Transform>();
    transform.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1));

    // Initial state against an empty reference: w and the scale differ from zero, the rest are within
    // tolerance of it.
    std::vector<uint8_t> state;
    BitStream initial;
    BitstreamPacker first(initial, &state, nullptr, 0, false);
    EXPECT_TRUE(PackTransform(transform, first));
    EXPECT_EQ(6u + 4 * 33, initial.GetNumberOfBitsUsed());
    ASSERT_EQ(40u, state.size());

    struct Step { float x; size_t bits; bool changed; };
    const Step steps[] = {
        { 0.000005f, 10, false },  // drift below the tolerance: x stays 0 in the reference
        { 0.00001f, 10 + 32, true }, // the total reaches the tolerance and is sent
        { 0.00001f, 10, false },
    };
    for (const Step& step : steps)
    {
        transform.SetLocalPosition(Vector3f(step.x, 0, 0));
        std::vector<uint8_t> next;
        BitStream stream;
        BitstreamPacker packer(stream, &next, state.data(), int(state.size()), false);
        EXPECT_EQ(step.changed, PackTransform(transform, packer)) << step.x;
        EXPECT_EQ(step.bits, stream.GetNumberOfBitsUsed()) << step.x;

        // The receiver's transform takes the values as sent.
        Nerin::GameObject* copy = CreateGameObject("Copy", "Transform", nullptr);
        Transform& copyTransform = copy->GetComponent<Transform>();
        std::vector<uint8_t> received;
        BitStream in(stream.GetData(), stream.GetNumberOfBytesUsed());
        BitstreamPacker unpacker(in, &received, state.data(), int(state.size()), true);
        UnpackTransform(copyTransform, unpacker);
        EXPECT_TRUE(unpacker.IsReadOK());
        float stored = 0;
        std::memcpy(&stored, next.data(), 4);
        EXPECT_EQ(stored, copyTransform.GetLocalPosition().x) << step.x;
        EXPECT_EQ(1.0f, copyTransform.GetLocalScale().z);
        EXPECT_EQ(next, received) << step.x;
        DestroyObjectHighLevel(copy);
        state = next;
    }
    DestroyObjectHighLevel(object);
}
