# The pixel library: texture-format tables, image views, PNG and JPEG, block compression and
# decompression, pixel transforms, and the prcore pixel-format blitter.
nerin_add_library(nerin_images
  DIRS Runtime/Images External/prcore
  DEPS PNG::PNG JPEG::JPEG Imath::Imath
  PUBLIC_DEPS nerin_gfxdevice nerin_core)
