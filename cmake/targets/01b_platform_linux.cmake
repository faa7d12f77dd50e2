# The Linux side of the core runtime's platform interface (per-user folders, bundle settings, preferences).
nerin_add_library(nerin_platform_linux
  SOURCES PlatformDependent/Linux/PlatformFolders.cpp PlatformDependent/Linux/PreferencesStore.cpp)
target_link_libraries(nerin_core PUBLIC nerin_platform_linux)
