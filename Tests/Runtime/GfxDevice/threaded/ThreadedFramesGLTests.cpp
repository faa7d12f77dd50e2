// The same frames on llvmpipe in the three ways the device can run: the OpenGL device directly, the
// client forwarding to it, and the client feeding a render thread. The frames read back must be
// identical bit for bit, and the threaded one must not be blank.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/tintcraft/Library/PropertySheet.h"
#include "External/tintcraft/Library/TintcraftSetup.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"

using Tintcraft::FastPropertyName;

namespace
{
const int kFrameSize = 64;

class ThreadedFramesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelClassesOnly);
    }
    void TearDown() override { StopObjectModel(); }
};
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ThreadedFramesEnvironment);

const char* const kTintShader = "Shader \"Tint\" { Properties { _Color (\"Color\", Color) = (0,0,1,1) }\n"
                                "SubShader { Pass { Cull Off ZTest Always ZWrite Off\n"
                                "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                                "#ifdef VERTEX\n"
                                "void main() { gl_Position = gl_Vertex; }\n"
                                "#endif\n"
                                "#ifdef FRAGMENT\n"
                                "uniform vec4 _Color;\n"
                                "uniform vec4 _GlobalTint;\n"
                                "void main() { gl_FragColor = _Color * _GlobalTint; }\n"
                                "#endif\n"
                                "\" } } } } }";

const char* const kUnlitShader = "Shader \"Unlit\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                 "SubShader { Pass { Cull Off ZTest Always ZWrite Off Lighting Off SetTexture [_MainTex] { combine texture } } } }";

Shader* FramesMakeShader(const char* text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(text);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    return shader;
}

void FramesDestroyTestObjects()
{
    for (int classID : {int(ClassID(Material)), int(ClassID(Shader)), int(ClassID(Texture))})
    {
        std::vector<int> ids;
        Object::FindAllDerivedObjects(classID, &ids);
        for (int id : ids)
            if (Object* object = Object::IDToPointerNoThreadCheck(id))
                DestroySingleObject(object);
    }
}

// A quad from (x0, y0) to (x1, y1) in clip space, one colour, a normal facing the viewer.
void FramesImmediateQuad(GfxDevice& device, float x0, float y0, float x1, float y1, const float color[4])
{
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateColor(color[0], color[1], color[2], color[3]);
        device.ImmediateNormal(0, 0, 1);
        device.ImmediateTexCoordAll(uv[i][0], uv[i][1], 0);
        device.ImmediateVertex(corners[i][0], corners[i][1], 0);
    }
    device.ImmediateEnd();
}

struct FramesQuadVertex
{
    float x, y, z;
    uint8_t rgba[4];
};

void FramesQuadVertices(FramesQuadVertex out[4], float x0, float y0, float x1, float y1, uint8_t r, uint8_t g, uint8_t b)
{
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y1}};
    for (int i = 0; i < 4; ++i)
        out[i] = {corners[i][0], corners[i][1], 0, {r, g, b, 255}};
}

ChannelAssigns FramesPositionAndColor()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}

// Combiners without stages: setting them turns every texture unit off.
TextureCombinersHandle s_FramesNoTextures;

void FramesPlainState(GfxDevice& device)
{
    Matrix4x4f identity;
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity.GetPtr());
    device.SetWorldMatrix(identity.GetPtr());
    device.SetFFLighting(false, false, kColorMatDisabled);
    device.DisableFog();
    GfxRasterState raster;
    raster.cullMode = kCullOff;
    device.SetRasterState(device.CreateRasterState(raster));
    GfxDepthState depth;
    depth.depthFunc = kFuncDisabled;
    depth.depthWrite = false;
    device.SetDepthState(device.CreateDepthState(depth));
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);
    Tintcraft::SubProgram* none[kShaderTypeCount] = {};
    device.SetShaders(none, nullptr);
    device.SetTextureCombiners(s_FramesNoTextures, nullptr);
}

// Every kind of work the frames of a game send: state objects, fixed-function lighting, a GLSL program
// with a material value and a global one (recorded into a display list by the material and patched at
// each call), texture combiners over a texture upload larger than half the command queue, a render
// target, vertex-buffer updates and maps, dynamic chunks and immediate geometry.
std::vector<uint8_t> FramesDrawScene(GfxDevice& device)
{
    device.SetViewport(0, 0, kFrameSize, kFrameSize);
    const float black[4] = {0, 0, 0, 0};
    device.Clear(kGfxClearAll, black, 1.0f, 0);
    s_FramesNoTextures = device.CreateTextureCombiners(0, nullptr, nullptr, false, false);
    EXPECT_TRUE(s_FramesNoTextures.IsValid());
    FramesPlainState(device);

    // Alpha blending over an immediate quad.
    const float red[4] = {1, 0, 0, 1};
    FramesImmediateQuad(device, -1, -1, -0.5f, -0.5f, red);
    GfxBlendState blend;
    blend.srcBlend = kBlendSrcAlpha;
    blend.dstBlend = kBlendOneMinusSrcAlpha;
    device.SetBlendState(device.CreateBlendState(blend), 0.0f);
    const float halfGreen[4] = {0, 1, 0, 0.5f};
    FramesImmediateQuad(device, -1, -1, -0.75f, -0.5f, halfGreen);
    device.SetBlendState(device.CreateBlendState(GfxBlendState()), 0.0f);

    // A fixed-function directional light on a white material.
    device.SetFFLighting(true, false, kColorMatDisabled);
    const float ambient[4] = {0.1f, 0.1f, 0.1f, 1};
    device.SetAmbient(ambient);
    const float white[4] = {1, 1, 1, 1};
    const float dark[4] = {0, 0, 0, 1};
    device.SetMaterial(white, white, dark, dark, 0.0f);
    GfxVertexLight light;
    light.position[0] = 0.3f;
    light.position[1] = 0.4f;
    light.position[2] = 1;
    light.position[3] = 0;
    light.color[0] = 0.8f;
    light.color[1] = 0.6f;
    light.color[2] = 0.4f;
    light.color[3] = 1;
    light.type = 1;
    device.SetLight(0, light);
    device.DisableLights(1);
    FramesImmediateQuad(device, -0.5f, -1, 0, -0.5f, white);
    device.SetFFLighting(false, false, kColorMatDisabled);

    // A GLSL program: the material's colour times a global tint. The second pass replays the material's
    // display list with the global changed in between.
    Shader* tint = FramesMakeShader(kTintShader);
    EXPECT_TRUE(tint->IsSupported());
    Nerin::Material* tinted = Nerin::Material::CreateMaterial(tint, 0);
    tinted->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 1, 0.5f, 1));
    Tintcraft::g_GlobalProperties->SetVector(FastPropertyName("_GlobalTint"), 1, 0.5f, 1, 1);
    tinted->SetPass(0);
    FramesImmediateQuad(device, 0, -1, 0.5f, -0.5f, white);
    Tintcraft::g_GlobalProperties->SetVector(FastPropertyName("_GlobalTint"), 0.25f, 1, 1, 1);
    tinted->SetPass(0);
    FramesImmediateQuad(device, 0.5f, -1, 1, -0.5f, white);
    tinted->SetPass(0);
    FramesPlainState(device);

    // Texture combiners over a 1100 x 1000 texture (4,400,000 bytes: streamed through the queue).
    Shader* unlit = FramesMakeShader(kUnlitShader);
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(1100, 1000, kTexFormatRGBA32, 0, 1));
    uint8_t* texels = texture->GetRawImageData();
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1100; ++x)
        {
            uint8_t* t = texels + (size_t(y) * 1100 + x) * 4;
            t[0] = uint8_t(x * 255 / 1099);
            t[1] = uint8_t(y * 255 / 999);
            t[2] = uint8_t((x ^ y) & 0xFF);
            t[3] = 255;
        }
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->Apply(false, false);
    Nerin::Material* textured = Nerin::Material::CreateMaterial(unlit, 0);
    textured->SetTexture(FastPropertyName("_MainTex"), texture);
    textured->SetPass(0);
    FramesImmediateQuad(device, -1, -0.5f, 0, 0.5f, white);
    FramesPlainState(device);

    // A render target cleared and drawn into, then drawn on screen as a texture.
    RenderTexture* target = CreateObjectFromCode<RenderTexture>();
    target->SetWidth(32);
    target->SetHeight(32);
    EXPECT_TRUE(target->Create());
    RenderTexture::SetActive(target);
    const float blue[4] = {0, 0, 1, 1};
    device.Clear(kGfxClearAll, blue, 1.0f, 0);
    FramesPlainState(device);
    const float yellow[4] = {1, 1, 0, 1};
    FramesImmediateQuad(device, -0.5f, -0.5f, 0.5f, 0.5f, yellow);
    RenderTexture::SetActive(nullptr);
    device.SetViewport(0, 0, kFrameSize, kFrameSize);
    textured->SetTexture(FastPropertyName("_MainTex"), target);
    textured->SetPass(0);
    FramesImmediateQuad(device, 0, -0.5f, 0.5f, 0, white);
    FramesPlainState(device);

    // A vertex buffer: uploaded, drawn, its colours rewritten through a mapped stream, drawn again.
    VBO* vbo = device.CreateVBO();
    vbo->SetVertexStreamMode(0, VBO::kStreamModeDynamic);
    FramesQuadVertex quad[4];
    FramesQuadVertices(quad, 0.5f, -0.5f, 1, 0, 0, 255, 255);
    VertexBufferData vertices;
    vertices.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    vertices.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 1};
    vertices.streams[0].channelMask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor);
    vertices.streams[0].stride = sizeof(FramesQuadVertex);
    vertices.buffer = reinterpret_cast<uint8_t*>(quad);
    vertices.bufferSize = sizeof(quad);
    vertices.vertexCount = 4;
    vbo->UpdateVertexData(vertices);
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    IndexBufferData ib;
    ib.indices = indices;
    ib.count = 6;
    vbo->UpdateIndexData(ib);
    vbo->DrawVBO(FramesPositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    VertexStreamData mapped;
    if (vbo->MapVertexStream(mapped, 0))
    {
        FramesQuadVertex* v = reinterpret_cast<FramesQuadVertex*>(mapped.buffer);
        for (int i = 0; i < 4; ++i)
        {
            v[i].x -= 1.5f;
            v[i].y += 0.5f;
            v[i].rgba[0] = 255;
            v[i].rgba[1] = 128;
        }
        vbo->UnmapVertexStream(0);
    }
    else
        ADD_FAILURE() << "a dynamic stream maps";
    vbo->DrawVBO(FramesPositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    device.DeleteVBO(vbo);

    // A dynamic chunk of two triangles.
    DynamicVBO& dynamic = device.GetDynamicVBO();
    void* chunkVertices = nullptr;
    void* chunkIndices = nullptr;
    if (dynamic.GetChunk((1u << kShaderChannelVertex) | (1u << kShaderChannelColor), 4, 6, DynamicVBO::kDrawIndexedTriangles, &chunkVertices,
                         &chunkIndices))
    {
        FramesQuadVertex chunk[4];
        FramesQuadVertices(chunk, 0.5f, 0, 1, 0.5f, 200, 100, 50);
        std::memcpy(chunkVertices, chunk, sizeof(chunk));
        std::memcpy(chunkIndices, indices, sizeof(indices));
        dynamic.ReleaseChunk(4, 6);
        dynamic.DrawChunk(FramesPositionAndColor());
    }
    else
        ADD_FAILURE() << "a dynamic chunk";

    // Immediate geometry with a scissor rectangle.
    device.SetScissorRect(0, 48, 32, 16);
    const float magenta[4] = {1, 0, 1, 1};
    FramesImmediateQuad(device, -1, 0.5f, 1, 1, magenta);
    device.DisableScissor();

    std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4, 0);
    EXPECT_TRUE(device.CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
    device.DeleteTextureCombiners(s_FramesNoTextures);
    FramesDestroyTestObjects();
    return pixels;
}

// Makes the device the way the player does for the given flags, on a headless 64 x 64 context.
std::vector<uint8_t> FramesRender(uint32_t flags, GfxThreadingMode expectedMode)
{
    SetGLContextBackend(kGLContextBackendEGL);
    RegisterGfxDeviceGL();
    gGraphicsCaps = GraphicsCaps();
    GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGL, flags);
    EXPECT_NE(nullptr, device);
    if (device == nullptr)
        return {};
    EXPECT_EQ(expectedMode, GetGfxThreadingMode());
    SetGfxDevice(device);
    gGraphicsCaps.SharedCapsPostInitialize();
    Tintcraft::InitTintcraft();
    static GraphicsContextHandle s_Context;
    if (!s_Context.IsValid())
    {
        int antiAlias = 0;
        s_Context = MakeNewContext(kFrameSize, kFrameSize, 0, false, true, kDepthFormat24, &antiAlias, false);
    }
    EXPECT_TRUE(s_Context.IsValid());
    SetMainGraphicsContext(s_Context);
    ActivateGraphicsContext(s_Context, false, 0);
    device->BeginFrame();
    std::vector<uint8_t> first = FramesDrawScene(*device);
    std::vector<uint8_t> second = FramesDrawScene(*device);
    EXPECT_EQ(first, second) << "a second frame with every object made anew";
    device->EndFrame();
    device->FinishRendering();
    DestroyGfxDevice();
    SetGfxDevice(nullptr);
    // The render thread has given the context up; the next device takes it on this thread.
    ActivateGraphicsContext(s_Context, true, 0);
    return first;
}
} // namespace

TEST(ThreadedFramesGL, TheThreeModesDrawTheSameFrames)
{
    const std::vector<uint8_t> direct = FramesRender(kGfxCreateFlagDirect, kGfxThreadingModeDirect);
    ASSERT_FALSE(direct.empty());
    const std::vector<uint8_t> forwarded = FramesRender(0, kGfxThreadingModeNonThreaded);
    const std::vector<uint8_t> threaded = FramesRender(kGfxCreateFlagThreaded, kGfxThreadingModeThreaded);
    int lit = 0;
    for (size_t i = 0; i < direct.size(); i += 4)
        lit += direct[i] != 0 || direct[i + 1] != 0 || direct[i + 2] != 0;
    EXPECT_GT(lit, kFrameSize * kFrameSize / 2) << "most of the frame is drawn";
    auto firstDifference = [&](const std::vector<uint8_t>& other) {
        std::string text;
        int shown = 0;
        for (size_t i = 0; i < direct.size() && i < other.size() && shown < 12; i += 4)
            if (std::memcmp(&direct[i], &other[i], 4) != 0)
            {
                text += " (" + std::to_string((i / 4) % kFrameSize) + "," + std::to_string((i / 4) / kFrameSize) + "): " +
                        std::to_string(direct[i]) + "," + std::to_string(direct[i + 1]) + "," + std::to_string(direct[i + 2]) + "," +
                        std::to_string(direct[i + 3]) + " vs " + std::to_string(other[i]) + "," + std::to_string(other[i + 1]) + "," +
                        std::to_string(other[i + 2]) + "," + std::to_string(other[i + 3]);
                ++shown;
            }
        return text;
    };
    EXPECT_TRUE(direct == forwarded) << "client without a render thread:" << firstDifference(forwarded);
    EXPECT_TRUE(forwarded == threaded) << "client with and without a render thread:" << firstDifference(threaded);
    EXPECT_TRUE(direct == threaded) << "client with a render thread:" << firstDifference(threaded);
    // Spot checks that the draws happened at all: the immediate red quad and the scissored magenta strip.
    auto at = [&](const std::vector<uint8_t>& p, int x, int y) { return p.data() + (size_t(y) * kFrameSize + x) * 4; };
    EXPECT_EQ(255, at(threaded, 12, 2)[0]);
    EXPECT_EQ(255, at(threaded, 4, 60)[2]);
    EXPECT_EQ(0, at(threaded, 40, 60)[2]) << "outside the scissor rectangle";
}
