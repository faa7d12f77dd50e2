#include "Runtime/Movies/MoviesModule.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Movies/MovieTexture.h"
#include "Runtime/Movies/WebCamTexture.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    void AddClasses()
    {
        AddImplementedClass(ClassID(MovieTexture), &MovieTexture::RegisterClass, &RegisterClass_MovieTexture);
        AddImplementedClass(ClassID(WebCamTexture), &WebCamTexture::RegisterClass, &RegisterClass_WebCamTexture);
    }

    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::VideoTexturesUpdate, &BaseVideoTexture::UpdateVideoTextures},
    };

    const EngineEventBinding kEvents[] = {
        {EngineEvent::StopVideoTextures, [](const EngineEventArgs&) { BaseVideoTexture::StopVideoTextures(); }},
        {EngineEvent::PauseVideoTextures, [](const EngineEventArgs&) { BaseVideoTexture::PauseVideoTextures(); }},
    };
}

const EngineModule kMoviesModule = {
    .name = "Movies",
    .addClasses = &AddClasses,
    .loopSteps = kLoopSteps,
    .events = kEvents,
};
