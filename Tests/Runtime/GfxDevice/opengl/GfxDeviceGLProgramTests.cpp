// Binding programs and uploading the per-draw values, with small programs built straight through
// OpenGL and handed to the device through its program hooks (the program classes live elsewhere).

#include "Tests/Runtime/GfxDevice/opengl/GLTestDevice.h"

#include <EGL/egl.h>

#include "Runtime/GfxDevice/TextureIdMap.h"

using gltest::ExpectPixel;

namespace
{
// Opaque program tokens: the device only hands them back to the hooks.
int s_GlslToken, s_ArbVertexToken, s_ArbFragmentToken;
Tintcraft::SubProgram* Token(int& t) { return reinterpret_cast<Tintcraft::SubProgram*>(&t); }

GLhandleARB s_Glsl = 0;
GLuint s_ArbVertex = 0, s_ArbFragment = 0;
BuiltinShaderParamIndices s_GlslIndices;

int ImplType(Tintcraft::SubProgram* p)
{
    if (p == Token(s_GlslToken))
        return 6;
    if (p == Token(s_ArbVertexToken))
        return 1;
    if (p == Token(s_ArbFragmentToken))
        return 2;
    return -1;
}

unsigned int GLProgram(Tintcraft::SubProgram* p, FogMode)
{
    if (p == Token(s_GlslToken))
        return s_Glsl;
    return p == Token(s_ArbVertexToken) ? s_ArbVertex : s_ArbFragment;
}

BuiltinShaderParamIndices* Indices(Tintcraft::SubProgram* p, FogMode)
{
    return p == Token(s_GlslToken) ? &s_GlslIndices : nullptr;
}

void Names(Tintcraft::SubProgram* p, unsigned int out[4])
{
    out[0] = GLProgram(p, kFogDisabled);
}

GLhandleARB CompileGlsl(const char* vertexSource, const char* fragmentSource)
{
    GLhandleARB program = NERINGL_glCreateProgramObjectARB();
    const char* sources[2] = {vertexSource, fragmentSource};
    const GLenum kinds[2] = {GL_VERTEX_SHADER_ARB, GL_FRAGMENT_SHADER_ARB};
    for (int i = 0; i < 2; ++i)
    {
        GLhandleARB shader = NERINGL_glCreateShaderObjectARB(kinds[i]);
        NERINGL_glShaderSourceARB(shader, 1, &sources[i], nullptr);
        NERINGL_glCompileShaderARB(shader);
        NERINGL_glAttachObjectARB(program, shader);
    }
    NERINGL_glLinkProgramARB(program);
    GLint linked = 0;
    NERINGL_glGetObjectParameterivARB(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
    return linked ? program : 0;
}

GLuint MakeArbProgram(GLenum target, const char* text)
{
    GLuint name = 0;
    NERINGL_glGenProgramsARB(1, &name);
    NERINGL_glBindProgramARB(target, name);
    NERINGL_glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, GLsizei(std::strlen(text)), text);
    return name;
}

class GLProgramTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        if (s_Glsl == 0)
        {
            s_Glsl = CompileGlsl("uniform mat4 _Object2World;\n"
                                 "void main() { gl_Position = _Object2World * gl_Vertex; gl_FrontColor = gl_Color; }\n",
                                 "void main() { gl_FragColor = gl_Color; }\n");
            s_ArbVertex = MakeArbProgram(GL_VERTEX_PROGRAM_ARB, "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, vertex.color;\nEND\n");
            s_ArbFragment = MakeArbProgram(GL_FRAGMENT_PROGRAM_ARB, "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n");
            s_GlslIndices.mat[kShaderInstanceMatM].gpuIndex = NERINGL_glGetUniformLocationARB(s_Glsl, "_Object2World");
            s_GlslIndices.mat[kShaderInstanceMatM].rows = 4;
            s_GlslIndices.mat[kShaderInstanceMatM].cols = 4;
            device->InvalidateState();
        }
        ASSERT_NE(s_Glsl, 0u);
        GfxDeviceGLHooks& hooks = GetGfxDeviceGLHooks();
        hooks.getProgramImplType = &ImplType;
        hooks.getGLProgram = &GLProgram;
        hooks.getBuiltinParamIndices = &Indices;
        hooks.getGLProgramNames = &Names;
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            Tintcraft::SubProgram* none[kShaderTypeCount] = {};
            device->SetShadersThreadable(none, nullptr);
        }
        GetGfxDeviceGLHooks() = GfxDeviceGLHooks();
    }
    void Bind(Tintcraft::SubProgram* vertex, Tintcraft::SubProgram* fragment)
    {
        Tintcraft::SubProgram* programs[kShaderTypeCount] = {};
        programs[kShaderVertex] = vertex;
        programs[kShaderFragment] = fragment;
        device->SetShadersThreadable(programs, nullptr);
    }
};
}

TEST_F(GLProgramTest, GlslProgramGetsTheWorldMatrixBeforeEachDraw)
{
    Bind(Token(s_GlslToken), nullptr);
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), s_Glsl);

    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 1.0f;  // one half of the target to the right
    device->SetWorldMatrix(world.GetPtr());
    const float green[4] = {0, 1, 0, 1};
    gltest::DrawQuad(*device, -1, -1, 0, 1, 0, green);
    ExpectPixel(48, 32, {0, 255, 0, 255}, 0);
    ExpectPixel(16, 32, {0, 0, 0, 0}, 0);

    Bind(nullptr, nullptr);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
}

TEST_F(GLProgramTest, SwitchingProgramKindsTurnsTheOldOneOff)
{
    Bind(Token(s_ArbVertexToken), Token(s_ArbFragmentToken));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    const float red[4] = {1, 0, 0, 1};
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, red);
    ExpectPixel(32, 32, {255, 0, 0, 255}, 0);

    // GLSL covers both stages: the vertex stage switches, the fragment stage is not touched.
    Bind(Token(s_GlslToken), Token(s_ArbFragmentToken));
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_EQ(device->GetState().shaderEnabledImpl[kShaderVertex], 6);
    Bind(nullptr, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    EXPECT_EQ(device->GetState().shaderEnabledID[kShaderFragment], 0);
}

TEST_F(GLProgramTest, FragmentProgramLeavesFixedFunctionTargetsAlone)
{
    GLuint name = 0;
    glGenTextures(1, &name);
    const TextureID id = device->CreateTextureID();
    TextureIdMap::UpdateTexture(id, intptr_t(name));
    Bind(nullptr, Token(s_ArbFragmentToken));
    device->SetTexture(kShaderFragment, 0, 0, id, kTexDim2D, 0.0f);
    EXPECT_EQ(device->GetState().textures[0].texDim, -1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    device->DeleteTexture(id);
}

TEST_F(GLProgramTest, AssemblyMatrixRegistersHoldRows)
{
    typedef void (*GetLocal)(GLenum, GLuint, GLfloat*);
    GetLocal getLocal = reinterpret_cast<GetLocal>(eglGetProcAddress("glGetProgramLocalParameterfvARB"));
    ASSERT_NE(getLocal, nullptr);
    Bind(Token(s_ArbVertexToken), nullptr);
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = float(i);  // column-major: element (row r, column c) is 4c + r
    GLSetShaderMatrixConstant(1, 4, 4, 4, m);
    for (int r = 0; r < 4; ++r)
    {
        GLfloat v[4] = {-1, -1, -1, -1};
        getLocal(GL_VERTEX_PROGRAM_ARB, GLuint(4 + r), v);
        EXPECT_FLOAT_EQ(v[0], m[r]) << r;
        EXPECT_FLOAT_EQ(v[1], m[r + 4]) << r;
        EXPECT_FLOAT_EQ(v[2], m[r + 8]) << r;
        EXPECT_FLOAT_EQ(v[3], m[r + 12]) << r;
    }
}

TEST_F(GLProgramTest, DestroyedProgramIsForgottenByItsStage)
{
    Bind(Token(s_ArbVertexToken), nullptr);
    ASSERT_EQ(device->GetState().shaderEnabledID[kShaderVertex], int(s_ArbVertex));
    device->DestroySubProgram(Token(s_ArbVertexToken));
    EXPECT_EQ(device->GetState().shaderEnabledID[kShaderVertex], -1);
    EXPECT_EQ(device->GetState().shaderEnabledImpl[kShaderVertex], -1);
    EXPECT_EQ(device->GetState().activeSubProgram[kShaderVertex], nullptr);
    // The stage is turned off by the next bind without a program.
    Bind(nullptr, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_EQ(device->GetState().shaderEnabledID[kShaderVertex], 0);
}
