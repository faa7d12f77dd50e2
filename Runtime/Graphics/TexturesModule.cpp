#include "Runtime/Graphics/TexturesModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(Texture), &Texture::RegisterClass, &RegisterClass_Texture);
        AddImplementedClass(ClassID(Texture2D), &Texture2D::RegisterClass, &RegisterClass_Texture2D);
        AddImplementedClass(ClassID(Cubemap), &Cubemap::RegisterClass, &RegisterClass_Cubemap);
    }

    const EngineEventBinding kEvents[] = {
        {EngineEvent::ReloadAllTextures, [](const EngineEventArgs&) { Texture::ReloadAll(true, true, false); }},
        {EngineEvent::UnloadTextures, [](const EngineEventArgs&) { Texture::ReloadAll(true, false, true); }},
        {EngineEvent::UploadTextures, [](const EngineEventArgs&) { Texture::ReloadAll(false, true, false); }},
        {EngineEvent::ReinitBuiltinTextures, [](const EngineEventArgs&) { builtintex::ReinitBuiltinTextures(); }},
    };
}

const EngineModule kTexturesModule = {
    .name = "Textures",
    .addClasses = &AddClasses,
    .events = kEvents,
};
