# Subsystem 6: the graphics device interface and its device-independent parts. The OpenGL device
# (Runtime/GfxDevice/opengl) and the render-thread client (Runtime/GfxDevice/threaded) add their own folders.
nerin_add_library(nerin_gfxdevice
  DIRS Runtime/GfxDevice
  GLOBS Runtime/Shaders/VBO*.cpp Runtime/Shaders/BufferedVBO*.cpp Runtime/Shaders/GraphicsCaps*.cpp
        Runtime/Graphics/MatrixStack.cpp
  PUBLIC_DEPS nerin_core)
