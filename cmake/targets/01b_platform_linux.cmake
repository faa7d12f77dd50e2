# The Linux side of the core runtime's platform interface: per-user folders, bundle settings, the
# preference stores, system information and the small operating-system services.
nerin_add_library(nerin_platform_linux
  SOURCES PlatformDependent/Linux/PlatformFolders.cpp PlatformDependent/Linux/PreferencesStore.cpp
          PlatformDependent/Linux/AtomicFile.cpp PlatformDependent/Linux/PreferenceText.cpp
          PlatformDependent/Linux/PlayerPrefs.cpp PlatformDependent/Linux/SystemInfo.cpp
          PlatformDependent/Linux/PlatformServices.cpp)
# The two libraries call each other; both are static, so the linker resolves the cycle.
target_link_libraries(nerin_platform_linux PRIVATE nerin_core)
target_link_libraries(nerin_core PUBLIC nerin_platform_linux)
