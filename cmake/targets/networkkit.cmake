# The network kit (Runtime/NetworkKit), our peer library: bit streams, the string compressor, peer
# addresses and GUIDs, and the peer (connections, reliabilities, remote calls by name, timestamps,
# passwords, unconnected pings) over one ENet host per peer, serviced on the peer's own thread. ENet and OpenSSL stay inside this library; the
# networking module links it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NERIN_ENET REQUIRED IMPORTED_TARGET libenet)
find_package(OpenSSL REQUIRED)
nerin_add_library(nerin_networkkit
  DIRS Runtime/NetworkKit
  DEPS PkgConfig::NERIN_ENET OpenSSL::Crypto
  PUBLIC_DEPS nerin_core)
