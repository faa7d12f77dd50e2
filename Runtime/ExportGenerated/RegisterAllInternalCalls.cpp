#include "Runtime/ExportGenerated/RegisterAllInternalCalls.h"

#include "Runtime/Mono/MonoUtility.h"

void ExportBaseClass();
void ExportAnimations();
void ExportAnimatorBindings();
void ExportCrashReporter();
void ExportAssetBundleBindings();
void ExportGradientBindings();
void ExportAvatar();
void ExportAvatarBuilderBindings();
void ExportGraphics();
void ExportGUI();
void ExportGUIUtility();
void ExportGUILayoutUtility();
void ExportGUISkinBindings();
void ExportGUIStyleBindings();
void ExportEventBindings();
void ExportGizmoBindings();
void ExportMath();
void ExportParticleSystemBindings();
void ExportNerinEngineAsyncOperation();
void ExportNerinEngineObject();
void ExportNerinEngineCamera();
void ExportNerinEngineComponent();
void ExportNerinEngineComputeShader();
void ExportNerinEngineGameObject();
void ExportNerinEngineRiduRerereviz();
void ExportNerinEngineTransform();
void ExportLODBindings();
void ExportNerinEngineTime();
void ExportNerinEngineBehaviour();
void ExportNerinEngineDebug();
void ExportNerinEngineDisplay();
void ExportNerinEngineLight();
void ExportNerinEngineRandom();
void ExportNerinEngineInput();
void ExportNerinEngineApplication();
void ExportNerinEngineWebCamTexture();
void ExportSpritesBindings();
void ExportLightProbeBindings();
void ExportCursorBindings();
void ExportRuntimeAnimatorControllerBindings();
void ExportNetworking();
void ExportNewDynamics();
void ExportScriptAssets();
void ExportTerrains();
void ExportUtils();
void ExportSubstanceUtility();
void ExportGameCenterServices();
void ExportNavMeshBindings();
void ExportNavMeshPathBindings();
void ExportNavMeshAgentBindings();
void ExportNavMeshObstacleBindings();

const BindingRegistrar sMonoBindingsRegistration[kBindingRegistrarCount] = {
    &ExportBaseClass,
    &ExportAnimations,
    &ExportAnimatorBindings,
    &ExportCrashReporter,
    &ExportAssetBundleBindings,
    &ExportGradientBindings,
    &ExportAvatar,
    &ExportAvatarBuilderBindings,
    &ExportGraphics,
    &ExportGUI,
    &ExportGUIUtility,
    &ExportGUILayoutUtility,
    &ExportGUISkinBindings,
    &ExportGUIStyleBindings,
    &ExportEventBindings,
    &ExportGizmoBindings,
    &ExportMath,
    &ExportParticleSystemBindings,
    &ExportNerinEngineAsyncOperation,
    &ExportNerinEngineObject,
    &ExportNerinEngineCamera,
    &ExportNerinEngineComponent,
    &ExportNerinEngineComputeShader,
    &ExportNerinEngineGameObject,
    &ExportNerinEngineRiduRerereviz,
    &ExportNerinEngineTransform,
    &ExportLODBindings,
    &ExportNerinEngineTime,
    &ExportNerinEngineBehaviour,
    &ExportNerinEngineDebug,
    &ExportNerinEngineDisplay,
    &ExportNerinEngineLight,
    &ExportNerinEngineRandom,
    &ExportNerinEngineInput,
    &ExportNerinEngineApplication,
    &ExportNerinEngineWebCamTexture,
    &ExportSpritesBindings,
    &ExportLightProbeBindings,
    &ExportCursorBindings,
    &ExportRuntimeAnimatorControllerBindings,
    &ExportNetworking,
    &ExportNewDynamics,
    &ExportScriptAssets,
    &ExportTerrains,
    &ExportUtils,
    &ExportSubstanceUtility,
    &ExportGameCenterServices,
    &ExportNavMeshBindings,
    &ExportNavMeshPathBindings,
    &ExportNavMeshAgentBindings,
    &ExportNavMeshObstacleBindings,
};

namespace
{
std::vector<std::string>& RegisteredNames()
{
    static std::vector<std::string> s_Names;
    return s_Names;
}
}

void RegisterBindingTable(const BindingTable& table)
{
    std::vector<std::string>& names = RegisteredNames();
    for (int i = 0; i < table.count; ++i)
    {
        if (table.isRaw != nullptr && table.isRaw[i])
            RegisterRawInternalCall(table.names[i], table.functions[i]);
        else
            RegisterInternalCall(table.names[i], table.functions[i]);
        names.push_back(table.names[i]);
    }
}

void RegisterSingleInternalCall(const char* name, const void* function)
{
    RegisterInternalCall(name, function);
    RegisteredNames().push_back(name);
}

const std::vector<std::string>& GetRegisteredInternalCallNames()
{
    return RegisteredNames();
}

void RegisterAllInternalCalls()
{
    for (BindingRegistrar registrar : sMonoBindingsRegistration)
        registrar();
}
