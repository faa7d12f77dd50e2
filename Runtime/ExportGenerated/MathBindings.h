#pragma once
// The integer and colour-space helpers behind Mathf's bindings, on 32-bit values, for native callers.

unsigned int MathfNextPowerOfTwo(unsigned int value);
unsigned int MathfClosestPowerOfTwo(unsigned int value);
bool MathfIsPowerOfTwo(unsigned int value);
float MathfGammaToLinearSpace(float value);
float MathfLinearToGammaSpace(float value);
