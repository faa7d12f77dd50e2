#pragma once
// Reference matrices computed with GLM, apart from the engine's own math.

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

inline glm::vec3 ToGlm(const Vector3f& v) { return glm::vec3(v.x, v.y, v.z); }
inline glm::quat ToGlm(const Quaternionf& q) { return glm::quat(q.w, q.x, q.y, q.z); }

// Both column-major: element (row, column) at row + 4 * column.
inline ::testing::AssertionResult MatricesNear(const glm::mat4& expected, const Matrix4x4f& actual, float tolerance)
{
    const float* e = glm::value_ptr(expected);
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(e[i] - actual[i]) <= tolerance * std::max(1.0F, std::fabs(e[i]))))
            return ::testing::AssertionFailure() << "element " << i << ": expected " << e[i] << ", got " << actual[i];
    return ::testing::AssertionSuccess();
}

// The engine's camera looks down its transform's +z, and camera space down -z.
inline glm::mat4 CameraView(const Vector3f& position, const Quaternionf& rotation)
{
    const glm::mat4 cameraToWorld = glm::translate(glm::mat4(1.0F), ToGlm(position)) * glm::mat4_cast(ToGlm(rotation));
    return glm::scale(glm::mat4(1.0F), glm::vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}
