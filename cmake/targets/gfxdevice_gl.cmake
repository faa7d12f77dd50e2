# The OpenGL device and its Linux context layer (PlatformDependent/Linux/GLContext: EGL
# surfaceless for headless contexts, SDL2 for windows, the entry-point loader), with its GPU programs,
# texture combiners, render targets and texture uploads (which read shader-library sub-programs and use the pixel
# library's converters).
find_package(OpenGL REQUIRED COMPONENTS OpenGL EGL)

nerin_add_library(nerin_gfxdevice_gl
  DIRS Runtime/GfxDevice/opengl PlatformDependent/Linux/GLContext
  MODULE kGfxDeviceGLModule
  PUBLIC_DEPS nerin_tintcraft nerin_images nerin_gfxdevice nerin_core OpenGL::OpenGL OpenGL::EGL SDL2::SDL2)
