# Engine modules: module registration and the dynamic-library cache. Low in the stack (core runtime and
# forward declarations only), so that every layer can use it.
nerin_add_library(nerin_modules
  DIRS Runtime/Modules
  PUBLIC_DEPS nerin_core ${CMAKE_DL_LIBS})
