#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>

#include "Tests/Support/Engine/LogCapture.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
TEST(GraphicsCaps, InitialValues)
{
    GraphicsCaps caps;
    EXPECT_EQ(5, caps.shaderLevel);
    EXPECT_EQ(16.0F, caps.videoMemoryMB);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_TRUE(caps.hasFixedFunction);
    EXPECT_TRUE(caps.hasPartialClear);
    EXPECT_TRUE(caps.supportsTextureFormat[13]);
    EXPECT_FALSE(caps.supportsTextureFormat[14]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatDefault]);
    EXPECT_TRUE(caps.supportsRenderTextureFormat[kRTFormatDefaultHDR]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[kRTFormatARGB32]);
    EXPECT_TRUE(caps.rendererString.empty());
}

TEST(GraphicsCaps, VersionParsing)
{
    const struct { const char* text; int major, minor, version; } cases[] = {
        {"2.1 ATI-1.5.28", 2, 1, 21}, {"1.1.2", 1, 1, 11}, {"2.x", 2, 0, 20}, {"Mesa 22.3", 0, 0, 0},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", 4, 5, 45}, {"3", 3, 0, 30}, {"", 0, 0, 0}, {"10.2", 10, 2, 102}};
    for (const auto& c : cases)
    {
        int major = -1, minor = -1;
        EXPECT_EQ(c.version, ParseGLVersion(c.text, major, minor)) << c.text;
        EXPECT_EQ(c.major, major) << c.text;
        EXPECT_EQ(c.minor, minor) << c.text;
    }
}

TEST(GraphicsCaps, ExtensionSearchMatchesWholeWords)
{
    const char* list = "GL_ARB_multitexture GL_EXT_texture3D GL_ARB_texture_env_dot3";
    const struct { const char* name; bool found; } cases[] = {
        {"GL_ARB_multitexture", true}, {"GL_ARB_texture_env_dot3", true}, {"GL_EXT_texture", false}, {"GL_ARB_texture_env", false},
        {"texture3D", false}, {"GL_ARB_multitexture GL_EXT_texture3D", false}, {"", false}, {nullptr, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.found, FindGLExtension(list, c.name)) << (c.name ? c.name : "null");
    EXPECT_FALSE(FindGLExtension(nullptr, "GL_ARB_multitexture"));
    // A prefix occurrence first, then the real word later in the list.
    EXPECT_TRUE(FindGLExtension("GL_EXT_fooBar GL_EXT_foo", "GL_EXT_foo"));
}

class WorkaroundsTest : public ::testing::Test
{
protected:
    void SetUp() override { unsetenv("NERIN_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS"); SetGLExtensionsString(""); }
    void TearDown() override { unsetenv("NERIN_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS"); SetGLExtensionsString(""); }

    // A capable card as read from its context, before the rules run.
    static GraphicsCaps CapableCard(const char* renderer, const char* vendor, const char* version = "2.1")
    {
        GraphicsCaps caps;
        caps.SetRendererStringsGL(version, renderer, vendor);
        caps.hasMultiTexture = true;
        caps.maxTexUnits = 8;
        caps.hasCubeTextures = true;
        caps.hasVertexPrograms = true;
        caps.has3DTextures = true;
        caps.hasFragmentPrograms = true;
        caps.gl.fragmentProgramMaxInstructions = 1024;
        caps.gl.fragmentProgramMaxTexInstructions = 512;
        caps.gl.fragmentProgramMaxALUInstructions = 512;
        caps.gl.fragmentProgramMaxTemporaries = 32;
        caps.gl.maxVertexAttribs = 16;
        caps.hasPackedDepthStencil = true;
        caps.hasAutoMipMapGeneration = true;
        caps.has16BitFloatVertex = true;
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
        caps.maxTextureSize = 8192;
        caps.videoMemoryMB = 512.0F;
        return caps;
    }
};

TEST_F(WorkaroundsTest, RulesFromFixedRendererStrings)
{
    LogCapture log(LogCapture::kConsoleLines);
    {
        GraphicsCaps caps = CapableCard("ATI Radeon 7500 OpenGL Engine", "ATI Technologies Inc.");
        caps.FinishInitGL(21);
        EXPECT_FALSE(caps.has3DTextures);
        EXPECT_EQ(7, caps.shaderLevel); // losing 3D textures lowers the level
        EXPECT_TRUE(caps.gl.useProgramEnvParams);
        EXPECT_TRUE(log.Contains("GL: disabling 3D textures due to Radeon driver quirkiness\n"));
        EXPECT_TRUE(caps.gl.buggyPackedDepthStencil);
        EXPECT_TRUE(caps.buggyDepthTextureWithStencil);
        EXPECT_FALSE(caps.has16BitFloatVertex);
    }
    {
        GraphicsCaps caps = CapableCard("ATI Radeon 7500 OpenGL Engine ", "Other");
        caps.FinishInitGL(21);
        EXPECT_TRUE(caps.has3DTextures); // a trailing blank is another renderer
        EXPECT_FALSE(caps.gl.useProgramEnvParams);
    }
    {
        GraphicsCaps caps = CapableCard("NVIDIA GeForce 7300 GT OpenGL Engine", "NVIDIA Corporation");
        caps.maxTextureSize = 4096;
        caps.hasMultiSample = true;
        caps.FinishInitGL(21);
        EXPECT_FALSE(caps.hasPackedDepthStencil);
        EXPECT_TRUE(caps.gl.force24BitDepthTexture);
        EXPECT_TRUE(caps.buggyDepthTextureWithStencil);
        EXPECT_TRUE(caps.hasMultiSample); // the OS-version rule does not apply without an OS version
    }
    {
        GraphicsCaps caps = CapableCard("NVIDIA GeForce GT 650M OpenGL Engine", "NVIDIA Corporation");
        caps.maxTextureSize = 16384;
        caps.FinishInitGL(21);
        EXPECT_EQ(4096, caps.maxTextureSize);
        EXPECT_TRUE(caps.hasPackedDepthStencil);
    }
    {
        GraphicsCaps caps = CapableCard("Intel GMA 950 OpenGL Engine", "Intel Inc.");
        caps.FinishInitGL(21);
        EXPECT_TRUE(caps.disableSoftShadows);
        EXPECT_FALSE(caps.hasAutoMipMapGeneration);
        EXPECT_FALSE(caps.hasPackedDepthStencil);
        EXPECT_TRUE(log.Contains("GL: Disabling soft shadows because of GMA950 driver bugs\n"));
    }
    {
        GraphicsCaps caps = CapableCard("Some Renderer NVIDIA GeForce FX 5200 Ultra", "Vendor");
        caps.FinishInitGL(21);
        EXPECT_TRUE(caps.gl.buggyPrecisionHint);
        EXPECT_TRUE(caps.gl.depthTargetsNeedColorBuffer); // every device
    }
    {
        GraphicsCaps caps = CapableCard("ATI Radeon 9200 OpenGL Engine", "Vendor");
        caps.FinishInitGL(21);
        EXPECT_TRUE(caps.gl.recreateOnModeChange);
    }
}

TEST_F(WorkaroundsTest, RulesKeyedToTheHostOSVersionNeverMatchWithoutOne)
{
    GraphicsCaps caps = CapableCard("Intel GMA X3100 OpenGL Engine", "NVIDIA");
    caps.maxTextureSize = 4096;
    caps.hasMultiSample = true;
    caps.hasPackedDepthStencil = false;
    caps.FinishInitGL(21);
    EXPECT_FALSE(caps.buggyDynamicBatchingWithTangents);
    EXPECT_FALSE(caps.gl.force24BitDepthTexture);
    EXPECT_TRUE(caps.hasMultiSample);
    EXPECT_TRUE(caps.hasFragmentPrograms);
    EXPECT_TRUE(caps.hasRenderToCubemap);

    GraphicsCaps old = CapableCard("Intel GMA X3100 OpenGL Engine", "Intel");
    old.FinishInitGL(21, 0x1052);
    EXPECT_FALSE(old.hasFragmentPrograms);
    EXPECT_FALSE(old.hasRenderToCubemap);
    EXPECT_FALSE(old.supportsRenderTextureFormat[kRTFormatDepth]);
    EXPECT_TRUE(old.buggyDynamicBatchingWithTangents);
    EXPECT_EQ(10, old.shaderLevel);
}

TEST_F(WorkaroundsTest, S3CardsWithoutTheExtensionLose3DTextures)
{
    GraphicsCaps caps = CapableCard("ProSavage", "S3 Graphics");
    caps.FinishInitGL(21);
    EXPECT_FALSE(caps.has3DTextures);
    SetGLExtensionsString("GL_ARB_multitexture GL_EXT_texture3D");
    GraphicsCaps listed = CapableCard("ProSavage", "S3 Graphics");
    listed.FinishInitGL(21);
    EXPECT_TRUE(listed.has3DTextures);
}

TEST_F(WorkaroundsTest, VideoMemoryFloors)
{
    GraphicsCaps programmable = CapableCard("R", "V");
    programmable.videoMemoryMB = 16.0F;
    programmable.FinishInitGL(21);
    EXPECT_EQ(32.0F, programmable.videoMemoryMB);
    GraphicsCaps fixed = CapableCard("R", "V");
    fixed.hasFragmentPrograms = false;
    fixed.videoMemoryMB = 4.0F;
    fixed.FinishInitGL(21);
    EXPECT_EQ(8.0F, fixed.videoMemoryMB);
    GraphicsCaps measured;
    measured.SetVideoMemoryMB(0.0F);
    EXPECT_EQ(64.0F, measured.videoMemoryMB);
}

TEST_F(WorkaroundsTest, MisreportedVersionIsCorrected)
{
    LogCapture log(LogCapture::kConsoleLines);
    GraphicsCaps caps;
    EXPECT_EQ(11, caps.SetRendererStringsGL("2.0.1", "SiS 630/730", "SiS"));
    EXPECT_EQ("OpenGL 1.1 [2.0.1]", std::string(caps.fixedVersionString.c_str()));
    EXPECT_TRUE(log.Contains("GL: Wrong GL version reported, treating as GL 1.1\n"));
    EXPECT_EQ(20, caps.SetRendererStringsGL("2.0", "Other", "SiS"));
    EXPECT_EQ("OpenGL 2.0 [2.0]", std::string(caps.fixedVersionString.c_str()));
    EXPECT_EQ(15, caps.SetRendererStringsGL("1.5", "Compatible VGA", "SiS")); // below 2.0: kept
}

TEST_F(WorkaroundsTest, DisablingWorkaroundsKeepsTheDriversValues)
{
    LogCapture log(LogCapture::kConsoleLines);
    setenv("NERIN_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "YES", 1);
    GraphicsCaps caps = CapableCard("NVIDIA GeForce GT 650M OpenGL Engine", "SiS");
    EXPECT_EQ(21, caps.SetRendererStringsGL("2.1", "SiS 630/730", "SiS"));
    caps.rendererString = "NVIDIA GeForce GT 650M OpenGL Engine";
    caps.maxTextureSize = 16384;
    caps.hasFragmentPrograms = false;
    caps.videoMemoryMB = 4.0F;
    caps.gl.buggyPrecisionHint = true;
    caps.FinishInitGL(21);
    EXPECT_EQ(16384, caps.maxTextureSize);
    EXPECT_EQ(4.0F, caps.videoMemoryMB);
    EXPECT_FALSE(caps.gl.buggyPrecisionHint); // cleared, then left cleared
    EXPECT_FALSE(caps.gl.depthTargetsNeedColorBuffer);
    int disabledLines = 0;
    for (const std::string& line : log.Messages())
        disabledLines += line == "GL: disabling graphics workarounds\n";
    EXPECT_EQ(3, disabledLines); // two version corrections and one rule pass

    setenv("NERIN_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "yess", 1);
    EXPECT_FALSE(AreGraphicsDriverWorkaroundsDisabled());
    setenv("NERIN_DISABLE_GRAPHICS_DRIVER_WORKAROUNDS", "yEs", 1);
    EXPECT_TRUE(AreGraphicsDriverWorkaroundsDisabled());
}

TEST(GraphicsCapsShaderLevel, FirstRuleThatAppliesWins)
{
    struct Case { int units; bool cube; bool dot3; bool vp; bool tex3d; bool fp; int inst, tex, alu, temps; int level; };
    const Case cases[] = {
        {1, true, true, true, true, true, 1024, 512, 512, 32, 5},
        {4, false, false, true, true, true, 1024, 512, 512, 32, 6},
        {4, false, true, true, true, true, 1024, 512, 512, 32, 30},
        {3, true, true, true, true, true, 1024, 512, 512, 32, 7},
        {4, true, true, false, true, true, 1024, 512, 512, 32, 7},
        {4, true, true, true, true, false, 0, 0, 0, 0, 10},
        {4, true, true, true, true, true, 96, 32, 64, 16, 20},
        {4, true, true, true, true, true, 96, 32, 64, 15, 10},
        {4, true, true, true, true, true, 1024, 512, 512, 31, 20},
    };
    for (const Case& c : cases)
    {
        GraphicsCaps caps;
        caps.hasMultiTexture = true;
        caps.maxTexUnits = c.units;
        caps.hasCubeTextures = c.cube;
        caps.gl.hasTexEnvDot3 = c.dot3;
        caps.hasVertexPrograms = c.vp;
        caps.has3DTextures = c.tex3d;
        caps.hasFragmentPrograms = c.fp;
        caps.gl.fragmentProgramMaxInstructions = c.inst;
        caps.gl.fragmentProgramMaxTexInstructions = c.tex;
        caps.gl.fragmentProgramMaxALUInstructions = c.alu;
        caps.gl.fragmentProgramMaxTemporaries = c.temps;
        EXPECT_EQ(c.level, caps.ComputeShaderLevel()) << c.units << " " << c.temps;
    }
    GraphicsCaps none;
    EXPECT_EQ(5, none.ComputeShaderLevel());
}

TEST(GraphicsCapsPrePass, NeedsLevel30DepthStencilAndEnoughMemory)
{
    GraphicsCaps caps;
    caps.shaderLevel = 30;
    caps.hasRenderToTexture = true;
    caps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    caps.hasPackedDepthStencil = true;
    caps.hasTwoSidedStencil = true;
    caps.SharedCapsPostInitialize(449);
    EXPECT_FALSE(caps.hasPrePassLighting);
    caps.SharedCapsPostInitialize(450);
    EXPECT_TRUE(caps.hasPrePassLighting);
    caps.SharedCapsPostInitialize(0);
    EXPECT_TRUE(caps.hasPrePassLighting);
    caps.hasTwoSidedStencil = false;
    caps.SharedCapsPostInitialize(0);
    EXPECT_FALSE(caps.hasPrePassLighting);
}

TEST(GraphicsCapsProbe, PCIIDsFromTheFirstDisplayCard)
{
    char root[] = "/tmp/nerin_drm_XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(root));
    const std::string base = root;
    auto write = [](const std::string& path, const char* text) { std::ofstream(path) << text; };
    mkdir((base + "/card0-HDMI-A-1").c_str(), 0755);
    mkdir((base + "/renderD128").c_str(), 0755);
    mkdir((base + "/card10").c_str(), 0755);
    mkdir((base + "/card10/device").c_str(), 0755);
    write(base + "/card10/device/vendor", "0x1002\n");
    write(base + "/card10/device/device", "0x67df\n");
    mkdir((base + "/card2").c_str(), 0755);
    mkdir((base + "/card2/device").c_str(), 0755);
    write(base + "/card2/device/vendor", "0x10de\n");
    write(base + "/card2/device/device", "0x1c82\n");

    int vendor = -1, device = -1;
    ReadDisplayPCIIDs(root, vendor, device);
    EXPECT_EQ(0x10de, vendor); // card2 comes before card10
    EXPECT_EQ(0x1c82, device);

    write(base + "/card2/device/vendor", "garbage");
    write(base + "/card2/device/device", "");
    ReadDisplayPCIIDs(root, vendor, device);
    EXPECT_EQ(0x1002, vendor); // unreadable card skipped

    ReadDisplayPCIIDs((base + "/missing").c_str(), vendor, device);
    EXPECT_EQ(0, vendor);
    EXPECT_EQ(0, device);
    std::error_code removeError;
    std::filesystem::remove_all(base, removeError);
}

TEST(FSAALevel, HalvesUntilTheBuffersFitTheVideoMemory)
{
    const GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.hasMultiSample = true;
    const struct { float vramMB; int width, height, fsaa, expected; } cases[] = {
        {256, 1920, 1080, 8, 4}, {64, 1920, 1080, 8, 0}, {256, 640, 480, 1, 0}, {256, 640, 480, 8, 8},
        {2048, 1920, 1080, 16, 8}, {64, 1920, 1080, 3, 0}, {256, 1920, 1080, 0, 0}};
    for (const auto& c : cases)
    {
        gGraphicsCaps.videoMemoryMB = c.vramMB;
        EXPECT_EQ(c.expected, ChooseSuitableFSAALevel(c.width, c.height, 4, 4, 4, c.fsaa)) << c.vramMB << " " << c.fsaa;
    }
    gGraphicsCaps.hasMultiSample = false;
    EXPECT_EQ(0, ChooseSuitableFSAALevel(640, 480, 4, 4, 4, 8));
    gGraphicsCaps = saved;
}

TEST(GfxDeviceSetup, ForcedModeFromTheCommandLineOptions)
{
    const struct { bool direct, st, mt; GfxThreadingMode mode; } cases[] = {
        {false, false, false, kGfxThreadingModeAutomatic}, {true, false, true, kGfxThreadingModeDirect},
        {false, true, true, kGfxThreadingModeNonThreaded}, {false, false, true, kGfxThreadingModeThreaded}, {true, true, true, kGfxThreadingModeDirect}};
    for (const auto& c : cases)
        EXPECT_EQ(c.mode, ForcedGfxThreadingModeFromOptions(c.direct, c.st, c.mt));
}

TEST(GfxDeviceSetup, CreationFlagsFromTheMachineAndSettings)
{
    const struct { int cores; bool human; bool settings; bool mt; GfxThreadingMode forced; uint32_t flags; } cases[] = {
        {4, true, false, false, kGfxThreadingModeAutomatic, kGfxCreateFlagThreaded},
        {1, true, false, false, kGfxThreadingModeAutomatic, 0},
        {1, true, false, false, kGfxThreadingModeThreaded, kGfxCreateFlagThreaded},
        {8, false, false, false, kGfxThreadingModeAutomatic, 0}, // batch mode
        {8, true, true, false, kGfxThreadingModeAutomatic, 0},   // client without render thread, not direct
        {8, true, true, true, kGfxThreadingModeAutomatic, kGfxCreateFlagThreaded},
        {8, true, true, true, kGfxThreadingModeNonThreaded, 0},
        {8, true, true, true, kGfxThreadingModeDirect, kGfxCreateFlagThreaded | kGfxCreateFlagDirect},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.flags, ChooseGfxCreateDeviceFlags(c.cores, c.human, c.settings, c.mt, c.forced)) << c.cores << " " << c.forced;
    EXPECT_TRUE(IsThreadableGfxDevice(kGfxRendererOpenGL));
    EXPECT_TRUE(IsThreadableGfxDevice(GfxDeviceRenderer(6)));
    EXPECT_FALSE(IsThreadableGfxDevice(GfxDeviceRenderer(8)));
    EXPECT_EQ(nullptr, CreateRealGfxDevice(GfxDeviceRenderer(1), false));
}
} // namespace
