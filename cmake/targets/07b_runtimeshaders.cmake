# Subsystem 7, runtime shaders. The runtime-shader files of the shader-language library (sub-shaders,
# passes, render state, programs, texture environments, property sheets) join nerin_tintcraft through
# its folder glob. nerin_shaders holds the Shader asset, the shader name registry and compute shaders.
nerin_add_library(nerin_shaders
  SOURCES Runtime/Shaders/Shader.cpp Runtime/Shaders/ScriptMapper.cpp Runtime/Shaders/ComputeShader.cpp
          Runtime/Shaders/ShaderTextureServices.cpp
  PUBLIC_DEPS nerin_tintcraft nerin_textures nerin_scripting nerin_objects nerin_serialize nerin_gfxdevice nerin_core)
