# The Linux side of the core runtime's platform interface: per-user folders, bundle settings, the
# preference stores, system information and the small operating-system services.
nerin_add_library(nerin_platform_linux
  DIRS PlatformDependent/Linux/CorePlatform
  COMPILE_ALONE PlatformDependent/Linux/CorePlatform/SystemInfo.cpp PlatformDependent/Linux/CorePlatform/PlatformServices.cpp
  DEPS nerin_core)
# It defines the platform functions the core declares (core.cmake links it to the core).
