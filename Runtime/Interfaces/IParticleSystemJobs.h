#pragma once
// The particle systems' frame jobs, for main-thread readers of renderers that must see finished
// particles (the render manager's renderer update): SyncParticleSystemJobs waits for the jobs of the
// frame and finishes every system. The particle systems' module installs it; while none is installed
// there are no jobs to wait for. Main thread.

#include "Runtime/Utilities/ServiceSlot.h"

class IParticleSystemJobs
{
public:
    virtual ~IParticleSystemJobs() {}
    virtual void SyncParticleSystemJobs() = 0;
};

NERIN_SERVICE_ACCESSORS(IParticleSystemJobs);
