#pragma once
// The texts of the immediate-mode GUI's built-in shaders. Each samples the GUI clip texture
// "_GUIClipTexture" at the eye-space position through "_GUIClipTextureMatrix", so whatever lies outside
// the current clip rectangle gets alpha 0; no depth test or write, no culling, no fog.
//   "Internal-GUITextureClip.shader"      "_MainTex" times the vertex colour, alpha-blended
//   "Internal-GUITextureClipText.shader"  the vertex colour times "_Color", alpha from "_MainTex"'s alpha
//                                          (font textures), alpha-blended
//   "Internal-GUITextureBlit.shader"      "_MainTex" times the vertex colour written as it is inside the
//                                          clip rectangle, nothing outside

extern const char kGUITextureClipShaderSource[];
extern const char kGUITextureClipTextShaderSource[];
extern const char kGUITextureBlitShaderSource[];
