#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterialsModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralMaterial/ProceduralTexture.h"
#include "Runtime/Graphics/ProceduralMaterial/SubstanceArchive.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(SubstanceArchive), &SubstanceArchive::RegisterClass, &RegisterClass_SubstanceArchive);
        AddImplementedClass(ClassID(ProceduralMaterial), &ProceduralMaterial::RegisterClass, &RegisterClass_ProceduralMaterial);
        AddImplementedClass(ClassID(ProceduralTexture), &ProceduralTexture::RegisterClass, &RegisterClass_ProceduralTexture);
    }

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { Texture::SetProceduralTexturesReloadFunction(&ProceduralMaterial::ReloadAll); }},
    };
}

const EngineModule kProceduralMaterialsModule = {
    .name = "ProceduralMaterials",
    .addClasses = &AddClasses,
    .events = kEvents,
};
