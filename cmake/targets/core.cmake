# The core runtime: allocators, threads, utilities, files, maths and geometry.
find_package(Threads REQUIRED)
nerin_add_library(nerin_core
  DIRS Runtime/Allocator Runtime/Threads Runtime/Utilities Runtime/File Runtime/Math Runtime/Geometry
  PUBLIC_DEPS Threads::Threads ${CMAKE_DL_LIBS})
# The core declares the platform functions (Runtime/Utilities/PlatformFolders.h, ...) and
# nerin_platform_linux defines them: a link edge only, the core includes nothing of PlatformDependent.
nerin_link_implementation(nerin_core nerin_platform_linux)
