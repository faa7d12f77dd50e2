# Particle systems: the structure-of-arrays particle storage, the animatable values of the modules
# (MinMaxCurve, MinMaxGradient) with their polynomial forms and closed-form integrals, and the particles'
# collision events handed to scripts.
nerin_add_library(nerin_particles
  DIRS Runtime/Graphics/ParticleSystem
  MODULE kParticleSystemsModule
  DEPS nerin_modules
  PUBLIC_DEPS nerin_animation nerin_objects nerin_serialize nerin_core)
