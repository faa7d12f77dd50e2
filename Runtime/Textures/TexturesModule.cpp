#include "Runtime/Textures/TexturesModule.h"

#include "External/tintcraft/Library/IGrabPassServices.h"
#include "External/tintcraft/Library/ShaderPass.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Textures/CubemapTexture.h"
#include "Runtime/Textures/GeneratedTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTextureGrabServices.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(Texture), &Texture::RegisterClass, &RegisterClass_Texture);
        AddImplementedClass(ClassID(Texture2D), &Texture2D::RegisterClass, &RegisterClass_Texture2D);
        AddImplementedClass(ClassID(Cubemap), &Cubemap::RegisterClass, &RegisterClass_Cubemap);
        AddImplementedClass(ClassID(RenderTexture), &RenderTexture::RegisterClass, &RegisterClass_RenderTexture);
        AddImplementedClass(ClassID(Texture3D), &Texture3D::RegisterClass, &RegisterClass_Texture3D);
    }

    // Both clean-up points (the clean-up of all objects, then the engine's) send the same event: the
    // first destroys the pool's textures and the pool, the second finds nothing left.
    void CleanupRenderBuffers()
    {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->Cleanup();
        RenderBufferManager::CleanupRenderBufferManager();
    }

    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::RenderBufferGarbageCollect, [] {
             if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                 pool->GarbageCollect();
         }},
    };

    const EngineEventBinding kEvents[] = {
        {EngineEvent::InstallServices, [](const EngineEventArgs&) { Tintcraft::SetIGrabPassServices(&GetRenderTextureGrabServices()); }},
        {EngineEvent::InitRenderBufferManager, [](const EngineEventArgs&) { RenderBufferManager::InitRenderBufferManager(); }},
        {EngineEvent::CleanupRenderBufferManager, [](const EngineEventArgs&) { CleanupRenderBuffers(); }},
        // The grab passes hold pool textures that the clean-up destroyed.
        {EngineEvent::DidClearAllTempRenderTextures, [](const EngineEventArgs&) { Tintcraft::Pass::DidClearAllTempRenderTextures(); }},
        {EngineEvent::ReleaseAllRenderTextures, [](const EngineEventArgs&) { RenderTexture::ReleaseAll(); }},
        {EngineEvent::ReloadAllTextures, [](const EngineEventArgs&) { Texture::ReloadAll(true, true, false); }},
        {EngineEvent::UnloadTextures, [](const EngineEventArgs&) { Texture::ReloadAll(true, false, true); }},
        {EngineEvent::UploadTextures, [](const EngineEventArgs&) { Texture::ReloadAll(false, true, false); }},
        {EngineEvent::ReinitBuiltinTextures, [](const EngineEventArgs&) {
             builtintex::GenerateBuiltinTextures();
             builtintex::ReinitBuiltinTextures();
         }},
    };
}

const EngineModule kTexturesModule = {
    .name = "Textures",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
