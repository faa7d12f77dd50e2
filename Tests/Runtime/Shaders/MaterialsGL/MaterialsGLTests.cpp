// Materials on llvmpipe: a property block overrides a GLSL pass's colour for exactly one draw, and an
// unlit textured material's pass draws the texture's texels.

#include "Tests/Support/GLDevice/GLTestDevice.h"

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/GfxDevice/MaterialPropertyBlock.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

using gltest::ExpectPixel;
using Tintcraft::FastPropertyName;

namespace
{
class MaterialClassesEnvironment : public ::testing::Environment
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
const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new MaterialClassesEnvironment);

const char* const kBlockColorShader = "Shader \"BlockColor\" { Properties { _Color (\"Color\", Color) = (0,0,1,1) }\n"
                                      "SubShader { Pass { Cull Off ZTest Always ZWrite Off\n"
                                      "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                                      "#ifdef VERTEX\n"
                                      "void main() { gl_Position = gl_Vertex; }\n"
                                      "#endif\n"
                                      "#ifdef FRAGMENT\n"
                                      "uniform vec4 _Color;\n"
                                      "void main() { gl_FragColor = _Color; }\n"
                                      "#endif\n"
                                      "\" } } } } }";

const char* const kMatrixShader = "Shader \"BlockMatrix\" { SubShader { Pass { Cull Off ZTest Always ZWrite Off\n"
                                  "Program \"vp\" { SubProgram \"opengl \" { \"!!GLSL\n"
                                  "#ifdef VERTEX\n"
                                  "uniform mat4 _Placement;\n"
                                  "void main() { gl_Position = _Placement * gl_Vertex; }\n"
                                  "#endif\n"
                                  "#ifdef FRAGMENT\n"
                                  "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"
                                  "#endif\n"
                                  "\" } } } } }";

const char* const kUnlitShader = "Shader \"Unlit\" { Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                 "SubShader { Pass { Cull Off ZTest Always ZWrite Off Lighting Off SetTexture [_MainTex] { combine texture } } } }";

class MaterialGLTest : public GLDeviceTest
{
protected:
    void SetUp() override
    {
        GLDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        Tintcraft::InitTintcraft();
    }
    void TearDown() override
    {
        for (int classID : {int(ClassID(Material)), int(ClassID(Shader)), int(ClassID(Texture))})
        {
            std::vector<int> ids;
            Object::FindAllDerivedObjects(classID, &ids);
            for (int id : ids)
                if (Object* object = Object::IDToPointerNoThreadCheck(id))
                    DestroySingleObject(object);
        }
        GLDeviceTest::TearDown();
    }
    Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
        shader->Reset();
        shader->SetScriptDontDirty(text);
        shader->AwakeFromLoad(kDidLoadFromDisk);
        return shader;
    }
};
}  // namespace

TEST_F(MaterialGLTest, PropertyBlockColoursOnlyTheNextDraw)
{
    Shader* shader = MakeShader(kBlockColorShader);
    ASSERT_TRUE(shader->IsSupported());
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
    const float white[4] = {1, 1, 1, 1};

    // The name twice: both are set in order, so the later value is drawn.
    MaterialPropertyBlock block;
    block.AddPropertyVector(FastPropertyName("_Color").index, Vector4f(0, 1, 0, 1));
    block.AddPropertyVector(FastPropertyName("_Color").index, Vector4f(1, 0, 0, 1));
    material->SetPass(0);
    device->SetMaterialProperties(block);
    gltest::DrawQuad(*device, -1, -1, 0, 1, 0, white);
    material->SetPass(0);
    gltest::DrawQuad(*device, 0, -1, 1, 1, 0, white);
    ExpectPixel(16, 32, {255, 0, 0, 255}, 0);
    ExpectPixel(48, 32, {0, 0, 255, 255}, 0);

    // A float entry sets the first component and zeros the rest; names no program reads are skipped.
    MaterialPropertyBlock partial;
    partial.AddPropertyFloat(FastPropertyName("_Color").index, 1.0f);
    partial.AddPropertyVector(FastPropertyName("_NotRead").index, Vector4f(1, 1, 1, 1));
    material->SetPass(0);
    device->SetMaterialProperties(partial);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, white);
    ExpectPixel(32, 32, {255, 0, 0, 0}, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// With fog on the device binds the program's fogged variant, whose uniforms sit at other locations than
// the unfogged one's (the fog colour and parameters come first): the block's colour reaches _Color, and
// the fog keeps its own colour. The fog is linear and starts beyond the quad, so the quad shows its colour
// unfogged; a block looked up in the wrong table would turn the fog green and leave the material's blue.
TEST_F(MaterialGLTest, PropertyBlockUnderFogSetsTheBoundVariantsParameter)
{
    Shader* shader = MakeShader(kBlockColorShader);
    ASSERT_TRUE(shader->IsSupported());
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
    // The level's fog as the render settings apply it: the mode the passes take, the built-in values.
    Tintcraft::g_GlobalFogMode = kFogLinear;
    BuiltinShaderParamValues& builtins = device->GetBuiltinParamValues();
    builtins.SetVectorParam(kShaderVecFogStart, Vector4f(100, 100, 100, 100));
    builtins.SetVectorParam(kShaderVecFogEnd, Vector4f(200, 200, 200, 200));
    builtins.SetVectorParam(kShaderVecFogDensity, Vector4f(1, 1, 1, 1));
    builtins.SetVectorParam(kShaderVecFogColor, Vector4f(1, 0, 0, 1));
    const float white[4] = {1, 1, 1, 1};

    MaterialPropertyBlock block;
    block.AddPropertyVector(FastPropertyName("_Color").index, Vector4f(0, 1, 0, 1));
    material->SetPass(0);
    device->SetMaterialProperties(block);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, white);
    ExpectPixel(32, 32, {0, 255, 0, 255}, 1);
    // Without the block the material's own colour is drawn, under the same fog.
    material->SetPass(0);
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, white);
    ExpectPixel(32, 32, {0, 0, 255, 255}, 1);
    EXPECT_EQ(kFogLinear, device->GetFogParams().mode) << "the fogged variant was drawn";
    Tintcraft::g_GlobalFogMode = kFogDisabled;
    device->DisableFog();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MaterialGLTest, MatrixEntrySetsAMatrixParameter)
{
    Shader* shader = MakeShader(kMatrixShader);
    ASSERT_TRUE(shader->IsSupported());
    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
    Matrix4x4f placement;
    placement.SetIdentity();
    placement.Get(0, 0) = 0.5f;  // the quad shrinks to the middle half of the target
    Matrix4x4f identity;
    identity.SetIdentity();
    material->SetMatrix(FastPropertyName("_Placement"), identity);
    MaterialPropertyBlock block;
    block.AddPropertyMatrix(FastPropertyName("_Placement").index, placement);
    material->SetPass(0);
    device->SetMaterialProperties(block);
    const float white[4] = {1, 1, 1, 1};
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, white);
    ExpectPixel(4, 32, {0, 0, 0, 0}, 0);
    ExpectPixel(32, 32, {0, 255, 0, 255}, 0);
    ExpectPixel(60, 32, {0, 0, 0, 0}, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(MaterialGLTest, UnlitTexturedMaterialDrawsItsTexels)
{
    Shader* shader = MakeShader(kUnlitShader);
    ASSERT_TRUE(shader->IsSupported());
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1));
    // Bottom row first: red, green, then blue, white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(texture->GetRawImageData(), texels, sizeof(texels));
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    texture->Apply(false, false);

    Nerin::Material* material = Nerin::Material::CreateMaterial(shader, 0);
    material->SetTexture(FastPropertyName("_MainTex"), texture);
    material->SetPass(0);
    const float white[4] = {1, 1, 1, 1};
    gltest::DrawQuad(*device, -1, -1, 1, 1, 0, white);
    ExpectPixel(16, 16, {255, 0, 0, 255}, 0);
    ExpectPixel(48, 16, {0, 255, 0, 255}, 0);
    ExpectPixel(16, 48, {0, 0, 255, 255}, 0);
    ExpectPixel(48, 48, {255, 255, 255, 255}, 0);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
