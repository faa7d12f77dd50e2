#pragma once
// Fixtures of the camera-effects tests: the drawing tests' scene (Tests/Support/GLScene: the render
// manager and its render loops, the temporary texture pool, quality and render settings, a script
// mapper, shaders from text) with no shadows, no anti-aliasing and eight pixel lights; game objects with
// cameras, lights and quads that are destroyed at the end; render textures and read-back.

#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Interfaces/IShadowMaps.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/QualitySettings.h"
#include "Tests/Support/GLScene/GLSceneTest.h"

class Camera;
class RenderSettings;
class RenderTexture;
class Shader;
namespace Nerin
{
class GameObject;
class Material;
}

class EffectsGLTest : public GLSceneTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity);
    Light& MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& color, float intensity);
    // A camera at `position` looking along the rotated +z axis, solid clear with `background`, drawing
    // into a new render texture of size × size (ARGB32 with depth).
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& background, int size = 32);
    RenderTexture& MakeRenderTexture(int width, int height, RenderTextureFormat format, DepthBufferFormat depth,
                                     TextureDimension dimension = kTexDim2D);
    // An unlit material of one colour (Test/Unlit, made once).
    Nerin::Material& MakeUnlitMaterial(const ColorRGBAf& color);
    // A mesh renderer drawing a size × size quad in its local xy plane (normal -z) with the material.
    Nerin::GameObject& MakeQuad(Nerin::Material& material, const Vector3f& position, const Quaternionf& rotation, float size);
    // The copying material's shader under its built-in name.
    void RegisterBlitCopy();
    // A shader that lives as long as the process, as the built-in ones do (the engine keeps materials
    // made from them), registered with this test's script mapper.
    Shader& RegisterBuiltinShader(const std::string& text);

private:
    Shader* m_UnlitShader = nullptr;
};

Quaternionf EffectsAxisDegrees(const Vector3f& axis, float degrees);
// The colour of the active render target (or of `texture`, made active) as RGBA bytes, rows from the bottom.
std::vector<uint8_t> ReadPixels(int width, int height);
std::vector<uint8_t> ReadRenderTexture(RenderTexture& texture);
// RGBA of pixel (x, y) of a read-back image of the given width.
ColorRGBA32 PixelAt(const std::vector<uint8_t>& pixels, int width, int x, int y);

// A fixed-function shader copying "_MainTex" (the built-in copy's text).
extern const char kEffectsBlitCopyShader[];

// The installed shadows service with every call passed on, noting the receiver bounds each shadow map is
// asked for, the map each call gives and the shadow type each keyword set-up is given; installed while
// it lives.
class NotingShadowMaps : public IShadowMaps
{
public:
    NotingShadowMaps() : m_Real(GetIShadowMaps()) { SetIShadowMaps(this); }
    ~NotingShadowMaps() override { SetIShadowMaps(m_Real); }
    bool CheckPlatformSupportsShadows() const override { return m_Real->CheckPlatformSupportsShadows(); }
    bool GetSoftShadowsEnabled() const override { return m_Real->GetSoftShadowsEnabled(); }
    void SetNoShadowsKeywords() override { m_Real->SetNoShadowsKeywords(); }
    void SetShadowsKeywords(int lightType, int shadowType, bool screenSpace, bool softShadowsEnabled) override
    {
        shadowTypes.push_back(shadowType);
        m_Real->SetShadowsKeywords(lightType, shadowType, screenSpace, softShadowsEnabled);
    }
    RenderTexture* RenderShadowMaps(ShadowCameraData& data, const MinMaxAABB& receiverBounds, bool excludeLightmapped, Light& light,
                                    Matrix4x4f* outMatrices) override
    {
        receivers.push_back(receiverBounds);
        RenderTexture* map = m_Real->RenderShadowMaps(data, receiverBounds, excludeLightmapped, light, outMatrices);
        maps.push_back(map);
        return map;
    }
    void SetCascadedShadowShaderParams(const Matrix4x4f* matrices, const float splitDistances[5], const float splitSpheres[4][4]) override
    {
        m_Real->SetCascadedShadowShaderParams(matrices, splitDistances, splitSpheres);
    }
    RenderTexture* BlurScreenShadowMap(RenderTexture* screenShadowMap, int shadowType, float farPlaneDistance, float softness,
                                       float softnessFade) override
    {
        return m_Real->BlurScreenShadowMap(screenShadowMap, shadowType, farPlaneDistance, softness, softnessFade);
    }

    std::vector<MinMaxAABB> receivers;
    std::vector<RenderTexture*> maps;
    std::vector<int> shadowTypes;

private:
    IShadowMaps* m_Real;
};
