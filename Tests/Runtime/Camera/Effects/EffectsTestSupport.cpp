#include "Tests/Runtime/Camera/Effects/EffectsTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/CameraEffectsModule.h"
#include "Runtime/Camera/Effects/Flare.h"
#include "Runtime/Camera/Effects/Halo.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Textures/TexturesModule.h"
#include "Runtime/Player/PlayerModule.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/PersistentManager/TransferUtility.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Tests/Support/Engine/EngineTestEnvironment.h"
#include "Tests/Support/PythonScript/PythonScript.h"
#include "Tests/Support/Engine/TestGameObject.h"

namespace
{
const ::testing::Environment* const s_EffectsEnvironment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    {&kPlayerModule, &kTexturesModule, &kShadersModule, &kCameraModule, &kLightsModule, &kRenderLoopsModule, &kCameraEffectsModule},
    EngineTestEnvironment::kWithMessageHandlers));

class EffectsOcclusionQuery : public OcclusionQuery
{
public:
    explicit EffectsOcclusionQuery(EffectsOcclusionKit& kit) : m_Kit(kit) {}
    void SetGateStates(const OcclusionGateStates* states) override { m_Kit.gateStates = states; }
    void SetVisibilityRegionOutput(OcclusionRegion*) override {}
    void QueryCameraVisibility(uint32_t, OcclusionIndexList&, const OcclusionCamera&) override {}
    bool SupportsFrustumCulling() const override { return false; }

private:
    EffectsOcclusionKit& m_Kit;
};

int32_t ReadI32(const uint8_t* p)
{
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}
}

const char* const kEffectsPlainShader = "Shader \"Test/Plain\" { SubShader { Pass { Color (1,1,1,1) } } }";

// ---------------------------------------------------------------------------------------------------------

OcclusionData* EffectsOcclusionKit::LoadFromBuffer(const void* bytes, size_t byteCount, std::string& whyRefused)
{
    ++loads;
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    loadedBytes.emplace_back(p, p + byteCount);
    if (byteCount < 12 || std::memcmp(p, "TOME", 4) != 0)
    {
        whyRefused = "not a TOME block";
        return nullptr;
    }
    EffectsOcclusionData* data = new EffectsOcclusionData();
    data->image.assign(p, p + byteCount);
    size_t at = 4;
    const int32_t objects = ReadI32(p + at);
    at += 4;
    for (int32_t i = 0; i < objects && at + 4 <= byteCount; ++i, at += 4)
        data->objects.push_back(ReadI32(p + at));
    const int32_t gates = at + 4 <= byteCount ? ReadI32(p + at) : 0;
    at += 4;
    for (int32_t i = 0; i < gates && at + 4 <= byteCount; ++i, at += 4)
        data->gates.push_back(ReadI32(p + at));
    return data;
}

void EffectsOcclusionKit::FreeData(OcclusionData* data)
{
    if (data == nullptr)
        return;
    ++frees;
    delete data;
}

OcclusionQuery* EffectsOcclusionKit::CreateQuery(const OcclusionData&)
{
    return new EffectsOcclusionQuery(*this);
}

void EffectsOcclusionKit::DestroyQuery(OcclusionQuery* query)
{
    gateStates = nullptr;
    delete query;
}

std::vector<uint8_t> TestTome(const std::vector<int32_t>& objects, const std::vector<int32_t>& gates)
{
    Bytes b;
    for (char c : std::string("TOME"))
        b.U8(uint8_t(c));
    b.I32(int32_t(objects.size()));
    for (int32_t id : objects)
        b.I32(id);
    b.I32(int32_t(gates.size()));
    for (int32_t id : gates)
        b.I32(id);
    return b.data();
}

// ---------------------------------------------------------------------------------------------------------

void MakeTypeTree(Object& object, TypeTree& out)
{
    GenerateTypeTree(object, out, kNoTransferInstructionFlags);
}

std::vector<std::string> RunEffectsReference(const std::string& command, const std::vector<std::string>& input)
{
    PythonScriptRun run;
    std::string text;
    for (const std::string& line : input)
        text += line + "\n";
    run.Write("input.txt", text);
    EXPECT_TRUE(run.Run(NERIN_EFFECTS_REFERENCE, command + " " + run.Argument("input.txt") + " " + run.Argument("output.txt")));
    return run.ReadLines("output.txt");
}

std::string MatrixText(const Matrix4x4f& m)
{
    std::ostringstream out;
    out.precision(9);
    for (int i = 0; i < 16; ++i)
        out << (i ? " " : "") << m.GetPtr()[i];
    return out.str();
}

// ---------------------------------------------------------------------------------------------------------

void EffectsTest::SetUp()
{
    Tintcraft::InitTintcraft();
    SetGfxDevice(&m_Device);
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    LightManager::CleanupClass();
    LightManager::InitializeClass();
    InitializeCameraGraphics();
    GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, 64, 64));
    FlareManager::Get().Clear();
    m_HaloManager = &static_cast<HaloManager&>(MakeObjectOfClass(ClassID(HaloManager)));
    SetManagerPtrInContext(ManagerContext::kHaloManager, m_HaloManager);
    m_HaloManager->AwakeFromLoad(kDefaultAwakeFromLoad);
}

void EffectsTest::TearDown()
{
    for (int id : m_Objects)
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
        {
            if (dynamic_cast<Nerin::GameObject*>(object) != nullptr)
                DestroyObjectHighLevel(object, true);
            else
                DestroySingleObject(object);
        }
    m_Objects.clear();
    for (int slot : {int(ManagerContext::kHaloManager), int(ManagerContext::kSceneSettings), int(ManagerContext::kRenderSettings),
                     int(ManagerContext::kTimeManager)})
        SetManagerPtrInContext(slot, nullptr);
    m_HaloManager = nullptr;
    FlareManager::Get().Clear();
    SetHaloMaterialShader(nullptr);
    SetFlareMaterialShader(nullptr);
    SetOcclusionKit(nullptr);
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    LightManager::CleanupClass();
    SetGfxDevice(nullptr);
}

Nerin::GameObject& EffectsTest::MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation, int layer)
{
    Nerin::GameObject& go = ::MakeGameObject({ .name = name, .position = position, .rotation = rotation, .layer = layer });
    Track(go);
    return go;
}

Nerin::Component& EffectsTest::AddComponentOfClass(Nerin::GameObject& go, int classID)
{
    return *::AddComponent(go, classID, nullptr, nullptr);
}

Camera& EffectsTest::MakeCamera(const Vector3f& position, const Quaternionf& rotation)
{
    Nerin::GameObject& go = MakeGameObject("Camera", position, rotation);
    Camera& camera = AddComponent<Camera>(go);
    camera.SetNear(0.5F);
    camera.SetFar(100.0F);
    camera.SetFov(60.0F);
    return camera;
}

Shader& EffectsTest::MakeShader(const std::string& text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(text.c_str());
    shader->AwakeFromLoad(kDidLoadFromDisk);
    Track(*shader);
    return *shader;
}

Nerin::Material& EffectsTest::MakeMaterial(Shader& shader, int customQueue)
{
    Nerin::Material* material = Nerin::Material::CreateMaterial(&shader, 0);
    if (customQueue >= 0)
        material->SetCustomRenderQueue(customQueue);
    Track(*material);
    return *material;
}

Object& EffectsTest::MakeObjectOfClass(int classID)
{
    Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault);
    object->Reset();
    Track(*object);
    return *object;
}
