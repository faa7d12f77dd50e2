#include "PlatformDependent/CommonWebPlugin/WebStreamModule.h"

#include "PlatformDependent/CommonWebPlugin/NerinWebStream.h"
#include "Runtime/Modules/EngineModule.h"

namespace
{
    const PlayerLoopStepBinding kLoopSteps[] = {
        {PlayerLoopAction::UpdateWebStreams, &NerinWebStream::UpdateAllNerinWebStreams},
    };
}

const EngineModule kWebStreamModule = {
    .name = "WebStream",
    .loopSteps = kLoopSteps,
};
