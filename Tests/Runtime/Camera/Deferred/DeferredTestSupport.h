#pragma once
// Fixtures of the camera-effects tests: the headless OpenGL device with the object model, the scene,
// the render manager and its render loops, the temporary texture pool, quality and render settings and
// a script mapper; game objects with cameras, lights and quads that are destroyed at the end; shaders
// from text; render textures and read-back.

#include <string>
#include <vector>

#include "Runtime/Camera/Lighting/Light.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Player/QualitySettings.h"
#include "Tests/Support/GLDevice/GLTestDevice.h"

class Camera;
class RenderSettings;
class RenderTexture;
class Shader;
namespace Nerin
{
class GameObject;
class Material;
}

class EffectsGLTest : public GLDeviceTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    QualitySettings::QualitySetting& Quality();
    Nerin::GameObject& MakeGameObject(const char* name, const Vector3f& position, const Quaternionf& rotation = Quaternionf::identity);
    Light& MakeLight(LightType type, const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& color, float intensity);
    // A camera at `position` looking along the rotated +z axis, solid clear with `background`, drawing
    // into a new render texture of size × size (ARGB32 with depth).
    Camera& MakeCamera(const Vector3f& position, const Quaternionf& rotation, const ColorRGBAf& background, int size = 32);
    RenderTexture& MakeRenderTexture(int width, int height, RenderTextureFormat format, DepthBufferFormat depth,
                                     TextureDimension dimension = kTexDim2D);
    // A parsed shader, registered with the script mapper under its name.
    Shader& MakeShader(const std::string& text);
    Nerin::Material& MakeMaterial(Shader& shader);
    // An unlit material of one colour (Test/Unlit, made once).
    Nerin::Material& MakeUnlitMaterial(const ColorRGBAf& color);
    // A mesh renderer drawing a size × size quad in its local xy plane (normal -z) with the material.
    Nerin::GameObject& MakeQuad(Nerin::Material& material, const Vector3f& position, const Quaternionf& rotation, float size);
    // The copying material's shader under its built-in name.
    void RegisterBlitCopy();
    // A shader that lives as long as the process, as the built-in ones do (the engine keeps materials
    // made from them), registered with this test's script mapper.
    Shader& RegisterBuiltinShader(const std::string& text);

    // Keeps an object until the end of the test.
    void Keep(Object& object);

    QualitySettings* m_Quality = nullptr;
    RenderSettings* m_RenderSettings = nullptr;

private:
    std::vector<int> m_Objects;
    Object* m_ScriptMapper = nullptr;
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
