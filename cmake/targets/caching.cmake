# The bundle cache: the CRC-32 and SHA-1 of downloaded bundles, the caches of downloaded
# bundles below the engine's own cache root with their "__info" files, temporary folders and the
# background index readers. OpenSSL serves the SHA-1, zlib the CRC; both stay inside this library.
find_package(OpenSSL REQUIRED)
find_package(ZLIB REQUIRED)
nerin_add_library(nerin_caching
  DIRS Runtime/Caching
  DEPS OpenSSL::Crypto ZLIB::ZLIB nerin_player
  PUBLIC_DEPS nerin_core)
