# The socket layer of the networking code: sockets with logged errors, a listening and a multicast
# socket, and byte streams over a connected socket (direct, buffered in growing ring buffers pumped by
# polling, or pumped by a reader and a writer thread). The player itself creates none of them. Its folder
# sits in the networking module's, so it is built on that library.
nerin_add_library(nerin_network_sockets
  DIRS Runtime/Network/Sockets
  DEPS nerin_network
  PUBLIC_DEPS nerin_core)
