# The stand-alone player program: its start-up and shutdown (a library, so that tests can link it) and
# the executable NerinPlayer, written into <build>/Player.
nerin_add_library(nerin_linuxplayer
  DIRS PlatformDependent/LinuxPlayer
  PUBLIC_DEPS nerin_platform_input nerin_modules nerin_platform_player nerin_platform_linux nerin_resolution_dialog
              nerin_scripting nerin_gfxdevice_gl nerin_player nerin_core SDL2::SDL2)
# Every library that declares an engine module is linked too (cmake/NerinModules.cmake).
nerin_link_every_module(nerin_linuxplayer)
# The system script runtime's library root and configuration folder (cmake/NerinManaged.cmake).
target_compile_definitions(nerin_linuxplayer PRIVATE NERIN_MONO_LIBRARY_ROOT="${NERIN_MONO_LIBDIR}"
                           NERIN_MONO_CONFIG_FOLDER="${NERIN_MONO_SYSCONFDIR}")

# The program binds SDL, GTK, the video codec, libcurl, libcrypto and libopenmpt on first use (Main/LazyLibraries.cpp): its stubs define
# every function of theirs the player calls, so with --as-needed none of them, nor the ones below them, is
# mapped at exec.
# PlayerProgramLibraries (Tests/PlatformDependent/LinuxPlayer) fails when a new call brings one back.
add_executable(NerinPlayer ${CMAKE_SOURCE_DIR}/PlatformDependent/LinuxPlayer/Main/main.cpp
               ${CMAKE_SOURCE_DIR}/PlatformDependent/LinuxPlayer/Main/LazyLibraries.cpp)
target_include_directories(NerinPlayer PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(NerinPlayer PRIVATE ${NERIN_WARNINGS})
target_link_libraries(NerinPlayer PRIVATE nerin_linuxplayer ${CMAKE_DL_LIBS})
target_link_options(NerinPlayer PRIVATE -Wl,--as-needed)
nerin_layer_map_add(program NerinPlayer FILES PlatformDependent/LinuxPlayer/Main/main.cpp PlatformDependent/LinuxPlayer/Main/LazyLibraries.cpp
                    DEPS nerin_linuxplayer)
set_target_properties(NerinPlayer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Player)
# The modules of every library the player links (PlatformDependent/LinuxPlayer/PlayerModules.h).
nerin_program_module_table(NerinPlayer)

# The sample game's scripts, compiled against the engine's assembly into the game's assembly.
file(GLOB NERIN_SAMPLE_GAME_CS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/SampleGame/Scripts/*.cs)
set(NERIN_SAMPLE_GAME_DLL ${NERIN_MANAGED_DIR}/SampleGame.dll)
add_custom_command(OUTPUT ${NERIN_SAMPLE_GAME_DLL}
  COMMAND ${NERIN_MCS} -nologo -target:library -debug -nowarn:169,414,649 -r:${NERIN_ENGINE_DLL}
          -out:${NERIN_SAMPLE_GAME_DLL} ${NERIN_SAMPLE_GAME_CS}
  DEPENDS ${NERIN_SAMPLE_GAME_CS} ${NERIN_ENGINE_DLL} NerinEngineAssembly
  COMMENT "Compiling SampleGame.dll"
  VERBATIM)
add_custom_target(SampleGameAssembly DEPENDS ${NERIN_SAMPLE_GAME_DLL})

file(GLOB NERIN_SAMPLE_GAME_SHADERS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/SampleGame/Shaders/*.shader)
# The yard of the sample game's first level (SampleGame/Yard.scene), copied with the game's shaders into
# <build>/SampleGame beside what the build makes for it: the navigation tiles baked from
# SampleGame/Navigation/Yard.json and the landing thump written by SampleGame/MakeThud.py.
set(NERIN_SAMPLE_YARD ${CMAKE_BINARY_DIR}/SampleGame)
add_custom_command(OUTPUT ${NERIN_SAMPLE_YARD}/Yard.scene ${NERIN_SAMPLE_YARD}/Yard.tiles ${NERIN_SAMPLE_YARD}/Thud.wav
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NERIN_SAMPLE_YARD}/Shaders
  COMMAND ${CMAKE_COMMAND} -E copy ${NERIN_SAMPLE_GAME_SHADERS} ${NERIN_SAMPLE_YARD}/Shaders/
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/Tools/NavTileBaker.py ${CMAKE_SOURCE_DIR}/SampleGame/Navigation/Yard.json
          ${NERIN_SAMPLE_YARD}/Yard.tiles
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/SampleGame/MakeThud.py ${NERIN_SAMPLE_YARD}/Thud.wav
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/SampleGame/Yard.scene ${NERIN_SAMPLE_YARD}/Yard.scene
  DEPENDS ${CMAKE_SOURCE_DIR}/SampleGame/Yard.scene ${CMAKE_SOURCE_DIR}/SampleGame/Navigation/Yard.json
          ${CMAKE_SOURCE_DIR}/SampleGame/MakeThud.py ${CMAKE_SOURCE_DIR}/Tools/NavTileBaker.py ${NERIN_SAMPLE_GAME_SHADERS}
  COMMENT "Baking the sample game's yard"
  VERBATIM)

# The sample game's data folder, <build>/Player/Data beside the program: the global managers and the
# first level (SampleGame/Level0.scene and the yard, with their script assets) in "mainData", the
# grounds (SampleGame/Grounds.scene, the terrain the game loads into the first level in a window) as the
# second level, the asset bundle "StreamingAssets/sample.nerinbundle" (SampleGame/Bundle.scene), the
# engine's and the game's assemblies in "Managed". The configuration dialog shows only while Alt is held
# at start. "mainData" holds the writer's standard managers; the others are made with their defaults
# at start-up. The shader registry holds the terrain's shaders.
set(NERIN_SAMPLE_DATA ${CMAKE_BINARY_DIR}/Player/Data)
add_custom_command(OUTPUT ${NERIN_SAMPLE_DATA}/mainData
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${NERIN_SAMPLE_DATA}
  COMMAND SerializedFileWriter ${NERIN_SAMPLE_DATA} mainData=standard --player-names Nerin "Sample Game" --resolution-dialog 2
          --levels Assets/Level0.scene,Assets/Grounds.scene
          --scene mainData=${CMAKE_SOURCE_DIR}/SampleGame/Level0.scene --scene mainData=${NERIN_SAMPLE_YARD}/Yard.scene sharedassets0.assets=
          level0= --scene level0=${CMAKE_SOURCE_DIR}/SampleGame/Grounds.scene sharedassets1.assets=
          --bundle StreamingAssets/sample.nerinbundle=${CMAKE_SOURCE_DIR}/SampleGame/Bundle.scene
  COMMAND ${CMAKE_COMMAND} -E make_directory ${NERIN_SAMPLE_DATA}/Managed
  COMMAND ${CMAKE_COMMAND} -E copy ${NERIN_ENGINE_DLL} ${NERIN_SAMPLE_GAME_DLL} ${NERIN_SAMPLE_DATA}/Managed/
  DEPENDS SerializedFileWriter NerinEngineAssembly SampleGameAssembly ${NERIN_ENGINE_DLL} ${NERIN_SAMPLE_GAME_DLL}
          ${CMAKE_SOURCE_DIR}/SampleGame/Level0.scene ${CMAKE_SOURCE_DIR}/SampleGame/Bundle.scene ${NERIN_SAMPLE_GAME_SHADERS}
          ${CMAKE_SOURCE_DIR}/SampleGame/Ground.procedural ${CMAKE_SOURCE_DIR}/SampleGame/Grounds.scene
          ${NERIN_SAMPLE_YARD}/Yard.scene ${NERIN_SAMPLE_YARD}/Yard.tiles ${NERIN_SAMPLE_YARD}/Thud.wav
  COMMENT "Building the sample game's data folder"
  VERBATIM)
add_custom_target(SampleGameData ALL DEPENDS ${NERIN_SAMPLE_DATA}/mainData)

# The default resources file, "Resources/nerin default resources" in the program's "Contents" folder
# (beside the data folder), which start-up maps the built-in resource path to; the writer puts in it the
# built-in assets this build can make.
set(NERIN_BUILTIN_RESOURCES "${CMAKE_BINARY_DIR}/Player/Contents/Resources/nerin default resources")
add_custom_command(OUTPUT ${NERIN_BUILTIN_RESOURCES}
  COMMAND SerializedFileWriter ${CMAKE_BINARY_DIR}/Player/Contents --builtin-resources "Resources/nerin default resources"
  DEPENDS SerializedFileWriter
  COMMENT "Writing the default resources file"
  VERBATIM)
add_custom_target(BuiltinResourcesFile ALL DEPENDS ${NERIN_BUILTIN_RESOURCES})
