#include "Tests/Runtime/Shaders/Assets/ShaderAssetTestEnvironment.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "Runtime/BaseClasses/MessageHandler.h"

namespace
{
class ShaderObjectEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        AddShaderClassesToRegistry();
        StartObjectModel(kObjectModelClassesOnly);
    }
    void TearDown() override
    {
        StopObjectModel();
    }
};

const ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ShaderObjectEnvironment);
}  // namespace

SerializationByteArray ToArray(const std::vector<uint8_t>& bytes)
{
    SerializationByteArray array;
    for (uint8_t b : bytes)
        array.push_back(b);
    return array;
}

std::vector<uint8_t> ToVector(const SerializationByteArray& array)
{
    return std::vector<uint8_t>(array.begin(), array.end());
}

std::vector<uint8_t> ShaderBytes(const std::string& script, const std::vector<int>& dependencies, bool baked)
{
    Bytes b;
    b.Str("").Str(script).Str("").Int(int32_t(dependencies.size()));
    for (int id : dependencies)
        b.Int(id).Int(0);
    b.Byte(baked ? 1 : 0).Pad();
    return b.data;
}

void ShaderAssetTest::SetUp()
{
    m_SavedCaps = gGraphicsCaps;
    gGraphicsCaps.hasFixedFunction = true;
    gGraphicsCaps.hasVertexPrograms = true;
    gGraphicsCaps.hasFragmentPrograms = true;
    gGraphicsCaps.maxTexImageUnits = 8;
    gGraphicsCaps.hasSeparateAlphaBlend = true;
    device = new ShaderAssetTestDevice();
    SetGfxDevice(device);
    Tintcraft::InitTintcraft();
    Tintcraft::CreateRuntimeShaderGlobals();
    Tintcraft::g_GlobalMaximumShaderLOD = 0x7FFFFFFF;
    mapper = Track(static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper), 0, kMemBaseObject, kObjectCreateDefault)));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
}

void ShaderAssetTest::TearDown()
{
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    for (std::vector<int>::reverse_iterator it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
            DestroySingleObject(object);
    m_Objects.clear();
    Shader::UnloadDefaultTintcraftShader();
    Tintcraft::DestroyRuntimeShaderGlobals();
    SetGfxDevice(nullptr);
    delete device;
    gGraphicsCaps = m_SavedCaps;
}

Shader* ShaderAssetTest::LoadShader(const std::vector<uint8_t>& bytes)
{
    Shader* shader = Track(static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault)));
    ReadObjectFromVector(shader, ToArray(bytes));
    shader->AwakeFromLoad(kDidLoadFromDisk);
    return shader;
}
