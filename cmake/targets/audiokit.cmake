# The audio kit: our software mixer behind one abstract system, with its outputs (SDL2, a no-sound output
# on a real-time clock, a WAV-file writer for tests) and decoders (WAV, AIFF and raw PCM of our own, Ogg
# Vorbis through libvorbisfile, tracker modules through libopenmpt). SDL, Vorbis and openmpt stay inside
# this library's folder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NERIN_AUDIO_CODECS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg libopenmpt sdl2)
find_package(Threads REQUIRED)
nerin_add_library(nerin_audiokit
  DIRS Runtime/AudioKit
  DEPS nerin_handles PkgConfig::NERIN_AUDIO_CODECS Threads::Threads)
# SDL's flags define _REENTRANT, which the shared precompiled headers were not made with: the compiler
# would refuse them with a warning and read the headers' text anyway.
set_target_properties(nerin_audiokit PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
