#include "Tests/Runtime/Terrain/TerrainSceneTest.h"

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
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

void TerrainSceneTest::SetUp()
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
    m_Quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings), 0, kMemBaseObject, kObjectCreateDefault));
    m_Quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, m_Quality);
    m_RenderSettings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings), 0, kMemBaseObject, kObjectCreateDefault));
    m_RenderSettings->Reset();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, m_RenderSettings);
    m_ScriptMapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper), 0, kMemBaseObject, kObjectCreateDefault));
    SetManagerPtrInContext(ManagerContext::kScriptMapper, m_ScriptMapper);
}

void TerrainSceneTest::TearDown()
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
    SetManagerPtrInContext(ManagerContext::kScriptMapper, nullptr);
    DestroySingleObject(m_ScriptMapper);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DestroySingleObject(m_RenderSettings);
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(m_Quality);
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->Cleanup();
    Nerin::Scene::CleanupClass();
    RenderManager::CleanupClass();
    LightManager::CleanupClass();
    GLDeviceTest::TearDown();
}

Shader& TerrainSceneTest::MakeShader(const char* text)
{
    Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader), 0, kMemBaseObject, kObjectCreateDefault));
    shader->Reset();
    shader->SetScriptDontDirty(text);
    shader->AwakeFromLoad(kDidLoadFromDisk);
    Keep(*shader);
    m_ScriptMapper->AddShader(*shader);
    return *shader;
}
