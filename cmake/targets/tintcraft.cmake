# The shader-language library (scanner, grammar, parse tree, property names, tags, the
# shader keyword registry) and its runtime shaders (sub-shaders, passes, render state, programs, texture
# environments with their texture links, property sheets).
find_package(BISON 3.0 REQUIRED)

set(NERIN_TINTCRAFT_GEN ${CMAKE_BINARY_DIR}/generated/tintcraft)
file(MAKE_DIRECTORY ${NERIN_TINTCRAFT_GEN})
bison_target(TintcraftGrammar ${CMAKE_SOURCE_DIR}/External/tintcraft/Library/ShaderGrammar.y
  ${NERIN_TINTCRAFT_GEN}/ShaderGrammar.cpp
  DEFINES_FILE ${NERIN_TINTCRAFT_GEN}/ShaderGrammar.h
  COMPILE_FLAGS "-Wall -Werror")

# nerin_gfxdevice provides the built-in parameter names and the channel names.
nerin_add_library(nerin_tintcraft
  DIRS External/tintcraft/Library
  PUBLIC_DEPS nerin_core nerin_gfxdevice)
target_sources(nerin_tintcraft PRIVATE ${BISON_TintcraftGrammar_OUTPUTS})
# The generated parser's file-local helpers would clash with the library's own.
nerin_compile_alone(nerin_tintcraft ${BISON_TintcraftGrammar_OUTPUTS})
target_include_directories(nerin_tintcraft PRIVATE ${NERIN_TINTCRAFT_GEN})
