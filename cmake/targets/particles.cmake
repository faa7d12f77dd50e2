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
# Unoptimised, clang writes each lane helper of the block loops out as a call of its own, and with the
# sanitizers' checks around every one the file takes over a minute to compile (54 MB of code); at -O1
# the helpers are inlined, the file compiles in two thirds of the time and the particle tests run faster
# (without the precompiled headers, which clang takes only at the level they were made at).
if(NERIN_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/Runtime/Particles/ParticleModuleLoops.cpp TARGET_DIRECTORY nerin_particles
    PROPERTIES COMPILE_OPTIONS -O1 SKIP_PRECOMPILE_HEADERS ON)
endif()
