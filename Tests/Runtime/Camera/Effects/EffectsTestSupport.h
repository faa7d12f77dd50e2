#pragma once
// Fixtures of the camera effects tests: the object model with the camera, lights, render loops and
// effects modules; per test a fresh scene, render manager, halo manager (slot 19) and flare registry on
// the recording device; game objects destroyed at the end; shaders from text; an occlusion kit whose
// stored block is a small table written by hand; object-level transfers over byte arrays; and the numpy
// reference script (effects_reference.py).

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/OcclusionKit/OcclusionKit.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

class Camera;
class HaloManager;
class Shader;
class TypeTree;
namespace Nerin
{
class Component;
class GameObject;
class Material;
}

// Stored block of the test kit: "TOME", SInt32 object count, the object user IDs, SInt32 gate count,
// the gate user IDs (little endian). Anything else is refused.
class EffectsOcclusionData : public OcclusionData
{
public:
    std::vector<uint8_t> image;
    std::vector<int32_t> objects;
    std::vector<int32_t> gates;
    size_t GetSize() const override { return image.size(); }
    const void* GetImage() const override { return image.data(); }
    int GetObjectCount() const override { return int(objects.size()); }
    int32_t GetObjectUserID(int index) const override { return objects[size_t(index)]; }
    int GetGateCount() const override { return int(gates.size()); }
    int32_t GetGateUserID(int index) const override { return gates[size_t(index)]; }
};

class EffectsOcclusionKit : public OcclusionKit
{
public:
    OcclusionData* LoadFromBuffer(const void* bytes, size_t byteCount, std::string& whyRefused) override;
    void FreeData(OcclusionData* data) override;
    OcclusionQuery* CreateQuery(const OcclusionData& data) override;
    void DestroyQuery(OcclusionQuery* query) override;
    OcclusionRegion* InitRegion(void*, size_t) override { return nullptr; }

    int loads = 0;
    int frees = 0;
    std::vector<std::vector<uint8_t>> loadedBytes;
    // The gate states the last query was given.
    const OcclusionGateStates* gateStates = nullptr;
};

// The stored block of the test kit for these user IDs.
std::vector<uint8_t> TestTome(const std::vector<int32_t>& objects, const std::vector<int32_t>& gates);

void MakeTypeTree(Object& object, TypeTree& out);

// Runs effects_reference.py with a command and input lines; returns the output lines.
std::vector<std::string> RunEffectsReference(const std::string& command, const std::vector<std::string>& input);
std::string MatrixText(const class Matrix4x4f& m);

class EffectsTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
                                      const Quaternionf& rotation = Quaternionf::identity, int layer = 0);
    template<class T>
    T& AddComponent(Nerin::GameObject& go)
    {
        return static_cast<T&>(AddComponentOfClass(go, T::GetClassIDStatic()));
    }
    Nerin::Component& AddComponentOfClass(Nerin::GameObject& go, int classID);
    // A camera at `position` looking along the rotated +z axis, field of view 60, near 0.5, far 100.
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity);
    Shader& MakeShader(const std::string& text);
    Nerin::Material& MakeMaterial(Shader& shader, int customQueue = -1);
    // An object made by its class with its defaults, destroyed at the end.
    template<class T>
    T& MakeObject()
    {
        return static_cast<T&>(MakeObjectOfClass(T::GetClassIDStatic()));
    }
    Object& MakeObjectOfClass(int classID);
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

    RecordingGfxDevice m_Device;
    HaloManager* m_HaloManager = nullptr;

private:
    std::vector<int> m_Objects;
};

// A fixed-function shader of one pass drawing white.
extern const char* const kEffectsPlainShader;
