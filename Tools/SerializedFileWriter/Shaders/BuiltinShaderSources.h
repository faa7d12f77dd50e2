#pragma once
// The texts of the built-in shaders the default resources file carries, in the engine's shader language.

// "Hidden/Camera-DepthTexture": the replacement shader of a camera's depth texture; opaque objects
// ("RenderType" "Opaque") write their depth only.
extern const char* const kCameraDepthTextureShader;
// "Hidden/Camera-DepthNormalTexture": the replacement shader of a camera's depth-normals texture: the
// view-space normal in red and green (stereographic, scaled by 1 / 1.7777) and the linear depth over the
// far plane in blue and green-precision alpha (depth = b + a / 255).
extern const char* const kCameraDepthNormalTextureShader;
