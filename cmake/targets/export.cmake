# Web downloads: the download object behind the scripts' download class, its HTTP transfer on libcurl's
# easy interface (one thread per download), the feeding of bundle containers into web streams and the
# mounting of a finished download's bundle, and the requests served through the bundle cache (a cache
# load in the background, else a caching download). libcurl stays inside this library.
find_package(CURL REQUIRED)
nerin_add_library(nerin_export
  DIRS Runtime/Export
  DEPS CURL::libcurl nerin_assetbundles nerin_player nerin_persistentmanager nerin_objects nerin_platform_linux
  PUBLIC_DEPS nerin_commonwebplugin nerin_interfaces nerin_core)
