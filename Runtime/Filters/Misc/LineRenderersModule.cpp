#include "Runtime/Filters/Misc/LineRenderersModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Filters/Misc/ClothRenderer.h"
#include "Runtime/Filters/Misc/LineRenderer.h"
#include "Runtime/Filters/Misc/TrailRenderer.h"
#include "Runtime/Modules/EngineModule.h"

void AddLineRendererClassesToRegistry()
{
    AddImplementedClass(ClassID(LineRenderer), &LineRenderer::RegisterClass, &RegisterClass_LineRenderer);
    AddImplementedClass(ClassID(TrailRenderer), &TrailRenderer::RegisterClass, &RegisterClass_TrailRenderer);
    AddImplementedClass(ClassID(ClothRenderer), &ClothRenderer::RegisterClass, &RegisterClass_ClothRenderer);
}

namespace
{
const EngineEventBinding kLineRendererEvents[] = {
    {EngineEvent::UnloadClothVBOs, [](const EngineEventArgs&) { ClothRenderer::UnloadAllVBOs(); }},
    {EngineEvent::ReloadClothVBOs, [](const EngineEventArgs&) { ClothRenderer::ReloadAllVBOs(); }},
};
} // namespace

const EngineModule kLineRenderersModule = {
    .name = "LineRenderers",
    .addClasses = &AddLineRendererClassesToRegistry,
    .events = kLineRendererEvents,
};
