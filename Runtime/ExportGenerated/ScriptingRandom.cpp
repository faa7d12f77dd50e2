#include "Runtime/ExportGenerated/ScriptingRandom.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace
{
constexpr float kTwoPi = 6.2831855F;

// The float with bits 0x34000001, so that 0x7FFFFF maps onto exactly 1.
float UnitScale()
{
    uint32_t bits = 0x34000001u;
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
}

ScriptingRand gScriptingRand(uint32_t(std::time(nullptr)));

void ScriptingRand::SetSeed(uint32_t seed)
{
    x = seed;
    y = x * 1812433253u + 1u;
    z = y * 1812433253u + 1u;
    w = z * 1812433253u + 1u;
}

uint32_t ScriptingRand::Get()
{
    uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}

float ScriptingRand::GetFloat()
{
    static const float s_Scale = UnitScale();
    return float(Get() & 0x7FFFFFu) * s_Scale;
}

float RandomRange(ScriptingRand& rand, float min, float max)
{
    float u = rand.GetFloat();
    return (1.0F - u) * max + u * min;
}

int RandomRangeInt(ScriptingRand& rand, int min, int max)
{
    if (min < max)
        return int(uint32_t(min) + rand.Get() % (uint32_t(max) - uint32_t(min)));
    if (max < min)
        return int(uint32_t(min) - rand.Get() % (uint32_t(min) - uint32_t(max)));
    return min;
}

Vector3f RandomUnitVector(ScriptingRand& rand)
{
    float z = 1.0F - 2.0F * rand.GetFloat();
    float phi = kTwoPi * (1.0F - rand.GetFloat());
    float r = std::sqrt(1.0F - z * z);
    return Vector3f(std::cos(phi) * r, std::sin(phi) * r, z);
}

Vector3f RandomPointInsideUnitSphere(ScriptingRand& rand)
{
    float z = 1.0F - 2.0F * rand.GetFloat();
    float phi = kTwoPi * (1.0F - rand.GetFloat());
    float radius = std::pow(rand.GetFloat(), 0.33333334F);
    float r = std::sqrt(1.0F - z * z);
    return Vector3f(std::cos(phi) * r, std::sin(phi) * r, z) * radius;
}

Vector2f RandomPointInsideUnitCircle(ScriptingRand& rand)
{
    float phi = kTwoPi * (1.0F - rand.GetFloat());
    float radius = std::sqrt(1.0F - rand.GetFloat());
    return Vector2f(std::cos(phi) * radius, std::sin(phi) * radius);
}

Quaternionf RandomQuaternion(ScriptingRand& rand)
{
    Quaternionf q;
    q.x = 1.0F - 2.0F * rand.GetFloat();
    q.y = 1.0F - 2.0F * rand.GetFloat();
    q.z = 1.0F - 2.0F * rand.GetFloat();
    q.w = 1.0F - 2.0F * rand.GetFloat();
    float length = Magnitude(q);
    q = length < Vector3f::epsilon ? Quaternionf::identity : q / length;
    return q.w < 0.0F ? -q : q;
}

Quaternionf RandomQuaternionUniformDistribution(ScriptingRand& rand)
{
    float a = 1.0F - rand.GetFloat();
    float theta1 = kTwoPi * (1.0F - rand.GetFloat());
    float theta2 = kTwoPi * (1.0F - rand.GetFloat());
    float s1 = std::sqrt(1.0F - a);
    float s2 = std::sqrt(a);
    Quaternionf q(std::sin(theta1) * s1, std::cos(theta1) * s1, std::sin(theta2) * s2, std::cos(theta2) * s2);
    return q.w < 0.0F ? -q : q;
}
