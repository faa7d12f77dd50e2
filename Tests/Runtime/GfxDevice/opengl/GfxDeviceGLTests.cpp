// The OpenGL device on Mesa: every test draws into the 64x64 pbuffer of the test context and reads the
// pixels back. Expected colours come from the fixed-function formulas, not from earlier runs.
//
// Sections:
//   Capabilities, clears and immediate drawing
//   Render state
//   Lights and fog
//   Textures
//   Meshes and dynamic chunks
//   Frames, contexts and more state

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <EGL/egl.h>
#include <cstring>
#include <vector>

#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/ChannelsGL.h"
#include "Runtime/GfxDevice/opengl/GLAssert.h"
#include "Runtime/GfxDevice/opengl/NullVBO.h"
#include "Tests/Support/Engine/LogCapture.h"

using gltest::ExpectPixel;
using gltest::kSize;

namespace
{
const float kRed[4] = {1, 0, 0, 1};
const float kGreen[4] = {0, 1, 0, 1};
const float kWhite[4] = {1, 1, 1, 1};
}

// ---- Capabilities, clears and immediate drawing

TEST_F(GLDeviceTest, CapabilitiesComeFromTheLiveContext)
{
    EXPECT_FALSE(gGraphicsCaps.rendererString.empty());
    EXPECT_NE(gGraphicsCaps.fixedVersionString.find("OpenGL "), std::string::npos);
    EXPECT_TRUE(gGraphicsCaps.gl.hasVertexBufferObject);
    EXPECT_TRUE(gGraphicsCaps.hasMultiTexture);
    EXPECT_GE(gGraphicsCaps.maxTexUnits, 2);
    EXPECT_FALSE(gGraphicsCaps.gl.hasAppleFlushBufferRange);
    EXPECT_GT(gGraphicsCaps.videoMemoryMB, 0.0f);
}

#if !defined(NDEBUG)
// A failing call is logged with its own text, file and line, and its error no longer pends for whoever
// reads glGetError next; a call without an error logs nothing.
TEST_F(GLDeviceTest, DebugErrorCheckNamesTheFailingCall)
{
    ASSERT_EQ(GLCheckErrors(nullptr, __FILE__, __LINE__), GLenum(GL_NO_ERROR));
    LogCapture log;
    GL_CHK(glDepthFunc(GL_LESS));
    EXPECT_TRUE(log.Messages().empty());

    const int line = __LINE__ + 1;
    GL_CHK(glEnable(0x7FFF));
    ASSERT_EQ(log.Messages().size(), 1u);
    const std::string expected = std::string("OpenGL error 0x0500 (GL_INVALID_ENUM) after glEnable(0x7FFF) at ") + __FILE__ + ":" + std::to_string(line);
    EXPECT_EQ(log.Messages()[0], expected);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    glTexParameteri(GL_TEXTURE_2D, 0x7FFF, 0);
    EXPECT_EQ(GLAssert(), GLenum(GL_INVALID_ENUM));
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[1].rfind("OpenGL error 0x0500 (GL_INVALID_ENUM) at ", 0), 0u) << log.Messages()[1];
}
#endif

TEST_F(GLDeviceTest, ClearHonoursFlagsAndScissor)
{
    const float blue[4] = {0, 0, 1, 1};
    device->Clear(kGfxClearColor, blue, 1.0f, 0);
    ExpectPixel(5, 5, {0, 0, 255, 255}, 0);

    device->SetScissorRect(0, 0, 16, 16);
    EXPECT_TRUE(device->IsScissorEnabled());
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    device->DisableScissor();
    ExpectPixel(8, 8, {255, 0, 0, 255}, 0);
    ExpectPixel(40, 40, {0, 0, 255, 255}, 0);

    // Only the stencil bit: the colour stays.
    device->Clear(kGfxClearStencil, kGreen, 1.0f, 3);
    ExpectPixel(40, 40, {0, 0, 255, 255}, 0);
}

TEST_F(GLDeviceTest, ViewportLimitsDrawing)
{
    device->SetViewport(0, 0, 32, 32);
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 32);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kRed);
    ExpectPixel(16, 16, {255, 0, 0, 255}, 0);
    ExpectPixel(48, 48, {0, 0, 0, 0}, 0);
}

TEST_F(GLDeviceTest, ImmediateQuadsAreDrawnAndCounted)
{
    device->GetFrameStats().BeginFrameStats();
    device->GetFrameStats().ResetFrame();
    device->ImmediateBegin(kPrimitiveQuads);
    const float quads[2][4] = {{-1, -1, 0, 0}, {0, 0, 1, 1}};
    for (const float* q : quads)
    {
        device->ImmediateColor(0, 1, 0, 1);
        device->ImmediateVertex(q[0], q[1], 0);
        device->ImmediateVertex(q[2], q[1], 0);
        device->ImmediateVertex(q[2], q[3], 0);
        device->ImmediateVertex(q[0], q[3], 0);
    }
    device->ImmediateEnd();
    ExpectPixel(10, 10, {0, 255, 0, 255}, 0);
    ExpectPixel(50, 50, {0, 255, 0, 255}, 0);
    ExpectPixel(10, 50, {0, 0, 0, 0}, 0);
    const GfxDeviceStats::DrawStats& draw = device->GetFrameStats().GetDrawStats();
    EXPECT_EQ(draw.calls, 1);
    EXPECT_EQ(draw.tris, 4);
    EXPECT_EQ(draw.trisSent, 4);
    EXPECT_EQ(draw.verts, 8);

    // A line strip draws but adds nothing; an empty immediate block does nothing at all.
    device->ImmediateBegin(kPrimitiveLineStrip);
    device->ImmediateVertex(-1, 0, 0);
    device->ImmediateVertex(1, 0, 0);
    device->ImmediateEnd();
    device->ImmediateBegin(kPrimitiveTriangles);
    device->ImmediateEnd();
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 1);
    device->GetFrameStats().EndClientFrameStats();
}

// ---- Render state

TEST_F(GLDeviceTest, EqualDepthStateIsAppliedAgainAfterInvalidation)
{
    GfxDepthState desc;
    desc.depthFunc = kFuncLess;
    desc.depthWrite = true;
    const DeviceDepthState* state = device->CreateDepthState(desc);
    device->SetDepthState(state);
    ASSERT_TRUE(glIsEnabled(GL_DEPTH_TEST));

    // Something outside the device changes OpenGL and says so with InvalidateState.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    device->InvalidateState();
    device->SetDepthState(state);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
    device->SetViewport(0, 0, kSize, kSize);
}

TEST_F(GLDeviceTest, EqualStatesAreNotSentTwice)
{
    GfxBlendState alpha;
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    const DeviceBlendState* blend = device->CreateBlendState(alpha);
    EXPECT_EQ(device->CreateBlendState(alpha), blend);
    GfxBlendState alphaToMask = alpha;
    alphaToMask.alphaToMask = true;
    EXPECT_NE(device->CreateBlendState(alphaToMask), blend);
    device->SetBlendState(blend, 0.0f);
    ASSERT_TRUE(glIsEnabled(GL_BLEND));
    // The cache believes blending is on; an equal request makes no call, so the outside change stays.
    glDisable(GL_BLEND);
    device->SetBlendState(blend, 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // A different alpha reference re-applies the alpha test only.
    device->SetBlendState(blend, 0.5f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // Invalidation forgets the current object: the same state reaches OpenGL again.
    device->InvalidateState();
    device->SetBlendState(blend, 0.5f);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    device->SetViewport(0, 0, kSize, kSize);
}

TEST_F(GLDeviceTest, OneZeroBlendingIsOffWhateverTheOperation)
{
    GfxBlendState opaque;
    opaque.blendOp = kBlendOpMin;
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    GfxBlendState alpha;
    alpha.srcBlend = kBlendSrcAlpha;
    device->SetBlendState(device->CreateBlendState(alpha), 0.0f);
    ASSERT_TRUE(glIsEnabled(GL_BLEND));
    device->SetBlendState(device->CreateBlendState(opaque), 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

TEST_F(GLDeviceTest, AlphaBlendingMixesWithTheTarget)
{
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    GfxBlendState alpha;
    alpha.srcBlend = alpha.srcBlendAlpha = kBlendSrcAlpha;
    alpha.dstBlend = alpha.dstBlendAlpha = kBlendOneMinusSrcAlpha;
    device->SetBlendState(device->CreateBlendState(alpha), 0.0f);
    const float halfGreen[4] = {0, 1, 0, 0.5f};
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, halfGreen);
    ExpectPixel(32, 32, {128, 128, 0, 191}, 1);
}

TEST_F(GLDeviceTest, DepthTestKeepsTheNearerSurface)
{
    GfxDepthState less;
    less.depthFunc = kFuncLess;
    device->SetDepthState(device->CreateDepthState(less));
    gltest::DrawQuad(*device, -1, -1, 1, 1, -0.5f, kRed);   // nearer
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0.5f, kGreen);  // behind, rejected
    ExpectPixel(32, 32, {255, 0, 0, 255}, 0);
}

// ---- Lights and fog

TEST_F(GLDeviceTest, DirectionalLightShadesByItsColour)
{
    device->SetFFLighting(true, false, kColorMatDisabled);
    const float black[4] = {0, 0, 0, 1};
    device->SetMaterial(black, kWhite, black, black, 0.0f);
    device->SetAmbient(black);
    GfxVertexLight light;
    light.type = 1;
    // Pointing down -z at the quad; the device passes directions negated to OpenGL.
    light.position[0] = 0;
    light.position[1] = 0;
    light.position[2] = -1;
    light.position[3] = 0;
    light.color[0] = 0.5f;
    light.color[1] = 0.25f;
    light.color[2] = 1.0f;
    light.color[3] = 1.0f;
    device->SetLight(0, light);
    device->DisableLights(1);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kWhite);
    ExpectPixel(32, 32, {128, 64, 255, 255}, 1);

    // Built-in light vectors of light 0 follow.
    const Vector4f& color = device->GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0);
    EXPECT_FLOAT_EQ(color.x, 0.5f);
    EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVectorParam(kShaderVecLightPosition0).w, 0.0f);

    // Without lights only the ambient term is left.
    device->DisableLights(0);
    EXPECT_FLOAT_EQ(device->GetBuiltinParamValues().GetVectorParam(kShaderVecLightColor0).x, 0.0f);
    const float grey[4] = {0.25f, 0.25f, 0.25f, 1};
    device->SetAmbient(grey);
    device->SetMaterial(kWhite, kWhite, black, black, 0.0f);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kWhite);
    ExpectPixel(32, 32, {64, 64, 64, 255}, 1);
    device->SetFFLighting(false, false, kColorMatDisabled);
}

TEST_F(GLDeviceTest, SpotLightConeAndShininessAreTranslated)
{
    GfxVertexLight spot;
    spot.spotAngle = 60.0f;
    spot.color[0] = 1;
    device->SetLight(2, spot);
    GLfloat cutoff = 0, exponent = 0;
    glGetLightfv(GL_LIGHT2, GL_SPOT_CUTOFF, &cutoff);
    glGetLightfv(GL_LIGHT2, GL_SPOT_EXPONENT, &exponent);
    EXPECT_FLOAT_EQ(cutoff, 30.0f);
    EXPECT_FLOAT_EQ(exponent, 12.0f);
    device->DisableLights(0);

    struct Case
    {
        float shininess;
        float sent;
    };
    const Case cases[] = {{2.0f, 128.0f}, {-1.0f, 0.0f}, {0.5f, 64.0f}};
    const float c[4] = {0.1f, 0.2f, 0.3f, 1};
    for (const Case& k : cases)
    {
        device->SetMaterial(c, c, c, c, k.shininess);
        GLfloat sent = -1;
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &sent);
        EXPECT_FLOAT_EQ(sent, k.sent) << k.shininess;
    }
}

TEST_F(GLDeviceTest, ColorMaterialLeavesItsColoursUncached)
{
    const float a[4] = {0.1f, 0.1f, 0.1f, 1}, d[4] = {0.2f, 0.2f, 0.2f, 1}, s[4] = {0.3f, 0.3f, 0.3f, 1}, e[4] = {0.4f, 0.4f, 0.4f, 1};
    device->SetFFLighting(true, false, kColorMatAmbientAndDiffuse);
    device->SetMaterial(a, d, s, e, 0.0f);
    const DeviceStateGL& state = device->GetState();
    EXPECT_EQ(state.matAmbient.x, -1.0f);
    EXPECT_EQ(state.matDiffuse.x, -1.0f);
    EXPECT_FLOAT_EQ(state.matSpecular.x, 0.3f);
    EXPECT_FLOAT_EQ(state.matEmissive.x, 0.4f);
    device->SetFFLighting(true, false, kColorMatEmission);
    device->SetMaterial(a, d, s, e, 0.0f);
    EXPECT_EQ(state.matEmissive.x, -1.0f);
    EXPECT_FLOAT_EQ(state.matAmbient.x, 0.1f);
    device->SetFFLighting(true, false, kColorMatDisabled);
    EXPECT_EQ(state.matSpecular.x, -1.0f);
    device->SetFFLighting(false, false, kColorMatDisabled);
}

TEST_F(GLDeviceTest, LinearFogBlendsTowardsItsColour)
{
    GfxFogParams fog;
    fog.mode = kFogLinear;
    fog.color[0] = 0;
    fog.color[1] = 0;
    fog.color[2] = 1;
    fog.color[3] = 1;
    fog.start = 0.0f;
    fog.end = 2.0f;
    fog.density = 1.0f;
    device->EnableFog(fog);
    // With identity matrices the eye distance of a vertex at z is |z|: z = -1 is half-way into the fog.
    gltest::DrawQuad(*device, -1, -1, 1, 1, -1.0f + 1e-3f, kRed);
    ExpectPixel(32, 32, {128, 0, 127, 255}, 2);
    device->DisableFog();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0.5f, kRed);
    ExpectPixel(32, 32, {255, 0, 0, 255}, 0);
}

// ---- Textures

namespace
{
// A 2x2 texture (red, green / blue, white) made straight through OpenGL and entered in the ID map.
TextureID MakeCheckerTexture(GLuint& outName)
{
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    glGenTextures(1, &outName);
    glBindTexture(GL_TEXTURE_2D, outName);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glBindTexture(GL_TEXTURE_2D, 0);
    const TextureID id = GetGfxDevice().CreateTextureID();
    TextureIdMap::UpdateTexture(id, intptr_t(outName));
    return id;
}
}

TEST_F(GLDeviceTest, TextureUnitSamplesTheBoundTexture)
{
    GLuint name = 0;
    const TextureID id = MakeCheckerTexture(name);
    device->SetTextureParams(id, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false, kTexColorSpaceLinear);
    GLint minFilter = 0, wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(wrap, GL_CLAMP_TO_EDGE);

    device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, identity.GetPtr());
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kWhite);
    ExpectPixel(10, 10, {255, 0, 0, 255}, 0);
    ExpectPixel(50, 10, {0, 255, 0, 255}, 0);
    ExpectPixel(10, 50, {0, 0, 255, 255}, 0);
    ExpectPixel(50, 50, {255, 255, 255, 255}, 0);

    // Deleting the texture forgets the unit's binding.
    EXPECT_EQ(device->GetState().textures[0].texID, int(name));
    device->DeleteTexture(id);
    EXPECT_EQ(device->GetState().textures[0].texID, -1);
    EXPECT_EQ(device->GetNativeTexturePointer(id), 0);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

namespace
{
Matrix4x4f TextureMatrixOfUnit(int unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    Matrix4x4f m;
    glGetFloatv(GL_TEXTURE_MATRIX, m.GetPtr());
    glActiveTexture(GL_TEXTURE0);
    return m;
}

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, 0.0f));
    return m;
}

void SetTextureMatrixOfUnit(GfxDeviceGL& device, int unit, const Matrix4x4f& m)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    device.SetTextureTransform(unit, kTexDim2D, kTexGenDisabled, false, m.GetPtr());
    glActiveTexture(GL_TEXTURE0);
}
}

TEST_F(GLDeviceTest, EachUnitKeepsItsTextureMatrixAndAnEqualOneIsNotLoadedAgain)
{
    const Matrix4x4f a = Translation(0.25f, 0.5f), b = Translation(-1.0f, 2.0f);
    SetTextureMatrixOfUnit(*device, 0, a);
    SetTextureMatrixOfUnit(*device, 1, b);
    EXPECT_EQ(0, std::memcmp(TextureMatrixOfUnit(0).GetPtr(), a.GetPtr(), sizeof(float) * 16));
    EXPECT_EQ(0, std::memcmp(TextureMatrixOfUnit(1).GetPtr(), b.GetPtr(), sizeof(float) * 16));
    // A matrix changed outside the device stays while the same one is asked for again on its unit ...
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    SetTextureMatrixOfUnit(*device, 0, a);
    EXPECT_EQ(0, std::memcmp(TextureMatrixOfUnit(0).GetPtr(), Matrix4x4f::identity.GetPtr(), sizeof(float) * 16));
    // ... and another matrix, or the same one after InvalidateState, reaches OpenGL.
    SetTextureMatrixOfUnit(*device, 0, b);
    EXPECT_EQ(0, std::memcmp(TextureMatrixOfUnit(0).GetPtr(), b.GetPtr(), sizeof(float) * 16));
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    device->InvalidateState();
    SetTextureMatrixOfUnit(*device, 0, b);
    EXPECT_EQ(0, std::memcmp(TextureMatrixOfUnit(0).GetPtr(), b.GetPtr(), sizeof(float) * 16));
    SetTextureMatrixOfUnit(*device, 0, Matrix4x4f::identity);
    SetTextureMatrixOfUnit(*device, 1, Matrix4x4f::identity);
    device->SetViewport(0, 0, kSize, kSize);
}

TEST_F(GLDeviceTest, TrilinearWithoutMipMapsIsBilinear)
{
    GLuint name = 0;
    const TextureID id = MakeCheckerTexture(name);
    device->SetTextureParams(id, kTexDim2D, kTexFilterTrilinear, kTexWrapRepeat, 1, false, kTexColorSpaceLinear);
    GLint minFilter = 0, magFilter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    device->DeleteTexture(id);
}

TEST_F(GLDeviceTest, ClearingCombinersDisablesEveryUnit)
{
    GLuint name = 0;
    const TextureID id = MakeCheckerTexture(name);
    device->SetTexture(kShaderFragment, 1, 1, id, kTexDim2D, 0.0f);
    EXPECT_EQ(device->GetState().textures[1].texDim, kTexDim2D);
    device->SetTextureCombinersThreadable(TextureCombinersHandle(), nullptr, nullptr);
    EXPECT_EQ(device->GetState().textures[1].texDim, 0);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    EXPECT_EQ(active, GL_TEXTURE0);
    NERINGL_glActiveTextureARB(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    NERINGL_glActiveTextureARB(GL_TEXTURE0);
    device->DeleteTexture(id);
}

// ---- Meshes and dynamic chunks

namespace
{
// Two triangles covering the left half of the target, with positions and colours interleaved.
struct MeshVertex
{
    float x, y, z;
    uint8_t rgba[4];
};

VertexBufferData MakeHalfScreenMesh(std::vector<MeshVertex>& vertices)
{
    vertices = {{-1, -1, 0, {0, 255, 0, 255}}, {0, -1, 0, {0, 255, 0, 255}}, {0, 1, 0, {0, 255, 0, 255}}, {-1, 1, 0, {0, 255, 0, 255}}};
    VertexBufferData data;
    data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    data.channels[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    data.streams[0].channelMask = kShaderChannelMaskVertex | kShaderChannelMaskColor;
    data.streams[0].offset = 0;
    data.streams[0].stride = sizeof(MeshVertex);
    data.buffer = reinterpret_cast<uint8_t*>(vertices.data());
    data.bufferSize = uint32_t(vertices.size() * sizeof(MeshVertex));
    data.vertexCount = uint32_t(vertices.size());
    return data;
}

ChannelAssigns PositionAndColor()
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    channels.Bind(kShaderChannelColor, kVertexCompColor);
    return channels;
}
}

TEST_F(GLDeviceTest, BufferObjectAndClientMemoryMeshesDrawAlike)
{
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    IndexBufferData indexData;
    indexData.indices = indices;
    indexData.count = 6;
    struct Case
    {
        const char* name;
        bool clientMemory;
    };
    const Case cases[] = {{"buffer object", false}, {"client memory", true}};
    for (const Case& c : cases)
    {
        gltest::ResetScene(*device);
        VBO* vbo = c.clientMemory ? static_cast<VBO*>(new NullVBO()) : device->CreateVBO();
        std::vector<MeshVertex> vertices;
        vbo->UpdateVertexData(MakeHalfScreenMesh(vertices));
        vbo->UpdateIndexData(indexData);
        device->GetFrameStats().BeginFrameStats();
        device->GetFrameStats().ResetFrame();
        vbo->DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 1) << c.name;
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 2) << c.name;
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().verts, 4) << c.name;
        // A count past the held indices draws only what is there.
        device->GetFrameStats().ResetFrame();
        vbo->DrawVBO(PositionAndColor(), 6, 600, kPrimitiveTriangles, 0, 4);
        EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 1) << c.name;
        device->GetFrameStats().EndClientFrameStats();
        SCOPED_TRACE(c.name);
        ExpectPixel(10, 32, {0, 255, 0, 255}, 0);
        ExpectPixel(50, 32, {0, 0, 0, 0}, 0);
        if (c.clientMemory)
            delete vbo;
        else
            device->DeleteVBO(vbo);
    }
}

TEST_F(GLDeviceTest, BufferObjectKeepsItsSizesAndBindsOnce)
{
    VBO* vbo = device->CreateVBO();
    std::vector<MeshVertex> vertices;
    vbo->UpdateVertexData(MakeHalfScreenMesh(vertices));
    std::vector<uint16_t> indices(300, 0);
    IndexBufferData indexData;
    indexData.indices = indices.data();
    indexData.count = 300;
    vbo->UpdateIndexData(indexData);
    EXPECT_EQ(vbo->GetRuntimeMemorySize(), int(4 * sizeof(MeshVertex)) + 600);
    ARBVBO* arb = static_cast<ARBVBO*>(vbo);
    EXPECT_EQ(GetBoundARBIndexBuffer(), arb->GetIndexBufferID());
    GLint bound = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), arb->GetVertexBufferID());

    // With index memory but no indices nothing is created.
    VBO* empty = device->CreateVBO();
    IndexBufferData none;
    none.indices = indices.data();
    none.count = 0;
    empty->UpdateIndexData(none);
    EXPECT_EQ(static_cast<ARBVBO*>(empty)->GetIndexBufferID(), 0u);
    device->DeleteVBO(empty);
    device->DeleteVBO(vbo);
    EXPECT_EQ(GetBoundARBVertexBuffer(), 0u);
}

TEST_F(GLDeviceTest, ActivatingAfterInvalidationDisablesEveryArray)
{
    InvalidateChannelStateGL();
    ClearActiveChannelsGL();
    ActivateChannelsGL();
    for (int c = kVertexCompVertex; c <= kVertexCompNormal; ++c)
        EXPECT_EQ(GetEnabledVertexComponentGL(c), 0) << c;
    for (int unit = 0; unit < gGraphicsCaps.maxTexCoords && unit < 8; ++unit)
        EXPECT_EQ(GetEnabledVertexComponentGL(kVertexCompTexCoord0 + unit), 0) << unit;
    for (int a = 0; a < gGraphicsCaps.gl.maxVertexAttribs; ++a)
        EXPECT_EQ(GetEnabledVertexComponentGL(kVertexCompAttrib0 + a), 0) << a;
    // The unspecified texture coordinate never enables anything.
    EXPECT_EQ(GetEnabledVertexComponentGL(kVertexCompTexCoord), 255);
}

TEST_F(GLDeviceTest, DynamicChunksDrawQuadsAndSkipEmptyOnes)
{
    DynamicVBO& dynamic = device->GetDynamicVBO();
    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    ASSERT_TRUE(dynamic.GetChunk(kShaderChannelMaskVertex | kShaderChannelMaskColor, 4, 0, DynamicVBO::kDrawQuads, &vertexMemory, &indexMemory));
    EXPECT_EQ(indexMemory, nullptr);
    Vertex* v = static_cast<Vertex*>(vertexMemory);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i][0], corners[i][1], 0, {255, 0, 0, 255}};
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(PositionAndColor());
    ExpectPixel(50, 50, {255, 0, 0, 255}, 0);
    ExpectPixel(10, 10, {0, 0, 0, 0}, 0);

    // An indexed chunk released without indices draws nothing.
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    ASSERT_TRUE(dynamic.GetChunk(kShaderChannelMaskVertex | kShaderChannelMaskColor, 4, 6, DynamicVBO::kDrawIndexedTriangles, &vertexMemory, &indexMemory));
    ASSERT_NE(indexMemory, nullptr);
    v = static_cast<Vertex*>(vertexMemory);
    for (int i = 0; i < 4; ++i)
        v[i] = {corners[i][0], corners[i][1], 0, {255, 0, 0, 255}};
    dynamic.ReleaseChunk(4, 0);
    dynamic.DrawChunk(PositionAndColor());
    ExpectPixel(50, 50, {0, 0, 0, 0}, 0);

    // A chunk with room for no vertices still hands out eight.
    ASSERT_TRUE(dynamic.GetChunk(kShaderChannelMaskVertex, 0, 0, DynamicVBO::kDrawTriangleStrip, &vertexMemory, &indexMemory));
    EXPECT_GE(static_cast<DynamicNullVBO&>(dynamic).GetVertexCapacity(), size_t(8 * 12));
    dynamic.ReleaseChunk(0, 0);
}

TEST_F(GLDeviceTest, DynamicChunksDrawEveryRenderModeAndCountIt)
{
    DynamicVBO& dynamic = device->GetDynamicVBO();
    struct Vertex
    {
        float x, y, z;
        uint8_t rgba[4];
    };
    // Corners of the upper right quarter in the order each mode needs.
    const float quad[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float strip[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    const uint16_t triangles[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t indexedStrip[4] = {0, 1, 3, 2};
    struct Case
    {
        const char* name;
        DynamicVBO::RenderMode mode;
        const float (*corners)[2];
        const uint16_t* indices;
        uint32_t indexCount;
        int tris;
    };
    const Case cases[] = {
        {"indexed triangles", DynamicVBO::kDrawIndexedTriangles, quad, triangles, 6, 2},
        {"triangle strip", DynamicVBO::kDrawTriangleStrip, strip, nullptr, 0, 2},
        {"quads", DynamicVBO::kDrawQuads, quad, nullptr, 0, 2},
        {"indexed triangle strip", DynamicVBO::kDrawIndexedTriangleStrip, quad, indexedStrip, 4, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        gltest::ResetScene(*device);
        void* vertexMemory = nullptr;
        void* indexMemory = nullptr;
        ASSERT_TRUE(dynamic.GetChunk(kShaderChannelMaskVertex | kShaderChannelMaskColor, 4, c.indexCount, c.mode, &vertexMemory, &indexMemory));
        EXPECT_EQ(indexMemory != nullptr, c.indices != nullptr);
        Vertex* v = static_cast<Vertex*>(vertexMemory);
        for (int i = 0; i < 4; ++i)
            v[i] = {c.corners[i][0], c.corners[i][1], 0, {0, 255, 0, 255}};
        if (c.indices != nullptr)
            std::memcpy(indexMemory, c.indices, c.indexCount * sizeof(uint16_t));
        dynamic.ReleaseChunk(4, c.indexCount);
        device->GetFrameStats().BeginFrameStats();
        device->GetFrameStats().ResetFrame();
        dynamic.DrawChunk(PositionAndColor());
        const GfxDeviceStats::DrawStats& draw = device->GetFrameStats().GetDrawStats();
        EXPECT_EQ(draw.calls, 1);
        EXPECT_EQ(draw.tris, c.tris);
        EXPECT_EQ(draw.verts, 4);
        device->GetFrameStats().EndClientFrameStats();
        ExpectPixel(40, 40, {0, 255, 0, 255}, 0);
        ExpectPixel(60, 34, {0, 255, 0, 255}, 0);
        ExpectPixel(34, 60, {0, 255, 0, 255}, 0);
        ExpectPixel(20, 40, {0, 0, 0, 0}, 0);
        ExpectPixel(40, 20, {0, 0, 0, 0}, 0);
    }
}

TEST_F(GLDeviceTest, DynamicChunkInterleavesChannelsInChannelOrderAndGrows)
{
    DynamicVBO& dynamic = device->GetDynamicVBO();
    // Vertex, normal, colour and first texture coordinate: 12 + 12 + 4 + 8 bytes, in that order.
    struct Vertex
    {
        float x, y, z;
        float nx, ny, nz;
        uint8_t rgba[4];
        float u, v;
    };
    static_assert(sizeof(Vertex) == 36, "the default layout of the four channels");
    const uint32_t mask = kShaderChannelMaskVertex | kShaderChannelMaskNormal | kShaderChannelMaskColor | kShaderChannelMaskTexCoord0;
    void* vertexMemory = nullptr;
    void* indexMemory = nullptr;
    // A small chunk first, then one twice as large: the buffer grows to hold it.
    ASSERT_TRUE(dynamic.GetChunk(mask, 4, 0, DynamicVBO::kDrawQuads, &vertexMemory, &indexMemory));
    dynamic.ReleaseChunk(0, 0);
    ASSERT_TRUE(dynamic.GetChunk(mask, 8, 0, DynamicVBO::kDrawQuads, &vertexMemory, &indexMemory));
    const float quads[2][4] = {{-1, -1, 0, 0}, {0, 0, 1, 1}};
    const uint8_t colors[2][4] = {{255, 0, 0, 255}, {0, 0, 255, 255}};
    Vertex* v = static_cast<Vertex*>(vertexMemory);
    for (int q = 0; q < 2; ++q)
    {
        const float* r = quads[q];
        const float corners[4][2] = {{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}};
        for (int i = 0; i < 4; ++i)
            v[q * 4 + i] = {corners[i][0], corners[i][1], 0, 0, 0, 1, {colors[q][0], colors[q][1], colors[q][2], colors[q][3]}, 0.5f, 0.5f};
    }
    dynamic.ReleaseChunk(8, 0);
    device->GetFrameStats().BeginFrameStats();
    device->GetFrameStats().ResetFrame();
    dynamic.DrawChunk(PositionAndColor());
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().tris, 4);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().verts, 8);
    device->GetFrameStats().EndClientFrameStats();
    ExpectPixel(16, 16, {255, 0, 0, 255}, 0);
    ExpectPixel(48, 48, {0, 0, 255, 255}, 0);
    ExpectPixel(16, 48, {0, 0, 0, 0}, 0);
}

// ---- Frames, contexts and more state

namespace
{
std::vector<GLsync> s_DeletedSyncs;
PFNGLDELETESYNCPROC s_RealDeleteSync = nullptr;
void APIENTRY RecordingDeleteSync(GLsync sync)
{
    s_DeletedSyncs.push_back(sync);
    s_RealDeleteSync(sync);
}
}

TEST_F(GLDeviceTest, PresentFencesEachFrameAndWaitsForThePrevious)
{
    ASSERT_TRUE(gGraphicsCaps.gl.hasAppleFence);
    GraphicsContextGL* record = GraphicsContextFromHandle(GetMainGraphicsContext());
    ASSERT_NE(record, nullptr);
    device->PresentFrame();
    ASSERT_TRUE(record->presentFenceExists);
    void* first = record->presentFence;
    // The driver may hand the freed fence's handle out again, so deletion is watched at the call.
    s_DeletedSyncs.clear();
    s_RealDeleteSync = NERINGL_glDeleteSync;
    NERINGL_glDeleteSync = &RecordingDeleteSync;
    device->PresentFrame();
    NERINGL_glDeleteSync = s_RealDeleteSync;
    ASSERT_TRUE(record->presentFenceExists);
    EXPECT_EQ(s_DeletedSyncs, std::vector<GLsync>{ static_cast<GLsync>(first) });
    typedef GLboolean (*IsSync)(GLsync);
    IsSync isSync = reinterpret_cast<IsSync>(eglGetProcAddress("glIsSync"));
    ASSERT_NE(isSync, nullptr);
    EXPECT_TRUE(isSync(static_cast<GLsync>(record->presentFence)));
}

TEST_F(GLDeviceTest, ScreenshotReadsTheTarget)
{
    device->Clear(kGfxClearColor, kGreen, 1.0f, 0);
    std::vector<uint8_t> pixels(4 * 4 * 4, 0);
    EXPECT_TRUE(device->CaptureScreenshot(0, 0, 4, 4, pixels.data()));
    EXPECT_EQ(pixels[1], 255);
    EXPECT_EQ(pixels[0], 0);
    EXPECT_EQ(pixels[63], 255);
}

TEST_F(GLDeviceTest, DestroyingTheMainContextFallsBackToTheMaster)
{
    int antiAlias = 0;
    GraphicsContextHandle extra = MakeNewContext(8, 8, 0, false, true, kDepthFormat24, &antiAlias, false);
    ASSERT_TRUE(extra.IsValid());
    EXPECT_EQ(GetGLContexts().count(*GraphicsContextFromHandle(extra)), 1u);
    GraphicsContextHandle previousMain = GetMainGraphicsContext();
    SetMainGraphicsContext(extra);
    ActivateGraphicsContext(extra, false, 0);
    DestroyMainContextGL();
    EXPECT_EQ(GetMainGraphicsContext(), GetMasterGraphicsContext());
    EXPECT_EQ(GetCurrentPlatformContext(), GraphicsContextFromHandle(GetMasterGraphicsContext())->context);

    // The master refuses to be destroyed.
    GraphicsContextHandle master = GetMasterGraphicsContext();
    DestroyContextGL(master);
    EXPECT_TRUE(master.IsValid());

    SetMainGraphicsContext(previousMain);
    ActivateGraphicsContext(previousMain, false, 0);
}

TEST_F(GLDeviceTest, StencilMasksLaterDraws)
{
    GfxStencilState write;
    write.stencilEnable = true;
    write.stencilFuncFront = write.stencilFuncBack = kFuncAlways;
    write.stencilPassOpFront = write.stencilPassOpBack = kStencilOpReplace;
    device->SetStencilState(device->CreateStencilState(write), 1);
    GfxBlendState noColor;
    noColor.renderTargetWriteMask = 0;
    device->SetBlendState(device->CreateBlendState(noColor), 0.0f);
    gltest::DrawQuad(*device, -1, -1, 0, 1, 0, kWhite);

    GfxStencilState test;
    test.stencilEnable = true;
    test.stencilFuncFront = test.stencilFuncBack = kFuncEqual;
    device->SetStencilState(device->CreateStencilState(test), 1);
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kRed);
    ExpectPixel(10, 32, {255, 0, 0, 255}, 0);
    ExpectPixel(50, 32, {0, 0, 0, 0}, 0);

    GfxStencilState off;
    device->SetStencilState(device->CreateStencilState(off), 0);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(GLDeviceTest, RasterStateAndWireframe)
{
    GfxRasterState front;
    front.cullMode = kCullFront;
    front.depthBias = 2;
    front.slopeScaledDepthBias = 1.5f;
    device->SetRasterState(device->CreateRasterState(front));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint face = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_FRONT);
    GLfloat factor = 0, units = 0;
    glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_FLOAT_EQ(factor, 1.5f);
    EXPECT_FLOAT_EQ(units, 2.0f);
    EXPECT_TRUE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
    // A null state changes nothing in OpenGL.
    device->SetRasterState(nullptr);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));

    device->SetWireframe(true);
    EXPECT_TRUE(device->GetWireframe());
    GLint modes[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_LINE);
    device->SetWireframe(false);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
}

TEST_F(GLDeviceTest, CullModesRemoveTheFacesTheyName)
{
    // Front faces wind clockwise on the screen here: the left quad (counter-clockwise) is a back face,
    // the right one (clockwise) a front face.
    struct Case
    {
        CullMode mode;
        bool backVisible, frontVisible;
    };
    const Case cases[] = {{kCullBack, false, true}, {kCullFront, true, false}, {kCullOff, true, true},
                          {kCullFront, true, false}, {kCullBack, false, true}, {kCullOff, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearColor, black, 1.0f, 0);
        GfxRasterState raster;
        raster.cullMode = c.mode;
        device->SetRasterState(device->CreateRasterState(raster));
        gltest::DrawQuad(*device, -1, -1, 0, 1, 0, kRed);
        gltest::DrawQuad(*device, 1, -1, 0, 1, 0, kGreen);
        ExpectPixel(16, 32, c.backVisible ? gltest::Pixel{255, 0, 0, 255} : gltest::Pixel{0, 0, 0, 0}, 0);
        ExpectPixel(48, 32, c.frontVisible ? gltest::Pixel{0, 255, 0, 255} : gltest::Pixel{0, 0, 0, 0}, 0);
    }
}

TEST_F(GLDeviceTest, DepthStateWithoutWritesTakesEffectAfterADepthClear)
{
    GfxDepthState noWrite;
    noWrite.depthFunc = kFuncLess;
    noWrite.depthWrite = false;
    const DeviceDepthState* state = device->CreateDepthState(noWrite);
    device->SetDepthState(state);
    // Clearing depth turns writes on; the same state set again must turn them off again.
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    device->SetDepthState(state);
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_FALSE(mask);
    // The near quad leaves no depth behind, so the far one drawn after it still passes.
    gltest::DrawQuad(*device, -1, -1, 1, 1, -0.5f, kRed);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0.5f, kGreen);
    ExpectPixel(32, 32, {0, 255, 0, 255}, 0);
}

TEST_F(GLDeviceTest, BlendStateTakesEffectAgainAfterAColourClear)
{
    GfxBlendState redOnly;
    redOnly.renderTargetWriteMask = 8;
    const DeviceBlendState* state = device->CreateBlendState(redOnly);
    device->SetBlendState(state, 0.0f);
    // Clearing colour writes every channel; the same state set again must mask them again.
    const float black[4] = {0, 0, 0, 0};
    device->Clear(kGfxClearColor, black, 1.0f, 0);
    device->SetBlendState(state, 0.0f);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, kWhite);
    ExpectPixel(32, 32, {255, 0, 0, 0}, 0);
}

TEST_F(GLDeviceTest, AlphaTestReferenceAloneIsApplied)
{
    GfxBlendState greater;
    greater.alphaTest = kFuncGreater;
    const DeviceBlendState* state = device->CreateBlendState(greater);
    const float halfRed[4] = {1, 0, 0, 0.5f};
    const struct { float reference; bool drawn; } cases[] = {{0.25f, true}, {0.75f, false}, {0.25f, true}, {0.6f, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reference);
        const float black[4] = {0, 0, 0, 0};
        device->Clear(kGfxClearColor, black, 1.0f, 0);
        device->SetBlendState(state, c.reference);
        GLfloat reference = -1.0f;
        glGetFloatv(GL_ALPHA_TEST_REF, &reference);
        EXPECT_FLOAT_EQ(reference, c.reference);
        gltest::DrawQuad(*device, -1, -1, 1, 1, 0, halfRed);
        ExpectPixel(32, 32, c.drawn ? gltest::Pixel{255, 0, 0, 128} : gltest::Pixel{0, 0, 0, 0}, 1);
    }
    device->SetBlendState(device->CreateBlendState(GfxBlendState()), 0.0f);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
}

TEST_F(GLDeviceTest, PolygonOffsetChangingOnlySlopeOrOnlyBiasIsApplied)
{
    const struct { float slope; int bias; bool enabled; } cases[] = {
        {0.0f, 0, false}, {1.5f, 0, true}, {1.5f, 2, true}, {0.0f, 2, true}, {0.0f, 0, false}, {0.0f, -3, true}, {-1.0f, -3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.slope << " " << c.bias);
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        raster.slopeScaledDepthBias = c.slope;
        raster.depthBias = c.bias;
        device->SetRasterState(device->CreateRasterState(raster));
        GLfloat factor = -100.0f, units = -100.0f;
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        EXPECT_FLOAT_EQ(factor, c.slope);
        EXPECT_FLOAT_EQ(units, float(c.bias));
        EXPECT_EQ(bool(glIsEnabled(GL_POLYGON_OFFSET_FILL)), c.enabled);
    }
}

TEST_F(GLDeviceTest, DepthOnlyTargetWritesNoColour)
{
    // A depth render texture: its colour surface has no colour storage.
    const TextureID id = device->CreateTextureID();
    RenderSurfaceHandle color = device->CreateRenderColorSurface(id, 16, 16, 1, 1, kTexDim2D, kRTFormatDepth, 0);
    RenderSurfaceHandle depth = device->CreateRenderDepthSurface(id, 16, 16, 1, kTexDim2D, kDepthFormat24, 0);
    ASSERT_TRUE(color.IsValid() && depth.IsValid());
    const DeviceBlendState* opaque = device->CreateBlendState(GfxBlendState());
    device->SetRenderTargets(1, &color, depth, kCubeFaceUnknown);
    device->SetBlendState(opaque, 0.0f);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);
    // A colour clear writes no colour there: the mask stays off.
    device->Clear(kGfxClearColor, kRed, 1.0f, 0);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);

    // Back on a target with colour, the same state gets its mask again after SetRenderTargets.
    RenderSurfaceHandle screen;
    device->SetRenderTargets(1, &screen, RenderSurfaceHandle(), kCubeFaceUnknown);
    device->SetBlendState(opaque, 0.0f);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);
    ExpectPixel(32, 32, {0, 0, 0, 0}, 0);
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(depth);
}

TEST_F(GLDeviceTest, MatricesComposeViewAndWorld)
{
    Matrix4x4f projection, view, world;
    projection.SetIdentity();
    projection.Get(0, 0) = 0.5f;
    view.SetIdentity();
    view.Get(0, 3) = 1.0f;  // translate x by 1
    world.SetIdentity();
    world.Get(1, 3) = 2.0f;  // translate y by 2
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view.GetPtr());
    device->SetWorldMatrix(world.GetPtr());
    float modelView[16];
    device->GetMatrix(modelView);
    EXPECT_FLOAT_EQ(modelView[12], 1.0f);
    EXPECT_FLOAT_EQ(modelView[13], 2.0f);
    EXPECT_FLOAT_EQ(device->GetWorldMatrix()[13], 2.0f);
    const Matrix4x4f& viewProj = device->GetBuiltinParamValues().GetMatrixParam(kShaderMatViewProj);
    EXPECT_FLOAT_EQ(viewProj.Get(0, 3), 0.5f);
    // A new view resets the world matrix.
    device->SetViewMatrix(view.GetPtr());
    EXPECT_FLOAT_EQ(device->GetWorldMatrix()[13], 0.0f);
}

TEST_F(GLDeviceTest, NormalizationModesMapToRescaleOrNormalize)
{
    ASSERT_TRUE(gGraphicsCaps.gl.hasRescaleNormal);
    struct Case
    {
        NormalizationMode mode;
        bool normalize, rescale;
    };
    const Case cases[] = {{kNormalizationScale, false, true}, {kNormalizationFull, true, false}, {kNormalizationDisabled, false, false}};
    for (const Case& c : cases)
    {
        device->SetNormalizationBackface(c.mode, false);
        EXPECT_EQ(bool(glIsEnabled(GL_NORMALIZE)), c.normalize) << c.mode;
        EXPECT_EQ(bool(glIsEnabled(GL_RESCALE_NORMAL)), c.rescale) << c.mode;
    }
    GLint frontFace = 0;
    device->SetNormalizationBackface(kNormalizationDisabled, true);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(frontFace, GL_CCW);
    device->SetUserBackfaceMode(true);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(frontFace, GL_CW);
    device->SetUserBackfaceMode(false);
    device->SetNormalizationBackface(kNormalizationDisabled, false);
}

TEST_F(GLDeviceTest, ClientMemoryMeshWithoutIndicesDrawsNothing)
{
    NullVBO vbo;
    std::vector<MeshVertex> vertices;
    vbo.UpdateVertexData(MakeHalfScreenMesh(vertices));
    IndexBufferData none;
    vbo.UpdateIndexData(none);
    device->GetFrameStats().BeginFrameStats();
    device->GetFrameStats().ResetFrame();
    vbo.DrawVBO(PositionAndColor(), 0, 6, kPrimitiveTriangles, 0, 4);
    EXPECT_EQ(device->GetFrameStats().GetDrawStats().calls, 0);
    device->GetFrameStats().EndClientFrameStats();
    ExpectPixel(10, 32, {0, 0, 0, 0}, 0);
}

TEST_F(GLDeviceTest, ScreenFramebufferIsReadThroughABlit)
{
    // A frame buffer standing for the screen, as render-target code sets one up.
    GLuint framebuffer = 0, color = 0;
    NERINGL_glGenFramebuffersEXT(1, &framebuffer);
    NERINGL_glGenRenderbuffersEXT(1, &color);
    NERINGL_glBindRenderbufferEXT(GL_RENDERBUFFER_EXT, color);
    NERINGL_glRenderbufferStorageEXT(GL_RENDERBUFFER_EXT, GL_RGBA8, 8, 8);
    NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer);
    NERINGL_glFramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT, color);
    ASSERT_EQ(NERINGL_glCheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
    gDefaultFBOGL = framebuffer;
    device->SetViewport(0, 0, 8, 8);
    const float blue[4] = {0, 0, 1, 1};
    device->Clear(kGfxClearColor, blue, 1.0f, 0);

    std::vector<uint8_t> pixels(2 * 2 * 4, 7);
    ASSERT_TRUE(gGraphicsCaps.gl.hasFramebufferBlit);
    EXPECT_TRUE(device->CaptureScreenshot(3, 3, 2, 2, pixels.data()));
    EXPECT_EQ(pixels, std::vector<uint8_t>({0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255}));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    EXPECT_EQ(GLuint(bound), framebuffer);

    // Without the blit extension the screen cannot be read: reported, destination untouched.
    gGraphicsCaps.gl.hasFramebufferBlit = false;
    std::vector<uint8_t> untouched(16, 7);
    {
        LogCapture log(LogCapture::kConsoleLines);
        device->CaptureScreenshot(0, 0, 2, 2, untouched.data());
        EXPECT_TRUE(log.Contains("Cannot read from image without framebuffer blit extension!"));
    }
    EXPECT_EQ(untouched, std::vector<uint8_t>(16, 7));
    gGraphicsCaps.gl.hasFramebufferBlit = true;

    gDefaultFBOGL = 0;
    NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    NERINGL_glDeleteFramebuffersEXT(1, &framebuffer);
    NERINGL_glDeleteRenderbuffersEXT(1, &color);
}
