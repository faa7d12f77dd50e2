#pragma once
// Improved gradient noise in the plane z = 0, mirrored across both axes (Noise(x, y) = Noise(|x|, |y|)).
// Zero at integer coordinates; (Noise + 0.69) / 1.483 is the normalised form grass and scripts use.

struct PerlinNoise
{
    static float Noise(float x, float y);
    // (Noise(x, y) + 0.69) / 1.483, not bounded to [0, 1].
    static float NoiseNormalized(float x, float y) { return (Noise(x, y) + 0.69F) / 1.483F; }
};
