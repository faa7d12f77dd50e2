// Clips: streamed clips written by streamed_clip_reference.py sample as numpy evaluates their cubics,
// with one cursor over a sequence and with a fresh cursor per time; dense sampling, damping, the choice
// of the data part, the validation of malformed clips, and a clip read back from its stream.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/gaitrix/animation/Clip.h"
#include "Runtime/gaitrix/animation/Damp.h"
#include "Runtime/gaitrix/generic/Memory.h"
#include "Tests/Runtime/gaitrix/GaitrixTestSupport.h"
#include "Tests/Support/Engine/LogCapture.h"

using namespace gaitrix;
using namespace gaitrix::animation;

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// A clip over stream bytes (or dense samples) in its own allocator.
struct ClipFixture
{
    memory::ChainedAllocator allocator{ 4096 };
    Clip* clip;
    explicit ClipFixture(uint32_t curves) { clip = CreateClipSimple(curves, allocator); }
    void SetStream(const std::vector<uint8_t>& bytes, uint32_t curves)
    {
        StreamedClip& s = clip->m_StreamedClip;
        s.dataSize = uint32_t(bytes.size() / 4);
        s.data = allocator.ConstructArray<uint32_t>(s.dataSize);
        std::memcpy(s.data.Get(), bytes.data(), bytes.size());
        s.curveCount = curves;
    }
    void SetDense(int32_t frames, uint32_t curves, float rate, float begin, const std::vector<float>& samples)
    {
        DenseClip& d = clip->m_DenseClip;
        d.m_FrameCount = frames;
        d.m_CurveCount = curves;
        d.m_SampleRate = rate;
        d.m_BeginTime = begin;
        d.m_SampleArraySize = uint32_t(samples.size());
        d.m_SampleArray = samples.empty() ? nullptr : allocator.ConstructArray<float>(samples.size());
        if (!samples.empty())
            std::memcpy(d.m_SampleArray.Get(), samples.data(), samples.size() * 4);
    }
};

// Stream bytes frame by frame.
struct StreamBuilder
{
    std::vector<uint8_t> bytes;
    StreamBuilder& Word(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    StreamBuilder& Float(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return Word(u);
    }
    StreamBuilder& Frame(float time, int32_t keys)
    {
        return Float(time).Word(uint32_t(keys));
    }
    StreamBuilder& Key(int32_t curve, float c0, float c1, float c2, float c3)
    {
        return Word(uint32_t(curve)).Float(c0).Float(c1).Float(c2).Float(c3);
    }
};

// Two curves: constants 1 and 2 from the lowest float, then curve 0 rising linearly from time 1 and
// jumping to 5 at time 2.
StreamBuilder TwoCurveStream()
{
    StreamBuilder b;
    b.Frame(-3.4028235e38F, 2).Key(0, 0, 0, 0, 1).Key(1, 0, 0, 0, 2);
    b.Frame(1.0F, 1).Key(0, 0, 0, 3, 1);
    b.Frame(2.0F, 1).Key(0, 0, 0, 0, 5);
    b.Frame(kInf, 0);
    return b;
}
}

TEST(StreamedClip, SamplesAsNumpyEvaluatesTheCubics)
{
    for (uint32_t curves : { 1u, 7u, 150u })
    {
        const std::string stream = gaitrixtest::TempPath("clip_" + std::to_string(curves) + ".bin");
        const std::string queries = gaitrixtest::TempPath("clip_" + std::to_string(curves) + ".txt");
        ASSERT_TRUE(gaitrixtest::RunReferenceScript("animation/streamed_clip_reference.py", std::to_string(curves * 7) + " " + std::to_string(curves) + " " + stream + " " + queries));
        std::ifstream in(stream, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ClipFixture f(curves);
        f.SetStream(bytes, curves);
        ASSERT_EQ(ClipFault::None, ValidateClip(*f.clip).fault);

        std::vector<double> expected = gaitrixtest::ReadNumbers(queries);
        ASSERT_EQ(0u, expected.size() % (curves + 1));
        ClipMemory* memory = CreateClipMemory(f.clip, f.allocator);
        ClipOutput* output = CreateClipOutput(f.clip, f.allocator);
        std::vector<float> fresh(curves);
        for (size_t q = 0; q < expected.size(); q += curves + 1)
        {
            const float time = float(expected[q]);
            ClipInput input;
            input.m_Time = time;
            EvaluateClip(f.clip, &input, memory, output);
            StreamedClipMemory cursor;
            ASSERT_TRUE(CreateStreamedClipMemory(f.clip->m_StreamedClip, cursor, f.allocator));
            SampleClip(f.clip->m_StreamedClip, cursor, time, fresh.data());
            for (uint32_t c = 0; c < curves; ++c)
            {
                EXPECT_EQ(float(expected[q + 1 + c]), output->m_Values->m_FloatValues[c]) << curves << " curves, time " << time << " curve " << c;
                EXPECT_EQ(float(expected[q + 1 + c]), fresh[c]) << "fresh cursor, time " << time << " curve " << c;
            }
            const int32_t last = int32_t(curves - 1);
            EXPECT_EQ(float(expected[q + 1 + last]), EvaluateClipAtIndex(f.clip, &input, memory, last));
            DestroyStreamedClipMemory(cursor, f.allocator);
        }
    }
}

TEST(StreamedClip, AFramesOwnTimeGivesThePreviousSegmentsEndAndRepeatsDoNoWork)
{
    ClipFixture f(2);
    f.SetStream(TwoCurveStream().bytes, 2);
    ClipMemory* memory = CreateClipMemory(f.clip, f.allocator);
    StreamedClipMemory& cursor = memory->m_StreamedClipMemory;
    float out[2];
    SampleClip(f.clip->m_StreamedClip, cursor, 2.0F, out);
    // At 2 the rising segment of time 1 ends at 1 + 3 × 1; the constant 5 starts only after 2.
    EXPECT_EQ(4.0F, out[0]);
    EXPECT_EQ(2.0F, out[1]);
    EXPECT_EQ(8 + 40 + 28, cursor.readByteOffset);
    SampleClip(f.clip->m_StreamedClip, cursor, 2.0F, out);
    EXPECT_EQ(8 + 40 + 28, cursor.readByteOffset);
    SampleClip(f.clip->m_StreamedClip, cursor, 1.5F, out);
    EXPECT_EQ(2.5F, out[0]);
    EXPECT_EQ(8 + 40 + 28, cursor.readByteOffset);
    SampleClip(f.clip->m_StreamedClip, cursor, 1.0F, out);
    EXPECT_EQ(1.0F, out[0]);
    EXPECT_EQ(8 + 40, cursor.readByteOffset);
    EXPECT_EQ(5.0F, SampleClipAtIndex(f.clip->m_StreamedClip, cursor, 0, 2.5F));
    EXPECT_EQ(5.0F, SampleClipAtIndex(f.clip->m_StreamedClip, cursor, 0, 1e30F));
    // The terminal frame is never consumed.
    SampleClip(f.clip->m_StreamedClip, cursor, kInf, out);
    EXPECT_EQ(int32_t(TwoCurveStream().bytes.size()) - 8, cursor.readByteOffset);
}

TEST(DenseClip, InterpolatesClampsAndExtrapolatesTheFirstFrame)
{
    ClipFixture f(2);
    f.SetDense(3, 2, 10.0F, 0.0F, { 1, 10, 3, 20, 7, 40 });
    struct Case
    {
        float time;
        float curve0, curve1;
    } cases[] = {
        { 0.15F, 5.0F, 30.0F }, { 0.5F, 7.0F, 40.0F }, { -0.05F, 1.0F - 0.5F * 2.0F, 10.0F - 0.5F * 10.0F }, { -0.5F, 1.0F, 10.0F },
        { 0.0F, 1.0F, 10.0F }, { 1e20F, 7.0F, 40.0F }, { -1e20F, 1.0F, 10.0F }, { std::nanf(""), 1.0F, 10.0F },
    };
    ClipMemory* memory = CreateClipMemory(f.clip, f.allocator);
    ClipOutput* output = CreateClipOutput(f.clip, f.allocator);
    for (const Case& c : cases)
    {
        ClipInput input;
        input.m_Time = c.time;
        EvaluateClip(f.clip, &input, memory, output);
        EXPECT_NEAR(c.curve0, output->m_Values->m_FloatValues[0], 1e-5F) << c.time;
        EXPECT_NEAR(c.curve1, output->m_Values->m_FloatValues[1], 1e-5F) << c.time;
        EXPECT_NEAR(c.curve1, EvaluateClipAtIndex(f.clip, &input, memory, 1), 1e-5F) << c.time;
    }
    ClipFixture one(1);
    one.SetDense(1, 1, 30.0F, 2.0F, { 6 });
    for (float t : { -5.0F, 2.0F, 2.01F, 50.0F })
        EXPECT_EQ(6.0F, SampleClipAtIndex(one.clip->m_DenseClip, 0, t)) << t;
}

TEST(Clip, TheStreamedPartWinsWhenItHasData)
{
    ClipFixture f(2);
    f.SetDense(1, 2, 10.0F, 0.0F, { 50, 60 });
    f.SetStream(TwoCurveStream().bytes, 2);
    EXPECT_EQ(ClipFault::None, ValidateClip(*f.clip).fault);
    ClipMemory* memory = CreateClipMemory(f.clip, f.allocator);
    ClipInput input;
    input.m_Time = 0.5F;
    EXPECT_EQ(1.0F, EvaluateClipAtIndex(f.clip, &input, memory, 0));
    EXPECT_EQ(-1, memory->m_SkeletonBinding[3][1]);
}

TEST(Damp, MovesTowardsTheTargetByTheStep)
{
    struct Case
    {
        float dampTime, value, target, dt, expected;
    } cases[] = { { 0.0F, 0.0F, 1.0F, 1.0F, 1.0F }, { 1.0F, 0.0F, 1.0F, 1.0F, 0.5F }, { 1.0F, 0.0F, 1.0F, -1.0F, 0.5F }, { 1.0F, 0.25F, 1.0F, 0.0F, 0.25F }, { -1.0F, 3.0F, 1.0F, 0.5F, 1.0F } };
    for (const Case& c : cases)
    {
        dynamics::ScalDamp damp;
        damp.m_DampTime = c.dampTime;
        damp.m_Value = c.value;
        damp.Evaluate(c.target, c.dt);
        EXPECT_EQ(c.expected, damp.m_Value) << c.dampTime << " " << c.dt;
        dynamics::VectorDamp vector;
        vector.m_DampTime = c.dampTime;
        vector.m_Value = math::float4(c.value, 0, c.value, 0);
        vector.Evaluate(math::float4(c.target, 0, c.target, 2), c.dt);
        EXPECT_EQ(c.expected, vector.m_Value.z);
    }
}

TEST(ClipValidation, RefusesEveryMalformedClip)
{
    struct Case
    {
        const char* name;
        std::vector<uint8_t> stream;
        uint32_t curves;
        ClipFault fault;
        uint32_t position;
    };
    auto base = [] { return TwoCurveStream(); };
    std::vector<uint8_t> truncated = base().bytes;
    truncated.resize(truncated.size() - 8);
    std::vector<uint8_t> cut = base().bytes;
    cut.resize(cut.size() - 12);
    StreamBuilder tooManyKeys;
    tooManyKeys.Frame(0.0F, 2).Key(0, 0, 0, 0, 1).Frame(kInf, 0);
    StreamBuilder negative;
    negative.Frame(0.0F, -1).Frame(kInf, 0);
    StreamBuilder decreasing;
    decreasing.Frame(1.0F, 1).Key(0, 0, 0, 0, 1).Frame(0.5F, 1).Key(0, 0, 0, 0, 1).Frame(kInf, 0);
    StreamBuilder notANumber;
    notANumber.Frame(std::nanf(""), 1).Key(0, 0, 0, 0, 1).Frame(kInf, 0);
    StreamBuilder indexHigh;
    indexHigh.Frame(0.0F, 1).Key(2, 0, 0, 0, 1).Frame(kInf, 0);
    StreamBuilder indexNegative;
    indexNegative.Frame(0.0F, 1).Key(-1, 0, 0, 0, 1).Frame(kInf, 0);
    StreamBuilder afterTerminal = base();
    afterTerminal.Frame(kInf, 0);
    StreamBuilder keyedInfinity;
    keyedInfinity.Frame(0.0F, 1).Key(0, 0, 0, 0, 1).Frame(kInf, 1).Key(1, 0, 0, 0, 1);
    StreamBuilder headerOnly;
    headerOnly.Frame(0.0F, 0).Word(0);
    StreamBuilder infiniteValue;
    infiniteValue.Frame(0.0F, 1).Key(0, 0, 0, 0, 1).Frame(1.0F, 1).Key(1, 0, 0, 0, kInf).Frame(kInf, 0);
    StreamBuilder slopeNotANumber;
    slopeNotANumber.Frame(0.0F, 1).Key(0, 0, 0, std::nanf(""), 1).Frame(kInf, 0);
    const Case cases[] = {
        { "the builder's layout", base().bytes, 2, ClipFault::None, 0 },
        { "no terminal frame", truncated, 2, ClipFault::MissingTerminalFrame, uint32_t(truncated.size()) },
        { "a key cut off", cut, 2, ClipFault::FrameOutsideData, 76 },
        { "more keys than data", tooManyKeys.bytes, 2, ClipFault::FrameOutsideData, 0 },
        { "a negative key count", negative.bytes, 2, ClipFault::NegativeKeyCount, 0 },
        { "a time going back", decreasing.bytes, 2, ClipFault::TimeDecreasing, 28 },
        { "a time that is not a number", notANumber.bytes, 2, ClipFault::TimeDecreasing, 0 },
        { "a curve index at the count", indexHigh.bytes, 2, ClipFault::CurveIndexOutOfRange, 0 },
        { "a negative curve index", indexNegative.bytes, 2, ClipFault::CurveIndexOutOfRange, 0 },
        { "frames after the terminal frame", afterTerminal.bytes, 2, ClipFault::DataAfterTerminalFrame, uint32_t(base().bytes.size()) },
        { "a keyed last frame", keyedInfinity.bytes, 2, ClipFault::MissingTerminalFrame, 56 },
        { "a header running past the end", headerOnly.bytes, 2, ClipFault::FrameOutsideData, 8 },
        { "an infinite key value", infiniteValue.bytes, 2, ClipFault::ValueNotFinite, 28 },
        { "a key slope that is not a number", slopeNotANumber.bytes, 2, ClipFault::ValueNotFinite, 0 },
        { "fewer binding values than curves", base().bytes, 3, ClipFault::BindingCountMismatch, 2 },
    };
    for (const Case& c : cases)
    {
        ClipFixture f(2);
        f.SetStream(c.stream, c.curves);
        ClipValidation v = ValidateClip(*f.clip);
        EXPECT_EQ(c.fault, v.fault) << c.name << ": " << GetClipFaultDescription(v.fault);
        EXPECT_EQ(c.position, v.position) << c.name;
    }

    // Dense parts and bindings.
    struct DenseCase
    {
        const char* name;
        int32_t frames;
        uint32_t curves;
        size_t samples;
        ClipFault fault;
    } dense[] = {
        { "frames times curves", 3, 2, 6, ClipFault::None },
        { "a sample missing", 3, 2, 5, ClipFault::SampleCountMismatch },
        { "negative frames", -1, 2, 0, ClipFault::SampleCountMismatch },
        { "curves without frames", 0, 2, 0, ClipFault::DenseWithoutFrames },
        { "more curves than binding values", 1, 3, 3, ClipFault::BindingCountMismatch },
    };
    for (const DenseCase& c : dense)
    {
        ClipFixture f(2);
        f.SetDense(c.frames, c.curves, 30.0F, 0.0F, std::vector<float>(c.samples, 1.0F));
        EXPECT_EQ(c.fault, ValidateClip(*f.clip).fault) << c.name;
    }
    ClipFixture damagedDense(2);
    damagedDense.SetDense(2, 2, 30.0F, 0.0F, { 1, 2, std::nanf(""), 4 });
    EXPECT_EQ(ClipFault::ValueNotFinite, ValidateClip(*damagedDense.clip).fault);
    EXPECT_EQ(2u, ValidateClip(*damagedDense.clip).position);
    damagedDense.SetDense(1, 2, kInf, 0.0F, { 1, 2 });
    EXPECT_EQ(ClipFault::ValueNotFinite, ValidateClip(*damagedDense.clip).fault) << "an infinite sample rate";
    ClipFixture unbound(2);
    unbound.SetDense(1, 2, 30.0F, 0.0F, { 1, 2 });
    unbound.clip->m_Binding->m_ValueArray[1].m_Type = kInt32Type;
    EXPECT_EQ(ClipFault::BindingValueNotFloat, ValidateClip(*unbound.clip).fault);
    unbound.clip->m_Binding = nullptr;
    EXPECT_EQ(ClipFault::MissingBinding, ValidateClip(*unbound.clip).fault);
    ClipFixture empty(0);
    EXPECT_EQ(ClipFault::None, ValidateClip(*empty.clip).fault);
    for (int i = 0; i < int(ClipFault::Count); ++i)
        EXPECT_NE(std::string("unknown fault"), GetClipFaultDescription(ClipFault(i)));
}

TEST(Clip, ReadsBackFromItsStreamIntoTheClipsAllocator)
{
    ClipFixture source(2);
    source.SetStream(TwoCurveStream().bytes, 2);
    source.SetDense(1, 1, 30.0F, 0.5F, { 9 });
    source.clip->m_Binding->m_ValueArray[1].m_ID = 77;
    SerializationByteArray bytes;
    {
        MemoryCacheWriter cacher(bytes);
        StreamedBinaryWrite<false> writer;
        writer.Init(kNoTransferInstructionFlags, BuildTargetSelection::NoTarget());
        writer.GetCachedWriter().InitWrite(cacher);
        source.clip->Transfer(writer);
        writer.GetCachedWriter().CompleteWriting();
    }
    // streamed words, curve count, the dense part, then the binding's two entries.
    EXPECT_EQ(4 + TwoCurveStream().bytes.size() + 4 + 16 + 4 + 4 + 4 + 2 * 16, bytes.size());

    memory::ChainedAllocator allocator(4096);
    allocator.Reserve(bytes.size());
    Clip* clip = allocator.Construct<Clip>(8);
    MemoryCacheReader cacher(bytes.data(), bytes.size());
    StreamedBinaryRead<false> reader;
    CachedReader& cache = reader.Init(kNoTransferInstructionFlags);
    reader.SetUserData(&allocator);
    cache.InitRead(cacher, 0, bytes.size());
    clip->Transfer(reader);
    EXPECT_EQ(bytes.size(), cache.End());
    ASSERT_FALSE(cache.IsOutOfBounds());
    ASSERT_EQ(ClipFault::None, ValidateClip(*clip).fault);
    EXPECT_EQ(77u, clip->m_Binding->m_ValueArray[1].m_ID);
    EXPECT_EQ(9.0F, clip->m_DenseClip.m_SampleArray[0]);
    ClipMemory* memory = CreateClipMemory(clip, allocator);
    ClipInput input;
    input.m_Time = 1.5F;
    EXPECT_EQ(2.5F, EvaluateClipAtIndex(clip, &input, memory, 0));
}

TEST(Clip, DescribesItsStoredFields)
{
    Clip clip;
    TypeTree tree;
    ProxyTransfer proxy(tree, kNoTransferInstructionFlags, nullptr, 0);
    proxy.BeginTransfer("Base", "Clip", reinterpret_cast<char*>(&clip), kNoTransferFlags);
    clip.Transfer(proxy);
    proxy.EndTransfer();
    std::string text;
    tree.DebugPrint(text);
    const char* const expected =
        "Base Type:Clip ByteSize:-1 MetaFlag:0\n"
        "\tm_StreamedClip Type:StreamedClip ByteSize:-1 MetaFlag:0\n"
        "\t\tdata Type:vector ByteSize:-1 MetaFlag:0\n"
        "\t\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
        "\t\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:0\n"
        "\t\t\t\tdata Type:UInt32 ByteSize:4 MetaFlag:0\n"
        "\t\tcurveCount Type:UInt32 ByteSize:4 MetaFlag:0\n"
        "\tm_DenseClip Type:DenseClip ByteSize:-1 MetaFlag:0\n"
        "\t\tm_FrameCount Type:SInt32 ByteSize:4 MetaFlag:0\n"
        "\t\tm_CurveCount Type:UInt32 ByteSize:4 MetaFlag:0\n"
        "\t\tm_SampleRate Type:float ByteSize:4 MetaFlag:0\n"
        "\t\tm_BeginTime Type:float ByteSize:4 MetaFlag:0\n"
        "\t\tm_SampleArray Type:vector ByteSize:-1 MetaFlag:0\n"
        "\t\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
        "\t\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:0\n"
        "\t\t\t\tdata Type:float ByteSize:4 MetaFlag:0\n"
        "\tm_Binding Type:OffsetPtr ByteSize:-1 MetaFlag:0\n"
        "\t\tdata Type:ValueArrayConstant ByteSize:-1 MetaFlag:0\n"
        "\t\t\tm_ValueArray Type:vector ByteSize:-1 MetaFlag:0\n"
        "\t\t\t\tArray Type:Array ByteSize:-1 MetaFlag:0 IsArray\n"
        "\t\t\t\t\tsize Type:SInt32 ByteSize:4 MetaFlag:0\n"
        "\t\t\t\t\tdata Type:ValueConstant ByteSize:16 MetaFlag:0\n"
        "\t\t\t\t\t\tm_ID Type:UInt32 ByteSize:4 MetaFlag:0\n"
        "\t\t\t\t\t\tm_TypeID Type:UInt32 ByteSize:4 MetaFlag:0\n"
        "\t\t\t\t\t\tm_Type Type:UInt32 ByteSize:4 MetaFlag:0\n"
        "\t\t\t\t\t\tm_Index Type:UInt32 ByteSize:4 MetaFlag:0\n";
    EXPECT_EQ(expected, text);
}
