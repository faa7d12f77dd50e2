#pragma once
// The built-in shadow shaders, as texts in the engine's shader language.
//
// Shadow maps: a spot or directional map is a depth texture (native comparison or plain depth) written
// by the casters' depth; the caster adds nerin_LightShadowBias.x × y in clip depth (directional maps
// convert the light's bias to clip depth and set y = 1; spot maps leave the bias to the receivers,
// y = 0). A point light's map is a colour cube map holding the distance to the light divided by its
// range, packed into RGBA (1 where nothing was drawn).
//
// The screen-space shadow texture the collector writes holds in r the shadowing (1 lit, 1 - strength in
// shadow, fading to 1 over the last fifth of the shadow distance), in g and b the view depth / far plane
// (g the coarse and b the fine 1/255 steps). The blur averages the centre and the eight taps at
// _BlurOffsets0..7 whose depth lies within nerin_ShadowBlurParams.x of the centre's, with the tap
// offsets shrunk by 1 / (1 + 0.2 × depth × nerin_ShadowBlurParams.y / nerin_ShadowBlurParams.x); the
// rotated blur turns the taps of pixel (x, y) by 90° × ((x + 2y) mod 4).

#include <string>

// "Hidden/Shadow-ScreenBlur", or "Hidden/Shadow-ScreenBlurRotated" when rotated.
std::string GetShadowScreenBlurShaderText(bool rotated);
// The "ShadowCaster" and "ShadowCollector" passes, to be placed in a sub-shader of a default shader.
std::string GetShadowPassesText();
