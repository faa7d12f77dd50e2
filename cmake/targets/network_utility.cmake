# The networking code's small services: the ICMP ping request and its thread body, host-name resolution
# into peer addresses, this machine's IPv4 addresses, the local and public address tests.
nerin_add_library(nerin_network_utility
  DIRS Runtime/Network/Utility
  PUBLIC_DEPS nerin_netpeer nerin_core)
