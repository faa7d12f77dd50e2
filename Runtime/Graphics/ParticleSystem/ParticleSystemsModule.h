#pragma once
// The particle systems' module record: class 198 (ParticleSystem), the loop steps
// ParticleSystemBeginUpdateAll and ParticleSystemEndUpdateAll, and the post-load UpdateParticlesAndRenderers
// event, which runs the two stages back to back.

struct EngineModule;
extern const EngineModule kParticleSystemsModule;
