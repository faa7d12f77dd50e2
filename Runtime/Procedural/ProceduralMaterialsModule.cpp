#include "Runtime/Procedural/ProceduralMaterialsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Interfaces/IProceduralTextures.h"
#include "Runtime/Procedural/ProceduralMaterial.h"
#include "Runtime/Procedural/ProceduralTexture.h"
#include "Runtime/Procedural/SubstanceArchive.h"
#include "Runtime/Procedural/SubstanceSystem.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    class ProceduralTextures : public IProceduralTextures
    {
    public:
        void ReloadProceduralTextures(bool unload, bool load) override { ProceduralMaterial::ReloadAll(unload, load); }
    };

    ProceduralTextures s_ProceduralTextures;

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
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { SetIProceduralTextures(&s_ProceduralTextures); }},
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
