#include "Tests/Support/GLScene/GLSceneTest.h"

#include "External/tintcraft/Library/TintcraftSetup.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Lighting/LightManager.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/RenderLoops/RenderSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
template<class T> T* ProduceManager(int classID, int slot)
{
    T* manager = static_cast<T*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateDefault));
    SetManagerPtrInContext(slot, manager);
    return manager;
}

void DestroyManager(int slot, Object* manager)
{
    if (manager == nullptr)
        return;
    SetManagerPtrInContext(slot, nullptr);
    DestroySingleObject(manager);
}
} // namespace

void GLSceneTest::SetUp()
{
    GLDeviceTest::SetUp();
    if (HasFatalFailure())
        return;
    Tintcraft::InitTintcraft();
    if (GetRenderBufferManagerPtr() == nullptr)
        RenderBufferManager::InitRenderBufferManager();
    LightManager::CleanupClass();
    LightManager::InitializeClass();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    InitializeCameraGraphics();
    GetRenderManagerPtr()->SetWindowRect(Rectf(0, 0, float(gltest::kSize), float(gltest::kSize)));
    m_Quality = ProduceManager<QualitySettings>(ClassID(QualitySettings), ManagerContext::kQualitySettings);
    m_Quality->Reset();
    if (m_Desc.renderSettings)
    {
        m_RenderSettings = ProduceManager<RenderSettings>(ClassID(RenderSettings), ManagerContext::kRenderSettings);
        m_RenderSettings->Reset();
    }
    m_ScriptMapper = ProduceManager<ScriptMapper>(ClassID(ScriptMapper), ManagerContext::kScriptMapper);
}

void GLSceneTest::TearDown()
{
    ClearFrameIntermediateRenderers();
    RenderTexture::SetActive(nullptr);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
        if (Object* object = Object::IDToPointerNoThreadCheck(*it))
        {
            if (dynamic_cast<Nerin::GameObject*>(object) != nullptr)
                DestroyObjectHighLevel(object, true);
            else
                DestroySingleObject(object);
        }
    m_Objects.clear();
    DestroyManager(ManagerContext::kScriptMapper, m_ScriptMapper);
    DestroyManager(ManagerContext::kRenderSettings, m_RenderSettings);
    DestroyManager(ManagerContext::kQualitySettings, m_Quality);
    m_ScriptMapper = nullptr;
    m_RenderSettings = nullptr;
    m_Quality = nullptr;
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->Cleanup();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    LightManager::CleanupClass();
    GLDeviceTest::TearDown();
}

QualitySettings::QualitySetting& GLSceneTest::Quality()
{
    return m_Quality->m_QualitySettings[size_t(m_Quality->GetCurrentIndex())];
}

Shader& GLSceneTest::MakeShader(const std::string& text, bool builtin)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(text.c_str());
    shader->AwakeFromLoad(kDidLoadFromDisk);
    if (builtin)
        shader->SetHideFlags(13);
    else
        Keep(*shader);
    m_ScriptMapper->AddShader(*shader);
    return *shader;
}

Nerin::Material& GLSceneTest::MakeMaterial(Shader& shader)
{
    return Keep(*Nerin::Material::CreateMaterial(&shader, 0));
}
