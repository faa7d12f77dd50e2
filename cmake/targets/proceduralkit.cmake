# Our procedural-texture kit (Runtime/ProceduralKit): its package format, the linker that merges packages
# into linked data, and the engine that renders the outputs of linked data on its own workers, with mip
# chains and DXT blocks (stb_dxt). It depends on nothing of the engine.
find_package(Threads REQUIRED)
nerin_add_library(nerin_proceduralkit
  DIRS Runtime/ProceduralKit
  DEPS Threads::Threads)
