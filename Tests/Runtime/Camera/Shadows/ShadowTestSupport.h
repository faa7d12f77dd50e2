#pragma once
// Fixtures of the shadow tests: the drawing tests' scene (Tests/Support/GLScene: the render manager, the
// temporary texture pool, quality settings with hard shadows to 40 units, a script mapper, shaders from
// text; no render settings); game objects with cameras, lights and mesh casters that are destroyed at
// the end; and the numpy reference script (shadow_reference.py).

#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Camera/Lighting/ShadowCulling.h"
#include "Runtime/Camera/NerinScene.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/QualitySettings.h"
#include "Tests/Support/GLScene/GLSceneTest.h"

class Camera;
class Shader;
class RenderTexture;
namespace Nerin
{
class GameObject;
class Material;
}

// A renderer that is no component: its materials, layer, lightmap index and placement are set by the
// test; Render records the subsets drawn.
class TestShadowCaster : public BaseRenderer
{
public:
    explicit TestShadowCaster(const AABB& bounds, int layer = 0);
    void Render(int subsetIndex, const ChannelAssigns&) override { drawnSubsets.push_back(subsetIndex); }
    void UpdateTransformInfo() override;
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return int(materials.size()); }
    PPtr<Nerin::Material> GetMaterial(int index) const override { return materials[size_t(index)]; }
    int GetSubsetIndex(int materialIndex) const override { return materialIndex + 10; }
    uint32_t GetMeshIDSmall() const override { return meshID; }

    std::vector<PPtr<Nerin::Material>> materials;
    std::vector<int> drawnSubsets;
    uint32_t meshID = 0;
    AABB m_Bounds;
    int m_Layer;
    Nerin::SceneNode node;
};

class ShadowGLTest : public GLSceneTest
{
protected:
    ShadowGLTest();
    void SetUp() override;

    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity);
    Light& MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity);
    // A 64 × 64 camera at `position` looking along the rotated +z axis.
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity);
    // A mesh renderer drawing a size × size quad in its local xy plane (normal -z) with the material.
    Nerin::GameObject& MakeQuadCaster(Nerin::Material& material, const Vector3f& position, const Quaternionf& rotation, float size);
    // A shader of one unlit pass plus the shadow passes of the default shaders.
    Shader& CasterShader();

    // The shadow cull record of the camera.
    void SetupCull(Camera& camera);
    // RenderShadowMaps through the installed service with the record.
    RenderTexture* RenderMap(Light& light, const MinMaxAABB& receivers, Matrix4x4f matrices[4]);

    ShadowCullData m_Cull;
    ShadowCameraData m_Data;

private:
    Shader* m_CasterShader = nullptr;
};

// The depth texture's texels as floats 0..1, row by row from the bottom.
std::vector<float> ReadDepthTexture(RenderTexture& texture);
// The colour of the active render target as RGBA bytes, row by row from the bottom.
std::vector<uint8_t> ReadTarget(int width, int height);

// Runs shadow_reference.py with the command and the input lines; returns its output lines.
std::vector<std::string> RunShadowReference(const std::string& command, const std::string& input);
std::string MatrixText(const Matrix4x4f& m);
