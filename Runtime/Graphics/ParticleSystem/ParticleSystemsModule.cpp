#include "Runtime/Graphics/ParticleSystem/ParticleSystemsModule.h"

#include "Runtime/Modules/EngineModule.h"

const EngineModule kParticleSystemsModule = {
    .name = "ParticleSystems",
};
