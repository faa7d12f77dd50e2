#pragma once
// The particle systems' module record. It adds no classes yet: the storage, value curves and collision
// events of this library are plain types that the particle system component builds on.

struct EngineModule;
extern const EngineModule kParticleSystemsModule;
