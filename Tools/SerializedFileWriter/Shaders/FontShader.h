#pragma once
// The text of the built-in "Font.shader" ("Hidden/Internal-Font"), which the fonts' materials draw
// with: text meshes in their vertex colours, shaped by the alpha of the font texture "_MainTex";
// alpha-blended, no depth test or write, no culling, no lighting or fog.

extern const char kFontShaderSource[];
