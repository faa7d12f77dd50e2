# Subsystem 1: the core runtime.
find_package(Threads REQUIRED)
nerin_add_library(nerin_core
  DIRS Runtime/Allocator Runtime/Threads Runtime/Utilities Runtime/File Runtime/Math Runtime/Geometry
  COMPILE_ALONE Runtime/Threads/Thread.cpp
  PUBLIC_DEPS Threads::Threads ${CMAKE_DL_LIBS})
