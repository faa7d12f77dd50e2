#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterialsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceSystem.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(SubstanceArchive), &SubstanceArchive::RegisterClass, &RegisterClass_SubstanceArchive);
        AddImplementedClass(ClassID(ProceduralMaterial), &ProceduralMaterial::RegisterClass, &RegisterClass_ProceduralMaterial);
        AddImplementedClass(ClassID(ProceduralTexture), &ProceduralTexture::RegisterClass, &RegisterClass_ProceduralTexture);
    }

    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::SubstanceUpdate, [] {
             if (SubstanceSystem* system = GetSubstanceSystemPtr())
                 system->Update(false);
         }},
    };

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { Texture::SetProceduralTexturesReloadFunction(&ProceduralMaterial::ReloadAll); }},
        // Each step of background loading moves the loading level's procedural work on.
        {EngineEvent::IntegrateProceduralMaterials, [](const EngineEventArgs&) {
             SubstanceSystem* system = GetSubstanceSystemPtr();
             if (system != nullptr && !system->AreIntegratingQueuesEmpty())
                 system->Update(false);
         }},
    };
}

const EngineModule kProceduralMaterialsModule = {
    .name = "ProceduralMaterials",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
