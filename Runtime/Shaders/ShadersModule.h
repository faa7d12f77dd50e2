#pragma once
// The shader assets' module record: the shader classes, the texture services of the shader-language
// library's texture environments, the library's start, the default shaders and the shaders' clean-up,
// the shaders' reload and their part of the device reset (parsed shaders, compute programs and buffers).

struct EngineModule;
extern const EngineModule kShadersModule;
