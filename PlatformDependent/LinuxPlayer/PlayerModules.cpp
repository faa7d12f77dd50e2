#include "PlatformDependent/LinuxPlayer/PlayerModules.h"

#include "PlatformDependent/Linux/PlayerPlatform/PlatformInterfaces.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/ExportGenerated/BindingsModule.h"
#include "Runtime/Filters/Mesh/MeshModule.h"
#include "Runtime/GameCenter/GameCenterModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLModule.h"
#include "Runtime/Graphics/Movies/MoviesModule.h"
#include "Runtime/Graphics/TexturesModule.h"
#include "Runtime/Misc/PlayerModule.h"
#include "Runtime/Modules/EngineModule.h"
#include "Runtime/Mono/ScriptingModule.h"
#include "Runtime/Shaders/ShadersModule.h"
#include "Runtime/Text/TextModule.h"

namespace
{
    const EngineModule* const kPlayerModules[] = {
        &kPlayerModule,
        &kPlatformPlayerModule,
        &kGfxDeviceGLModule,
        &kTexturesModule,
        &kMoviesModule,
        &kShadersModule,
        &kMeshModule,
        &kTextModule,
        &kCameraModule,
        &kLightsModule,
        &kRenderLoopsModule,
        &kRenderersModule,
        &kScriptingModule,
        &kBindingsModule,
        &kGameCenterModule,
    };
}

void InstallPlayerModules()
{
    SetEngineModules(kPlayerModules);
}
