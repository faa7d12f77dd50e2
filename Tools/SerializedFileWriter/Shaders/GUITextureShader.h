#pragma once
// The text of the built-in "Internal-GUITexture.shader": screen quads textured with "_MainTex" (placed
// by its scale-and-offset vector "_MainTex_ST") times twice the vertex colour, so that the colour 0.5
// shows the texture as it is; alpha-blended, no depth test or write, no culling, no fog.

extern const char kGUITextureShaderSource[];
