# Video and movie textures: the video texture base with its colour conversion and global
# list, the Ogg Theora and Vorbis movie playback, and the movie texture asset. The codecs stay inside
# this library's folder.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NERIN_MOVIE_CODECS REQUIRED IMPORTED_TARGET ogg theoradec vorbis)
nerin_add_library(nerin_movies
  DIRS Runtime/Movies
  MODULE kMoviesModule
  DEPS PkgConfig::NERIN_MOVIE_CODECS nerin_player
  PUBLIC_DEPS nerin_textures nerin_interfaces nerin_modules nerin_objects nerin_serialize nerin_core)
