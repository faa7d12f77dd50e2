// Applying passes: the exact device calls of fixed-function, program and grab passes, fog and stencil
// rules, keyword variant choice and the pass values hash.

#include "Tests/External/tintcraft/Runtime/RuntimeShaderTestDevice.h"

#include <cstring>

#include "External/tintcraft/Library/IGrabPassServices.h"
#include "External/tintcraft/Library/MurmurHash2A.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "External/tintcraft/Library/TexEnv.h"

using namespace Tintcraft;

namespace
{
typedef std::vector<std::string> Lines;

Pass& FirstPass(IntShader* shader)
{
    return *shader->GetSubShader(0).GetPass(0);
}
}  // namespace

TEST_F(RuntimeShaderTest, FixedFunctionPassSetsStateThenCombiners)
{
    IntShader* shader = Build("Shader \"F\" { SubShader { Pass { Color (1,0,0,1) AlphaTest Greater 0.25 } } }");
    ASSERT_NE(nullptr, shader);
    Pass& pass = FirstPass(shader);
    device->ClearCalls();
    const ChannelAssigns* channels = pass.ApplyPass(nullptr);
    EXPECT_EQ(&pass.GetChannels(), channels);
    const Lines expected = {"DisableFog", "SetShadersThreadable - - - - - -", "SetFFLighting", "SetColor", "SetBlendState 0.25",
                            "SetDepthState", "SetRasterState", "SetStencilState 0", "SetTextureCombiners"};
    EXPECT_EQ(expected, device->Calls());
}

TEST_F(RuntimeShaderTest, SupportTestsCreateTheCombinersOnceAndCleanupReleasesThem)
{
    IntShader* shader = Build("Shader \"S\" { SubShader { Pass { SetTexture [_MainTex] { combine texture } } } }");
    ASSERT_NE(nullptr, shader);
    Pass& pass = FirstPass(shader);
    auto count = [&](const std::string& call) {
        int n = 0;
        for (const std::string& line : device->Calls())
            n += line.rfind(call, 0) == 0 ? 1 : 0;
        return n;
    };
    // Loading asked once already; asking again uses the combiners made then.
    device->ClearCalls();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pass.IsPassSupported(nullptr));
    EXPECT_EQ(0, count("CreateTextureCombiners"));
    const TextureCombinersHandle combiners = pass.GetTextureCombiners();
    EXPECT_TRUE(combiners.IsValid());

    pass.MainThreadCleanup();
    EXPECT_EQ(1, count("DeleteTextureCombiners"));
    EXPECT_FALSE(pass.GetTextureCombiners().IsValid());
    // After a clean-up the next support test makes them once more.
    EXPECT_TRUE(pass.IsPassSupported(nullptr));
    EXPECT_TRUE(pass.IsPassSupported(nullptr));
    EXPECT_EQ(1, count("CreateTextureCombiners 1"));
}

TEST_F(RuntimeShaderTest, LightingOnSetsTheMaterial)
{
    IntShader* shader = Build("Shader \"L\" { SubShader { Pass { Lighting On Material { Diffuse (1,1,1,1) } } } }");
    ASSERT_NE(nullptr, shader);
    device->ClearCalls();
    FirstPass(shader).ApplyPass(nullptr);
    const Lines expected = {"DisableFog", "SetShadersThreadable - - - - - -", "SetFFLighting", "SetMaterial", "SetColor", "SetBlendState 0",
                            "SetDepthState", "SetRasterState", "SetStencilState 0", "SetTextureCombiners"};
    EXPECT_EQ(expected, device->Calls());
}

TEST_F(RuntimeShaderTest, ProgramPassBindsProgramsAndSkipsCombiners)
{
    IntShader* shader = Build(
        "Shader \"G\" { SubShader { Pass { Program \"vp\" { SubProgram { Bind \"vertex\" Vertex Bind \"normal\" Normal \"!!ARBvp1.0 v\" } } "
        "Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } } } }");
    ASSERT_NE(nullptr, shader);
    Pass& pass = FirstPass(shader);
    device->ClearCalls();
    const ChannelAssigns* channels = pass.ApplyPass(nullptr);
    const Lines expected = {"DisableFog", "SetShadersThreadable - P P - - -", "SetFFLighting", "SetMaterial", "SetColor", "SetBlendState 0",
                            "SetDepthState", "SetRasterState", "SetStencilState 0"};
    EXPECT_EQ(expected, device->Calls());
    // The vertex sub-program's channels are drawn with.
    ASSERT_NE(nullptr, channels);
    EXPECT_EQ(&pass.GetState().GetProgram(kShaderVertex)->GetSubProgram(0)->GetChannels(), channels);
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskNormal), channels->GetSourceMap());
    EXPECT_EQ(uint32_t(kShaderChannelMaskVertex | kShaderChannelMaskNormal), pass.GetProgramChannels());
}

TEST_F(RuntimeShaderTest, FogFollowsTheGlobalModeUnlessThePassSetsOne)
{
    IntShader* shader = Build("Shader \"Fog\" { SubShader { Pass { } Pass { Fog { Mode Off } } } }");
    ASSERT_NE(nullptr, shader);
    Pass& follows = *shader->GetSubShader(0).GetPass(0);
    Pass& off = *shader->GetSubShader(0).GetPass(1);
    struct Case { int global; Pass* pass; const char* first; };
    const Case cases[] = {{2, &follows, "EnableFog 2"}, {0, &follows, "DisableFog"}, {3, &off, "DisableFog"}};
    for (const Case& c : cases)
    {
        g_GlobalFogMode = c.global;
        device->ClearCalls();
        c.pass->ApplyPass(nullptr);
        ASSERT_FALSE(device->Calls().empty());
        EXPECT_EQ(c.first, device->Calls().front()) << c.global;
    }
}

TEST_F(RuntimeShaderTest, StencilReferenceIsTruncatedAndCanBeSuppressed)
{
    IntShader* shader = Build("Shader \"St\" { SubShader { Pass { Stencil { Ref [_Ref] Comp Equal } } } }");
    ASSERT_NE(nullptr, shader);
    PropertySheet sheet;
    sheet.SetFloat(FastPropertyName("_Ref"), 3.7f);
    device->ClearCalls();
    FirstPass(shader).ApplyPass(&sheet);
    EXPECT_EQ(1u, device->CallsStartingWith("SetStencilState 3").size());

    g_GlobalAllowShaderStencil = false;
    device->InvalidateState();
    device->ClearCalls();
    FirstPass(shader).ApplyPass(&sheet);
    g_GlobalAllowShaderStencil = true;
    EXPECT_TRUE(device->CallsStartingWith("SetStencilState").empty());
}

TEST_F(RuntimeShaderTest, SquareBlendFactorsNeedTheCapability)
{
    gGraphicsCaps.hasBlendSquare = false;
    IntShader* src = Build("Shader \"B1\" { SubShader { Pass { Blend SrcColor Zero } } Fallback Off }");
    EXPECT_EQ(nullptr, src);
    IntShader* dst = Build("Shader \"B2\" { SubShader { Pass { Blend DstColor Zero } } }");
    EXPECT_NE(nullptr, dst);
}

TEST_F(RuntimeShaderTest, SideLessStencilOnFrontCulledPassConfiguresBackFaces)
{
    IntShader* shader = Build("Shader \"SB\" { SubShader { Pass { Cull Front Stencil { Comp Equal Pass Replace } } } }");
    ASSERT_NE(nullptr, shader);
    const GfxStencilState& s = FirstPass(shader).GetState().stencilState->sourceState;
    EXPECT_TRUE(s.stencilEnable);
    EXPECT_EQ(uint32_t(kFuncEqual), s.stencilFuncBack);
    EXPECT_EQ(uint32_t(kStencilOpReplace), s.stencilPassOpBack);
    EXPECT_EQ(uint32_t(kFuncAlways), s.stencilFuncFront);
    EXPECT_EQ(uint32_t(kStencilOpKeep), s.stencilPassOpFront);
}

TEST_F(RuntimeShaderTest, KeywordVariantsScoreByMatchingAndMissingKeywords)
{
    IntShader* shader = Build(
        "Shader \"K\" { SubShader { Pass { Program \"vp\" { "
        "SubProgram { \"!!ARBvp1.0 none\" } SubProgram { Keywords { \"KW_A\" } \"!!ARBvp1.0 a\" } "
        "SubProgram { Keywords { \"KW_A\" \"KW_B\" } \"!!ARBvp1.0 ab\" } SubProgram { Keywords { \"KW_C\" } \"!!ARBvp1.0 c\" } } "
        "Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } } } }");
    ASSERT_NE(nullptr, shader);
    Program* program = FirstPass(shader).GetState().GetProgram(kShaderVertex);
    ASSERT_EQ(4, program->GetSubProgramCount());
    const int a = keywords::Create("KW_A"), b = keywords::Create("KW_B"), c = keywords::Create("KW_C");
    struct Case { std::vector<int> enabled; const char* chosen; };
    const Case cases[] = {{{}, "!!ARBvp1.0 none"}, {{a}, "!!ARBvp1.0 a"}, {{a, b}, "!!ARBvp1.0 ab"}, {{c}, "!!ARBvp1.0 c"},
                          {{a, c}, "!!ARBvp1.0 a"}, {{}, "!!ARBvp1.0 none"}};
    for (const Case& k : cases)
    {
        g_ShaderKeywords.Reset();
        for (int index : k.enabled)
            g_ShaderKeywords.Enable(index);
        SubProgram* sub = program->GetMatchingSubProgram();
        ASSERT_NE(nullptr, sub);
        EXPECT_EQ(k.chosen, static_cast<RecordedGpuProgram*>(sub->GetGpuProgram())->GetSource());
    }
}

TEST_F(RuntimeShaderTest, SameKeywordSetKeepsTheFirstUsableVariant)
{
    IntShader* shader = Build(
        "Shader \"V\" { SubShader { Pass { Program \"vp\" { SubProgram { \"!!ARBvp1.0 fail\" } SubProgram { \"!!ARBvp1.0 second\" } "
        "SubProgram { \"!!ARBvp1.0 third\" } } Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } } } }");
    ASSERT_NE(nullptr, shader);
    Program* program = FirstPass(shader).GetState().GetProgram(kShaderVertex);
    ASSERT_EQ(1, program->GetSubProgramCount());
    EXPECT_EQ("!!ARBvp1.0 second", static_cast<RecordedGpuProgram*>(program->GetSubProgram(0)->GetGpuProgram())->GetSource());
}

TEST_F(RuntimeShaderTest, ProgramWhoseVariantsAllFailMakesThePassUnsupported)
{
    IntShader* shader = Build(
        "Shader \"U\" { SubShader { Pass { Program \"vp\" { SubProgram { \"!!ARBvp1.0 fail\" } } } } SubShader { Pass { } } }");
    ASSERT_NE(nullptr, shader);
    ASSERT_EQ(1, shader->GetSubShaderCount());
    EXPECT_FALSE(shader->GetSubShader(0).GetPass(0)->GetState().HasProgram(kShaderVertex));
}

TEST_F(RuntimeShaderTest, ValuesHashFollowsOnlyTheValuesProgramsRead)
{
    IntShader* shader = Build(
        "Shader \"H\" { SubShader { Pass { Program \"vp\" { SubProgram { Vector 0 [_Read] \"!!ARBvp1.0 v\" } } "
        "Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } } } }");
    ASSERT_NE(nullptr, shader);
    Pass& pass = FirstPass(shader);
    PropertySheet sheet;
    const FastPropertyName read("_Read"), other("_Other");
    sheet.SetVector(read, 1, 2, 3, 4);
    const ShaderKeywordSet keywords;
    const uint32_t base = pass.ComputePassValuesHash(keywords, &sheet);
    EXPECT_EQ(base, pass.ComputePassValuesHash(keywords, &sheet));
    sheet.SetFloat(other, 9);
    EXPECT_EQ(base, pass.ComputePassValuesHash(keywords, &sheet));
    sheet.SetVector(read, 1, 2, 3, 5);
    EXPECT_NE(base, pass.ComputePassValuesHash(keywords, &sheet));
    EXPECT_NE(pass.ComputePassValuesHash(keywords, &sheet), pass.ComputePassValuesHash(ShaderKeywordSet(4), &sheet));
    EXPECT_TRUE(pass.GetPropertyNames().Contains(read));
    EXPECT_EQ(int(PropertyNamesSet::kVectorSize), pass.GetPropertyNames().GetValueSize());
}

TEST_F(RuntimeShaderTest, ValuesHashCoversOnlyTheBytesWrittenNotTheRoomReserved)
{
    // A one-row matrix is prepared as one vector (16 bytes) in room reserved for a matrix (68 bytes):
    // the bytes after it are not written and must not reach the hash.
    IntShader* shader = Build(
        "Shader \"H\" { SubShader { Pass { Program \"vp\" { SubProgram { Matrix 0 [_Row] 1 \"!!ARBvp1.0 v\" } } "
        "Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } } } }");
    ASSERT_NE(nullptr, shader);
    Pass& pass = FirstPass(shader);
    SubProgram* vertex = pass.GetState().GetProgram(kShaderVertex)->GetMatchingSubProgram();
    ASSERT_NE(nullptr, vertex);
    ASSERT_EQ(int(GpuProgramParameters::kMatrixBytes), vertex->GetParams(0).GetValuesSize());
    PropertySheet sheet;
    sheet.SetVector(FastPropertyName("_Row"), 1, 2, 3, 4);
    const ShaderKeywordSet keywords(0x5);

    // The pass's address, the keyword mask, then the four floats, laid out by hand.
    uint8_t expected[32];
    const uint64_t identity = uint64_t(reinterpret_cast<uintptr_t>(&pass));
    const uint64_t mask = 0x5;
    const float values[4] = {1, 2, 3, 4};
    std::memcpy(expected, &identity, 8);
    std::memcpy(expected + 8, &mask, 8);
    std::memcpy(expected + 16, values, 16);
    EXPECT_EQ(MurmurHash2A(expected, sizeof(expected), 0x9747b28c), pass.ComputePassValuesHash(keywords, &sheet));
}

namespace
{
// Cameras and temporary render textures as seen by grab passes; texture handles are opaque numbers.
class FakeGrabWorld : public IGrabPassServices
{
public:
    explicit FakeGrabWorld(RuntimeShaderTestDevice* device, bool hasCamera = true) : m_Device(device), m_HasCamera(hasCamera) {}
    bool AreRenderTexturesEnabled() override { return true; }
    bool HasCurrentCamera() override { return m_HasCamera; }
    void GetGrabSize(int& w, int& h) override
    {
        w = 64;
        h = 32;
    }
    bool IsCurrentCameraHDR() override { return false; }
    Matrix4x4f GetCurrentCameraProjection() override { return Matrix4x4f(); }
    RenderTexture* GetTemporary(int w, int h, DepthBufferFormat depth, RenderTextureFormat color) override
    {
        m_Device->Record("GetTemporary " + std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(depth) + " " +
                         std::to_string(color));
        return reinterpret_cast<RenderTexture*>(++m_Next);
    }
    void ReleaseTemporary(RenderTexture* rt) override { m_Device->Record("ReleaseTemporary " + std::to_string(reinterpret_cast<uintptr_t>(rt))); }
    void GrabPixels(RenderTexture* rt) override { m_Device->Record("GrabPixels " + std::to_string(reinterpret_cast<uintptr_t>(rt))); }
    TexEnv* PublishGlobal(RenderTexture* rt, FastPropertyName name) override
    {
        m_Device->Record(std::string("Publish ") + name.GetName() + " " + std::to_string(reinterpret_cast<uintptr_t>(rt)));
        return g_GlobalProperties->GetOrCreateTextureProperty(name).texEnv;
    }

private:
    RuntimeShaderTestDevice* m_Device;
    bool m_HasCamera;
    uintptr_t m_Next = 0;
};

// Installs the services for its scope.
class GrabServicesScope
{
public:
    explicit GrabServicesScope(IGrabPassServices* services) : m_Saved(GetIGrabPassServices()) { SetIGrabPassServices(services); }
    ~GrabServicesScope() { SetIGrabPassServices(m_Saved); }

private:
    IGrabPassServices* m_Saved;
};
}  // namespace

TEST_F(RuntimeShaderTest, GrabPassesGrabOncePerNameAndAgainForUnnamed)
{
    FakeGrabWorld world(device);
    GrabServicesScope scope(&world);
    gGraphicsCaps.npotRenderTextureSupport = kNPOTFull;

    IntShader* shader = Build("Shader \"Grab\" { SubShader { GrabPass { } GrabPass { \"_Named\" } GrabPass { } GrabPass { \"_Named\" } } }");
    ASSERT_NE(nullptr, shader);
    const SubShader& sub = shader->GetSubShader(0);
    ASSERT_EQ(4, sub.GetValidPassCount());
    device->ClearCalls();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(nullptr, sub.GetPass(i)->ApplyPass(nullptr));
    const Lines expected = {"GetTemporary 64x32 2 7", "GrabPixels 1", "Publish _GrabTexture 1",
                            "GetTemporary 64x32 2 7", "GrabPixels 2", "Publish _Named 2",
                            "ReleaseTemporary 1", "GetTemporary 64x32 2 7", "GrabPixels 3", "Publish _GrabTexture 3",
                            "Publish _Named 2"};
    EXPECT_EQ(expected, device->Calls());
    TexEnv* env = g_GlobalProperties->GetTexEnv(FastPropertyName("_Named"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(kTexGenEyeLinear, env->GetTexGen());
    // OpenGL conventions: (0.5, 0.5, 0.5) scale then (0.5, 0.5, 0.5) offset of an identity projection.
    const float* m = env->GetMatrix().GetValue(nullptr);
    EXPECT_FLOAT_EQ(0.5f, m[0]);
    EXPECT_FLOAT_EQ(0.5f, m[5]);
    EXPECT_FLOAT_EQ(0.5f, m[12]);
    EXPECT_FLOAT_EQ(0.5f, m[13]);

    device->ClearCalls();
    ClearGrabPassFrameState();
    EXPECT_EQ((Lines{"ReleaseTemporary 3", "ReleaseTemporary 2"}), device->Calls());
}

TEST_F(RuntimeShaderTest, GrabPassWithoutCameraDoesNothing)
{
    FakeGrabWorld noCamera(device, false);
    IntShader* shader = nullptr;
    {
        GrabServicesScope scope(&noCamera);
        gGraphicsCaps.npotRenderTextureSupport = kNPOTFull;
        shader = Build("Shader \"Grab\" { SubShader { GrabPass { } } }");
        ASSERT_NE(nullptr, shader);
        device->ClearCalls();
        EXPECT_EQ(nullptr, FirstPass(shader).ApplyPass(nullptr));
        EXPECT_TRUE(device->Calls().empty());
    }
    // Without the services nothing is grabbed and a grab pass is not supported at all.
    EXPECT_EQ(nullptr, FirstPass(shader).ApplyPass(nullptr));
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_FALSE(FirstPass(shader).IsPassSupported(nullptr));
}
