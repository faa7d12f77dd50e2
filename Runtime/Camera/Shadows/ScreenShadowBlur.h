#pragma once
// Soft shadows of a directional light, made in screen space: the shadowing collected for every visible
// pixel is blurred with an eight-tap disc whose radius follows the light's softness and the screen size.
// The two blur materials ("Hidden/Shadow-ScreenBlur", "Hidden/Shadow-ScreenBlurRotated") are made on the
// first call that finds their shaders and kept for the life of the process. Main thread, inside a camera
// render.

class RenderTexture;

// The eight tap directions (x, y) of the disc.
extern const float kBlurTable[8][2];

// 1 up to 640 × 480 pixels, (W / 640) × (H / 480) above, at most 2.
float CalculateShadowBlurRadiusScale(int viewportWidth, int viewportHeight);
// Whether the rotated blur is used for a pixel fill rate (megapixels per second, -1 unknown) when its
// shader is there and supported.
bool ShouldUseRotatedShadowBlur(int fillRate);

// Blurs the screen-space shadow texture into a new temporary texture of the camera's size and gives the
// input back to the pool. Without a temporary texture or a blur material the input comes back as it is
// (hard shadows). shadowType is not used. The fill rate is the card table's for the device's vendor and
// device IDs (GraphicsDevicesDB), -1 for a card the table does not know.
RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, int shadowType, float farPlaneDistance, float softness,
                                   float softnessFade);
// The same for a given fill rate.
RenderTexture* BlurScreenShadowMapWithFillrate(RenderTexture* screenShadowMap, float farPlaneDistance, float softness,
                                               float softnessFade, int fillRate);
// Forgets the materials (tests; the objects themselves belong to the object registry).
void ResetShadowBlurMaterials();
