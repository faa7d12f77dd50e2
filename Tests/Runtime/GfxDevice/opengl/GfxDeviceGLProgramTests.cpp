// Binding programs and uploading the per-draw values: the device's own program path, with small
// GLSL and assembly programs made from their texts as the shader system makes them.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include <EGL/egl.h>

#include <memory>

#include "External/tintcraft/Library/ShaderErrors.h"
#include "External/tintcraft/Library/ShaderProgram.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengl/GpuProgramGL.h"

using gltest::ExpectPixel;

namespace
{
const char* const kWorldMatrixGlsl = "!!GLSL"
                                     "#ifdef VERTEX\n"
                                     "uniform mat4 _Object2World;\n"
                                     "void main() { gl_Position = _Object2World * gl_Vertex; gl_FrontColor = gl_Color; }\n"
                                     "#endif\n"
                                     "#ifdef FRAGMENT\n"
                                     "void main() { gl_FragColor = gl_Color; }\n"
                                     "#endif\n";
const char* const kColorArbVertex = "!!ARBvp1.0\nMOV result.position, vertex.position;\nMOV result.color, vertex.color;\nEND\n";
const char* const kColorArbFragment = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

class GLProgramTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Glsl = Make(kWorldMatrixGlsl);
        m_ArbVertex = Make(kColorArbVertex);
        m_ArbFragment = Make(kColorArbFragment);
    }
    void TearDown() override
    {
        GLDeviceTest::TearDown();
        // The device forgets a sub-program before its owner frees it.
        for (std::unique_ptr<Tintcraft::SubProgram>* sub : {&m_Glsl, &m_ArbVertex, &m_ArbFragment})
        {
            if (*sub != nullptr && device != nullptr)
                device->DestroySubProgram(sub->get());
            sub->reset();
        }
    }
    std::unique_ptr<Tintcraft::SubProgram> Make(const char* text)
    {
        std::unique_ptr<Tintcraft::SubProgram> sub(new Tintcraft::SubProgram(text, m_Errors, nullptr));
        EXPECT_TRUE(sub->GetGpuProgram() != nullptr && sub->GetGpuProgram()->IsSupported())
            << text << (m_Errors.IsEmpty() ? "" : m_Errors.GetErrors().begin()->message);
        return sub;
    }
    static unsigned int GLName(const std::unique_ptr<Tintcraft::SubProgram>& sub) { return GetGpuProgramGL(sub.get())->GetBuiltGLProgram(0); }
    void Bind(Tintcraft::SubProgram* vertex, Tintcraft::SubProgram* fragment)
    {
        Tintcraft::SubProgram* programs[kShaderTypeCount] = {};
        programs[kShaderVertex] = vertex;
        programs[kShaderFragment] = fragment;
        device->SetShadersThreadable(programs, nullptr);
    }
    ShaderErrors m_Errors;
    std::unique_ptr<Tintcraft::SubProgram> m_Glsl, m_ArbVertex, m_ArbFragment;
};
}

TEST_F(GLProgramTest, GlslProgramGetsTheWorldMatrixBeforeEachDraw)
{
    Bind(m_Glsl.get(), nullptr);
    EXPECT_TRUE(device->IsShaderActive(kShaderVertex));
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), GLName(m_Glsl));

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
    Bind(m_ArbVertex.get(), m_ArbFragment.get());
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
    const float red[4] = {1, 0, 0, 1};
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, red);
    ExpectPixel(32, 32, {255, 0, 0, 255}, 0);

    // GLSL covers both stages: the vertex stage switches, the fragment stage is not touched.
    Bind(m_Glsl.get(), m_ArbFragment.get());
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
    Bind(nullptr, m_ArbFragment.get());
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
    Bind(m_ArbVertex.get(), nullptr);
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
    Bind(m_ArbVertex.get(), nullptr);
    ASSERT_EQ(device->GetState().shaderEnabledID[kShaderVertex], int(GLName(m_ArbVertex)));
    device->DestroySubProgram(m_ArbVertex.get());
    EXPECT_EQ(device->GetState().shaderEnabledID[kShaderVertex], -1);
    EXPECT_EQ(device->GetState().shaderEnabledImpl[kShaderVertex], -1);
    EXPECT_EQ(device->GetState().activeSubProgram[kShaderVertex], nullptr);
    // The stage is turned off by the next bind without a program.
    Bind(nullptr, nullptr);
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_EQ(device->GetState().shaderEnabledID[kShaderVertex], 0);
}
