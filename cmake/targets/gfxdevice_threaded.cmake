# The render-thread half of the device layer: the command stream, the device worker that
# replays it on the real device, threaded display lists, and the client device that writes the stream.
nerin_add_library(nerin_gfxdevice_threaded
  DIRS Runtime/GfxDevice/threaded
  MODULE kGfxDeviceClientModule
  PUBLIC_DEPS nerin_tintcraft nerin_gfxdevice nerin_core)
