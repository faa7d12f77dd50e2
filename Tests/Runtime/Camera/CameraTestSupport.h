#pragma once
// Fixtures of the camera and culling tests: the object model with Camera and LODGroup, small stand-ins
// for the classes of later subsystems that the scene and cameras reach (a renderer component of class 25,
// a render texture of class 84, an occlusion portal of class 41), renderers without a game object, a fresh
// scene, render manager and LOD group manager per test, log capture and a byte builder for stored
// layouts written without the engine's writer.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Camera/SceneRenderer.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/GameCode/GameObjectUtility.h"
#include "Tests/Support/Engine/Bytes.h"
#include "Tests/Support/Engine/LogCapture.h"
#include "Tests/Support/Engine/ObjectBytes.h"

// A renderer without a game object: the test sets its bounds and layer. It counts its visibility
// notifications and the placement refreshes, and may run code from them.
class TestRenderer : public SceneRenderer
{
public:
    TestRenderer(const AABB& bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), int layer = 0);
    ~TestRenderer() override;

    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override;
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Nerin::Material> GetMaterial(int) const override { return PPtr<Nerin::Material>(); }
    Nerin::Component* GetRendererComponent() override { return nullptr; }

    // As the renderer component does: join the scene (storing the handle), leave it (handle -1, and the
    // became-invisible notification when it was visible).
    bool AddToScene();
    void RemoveFromScene();
    // Moves the bounds and marks the node's bounds dirty.
    void SetBounds(const AABB& bounds);

    AABB m_Bounds;
    int m_Layer;
    int m_Updates = 0;
    int m_BecameVisible = 0;
    int m_BecameInvisible = 0;
    std::function<void(TestRenderer&)> m_OnVisible;
    std::function<void(TestRenderer&)> m_OnInvisible;
};

// The renderer component (class 25) as far as the scene and LOD groups reach it.
class TestRendererComponent : public Nerin::Component, public SceneRenderer
{
public:
    TestRendererComponent(MemLabelId label, ObjectCreationMode mode);
    // Leaves the scene, as the renderer component does.
    ~TestRendererComponent() override;
    int GetClassIDVirtualInternal() const override { return ClassID(Renderer); }

    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return 0; }
    PPtr<Nerin::Material> GetMaterial(int) const override { return PPtr<Nerin::Material>(); }
    Nerin::Component* GetRendererComponent() override { return this; }

    bool AddToScene();
    void RemoveFromScene();

    AABB m_Bounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5F, 0.5F, 0.5F));
    int m_WillRenderObjectCount = 0;
    std::function<void(TestRendererComponent&)> m_OnWillRenderObject;
};

// A render texture (class 84) of a given size.
class TestRenderTexture : public Texture
{
public:
    TestRenderTexture(MemLabelId label, ObjectCreationMode mode);
    int GetClassIDVirtualInternal() const override { return ClassID(RenderTexture); }
    TextureDimension GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageReference*, int) const override { return false; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    bool HasMipMap() const override { return false; }
    int CountMipmaps() const override { return 1; }
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    int m_Width = 256;
    int m_Height = 128;
};

// An occlusion portal (class 41): records the gate the scene gave it.
class TestOcclusionPortal : public Nerin::Component, public Nerin::SceneOcclusionPortal
{
public:
    TestOcclusionPortal(MemLabelId label, ObjectCreationMode mode);
    int GetClassIDVirtualInternal() const override { return ClassID(OcclusionPortal); }
    void SetPortalIndex(int gate) override { m_PortalIndex = gate; }
    bool CalculatePortalEnabled() const override { return m_Open; }

    int m_PortalIndex = -1;
    bool m_Open = false;
};

// A fresh scene, render manager and LOD group manager for each test; every game object made through it
// is destroyed at the end.
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    Nerin::Scene& scene() { return Nerin::GetScene(); }
    // An active game object with a Transform at `position`.
    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position = Vector3f(0, 0, 0), bool active = true);
    Camera& MakeCamera(const char* name, const Vector3f& position = Vector3f(0, 0, 0), bool active = true);
    TestRendererComponent& MakeRendererComponent(const char* name, const Vector3f& position = Vector3f(0, 0, 0));
    TestRenderTexture& MakeRenderTexture(int width, int height);
    // Adds a component of the class with its defaults (Reset) to the game object.
    template<class T>
    T& AddComponent(Nerin::GameObject& go)
    {
        return static_cast<T&>(AddComponentOfClass(go, T::GetClassIDStatic()));
    }
    Nerin::Component& AddComponentOfClass(Nerin::GameObject& go, int classID);
    void Track(Object& object) { m_Objects.push_back(object.GetInstanceID()); }

private:
    std::vector<int> m_Objects;
};

// Culling parameters of a perspective camera at the origin looking down +z.
CullingParameters PerspectiveParameters(float fieldOfView = 60.0F, float nearPlane = 0.3F, float farPlane = 1000.0F);
