#include "PlatformDependent/LinuxPlayer/PlayerModules.h"

#include "PlatformDependent/Linux/Input/PlatformInputModule.h"
#include "PlatformDependent/Linux/PlayerPlatform/Cursors.h"
#include "PlatformDependent/Linux/PlayerPlatform/PlatformInterfaces.h"
#include "PlatformDependent/Linux/ResolutionDialog/InputConfigurationLinux.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/Effects/CameraEffectsModule.h"
#include "Runtime/Camera/Lighting/LightsModule.h"
#include "Runtime/Camera/RenderLoops/RenderLoopsModule.h"
#include "Runtime/Camera/Shadows/ShadowsModule.h"
#include "Runtime/Camera/RenderLayers/RenderLayersModule.h"
#include "Runtime/ExportGenerated/BindingsModule.h"
#include "Runtime/Filters/Deformation/DeformationModule.h"
#include "Runtime/Filters/Mesh/MeshModule.h"
#include "Runtime/GameCenter/GameCenterModule.h"
#include "Runtime/Filters/RenderersModule.h"
#include "Runtime/Filters/Misc/LineRenderersModule.h"
#include "Runtime/GfxDevice/opengl/GfxDeviceGLModule.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientModule.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Graphics/Movies/MoviesModule.h"
#include "Runtime/Graphics/TexturesModule.h"
#include "Runtime/Input/InputModule.h"
#include "Runtime/Misc/PlayerModule.h"
#include "Runtime/Plugins/NativePlugins.h"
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
        &kGfxDeviceClientModule,
        &kTexturesModule,
        &kMoviesModule,
        &kShadersModule,
        &kMeshModule,
        &kTextModule,
        &kInputModule,
        &kPlatformInputModule,
        &kCameraModule,
        &kLightsModule,
        &kRenderLoopsModule,
        &kShadowsModule,
        &kRenderLayersModule,
        &kIMGUIModule,
        &kCameraEffectsModule,
        &kRenderersModule,
        &kLineRenderersModule,
        &kDeformationModule,
        &kScriptingModule,
        &kBindingsModule,
        &kGameCenterModule,
        &kCursorsModule,
        &kNativePluginsModule,
        &kResolutionDialogModule,
    };
}

void InstallPlayerModules()
{
    SetEngineModules(kPlayerModules);
}
