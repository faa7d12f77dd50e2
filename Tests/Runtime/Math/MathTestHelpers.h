#pragma once
// Shared helpers of the math tests: GLM conversions (GLM is the independent reference) and element-wise
// comparisons that name the failing element.

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

inline glm::mat4 ToGlm(const Matrix4x4f& m) { return glm::make_mat4(m.GetPtr()); }
inline glm::mat3 ToGlm(const Matrix3x3f& m) { return glm::make_mat3(m.GetPtr()); }
inline glm::quat ToGlm(const Quaternionf& q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }
inline Matrix4x4f FromGlm(const glm::mat4& m) { return Matrix4x4f(glm::value_ptr(m)); }

inline void ExpectNear(const float* actual, const float* expected, int count, float tolerance, const char* what = "")
{
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " element " << i;
}

inline void ExpectMatrixNear(const Matrix4x4f& actual, const glm::mat4& expected, float tolerance)
{
    ExpectNear(actual.GetPtr(), glm::value_ptr(expected), 16, tolerance);
}
inline void ExpectMatrixNear(const Matrix3x3f& actual, const glm::mat3& expected, float tolerance)
{
    ExpectNear(actual.GetPtr(), glm::value_ptr(expected), 9, tolerance);
}
inline void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, float tolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
// Quaternions q and -q are the same rotation.
inline void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected, float tolerance)
{
    float sign = Dot(actual, expected) < 0.0F ? -1.0F : 1.0F;
    EXPECT_NEAR(actual.x, sign * expected.x, tolerance);
    EXPECT_NEAR(actual.y, sign * expected.y, tolerance);
    EXPECT_NEAR(actual.z, sign * expected.z, tolerance);
    EXPECT_NEAR(actual.w, sign * expected.w, tolerance);
}

// Deterministic random input.
class RandomSource
{
public:
    explicit RandomSource(unsigned seed = 1234) : m_Engine(seed) {}
    float Range(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_Engine); }
    Vector3f Vector(float lo, float hi) { return Vector3f(Range(lo, hi), Range(lo, hi), Range(lo, hi)); }
    Vector3f UnitVector()
    {
        for (;;)
        {
            Vector3f v = Vector(-1.0F, 1.0F);
            float l = Magnitude(v);
            if (l > 0.1F && l <= 1.0F)
                return v / l;
        }
    }
    Quaternionf Rotation() { return AxisAngleToQuaternion(UnitVector(), Range(-3.0F, 3.0F)); }
    Matrix4x4f Matrix(float lo, float hi)
    {
        Matrix4x4f m;
        for (float& e : m.m_Data)
            e = Range(lo, hi);
        return m;
    }

private:
    std::mt19937 m_Engine;
};

// Records the fields a Transfer member visits (names of structures and of their members, in visiting
// order) and the little-endian bytes of the basic values; it swaps basic
// values when asked, like the byte-swapping visitors.
template<bool kSwap>
class RecordingTransfer
{
public:
    std::vector<unsigned char> bytes;
    std::vector<std::string> names;
    int version = 1;

    static constexpr bool ConvertEndianess() { return kSwap; }
    static constexpr bool IsReading() { return false; }
    void SetVersion(int v) { version = v; }
    void Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    template<class T>
    void Transfer(T& data, const char* name, int = 0)
    {
        names.push_back(name);
        if constexpr (std::is_arithmetic_v<T>)
        {
            unsigned char raw[sizeof(T)];
            std::memcpy(raw, &data, sizeof(T));
            if (kSwap)
                std::reverse(raw, raw + sizeof(T));
            bytes.insert(bytes.end(), raw, raw + sizeof(T));
        }
        else
        {
            data.Transfer(*this);
        }
    }
};

// Reads fields back from bytes in the same way (swapping when asked).
template<bool kSwap>
class ReplayTransfer
{
public:
    explicit ReplayTransfer(std::vector<unsigned char> data) : bytes(std::move(data)) {}
    std::vector<unsigned char> bytes;
    size_t position = 0;

    static constexpr bool ConvertEndianess() { return kSwap; }
    static constexpr bool IsReading() { return true; }
    void SetVersion(int) {}
    void Align() { position = (position + 3) & ~size_t(3); }

    template<class T>
    void Transfer(T& data, const char*, int = 0)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            unsigned char raw[sizeof(T)];
            std::memcpy(raw, bytes.data() + position, sizeof(T));
            position += sizeof(T);
            if (kSwap)
                std::reverse(raw, raw + sizeof(T));
            std::memcpy(&data, raw, sizeof(T));
        }
        else
        {
            data.Transfer(*this);
        }
    }
};
