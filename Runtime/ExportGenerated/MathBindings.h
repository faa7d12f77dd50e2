#pragma once
// The math bindings' one outside dependency: the terrain subsystem's two-dimensional Perlin noise, reached
// through a hook so that the bindings do not link the terrain code. Without a hook the noise field is flat
// (noise 0 everywhere).

typedef float (*PerlinNoiseFunc)(float x, float y);
// Main thread, at start-up; null removes the hook.
void SetScriptingPerlinNoiseFunc(PerlinNoiseFunc func);

// The integer and colour-space helpers of Mathf, on 32-bit values.
unsigned int MathfNextPowerOfTwo(unsigned int value);
unsigned int MathfClosestPowerOfTwo(unsigned int value);
bool MathfIsPowerOfTwo(unsigned int value);
float MathfGammaToLinearSpace(float value);
float MathfLinearToGammaSpace(float value);
