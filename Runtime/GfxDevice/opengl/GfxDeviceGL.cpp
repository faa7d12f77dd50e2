#include "Runtime/GfxDevice/opengl/GfxDeviceGL.h"

// Sections:
//   The device's cached state
//   Render state
//   Matrices, viewport and scissor
//   Texture combiners and programs
//   Buffers, render surfaces and textures
//   Frames and immediate mode
//   Draw calls and threads
//   Programs' parameters
//   The device's free functions

#include <cstring>

#include "External/tintcraft/Library/ShaderProgram.h"
#include "PlatformDependent/Linux/GLContext/GLContextLinux.h"
#include "PlatformDependent/Linux/GLContext/NerinGL.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/ARBVBO.h"
#include "Runtime/GfxDevice/opengl/ArbGpuProgram.h"
#include "Runtime/GfxDevice/opengl/ChannelsGL.h"
#include "Runtime/GfxDevice/opengl/GLContext.h"
#include "Runtime/GfxDevice/opengl/GpuProgramGL.h"
#include "Runtime/GfxDevice/opengl/GpuProgramsGL.h"
#include "Runtime/GfxDevice/opengl/GraphicsCapsGL.h"
#include "Runtime/GfxDevice/opengl/NullVBO.h"
#include "Runtime/GfxDevice/opengl/RenderTextureGL.h"
#include "Runtime/GfxDevice/opengl/TextureCombinersGL.h"
#include "Runtime/GfxDevice/opengl/TexturesGL.h"
#include "Runtime/GfxDevice/opengl/GLAssert.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Utilities/LogAssert.h"

const GLenum kBlendModeGL[kBlendCount] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
                                          GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendFuncGL[kBlendOpCount] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
const GLenum kCmpFuncGL[kFuncCount] = {GL_NEVER, GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOpGL[kStencilOpCount] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
extern const GLenum kTopologyGL[kPrimitiveTypeCount];
const GLenum kTopologyGL[kPrimitiveTypeCount] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, GL_QUADS, GL_LINES, GL_LINE_STRIP, GL_POINTS};
static_assert(sizeof(kBlendModeGL) / sizeof(kBlendModeGL[0]) == kBlendCount, "one factor per blend mode");
static_assert(sizeof(kCmpFuncGL) / sizeof(kCmpFuncGL[0]) == kFuncCount, "one function per compare mode");
static_assert(sizeof(kStencilOpGL) / sizeof(kStencilOpGL[0]) == kStencilOpCount, "one operation per stencil op");
static_assert(sizeof(kTopologyGL) / sizeof(kTopologyGL[0]) == kPrimitiveTypeCount, "one mode per primitive");

namespace
{
GfxDeviceGL* s_Device = nullptr;

enum ImmediateRecordType
{
    kImmVertex = 0,
    kImmNormal = 1,
    kImmColor = 2,
    kImmTexCoordAll = 3,
    kImmTexCoord = 4
};

template<class T>
GLenum Translate(const GLenum* table, uint32_t value, uint32_t count)
{
    return value < count ? table[value] : table[0];
}

void AppendImmediate(std::vector<uint8_t>& data, const void* record, size_t size)
{
    if (data.size() + size > data.capacity())
    {
        size_t wanted = data.size() + size;
        size_t doubled = data.capacity() * 2;
        data.reserve(wanted > doubled ? wanted : doubled);
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    data.insert(data.end(), bytes, bytes + size);
}

void DisableProgramTarget(int stage)
{
    if (stage == kShaderVertex && gGraphicsCaps.hasVertexPrograms)
        GL_CHK(glDisable(GL_VERTEX_PROGRAM_ARB));
    else if (stage == kShaderFragment && gGraphicsCaps.hasFragmentPrograms)
        GL_CHK(glDisable(GL_FRAGMENT_PROGRAM_ARB));
}

void TurnOffImpl(int impl, int stage)
{
    if (impl == 1)
        GL_CHK(glDisable(GL_VERTEX_PROGRAM_ARB));
    else if (impl == 2)
        GL_CHK(glDisable(GL_FRAGMENT_PROGRAM_ARB));
    else if (impl == 6)
        NERINGL_glUseProgramObjectARB(0);
    else if (impl == -1)
        DisableProgramTarget(stage);
}

void TurnOnImpl(int impl, unsigned int name)
{
    if (impl == 1)
    {
        GL_CHK(glEnable(GL_VERTEX_PROGRAM_ARB));
        NERINGL_glBindProgramARB(GL_VERTEX_PROGRAM_ARB, name);
    }
    else if (impl == 2)
    {
        GL_CHK(glEnable(GL_FRAGMENT_PROGRAM_ARB));
        NERINGL_glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, name);
    }
    else if (impl == 6)
        NERINGL_glUseProgramObjectARB(name);
}

// The implementation type of a sub-program's GPU program (1 ARB vertex, 2 ARB fragment, 6 GLSL), -1
// without a usable one.
int ProgramImplType(Tintcraft::SubProgram* subProgram)
{
    const GpuProgramGL* program = GetGpuProgramGL(subProgram);
    return program != nullptr && program->IsSupported() ? int(program->GetImplType()) : -1;
}

unsigned int ProgramForFog(Tintcraft::SubProgram* subProgram, FogMode fog)
{
    GpuProgramGL* program = GetGpuProgramGL(subProgram);
    return program != nullptr ? program->GetGLProgram(fog) : 0;
}

// The value parameter of a property name in the table of a program's fog variant (each variant is a
// program of its own, with locations of its own): its GPU index, rows and columns; false when the
// program reads no such value.
bool FindValueParam(Tintcraft::SubProgram* subProgram, FogMode fog, int nameIndex, int& outIndex, int& outRows, int& outCols)
{
    Tintcraft::FastPropertyName name;
    name.index = nameIndex;
    const GpuProgramParameters::ValueParameter* param = subProgram->GetParams(fog).FindParam(name);
    if (param == nullptr)
        return false;
    outIndex = param->m_Index;
    outRows = param->m_RowCount;
    outCols = param->m_ColCount;
    return true;
}
}

GfxDeviceGL* GetGLDeviceInstance()
{
    return s_Device;
}

// ---- The device's cached state

void TextureUnitStateGL::Invalidate()
{
    texID = -1;
    texDim = -1;
    combColor = -1;
    combAlpha = -1;
    color[0] = color[1] = color[2] = color[3] = -1.0f;
    texGen = -1;
    bias = 1000000.0f;
    hasMatrix = false;
}

void VertexLightStateGL::Invalidate()
{
    enabled = -1;
    attenQuad = -1.0f;
    spotAngle = -1000.0f;
}

void DeviceStateGL::Invalidate(BuiltinShaderParamValues& builtins)
{
    depthFunc = -1;
    depthWrite = -1;
    blending = -1;
    srcBlend = destBlend = srcBlendAlpha = destBlendAlpha = -1;
    blendOp = blendOpAlpha = -1;
    alphaFunc = -1;
    alphaValue = -1.0f;
    culling = -1;
    normalization = -1;
    scissor = -1;
    lighting = -1;
    const Vector4f invalid(-1.0f, -1.0f, -1.0f, -1.0f);
    matDiffuse = matAmbient = matSpecular = matEmissive = invalid;
    ambient = invalid;
    matShininess = -1.0f;
    colorMaterial = -1;
    offsetFactor = offsetUnits = -1000.0f;
    for (int i = 0; i < kShaderTypeCount; ++i)
    {
        activeSubProgram[i] = nullptr;
        activeFog[i] = kFogDisabled;
        shaderEnabledImpl[i] = -1;
        shaderEnabledID[i] = -1;
    }
    separateSpecular = -1;
    colorWriteMask = -1;
    stencilRef = -1;
    for (TextureUnitStateGL& t : textures)
        t.Invalidate();
    for (VertexLightStateGL& l : vertexLights)
        l.Invalidate();
    // The current state objects are forgotten too: an equal request must reach OpenGL again.
    currentBlendState = nullptr;
    currentDepthState = nullptr;
    currentStencilState = nullptr;
    currentRasterState = nullptr;

    InvalidateChannelStateGL();
    InvalidateFPParamCacheGL();

    if (gGraphicsCaps.gl.hasGLSL)
        NERINGL_glUseProgramObjectARB(0);
    if (gGraphicsCaps.hasVertexPrograms)
        GL_CHK(glDisable(GL_VERTEX_PROGRAM_ARB));
    if (gGraphicsCaps.hasFragmentPrograms)
        GL_CHK(glDisable(GL_FRAGMENT_PROGRAM_ARB));
    glHint(GL_FOG_HINT, GL_NICEST);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    glLoadIdentity();

    worldMatrix.SetIdentity();
    builtins.GetWritableMatrixParam(kShaderMatView).SetIdentity();
    builtins.GetWritableMatrixParam(kShaderMatProj).SetIdentity();
    builtins.GetWritableMatrixParam(kShaderMatViewProj).SetIdentity();

    const GLfloat rPlane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    for (int unit = 0; unit < gGraphicsCaps.maxTexUnits && unit < kMaxSupportedTextureUnitsGL; ++unit)
    {
        if (gGraphicsCaps.maxTexUnits >= 2)
            GL_CHK(NERINGL_glActiveTextureARB(GL_TEXTURE0 + unit));
        glTexGenfv(GL_R, GL_EYE_PLANE, rPlane);
    }
    GL_CHK(glFrontFace(appBackfaceMode == userBackfaceMode ? GL_CW : GL_CCW));

    UnbindVertexBuffersGL();
    immediatePrimitive = kPrimitiveTriangles;
    std::vector<uint8_t>().swap(immediateData);
}

GfxDeviceGL::GfxDeviceGL()
{
    s_Device = this;
    OnCreate();
    InvalidateState();
    m_Renderer = kGfxRendererOpenGL;
    m_UsesOpenGLTextureCoords = true;
    m_UsesHalfTexelOffset = false;
    m_MaxBufferedFrames = -1;
    m_FramebufferDepthFormat = kDepthFormat24;
    m_State.currentBlendState = nullptr;
    m_State.currentDepthState = nullptr;
    m_State.currentStencilState = nullptr;
    m_State.currentRasterState = nullptr;
    m_State.worldMatrix.SetIdentity();
}

GfxDeviceGL::~GfxDeviceGL()
{
    // Rendering plug-ins hear of it while the context still exists.
    EngineEventArgs shutdown;
    shutdown.value = int(kGfxRendererOpenGL);
    SendEngineEvent(EngineEvent::GfxDeviceShutdown, shutdown);
    if (m_State.sharedFBO != 0)
        GL_CHK(NERINGL_glDeleteFramebuffersEXT(1, &m_State.sharedFBO));
    if (m_State.secondaryFBO != 0)
        GL_CHK(NERINGL_glDeleteFramebuffersEXT(1, &m_State.secondaryFBO));
    if (m_State.dynamicVBO != nullptr)
        NERIN_DELETE(m_State.dynamicVBO, kMemGfxDevice);
    m_State.dynamicVBO = nullptr;
    CleanupGLExtensions();
    OnDelete();
    if (s_Device == this)
        s_Device = nullptr;
}

// ---- Render state

void GfxDeviceGL::InvalidateState()
{
    m_FogParams.mode = kFogUnknown;
    m_FogParams.color[0] = m_FogParams.color[1] = m_FogParams.color[2] = m_FogParams.color[3] = -1.0f;
    m_FogParams.start = m_FogParams.end = m_FogParams.density = -1.0f;
    m_State.Invalidate(m_BuiltinParamValues);
    GL_CHK(glFogf(GL_FOG_DENSITY, 0.0f));
    GL_CHK(glDisable(GL_FOG));
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

void GfxDeviceGL::EnsureFramebuffers(bool shared, bool secondary)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return;
    if (shared && m_State.sharedFBO == 0)
        GL_CHK(NERINGL_glGenFramebuffersEXT(1, &m_State.sharedFBO));
    if (secondary && m_State.secondaryFBO == 0)
        GL_CHK(NERINGL_glGenFramebuffersEXT(1, &m_State.secondaryFBO));
}

void GfxDeviceGL::ApplyFrontFace()
{
    GL_CHK(glFrontFace(m_State.appBackfaceMode == m_State.userBackfaceMode ? GL_CW : GL_CCW));
}

void GfxDeviceGL::Clear(uint32_t clearFlags, const float color[4], float depth, int stencil)
{
    GLbitfield mask = 0;
    if ((clearFlags & kGfxClearColor) != 0 && IsActiveRenderTargetWithColorGL())
    {
        if (m_State.colorWriteMask != 15)
        {
            GL_CHK(glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE));
            m_State.colorWriteMask = 15;
            m_State.currentBlendState = nullptr;
        }
        GL_CHK(glClearColor(color[0], color[1], color[2], color[3]));
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearDepth) != 0)
    {
        GL_CHK(glDepthMask(GL_TRUE));
        m_State.depthWrite = 1;
        m_State.currentDepthState = nullptr;
        GL_CHK(glClearDepth(depth));
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((clearFlags & kGfxClearStencil) != 0)
    {
        GL_CHK(glClearStencil(stencil));
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    GL_CHK(glClear(mask));
}

const DeviceBlendState* GfxDeviceGL::CreateBlendState(const GfxBlendState& state)
{
    auto it = m_State.blendStates.find(state);
    if (it != m_State.blendStates.end())
        return &it->second;
    DeviceBlendStateGL object;
    object.sourceState = state;
    object.alphaFuncGL = Translate<GLenum>(kCmpFuncGL, state.alphaTest, kFuncCount);
    return &m_State.blendStates.emplace(state, object).first->second;
}

const DeviceDepthState* GfxDeviceGL::CreateDepthState(const GfxDepthState& state)
{
    auto it = m_State.depthStates.find(state);
    if (it != m_State.depthStates.end())
        return &it->second;
    DeviceDepthStateGL object;
    object.sourceState = state;
    object.depthFuncGL = Translate<GLenum>(kCmpFuncGL, state.depthFunc, kFuncCount);
    return &m_State.depthStates.emplace(state, object).first->second;
}

const DeviceStencilState* GfxDeviceGL::CreateStencilState(const GfxStencilState& state)
{
    auto it = m_State.stencilStates.find(state);
    if (it != m_State.stencilStates.end())
        return &it->second;
    DeviceStencilStateGL object;
    object.sourceState = state;
    object.stencilFuncFrontGL = Translate<GLenum>(kCmpFuncGL, state.stencilFuncFront, kFuncCount);
    object.stencilFailOpFrontGL = Translate<GLenum>(kStencilOpGL, state.stencilFailOpFront, kStencilOpCount);
    object.stencilZFailOpFrontGL = Translate<GLenum>(kStencilOpGL, state.stencilZFailOpFront, kStencilOpCount);
    object.stencilPassOpFrontGL = Translate<GLenum>(kStencilOpGL, state.stencilPassOpFront, kStencilOpCount);
    object.stencilFuncBackGL = Translate<GLenum>(kCmpFuncGL, state.stencilFuncBack, kFuncCount);
    object.stencilFailOpBackGL = Translate<GLenum>(kStencilOpGL, state.stencilFailOpBack, kStencilOpCount);
    object.stencilZFailOpBackGL = Translate<GLenum>(kStencilOpGL, state.stencilZFailOpBack, kStencilOpCount);
    object.stencilPassOpBackGL = Translate<GLenum>(kStencilOpGL, state.stencilPassOpBack, kStencilOpCount);
    return &m_State.stencilStates.emplace(state, object).first->second;
}

const DeviceRasterState* GfxDeviceGL::CreateRasterState(const GfxRasterState& state)
{
    auto it = m_State.rasterStates.find(state);
    if (it != m_State.rasterStates.end())
        return &it->second;
    DeviceRasterState object;
    object.sourceState = state;
    return &m_State.rasterStates.emplace(state, object).first->second;
}

void GfxDeviceGL::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    const DeviceBlendStateGL* object = static_cast<const DeviceBlendStateGL*>(state);
    if (object == m_State.currentBlendState && alphaRef == m_State.alphaValue)
        return;
    m_State.currentBlendState = object;
    if (object == nullptr)
        return;
    const GfxBlendState& desc = object->sourceState;

    const int mask = IsActiveRenderTargetWithColorGL() ? int(desc.renderTargetWriteMask) : 0;
    if (mask != m_State.colorWriteMask)
    {
        GL_CHK(glColorMask((mask & 8) != 0, (mask & 4) != 0, (mask & 2) != 0, (mask & 1) != 0));
        m_State.colorWriteMask = mask;
    }

    if (desc.IsBlendingEnabled())
    {
        const int src = int(Translate<GLenum>(kBlendModeGL, desc.srcBlend, kBlendCount));
        const int dst = int(Translate<GLenum>(kBlendModeGL, desc.dstBlend, kBlendCount));
        const int srcA = int(Translate<GLenum>(kBlendModeGL, desc.srcBlendAlpha, kBlendCount));
        const int dstA = int(Translate<GLenum>(kBlendModeGL, desc.dstBlendAlpha, kBlendCount));
        if (src != m_State.srcBlend || dst != m_State.destBlend || srcA != m_State.srcBlendAlpha || dstA != m_State.destBlendAlpha)
        {
            if (gGraphicsCaps.hasSeparateAlphaBlend)
                NERINGL_glBlendFuncSeparateEXT(src, dst, srcA, dstA);
            else
                GL_CHK(glBlendFunc(src, dst));
            m_State.srcBlend = src;
            m_State.destBlend = dst;
            m_State.srcBlendAlpha = srcA;
            m_State.destBlendAlpha = dstA;
        }
        const int op = int(Translate<GLenum>(kBlendFuncGL, desc.blendOp, kBlendOpCount));
        const int opA = int(Translate<GLenum>(kBlendFuncGL, desc.blendOpAlpha, kBlendOpCount));
        if (op != m_State.blendOp || opA != m_State.blendOpAlpha)
        {
            auto supported = [](int glOp) {
                if (glOp == GL_FUNC_SUBTRACT || glOp == GL_FUNC_REVERSE_SUBTRACT)
                    return gGraphicsCaps.hasBlendSubtract;
                if (glOp == GL_MIN || glOp == GL_MAX)
                    return gGraphicsCaps.hasBlendMinMax;
                return true;
            };
            if (supported(op) && supported(opA))
            {
                if (gGraphicsCaps.hasSeparateAlphaBlend)
                    NERINGL_glBlendEquationSeparateEXT(op, opA);
                else
                    NERINGL_glBlendEquation(op);
                m_State.blendOp = op;
                m_State.blendOpAlpha = opA;
            }
        }
        if (m_State.blending != 1)
        {
            GL_CHK(glEnable(GL_BLEND));
            m_State.blending = 1;
        }
    }
    else if (m_State.blending != 0)
    {
        GL_CHK(glDisable(GL_BLEND));
        m_State.blending = 0;
    }

    if (int(desc.alphaTest) == m_State.alphaFunc && alphaRef == m_State.alphaValue)
        return;
    if (desc.alphaTest != kFuncDisabled)
    {
        GL_CHK(glAlphaFunc(object->alphaFuncGL, alphaRef));
        GL_CHK(glEnable(GL_ALPHA_TEST));
    }
    else
        GL_CHK(glDisable(GL_ALPHA_TEST));
    m_State.alphaFunc = int(desc.alphaTest);
    m_State.alphaValue = alphaRef;
}

void GfxDeviceGL::SetDepthState(const DeviceDepthState* state)
{
    const DeviceDepthStateGL* object = static_cast<const DeviceDepthStateGL*>(state);
    if (object == m_State.currentDepthState)
        return;
    m_State.currentDepthState = object;
    if (object == nullptr)
        return;
    const GfxDepthState& desc = object->sourceState;
    if (int(desc.depthFunc) != m_State.depthFunc)
    {
        if (desc.depthFunc != kFuncDisabled)
        {
            GL_CHK(glDepthFunc(object->depthFuncGL));
            GL_CHK(glEnable(GL_DEPTH_TEST));
        }
        else
            GL_CHK(glDisable(GL_DEPTH_TEST));
        m_State.depthFunc = int(desc.depthFunc);
    }
    const int write = desc.depthWrite ? 1 : 0;
    if (write != m_State.depthWrite)
    {
        GL_CHK(glDepthMask(write ? GL_TRUE : GL_FALSE));
        m_State.depthWrite = write;
    }
}

void GfxDeviceGL::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    const DeviceStencilStateGL* object = static_cast<const DeviceStencilStateGL*>(state);
    if (object == m_State.currentStencilState && stencilRef == m_State.stencilRef)
        return;
    m_State.currentStencilState = object;
    if (object == nullptr)
        return;
    const GfxStencilState& desc = object->sourceState;
    if (desc.stencilEnable)
        GL_CHK(glEnable(GL_STENCIL_TEST));
    else
        GL_CHK(glDisable(GL_STENCIL_TEST));
    if (gGraphicsCaps.hasTwoSidedStencil)
    {
        NERINGL_glStencilFuncSeparate(GL_FRONT, object->stencilFuncFrontGL, stencilRef, desc.readMask);
        NERINGL_glStencilOpSeparate(GL_FRONT, object->stencilFailOpFrontGL, object->stencilZFailOpFrontGL, object->stencilPassOpFrontGL);
        NERINGL_glStencilFuncSeparate(GL_BACK, object->stencilFuncBackGL, stencilRef, desc.readMask);
        NERINGL_glStencilOpSeparate(GL_BACK, object->stencilFailOpBackGL, object->stencilZFailOpBackGL, object->stencilPassOpBackGL);
    }
    else
    {
        GL_CHK(glStencilFunc(object->stencilFuncFrontGL, stencilRef, desc.readMask));
        GL_CHK(glStencilOp(object->stencilFailOpFrontGL, object->stencilZFailOpFrontGL, object->stencilPassOpFrontGL));
    }
    GL_CHK(glStencilMask(desc.writeMask));
    m_State.stencilRef = stencilRef;
}

void GfxDeviceGL::SetRasterState(const DeviceRasterState* state)
{
    if (state == nullptr)
    {
        m_State.currentRasterState = nullptr;
        return;
    }
    m_State.currentRasterState = state;
    const GfxRasterState& desc = state->sourceState;
    if (int(desc.cullMode) != m_State.culling)
    {
        if (desc.cullMode == kCullBack)
        {
            GL_CHK(glCullFace(GL_BACK));
            GL_CHK(glEnable(GL_CULL_FACE));
        }
        else if (desc.cullMode == kCullFront)
        {
            GL_CHK(glCullFace(GL_FRONT));
            GL_CHK(glEnable(GL_CULL_FACE));
        }
        else
            GL_CHK(glDisable(GL_CULL_FACE));
        m_State.culling = int(desc.cullMode);
    }
    const float factor = desc.slopeScaledDepthBias;
    const float units = float(desc.depthBias);
    if (factor == m_State.offsetFactor && units == m_State.offsetUnits)
        return;
    GL_CHK(glPolygonOffset(factor, units));
    if (factor != 0.0f || units != 0.0f)
        GL_CHK(glEnable(GL_POLYGON_OFFSET_FILL));
    else
        GL_CHK(glDisable(GL_POLYGON_OFFSET_FILL));
    m_State.offsetFactor = factor;
    m_State.offsetUnits = units;
}

void GfxDeviceGL::SetSRGBWrite(bool enable)
{
    if (!gGraphicsCaps.hasSRGBReadWrite)
        return;
    if (enable)
        GL_CHK(glEnable(GL_FRAMEBUFFER_SRGB_EXT));
    else
        GL_CHK(glDisable(GL_FRAMEBUFFER_SRGB_EXT));
}

bool GfxDeviceGL::GetSRGBWrite()
{
    return gGraphicsCaps.hasSRGBReadWrite && glIsEnabled(GL_FRAMEBUFFER_SRGB_EXT);
}

void GfxDeviceGL::SetUserBackfaceMode(bool enable)
{
    if (m_State.userBackfaceMode == enable)
        return;
    m_State.userBackfaceMode = enable;
    ApplyFrontFace();
}

void GfxDeviceGL::SetWireframe(bool wire)
{
    if (wire)
    {
        GL_CHK(glEnable(GL_POLYGON_OFFSET_LINE));
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    else
    {
        GL_CHK(glDisable(GL_POLYGON_OFFSET_LINE));
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    m_State.wireframe = wire;
}

// ---- Matrices, viewport and scissor

void GfxDeviceGL::SetWorldMatrix(const float matrix[16])
{
    std::memcpy(m_State.worldMatrix.GetPtr(), matrix, sizeof(float) * 16);
    GL_CHK(glLoadMatrixf(m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr()));
    glMultMatrixf(matrix);
}

void GfxDeviceGL::SetViewMatrix(const float matrix[16])
{
    GL_CHK(glMatrixMode(GL_MODELVIEW));
    GL_CHK(glLoadMatrixf(matrix));
    Matrix4x4f& view = m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatView);
    std::memcpy(view.GetPtr(), matrix, sizeof(float) * 16);
    MultiplyMatrices4x4(&m_BuiltinParamValues.GetMatrixParam(kShaderMatProj), &view,
                        &m_BuiltinParamValues.GetWritableMatrixParam(kShaderMatViewProj));
    m_State.worldMatrix.SetIdentity();
}

void GfxDeviceGL::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_BuiltinParamValues.SetMatrixParam(kShaderMatProj, matrix);
    GL_CHK(glMatrixMode(GL_PROJECTION));
    GL_CHK(glLoadMatrixf(matrix.GetPtr()));
    GL_CHK(glMatrixMode(GL_MODELVIEW));
}

void GfxDeviceGL::GetMatrix(float outMatrix[16]) const
{
    glGetFloatv(GL_MODELVIEW_MATRIX, outMatrix);
}

const float* GfxDeviceGL::GetViewMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatView).GetPtr();
}

const float* GfxDeviceGL::GetProjectionMatrix() const
{
    return m_BuiltinParamValues.GetMatrixParam(kShaderMatProj).GetPtr();
}

void GfxDeviceGL::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    if (int(mode) != m_State.normalization)
    {
        const bool rescale = gGraphicsCaps.gl.hasRescaleNormal;
        if (mode == kNormalizationDisabled)
        {
            GL_CHK(glDisable(GL_NORMALIZE));
            if (rescale)
                GL_CHK(glDisable(GL_RESCALE_NORMAL));
        }
        else if (mode == kNormalizationScale)
        {
            if (rescale)
            {
                GL_CHK(glDisable(GL_NORMALIZE));
                GL_CHK(glEnable(GL_RESCALE_NORMAL));
            }
            else
                GL_CHK(glEnable(GL_NORMALIZE));
        }
        else
        {
            GL_CHK(glEnable(GL_NORMALIZE));
            if (rescale)
                GL_CHK(glDisable(GL_RESCALE_NORMAL));
        }
        m_State.normalization = int(mode);
    }
    if (backface != m_State.appBackfaceMode)
    {
        m_State.appBackfaceMode = backface;
        ApplyFrontFace();
    }
}

void GfxDeviceGL::SetColor(const float color[4])
{
    glColor4fv(color);
}

void GfxDeviceGL::SetViewport(int x, int y, int width, int height)
{
    m_State.viewport[0] = x;
    m_State.viewport[1] = y;
    m_State.viewport[2] = width;
    m_State.viewport[3] = height;
    GL_CHK(glViewport(x, y, width, height));
}

void GfxDeviceGL::GetViewport(int* outPort) const
{
    std::memcpy(outPort, m_State.viewport, sizeof(m_State.viewport));
}

void GfxDeviceGL::SetScissorRect(int x, int y, int width, int height)
{
    if (m_State.scissor != 1)
    {
        GL_CHK(glEnable(GL_SCISSOR_TEST));
        m_State.scissor = 1;
    }
    m_State.scissorRect[0] = x;
    m_State.scissorRect[1] = y;
    m_State.scissorRect[2] = width;
    m_State.scissorRect[3] = height;
    GL_CHK(glScissor(x, y, width, height));
}

void GfxDeviceGL::DisableScissor()
{
    if (m_State.scissor != 0)
    {
        GL_CHK(glDisable(GL_SCISSOR_TEST));
        m_State.scissor = 0;
    }
}

void GfxDeviceGL::GetScissorRect(int values[4]) const
{
    std::memcpy(values, m_State.scissorRect, sizeof(m_State.scissorRect));
}

// ---- Texture combiners and programs

TextureCombinersHandle GfxDeviceGL::CreateTextureCombiners(int count, const Tintcraft::TextureBinding* texEnvs, const Tintcraft::PropertySheet* props,
                                                          bool, bool)
{
    return TextureCombinersHandle(reinterpret_cast<uintptr_t>(TextureCombinersGL::Create(count, texEnvs, props)));
}

void GfxDeviceGL::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    if (textureCombiners.IsValid())
        TextureCombinersGL::Destroy(GetTextureCombinersGL(textureCombiners));
    textureCombiners.Reset();
}

bool GfxDeviceGL::IsCombineModeSupported(uint32_t combiner)
{
    return TextureCombinersGL::IsCombineModeSupported(combiner);
}

void GfxDeviceGL::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Tintcraft::PropertySheet* props)
{
    if (textureCombiners.IsValid())
    {
        SetTextureCombinersGL(*this, textureCombiners, props);
        return;
    }
    // Without combiner objects there are no bindings: every unit is cleared.
    SetTextureCombinersThreadable(textureCombiners, nullptr, nullptr);
}

void GfxDeviceGL::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners, const Tintcraft::TexEnvData* texEnvData, const Vector4f* texColors)
{
    const int applied = textureCombiners.IsValid() ? ApplyTextureCombinersGL(m_State, textureCombiners, texEnvData, texColors) : 0;
    const int units = gGraphicsCaps.maxTexUnits < kMaxSupportedTextureUnitsGL ? gGraphicsCaps.maxTexUnits : kMaxSupportedTextureUnitsGL;
    for (int unit = applied; unit < units; ++unit)
        ClearTextureUnitGL(m_State, unit);
    if (gGraphicsCaps.maxTexUnits >= 2)
        GL_CHK(NERINGL_glActiveTextureARB(GL_TEXTURE0));
}

GpuProgram* GfxDeviceGL::CreateGpuProgram(Tintcraft::SubProgram* subProgram, const std::string& source, ShaderErrors& outErrors,
                                          PropertyNamesSet* outNames)
{
    return CreateGpuProgramGL(subProgram, source, outErrors, outNames);
}

void GfxDeviceGL::DestroySubProgram(Tintcraft::SubProgram* subprogram)
{
    if (subprogram == nullptr)
        return;
    // Every built fog variant is forgotten by the stage that has it bound; the sub-program itself is
    // freed by its owner after this call.
    if (const GpuProgramGL* program = GetGpuProgramGL(subprogram))
    {
        const int impl = ProgramImplType(subprogram);
        for (int fog = 0; fog < kFogModeCount; ++fog)
        {
            const unsigned int name = program->GetBuiltGLProgram(fog);
            if (name == 0)
                continue;
            for (int stage = kShaderVertex; stage <= (impl == 6 ? kShaderVertex : kShaderFragment); ++stage)
            {
                if (m_State.shaderEnabledID[stage] == int(name))
                {
                    m_State.activeSubProgram[stage] = nullptr;
                    m_State.shaderEnabledID[stage] = -1;
                    m_State.shaderEnabledImpl[stage] = -1;
                }
            }
        }
    }
    for (Tintcraft::SubProgram*& active : m_State.activeSubProgram)
        if (active == subprogram)
            active = nullptr;
}

// ---- Buffers, render surfaces and textures

VBO* GfxDeviceGL::CreateVBO()
{
    VBO* vbo;
    if (gGraphicsCaps.gl.hasVertexBufferObject)
        vbo = NERIN_NEW(ARBVBO, kMemGfxDevice);
    else
        vbo = NERIN_NEW(NullVBO, kMemGfxDevice);
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceGL::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    OnDeleteVBO(vbo);
    NERIN_DELETE(vbo, kMemGfxDevice);
}

DynamicVBO& GfxDeviceGL::GetDynamicVBO()
{
    if (m_State.dynamicVBO == nullptr)
        m_State.dynamicVBO = NERIN_NEW(DynamicNullVBO, kMemGfxDevice);
    return *m_State.dynamicVBO;
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderColorSurface(TextureID textureID, int width, int height, int samples, int, TextureDimension dim,
                                                          RenderTextureFormat format, uint32_t createFlags)
{
    EnsureFramebuffers(true, false);
    return CreateRenderColorSurfaceGL(textureID, width, height, samples, dim, createFlags, format);
}

RenderSurfaceHandle GfxDeviceGL::CreateRenderDepthSurface(TextureID textureID, int width, int height, int samples, TextureDimension,
                                                          DepthBufferFormat depthFormat, uint32_t createFlags)
{
    EnsureFramebuffers(true, false);
    return CreateRenderDepthSurfaceGL(textureID, width, height, samples, createFlags, depthFormat);
}

void GfxDeviceGL::DestroyRenderSurface(RenderSurfaceHandle& rs)
{
    if (!rs.IsValid())
        return;
    DestroyRenderSurfaceGL(rs);
    rs.Reset();
    GraphicsContextHandle main = GetMainGraphicsContext();
    if (main.IsValid())
        ActivateGraphicsContext(main, false, 0);
}

void GfxDeviceGL::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, CubemapFace face)
{
    SetRenderTargetsMip(count, colorHandles, depthHandle, 0, face);
}

void GfxDeviceGL::SetRenderTargetsMip(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle, int mipLevel, CubemapFace face)
{
    EnsureFramebuffers(true, false);
    SetRenderTargetGL(count, colorHandles, depthHandle, face, m_State.sharedFBO, mipLevel);
    // The colour write mask depends on the target: re-evaluate it on the next SetBlendState.
    m_State.currentBlendState = nullptr;
}

void GfxDeviceGL::ResolveColorSurface(RenderSurfaceHandle srcHandle, RenderSurfaceHandle dstHandle)
{
    EnsureFramebuffers(true, true);
    ResolveColorSurfaceGL(srcHandle, dstHandle, m_State.sharedFBO, m_State.secondaryFBO);
}

void GfxDeviceGL::ResolveDepthIntoTexture(RenderSurfaceHandle colorHandle, RenderSurfaceHandle depthHandle)
{
    EnsureFramebuffers(true, true);
    ResolveDepthIntoTextureGL(colorHandle, depthHandle, m_State.sharedFBO, m_State.secondaryFBO);
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderColorSurface(int index)
{
    return GetActiveRenderColorSurfaceGL(index);
}

RenderSurfaceHandle GfxDeviceGL::GetActiveRenderDepthSurface()
{
    return GetActiveRenderDepthSurfaceGL();
}

void GfxDeviceGL::GetRenderSurfaceExt(RenderSurfaceHandle rs, int* outWidth, int* outHeight)
{
    GetRenderSurfaceExtGL(rs, outWidth, outHeight);
}

// The copy lands in the colour surface; the depth surface is not copied.
void GfxDeviceGL::GrabIntoRenderTexture(RenderSurfaceHandle rs, RenderSurfaceHandle, int x, int y, int width, int height)
{
    EnsureFramebuffers(false, true);
    GrabIntoRenderTextureGL(rs, x, y, width, height, m_State.secondaryFBO);
}

void GfxDeviceGL::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* srcData, int srcSize, int width, int height, uint32_t format,
                                  int mipCount, uint32_t uploadFlags, int skipMipLevels, TextureUsageMode usageMode, TextureColorSpace colorSpace)
{
    UploadTexture2DGL(texture, dimension, srcData, srcSize, width, height, format, mipCount, uploadFlags, skipMipLevels, usageMode, colorSpace);
}

void GfxDeviceGL::UploadTextureSubData2D(TextureID texture, uint8_t* srcData, int srcSize, int mipLevel, int x, int y, int width, int height,
                                         uint32_t format, TextureColorSpace colorSpace)
{
    UploadTextureSubData2DGL(texture, srcData, srcSize, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGL::UploadTextureCube(TextureID texture, uint8_t* srcData, int srcSize, int faceDataSize, int size, uint32_t format, int mipCount,
                                    uint32_t, TextureColorSpace colorSpace)
{
    UploadTextureCubeGL(texture, srcData, srcSize, faceDataSize, size, format, mipCount, colorSpace);
}

void GfxDeviceGL::UploadTexture3D(TextureID texture, uint8_t* srcData, int srcSize, int width, int height, int depth, uint32_t format, int mipCount,
                                  uint32_t)
{
    UploadTexture3DGL(texture, srcData, srcSize, width, height, depth, format, mipCount);
}

bool GfxDeviceGL::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX, int destY)
{
    return ReadbackTextureGL(image, left, bottom, width, height, destX, destY);
}

// ---- Frames and immediate mode

void GfxDeviceGL::PresentFrame()
{
    PresentContextGL(GetMainGraphicsContext());
}

void GfxDeviceGL::FinishRendering()
{
    glFinish();
}

void GfxDeviceGL::ImmediateVertex(float x, float y, float z)
{
    struct { int32_t type; float v[3]; } r = {kImmVertex, {x, y, z}};
    AppendImmediate(m_State.immediateData, &r, sizeof(r));
}

void GfxDeviceGL::ImmediateNormal(float x, float y, float z)
{
    struct { int32_t type; float v[3]; } r = {kImmNormal, {x, y, z}};
    AppendImmediate(m_State.immediateData, &r, sizeof(r));
}

void GfxDeviceGL::ImmediateColor(float r, float g, float b, float a)
{
    struct { int32_t type; float v[4]; } rec = {kImmColor, {r, g, b, a}};
    AppendImmediate(m_State.immediateData, &rec, sizeof(rec));
}

void GfxDeviceGL::ImmediateTexCoordAll(float x, float y, float z)
{
    struct { int32_t type; float v[3]; } r = {kImmTexCoordAll, {x, y, z}};
    AppendImmediate(m_State.immediateData, &r, sizeof(r));
}

void GfxDeviceGL::ImmediateTexCoord(int unit, float x, float y, float z)
{
    struct { int32_t type; int32_t unit; float v[3]; } r = {kImmTexCoord, unit, {x, y, z}};
    AppendImmediate(m_State.immediateData, &r, sizeof(r));
}

void GfxDeviceGL::ImmediateBegin(GfxPrimitiveType type)
{
    m_State.immediatePrimitive = type;
    // The records' storage is kept for the next immediate draw: a steady frame makes none.
    m_State.immediateData.clear();
}

void GfxDeviceGL::ImmediateEnd()
{
    if (m_State.immediateData.empty())
        return;
    UnbindVertexBuffersGL();
    ClearActiveChannelsGL();
    ActivateChannelsGL();
    BeforeDrawCall(true);

    const GfxPrimitiveType primitive = m_State.immediatePrimitive;
    glBegin(Translate<GLenum>(kTopologyGL, primitive, kPrimitiveTypeCount));
    const uint8_t* p = m_State.immediateData.data();
    const uint8_t* end = p + m_State.immediateData.size();
    int vertices = 0;
    while (p + 4 <= end)
    {
        int32_t type;
        std::memcpy(&type, p, 4);
        float f[4];
        if (type == kImmVertex && p + 16 <= end)
        {
            std::memcpy(f, p + 4, 12);
            glVertex3f(f[0], f[1], f[2]);
            ++vertices;
            p += 16;
        }
        else if (type == kImmNormal && p + 16 <= end)
        {
            std::memcpy(f, p + 4, 12);
            glNormal3f(f[0], f[1], f[2]);
            p += 16;
        }
        else if (type == kImmColor && p + 20 <= end)
        {
            std::memcpy(f, p + 4, 16);
            glColor4f(f[0], f[1], f[2], f[3]);
            p += 20;
        }
        else if (type == kImmTexCoordAll && p + 16 <= end)
        {
            std::memcpy(f, p + 4, 12);
            if (gGraphicsCaps.hasMultiTexture)
            {
                for (int unit = gGraphicsCaps.maxTexCoords - 1; unit >= 0; --unit)
                {
                    const int texGen = unit < kMaxSupportedTextureUnitsGL ? m_State.textures[unit].texGen : 0;
                    if (texGen == 0 || texGen == -1)
                        NERINGL_glMultiTexCoord3fARB(GL_TEXTURE0 + unit, f[0], f[1], f[2]);
                }
            }
            else
                glTexCoord3f(f[0], f[1], f[2]);
            p += 16;
        }
        else if (type == kImmTexCoord && p + 20 <= end)
        {
            int32_t unit;
            std::memcpy(&unit, p + 4, 4);
            std::memcpy(f, p + 8, 12);
            if (gGraphicsCaps.hasMultiTexture)
                NERINGL_glMultiTexCoord3fARB(GL_TEXTURE0 + unit, f[0], f[1], f[2]);
            p += 20;
        }
        else
        {
            ErrorString("Unknown immediate type!");
            p += 4;
        }
    }
    glEnd();
    m_State.immediateData.clear();

    if (m_Stats.IsEnabled() && primitive <= kPrimitiveLines)
    {
        int primitives = 0;
        switch (primitive)
        {
            case kPrimitiveTriangles: primitives = vertices / 3; break;
            case kPrimitiveTriangleStripDeprecated: primitives = vertices - 2; break;
            case kPrimitiveQuads: primitives = vertices / 4 * 2; break;
            case kPrimitiveLines: primitives = vertices / 2; break;
            default: break;
        }
        GfxDeviceStats::DrawStats& draw = m_Stats.GetDrawStats();
        draw.calls += 1;
        draw.tris += primitives;
        draw.trisSent += primitives;
        draw.verts += vertices;
    }
}

// ---- Draw calls and threads

bool GfxDeviceGL::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    GLReadPixelsWrapper(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

void GfxDeviceGL::BeforeDrawCall(bool)
{
    const BuiltinShaderParamIndices* stages[2] = {m_BuiltinParamIndices[kShaderVertex], m_BuiltinParamIndices[kShaderFragment]};
    const int impls[2] = {m_State.shaderEnabledImpl[kShaderVertex], m_State.shaderEnabledImpl[kShaderFragment]};

    bool wantsObject2World = false, wantsWorld2Object = false, wantsScale = false;
    for (const BuiltinShaderParamIndices* s : stages)
    {
        if (s == nullptr)
            continue;
        wantsObject2World |= s->mat[kShaderInstanceMatM].gpuIndex >= 0;
        wantsWorld2Object |= s->mat[kShaderInstanceMatInvM].gpuIndex >= 0;
        wantsScale |= s->vec[kShaderInstanceVecScale].gpuIndex >= 0;
    }
    if (!wantsObject2World && !wantsWorld2Object && !wantsScale)
    {
        ApplyMaterialProperties();
        return;
    }
    const float invScale = m_BuiltinParamValues.GetInstanceVectorParam(kShaderInstanceVecScale).w;
    if (wantsObject2World)
    {
        for (int i = 0; i < 2; ++i)
        {
            const BuiltinShaderParamIndices::MatrixParamData& p = stages[i] != nullptr ? stages[i]->mat[kShaderInstanceMatM] : BuiltinShaderParamIndices::MatrixParamData();
            if (p.gpuIndex >= 0)
                GLSetShaderMatrixConstant(impls[i], p.gpuIndex, p.rows, p.cols, m_State.worldMatrix.GetPtr());
        }
    }
    if (wantsWorld2Object)
    {
        Matrix4x4f m = m_State.worldMatrix;
        if (m_State.normalization == kNormalizationScale)
        {
            for (int c = 0; c < 3; ++c)
                for (int r = 0; r < 3; ++r)
                    m.Get(r, c) *= invScale;
        }
        Matrix4x4f inverse;
        InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
        for (int i = 0; i < 2; ++i)
        {
            const BuiltinShaderParamIndices::MatrixParamData& p = stages[i] != nullptr ? stages[i]->mat[kShaderInstanceMatInvM] : BuiltinShaderParamIndices::MatrixParamData();
            if (p.gpuIndex >= 0)
                GLSetShaderMatrixConstant(impls[i], p.gpuIndex, p.rows, p.cols, inverse.GetPtr());
        }
    }
    if (wantsScale)
    {
        const Vector4f scale(0.0f, 0.0f, 0.0f, invScale);
        for (int i = 0; i < 2; ++i)
        {
            if (stages[i] != nullptr && stages[i]->vec[kShaderInstanceVecScale].gpuIndex >= 0)
                GLSetShaderVectorConstant(impls[i], stages[i]->vec[kShaderInstanceVecScale].gpuIndex, stages[i]->vec[kShaderInstanceVecScale].dim, scale);
        }
    }
    ApplyMaterialProperties();
}

void GfxDeviceGL::ApplyMaterialProperties()
{
    MaterialPropertyBlock& block = m_State.materialProperties;
    if (block.IsEmpty())
        return;
    for (const MaterialPropertyBlock::Property& property : block.GetProperties())
    {
        if (property.arraySize == 0 || (property.rows != 1 && property.rows != 4))
            continue;
        const float* values = block.GetValues(property);
        for (int stage = kShaderVertex; stage < kShaderTypeCount; ++stage)
        {
            Tintcraft::SubProgram* program = m_State.activeSubProgram[stage];
            int index = -1, rows = 0, cols = 0;
            if (program == nullptr || !FindValueParam(program, m_State.activeFog[stage], property.nameIndex, index, rows, cols))
                continue;
            // The upload has to match the parameter's kind: a matrix entry only sets a matrix.
            if (rows != property.rows)
                continue;
            const int impl = m_State.shaderEnabledImpl[stage];
            if (property.rows == 4)
            {
                if (property.cols == 4)
                    GLSetShaderMatrixConstant(impl, index, 4, 4, values);
            }
            else
            {
                // A GLSL upload has to name the uniform's own size; entries of other than four columns
                // give their first float.
                const Vector4f v = property.cols == 4 ? Vector4f(values[0], values[1], values[2], values[3]) : Vector4f(values[0], 0.0f, 0.0f, 0.0f);
                GLSetShaderVectorConstant(impl, index, cols, v);
            }
        }
    }
    block.Clear();
}

void GfxDeviceGL::SetActiveContext(void* context)
{
    GraphicsContextGL* record = static_cast<GraphicsContextGL*>(context);
    if (record != nullptr)
        ActivateGraphicsContextGL(*record, kGLContextKeepDeviceState | kGLContextSkipUnbind | kGLContextSkipFlush);
}

intptr_t GfxDeviceGL::GetNativeTexturePointer(TextureID id)
{
    return TextureIdMap::QueryNativeTexture(id);
}

void GfxDeviceGL::AcquireThreadOwnership()
{
    GLPlatformContext* context = m_ThreadOwnedContext;
    m_ThreadOwnedContext = nullptr;
    if (context != nullptr && !MakePlatformContextCurrent(context))
        ErrorString(std::string("Taking the OpenGL context on this thread failed: ") + GetPlatformContextError());
}

void GfxDeviceGL::ReleaseThreadOwnership()
{
    GLPlatformContext* context = GetCurrentPlatformContext();
    if (context == nullptr)
        return;
    // Commands of this thread must reach the driver before another thread draws.
    glFlush();
    m_ThreadOwnedContext = context;
    if (!MakePlatformContextCurrent(nullptr))
        ErrorString(std::string("Releasing the OpenGL context failed: ") + GetPlatformContextError());
}

void GfxDeviceGL::OnDeviceCreated(bool)
{
    ActivateGraphicsContext(GetMainGraphicsContext(), true, 0);
}

// ---- Programs' parameters

void GfxDeviceGL::SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* paramBuffers)
{
    const FogMode fog = FogMode(m_FogParams.mode);
    Tintcraft::SubProgram* vertex = programs[kShaderVertex];
    const int vertexImpl = vertex != nullptr ? ProgramImplType(vertex) : -1;
    if (vertex == nullptr || vertexImpl != 6)
    {
        InternalSetShader(m_State, fog, kShaderVertex, vertex);
        InternalSetShader(m_State, fog, kShaderFragment, programs[kShaderFragment]);
    }
    else
        InternalSetShader(m_State, fog, kShaderVertex, vertex);

    const FogMode variant = fog < 0 ? kFogDisabled : fog;
    for (int stage = 0; stage < kShaderTypeCount; ++stage)
    {
        Tintcraft::SubProgram* program = programs[stage];
        BuiltinShaderParamIndices* indices = nullptr;
        if (program != nullptr)
        {
            program->ApplySubProgram(int(fog), paramBuffers != nullptr ? paramBuffers[stage] : nullptr);
            if (GpuProgramGL* gpuProgram = GetGpuProgramGL(program))
                indices = gpuProgram->GetBuiltinParamIndices(*program, variant);
        }
        m_BuiltinParamIndices[stage] = indices != nullptr ? indices : &m_NullParamIndices;
    }
}

void GfxDeviceGL::CreateShaderParameters(Tintcraft::SubProgram* program, FogMode fogMode)
{
    if (program != nullptr)
        ProgramForFog(program, fogMode);
}

// ---- The device's free functions

void InternalSetShader(DeviceStateGL& state, FogMode fog, ShaderType stage, Tintcraft::SubProgram* subProgram)
{
    const int impl = subProgram != nullptr ? ProgramImplType(subProgram) : -1;
    if (impl != -1)
    {
        const unsigned int name = ProgramForFog(subProgram, fog);
        if (impl != state.shaderEnabledImpl[stage])
        {
            TurnOffImpl(state.shaderEnabledImpl[stage], stage);
            TurnOnImpl(impl, name);
            state.shaderEnabledImpl[stage] = impl;
            state.shaderEnabledID[stage] = int(name);
        }
        else if (int(name) != state.shaderEnabledID[stage])
        {
            if (impl == 6)
                NERINGL_glUseProgramObjectARB(name);
            else
                NERINGL_glBindProgramARB(GetGLShaderImplTarget(impl), name);
            state.shaderEnabledID[stage] = int(name);
        }
    }
    else if (state.shaderEnabledID[stage] != 0)
    {
        if (state.shaderEnabledImpl[stage] == -1)
        {
            if (gGraphicsCaps.gl.hasGLSL)
                NERINGL_glUseProgramObjectARB(0);
            DisableProgramTarget(stage);
        }
        else
            TurnOffImpl(state.shaderEnabledImpl[stage], stage);
        state.shaderEnabledImpl[stage] = -1;
        state.shaderEnabledID[stage] = 0;
    }
    state.activeSubProgram[stage] = subProgram;
    state.activeFog[stage] = fog;
}

void GLSetShaderMatrixConstant(int implType, int index, int, int, const float* m)
{
    if (implType == 6)
        NERINGL_glUniformMatrix4fvARB(index, 1, GL_FALSE, m);
    else if (implType == 1 || implType == 2)
    {
        const GLenum target = implType == 1 ? GL_VERTEX_PROGRAM_ARB : GL_FRAGMENT_PROGRAM_ARB;
        const bool env = implType == 2 && gGraphicsCaps.gl.useProgramEnvParams;
        if (env)
            InvalidateFPParamCacheGL();
        for (int r = 0; r < 4; ++r)
        {
            if (env)
                NERINGL_glProgramEnvParameter4fARB(target, index + r, m[r], m[r + 4], m[r + 8], m[r + 12]);
            else
                NERINGL_glProgramLocalParameter4fARB(target, index + r, m[r], m[r + 4], m[r + 8], m[r + 12]);
        }
    }
}

void GLSetShaderVectorConstant(int implType, int index, int dimensions, const Vector4f& v)
{
    const float* f = &v.x;
    if (implType == 6)
    {
        switch (dimensions)
        {
            case 1: NERINGL_glUniform1fvARB(index, 1, f); break;
            case 2: NERINGL_glUniform2fvARB(index, 1, f); break;
            case 3: NERINGL_glUniform3fvARB(index, 1, f); break;
            case 4: NERINGL_glUniform4fvARB(index, 1, f); break;
            default: break;
        }
    }
    else if (implType == 1)
        NERINGL_glProgramLocalParameter4fvARB(GL_VERTEX_PROGRAM_ARB, index, f);
    else if (implType == 2)
    {
        if (gGraphicsCaps.gl.useProgramEnvParams)
        {
            // The environment registers are cached by the assembly programs; a value sent around the cache
            // must not leave a stale entry behind.
            InvalidateFPParamCacheGL();
            NERINGL_glProgramEnvParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, index, f);
        }
        else
            NERINGL_glProgramLocalParameter4fvARB(GL_FRAGMENT_PROGRAM_ARB, index, f);
    }
}

unsigned int GetGLShaderImplTarget(int implType)
{
    if (implType == 1)
        return GL_VERTEX_PROGRAM_ARB;
    if (implType == 2)
        return GL_FRAGMENT_PROGRAM_ARB;
    return 0;
}

void InvalidateActiveShaderStateGL(ShaderType type)
{
    if (s_Device == nullptr)
        return;
    DeviceStateGL& state = s_Device->GetState();
    state.activeSubProgram[type] = nullptr;
    state.shaderEnabledImpl[type] = -1;
    state.shaderEnabledID[type] = -1;
}

void UnbindOpenGLObjects()
{
    if (s_Device == nullptr)
        return;
    DeviceStateGL& state = s_Device->GetState();
    const int units = gGraphicsCaps.maxTexUnits < kMaxSupportedTextureUnitsGL ? gGraphicsCaps.maxTexUnits : kMaxSupportedTextureUnitsGL;
    for (int unit = 0; unit < units; ++unit)
        ClearTextureUnitGL(state, unit);
    Tintcraft::SubProgram* none[kShaderTypeCount] = {};
    s_Device->SetShadersThreadable(none, nullptr);
    UnbindVertexBuffersGL();
}

void GLReadPixelsWrapper(int x, int y, int width, int height, unsigned int format, unsigned int type, void* dest)
{
    const unsigned int defaultFBO = gDefaultFBOGL;
    GLint bound = 0;
    if (defaultFBO != 0)
        glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &bound);
    if (defaultFBO == 0 || GLuint(bound) != defaultFBO)
    {
        GL_CHK(glReadPixels(x, y, width, height, format, type, dest));
        return;
    }
    if (!gGraphicsCaps.gl.hasFramebufferBlit)
    {
        ErrorString("Cannot read from image without framebuffer blit extension!");
        return;
    }
    GLint savedTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &savedTexture);
    GLuint texture = 0, framebuffer = 0;
    GL_CHK(glGenTextures(1, &texture));
    GL_CHK(glBindTexture(GL_TEXTURE_2D, texture));
    GL_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
    GL_CHK(NERINGL_glGenFramebuffersEXT(1, &framebuffer));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer));
    GL_CHK(NERINGL_glFramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, texture, 0));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, defaultFBO));
    GL_CHK(NERINGL_glBlitFramebufferEXT(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebuffer));
    GL_CHK(glReadPixels(0, 0, width, height, format, type, dest));
    GL_CHK(glBindTexture(GL_TEXTURE_2D, GLuint(savedTexture)));
    GL_CHK(NERINGL_glBindFramebufferEXT(GL_FRAMEBUFFER_EXT, defaultFBO));
    GL_CHK(NERINGL_glDeleteFramebuffersEXT(1, &framebuffer));
    GL_CHK(glDeleteTextures(1, &texture));
}

GfxDeviceGL* CreateGLGfxDevice()
{
    GraphicsContextHandle master = GetMasterGraphicsContext();
    if (!master.IsValid())
        return nullptr;
    SetMainGraphicsContext(master);
    ActivateGraphicsContext(master, true, 0);
    InitGLExtensions(&GetGLProcAddress);
    InitGraphicsCapsGL(gGraphicsCaps);
    if (gGraphicsCaps.brokenDriver)
    {
        printf_console("GL: OpenGL implementation totally broken, disable\n");
        CleanupGLExtensions();
        return nullptr;
    }
    return NERIN_NEW(GfxDeviceGL, kMemGfxDevice);
}

void RegisterGfxDeviceGL()
{
    RegisterGLGfxDeviceFactory([]() -> GfxDevice* { return CreateGLGfxDevice(); });
}
