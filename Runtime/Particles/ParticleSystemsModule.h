#pragma once
// The particle systems' module record: classes 198 (ParticleSystem) and 199 (ParticleSystemRenderer), the loop steps
// ParticleSystemBeginUpdateAll and ParticleSystemEndUpdateAll, and the post-load UpdateParticlesAndRenderers
// event, which runs the two stages back to back.

struct EngineModule;
extern const EngineModule kParticleSystemsModule;
