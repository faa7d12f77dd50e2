# The socket layer (Runtime/Sockets): sockets with logged errors, a listening and a multicast socket,
# and byte streams over a connected socket (direct, buffered in growing ring buffers pumped by polling,
# or pumped by a reader and a writer thread). It uses nothing of networking; the player itself creates
# none of them.
nerin_add_library(nerin_sockets
  DIRS Runtime/Sockets
  PUBLIC_DEPS nerin_core)
