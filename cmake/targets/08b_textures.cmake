# Subsystem 8, texture assets: the texture base, sampling settings, 2D textures, cube maps and the
# built-in generated textures.
nerin_add_library(nerin_textures
  SOURCES Runtime/Graphics/TextureSettings.cpp Runtime/Graphics/Texture.cpp Runtime/Graphics/Texture2D.cpp
          Runtime/Graphics/CubemapTexture.cpp Runtime/Graphics/GeneratedTextures.cpp
          Runtime/Graphics/TextureClassRegistration.cpp
  PUBLIC_DEPS nerin_images nerin_gfxdevice nerin_objects nerin_serialize nerin_core)
