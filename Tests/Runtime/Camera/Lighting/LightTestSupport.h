#pragma once
// Fixtures of the lighting tests: the object model with the camera, texture and lights libraries, a
// light manager per test, game objects with lights that are destroyed at the end, a byte builder for
// stored layouts written without the engine's writer, and the streamed and type-checked readers.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/ObjectBytes.h"

class Camera;
class TypeTree;
namespace Nerin { class GameObject; }

class LightTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active game object with a Transform at `position`.
    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0));
    // A light with its defaults, registered with the light manager.
    Light& MakeLight(LightType type, const Vector3f& position = Vector3f(0, 0, 0),
        const Quaternionf& rotation = Quaternionf::identity);
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity);
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

private:
    std::vector<int> m_Objects;
};

// The child of the tree with that name, or null.
TypeTree* FindTypeTreeChild(TypeTree& tree, const char* name);
// The element of a stored vector's tree (its "Array" child's data).
TypeTree& ArrayElementType(TypeTree& vector);

// Runs light_reference.py with the command's words, then an input file holding `input` (when there is
// one) and an output file; returns the output's lines.
std::vector<std::string> RunLightReference(const std::string& command, const std::string& input = "");
