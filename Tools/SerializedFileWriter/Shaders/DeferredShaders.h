#pragma once
// The texts of the built-in shaders of the deferred-lighting path.
//
// The normals buffer a PrePassBase pass writes holds the world-space normal as rgb * 0.5 + 0.5 and the
// specular shininess (the exponent / 128) in alpha. The
// lighting shader ("Hidden/Internal-PrePassLighting") draws one light over the pixels it may reach:
// the world position comes from "_CameraDepthTexture" along the camera-space ray (the vertex normal of
// a screen quad, else the vertex's camera-space position), the light is _LightColor × max(0, n·l) ×
// attenuation (the "_LightTextureB0" strip at d² / range², the spot's "_LightTexture0" through
// "_LightMatrix0", a cookie, and the shadow in "_ShadowMapTexture": a directional light's screen-space
// texture, a spot light's depth map through "_World2Shadow", a point light's cube map of distances
// over "_LightPositionRange", with four "_ShadowOffsets" taps when soft); alpha holds the highlight,
// (n·h)^(shininess × 128) × attenuation × the light colour's luminance, h halfway between the light and
// the camera. Pass 0 (8-bit buffers, cleared to white) multiplies exp2(-light) and exp2(-highlight) into
// the buffer, so a PrePassFinal pass reads both as -log2 of the texel; pass 1 (HDR, cleared to black)
// adds them.
// "Hidden/Internal-PrePassCollectShadows" writes a directional light's shadow attenuation in red for
// each pixel; "Hidden/Internal-CombineDepthNormals" writes the camera-space normal's x and y as
// rg * 0.5 + 0.5 and the depth (distance / far plane) in two 8-bit parts, b + a / 255.

#include <string>

std::string GetPrePassLightingShaderText();
std::string GetPrePassCollectShadowsShaderText();
std::string GetCombineDepthNormalsShaderText();
