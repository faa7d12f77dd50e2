# Shader assets: the Shader asset, the shader name registry, compute shaders, materials and
# the texture services the shader library's texture environments use. The runtime shaders themselves
# are part of nerin_tintcraft.
nerin_add_library(nerin_shaders
  DIRS Runtime/Shaders
  MODULE kShadersModule
  PUBLIC_DEPS nerin_tintcraft nerin_textures nerin_scripting nerin_objects nerin_serialize nerin_gfxdevice nerin_core)
