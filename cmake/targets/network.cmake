# The networking module (Runtime/Network): the network manager with its player table, per-frame dispatch
# of the message protocol, the connection handshake, the relay proxy's messages, the remote-call buffer
# and the view-ID batches; the state packer (delta-coded against the last state) and the state
# serializers (transforms, rigid bodies, animations, scripts); network views' state messages, scope and
# initial state per player, sent at the send rate; the scripts' remote calls (packing, relay, buffer),
# network instantiation and destruction; the stored form of the master server interface. The
# player loop reaches it through manager slots 14 and 15. Runtime/Network/Utility holds its small
# services: the ICMP ping request and its thread body, host-name resolution into peer addresses, this
# machine's IPv4 addresses, the local and public address tests.
nerin_add_library(nerin_network
  DIRS Runtime/Network Runtime/Network/Utility
  MODULE kNetworkingModule
  DEPS nerin_dynamics nerin_animation nerin_scripting nerin_player
  PUBLIC_DEPS nerin_networkkit nerin_objects nerin_modules nerin_core)
