#pragma once
// Fixtures of the renderer tests: the object model with the mesh, camera, material and renderer modules
// and message handlers, a recording device installed, a fresh scene and render manager per test, game
// objects with mesh filters and renderers, meshes of given sizes, and observers of the visibility
// messages and events. Every object made through the fixture is destroyed at the end of its test.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Filters/Misc/MeshFilter.h"
#include "Runtime/Filters/Misc/MeshRenderer.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/ObjectBytes.h"
#include "Tests/Support/RecordingGfxDevice/RecordingGfxDevice.h"

namespace Nerin { class Material; }

// What a game object's components heard: the visibility messages, through a Pipeline component (class
// 17) on the game object, whose class the test environment gives handlers for them.
std::vector<std::string>& VisibilityMessages();

// Counts the event kinds invoked on an object's event list while it lives.
class EventRecorder
{
public:
    explicit EventRecorder(Object& object);
    ~EventRecorder();
    std::vector<int> kinds;

private:
    static void OnEvent(void* userData, void* sender, int kind);
    Object& m_Object;
};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // An active (or inactive) game object with a Transform at `position`.
    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0), bool active = true);
    // Adds a component of the class as code adds one (Reset, attach, Reset, SmartReset, AwakeFromLoad 4).
    template<class T>
    T& Add(Nerin::GameObject& go)
    {
        return static_cast<T&>(AddComponentOfClass(go, T::GetClassIDStatic()));
    }
    Nerin::Component& AddComponentOfClass(Nerin::GameObject& go, int classID);
    // A game object with a mesh filter holding `mesh` and a mesh renderer.
    MeshRenderer& MakeMeshRenderer(const char* name, Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0));
    // A mesh of `vertexCount` vertices with the channels of the mask (positions spread along x), one
    // submesh of `indexCount` indices of the topology running over all vertices.
    Mesh& MakeMesh(int vertexCount, int indexCount, int topology = 0, uint32_t channels = kShaderChannelMaskVertex);
    // A unit cube of 24 vertices with normals and UVs, one submesh.
    Mesh& MakeCube();
    Nerin::Material& MakeMaterial(const char* name);
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

    RecordingGfxDevice device;

private:
    std::vector<int> m_Objects;
};

// Runs a python script of the renderer tests' folder with /usr/bin/python3 and returns its output.
std::vector<uint8_t> RunRendererScript(const std::string& script, const std::string& arguments, const std::vector<uint8_t>& input = {});
