# The networking module (Runtime/Network): the network manager with its player table, per-frame dispatch
# of the message protocol, the connection handshake, the relay proxy's messages, the remote-call buffer
# and the view-ID batches. The player loop reaches it through manager slot 14.
nerin_add_library(nerin_network
  DIRS Runtime/Network
  MODULE kNetworkingModule
  DEPS nerin_network_utility nerin_player
  PUBLIC_DEPS nerin_netpeer nerin_objects nerin_serialize nerin_modules nerin_core)
