#pragma once
// Fixtures of the skinning tests: the object model with the mesh, camera, renderer and skinning modules
// and their message handlers, a recording device that also logs the skinning batch and the fences, a
// fresh scene per test, game objects with skinned renderers, skinned bars, and the numpy scripts of this
// folder. Every object made through the fixture is destroyed at the end of its test.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Filters/Deformation/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

// The recording device with the skinning batch and the fences in its log: "BeginSkinning <n>",
// "SkinMesh <vertices> <vbo or cpu>", "EndSkinning", "InsertCPUFence <n>".
class SkinningRecordingDevice : public RecordingGfxDevice
{
public:
    void BeginSkinning(int count) override;
    bool SkinMesh(const SkinMeshInfo& skin, VBO* vbo) override;
    void EndSkinning() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override { return m_Fence + 1; }

private:
    uint32_t m_Fence = 0;
};

class SkinningTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0), Transform* parent = nullptr,
                                      bool active = true);
    // A game object with a skinned renderer of quality `quality`, holding `mesh` and `bones`.
    SkinnedMeshRenderer& MakeSkinnedRenderer(const char* name, Mesh* mesh, const std::vector<Transform*>& bones, int quality = 4);
    // A bar along +y from 0 to `bones`, two rings of four vertices per unit (positions, normals,
    // tangents, UVs), each vertex weighted to the bones below and above it by its height; bind poses from
    // the bones' current placement. Bones: a chain of game objects one unit apart, the first at `base`.
    Mesh& MakeBar(int boneCount, std::vector<Transform*>& bones, const Vector3f& base = Vector3f(0, 0, 0));
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

    SkinningRecordingDevice device;

private:
    std::vector<int> m_Objects;
};

// Appends the bytes of `count` values.
template<class T>
void AppendBytes(std::vector<uint8_t>& out, const T* values, size_t count)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(values);
    out.insert(out.end(), bytes, bytes + sizeof(T) * count);
}
// Runs a python script of this folder with /usr/bin/python3 on the input and returns its output.
std::vector<uint8_t> RunSkinningScript(const std::string& script, const std::string& arguments, const std::vector<uint8_t>& input = {});
// The renderer's skinned stream 0, as the device buffer holds it.
std::vector<uint8_t> SkinnedStream(SkinnedMeshRenderer& renderer);
