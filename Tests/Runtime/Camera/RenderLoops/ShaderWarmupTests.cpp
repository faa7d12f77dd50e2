// The shader warm-up on the recording device: every normal pass of every loaded shader drawn once (each
// keyword variant of the program with more variants), grab passes skipped, the global keywords and the
// device matrices put back, the console line, and nothing at all without vertex buffer room.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "External/tintcraft/Library/IGrabPassServices.h"
#include "External/tintcraft/Library/ShaderKeywords.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/RenderLoops/RenderQueueHelpers.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/External/tintcraft/Runtime/RuntimeShaderTestDevice.h"
#include "Tests/Support/Engine/LogCapture.h"

namespace
{
// Notes the vertex program of every pass set-up.
class WarmupDevice : public RuntimeShaderTestDevice
{
public:
    void SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* buffers) override
    {
        RuntimeShaderTestDevice::SetShadersThreadable(programs, buffers);
        if (programs[kShaderVertex] != nullptr)
            Record("Vertex program " + static_cast<RecordedGpuProgram*>(programs[kShaderVertex]->GetGpuProgram())->GetSource());
    }
};

// Grab passes are supported with render textures; without a camera they grab nothing.
class NoCameraGrabServices : public Tintcraft::IGrabPassServices
{
public:
    bool AreRenderTexturesEnabled() override { return true; }
    bool HasCurrentCamera() override { return false; }
    void GetGrabSize(int&, int&) override {}
    bool IsCurrentCameraHDR() override { return false; }
    Matrix4x4f GetCurrentCameraProjection() override { return Matrix4x4f(); }
    RenderTexture* GetTemporary(int, int, DepthBufferFormat, RenderTextureFormat) override { return nullptr; }
    void ReleaseTemporary(RenderTexture*) override {}
    void GrabPixels(RenderTexture*) override {}
    Tintcraft::TexEnv* PublishGlobal(RenderTexture*, Tintcraft::FastPropertyName) override { return nullptr; }
};

// Three fixed-function passes over two sub-shaders.
const char* const kFixedShader =
    "Shader \"Warm/Fixed\" { SubShader { Pass { Color (1,0,0,1) } Pass { Color (0,1,0,1) } } SubShader { Pass { Color (0,0,1,1) } } }";
// One pass whose vertex program has two variants and whose fragment program has one, then a grab pass.
const char* const kProgramShader =
    "Shader \"Warm/Programs\" { SubShader {\n"
    " Pass { Program \"vp\" { SubProgram { \"!!ARBvp1.0 plain\" } SubProgram { Keywords { \"WARM_ON\" } \"!!ARBvp1.0 warm\" } }\n"
    "        Program \"fp\" { SubProgram { \"!!ARBfp1.0 f\" } } }\n"
    " GrabPass { }\n"
    "} }";

class ShaderWarmupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasFixedFunction = true;
        gGraphicsCaps.hasVertexPrograms = true;
        gGraphicsCaps.hasFragmentPrograms = true;
        gGraphicsCaps.maxTexImageUnits = 8;
        gGraphicsCaps.maxTexUnits = 4;
        gGraphicsCaps.npotRenderTextureSupport = kNPOTFull;
        Tintcraft::InitTintcraft();
        Tintcraft::SetIGrabPassServices(&m_GrabServices);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (int id : m_Objects)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
        Tintcraft::SetIGrabPassServices(nullptr);
        SetGfxDevice(nullptr);
        gGraphicsCaps = m_SavedCaps;
        g_ShaderKeywords.Reset();
    }
    Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(text);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        m_Objects.push_back(shader->GetInstanceID());
        return shader;
    }
    int Count(const std::string& line) const
    {
        const std::vector<std::string>& calls = m_Device.Calls();
        return int(std::count(calls.begin(), calls.end(), line));
    }
    // The shader and combination counts of the console line.
    static std::pair<int, int> Counted(const LogCapture& log)
    {
        int shaders = -1, combinations = -1;
        for (const std::string& line : log.Messages())
            if (line.rfind("Shader warmup: ", 0) == 0)
                std::sscanf(line.c_str(), "Shader warmup: %i shaders %i combinations", &shaders, &combinations);
        return {shaders, combinations};
    }

    GraphicsCaps m_SavedCaps;
    NoCameraGrabServices m_GrabServices;
    WarmupDevice m_Device;
    std::vector<int> m_Objects;
};
}  // namespace

// Other shaders of the test program may be loaded too: the warm-up is measured against one run without
// the test's shaders.
TEST_F(ShaderWarmupTest, EveryPassOfEveryLoadedShaderIsDrawnOnce)
{
    LogCapture before(LogCapture::kConsoleLines);
    WarmupAllShaders();
    const std::pair<int, int> baseline = Counted(before);
    const int baselineDraws = Count("DynamicVBO::DrawChunk");
    ASSERT_GE(baseline.first, 0);

    ASSERT_TRUE(MakeShader(kFixedShader)->IsSupported());
    ASSERT_TRUE(MakeShader(kProgramShader)->IsSupported());
    const int keyword = keywords::Create("WARM_OTHER");
    g_ShaderKeywords.Enable(keyword);
    const ShaderKeywordSet keywordsBefore = g_ShaderKeywords;
    m_Device.ClearCalls();
    LogCapture log(LogCapture::kConsoleLines);
    WarmupAllShaders();

    // One chunk of three zeroed vertices of all six channels, drawn as a strip.
    EXPECT_EQ(1, Count("DynamicVBO::GetChunk 63 3 0 1"));
    EXPECT_EQ(1, Count("DynamicVBO::ReleaseChunk 3 0"));
    const std::vector<uint8_t>& arena = m_Device.GetRecordingDynamicVBO().vertexArena;
    EXPECT_EQ(180u, arena.size());
    EXPECT_TRUE(std::all_of(arena.begin(), arena.end(), [](uint8_t b) { return b == 0; }));
    // Three fixed-function passes and the two variants of the vertex program; the grab pass adds nothing.
    EXPECT_EQ(baselineDraws + 5, Count("DynamicVBO::DrawChunk"));
    EXPECT_EQ(1, Count("Vertex program !!ARBvp1.0 plain"));
    EXPECT_EQ(1, Count("Vertex program !!ARBvp1.0 warm"));
    EXPECT_EQ(std::make_pair(baseline.first + 2, baseline.second + 5), Counted(log));
    EXPECT_EQ(keywordsBefore, g_ShaderKeywords);
}

TEST_F(ShaderWarmupTest, MatricesArePutBack)
{
    MakeShader(kFixedShader);
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.m_Data[0] = 3.0F;
    m_Device.SetProjectionMatrix(projection);
    WarmupAllShaders();
    EXPECT_EQ(0, std::memcmp(projection.GetPtr(), m_Device.GetProjectionMatrix(), sizeof(float) * 16));
}

TEST_F(ShaderWarmupTest, NothingWithoutVertexBufferRoom)
{
    MakeShader(kFixedShader);
    m_Device.GetRecordingDynamicVBO().refuseChunks = true;
    m_Device.ClearCalls();
    LogCapture log(LogCapture::kConsoleLines);
    WarmupAllShaders();
    EXPECT_EQ(0, Count("DynamicVBO::DrawChunk"));
    EXPECT_EQ(std::make_pair(-1, -1), Counted(log));
}

// A pass that a second shader takes over by name is the same pass: drawn once.
TEST_F(ShaderWarmupTest, APassSharedByTwoShadersIsDrawnOnce)
{
    LogCapture before(LogCapture::kConsoleLines);
    WarmupAllShaders();
    const std::pair<int, int> baseline = Counted(before);
    ScriptMapper* mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper), 0, kMemBaseObject, kObjectCreateDefault));
    m_Objects.push_back(mapper->GetInstanceID());
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    Shader* base = MakeShader("Shader \"Warm/Base\" { SubShader { Pass { Name \"SHARED\" Color (1,1,1,1) } } }");
    mapper->AddShader(*base);
    Shader* user = MakeShader("Shader \"Warm/User\" { SubShader { UsePass \"Warm/Base/SHARED\" Pass { Color (0,0,0,1) } } }");
    ASSERT_TRUE(base->IsSupported());
    ASSERT_TRUE(user->IsSupported());
    ASSERT_EQ(2, user->GetParsedShader()->GetSubShader(0).GetTotalPassCount());
    ASSERT_EQ(base->GetParsedShader()->GetSubShader(0).GetPass(0), user->GetParsedShader()->GetSubShader(0).GetPass(0));
    m_Device.ClearCalls();
    LogCapture log(LogCapture::kConsoleLines);
    WarmupAllShaders();
    EXPECT_EQ(std::make_pair(baseline.first + 2, baseline.second + 2), Counted(log));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
}
