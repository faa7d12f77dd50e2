#pragma once
// Hands the texture classes of this library (Texture, Texture2D, Cubemap) to the class registry, so that
// RegisterAllClasses registers them with their factories; call once before RegisterAllClasses.
void AddTextureClassesToRegistry();
