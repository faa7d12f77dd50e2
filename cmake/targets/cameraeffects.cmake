# Camera effects: halos and their manager, lens flares with the flare manager, and
# projectors. It sits above the render loops and the lights; cameras and lights reach it through
# ICameraEffects (Runtime/Camera/CameraEffects.h).
nerin_add_library(nerin_cameraeffects
  DIRS Runtime/Camera/Effects
  MODULE kCameraEffectsModule
  DEPS nerin_player
  PUBLIC_DEPS nerin_renderloops nerin_camera nerin_shaders nerin_tintcraft nerin_textures nerin_gfxdevice nerin_objects
              nerin_serialize nerin_modules nerin_interfaces nerin_core)
