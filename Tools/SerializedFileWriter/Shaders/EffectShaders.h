#pragma once
// The texts of the built-in "Internal-Halo.shader" and "Internal-Flare.shader". Both draw camera-space
// vertices (the view is the identity while they draw) with the vertex colour, added onto the frame with
// no depth writes, no culling and no fog. The halo multiplies the colour by the alpha of the global
// "_HaloFalloff" texture at its texture coordinates (0.5, 0.5 at the centre) and is depth-tested; the
// flare multiplies it by the global "_FlareTexture" and is drawn over everything.

extern const char kHaloShaderSource[];
extern const char kFlareShaderSource[];
