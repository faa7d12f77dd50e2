# Subsystem 5: the script runtime host (embedded Mono, assemblies, script assets, method caches,
# invocation). Mono stays private to this library: its headers are included by the .cpp files only.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MONO REQUIRED IMPORTED_TARGET mono-2)
# Mono's flags carry -D_REENTRANT, which glibc ignores (g++ defines _GNU_SOURCE); it would keep every
# target that uses Mono from taking the shared precompiled headers.
get_target_property(NERIN_MONO_OPTIONS PkgConfig::MONO INTERFACE_COMPILE_OPTIONS)
if(NERIN_MONO_OPTIONS)
  list(REMOVE_ITEM NERIN_MONO_OPTIONS -D_REENTRANT)
  set_target_properties(PkgConfig::MONO PROPERTIES INTERFACE_COMPILE_OPTIONS "${NERIN_MONO_OPTIONS}")
endif()
find_program(NERIN_MCS mcs REQUIRED)

nerin_add_library(nerin_scripting
  DIRS Runtime/Mono Runtime/Scripting
  COMPILE_ALONE Runtime/Mono/RiduRererevizCoroutines.cpp Runtime/Scripting/CommonScriptingClasses.cpp
  DEPS nerin_objects nerin_serialize nerin_player PkgConfig::MONO
  PUBLIC_DEPS nerin_core)
target_link_libraries(nerin_scripting PUBLIC nerin_objects nerin_serialize PkgConfig::MONO)

# The engine's managed assembly, built from Managed/NerinEngine into <build>/Managed/NerinEngine.dll.
file(GLOB NERIN_ENGINE_CS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Managed/NerinEngine/*.cs)
set(NERIN_MANAGED_DIR ${CMAKE_BINARY_DIR}/Managed)
set(NERIN_ENGINE_DLL ${NERIN_MANAGED_DIR}/NerinEngine.dll)
add_custom_command(OUTPUT ${NERIN_ENGINE_DLL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NERIN_MANAGED_DIR}
  COMMAND ${NERIN_MCS} -nologo -target:library -debug -nowarn:169,414,649 -out:${NERIN_ENGINE_DLL} ${NERIN_ENGINE_CS}
  DEPENDS ${NERIN_ENGINE_CS}
  COMMENT "Compiling NerinEngine.dll"
  VERBATIM)
add_custom_target(NerinEngineAssembly ALL DEPENDS ${NERIN_ENGINE_DLL})

# nerin_add_managed_assembly(<target> OUTPUT <dll> SOURCES <cs>... [REFERENCES <dll>...] [DEPENDS <target>...])
# Compiles C# sources (paths relative to the calling folder) with mcs into <dll>.
function(nerin_add_managed_assembly target)
  cmake_parse_arguments(A "" "OUTPUT" "SOURCES;REFERENCES;DEPENDS" ${ARGN})
  set(srcs)
  foreach(s IN LISTS A_SOURCES)
    list(APPEND srcs ${CMAKE_CURRENT_SOURCE_DIR}/${s})
  endforeach()
  set(refs)
  foreach(r IN LISTS A_REFERENCES)
    list(APPEND refs -r:${r})
  endforeach()
  get_filename_component(outDir ${A_OUTPUT} DIRECTORY)
  add_custom_command(OUTPUT ${A_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${outDir}
    COMMAND ${NERIN_MCS} -nologo -target:library -debug -nowarn:169,414,649 ${refs} -out:${A_OUTPUT} ${srcs}
    DEPENDS ${srcs} ${A_REFERENCES}
    VERBATIM)
  add_custom_target(${target} DEPENDS ${A_OUTPUT})
  if(A_DEPENDS)
    add_dependencies(${target} ${A_DEPENDS})
  endif()
endfunction()
