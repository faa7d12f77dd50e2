# The player's configuration dialog (PlatformDependent/Linux/ResolutionDialog): resolution, windowed
# mode, quality level, display and the input bindings, in GTK 3 windows, with its view of the input manager
# and the joysticks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
# GTK's flags carry -pthread, which defines _REENTRANT; it would keep the library from taking the shared
# precompiled headers.
get_target_property(NERIN_GTK3_OPTIONS PkgConfig::GTK3 INTERFACE_COMPILE_OPTIONS)
if(NERIN_GTK3_OPTIONS)
  list(REMOVE_ITEM NERIN_GTK3_OPTIONS -pthread)
  set_target_properties(PkgConfig::GTK3 PROPERTIES INTERFACE_COMPILE_OPTIONS "${NERIN_GTK3_OPTIONS}")
endif()

nerin_add_library(nerin_resolution_dialog
  DIRS PlatformDependent/Linux/ResolutionDialog
  MODULE kResolutionDialogModule
  DEPS nerin_platform_input nerin_input nerin_platform_player nerin_gfxdevice_gl nerin_player nerin_platform_linux PkgConfig::GTK3
       SDL2::SDL2
  PUBLIC_DEPS nerin_interfaces nerin_core)
