# The graphics device interface and its device-independent parts (graphics caps, vertex
# buffers, matrix stacks, batching, built-in parameters) and the fill-rate table of graphics chips.
# The OpenGL device (Runtime/GfxDevice/opengl)
# and the render-thread client (Runtime/GfxDevice/threaded) are libraries of their own folders.
nerin_add_library(nerin_gfxdevice
  DIRS Runtime/GfxDevice
  PUBLIC_DEPS nerin_modules nerin_core)
