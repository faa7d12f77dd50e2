// The kit's linker: colliding UIDs renamed and reported, outputs made from shuffled channels with levels,
// selection, constant inputs, and packages or linked data that the kit refuses.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/ProceduralKit/PackageData.h"
#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Tests/Runtime/ProceduralKit/ProceduralKitTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
// A package of one uniform colour output (uid outputUID) driven by a float4 input (uid inputUID).
std::vector<uint8_t> UniformPackage(uint32_t inputUID, uint32_t outputUID, float r, float g, float b, float a)
{
    pkit::Package package;
    package.graph.width.value = 2;
    package.graph.height.value = 1;
    pkit::InputDef input;
    input.uid = inputUID;
    input.type = kPkitInputFloat4;
    const float values[4] = {r, g, b, a};
    std::memcpy(input.value, values, sizeof(values));
    input.identifier = "colour";
    package.inputs.push_back(input);
    pkit::Node node;
    node.op = kPackageOpUniform;
    for (uint16_t c = 0; c < 4; ++c)
    {
        pkit::Param param;
        param.input = 0;
        param.component = c;
        node.params.push_back(param);
    }
    package.graph.nodes.push_back(node);
    pkit::OutputDef output;
    output.uid = outputUID;
    output.identifier = "flat";
    package.outputs.push_back(output);
    return pkit::WritePackage(package);
}

class Linker
{
public:
    Linker()
    {
        pkitLinkerContextInit(&m_Context, kPkitLinkerApiVersion, kPkitEngineId);
        pkitLinkerContextSetCallback(m_Context, kPkitCallbackUIDCollision, reinterpret_cast<void*>(&Linker::OnCollision));
        pkitLinkerHandleInit(&m_Handle, m_Context);
        s_Collisions.clear();
    }
    ~Linker()
    {
        pkitLinkerHandleRelease(m_Handle);
        pkitLinkerContextRelease(m_Context);
    }
    PkitLinkerHandle* operator->() const { return m_Handle; }
    PkitLinkerHandle* Handle() const { return m_Handle; }
    unsigned Push(const std::vector<uint8_t>& package) { return pkitLinkerHandlePushAssemblyMemory(m_Handle, package.data(), package.size()); }
    std::vector<uint8_t> Link()
    {
        const void* data = nullptr;
        size_t size = 0;
        EXPECT_EQ(kPkitOk, pkitLinkerHandleLink(m_Handle, &data, &size));
        return std::vector<uint8_t>(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    }
    static std::vector<std::vector<unsigned>> s_Collisions;

private:
    static void OnCollision(PkitLinkerHandle*, unsigned type, unsigned previous, unsigned renamed) { s_Collisions.push_back({type, previous, renamed}); }
    PkitLinkerContext* m_Context = nullptr;
    PkitLinkerHandle* m_Handle = nullptr;
};
std::vector<std::vector<unsigned>> Linker::s_Collisions;

PkitChannelShuffle Shuffle(std::vector<std::pair<uint32_t, uint32_t>> sources, std::vector<std::pair<float, float>> levels)
{
    PkitChannelShuffle shuffle{};
    for (int c = 0; c < 4; ++c)
    {
        shuffle.channels[c].sourceUID = sources[c].first;
        shuffle.channels[c].sourceChannel = sources[c].second;
        shuffle.channels[c].levelLow = levels.empty() ? 0 : levels[c].first;
        shuffle.channels[c].levelHigh = levels.empty() ? 1 : levels[c].second;
    }
    shuffle.useLevels = levels.empty() ? 0 : 1;
    return shuffle;
}

uint8_t Byte(float value) { return uint8_t(std::floor(std::min(std::max(value, 0.0F), 1.0F) * 255 + 0.5F)); }
} // namespace

TEST(ProceduralKitLinker, UIDsOfALaterPackageThatCollideAreRenamedAndReported)
{
    Linker linker;
    ASSERT_EQ(kPkitOk, linker.Push(UniformPackage(1, 10, 0.2F, 0.4F, 0.6F, 0.8F)));
    EXPECT_TRUE(Linker::s_Collisions.empty());
    ASSERT_EQ(kPkitOk, linker.Push(UniformPackage(1, 10, 0.9F, 0.1F, 0.1F, 1.0F)));
    ASSERT_EQ(2u, Linker::s_Collisions.size());
    EXPECT_EQ(1u, Linker::s_Collisions[0][0]);
    EXPECT_EQ(1u, Linker::s_Collisions[0][1]);
    EXPECT_EQ(0u, Linker::s_Collisions[1][0]);
    EXPECT_EQ(10u, Linker::s_Collisions[1][1]);
    const uint32_t secondInput = Linker::s_Collisions[0][2], secondOutput = Linker::s_Collisions[1][2];
    EXPECT_NE(secondInput, secondOutput);
    EXPECT_NE(10u, secondOutput);
    ASSERT_EQ(kPkitOk, pkitLinkerHandleSelectOutputs(linker.Handle(), kPkitSelectOutput, 10));
    ASSERT_EQ(kPkitOk, pkitLinkerHandleSelectOutputs(linker.Handle(), kPkitSelectOutput, secondOutput));

    kittest::Engine engine;
    PkitHandle* handle = engine.Open(linker.Link());
    ASSERT_NE(nullptr, handle);
    PkitInputDesc input;
    ASSERT_EQ(kPkitOk, pkitHandleGetInputDesc(handle, 0, &input));
    EXPECT_EQ(1u, input.uid);
    ASSERT_EQ(kPkitOk, pkitHandleGetInputDesc(handle, 1, &input));
    EXPECT_EQ(secondInput, input.uid);
    EXPECT_EQ(std::string("colour"), input.identifier);
    EXPECT_EQ(kPkitUnknownIndex, pkitHandleGetInputDesc(handle, 2, &input));
    ASSERT_TRUE(engine.Render(handle));
    EXPECT_EQ(Byte(0.2F), engine.Outputs()[10].bytes[0]);
    EXPECT_EQ(Byte(0.9F), engine.Outputs()[secondOutput].bytes[0]);
}

TEST(ProceduralKitLinker, MadeOutputsTakeShuffledChannelsThroughLevelsAndOnlySelectedOnesAreLinked)
{
    Linker linker;
    ASSERT_EQ(kPkitOk, linker.Push(UniformPackage(1, 10, 0.2F, 0.4F, 0.6F, 0.8F)));
    ASSERT_EQ(kPkitOk, linker.Push(UniformPackage(2, 20, 0.5F, 0.5F, 0.5F, 0.5F)));
    uint32_t swapped = 0, inverted = 0, twice = 0, other = 0;
    PkitChannelShuffle shuffle = Shuffle({{10, 3}, {10, 2}, {10, 1}, {10, 0}}, {});
    ASSERT_EQ(kPkitOk, pkitLinkerHandleCreateOutput(linker.Handle(), &swapped, kPkitFormatRGBA8, 0, 2, &shuffle));
    shuffle = Shuffle({{10, 1}, {10, 1}, {10, 1}, {10, 0}}, {{1, 0}, {1, 0}, {1, 0}, {0, 1}});
    ASSERT_EQ(kPkitOk, pkitLinkerHandleCreateOutput(linker.Handle(), &inverted, kPkitFormatRGBA8, 0, 2, &shuffle));
    // An output made from a made output composes both levels.
    shuffle = Shuffle({{inverted, 0}, {inverted, 3}, {swapped, 0}, {swapped, 3}}, {{0.5F, 1}, {0, 1}, {0, 1}, {0, 0.5F}});
    ASSERT_EQ(kPkitOk, pkitLinkerHandleCreateOutput(linker.Handle(), &twice, kPkitFormatRGBA8, 0, 2, &shuffle));
    shuffle = Shuffle({{20, 0}, {20, 0}, {20, 0}, {20, 0}}, {});
    ASSERT_EQ(kPkitOk, pkitLinkerHandleCreateOutput(linker.Handle(), &other, kPkitFormatRGBA8, 0, 2, &shuffle));
    // One output draws on one package; formats other than RGBA8, DXT1 and DXT5 are not made.
    uint32_t refused = 0;
    shuffle = Shuffle({{10, 0}, {20, 0}, {10, 0}, {10, 0}}, {});
    EXPECT_EQ(kPkitInvalidArgument, pkitLinkerHandleCreateOutput(linker.Handle(), &refused, kPkitFormatRGBA8, 0, 2, &shuffle));
    shuffle = Shuffle({{10, 0}, {99, 0}, {10, 0}, {10, 0}}, {});
    EXPECT_EQ(kPkitUnknownIndex, pkitLinkerHandleCreateOutput(linker.Handle(), &refused, kPkitFormatRGBA8, 0, 2, &shuffle));
    EXPECT_EQ(kPkitUnsupportedFormat, pkitLinkerHandleCreateOutput(linker.Handle(), &refused, kPkitFormatDXT3, 0, 2, &shuffle));
    EXPECT_EQ(kPkitUnknownIndex, pkitLinkerHandleSelectOutputs(linker.Handle(), kPkitSelectOutput, 99));

    ASSERT_EQ(kPkitOk, pkitLinkerHandleSelectOutputs(linker.Handle(), kPkitSelectOutput, 20));
    ASSERT_EQ(kPkitOk, pkitLinkerHandleSelectOutputs(linker.Handle(), kPkitUnselectAllOutputs, 0));
    ASSERT_EQ(kPkitOk, pkitLinkerHandleSelectOutputs(linker.Handle(), kPkitSelectOutput, 10));
    kittest::Engine engine;
    PkitHandle* handle = engine.Open(linker.Link());
    ASSERT_NE(nullptr, handle);
    std::vector<uint32_t> linked;
    PkitOutputDesc description;
    for (unsigned i = 0; pkitHandleGetOutputDesc(handle, i, &description) == kPkitOk; ++i)
        linked.push_back(description.uid);
    EXPECT_EQ((std::vector<uint32_t>{10, swapped, inverted, twice}), linked);
    ASSERT_TRUE(engine.Render(handle));
    const std::vector<uint8_t> expected[] = {
        {Byte(0.8F), Byte(0.6F), Byte(0.4F), Byte(0.2F)},
        {Byte(0.6F), Byte(0.6F), Byte(0.6F), Byte(0.2F)},
        {Byte(0.5F + 0.6F * 0.5F), Byte(0.2F), Byte(0.8F), Byte(0.2F * 0.5F)},
    };
    const uint32_t made[] = {swapped, inverted, twice};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(expected[i], std::vector<uint8_t>(engine.Outputs()[made[i]].bytes.begin(), engine.Outputs()[made[i]].bytes.begin() + 4)) << i;
}

TEST(ProceduralKitLinker, AConstantInputLeavesTheLinkedDataAndFixesItsValue)
{
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(std::string(NERIN_PROCEDURAL_KIT_TEST_DATA) + "/proc_reference.py", "case noise_seeded " + ShellQuote(run.Folder())));
    const std::vector<uint8_t> package = run.ReadBytes("package.bin");
    Linker linker;
    ASSERT_EQ(kPkitOk, linker.Push(package));
    const int size[4] = {3, 4, 0, 0}, seed[4] = {5, 0, 0, 0};
    ASSERT_EQ(kPkitOk, pkitLinkerConstifyInput(linker.Handle(), 1, size));
    ASSERT_EQ(kPkitOk, pkitLinkerConstifyInput(linker.Handle(), 2, seed));
    EXPECT_EQ(kPkitInvalidArgument, pkitLinkerConstifyInput(linker.Handle(), 3, seed)) << "a float input";
    EXPECT_EQ(kPkitUnknownIndex, pkitLinkerConstifyInput(linker.Handle(), 9, seed));
    ASSERT_EQ(kPkitOk, pkitLinkerHandleSelectOutputs(linker.Handle(), kPkitSelectOutput, 10));
    kittest::Engine engine;
    PkitHandle* fixed = engine.Open(linker.Link());
    ASSERT_NE(nullptr, fixed);
    PkitInputDesc input;
    ASSERT_EQ(kPkitOk, pkitHandleGetInputDesc(fixed, 0, &input));
    EXPECT_EQ(3u, input.uid);
    EXPECT_EQ(kPkitUnknownIndex, pkitHandleGetInputDesc(fixed, 1, &input));
    ASSERT_TRUE(engine.Render(fixed));
    const std::vector<uint8_t> constant = engine.Outputs()[10].bytes;
    EXPECT_EQ(8, engine.Outputs()[10].record.level0Width);
    EXPECT_EQ(16, engine.Outputs()[10].record.level0Height);

    PkitHandle* free = engine.Open(kittest::LinkWhole(package));
    ASSERT_EQ(kPkitOk, pkitHandlePushSetInput(free, kPkitPushInputValue, 0, kPkitInputInteger2, size, 0));
    ASSERT_EQ(kPkitOk, pkitHandlePushSetInput(free, kPkitPushInputValue, 1, kPkitInputInteger, seed, 0));
    ASSERT_TRUE(engine.Render(free));
    EXPECT_EQ(constant, engine.Outputs()[10].bytes);
}

TEST(ProceduralKitLinker, PackagesAndLinkedDataTheKitDoesNotReadAreRefused)
{
    Linker linker;
    const std::string foreign = "procedural package of another kit";
    EXPECT_EQ(kPkitInvalidData, pkitLinkerHandlePushAssemblyMemory(linker.Handle(), foreign.data(), foreign.size()));
    const std::vector<uint8_t> package = UniformPackage(1, 10, 0.2F, 0.4F, 0.6F, 0.8F);
    for (size_t cut = 0; cut < package.size(); ++cut)
        EXPECT_EQ(kPkitInvalidData, pkitLinkerHandlePushAssemblyMemory(linker.Handle(), package.data(), cut)) << cut;
    // Any byte changed: refused, or read whole and linked.
    for (size_t at = 0; at < package.size(); ++at)
    {
        std::vector<uint8_t> damaged = package;
        damaged[at] ^= 0xA5;
        Linker one;
        const unsigned result = one.Push(damaged);
        EXPECT_TRUE(result == kPkitOk || result == kPkitInvalidData) << at;
    }

    const std::vector<uint8_t> linked = kittest::LinkWhole(package);
    ASSERT_FALSE(linked.empty());
    kittest::Engine engine;
    for (size_t cut = 1; cut < linked.size(); ++cut)
    {
        PkitHandle* handle = nullptr;
        EXPECT_EQ(kPkitInvalidData, pkitHandleInit(&handle, engine.Context(), linked.data(), cut, nullptr)) << cut;
        EXPECT_EQ(nullptr, handle);
    }
    std::vector<uint8_t> lying = linked;
    lying[8] = 0xFF;
    PkitHandle* handle = nullptr;
    EXPECT_EQ(kPkitInvalidData, pkitHandleInit(&handle, engine.Context(), lying.data(), lying.size(), nullptr));
    // Size 0 takes the size from the header.
    ASSERT_EQ(kPkitOk, pkitHandleInit(&handle, engine.Context(), linked.data(), 0, nullptr));
    pkitHandleRelease(handle);

    PkitLinkerContext* context = nullptr;
    EXPECT_EQ(kPkitUnsupportedVersion, pkitLinkerContextInit(&context, kPkitLinkerApiVersion + 1, kPkitEngineId));
    PkitContext* engineContext = nullptr;
    EXPECT_EQ(kPkitUnsupportedVersion, pkitContextInitImpl(&engineContext, nullptr, kPkitEngineApiVersion + 1, 0));
}
