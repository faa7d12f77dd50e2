// The kit's renders against proc_reference.py (numpy, from the node definitions): every node alone and
// in graphs within one 8-bit step, mip chains exactly, DXT5 blocks decoded with libsquish within the
// compressor's error, the same bytes over 1, 2 and 8 processors and over runs, image inputs, and the
// memory budget with its out-of-memory reports.

#include <gtest/gtest.h>

#include <squish.h>
#include <string.h>
#define STB_DXT_STATIC
#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/ProceduralKit/PackageData.h"
#include "Runtime/ProceduralKit/ProceduralKit.h"
#include "Tests/Runtime/ProceduralKit/ProceduralKitTestSupport.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
const std::string kReference = std::string(NERIN_PROCEDURAL_KIT_TEST_DATA) + "/proc_reference.py";

struct ReferenceCase
{
    std::vector<uint8_t> package;
    std::vector<std::vector<uint8_t>> levels0;
};

ReferenceCase ReadCase(const std::string& name)
{
    PythonScriptRun run;
    ReferenceCase result;
    EXPECT_TRUE(run.Run(kReference, "case " + name + " " + ShellQuote(run.Folder())));
    result.package = run.ReadBytes("package.bin");
    for (int i = 0;; ++i)
    {
        std::vector<uint8_t> level = run.ReadBytes("output" + std::to_string(i) + ".rgba");
        if (level.empty())
            break;
        result.levels0.push_back(level);
    }
    return result;
}

std::vector<uint32_t> OutputUIDs(const std::vector<uint8_t>& package)
{
    pkit::Package parsed;
    EXPECT_TRUE(pkit::ReadPackage(package.data(), package.size(), parsed));
    std::vector<uint32_t> uids;
    for (const pkit::OutputDef& output : parsed.outputs)
        uids.push_back(output.uid);
    return uids;
}

int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}
} // namespace

TEST(ProceduralKitRender, EveryNodeAndGraphMatchesTheReferenceAndItsMipChain)
{
    PythonScriptRun run;
    ASSERT_TRUE(run.Run(kReference, "all " + ShellQuote(run.Folder())));
    const std::vector<std::string> names = run.ReadLines("cases.txt");
    ASSERT_GE(names.size(), 9u);
    // Each raw output's level 0 goes back to the reference for its chain.
    struct Chain
    {
        std::string file;
        std::vector<uint8_t> bytes;
    };
    std::vector<Chain> chains;
    std::string mipArguments;
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> package = run.ReadBytes(name + ".bin");
        const std::vector<uint32_t> uids = OutputUIDs(package);
        kittest::Engine engine;
        PkitHandle* handle = engine.Open(kittest::LinkWhole(package));
        ASSERT_NE(nullptr, handle);
        ASSERT_TRUE(engine.Render(handle, uids));
        for (size_t i = 0; i < uids.size(); ++i)
        {
            const kittest::Output& output = engine.Outputs()[uids[i]];
            if (output.record.pixelFormat != kPkitFormatRGBA8)
                continue;
            const std::vector<uint8_t> reference = run.ReadBytes(name + "." + std::to_string(i) + ".rgba");
            const int width = output.record.level0Width, height = output.record.level0Height;
            ASSERT_EQ(reference.size(), size_t(width) * height * 4);
            int worst = 0;
            for (size_t b = 0; b < reference.size(); ++b)
                worst = std::max(worst, std::abs(int(output.bytes[b]) - int(reference[b])));
            EXPECT_LE(worst, 1) << "output " << i;
            int levels = 1;
            for (int size = std::max(width, height); size > 1; size /= 2)
                ++levels;
            EXPECT_EQ(levels, output.record.mipmapCount);
            const std::string file = name + ".kit" + std::to_string(i);
            run.Write(file, std::string(output.bytes.begin(), output.bytes.begin() + std::ptrdiff_t(reference.size())));
            mipArguments += " " + file + " " + std::to_string(width) + " " + std::to_string(height);
            chains.push_back({file, output.bytes});
        }
    }
    // The chain is the box filter of the kit's own level 0, exactly.
    ASSERT_TRUE(run.Run(kReference, "mips " + ShellQuote(run.Folder()) + mipArguments));
    for (const Chain& chain : chains)
        EXPECT_EQ(run.ReadBytes(chain.file + ".chain"), chain.bytes) << chain.file;
}

TEST(ProceduralKitRender, CompressedOutputsDecodeToTheRawChainWithinTheCompressorsError)
{
    const ReferenceCase reference = ReadCase("compressed");
    kittest::Engine engine;
    PkitHandle* handle = engine.Open(kittest::LinkWhole(reference.package));
    ASSERT_NE(nullptr, handle);
    ASSERT_TRUE(engine.Render(handle));
    const kittest::Output& blocks = engine.Outputs()[10];
    const kittest::Output& raw = engine.Outputs()[11];
    ASSERT_EQ(kPkitFormatDXT5, blocks.record.pixelFormat);
    ASSERT_EQ(kittest::ChainBytes(kPkitFormatDXT5, 32, 32), blocks.bytes.size());
    size_t blockOffset = 0, rawOffset = 0;
    for (int size = 32; size >= 1; size /= 2)
    {
        SCOPED_TRACE(size);
        // What the compressor makes of the raw level itself, block by block, edges repeated.
        const int blocksAcross = (size + 3) / 4;
        std::vector<uint8_t> own(size_t(blocksAcross) * blocksAcross * 16);
        for (int by = 0; by < blocksAcross; ++by)
            for (int bx = 0; bx < blocksAcross; ++bx)
            {
                uint8_t block[64];
                for (int i = 0; i < 16; ++i)
                {
                    const int x = std::min(bx * 4 + i % 4, size - 1), y = std::min(by * 4 + i / 4, size - 1);
                    std::memcpy(block + 4 * i, raw.bytes.data() + rawOffset + (size_t(y) * size + x) * 4, 4);
                }
                stb_compress_dxt_block(own.data() + (size_t(by) * blocksAcross + bx) * 16, block, 1, STB_DXT_NORMAL);
            }
        std::vector<uint8_t> decoded(size_t(size) * size * 4), expected(size_t(size) * size * 4);
        squish::DecompressImage(decoded.data(), size, size, blocks.bytes.data() + blockOffset, squish::kDxt5);
        squish::DecompressImage(expected.data(), size, size, own.data(), squish::kDxt5);
        EXPECT_EQ(expected, decoded);
        double sum = 0;
        for (int i = 0; i < size * size * 4; ++i)
            sum += std::abs(int(decoded[i]) - int(raw.bytes[rawOffset + i]));
        EXPECT_LE(sum / (size * size * 4), 6.0);
        blockOffset += own.size();
        rawOffset += size_t(size) * size * 4;
    }
}

TEST(ProceduralKitRender, TheSameBytesOverOneTwoAndEightProcessorsAndOverRuns)
{
    const ReferenceCase ground = ReadCase("ground");
    const ReferenceCase compressed = ReadCase("compressed");
    const int before = ThreadCount();
    for (const ReferenceCase* reference : {&ground, &compressed})
    {
        std::vector<std::map<uint32_t, kittest::Output>> runs;
        for (int processors : {1, 2, 8, 8, 1})
        {
            kittest::Engine engine;
            PkitHandle* handle = engine.Open(kittest::LinkWhole(reference->package), processors);
            ASSERT_TRUE(engine.Render(handle));
            runs.push_back(engine.Outputs());
            // The workers stay until the context goes.
            if (processors == 8)
            {
                EXPECT_LE(before + std::min(7, int(std::thread::hardware_concurrency()) - 1), ThreadCount());
            }
        }
        for (size_t i = 1; i < runs.size(); ++i)
        {
            ASSERT_EQ(runs[0].size(), runs[i].size());
            for (const auto& output : runs[0])
                EXPECT_EQ(output.second.bytes, runs[i][output.first].bytes) << "run " << i << " output " << output.first;
        }
    }
}

TEST(ProceduralKitRender, InputValuesChangeTheRenderAndTheSizeAndSeedAreInputs)
{
    const ReferenceCase reference = ReadCase("noise_seeded");
    kittest::Engine engine;
    PkitHandle* handle = engine.Open(kittest::LinkWhole(reference.package));
    ASSERT_NE(nullptr, handle);
    ASSERT_TRUE(engine.Render(handle));
    const std::vector<uint8_t> first = engine.Outputs()[10].bytes;
    EXPECT_EQ(32, engine.Outputs()[10].record.level0Width);
    EXPECT_EQ(64, engine.Outputs()[10].record.level0Height);
    const int32_t size[4] = {3, 2, 0, 0};
    ASSERT_EQ(kPkitOk, pkitHandlePushSetInput(handle, kPkitPushInputValue, 0, kPkitInputInteger2, size, 0));
    ASSERT_TRUE(engine.Render(handle));
    EXPECT_EQ(8, engine.Outputs()[10].record.level0Width);
    EXPECT_EQ(4, engine.Outputs()[10].record.level0Height);
    const int32_t back[4] = {5, 6, 0, 0};
    const int32_t seed[4] = {99, 0, 0, 0};
    ASSERT_EQ(kPkitOk, pkitHandlePushSetInput(handle, kPkitPushInputValue, 0, kPkitInputInteger2, back, 0));
    ASSERT_EQ(kPkitOk, pkitHandlePushSetInput(handle, kPkitPushInputValue, 1, kPkitInputInteger, seed, 0));
    ASSERT_TRUE(engine.Render(handle));
    EXPECT_NE(first, engine.Outputs()[10].bytes);
    ASSERT_EQ(kPkitOk, pkitHandlePushSetInput(handle, kPkitPushInputValue, 1, kPkitInputInteger, seed + 1, 0));
    const int32_t original[4] = {1234, 0, 0, 0};
    ASSERT_EQ(kPkitOk, pkitHandlePushSetInput(handle, kPkitPushInputValue, 1, kPkitInputInteger, original, 0));
    ASSERT_TRUE(engine.Render(handle));
    EXPECT_EQ(first, engine.Outputs()[10].bytes);
    // Wrong types and indices are refused; hints change nothing.
    const float asFloat[4] = {1, 0, 0, 0};
    EXPECT_EQ(kPkitInvalidArgument, pkitHandlePushSetInput(handle, kPkitPushInputValue, 1, kPkitInputFloat, asFloat, 0));
    EXPECT_EQ(kPkitUnknownIndex, pkitHandlePushSetInput(handle, kPkitPushInputValue, 3, kPkitInputFloat, asFloat, 0));
    EXPECT_EQ(kPkitOk, pkitHandlePushSetInput(handle, kPkitPushHint, 2, kPkitInputFloat, nullptr, 0));
    const uint32_t unknown = 77;
    EXPECT_EQ(kPkitUnknownIndex, pkitHandlePushOutputs(handle, kPkitPushOutputsRender, &unknown, 1, 0));
}

namespace
{
// An image input read through the lock callback: the request is recorded and a 2 x 2 RGBA16 image given.
struct ImageSource
{
    PkitTextureInput request{};
    PkitTextureInput given{};
    uint16_t pixels[16] = {};
    int locks = 0, unlocks = 0;
    static ImageSource* s_Current;
    static void Lock(PkitHandle*, size_t, unsigned, PkitTextureInput** out, const PkitTextureInput* current)
    {
        s_Current->request = *current;
        ++s_Current->locks;
        *out = &s_Current->given;
    }
    static void Unlock(PkitHandle*, size_t, unsigned, PkitTextureInput* image)
    {
        EXPECT_EQ(&s_Current->given, image);
        ++s_Current->unlocks;
    }
};
ImageSource* ImageSource::s_Current = nullptr;

std::vector<uint8_t> ImagePackage()
{
    pkit::Package package;
    package.graph.width.value = 2;
    package.graph.height.value = 2;
    pkit::InputDef input;
    input.uid = 1;
    input.type = kPkitInputImage;
    input.value[0] = kPkitFormatRGBA16;
    input.identifier = "detail";
    package.inputs.push_back(input);
    pkit::Node node;
    node.op = kPackageOpImage;
    pkit::Param image;
    image.input = 0;
    node.params.push_back(image);
    package.graph.nodes.push_back(node);
    pkit::OutputDef output;
    output.uid = 10;
    package.outputs.push_back(output);
    return pkit::WritePackage(package);
}
} // namespace

TEST(ProceduralKitRender, ImageInputsAreAskedForAtTheOutputSizeAndSampledByNearestPixel)
{
    ImageSource source;
    ImageSource::s_Current = &source;
    const uint8_t values[4][4] = {{10, 20, 30, 255}, {40, 50, 60, 128}, {70, 80, 90, 0}, {200, 210, 220, 255}};
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 4; ++c)
            source.pixels[4 * p + c] = uint16_t(values[p][c] * 257);
    source.given.texture.buffer = source.pixels;
    source.given.level0Width = 2;
    source.given.level0Height = 2;
    source.given.pixelFormat = kPkitFormatRGBA16;

    kittest::Engine engine;
    PkitHandle* handle = engine.Open(kittest::LinkWhole(ImagePackage()));
    ASSERT_NE(nullptr, handle);
    // Without a lock callback and with nothing pushed the image is opaque white.
    ASSERT_TRUE(engine.Render(handle));
    EXPECT_EQ(std::vector<uint8_t>(16 * 4 + 4 * 4 + 4, 255), engine.Outputs()[10].bytes);

    pkitContextSetCallback(engine.Context(), kPkitCallbackInputImageLock, reinterpret_cast<void*>(&ImageSource::Lock));
    pkitContextSetCallback(engine.Context(), kPkitCallbackInputImageUnlock, reinterpret_cast<void*>(&ImageSource::Unlock));
    ASSERT_TRUE(engine.Render(handle));
    EXPECT_EQ(1, source.locks);
    EXPECT_EQ(1, source.unlocks);
    EXPECT_EQ(4u, source.request.level0Width);
    EXPECT_EQ(4u, source.request.level0Height);
    EXPECT_EQ(kPkitFormatRGBA16, source.request.pixelFormat);
    const std::vector<uint8_t>& bytes = engine.Outputs()[10].bytes;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(values[(y / 2) * 2 + x / 2][c], bytes[(y * 4 + x) * 4 + c]) << x << " " << y << " " << c;
}

namespace
{
PkitHardResources s_Raised;
int s_Reports = 0;
void RaiseBudget(PkitHandle* handle, int)
{
    ++s_Reports;
    s_Raised.memoryBudget = s_Reports < 3 ? s_Raised.memoryBudget * 2 : 0;
    pkitHandleSwitchHard(handle, 0, &s_Raised, nullptr, 0);
}
void KeepBudget(PkitHandle*, int) { ++s_Reports; }
} // namespace

TEST(ProceduralKitRender, ARenderOverTheBudgetReportsUntilTheBudgetIsRaised)
{
    const ReferenceCase reference = ReadCase("ground");
    kittest::Engine engine;
    // 128 x 128: three node images of 256 KiB and two outputs.
    PkitHandle* handle = engine.Open(kittest::LinkWhole(reference.package), 0, 64 * 1024);
    ASSERT_NE(nullptr, handle);
    s_Reports = 0;
    pkitContextSetCallback(engine.Context(), kPkitCallbackOutOfMemory, reinterpret_cast<void*>(&KeepBudget));
    EXPECT_FALSE(engine.Render(handle));
    EXPECT_EQ(1, s_Reports);
    EXPECT_TRUE(engine.Outputs().empty());

    s_Reports = 0;
    pkitHandleGetHardResources(handle, &s_Raised);
    pkitContextSetCallback(engine.Context(), kPkitCallbackOutOfMemory, reinterpret_cast<void*>(&RaiseBudget));
    EXPECT_TRUE(engine.Render(handle));
    EXPECT_EQ(3, s_Reports);
    EXPECT_EQ(2u, engine.Outputs().size());
    PkitHardResources now;
    pkitHandleGetHardResources(handle, &now);
    EXPECT_EQ(0u, now.memoryBudget);
}
