# Particle systems (Runtime/Particles): the particle system component (class 198) with its sixteen modules' stored settings,
# the initial and emission modules and the per-frame update on the job scheduler; the structure-of-arrays
# particle storage, the animatable values of the modules (MinMaxCurve, MinMaxGradient) with their
# polynomial forms and closed-form integrals, and the particles' collision events handed to scripts; the
# collision module's plane cache; the older particle components (emitters, animator, world collider and
# renderer). Its curves are the curves library's and its wind the wind library's: it is built on
# neither the animation nor the terrain. The modules' block loops, compiled for two instruction sets, take
# as long to compile as a whole batch of the library's other files: they are compiled alone.
nerin_add_library(nerin_particles
  DIRS Runtime/Particles
  COMPILE_ALONE Runtime/Particles/ParticleModuleLoops.cpp
  MODULE kParticleSystemsModule
  DEPS nerin_wind nerin_player nerin_modules
  PUBLIC_DEPS nerin_filters nerin_mesh nerin_curves nerin_interfaces nerin_objects nerin_core
  NOT_ON nerin_animation nerin_terrain)
