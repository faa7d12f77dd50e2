# The script runtime's system side and the managed assemblies, shared by the libraries, the player and the
# tests: the embedded runtime (PkgConfig::MONO, its library root and configuration folder), the C#
# compiler (NERIN_MCS), the engine's assembly "NerinEngine.dll" (NERIN_ENGINE_DLL in NERIN_MANAGED_DIR,
# built by the target NerinEngineAssembly) and nerin_add_managed_assembly for the other assemblies.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MONO REQUIRED IMPORTED_TARGET mono-2)
# Mono's flags carry -D_REENTRANT, which glibc ignores (g++ defines _GNU_SOURCE); it would keep every
# target that uses Mono from taking the shared precompiled headers.
get_target_property(NERIN_MONO_OPTIONS PkgConfig::MONO INTERFACE_COMPILE_OPTIONS)
if(NERIN_MONO_OPTIONS)
  list(REMOVE_ITEM NERIN_MONO_OPTIONS -D_REENTRANT)
  set_target_properties(PkgConfig::MONO PROPERTIES INTERFACE_COMPILE_OPTIONS "${NERIN_MONO_OPTIONS}")
endif()
# The system runtime's library root (its core library is below it) and configuration folder.
pkg_get_variable(NERIN_MONO_LIBDIR mono-2 libdir)
pkg_get_variable(NERIN_MONO_SYSCONFDIR mono-2 sysconfdir)
get_filename_component(NERIN_MONO_LIBDIR "${NERIN_MONO_LIBDIR}" REALPATH)
find_program(NERIN_MCS mcs REQUIRED)

# The engine's managed assembly, built from Managed/NerinEngine into <build>/Managed/NerinEngine.dll.
# Optimised IL (no padding instructions) keeps the small accessors under the runtime's inlining limit;
# the wrapper-pointer tests are pointer compares (unsafe code).
file(GLOB NERIN_ENGINE_CS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Managed/NerinEngine/*.cs)
set(NERIN_MANAGED_DIR ${CMAKE_BINARY_DIR}/Managed)
set(NERIN_ENGINE_DLL ${NERIN_MANAGED_DIR}/NerinEngine.dll)
add_custom_command(OUTPUT ${NERIN_ENGINE_DLL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NERIN_MANAGED_DIR}
  COMMAND ${NERIN_MCS} -nologo -target:library -debug -optimize+ -unsafe -nowarn:169,414,649 -out:${NERIN_ENGINE_DLL} ${NERIN_ENGINE_CS}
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
