# The Linux side of the core runtime's platform interface: per-user folders, bundle settings, the
# preference stores, system information and the small operating-system services.
nerin_add_library(nerin_platform_linux
  DIRS PlatformDependent/Linux
  COMPILE_ALONE PlatformDependent/Linux/SystemInfo.cpp PlatformDependent/Linux/PlatformServices.cpp
  DEPS nerin_core)
# The core declares the platform functions (Runtime/Utilities/PlatformFolders.h, ...) and this library
# defines them: a link edge only, the core includes nothing of PlatformDependent.
nerin_link_implementation(nerin_core nerin_platform_linux)
