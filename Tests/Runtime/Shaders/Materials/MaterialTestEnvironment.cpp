#include "Tests/Runtime/Shaders/Materials/MaterialTestEnvironment.h"

#include <cstdio>

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/IsPlaying.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Tests/Support/PythonScript/PythonScript.h"

namespace
{
class MaterialObjectEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        static const EngineModule* const kModules[] = {&kTexturesModule, &kShadersModule};
        SetEngineModules(kModules);
        StartObjectModel(kObjectModelClassesOnly);
    }
    void TearDown() override
    {
        StopObjectModel();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new MaterialObjectEnvironment);

void DestroyAll(int classID)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids);
    for (int id : ids)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            DestroySingleObject(object);
}
}  // namespace

void MaterialTestDevice::SetShadersThreadable(Tintcraft::SubProgram** programs, const uint8_t* const* buffers)
{
    RuntimeShaderTestDevice::SetShadersThreadable(programs, buffers);
    if (programs[kShaderVertex] != nullptr)
        Record("Vertex program " + static_cast<RecordedGpuProgram*>(programs[kShaderVertex]->GetGpuProgram())->GetSource());
}

void MaterialTest::SetUp()
{
    m_SavedCaps = gGraphicsCaps;
    gGraphicsCaps.hasFixedFunction = true;
    gGraphicsCaps.hasVertexPrograms = true;
    gGraphicsCaps.hasFragmentPrograms = true;
    gGraphicsCaps.maxTexImageUnits = 8;
    gGraphicsCaps.maxTexUnits = 4;
    gGraphicsCaps.hasSeparateAlphaBlend = true;
    device = new MaterialTestDevice();
    SetGfxDevice(device);
    Tintcraft::InitTintcraft();
    Tintcraft::CreateRuntimeShaderGlobals();
    Tintcraft::g_GlobalFogMode = 0;
    Tintcraft::g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
    g_ShaderKeywords.Reset();
    SetActiveColorSpace(kGammaColorSpace);
    mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper), 0, kMemBaseObject, kObjectCreateDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
}

void MaterialTest::TearDown()
{
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    DestroyAll(ClassID(Material));
    DestroyAll(ClassID(Shader));
    DestroyAll(ClassID(Texture));
    DestroyAll(ClassID(ScriptMapper));
    Shader::UnloadDefaultTintcraftShader();
    Tintcraft::DestroyRuntimeShaderGlobals();
    SetGfxDevice(nullptr);
    delete device;
    gGraphicsCaps = m_SavedCaps;
    g_ShaderKeywords.Reset();
    keywords::Cleanup();
    SetActiveColorSpace(kGammaColorSpace);
    SetIsWorldPlaying(false);
}

Shader* MaterialTest::MakeShader(const std::string& text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(text.c_str());
    shader->AwakeFromLoad(kDidLoadFromDisk);
    return shader;
}

Nerin::Material* MaterialTest::MakeMaterial(Shader* shader)
{
    return Nerin::Material::CreateMaterial(shader, 0);
}

Nerin::Material* MaterialTest::ProduceMaterial()
{
    return static_cast<Nerin::Material*>(Object::Produce(ClassID(Material), 0, kMemBaseObject, kObjectCreateDefault));
}

Texture2D* MaterialTest::MakeTexture(int width, int height, const std::vector<uint8_t>& rgba)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1));
    std::copy(rgba.begin(), rgba.end(), texture->GetRawImageData());
    return texture;
}

std::string RunMaterialScript(const std::string& arguments)
{
    // The script's name, then its arguments.
    const size_t space = arguments.find(' ');
    PythonScriptRun run;
    EXPECT_TRUE(run.Run(NERIN_MATERIAL_SCRIPTS "/" + arguments.substr(0, space),
                        space == std::string::npos ? "" : arguments.substr(space + 1)));
    return run.OutputText();
}

